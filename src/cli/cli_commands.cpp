#include "cli/cli_commands.h"

#include "config/cnf_file.h"
#include "config/config_fields.h"
#include "config/cp1251.h"
#include "config/group_input.h"
#include "config/operator.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"
#include "config/write_check.h"
#include "link/conffun.h"
#include "link/discover.h"
#include "link/ethr_conffun.h"
#include "link/provision_run.h"
#include "link/qelbox.h"
#include "link/serial_link.h"

#include <QDir>
#include <QEventLoop>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

int usage(const QString& what)
{
    err() << "qel2_cli: " << what << "\nTry 'qel2_cli --help'." << Qt::endl;
    return ExitUsage;
}

bool CliOperator::ask(MsgKind kind, const QString& line1, const QString& line2)
{
    const QString prefix =
        kind == MsgKind::Notice ? QStringLiteral("notice: ") : QStringLiteral("error: ");
    err() << prefix << line1;
    if (!line2.isEmpty())
        err() << " " << line2;
    err() << Qt::endl;
    return false;
}

namespace
{

constexpr qint32 kSerialRate = 9600; // the device's configuration line

// Text from a device or a file for a terminal: control characters shown as \xNN, so that a
// name can neither move the cursor, change colours or the window title, nor end its line.
QString terminalSafe(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// One line per field, its key and its value; a value no form would accept is marked.
void printConfig(const DeviceConfig& cfg, const QList<ValueRefusal>& outOfRange = {})
{
    out() << "box_vers " << cfg.box_vers << "\n"
          << "Mac_addres " << MacText(cfg) << "\n";
    for (const ConfigField& f : ConfigFields()) {
        const bool refused = std::any_of(outOfRange.begin(), outOfRange.end(),
                                         [&f](const ValueRefusal& r) { return r.key == f.key; });
        out() << f.key << " " << terminalSafe(f.text(cfg)) << (refused ? "  [out of range]" : "")
              << "\n";
    }
    out().flush();
}

class DeviceLink
{
public:
    explicit DeviceLink(const Options& o) : o_(o) { InitLinkContext(ctx); }

    // Opens the serial port or the Ethernet link and checks that a device of the served version
    // answers; over Ethernet its configuration is then in ctx.deviceRecord.
    int open()
    {
        if (o_.ip) {
            Program().ethTimeout = o_.tw;
            ctx.devicePort = quint16(o_.devicePort);
            ctx.localPort = quint16(o_.replyPort);
            ctx.attemptCount = quint8(o_.attempts);
            if (ConnectEthernet(ctx, *o_.ip))
                return ExitOk;
            err() << "error: no link to " << AddressText(*o_.ip) << Qt::endl;
            return ExitLink;
        }
        const SerialLinkOutcome outcome =
            OpenSerialLink(ctx, {o_.com, kSerialRate, o_.wait * 1000, o_.gap, o_.attempts});
        switch (outcome.result) {
        case SerialLinkResult::Opened:
            return ExitOk;
        case SerialLinkResult::PortUnavailable:
            err() << "error: COM" << o_.com << " cannot be opened: " << outcome.portError.text()
                  << Qt::endl;
            return ExitLink;
        case SerialLinkResult::NoAnswer:
            return failed();
        case SerialLinkResult::OtherVersion:
            err() << "error: the device has firmware version " << outcome.version
                  << "; only version " << kSupportedVersion << " is served" << Qt::endl;
            return ExitLink;
        }
        return ExitLink;
    }

    // The failure of the last command sent, on stderr: a single command, or a read, which
    // stops at its first failure.
    int failed() { return failed(ctx.lastCommand, ResultText(ctx)); }
    // The first failure of a write, which may have gone on to send more commands.
    int failed(const CommandFailure& first) { return failed(first.code, first.text); }

    LinkContext ctx;

private:
    static int failed(quint8 code, const QString& reason)
    {
        err() << "error: command 0x" << QString::number(code, 16).toUpper() << " failed: " << reason
              << Qt::endl;
        return ExitLink;
    }

    const Options& o_;
};

// A value of a file that could not be taken as it stands, as a line of its own.
QString noteText(const QString& path, const CnfValueNote& n)
{
    return QStringLiteral("%1: [%2] %3=%4 read as %5")
        .arg(path, fromCp1251(n.section), fromCp1251(n.key), terminalSafe(fromCp1251(n.text)),
             terminalSafe(n.became));
}

// Reads a .cnf file into cfg, telling on stderr what was not read as it stands; ExitUsage
// when it cannot be read.
int readFile(const QString& path, DeviceConfig& cfg, CnfReadNotes* notes = nullptr)
{
    QString error;
    CnfReadNotes read;
    if (!ReadCnfFile(path, cfg, &error, &read))
        return usage(QStringLiteral("%1 is not a readable file: %2")
                         .arg(path, error.section(QLatin1Char('\n'), 1)));
    if (read.utf8)
        err() << "note: " << path << " was read as UTF-8 text; a save writes Windows-1251"
              << Qt::endl;
    for (const CnfValueNote& n : read.values)
        err() << "note: " << noteText(path, n) << Qt::endl;
    if (notes)
        *notes = read;
    return ExitOk;
}

// Reads the one file argument of a command into cfg; ExitUsage when there is none to read.
int readFileArgument(const Options& o, DeviceConfig& cfg, CnfReadNotes* notes = nullptr)
{
    if (o.positional.size() != 1)
        return usage(QStringLiteral("%1 takes one file name").arg(o.command));
    return readFile(o.positional[0], cfg, notes);
}

// Reads the configuration of the device the options name (over Ethernet the connection reads
// it, over serial the three groups are read after it).
int readDevice(const Options& o, DeviceConfig& cfg)
{
    DeviceLink link(o);
    if (const int rc = link.open())
        return rc;
    cfg = link.ctx.deviceRecord;
    if (!o.ip && !ReadDeviceConfig(link.ctx, cfg))
        return link.failed();
    return ExitOk;
}

} // namespace

int cmdShow(const Options& o)
{
    DeviceConfig cfg;
    if (const int rc = readFileArgument(o, cfg))
        return rc;
    printConfig(cfg, OutOfRangeValues(cfg, ValueUse::File));
    return ExitOk;
}

int cmdRead(const Options& o)
{
    if (!o.positional.isEmpty())
        return usage(QStringLiteral("read takes no file name; use -o FILE.cnf"));
    DeviceConfig cfg;
    if (const int rc = readDevice(o, cfg))
        return rc;
    if (o.outFile.isEmpty()) {
        printConfig(cfg);
        return ExitOk;
    }
    QString error;
    if (!WriteCnfFile(cfg, o.outFile, &error)) {
        err() << "error: " << error << Qt::endl;
        return ExitNotSaved;
    }
    err() << "saved in " << o.outFile << Qt::endl;
    return ExitOk;
}

namespace
{

// What a write's verification found: ExitOk when every field compared matched; otherwise each
// field the device did not keep on stdout, or that it could not be read back, and ExitLink.
int reportCheck(const WriteCheck& check)
{
    if (!check.readBack) {
        err() << "error: the write could not be verified: the device could not be read back"
              << Qt::endl;
        return ExitLink;
    }
    if (check.differences.isEmpty())
        return ExitOk;
    for (const FieldDifference& d : check.differences)
        out() << d.key << ": written " << terminalSafe(d.first) << ", read "
              << terminalSafe(d.second) << "\n";
    out().flush();
    err() << "error: the device acknowledged the write but did not keep "
          << check.differences.size() << (check.differences.size() == 1 ? " field" : " fields")
          << Qt::endl;
    return ExitLink;
}

} // namespace

int cmdWrite(const Options& o)
{
    DeviceConfig cfg;
    CnfReadNotes notes;
    if (const int rc = readFileArgument(o, cfg, &notes))
        return rc;
    const QString& path = o.positional[0];
    if (!IsServedVersion(cfg.box_vers)) {
        err() << "qel2_cli: " << path << " is not a configuration file of a QEL_2 device of "
              << "version " << kSupportedVersion << " (box_vers " << cfg.box_vers << ")"
              << Qt::endl;
        return ExitUsage;
    }
    // Only values the forms would accept go to a device, and only as the file gives them.
    const QList<ValueRefusal> refused =
        OutOfRangeValues(cfg, o.ip ? ValueUse::EthernetWrite : ValueUse::SerialWrite);
    for (const ValueRefusal& r : refused)
        err() << "qel2_cli: " << path << ": " << r.key << " " << terminalSafe(r.value)
              << " is out of range" << Qt::endl;
    if (!notes.values.isEmpty() || !refused.isEmpty()) {
        err() << "qel2_cli: " << path << ": nothing was sent" << Qt::endl;
        return ExitUsage;
    }
    DeviceLink link(o);
    if (const int rc = link.open())
        return rc;
    if (o.ip) {
        bool answered = false;
        const bool readBack = WriteConfigEth(link.ctx, cfg, &answered);
        if (!answered) {
            err() << "error: the device did not answer the write" << Qt::endl;
            return ExitLink;
        }
        if (!readBack) {
            if (o.verify)
                return reportCheck(WriteCheck());
            err() << "error: the configuration could not be read back" << Qt::endl;
            return ExitLink;
        }
        if (cfg.net.ip_adr != *o.ip)
            err() << "note: the device moved to " << AddressText(cfg.net.ip_adr) << Qt::endl;
        // The write has read the device back (at its new address after a move).
        if (o.verify) {
            if (const int rc =
                    reportCheck(CompareWritten(cfg, link.ctx.deviceRecord, FieldScope::All)))
                return rc;
        }
        out() << "written" << Qt::endl;
        return ExitOk;
    }
    CommandFailure first;
    if (!WriteDeviceConfig(link.ctx, cfg, &first))
        return link.failed(first);
    if (cfg.net.ip_prz == 255)
        err() << "note: the file chooses no address assignment (ip_prz 255); the device "
                 "keeps its own"
              << Qt::endl;
    if (o.verify) {
        const WriteCheck check = ReadBackDeviceConfig(link.ctx, cfg);
        if (!check.readBack)
            link.failed(); // the read that failed, and why
        if (const int rc = reportCheck(check))
            return rc;
    }
    out() << "written" << Qt::endl;
    return ExitOk;
}

int cmdDiff(const Options& o)
{
    if (o.sources.size() != 2)
        return usage(QStringLiteral("diff takes two of FILE.cnf, --com N and --ip A.B.C.D"));
    std::array<DeviceConfig, 2> cfg;
    bool serial = false;
    for (int i = 0; i < 2; ++i) {
        const Source& s = o.sources[i];
        Options side = o;
        side.com = s.com;
        side.ip = s.ip;
        serial = serial || s.com != 0;
        if (const int rc = s.file.isEmpty() ? readDevice(side, cfg[size_t(i)])
                                            : readFile(s.file, cfg[size_t(i)]))
            return rc;
    }
    const QList<FieldDifference> differences =
        CompareConfigs(cfg[0], cfg[1], FieldScope::All, serial ? SerialLinkReads : FieldFilter());
    for (const FieldDifference& d : differences)
        out() << d.key << ": " << terminalSafe(d.first) << " | " << terminalSafe(d.second) << "\n";
    out().flush();
    return differences.isEmpty() ? ExitOk : ExitDiffer;
}

int cmdQuery(const Options& o)
{
    const QStringList what = {QStringLiteral("mac"), QStringLiteral("tcp1"),
                              QStringLiteral("tcp2")};
    if (o.positional.size() != 1 || !what.contains(o.positional[0]))
        return usage(QStringLiteral("query takes one of mac, tcp1, tcp2"));
    if (o.ip && o.positional[0] != what[0])
        return usage(QStringLiteral("over Ethernet only the mac can be queried"));
    DeviceLink link(o);
    if (const int rc = link.open())
        return rc;
    if (o.ip) {
        out() << MacText(link.ctx.deviceMac) << Qt::endl;
        return ExitOk;
    }
    const int which = int(what.indexOf(o.positional[0]));
    if (which == 0) {
        std::array<quint8, 6> mac{};
        if (!ReadMac(link.ctx, &mac))
            return link.failed();
        out() << MacText(mac) << Qt::endl;
        return ExitOk;
    }
    TcpState state;
    if (!ReadTcpState(link.ctx, which, &state))
        return link.failed();
    out() << state.value << (state.connected() ? " (connected)" : " (not connected)") << Qt::endl;
    return ExitOk;
}

namespace
{

// Searches on the interfaces of --iface, or else on those the settings file names, for the
// window of --window, and returns when the search has ended.
void searchDevices(const Options& o, DeviceSearch& search)
{
    SearchOptions options;
    options.interfaces = o.interfaces;
    if (options.interfaces.isEmpty()) {
        ConnSettingsState settings;
        ReadConnSettings(settings, Program().settingsPath);
        options.interfaces = settings.cur.SearchInterfaces;
    }
    options.windowMs = o.windowMs;
    options.devicePort = quint16(o.devicePort);
    options.replyPort = quint16(o.replyPort);
    QEventLoop loop;
    QObject::connect(&search, &DeviceSearch::finished, &loop, &QEventLoop::quit);
    if (search.start(options))
        loop.exec();
}

// What the search tried and what came back, on stderr.
void explainSearch(const DeviceSearch& search)
{
    for (const QString& line : search.explanation())
        err() << line << "\n";
    err().flush();
}

} // namespace

int cmdDiscover(const Options& o)
{
    if (!o.positional.isEmpty())
        return usage(QStringLiteral("discover takes no arguments besides its options"));
    DeviceSearch search;
    searchDevices(o, search);
    // By address, then MAC: the same devices give the same output whatever order they
    // answered in.
    std::vector<FoundDevice> devices = search.devices();
    std::sort(devices.begin(), devices.end(), [](const FoundDevice& a, const FoundDevice& b) {
        const quint32 x = a.address.toIPv4Address();
        const quint32 y = b.address.toIPv4Address();
        return x != y ? x < y : a.mac < b.mac;
    });
    for (const FoundDevice& d : devices) {
        const QString version =
            d.version < 0 ? QStringLiteral("v?") : QStringLiteral("v%1").arg(d.version);
        out() << MacText(d.mac) << "  " << d.address.toString() << "  " << version
              << (d.supported() ? "" : " (not served)") << "  " << d.interfaceName << "  "
              << (d.haveConfig ? terminalSafe(d.name()) : QStringLiteral("(no configuration)"))
              << "\n";
    }
    out().flush();
    const bool none = search.devices().empty();
    if (none || o.verbose)
        explainSearch(search);
    return none ? ExitLink : ExitOk;
}

namespace
{

// The groups of --groups: net, port1 and port2, joined by commas; all three when not given.
std::optional<PlanGroups> parseGroups(const QString& text)
{
    if (text.isEmpty())
        return PlanGroups{true, true, true};
    PlanGroups groups;
    for (const QString& part : text.split(QLatin1Char(','))) {
        if (part == QLatin1String("net"))
            groups.network = true;
        else if (part == QLatin1String("port1"))
            groups.port1 = true;
        else if (part == QLatin1String("port2"))
            groups.port2 = true;
        else
            return std::nullopt;
    }
    return groups;
}

// What is wrong with the options of provision, or nothing.
std::optional<QString> provisionProblem(const Options& o)
{
    if (!o.positional.isEmpty())
        return QStringLiteral("provision takes no arguments besides its options");
    const bool planned = !o.templateFile.isEmpty() || !o.groups.isEmpty() || o.first || o.step ||
                         o.keepAddress || o.namePattern || o.start || o.keepName;
    if (!o.undoDir.isEmpty())
        return planned ? std::optional(QStringLiteral("--undo takes none of the plan's options"))
                       : std::nullopt;
    if (o.templateFile.isEmpty())
        return QStringLiteral("provision needs --template F.cnf");
    if (!parseGroups(o.groups))
        return QStringLiteral("--groups takes net, port1 and port2, joined by commas");
    if (bool(o.first) == o.keepAddress)
        return QStringLiteral("provision needs either --first A.B.C.D or --keep-address");
    if (o.step && !o.first)
        return QStringLiteral("--step goes with --first");
    if (bool(o.namePattern) == o.keepName)
        return QStringLiteral("provision needs either --name PATTERN or --keep-name");
    if (o.start && !o.namePattern)
        return QStringLiteral("--start goes with --name");
    return std::nullopt;
}

// The devices the options choose among those found, in the order of --mac; without --mac every
// device of the served version. False, with each reason on stderr, when a chosen device did not
// answer, is of another version or could not be read.
bool chooseDevices(const Options& o, const std::vector<FoundDevice>& found,
                   QList<const FoundDevice*>& chosen)
{
    bool ok = true;
    const auto byMac = [&found](const MacAddress& mac) -> const FoundDevice* {
        for (const FoundDevice& d : found)
            if (d.mac == mac)
                return &d;
        return nullptr;
    };
    for (const MacAddress& mac : o.macs) {
        const FoundDevice* d = byMac(mac);
        if (!d) {
            err() << "error: " << MacText(mac) << " did not answer the search" << Qt::endl;
            ok = false;
        } else if (!chosen.contains(d)) {
            chosen << d;
        }
    }
    if (o.macs.isEmpty()) {
        for (const FoundDevice& d : found) {
            if (d.supported())
                chosen << &d;
            else
                err() << "note: " << MacText(d.mac) << " at " << d.address.toString()
                      << " has firmware version " << d.version << " and is left out" << Qt::endl;
        }
    }
    for (const FoundDevice* d : chosen) {
        if (!d->supported()) {
            err() << "error: " << MacText(d->mac) << " has firmware version " << d->version
                  << "; only version " << kSupportedVersion << " is served" << Qt::endl;
            ok = false;
        } else if (!d->haveConfig) {
            err() << "error: the configuration of " << MacText(d->mac) << " could not be read"
                  << Qt::endl;
            ok = false;
        }
    }
    return ok;
}

// A device of the plan as a line: MAC, address → new address, name → new name.
void printPlanned(const PlannedDevice& d)
{
    out() << MacText(d.device.mac) << "  " << AddressText(d.device.current.net.ip_adr) << " → "
          << AddressText(d.target.net.ip_adr) << "  " << terminalSafe(BoxName(d.device.current))
          << " → " << terminalSafe(BoxName(d.target)) << "\n";
}

} // namespace

int cmdProvision(const Options& o)
{
    if (const auto problem = provisionProblem(o))
        return usage(*problem);
    if (!o.undoDir.isEmpty())
        return UndoProvision(o);
    PlanInput in;
    CnfReadNotes notes;
    if (const int rc = readFile(o.templateFile, in.templ, &notes))
        return rc;
    if (!notes.values.isEmpty()) {
        err() << "qel2_cli: " << o.templateFile << ": nothing was sent" << Qt::endl;
        return ExitUsage;
    }
    in.groups = *parseGroups(o.groups);
    in.order = o.macs.isEmpty() ? PlanOrder::ByMac : PlanOrder::Given;
    in.address.keep = o.keepAddress;
    if (o.first) {
        in.address.first = *o.first;
        in.address.step = o.step.value_or(1);
    }
    in.name.keep = o.keepName;
    if (o.namePattern) {
        in.name.pattern = *o.namePattern;
        in.name.start = o.start.value_or(1);
    }

    DeviceSearch search;
    searchDevices(o, search);
    QList<const FoundDevice*> chosen;
    const bool choiceOk = chooseDevices(o, search.devices(), chosen);
    if (!choiceOk || chosen.isEmpty()) {
        if (search.devices().empty() || o.verbose)
            explainSearch(search);
        err() << "error: " << (choiceOk ? "no device to configure; " : "") << "nothing was sent"
              << Qt::endl;
        return ExitLink;
    }
    for (const FoundDevice* d : chosen)
        in.devices.append({d->mac, d->record, d->interfaceName});
    for (const FoundDevice& d : search.devices())
        if (!chosen.contains(&d))
            in.othersAnswered.append(d.ipv4());

    const ProvisionPlan plan = MakeProvisionPlan(in);
    for (const PlannedDevice& d : plan.preview)
        printPlanned(d);
    out().flush();
    if (plan.refused()) {
        for (const PlanRefusal& r : plan.refusals)
            err() << "refused: " << terminalSafe(PlanRefusalText(r)) << "\n";
        err() << "qel2_cli: the plan was refused; nothing was sent" << Qt::endl;
        return ExitRefused;
    }
    if (o.dryRun)
        return ExitOk;
    return RunProvision(plan, o);
}

namespace
{

// Runs the jobs with a line on stdout for each state a device enters and a summary at the
// end, and writes the report to --report as well when given. ExitOk when every device kept
// everything.
int runJobs(const QList<ProvisionJob>& jobs, const Options& o)
{
    ProvisionOptions options;
    options.devicePort = quint16(o.devicePort);
    options.replyPort = quint16(o.replyPort);
    ProvisionRun run;
    QObject::connect(&run, &ProvisionRun::stateChanged, [&run](int i) {
        const ProvisionOutcome& r = run.results()[i];
        out() << MacText(r.mac) << "  " << terminalSafe(ProvisionStateText(r)) << Qt::endl;
    });
    QEventLoop loop;
    QObject::connect(&run, &ProvisionRun::finished, &loop, &QEventLoop::quit);
    QString error;
    if (!run.start(jobs, options, &error)) {
        err() << "error: " << error << "; nothing was sent" << Qt::endl;
        return ExitLink;
    }
    if (run.running())
        loop.exec();

    int done = 0;
    for (const ProvisionOutcome& r : run.results())
        done += r.state == ProvisionState::Done;
    const int failed = int(run.results().size()) - done;
    out() << "provision: " << run.results().size() << " devices, " << done << " done, " << failed
          << " failed; run folder " << QDir::toNativeSeparators(run.folder()) << Qt::endl;
    bool reported = true;
    if (!run.reportError().isEmpty()) {
        err() << "error: " << run.reportError() << Qt::endl;
        reported = false;
    }
    if (!o.reportFile.isEmpty() &&
        !WriteProvisionReport(o.reportFile, ReportRowsOf(run.results()), &error)) {
        err() << "error: " << error << Qt::endl;
        reported = false;
    }
    return failed == 0 && reported ? ExitOk : ExitLink;
}

} // namespace

int RunProvision(const ProvisionPlan& plan, const Options& o)
{
    return runJobs(JobsOf(plan), o);
}

int UndoProvision(const Options& o)
{
    DeviceSearch search;
    searchDevices(o, search);
    QList<ProvisionJob> jobs;
    QStringList problems;
    const bool saved = UndoJobs(o.undoDir, search.devices(), &jobs, &problems);
    for (const QString& p : problems)
        err() << "error: " << terminalSafe(p) << Qt::endl;
    if (!saved) {
        err() << "error: " << QDir::toNativeSeparators(o.undoDir)
              << " holds no saved configuration in before/; nothing was sent" << Qt::endl;
        return ExitLink;
    }
    if (jobs.isEmpty()) {
        explainSearch(search);
        err() << "error: no device of the run answered the search; nothing was sent" << Qt::endl;
        return ExitLink;
    }
    const int rc = runJobs(jobs, o);
    return problems.isEmpty() ? rc : ExitLink;
}
