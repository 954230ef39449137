#include "config/cnf_file.h"

#include "config/cp1251.h"
#include "config/group_input.h"
#include "config/profile.h"

#include <QCoreApplication>
#include <algorithm>
#include <new>

namespace
{

const QByteArray kCommon = "COMMON_PAR";
const QByteArray kNet = "ETHERNEN_CONN_PAR";
// The comment line of CnfNote starts with "; " and this.
const QByteArray kNoteTag = "QEL2: ";

QByteArray ethPortSection(int i)
{
    return "ETHERNEN_PORT_" + QByteArray::number(i + 1);
}

QByteArray comPortSection(int i)
{
    return "COM_PORT_" + QByteArray::number(i + 1);
}

QByteArray macKey(int i)
{
    return "Mac_addres[" + QByteArray::number(i) + ']';
}

QByteArray settKey(int i)
{
    return "port_sett[" + QByteArray::number(i) + ']';
}

// The sections of a configuration file; a file with none of them is not one.
QList<QByteArray> cnfSections()
{
    return {kCommon,          kNet, ethPortSection(0), comPortSection(0), ethPortSection(1),
            comPortSection(1)};
}

// What a file without any key reads as: the defaults of a new configuration, but with
// port 2 enabled.
void setFileDefaults(DeviceConfig& cfg)
{
    MakeEmptyConfig(cfg);
    cfg.is_port2 = 1;
}

// Text that UTF-16 makes of mostly ASCII characters: a zero in every other byte. A byte order
// mark says so at once.
bool looksLikeUtf16(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096);
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] == '\0')
            ++zeros[i % 2];
    }
    // More than a third of the even or of the odd bytes zero.
    return n >= 2 && (zeros[0] * 6 > n || zeros[1] * 6 > n);
}

// Whether every non-ASCII byte belongs to a UTF-8 sequence of a Cyrillic letter (U+0400 to
// U+04FF: a lead byte 0xD0..0xD3 and one continuation byte), and there is at least one.
bool isUtf8Cyrillic(const QByteArray& bytes)
{
    bool any = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        if (b < 0xD0 || b > 0xD3 || i + 1 >= bytes.size())
            return false;
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        if ((next & 0xC0) != 0x80)
            return false;
        any = true;
        ++i;
    }
    return any;
}

// CR-only line ends (no LF anywhere) become LF; a run of CRs before an LF is one line end.
void normaliseLineEnds(QByteArray& bytes)
{
    if (!bytes.contains('\n')) {
        bytes.replace('\r', '\n');
        return;
    }
    if (!bytes.contains("\r\r"))
        return;
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        qsizetype run = i;
        while (run < bytes.size() && bytes[run] == '\r')
            ++run;
        if (run > i + 1 && run < bytes.size() && bytes[run] == '\n') {
            out += "\r\n";
            i = run;
        } else {
            out += bytes[i];
        }
    }
    bytes = out;
}

// A configuration file's bytes made into the Windows-1251 text the INI layer reads: UTF-16 is
// refused; a UTF-8 byte order mark is skipped, and UTF-8 text (with that mark, or with
// Cyrillic letters in UTF-8 only) is converted, *utf8 telling so.
bool decodeCnf(QByteArray& bytes, bool* utf8, QString& reason)
{
    if (looksLikeUtf16(bytes)) {
        reason = QCoreApplication::translate(
            "CnfFile", "текст у кодуванні UTF-16; файл конфігурації — текст у Windows-1251");
        return false;
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes.remove(0, 3);
    const bool isUtf8 = bom || isUtf8Cyrillic(bytes);
    if (isUtf8)
        bytes = toCp1251(QString::fromUtf8(bytes));
    if (utf8)
        *utf8 = isUtf8;
    normaliseLineEnds(bytes);
    return true;
}

// Reads the keys of a file into a record, noting each value it could not take as it stands.
class KeyReader
{
public:
    KeyReader(const IniFile& ini, CnfReadNotes* notes) : ini_(ini), notes_(notes) {}

    // An unsigned field of the given width in bits: the number cut to it (so -1 is all ones), or
    // def when the key is missing or not a number.
    quint32 number(const QByteArray& section, const QByteArray& key, int bits, quint32 def)
    {
        const std::optional<QByteArray> text = ini_.value(section, key);
        if (!text)
            return def;
        const std::optional<qint32> v = ParseIniInt(*text);
        const quint32 mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        const quint32 taken = v ? quint32(*v) & mask : def;
        if (!v || *v < 0 || quint32(*v) > mask)
            note(section, key, *text, QString::number(taken));
        return taken;
    }

    // A switch: any number but 0 is on.
    bool flag(const QByteArray& section, const QByteArray& key, bool def)
    {
        const std::optional<QByteArray> text = ini_.value(section, key);
        if (!text)
            return def;
        const std::optional<qint32> v = ParseIniInt(*text);
        const bool taken = v ? *v != 0 : def;
        if (!v || (*v != 0 && *v != 1))
            note(section, key, *text, QString::number(taken ? 1 : 0));
        return taken;
    }

    // An address: any signed 32-bit number is one.
    IpAddress address(const QByteArray& section, const QByteArray& key, const IpAddress& def)
    {
        const std::optional<QByteArray> text = ini_.value(section, key);
        if (!text)
            return def;
        const std::optional<qint32> v = ParseIniInt(*text);
        if (v)
            return IntToAddress(*v);
        note(section, key, *text, AddressText(def));
        return def;
    }

    // A name, as NameFromFile makes it.
    QByteArray name(const QByteArray& section, const QByteArray& key, int size)
    {
        const QByteArray text = ini_.readString(section, key);
        const QByteArray taken = NameFromFile(text, size);
        if (taken != text)
            note(section, key, text, fromCp1251(taken));
        return taken;
    }

private:
    void note(const QByteArray& section, const QByteArray& key, const QByteArray& text,
              const QString& became)
    {
        if (notes_)
            notes_->values.append({section, key, text, became});
    }

    const IniFile& ini_;
    CnfReadNotes* notes_;
};

// Every key found in ini replaces its field of cfg, which holds the defaults.
void readKeys(const IniFile& ini, DeviceConfig& cfg, CnfReadNotes* notes)
{
    KeyReader r(ini, notes);
    cfg.box_vers = quint8(r.number(kCommon, "box_vers", 8, cfg.box_vers));
    for (int i = 0; i < int(cfg.Mac_addres.size()); ++i)
        cfg.Mac_addres[i] = quint8(r.number(kCommon, macKey(i), 8, cfg.Mac_addres[i]));
    SetBoxNameBytes(cfg, r.name(kCommon, "box_name", kBoxNameSize));
    cfg.is_port2 = r.flag(kCommon, "is_port2", cfg.is_port2 != 0) ? 1 : 0;

    NetConfig& net = cfg.net;
    net.ip_prz = quint8(r.number(kNet, "ip_prz", 8, net.ip_prz));
    net.ip_adr = r.address(kNet, "ip_adr", net.ip_adr);
    net.net_mask = r.address(kNet, "net_mask", net.net_mask);
    net.gateway = r.address(kNet, "gateway", net.gateway);

    for (int i = 0; i < int(cfg.ports.size()); ++i) {
        PortConfig& p = cfg.ports[i];
        const QByteArray eth = ethPortSection(i);
        p.regim = quint8(r.number(eth, "regim", 8, p.regim));
        p.port = quint16(r.number(eth, "port", 16, p.port));
        p.remote_ip_adr = r.address(eth, "remote_ip_adr", p.remote_ip_adr);
        p.remote_port = quint16(r.number(eth, "remote_port", 16, p.remote_port));
        const QByteArray com = comPortSection(i);
        p.rate = r.number(com, "rate", 32, p.rate);
        for (int k = 0; k < 3; ++k)
            p.port_sett[k] = quint8(r.number(com, settKey(k), 8, p.port_sett[k]));
        p.timeout = r.number(com, "timeout", 32, p.timeout);
    }
}

} // namespace

bool ReadCnfFile(const QString& path, DeviceConfig& cfg, QString* error, CnfReadNotes* notes)
{
    setFileDefaults(cfg);
    if (notes)
        *notes = CnfReadNotes();
    bool utf8 = false;
    IniFile ini;
    const auto decode = [&utf8](QByteArray& bytes, QString& reason) {
        return decodeCnf(bytes, &utf8, reason);
    };
    if (!ini.load(path, error, IniFile::IfMissing::Fail, decode))
        return false;
    const auto fail = [&](const QString& reason) {
        setFileDefaults(cfg);
        if (notes)
            *notes = CnfReadNotes();
        if (error)
            *error = UnableToReadText(path) + QLatin1Char('\n') + reason;
        return false;
    };
    const QList<QByteArray> sections = cnfSections();
    if (std::none_of(sections.begin(), sections.end(),
                     [&ini](const QByteArray& s) { return ini.hasSection(s); }))
        return fail(
            QCoreApplication::translate("CnfFile", "немає жодного розділу файлу конфігурації"));
    try {
        readKeys(ini, cfg, notes);
    } catch (const std::bad_alloc&) {
        return fail(QCoreApplication::translate("CnfFile", "бракує пам'яті"));
    }
    if (notes)
        notes->utf8 = utf8;
    return true;
}

QString SerialUnreadNoteText()
{
    return QStringLiteral("через послідовний канал не прочитано: найменування пристрою "
                          "(box_name), перемикач порту 2 (is_port2), призначення адреси "
                          "(ip_prz); їхні значення у файлі не з пристрою");
}

bool WriteCnfFile(const DeviceConfig& cfg, const QString& path, QString* error, CnfNote note)
{
    IniFile ini;
    const auto decode = [](QByteArray& bytes, QString& reason) {
        return decodeCnf(bytes, nullptr, reason);
    };
    if (!ini.loadForSave(path, error, decode))
        return false;

    ini.setInt(kCommon, "box_vers", cfg.box_vers);
    for (int i = 0; i < int(cfg.Mac_addres.size()); ++i)
        ini.setInt(kCommon, macKey(i), cfg.Mac_addres[i]);
    ini.setValue(kCommon, "box_name", BoxNameBytes(cfg));
    ini.setInt(kCommon, "is_port2", cfg.is_port2 != 0 ? 1 : 0);
    if (note != CnfNote::Keep) {
        const QString text = note == CnfNote::SerialUnread ? SerialUnreadNoteText() : QString();
        ini.setComment(kCommon, kNoteTag, toCp1251(text));
    }

    ini.setInt(kNet, "ip_prz", cfg.net.ip_prz);
    ini.setInt(kNet, "ip_adr", AddressToInt(cfg.net.ip_adr));
    ini.setInt(kNet, "net_mask", AddressToInt(cfg.net.net_mask));
    ini.setInt(kNet, "gateway", AddressToInt(cfg.net.gateway));

    for (int i = 0; i < int(cfg.ports.size()); ++i) {
        const PortConfig& p = cfg.ports[i];
        const QByteArray eth = ethPortSection(i);
        ini.setInt(eth, "regim", p.regim);
        ini.setInt(eth, "port", p.port);
        ini.setInt(eth, "remote_ip_adr", AddressToInt(p.remote_ip_adr));
        ini.setInt(eth, "remote_port", p.remote_port);
        const QByteArray com = comPortSection(i);
        ini.setInt(com, "rate", qint32(p.rate));
        for (int k = 0; k < 3; ++k)
            ini.setInt(com, settKey(k), p.port_sett[k]);
        ini.setInt(com, "timeout", qint32(p.timeout));
    }
    return ini.save(path, error);
}

QStringList CnfReadNoteLines(const DeviceConfig& cfg, const CnfReadNotes& notes)
{
    QStringList lines;
    if (notes.utf8)
        lines << QCoreApplication::translate(
            "CnfFile", "текст у кодуванні UTF-8; збереження запише файл у Windows-1251");
    for (const CnfValueNote& n : notes.values) {
        lines << QCoreApplication::translate("CnfFile", "[%1] %2=%3: прочитано як %4")
                     .arg(fromCp1251(n.section), fromCp1251(n.key), fromCp1251(n.text), n.became);
    }
    const QList<ValueRefusal> outOfRange = OutOfRangeValues(cfg, ValueUse::File);
    for (const ValueRefusal& r : outOfRange)
        lines << QCoreApplication::translate("CnfFile", "%1 — поза допустимим діапазоном")
                     .arg(ValueRefusalText(r));
    if (!outOfRange.isEmpty())
        lines << QCoreApplication::translate(
            "CnfFile", "Значення поза допустимим діапазоном у пристрій не записуються.");
    return lines;
}
