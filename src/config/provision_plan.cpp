/*
 * Builds a provisioning plan for a batch of devices and checks it before anything is sent. The
 * plan-wide checks come first: the device list, the template's version and ranges, the address
 * step and the name pattern. Devices are then put in the plan's order. Each gets its target
 * configuration (withTemplate, then its planned address and name) and is checked against the
 * devices placed before it. Every failure is added to refusals rather than ending the run, so the
 * operator sees all of them at once. targets is filled only when nothing was refused.
 */
#include "config/provision_plan.h"

#include "config/config_fields.h"
#include "config/cp1251.h"
#include "config/group_input.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace
{

quint32 addressValue(const IpAddress& a)
{
    return quint32(a[0]) << 24 | quint32(a[1]) << 16 | quint32(a[2]) << 8 | quint32(a[3]);
}

IpAddress addressFrom(quint32 v)
{
    return {quint8(v >> 24), quint8(v >> 16), quint8(v >> 8), quint8(v)};
}

// Where the value of a field of a target comes from.
enum class Source { Device, Template, Plan };

// Decides where a target field's value comes from. Template values are checked once for the whole
// plan and Device values once per device. Plan values (the address and the name) are never
// range-checked through this and get their own checks below.
Source sourceOf(const ConfigField& field, const PlanInput& in)
{
    const auto from = [](bool applied) { return applied ? Source::Template : Source::Device; };
    switch (field.group) {
    case FieldGroup::Port1:
        return from(in.groups.port1);
    case FieldGroup::Port2:
        return from(in.groups.port2);
    case FieldGroup::Device:
        if (field.item == FieldItem::Name)
            return in.name.keep ? Source::Device : Source::Plan;
        return from(in.groups.port2); // the port 2 switch
    case FieldGroup::Network:
        break;
    }
    // Only Network fields reach here. When the address is assigned, the mode is forced to manual
    // by the plan. When it is kept, the mode follows the network group.
    switch (field.item) {
    case FieldItem::Address:
        return in.address.keep ? Source::Device : Source::Plan;
    case FieldItem::IpMode:
        return in.address.keep ? from(in.groups.network) : Source::Plan;
    default: // mask and gateway
        // Mask and gateway come from the template either with the network group or whenever
        // addresses are assigned, matching what withTemplate copies.
        return from(in.groups.network || !in.address.keep);
    }
}

// The values of cfg out of range for a write over Ethernet among the fields from source.
QList<ValueRefusal> outOfRange(const DeviceConfig& cfg, const PlanInput& in, Source source)
{
    QList<ValueRefusal> out;
    for (const ValueRefusal& r : OutOfRangeValues(cfg, ValueUse::EthernetWrite)) {
        const auto field = std::find_if(ConfigFields().begin(), ConfigFields().end(),
                                        [&r](const ConfigField& f) { return f.key == r.key; });
        // A refusal whose key matches no ConfigFields entry is dropped, since its source cannot be
        // decided.
        if (field != ConfigFields().end() && sourceOf(*field, in) == source)
            out.append(r);
    }
    return out;
}

// The device's configuration with the template's groups and the planned mask and gateway;
// the address and the name are the plan's to set.
DeviceConfig withTemplate(const PlanDevice& d, const PlanInput& in)
{
    DeviceConfig t = d.current;
    t.Mac_addres = d.mac;
    if (in.groups.network)
        t.net = in.templ.net;
    if (!in.address.keep) {
        t.net.net_mask = in.templ.net.net_mask;
        t.net.gateway = in.templ.net.gateway;
        // Assigned addresses are always manual (ip_prz 0), so the manual-mode checks in
        // MakeProvisionPlan always apply to them.
        t.net.ip_prz = 0;
    }
    // Restores the device's own address after the template's net was copied. Without this, the
    // template's address would leak into every target when the network group is applied and
    // addresses are kept; MakeProvisionPlan overwrites it when assigning.
    t.net.ip_adr = d.current.net.ip_adr;
    if (in.groups.port1)
        t.ports[0] = in.templ.ports[0];
    if (in.groups.port2) {
        t.ports[1] = in.templ.ports[1];
        t.is_port2 = in.templ.is_port2;
    }
    return t;
}

// What is wrong with an address in manual mode by its own mask and gateway, or nothing.
std::optional<QString> addressProblem(const NetConfig& net)
{
    const quint32 a = addressValue(net.ip_adr);
    const quint32 mask = addressValue(net.net_mask);
    const quint32 gateway = addressValue(net.gateway);
    const QString ip = AddressText(net.ip_adr);
    const QString maskText = AddressText(net.net_mask);
    if (a == 0 || a == 0xFFFFFFFFu)
        return QCoreApplication::translate("ProvisionPlan",
                                           "Адреса %1 не може бути адресою пристрою")
            .arg(ip);
    // Masks of /31 and /32 have no network and broadcast addresses of their own.
    if (~mask > 1) {
        if ((a & ~mask) == 0)
            return QCoreApplication::translate("ProvisionPlan",
                                               "Адреса %1 є адресою мережі за маскою %2")
                .arg(ip, maskText);
        if ((a & ~mask) == ~mask)
            return QCoreApplication::translate("ProvisionPlan",
                                               "Адреса %1 є широкомовною адресою за маскою %2")
                .arg(ip, maskText);
    }
    if (gateway != 0) {
        if (a == gateway)
            return QCoreApplication::translate("ProvisionPlan",
                                               "Адреса %1 збігається з адресою шлюзу")
                .arg(ip);
        if ((a & mask) != (gateway & mask))
            return QCoreApplication::translate("ProvisionPlan",
                                               "Адреса %1 поза підмережею шлюзу %2 (маска %3)")
                .arg(ip, AddressText(net.gateway), maskText);
    }
    return std::nullopt;
}

// Why a name cannot be stored in the device, or nothing.
std::optional<QString> nameProblem(const QString& name)
{
    if (const auto refusal = RefuseAsName(name))
        return QCoreApplication::translate("ProvisionPlan", "Найменування «%1»: %2 %3")
            .arg(name, refusal->line1, refusal->line2);
    // The length is checked on the encoded bytes, after RefuseAsName has passed the characters,
    // because the device limit is in bytes.
    if (toCp1251(name).size() > kBoxNameSize)
        return QCoreApplication::translate("ProvisionPlan",
                                           "Найменування «%1» не вміщується у %2 байтів пристрою")
            .arg(name)
            .arg(kBoxNameSize);
    return std::nullopt;
}

} // namespace

QString PlanRefusalText(const PlanRefusal& refusal)
{
    if (!refusal.mac)
        return refusal.reason;
    return QStringLiteral("%1: %2").arg(MacText(*refusal.mac), refusal.reason);
}

// Reads the pattern left to right and copies each plain character. Only "%%", "%n" and "%0Wn" are
// accepted; a lone trailing % or any other letter makes the whole pattern invalid, whatever the
// counter is.
std::optional<QString> ExpandNamePattern(const QString& pattern, qint64 counter)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'%') {
            out += pattern[i];
            continue;
        }
        if (++i >= pattern.size())
            return std::nullopt;
        if (pattern[i] == u'%') {
            out += u'%';
            continue;
        }
        int width = 0;
        // W must be 1 to 9, so "%0n" and "%00n" are invalid. i ends on the 'n', and the loop's ++i
        // moves past it.
        if (pattern[i] == u'0') {
            // "%0Wn": one digit of width, 1..9.
            if (i + 2 >= pattern.size() || pattern[i + 1] < u'1' || pattern[i + 1] > u'9' ||
                pattern[i + 2] != u'n')
                return std::nullopt;
            width = pattern[i + 1].digitValue();
            i += 2;
        } else if (pattern[i] != u'n') {
            return std::nullopt;
        }
        // The width is a minimum and never truncates. With "Box-%02n", counter 7 gives "Box-07"
        // and counter 123 gives "Box-123".
        out += QStringLiteral("%1").arg(counter, width, 10, QLatin1Char('0'));
    }
    return out;
}

ProvisionPlan MakeProvisionPlan(const PlanInput& in)
{
    ProvisionPlan plan;
    const auto refuse = [&plan](const QString& reason,
                                std::optional<MacAddress> mac = std::nullopt) {
        plan.refusals.append({mac, reason});
    };

    // These refusals carry no MAC, so PlanRefusalText shows them as being about the plan as a
    // whole.
    if (in.devices.isEmpty())
        refuse(QCoreApplication::translate("ProvisionPlan", "Не вибрано жодного пристрою"));
    if (!IsServedVersion(in.templ.box_vers))
        refuse(QCoreApplication::translate("ProvisionPlan",
                                           "Шаблон має версію %1, а обслуговується лише версія %2")
                   .arg(int(in.templ.box_vers))
                   .arg(int(kSupportedVersion)));
    for (const ValueRefusal& r : outOfRange(in.templ, in, Source::Template))
        refuse(
            QCoreApplication::translate("ProvisionPlan", "Шаблон: %1 поза припустимим діапазоном")
                .arg(ValueRefusalText(r)));
    const bool assign = !in.address.keep;
    if (assign && in.address.step < 1)
        refuse(
            QCoreApplication::translate("ProvisionPlan", "Крок адрес має бути не менше 1, а не %1")
                .arg(in.address.step));
    bool namesValid = in.name.keep;
    if (!in.name.keep) {
        // Two counter values give the same text only when the pattern has no %n. An invalid
        // pattern also gives equal values (both empty), but the else-if chain below reports it
        // first.
        const bool hasCounter =
            ExpandNamePattern(in.name.pattern, 0) != ExpandNamePattern(in.name.pattern, 1);
        // Only the first fault of the name plan is reported. namesValid stays false on any fault,
        // and that suppresses the per-device names.
        if (in.name.pattern.isEmpty())
            refuse(QCoreApplication::translate("ProvisionPlan", "Шаблон найменування порожній"));
        else if (!ExpandNamePattern(in.name.pattern, 0))
            refuse(QCoreApplication::translate(
                       "ProvisionPlan",
                       "Шаблон найменування «%1» неправильний: після % має бути n, 0 з "
                       "цифрою та n (наприклад, %2) або ще один %")
                       .arg(in.name.pattern, QStringLiteral("%02n")));
        else if (!hasCounter && in.devices.size() > 1)
            refuse(QCoreApplication::translate(
                       "ProvisionPlan",
                       "Шаблон найменування «%1» не має лічильника %n: усі пристрої отримали "
                       "б одне найменування")
                       .arg(in.name.pattern));
        else if (in.name.start < 0)
            refuse(QCoreApplication::translate(
                       "ProvisionPlan",
                       "Лічильник найменувань має починатися з 0 або більшого числа, а не з %1")
                       .arg(in.name.start));
        else
            namesValid = true;
    }

    // The plan's order.
    QList<int> order(in.devices.size());
    // Position k in this order sets both the address offset and the name counter.
    std::iota(order.begin(), order.end(), 0);
    // A stable sort, so a MAC listed twice keeps its list order, and the second copy is the one
    // refused as a duplicate.
    if (in.order == PlanOrder::ByMac)
        std::stable_sort(order.begin(), order.end(),
                         [&in](int a, int b) { return in.devices[a].mac < in.devices[b].mac; });

    // The first device to get an address is recorded here, so a later device with the same address
    // is refused with the first device's MAC.
    QHash<quint32, MacAddress> given; // manual addresses given so far, and to which device
    QHash<quint32, bool> others;
    for (const IpAddress& a : in.othersAnswered)
        others.insert(addressValue(a), true);
    for (int k = 0; k < order.size(); ++k) {
        const PlanDevice& d = in.devices[order[k]];
        PlannedDevice planned{d, withTemplate(d, in)};
        DeviceConfig& t = planned.target;
        const auto refuseDevice = [&](const QString& reason) { refuse(reason, d.mac); };
        const auto sameMac = [&d](const PlannedDevice& p) { return p.device.mac == d.mac; };
        if (std::any_of(plan.preview.begin(), plan.preview.end(), sameMac))
            refuseDevice(QCoreApplication::translate("ProvisionPlan", "Пристрій вибрано двічі"));

        // Range checks run on the target, so values the device keeps are refused for that device
        // only.
        for (const ValueRefusal& r : outOfRange(t, in, Source::Device))
            refuseDevice(
                QCoreApplication::translate("ProvisionPlan", "%1 поза припустимим діапазоном")
                    .arg(ValueRefusalText(r)));

        // Without a valid step there is no planned address to check.
        bool addressMade = !assign || in.address.step >= 1;
        if (assign && addressMade) {
            const quint64 a =
                quint64(addressValue(in.address.first)) + quint64(k) * quint64(in.address.step);
            if (a > 0xFFFFFFFFu) {
                refuseDevice(QCoreApplication::translate(
                                 "ProvisionPlan",
                                 "Адреси закінчилися: від %1 з кроком %2 наступна виходить за "
                                 "255.255.255.255")
                                 .arg(AddressText(in.address.first))
                                 .arg(in.address.step));
                addressMade = false;
            } else {
                t.net.ip_adr = addressFrom(quint32(a));
            }
        }
        // Devices not in manual mode (ip_prz not 0) skip every address check, including
        // duplicates. This also applies to kept addresses.
        if (addressMade && t.net.ip_prz == 0) {
            const quint32 a = addressValue(t.net.ip_adr);
            if (const auto problem = addressProblem(t.net))
                refuseDevice(*problem);
            if (given.contains(a))
                refuseDevice(QCoreApplication::translate("ProvisionPlan",
                                                         "Адресу %1 отримав би також пристрій %2")
                                 .arg(AddressText(t.net.ip_adr), MacText(given.value(a))));
            else
                given.insert(a, d.mac);
            // othersAnswered addresses are checked only here, so a device in the plan may still
            // take an address that another device in the plan had before.
            if (others.contains(a))
                refuseDevice(QCoreApplication::translate(
                                 "ProvisionPlan",
                                 "Адреса %1 уже зайнята пристроєм, що відповів на пошук, але "
                                 "не входить до плану")
                                 .arg(AddressText(t.net.ip_adr)));
        }

        if (!in.name.keep && namesValid) {
            // The dereference relies on namesValid, which is set only after the pattern expanded.
            // Validity does not depend on the counter. The sum is done in qint64 so that start + k
            // cannot overflow int.
            const QString name = *ExpandNamePattern(in.name.pattern, qint64(in.name.start) + k);
            if (const auto problem = nameProblem(name))
                refuseDevice(*problem);
            else
                SetBoxName(t, name);
        }
        plan.preview.append(planned);
    }
    // A single refusal anywhere leaves targets empty, so nothing is written for any device.
    if (!plan.refused())
        plan.targets = plan.preview;
    return plan;
}
