/*
 * Describes each device-held field of a configuration record once, as a key, a caption, a group,
 * an item kind and a function that renders the value as text. makeFields builds that table, and
 * ConfigFields builds it once and keeps it. Callers go through the table to print a record, to
 * label fields with label() and PortOfField, to pick a group with FieldInScope and PortScope, or
 * to diff two records with CompareConfigs. Two values count as different only when their rendered
 * texts differ, so the text functions also decide what a comparison sees.
 */
#include "config/config_fields.h"

#include "config/rates.h"

#include <QCoreApplication>
#include <QStringList>

namespace
{

// A code with its meaning: "1 (TCP client)"; a code the list does not have is "невідоме".
QString code(int value, const QStringList& meanings)
{
    // A negative value or one past the end of the list reads as unknown, so a parity code of 5
    // gives "5 (невідоме)" and is never an out-of-bounds index.
    const QString meaning = value >= 0 && value < meanings.size()
                                ? meanings[value]
                                : QCoreApplication::translate("ConfigFields", "невідоме");
    return QStringLiteral("%1 (%2)").arg(value).arg(meaning);
}

QString ipModeText(quint8 ipPrz)
{
    // 255 is tested before code() because the two-entry list would call it unknown; 0 and 1 get
    // their meanings, and any other value, such as 2, reads "2 (невідоме)".
    if (ipPrz == 255)
        return QStringLiteral("255 (%1)")
            .arg(QCoreApplication::translate("ConfigFields", "не вибрано"));
    return code(ipPrz, {QCoreApplication::translate("ConfigFields", "вручну"),
                        QCoreApplication::translate("ConfigFields", "автоматично")});
}

QString rateText(quint32 rate)
{
    QString text = QString::number(rate);
    // A rate that IndexOfRate does not find keeps its number and gets a note after it, so an
    // unsupported rate still shows its exact value.
    if (IndexOfRate(int(rate)) < 0)
        text += QStringLiteral(" (%1)").arg(
            QCoreApplication::translate("ConfigFields", "швидкість не підтримується"));
    return text;
}

QString dataBitsText(int bits)
{
    // Only 7 and 8 are named; every other count, including 0, is shown as unknown with its number.
    const bool known = bits == 7 || bits == 8;
    return QStringLiteral("%1 (%2)").arg(bits).arg(
        known ? QCoreApplication::translate("ConfigFields", "біти даних")
              : QCoreApplication::translate("ConfigFields", "невідоме"));
}

QString timeoutText(quint32 timeout)
{
    // The milliseconds are the raw value times 5, so 200 gives "200 (1000 мс)"; widening to 64
    // bits keeps 0xFFFFFFFF * 5 from wrapping.
    return QCoreApplication::translate("ConfigFields", "%1 (%2 мс)")
        .arg(timeout)
        .arg(quint64(timeout) * 5);
}

void addPortFields(std::vector<ConfigField>& f, int port)
{
    // Port 1 or 2 becomes index 0 or 1 into cfg.ports; the keys get the prefix "port1." or
    // "port2.".
    const size_t i = size_t(port - 1);
    const FieldGroup group = port == 1 ? FieldGroup::Port1 : FieldGroup::Port2;
    const QString key = QStringLiteral("port%1.").arg(port);
    auto add = [&](const char* name, const char* caption, FieldItem item,
                   std::function<QString(const PortConfig&)> text) {
        // The stored lambda captures i and text by value because the table outlives this call; it
        // takes the port record out of the whole configuration and passes it to the per-port
        // renderer.
        f.push_back({key + QLatin1String(name), caption, group, item,
                     [i, text](const DeviceConfig& c) { return text(c.ports[i]); }});
    };
    add("regim", QT_TRANSLATE_NOOP("ConfigFields", "робочий режим"), FieldItem::Regim,
        [](const PortConfig& p) {
            return code(p.regim, {QStringLiteral("TCP server"), QStringLiteral("TCP client"),
                                  QStringLiteral("UDP server"), QStringLiteral("UDP client")});
        });
    add("port", QT_TRANSLATE_NOOP("ConfigFields", "номер порту"), FieldItem::LocalPort,
        [](const PortConfig& p) { return QString::number(quint16(p.port)); });
    add("remote_ip_adr", QT_TRANSLATE_NOOP("ConfigFields", "віддалена IP адреса"),
        FieldItem::RemoteAddress, [](const PortConfig& p) { return AddressText(p.remote_ip_adr); });
    add("remote_port", QT_TRANSLATE_NOOP("ConfigFields", "віддалений порт"), FieldItem::RemotePort,
        [](const PortConfig& p) { return QString::number(quint16(p.remote_port)); });
    add("rate", QT_TRANSLATE_NOOP("ConfigFields", "швидкість передачі"), FieldItem::Rate,
        [](const PortConfig& p) { return rateText(p.rate); });
    add("port_sett[0]", QT_TRANSLATE_NOOP("ConfigFields", "stop біти"), FieldItem::StopBits,
        [](const PortConfig& p) {
            return code(p.port_sett[0],
                        {QCoreApplication::translate("ConfigFields", "без stop біта"),
                         QCoreApplication::translate("ConfigFields", "1 stop біт"),
                         QCoreApplication::translate("ConfigFields", "2 stop біта"),
                         QCoreApplication::translate("ConfigFields", "1,5 stop біта")});
        });
    add("port_sett[1]", QT_TRANSLATE_NOOP("ConfigFields", "парність"), FieldItem::Parity,
        [](const PortConfig& p) {
            return code(p.port_sett[1],
                        {QStringLiteral("odd"), QStringLiteral("even"), QStringLiteral("mark"),
                         QStringLiteral("space"), QStringLiteral("none")});
        });
    add("port_sett[2]", QT_TRANSLATE_NOOP("ConfigFields", "біти даних"), FieldItem::DataBits,
        [](const PortConfig& p) { return dataBitsText(p.port_sett[2]); });
    add("timeout", QT_TRANSLATE_NOOP("ConfigFields", "таймаут"), FieldItem::Timeout,
        [](const PortConfig& p) { return timeoutText(p.timeout); });
}

std::vector<ConfigField> makeFields()
{
    std::vector<ConfigField> f;
    // The fields are pushed in the order ConfigFields promises: device fields, then the network
    // group, then port 1 and port 2 in the same per-port order.
    f.push_back({QStringLiteral("box_name"),
                 QT_TRANSLATE_NOOP("ConfigFields", "Найменування пристрою"), FieldGroup::Device,
                 FieldItem::Name, [](const DeviceConfig& c) { return BoxName(c); }});
    f.push_back(
        {QStringLiteral("is_port2"), QT_TRANSLATE_NOOP("ConfigFields", "Порт 2: підключення"),
         FieldGroup::Device, FieldItem::Port2Switch, [](const DeviceConfig& c) {
             return code(c.is_port2, {QCoreApplication::translate("ConfigFields", "вимкнено"),
                                      QCoreApplication::translate("ConfigFields", "увімкнено")});
         }});
    f.push_back({QStringLiteral("ip_prz"),
                 QT_TRANSLATE_NOOP("ConfigFields", "Режим зміни параметрів IP"),
                 FieldGroup::Network, FieldItem::IpMode,
                 [](const DeviceConfig& c) { return ipModeText(c.net.ip_prz); }});
    f.push_back({QStringLiteral("ip_adr"),
                 QT_TRANSLATE_NOOP("ConfigFields", "IP-адреса контролера"), FieldGroup::Network,
                 FieldItem::Address,
                 [](const DeviceConfig& c) { return AddressText(c.net.ip_adr); }});
    f.push_back({QStringLiteral("net_mask"), QT_TRANSLATE_NOOP("ConfigFields", "Маска підмережі"),
                 FieldGroup::Network, FieldItem::Mask,
                 [](const DeviceConfig& c) { return AddressText(c.net.net_mask); }});
    f.push_back({QStringLiteral("gateway"),
                 QT_TRANSLATE_NOOP("ConfigFields", "Шлюз за умовчуванням"), FieldGroup::Network,
                 FieldItem::Gateway,
                 [](const DeviceConfig& c) { return AddressText(c.net.gateway); }});
    addPortFields(f, 1);
    addPortFields(f, 2);
    return f;
}

} // namespace

QString ConfigField::label() const
{
    // The caption is translated here, when the label is asked for, and not when the table is
    // built; the QT_TRANSLATE_NOOP marks only record the strings for translation under the same
    // context.
    const QString words = QCoreApplication::translate("ConfigFields", caption);
    const int port = PortOfField(*this);
    if (port == 0)
        return words;
    // A port field gets the port number in front of its words, e.g. "Порт 2: швидкість передачі".
    return QCoreApplication::translate("ConfigFields", "Порт %1: %2").arg(port).arg(words);
}

const std::vector<ConfigField>& ConfigFields()
{
    // A function-local static is built on the first call (C++ makes that initialisation
    // thread-safe), and every later call returns the same vector.
    static const std::vector<ConfigField> fields = makeFields();
    return fields;
}

bool FieldInScope(const ConfigField& field, FieldScope scope)
{
    // The Device group is only in FieldScope::All; no other scope takes its fields.
    switch (scope) {
    case FieldScope::All:
        return true;
    case FieldScope::Network:
        return field.group == FieldGroup::Network;
    case FieldScope::Port1:
        return field.group == FieldGroup::Port1;
    case FieldScope::Port2:
        return field.group == FieldGroup::Port2;
    }
    // This is reached only for a value outside the enumerators, and such a field is then in no
    // scope.
    return false;
}

FieldScope PortScope(int port)
{
    // Any number other than 1 gives Port2, 0 and 3 included.
    return port == 1 ? FieldScope::Port1 : FieldScope::Port2;
}

int PortOfField(const ConfigField& field)
{
    switch (field.group) {
    case FieldGroup::Port1:
        return 1;
    case FieldGroup::Port2:
        return 2;
    default:
        return 0;
    }
}

QList<FieldDifference> CompareConfigs(const DeviceConfig& a, const DeviceConfig& b,
                                      FieldScope scope, const FieldFilter& compared)
{
    QList<FieldDifference> out;
    for (const ConfigField& f : ConfigFields()) {
        // A field is left out when it is outside the scope, or when a filter is given and it
        // rejects the field; an empty std::function means no filtering.
        if (!FieldInScope(f, scope) || (compared && !compared(f)))
            continue;
        const QString first = f.text(a);
        const QString second = f.text(b);
        // Values are compared by their rendered text. Any two values that render the same count as
        // equal.
        if (first != second)
            out.append({f.key, f.label(), first, second});
    }
    return out;
}
