// qel2_cli: the tool's configuration and link code with no window, for scripted service
// work on many devices: show a .cnf file, read a device into one, write one to a device (and
// read it back to see that it kept what was written), compare two configurations, and the
// data queries. It asks no questions: a failed command is reported and ends the run. This
// file reads the command line and starts the command; cli_commands.cpp carries them out.

#include "cli/cli_commands.h"
#include "config/devconfig.h"
#include "config/language.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"

#include <QCoreApplication>

namespace
{

// Printed by RunCli when there are no arguments or when --help or -h appears anywhere. Each "%1"
// is replaced by kSupportedVersion with a plain text replace, not QString::arg.
const char* const kHelp = R"(Usage:
  qel2_cli show FILE.cnf                    print a configuration, one field per line
  qel2_cli read  --com N [-o FILE.cnf]      read network, port 1 and port 2 over serial;
                                            print them, or save them as a .cnf file
  qel2_cli write --com N FILE.cnf           write a file's network and ports to the device
                                            (each group is saved to EEPROM and the device
                                            restarts after it)
  qel2_cli query --com N mac|tcp1|tcp2      the MAC address, or the TCP state of port 1 or 2
  qel2_cli read  --ip A.B.C.D [-o FILE.cnf] the whole configuration over Ethernet (UDP)
  qel2_cli write --ip A.B.C.D FILE.cnf      write a file's configuration over Ethernet; when
                                            it gives the device a new address, the link
                                            follows the device there and reads it back
  qel2_cli query --ip A.B.C.D mac           the MAC address over Ethernet
  qel2_cli discover [--iface NAME]... [--window MS] [-v]
                                            find devices by broadcast: one line per device,
                                            MAC, address, vVERSION, interface, name; a
                                            version other than %1 is marked (not served)
  qel2_cli diff A B                         the fields that differ between two
                                            configurations; A and B are each a FILE.cnf,
                                            --com N or --ip A.B.C.D
  qel2_cli provision [--iface NAME]... [--mac M]... --template F.cnf [--groups G]
                    (--first A.B.C.D [--step N] | --keep-address)
                    (--name PATTERN [--start N] | --keep-name) [--report FILE] [--dry-run]
                                            configure many devices found by the search in
                                            one pass; --dry-run prints the plan, a line per
                                            device: MAC, address -> new, name -> new
  qel2_cli provision --undo RUN_DIR         write back what the devices of a run held
                                            before it

Options for the device commands over a serial link:
  --com N            COM port number 1..255 (on Linux mapped to a device through
                     [COM_PORTS] of the settings file, else COM1..32 /dev/ttyS*,
                     COM33..64 /dev/ttyUSB*, COM65..96 /dev/ttyACM*)
  --wait SECONDS     wait for the first reply byte, 1..120 (default 2)
  --gap MS           longest gap between reply bytes, 1..5000 (default 100)
  --ini FILE         the settings file (default INI/qel_conn.ini in the program directory)
The serial link runs at 9600 bit/s, 8N1.
Options for the device commands over Ethernet:
  --ip A.B.C.D       the device's IPv4 address (a broadcast address sends broadcasts)
  --tw MS            wait for each reply datagram, 1..100000 ms (default 50)
  --device-port N    the device's UDP port (default 50000)
  --reply-port N     the local UDP port the replies come to (default 60000)
Both links:
  --attempts K       attempts per command or datagram, 1..5 (default 1); more attempts
                     give a device more time for the restart that ends a write
  --no-verify        write without comparing what the device reports afterwards
Every command:
  --lang uk|en       the language of the texts shared with the window (device results,
                     the search report, field labels); default: Language in [QEL2_SERV] of
                     the settings file, else uk
Options for discover (with --device-port and --reply-port above):
  --iface NAME       search on this interface (may be repeated); without it, on the
                     interfaces that SearchInterfaces in [QEL2_SERV] of the settings file
                     names, or on every interface when it names none. On the loopback
                     interface only 127.255.255.255 is used.
  --window MS        how long replies are collected, 1..60000 ms (default 1000)
  -v                 print what the search tried and what came back (on stderr)
Options for provision (with --iface, --device-port, --reply-port and --window above):
  --mac M            the device with this MAC (may be repeated; 00:1A:2B:3C:4D:50 or
                     00-1A-2B-3C-4D-50); without it, every device of version %1 that
                     answered. With --mac the devices take addresses and names in the order
                     given, otherwise in MAC order.
  --template F.cnf   the configuration whose groups the devices take
  --groups G         which of them: net, port1, port2, joined by commas (default all
                     three); port2 brings the port 2 switch with it
  --first A.B.C.D    addresses from this one on, in manual mode, with the template's mask
                     and gateway; --step N between them (default 1)
  --keep-address     each device keeps its address
  --name PATTERN     names from a pattern: %n is the counter, %0Wn the counter with at
                     least W digits (W 1..9; %02n: 01, 02...), %% a %; --start N is the
                     first number (default 1)
  --keep-name        each device keeps its name
  --report FILE      where the run's report goes (a ;-separated UTF-8 table)
  --dry-run          print the plan and send nothing but the search
Only devices with firmware version %1 are served.

A write is verified: the device is read back, and every field the write sent is compared
with what was written. Each field the device did not keep is printed on stdout as
"KEY: written X, read Y", and the run fails. Over serial the name, the port 2 switch and the
address assignment (ip_prz) cannot be read back and are not compared, nor are the fields the
write does not send: the addresses when ip_prz is not 0, the remote address and port of a
port in a server mode. Over Ethernet every field is compared.

Output of show and read: one line per field, its name and its value. Addresses are
dotted, the MAC is colon hex, names are UTF-8, codes carry their meaning in parentheses.
Control characters in names are printed as \xNN. show marks a value that no form of the
window accepts with "[out of range]", and, as every command that reads a file, notes on
stderr a value the file holds that could not be taken as it stands (not a number, or too
large for its field) with what it was read as, and a file read as UTF-8 text.
write sends nothing when the file holds such a value, or a value out of range (the address
assignment must be 0 or 1 over Ethernet, and 0, 1 or 255, not sent, over serial): each is
named on stderr, and the exit status is 2.
Output of diff: one line per field that differs, "KEY: A-VALUE | B-VALUE", and nothing when
the two are equal. When a side is read over serial, the fields the serial link cannot read
(box_name, is_port2, ip_prz) are left out.

Exit status: 0 success; 1 the device or the link failed (the reason on stderr: for a
command, the first one the device did not acknowledge, and why; a write counts as done only
when every command of it was acknowledged, the save to EEPROM and the restart included, and
over Ethernet when the device answered the write and its configuration could be read back);
2 bad usage or a bad file (what is wrong on stderr). A write that the device acknowledged
but did not keep, or that could not be read back for its verification, exits with 1 too, and
so does a read whose -o FILE.cnf cannot be written (the file and the reason on stderr; a file
that was there is left as it was).
diff exits with 0 when the two configurations are equal, 1 when they differ or when a device
or the link failed (the reason on stderr, nothing on stdout), 2 for bad usage or a bad file.
discover exits 1 when it finds no device, and then prints what it tried and the usual
causes on stderr.
provision refuses a plan before anything is sent when two devices would get one address,
an address is the network or broadcast address of its mask, outside the gateway's subnet or
where another device answered, a name does not fit the device's 20 bytes or Windows-1251,
or a value of the template is out of range: it prints the plan, each refusal with its
device on stderr, and exits with 2. It exits 1 when a chosen device did not answer the
search or could not be read, or when any device did not keep what was written.
)";

// A MAC address, six pairs of hexadecimal digits joined by ':' or '-'.
std::optional<MacAddress> parseMac(const QString& text)
{
    // The separator is '-' when the text holds any '-', else ':'. Mixed separators are rejected:
    // "00-1A:2B:3C:4D:50" split on '-' gives two parts, not six.
    const QStringList parts =
        text.split(text.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char(':'));
    // Exactly six groups are required. An empty text splits into one part and fails here.
    if (parts.size() != 6)
        return std::nullopt;
    MacAddress mac{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok, 16);
        // Each group must be exactly two characters and parse as hex, so "0A" passes while "A" and
        // "00A" fail.
        if (!ok || parts[i].size() != 2 || v > 255)
            return std::nullopt;
        mac[size_t(i)] = quint8(v);
    }
    return mac;
}

// The provision options that take a whole number, with their ranges.
struct OptionalIntOption {
    const char* name;
    // A pointer to an optional member, so assigning through it marks the option as given and
    // leaves it distinguishable from its default.
    std::optional<int> Options::*value;
    int min, max;
};
// --step may be 1 to 16777215 and --start 0 to 999999. A value outside the range stops the parse
// with a usage error.
constexpr OptionalIntOption kOptionalIntOptions[] = {{"--step", &Options::step, 1, 16777215},
                                                     {"--start", &Options::start, 0, 999999}};

// The options that take a whole number, with their ranges.
struct IntOption {
    const char* name;
    // A pointer to the int member of Options that takeNumberOption writes. A repeated option
    // overwrites the earlier value.
    int Options::*value;
    int min, max;
};
// The ranges here are the ones the help text states. A value outside them ends the parse.
constexpr IntOption kIntOptions[] = {{"--com", &Options::com, 1, 255},
                                     {"--wait", &Options::wait, 1, 120},
                                     {"--gap", &Options::gap, 1, 5000},
                                     {"--attempts", &Options::attempts, 1, 5},
                                     {"--tw", &Options::tw, 1, 100000},
                                     {"--device-port", &Options::devicePort, 1, 65535},
                                     {"--reply-port", &Options::replyPort, 1, 65535},
                                     {"--window", &Options::windowMs, 1, 60000}};

// The arguments after the program's name, one at a time.
class Arguments
{
public:
    // Holds a reference to the list, so the list must outlive this object. In parse, it refers to
    // RunCli's rest.
    explicit Arguments(const QStringList& args) : args_(args) {}
    bool done() const { return next_ >= args_.size(); }
    // No bounds check: callers test done() first, or call value(), which does.
    const QString& take() { return args_[next_++]; }
    // The value after an option; none when the option is the last argument.
    std::optional<QString> value()
    {
        if (done())
            return std::nullopt;
        return take();
    }

private:
    const QStringList& args_;
    // Starts at 1 to skip the program path in args[0].
    int next_ = 1;
};

// The whole number that follows the option name, from min to max; nothing, with *problem
// set, for a missing value or one out of range.
std::optional<int> wholeNumber(Arguments& args, const char* name, int min, int max,
                               QString* problem)
{
    const auto v = args.value();
    bool ok = false;
    // A missing value leaves ok false, so it gets the same message as a bad or out-of-range one.
    // Example: "--wait 200" gives 200 > 120 and the message "--wait takes a whole number from 1 to
    // 120".
    const int n = v ? v->toInt(&ok) : 0;
    if (ok && n >= min && n <= max)
        return n;
    *problem = QStringLiteral("%1 takes a whole number from %2 to %3").arg(name).arg(min).arg(max);
    return std::nullopt;
}

// Whether a is one of table's whole-number options; if so its value is taken, and *good
// tells whether it was in range.
template <class Option, size_t N>
bool takeNumberOption(const Option (&table)[N], const QString& a, Arguments& args, Options& o,
                      bool* good, QString* problem)
{
    // The match is exact, so "--com=3" matches no entry and falls through to "unknown option" in
    // takeOption.
    for (const Option& opt : table) {
        if (a != QLatin1String(opt.name))
            continue;
        // The value is consumed even when it is bad. The parse stops on the false that follows, so
        // nothing reads past it.
        const auto n = wholeNumber(args, opt.name, opt.min, opt.max, problem);
        *good = n.has_value();
        // On a bad value the member keeps what it held. The run still ends with a usage error.
        if (n)
            o.*opt.value = *n;
        // True means the name matched, whether or not the value was good. The caller reads good
        // for that.
        return true;
    }
    return false;
}

// Takes the option a and its value; false with *problem set on a bad value or an unknown
// option.
bool takeOption(const QString& a, Arguments& args, Options& o, QString* problem)
{
    bool good = false;
    if (takeNumberOption(kIntOptions, a, args, o, &good, problem)) {
        // Each valid --com also records a serial source in command-line order, for diff, while
        // o.com keeps only the last number. Example: "diff --com 3 a.cnf" gives the sources [COM
        // 3, a.cnf].
        if (good && a == QLatin1String("--com"))
            o.sources.append({QString(), o.com, std::nullopt});
        return good;
    }
    if (takeNumberOption(kOptionalIntOptions, a, args, o, &good, problem))
        return good;
    // --ip and --first share one address parser and one message. Only --ip becomes a source.
    if (a == QLatin1String("--ip") || a == QLatin1String("--first")) {
        const auto v = args.value();
        const auto address = v ? ParseAddressText(*v) : std::nullopt;
        if (!address) {
            *problem = a + QStringLiteral(" takes an IPv4 address such as 127.0.0.2");
            return false;
        }
        if (a == QLatin1String("--first")) {
            o.first = address;
            return true;
        }
        // The last --ip wins for the device commands, but every --ip appends its own source, so
        // diff can compare two addresses.
        o.ip = address;
        o.sources.append({QString(), 0, o.ip});
    } else if (a == QLatin1String("--mac")) {
        const auto v = args.value();
        const auto mac = v ? parseMac(*v) : std::nullopt;
        if (!mac) {
            *problem = QStringLiteral("--mac takes a MAC address such as 00:1A:2B:3C:4D:50");
            return false;
        }
        // MACs are kept in the given order with duplicates as they come. That order later decides
        // the order of addresses and names.
        o.macs << *mac;
    } else if (a == QLatin1String("--name")) {
        const auto v = args.value();
        if (!v) {
            *problem = QStringLiteral("--name takes a name pattern such as Щит-%02n");
            return false;
        }
        // Unlike --template or --iface, an empty pattern is stored and not refused here.
        o.namePattern = *v;
    } else if (a == QLatin1String("--keep-address")) {
        o.keepAddress = true;
    } else if (a == QLatin1String("--keep-name")) {
        o.keepName = true;
    } else if (a == QLatin1String("--dry-run")) {
        o.dryRun = true;
    } else if (a == QLatin1String("--template") || a == QLatin1String("--report") ||
               a == QLatin1String("--undo") || a == QLatin1String("--groups")) {
        const auto v = args.value();
        // An empty value counts as missing, so "--template ''" is a usage error rather than an
        // empty path.
        if (!v || v->isEmpty()) {
            *problem = a + (a == QLatin1String("--groups")
                                ? QStringLiteral(" takes a list such as net,port1,port2")
                            : a == QLatin1String("--undo") ? QStringLiteral(" takes a folder")
                                                           : QStringLiteral(" takes a file name"));
            return false;
        }
        (a == QLatin1String("--template") ? o.templateFile
         : a == QLatin1String("--report") ? o.reportFile
         : a == QLatin1String("--undo")   ? o.undoDir
                                          : o.groups) = *v;
    } else if (a == QLatin1String("-v")) {
        o.verbose = true;
    } else if (a == QLatin1String("--iface")) {
        const auto v = args.value();
        if (!v || v->isEmpty()) {
            *problem = QStringLiteral("--iface takes an interface name such as lo");
            return false;
        }
        // Each --iface adds an interface. Nothing here removes repeated names.
        o.interfaces << *v;
    } else if (a == QLatin1String("--no-verify")) {
        o.verify = false;
    } else if (a == QLatin1String("-o") || a == QLatin1String("--ini")) {
        const auto v = args.value();
        if (!v || v->isEmpty()) {
            *problem = a + QStringLiteral(" takes a file name");
            return false;
        }
        (a == QLatin1String("-o") ? o.outFile : o.ini) = *v;
    } else {
        *problem = QStringLiteral("unknown option %1").arg(a);
        return false;
    }
    return true;
}

// Parses the options and the positionals; false with *problem set on a bad argument.
bool parse(const QStringList& argList, Options& o, QString* problem)
{
    Arguments args(argList);
    while (!args.done()) {
        const QString a = args.take();
        // A lone "-" is not an option and is taken as the command or as a positional.
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            if (!takeOption(a, args, o, problem))
                return false;
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.positional << a;
            // Every positional is also a file source, so diff's sides keep their command-line
            // order among --com and --ip.
            o.sources.append({a, 0, std::nullopt});
        }
    }
    return true;
}

int RunCli(const QStringList& args)
{
    // The test matches whole arguments anywhere, so even an option value such as "-o -h" shows the
    // help instead of running.
    if (args.size() < 2 || args.contains(QStringLiteral("--help")) ||
        args.contains(QStringLiteral("-h"))) {
        // Only %1 is a marker: the name patterns in the text keep their % signs.
        out() << QString::fromUtf8(kHelp).replace(QStringLiteral("%1"),
                                                  QString::number(kSupportedVersion));
        out().flush();
        // With no arguments at all, the help counts as a usage error (2). When asked for, it exits
        // 0.
        return args.size() < 2 ? ExitUsage : ExitOk;
    }
    // The texts shared with the window (result texts, the search report, field labels) follow
    // the interface language; the option wins over the settings file, read once its path is
    // known.
    QStringList rest = args;
    // The first choice uses no settings file. fromOption shows whether the command line decided
    // it, and the parse reads rest as ChooseLanguage leaves it.
    LanguageChoice language = ChooseLanguage(rest, QString());
    Options o;
    QString problem;
    if (!parse(rest, o, &problem))
        return usage(problem);
    // A directory that could not be created is only noted on stderr. The command still runs.
    const ProgramSetUp setUp = SetUpProgram(args[0]);
    if (!setUp.missingDir.isEmpty())
        err() << "note: the directory " << setUp.missingDir << " could not be created" << Qt::endl;
    // Set before the language setting is read, so --ini also decides where the default language
    // comes from.
    if (!o.ini.isEmpty())
        Program().settingsPath = o.ini;
    if (!language.fromOption)
        language = ChooseLanguage(rest, ReadLanguageSetting(Program().settingsPath));
    InstallLanguage(language.code);
    if (!language.known)
        err() << "note: " << UnknownLanguageTitle(language.unknown) << "; " << UnknownLanguageLine()
              << Qt::endl;
    CliOperator op;
    // The operator is installed for the command's run and removed on every return path below. op
    // is declared first, so it outlives its installation.
    const struct Installed {
        explicit Installed(Operator* o) { InstallOperator(o); }
        ~Installed() { InstallOperator(nullptr); }
    } installed(&op);
    // show, discover, diff and provision are dispatched before the link check: they take files,
    // the search or several sources instead of one device link.
    if (o.command == QLatin1String("show"))
        return cmdShow(o);
    if (o.command == QLatin1String("discover"))
        return cmdDiscover(o);
    if (o.command == QLatin1String("diff"))
        return cmdDiff(o);
    if (o.command == QLatin1String("provision"))
        return cmdProvision(o);
    const bool device = o.command == QLatin1String("read") || o.command == QLatin1String("write") ||
                        o.command == QLatin1String("query");
    if (!device)
        return usage(QStringLiteral("unknown command '%1'").arg(o.command));
    if ((o.com == 0) == !o.ip)
        return usage(QStringLiteral("%1 needs either --com N or --ip A.B.C.D").arg(o.command));
    if (o.command == QLatin1String("read"))
        return cmdRead(o);
    if (o.command == QLatin1String("write"))
        return cmdWrite(o);
    // Only query is left here, because read and write were dispatched above.
    return cmdQuery(o);
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist for arguments() and for the translated texts, and it lives
    // until RunCli returns.
    QCoreApplication app(argc, argv);
    return RunCli(app.arguments());
}
