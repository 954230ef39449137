/*
 * Converts the network group and the port groups of a record to and from the values and texts the
 * editing forms show, and checks whole records before they are kept or sent. NetInputFrom and
 * PortInputFrom turn codes into list positions and numbers into decimal text, and set a code a
 * list lacks aside in outside under kValueOutsideList. TakeNetInput and TakePortInput read the
 * input back: they first check that everything needed is filled in, then parse and range-check.
 * They fill a copy that replaces the caller's group only when every check passes. OutOfRangeValues
 * walks the field table and collects the values the forms would refuse, and RefuseOutOfRange turns
 * that list into a notice to the operator and a true that stops the write.
 */
#include "config/group_input.h"

#include "config/cp1251.h"
#include "config/operator.h"
#include "config/rates.h"

#include <QCoreApplication>
#include <limits>

namespace
{

// Inclusive upper bounds for parsed numbers: an octet, a port number, and the time-out in 5 ms
// units.
constexpr qint64 kOctetMax = 255;
constexpr qint64 kPortMax = 65535;
constexpr qint64 kTimeoutMax = 255;

// The number of items of each list of a port group.
constexpr int kRegimItems = 4;
constexpr int kStopBitsItems = 4;
constexpr int kParityItems = 5;
constexpr int kDataBitsItems = 2;

// The ip_prz codes. 255 is not a list item, so NetInputFrom shows it as no choice (-1) rather than
// as a value outside the list.
constexpr quint8 kManual = 0;
constexpr quint8 kAutomatic = 1;
constexpr quint8 kModeNotChosen = 255;

// The data bits list shows 7 and 8 at these positions.
constexpr int kDataBitsAt[kDataBitsItems] = {7, 8};

// Only a real item counts: -1 (no choice) and kValueOutsideList both fail.
bool Chosen(int index, int items)
{
    return index >= 0 && index < items;
}

// A list's choice as the input takes it: an item, or the record's own value outside the list.
bool Taken(int index, int items)
{
    // A list still showing the record's own odd value passes the filled-in check, so the operator
    // need not choose again.
    return Chosen(index, items) || index == kValueOutsideList;
}

// The position of a code in a list whose items are the codes 0..items-1; for a code the list
// does not have, kValueOutsideList with the code in outside.
int ListIndex(quint32 code, int items, InputField field, QMap<InputField, QString>& outside)
{
    // Codes map one to one onto positions: parity 3 becomes index 3, while parity 9 becomes
    // kValueOutsideList with "9" stored under Parity.
    if (code < quint32(items))
        return int(code);
    outside.insert(field, QString::number(code));
    return kValueOutsideList;
}

// Data bits are looked up by value, not used as an index: 7 gives 0, 8 gives 1, and any other
// value gives -1.
int DataBitsIndex(int bits)
{
    for (int i = 0; i < kDataBitsItems; ++i) {
        if (bits == kDataBitsAt[i])
            return i;
    }
    return -1;
}

// The >= 0 test counts a rate as in the table only when IndexOfRate returns a position for it.
bool RateInTable(quint32 rate)
{
    // A rate beyond int is in no table; it is not narrowed into one.
    return rate <= quint32(std::numeric_limits<int>::max()) && IndexOfRate(int(rate)) >= 0;
}

InputRefusal Refuse(InputRefusal::Kind kind, InputField field, int octet = 0,
                    const QString& text = QString())
{
    return InputRefusal{kind, field, octet, text};
}

// A filled field that must hold a whole number of 0..max: the number in value, or the refusal
// (NotANumber, or rangeKind for a number outside 0..max).
std::optional<InputRefusal> ReadNumber(const QString& text, InputField field, int octet, qint64 max,
                                       InputRefusal::Kind rangeKind, qint64& value)
{
    // Text with a blank or a '+' is NotANumber, not a range refusal.
    const std::optional<qint64> number = ParseWholeNumber(text);
    if (!number)
        return Refuse(InputRefusal::NotANumber, field, octet, text);
    // A negative number gets the range kind, not NotANumber: "-1" and "300" in an octet both give
    // OutOfRange.
    if (*number < 0 || *number > max)
        return Refuse(rangeKind, field, octet, text);
    // value is written only on success, which is why callers can reuse one variable for several
    // fields.
    value = *number;
    return std::nullopt;
}

// One octet field of an address into its place in address, or the refusal.
std::optional<InputRefusal> ReadOctet(const std::array<QString, 4>& texts, int octet,
                                      InputField field, IpAddress& address)
{
    qint64 value = 0;
    if (auto refusal = ReadNumber(texts[size_t(octet)], field, octet, kOctetMax,
                                  InputRefusal::OutOfRange, value))
        return refusal;
    // The range check has kept value within 0..255, so the narrowing loses nothing.
    address[size_t(octet)] = quint8(value);
    return std::nullopt;
}

std::array<QString, 4> OctetTexts(const IpAddress& address)
{
    std::array<QString, 4> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = QString::number(address[i]);
    return texts;
}

} // namespace

// Address fields number the octet from 1: octet 2 is labelled "(октет 3)".
QString InputFieldLabel(InputField field, int octet)
{
    // The QT_TRANSLATE_NOOP names are only marked for extraction. This lambda translates them at
    // run time in the same "GroupInput" context.
    const auto address = [octet](const char* name) {
        return QCoreApplication::translate("GroupInput", "%1 (октет %2)")
            .arg(QCoreApplication::translate("GroupInput", name))
            .arg(octet + 1);
    };
    switch (field) {
    case InputField::Mode:
        return QCoreApplication::translate("GroupInput", "Режим зміни параметрів IP");
    case InputField::Ip:
        return address(QT_TRANSLATE_NOOP("GroupInput", "IP-адреса контролера"));
    case InputField::Mask:
        return address(QT_TRANSLATE_NOOP("GroupInput", "Маска підмережі"));
    case InputField::Gateway:
        return address(QT_TRANSLATE_NOOP("GroupInput", "Шлюз за умовчуванням"));
    case InputField::Regim:
        return QCoreApplication::translate("GroupInput", "Робочий режим");
    case InputField::Port:
        return QCoreApplication::translate("GroupInput", "Номер порту");
    case InputField::RemotePort:
        return QCoreApplication::translate("GroupInput", "Віддалений порт");
    case InputField::RemoteIp:
        return address(QT_TRANSLATE_NOOP("GroupInput", "Віддалена IP адреса"));
    case InputField::Rate:
        return QCoreApplication::translate("GroupInput", "Швидкість передачі");
    case InputField::StopBits:
        return QCoreApplication::translate("GroupInput", "Stop біти");
    case InputField::Parity:
        return QCoreApplication::translate("GroupInput", "Парність");
    case InputField::DataBits:
        return QCoreApplication::translate("GroupInput", "Біти даних");
    case InputField::Timeout:
        return QCoreApplication::translate("GroupInput", "Таймаут");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

bool IsClientMode(int regim)
{
    return regim == 1 || regim == 3;
}

std::optional<qint64> ParseWholeNumber(const QString& text)
{
    // An empty text and a lone "-" both stop at the size test below, because the size equals
    // start.
    const bool negative = text.startsWith(u'-');
    const qsizetype start = negative ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    // The magnitude stops growing at the largest 64-bit number, so a longer one stays out of
    // every range the forms check instead of wrapping round into one.
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    qint64 magnitude = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // The test runs before multiplying. For "9223372036854775808", at the last digit the
        // magnitude is 922337203685477580, which exceeds (max - 8) / 10 = 922337203685477579, so
        // the result saturates to max.
        magnitude = magnitude > (kLargest - digit) / 10 ? kLargest : magnitude * 10 + digit;
    }
    // The magnitude never exceeds max, so negating it cannot overflow.
    return negative ? -magnitude : magnitude;
}

NetInput NetInputFrom(const NetConfig& net)
{
    NetInput in;
    // 255 shows as no choice, and codes 2..254 go outside the list.
    in.mode =
        net.ip_prz == kModeNotChosen ? -1 : ListIndex(net.ip_prz, 2, InputField::Mode, in.outside);
    in.ip = OctetTexts(net.ip_adr);
    in.mask = OctetTexts(net.net_mask);
    in.gateway = OctetTexts(net.gateway);
    return in;
}

PortInput PortInputFrom(const PortConfig& group)
{
    PortInput in;
    in.regim = ListIndex(group.regim, kRegimItems, InputField::Regim, in.outside);
    in.port = QString::number(group.port);
    in.remotePort = QString::number(group.remote_port);
    in.remoteIp = OctetTexts(group.remote_ip_adr);
    const quint32 rate = group.rate;
    // A rate missing from the table is shown as its own number after the list items.
    if (RateInTable(rate)) {
        in.rate = IndexOfRate(int(rate));
    } else {
        in.rate = kValueOutsideList;
        in.outside.insert(InputField::Rate, QString::number(rate));
    }
    in.stopBits = ListIndex(group.port_sett[0], kStopBitsItems, InputField::StopBits, in.outside);
    in.parity = ListIndex(group.port_sett[1], kParityItems, InputField::Parity, in.outside);
    // -1 from the lookup is turned into kValueOutsideList just below, so this list never shows "no
    // choice" for a record.
    in.dataBits = DataBitsIndex(group.port_sett[2]);
    if (in.dataBits < 0) {
        in.dataBits = kValueOutsideList;
        in.outside.insert(InputField::DataBits, QString::number(group.port_sett[2]));
    }
    // A time-out above 255 read from a file is shown as it stands, and TakePortInput refuses it
    // with TimeoutRange until it is edited.
    in.timeout = QString::number(group.timeout);
    return in;
}

std::optional<InputRefusal> TakeNetInput(const NetInput& in, NetConfig& net)
{
    // The mode and all three addresses are kept, even if the operator edited the address fields.
    if (in.mode == kValueOutsideList)
        return std::nullopt; // the record's own assignment, and the addresses it goes with
    // -1, or any index other than 0 and 1, counts as no choice.
    if (in.mode != kManual && in.mode != kAutomatic)
        return Refuse(InputRefusal::NoMode, InputField::Mode);

    // The copy ensures that a refusal leaves net untouched.
    NetConfig taken = net;
    taken.ip_prz = quint8(in.mode);
    // In automatic mode the address fields are not read at all, so even non-numeric text there is
    // accepted.
    if (in.mode == kManual) {
        // The form shows the three addresses as rows of four octet columns and is read
        // column by column.
        struct Row {
            InputField field;
            const std::array<QString, 4>& texts;
            IpAddress& address;
        };
        const Row rows[] = {
            {InputField::Ip, in.ip, taken.ip_adr},
            {InputField::Mask, in.mask, taken.net_mask},
            {InputField::Gateway, in.gateway, taken.gateway},
        };
        // Emptiness is checked for every field before anything is parsed. With ip[0] = "abc" and
        // gateway[0] empty, the refusal is Incomplete on Gateway octet 0, not NotANumber.
        for (int octet = 0; octet < 4; ++octet) {
            for (const Row& row : rows) {
                if (row.texts[size_t(octet)].isEmpty())
                    return Refuse(InputRefusal::Incomplete, row.field, octet);
            }
        }
        for (int octet = 0; octet < 4; ++octet) {
            for (const Row& row : rows) {
                if (auto refusal = ReadOctet(row.texts, octet, row.field, row.address))
                    return refusal;
            }
        }
    }
    net = taken;
    return std::nullopt;
}

std::optional<InputRefusal> TakePortInput(const PortInput& in, PortConfig& group)
{
    // Filled in, in the order of the form.
    if (!Taken(in.regim, kRegimItems))
        return Refuse(InputRefusal::Incomplete, InputField::Regim);
    if (in.port.isEmpty())
        return Refuse(InputRefusal::Incomplete, InputField::Port);
    // The rate index is bounded by the size of the rate table, not by a fixed count.
    if (!Taken(in.rate, int(kBaudRates.size())))
        return Refuse(InputRefusal::Incomplete, InputField::Rate);
    if (!Taken(in.stopBits, kStopBitsItems))
        return Refuse(InputRefusal::Incomplete, InputField::StopBits);
    if (!Taken(in.parity, kParityItems))
        return Refuse(InputRefusal::Incomplete, InputField::Parity);
    if (!Taken(in.dataBits, kDataBitsItems))
        return Refuse(InputRefusal::Incomplete, InputField::DataBits);
    if (in.timeout.isEmpty())
        return Refuse(InputRefusal::Incomplete, InputField::Timeout);

    // A list at kValueOutsideList keeps what the group holds.
    const auto listValue = [](int index, int held) {
        // With a held regim of 5 and the list at kValueOutsideList, this gives 5; a real choice
        // such as 2 gives 2.
        return index == kValueOutsideList ? held : index;
    };
    // When the mode list shows the record's value, the held regim decides whether the remote
    // fields are checked.
    const int regim = listValue(in.regim, group.regim);
    const bool client = IsClientMode(regim);
    // In a server mode, empty remote fields are not a refusal.
    if (client) {
        if (in.remotePort.isEmpty())
            return Refuse(InputRefusal::Incomplete, InputField::RemotePort);
        for (int octet = 0; octet < 4; ++octet) {
            if (in.remoteIp[size_t(octet)].isEmpty())
                return Refuse(InputRefusal::Incomplete, InputField::RemoteIp, octet);
        }
    }

    PortConfig taken = group;
    qint64 value = 0;
    // The remote values are parsed before the local port, so a bad remote port is reported first,
    // in the order the header gives.
    if (client) {
        if (auto refusal = ReadNumber(in.remotePort, InputField::RemotePort, 0, kPortMax,
                                      InputRefusal::OutOfRange, value))
            return refusal;
        taken.remote_port = quint16(value);
        for (int octet = 0; octet < 4; ++octet) {
            if (auto refusal =
                    ReadOctet(in.remoteIp, octet, InputField::RemoteIp, taken.remote_ip_adr))
                return refusal;
        }
    }
    if (auto refusal =
            ReadNumber(in.port, InputField::Port, 0, kPortMax, InputRefusal::OutOfRange, value))
        return refusal;
    taken.port = quint16(value);
    // The time-out has its own refusal kind so the form can state its 0..255 range apart from port
    // numbers.
    if (auto refusal = ReadNumber(in.timeout, InputField::Timeout, 0, kTimeoutMax,
                                  InputRefusal::TimeoutRange, value))
        return refusal;
    taken.timeout = quint32(value);

    taken.regim = quint8(regim);
    // A rate left outside the table keeps the held rate unchanged.
    if (in.rate != kValueOutsideList)
        taken.rate = quint32(kBaudRates[size_t(in.rate)]);
    // For stop bits and parity the index is the code. For data bits the index is turned back into
    // 7 or 8 through kDataBitsAt.
    taken.port_sett = {
        quint8(listValue(in.stopBits, group.port_sett[0])),
        quint8(listValue(in.parity, group.port_sett[1])),
        quint8(in.dataBits == kValueOutsideList ? group.port_sett[2]
                                                : kDataBitsAt[size_t(in.dataBits)]),
    };
    group = taken;
    return std::nullopt;
}

namespace
{

// Whether the value of a field of cfg is one the forms accept for use; fields that fill their
// bytes exactly (addresses, port numbers) always are.
bool InRange(const ConfigField& field, const DeviceConfig& cfg, ValueUse use)
{
    const int port = PortOfField(field);
    // A field that belongs to no port reads port 1 here; the cases that use p are port fields.
    const PortConfig& p = cfg.ports[size_t(port > 0 ? port - 1 : 0)];
    switch (field.item) {
    case FieldItem::Name:
        return !RefuseAsName(BoxName(cfg));
    case FieldItem::Port2Switch:
        return cfg.is_port2 <= 1;
    case FieldItem::IpMode:
        // 255 passes for File and SerialWrite and fails only for EthernetWrite.
        return cfg.net.ip_prz == kManual || cfg.net.ip_prz == kAutomatic ||
               (use != ValueUse::EthernetWrite && cfg.net.ip_prz == kModeNotChosen);
    case FieldItem::Regim:
        return Chosen(p.regim, kRegimItems);
    case FieldItem::Rate:
        return RateInTable(p.rate);
    case FieldItem::StopBits:
        return Chosen(p.port_sett[0], kStopBitsItems);
    case FieldItem::Parity:
        return Chosen(p.port_sett[1], kParityItems);
    case FieldItem::DataBits:
        return DataBitsIndex(p.port_sett[2]) >= 0;
    case FieldItem::Timeout:
        // timeout is 32 bits wide in the record, so a value read from a file can exceed 255.
        return p.timeout <= quint32(kTimeoutMax);
    case FieldItem::Address:
    case FieldItem::Mask:
    case FieldItem::Gateway:
    case FieldItem::LocalPort:
    case FieldItem::RemoteAddress:
    case FieldItem::RemotePort:
        break;
    }
    return true;
}

// A value as the refusal names it: a number without the meaning the field's text adds to it
// ("200", not "200 (unknown)"), the name as it is.
QString BareValue(const ConfigField& field, const DeviceConfig& cfg)
{
    const QString text = field.text(cfg);
    // A text of "200 (unknown)" becomes "200". The name is kept whole because it may itself
    // contain blanks.
    return field.item == FieldItem::Name ? text : text.section(QLatin1Char(' '), 0, 0);
}

} // namespace

QList<ValueRefusal> OutOfRangeValues(const DeviceConfig& cfg, ValueUse use, FieldScope scope)
{
    QList<ValueRefusal> out;
    for (const ConfigField& field : ConfigFields()) {
        // The serial link sends neither the name nor the port 2 switch.
        if (use == ValueUse::SerialWrite && field.group == FieldGroup::Device)
            continue;
        // Fields outside scope are skipped, so a partial write is not refused over another group's
        // values.
        if (FieldInScope(field, scope) && !InRange(field, cfg, use))
            out.append({field.key, field.label(), BareValue(field, cfg)});
    }
    return out;
}

QString ValueRefusalText(const ValueRefusal& r)
{
    return QStringLiteral("%1: %2").arg(r.label, r.value);
}

bool RefuseOutOfRange(const DeviceConfig& cfg, ValueUse use, FieldScope scope)
{
    const QList<ValueRefusal> refused = OutOfRangeValues(cfg, use, scope);
    if (refused.isEmpty())
        return false;
    QStringList lines;
    for (const ValueRefusal& r : refused)
        lines << ValueRefusalText(r);
    // The closing line tells the operator that the device was left unchanged.
    lines << QCoreApplication::translate("GroupInput", "У пристрій нічого не записано.");
    CurrentOperator().notice(
        QCoreApplication::translate("GroupInput", "Значення поза допустимим діапазоном:"), lines);
    return true;
}

bool RefuseOutOfRange(const NetConfig& net, ValueUse use)
{
    // The other groups stay value-initialised zero. Only the network scope is checked, so those
    // zeros are never reported.
    DeviceConfig cfg;
    cfg.net = net;
    return RefuseOutOfRange(cfg, use, FieldScope::Network);
}

bool RefuseOutOfRange(int port, const PortConfig& group, ValueUse use)
{
    DeviceConfig cfg;
    // Any port number other than 1 fills the second port. PortScope(port) then keeps the check to
    // that group.
    cfg.ports[size_t(port == 1 ? 0 : 1)] = group;
    return RefuseOutOfRange(cfg, use, PortScope(port));
}
