// The provisioning plan: what each chosen device is to get from the template, the address plan
// and the name plan, and every reason a plan is refused before anything is sent.

#include "config/config_fields.h"
#include "config/provision_plan.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A device as it comes from the factory: MAC 00:1A:2B:3C:4D:<last>, the factory address, its
// own name, the default ports.
PlanDevice FactoryDevice(quint8 last, const QString& name = QString())
{
    // The current configuration carries the same MAC as the device itself, so a target can be
    // checked against either.
    PlanDevice d;
    d.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
    MakeEmptyConfig(d.current);
    d.current.Mac_addres = d.mac;
    d.current.net = {{192, 168, 0, 7}, {0, 0, 0, 0}, {255, 255, 255, 0}, 0};
    // A field width of 2 in base 16 turns 0x50 into "QEL 50"; a last byte below 0x10 is padded
    // with a space, so 0x05 gives "QEL  5".
    SetBoxName(d.current, name.isEmpty() ? QStringLiteral("QEL %1").arg(last, 2, 16) : name);
    // The refusal tests expect this interface name to come through unchanged in the plan's
    // targets.
    d.interfaceName = QStringLiteral("lo");
    return d;
}

// A template whose network and port fields all differ from a factory device, so each chosen group
// shows up as changed keys in the comparison.
DeviceConfig Template()
{
    DeviceConfig t;
    MakeEmptyConfig(t);
    t.net = {{10, 0, 0, 200}, {10, 0, 0, 1}, {255, 255, 255, 0}, 0};
    // These three port 1 fields are exactly the keys the "port 1" case expects to differ from a
    // device's empty configuration.
    t.ports[0].regim = 2;
    t.ports[0].port = 4001;
    t.ports[0].rate = 115200;
    t.ports[1].regim = 1;
    t.ports[1].port = 4002;
    // Port 2 sets five fields. Together with is_port2 they make the six keys of the "port 2 with
    // its switch" case.
    t.ports[1].remote_ip_adr = {10, 0, 0, 5};
    t.ports[1].remote_port = 5000;
    t.ports[1].rate = 57600;
    t.is_port2 = 1;
    // This name never appears in any expected summary, so names come from the device or from the
    // name pattern, not from the template.
    SetBoxName(t, QStringLiteral("Шаблон"));
    return t;
}

// Three factory devices listed out of MAC order, addresses from 10.0.0.10 in MAC order, names
// kept, the network group of the template.
PlanInput ThreeDevices()
{
    PlanInput in;
    // The list order 52, 50, 51 lets the tests tell MAC order (50, 51, 52) apart from
    // PlanOrder::Given.
    in.devices = {FactoryDevice(0x52), FactoryDevice(0x50), FactoryDevice(0x51)};
    in.templ = Template();
    // With the network group chosen, each target gets the template's mask and gateway.
    in.groups.network = true;
    in.address.keep = false;
    in.address.first = {10, 0, 0, 10};
    return in;
}

// Used to give the template a MAC (0x99) of the same form, so a test can show that the template's
// MAC is never copied to a target.
MacAddress Mac(quint8 last)
{
    return {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
}

// A device of a plan as one line: the last byte of its MAC, its address and its name.
QStringList Summary(const QList<PlannedDevice>& devices)
{
    QStringList lines;
    for (const PlannedDevice& d : devices)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(d.device.mac[5], 2, 16)
                     .arg(AddressText(d.target.net.ip_adr), BoxName(d.target));
    return lines;
}

// The refusal texts are compared as a whole list, so both their order and their count are checked.
// An empty list means the plan was accepted.
QStringList RefusalLines(const ProvisionPlan& plan)
{
    QStringList lines;
    for (const PlanRefusal& r : plan.refusals)
        lines << PlanRefusalText(r);
    return lines;
}

// Each case changes a fresh ThreeDevices input. Targets and preview must both give the expected
// lines, in the plan's order.
TEST(ProvisionPlan, AddressAndNamePlans)
{
    struct Case {
        const char* what;
        std::function<void(PlanInput&)> change;
        QStringList expected; // in the plan's order
    };
    const Case cases[] = {
        {"addresses in MAC order, names kept",
         [](PlanInput&) {},
         {"50 10.0.0.10 QEL 50", "51 10.0.0.11 QEL 51", "52 10.0.0.12 QEL 52"}},
        {"addresses in the order given, with a step",
         [](PlanInput& in) {
             in.order = PlanOrder::Given;
             in.address.step = 5;
         },
         {"52 10.0.0.10 QEL 52", "50 10.0.0.15 QEL 50", "51 10.0.0.20 QEL 51"}},
        {"addresses cross an octet",
         [](PlanInput& in) {
             in.templ.net.net_mask = {255, 255, 0, 0};
             in.address.first = {10, 0, 0, 254};
         },
         {"50 10.0.0.254 QEL 50", "51 10.0.0.255 QEL 51", "52 10.0.1.0 QEL 52"}},
        {"a counter from 1",
         [](PlanInput& in) {
             in.name.keep = false;
             // With no start given the counter begins at 1.
             in.name.pattern = QStringLiteral("Щит-%n");
         },
         {"50 10.0.0.10 Щит-1", "51 10.0.0.11 Щит-2", "52 10.0.0.12 Щит-3"}},
        {"two digits from 9, in the order given",
         [](PlanInput& in) {
             in.order = PlanOrder::Given;
             in.name.keep = false;
             // %02n pads to at least two digits, so 9 becomes "09" and 10 stays "10".
             in.name.pattern = QStringLiteral("Щит-%02n");
             in.name.start = 9;
         },
         {"52 10.0.0.10 Щит-09", "50 10.0.0.11 Щит-10", "51 10.0.0.12 Щит-11"}},
        {"a literal percent sign and the counter twice",
         [](PlanInput& in) {
             in.name.keep = false;
             // "%%" yields a literal %, and both %n and %03n take the same counter value. Starting
             // at 0 gives "%0/000".
             in.name.pattern = QStringLiteral("%%%n/%03n");
             in.name.start = 0;
         },
         {"50 10.0.0.10 %0/000", "51 10.0.0.11 %1/001", "52 10.0.0.12 %2/002"}},
        {"a name of exactly 20 bytes",
         [](PlanInput& in) {
             in.name.keep = false;
             // The name is 20 characters, and the refusal cases show names are held in
             // Windows-1251, one byte per character, so 20 bytes fit exactly.
             in.name.pattern = QStringLiteral("Розподільчий щит №%02n");
         },
         {"50 10.0.0.10 Розподільчий щит №01", "51 10.0.0.11 Розподільчий щит №02",
          "52 10.0.0.12 Розподільчий щит №03"}},
        {"addresses kept where each device already has its own",
         [](PlanInput& in) {
             // Indexes 0, 1, 2 are devices 52, 50, 51, so they keep .20, .19 and .18. In MAC order
             // that reads 50→.19, 51→.18, 52→.20.
             in.address.keep = true;
             in.groups.network = false;
             for (int i = 0; i < 3; ++i)
                 in.devices[i].current.net.ip_adr = {192, 168, 0, quint8(20 - i)};
         },
         {"50 192.168.0.19 QEL 50", "51 192.168.0.18 QEL 51", "52 192.168.0.20 QEL 52"}},
        {"automatic assignment: devices sharing an address are no conflict",
         [](PlanInput& in) {
             in.address.keep = true;
             in.templ.net.ip_prz = 1;
         },
         {"50 192.168.0.7 QEL 50", "51 192.168.0.7 QEL 51", "52 192.168.0.7 QEL 52"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanInput in = ThreeDevices();
        c.change(in);
        const ProvisionPlan plan = MakeProvisionPlan(in);
        EXPECT_EQ(RefusalLines(plan), QStringList());
        EXPECT_EQ(Summary(plan.targets), c.expected);
        EXPECT_EQ(Summary(plan.preview), c.expected);
    }
}

// Only the chosen groups come from the template; an assigned address brings the template's
// mask and gateway and manual mode with it; MAC, version and every other field stay the
// device's.
TEST(ProvisionPlan, TargetsTakeTheChosenGroupsOnly)
{
    struct Case {
        const char* what;
        // The brace order of PlanGroups is network, port1, port2, as the cases' labels show.
        PlanGroups groups;
        bool assign;
        QStringList changed; // the keys that differ from the device's current configuration
    };
    const Case cases[] = {
        {"port 1", {false, true, false}, false, {"port1.regim", "port1.port", "port1.rate"}},
        {"port 2 with its switch",
         {false, false, true},
         false,
         {"is_port2", "port2.regim", "port2.port", "port2.remote_ip_adr", "port2.remote_port",
          "port2.rate"}},
        {"network, address kept", {true, false, false}, false, {"net_mask", "gateway"}},
        {"no group, addresses assigned",
         {false, false, false},
         true,
         {"ip_prz", "ip_adr", "net_mask", "gateway"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanInput in;
        in.devices = {FactoryDevice(0x50)};
        in.devices[0].current.net.ip_prz = 1;
        in.devices[0].current.net.ip_adr = {10, 0, 0, 7};
        in.devices[0].current.net.net_mask = {255, 255, 0, 0};
        in.templ = Template();
        in.templ.net.ip_prz = 1;
        in.templ.Mac_addres = Mac(0x99);
        in.groups = c.groups;
        in.address.keep = !c.assign;
        in.address.first = {10, 0, 0, 10};
        const ProvisionPlan plan = MakeProvisionPlan(in);
        ASSERT_EQ(RefusalLines(plan), QStringList());
        ASSERT_EQ(plan.targets.size(), 1);
        const DeviceConfig& target = plan.targets[0].target;
        QStringList changed;
        // Keys come in the order CompareConfigs reports them, which the expected lists follow.
        for (const FieldDifference& d :
             CompareConfigs(in.devices[0].current, target, FieldScope::All))
            changed << d.key;
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(MacText(target), MacText(in.devices[0].mac));
        EXPECT_EQ(plan.targets[0].device.interfaceName, "lo");
        if (c.assign) {
            // An assigned address forces ip_prz to 0 even though the template holds 1.
            EXPECT_EQ(target.net.ip_prz, 0);
        }
    }
}

// Each refusal names its device, the plan keeps its preview, and nothing is to be written.
TEST(ProvisionPlan, RefusalsNameTheDeviceAndLeaveNoTargets)
{
    struct Case {
        const char* what;
        std::function<void(PlanInput&)> change;
        QStringList refusals;
    };
    const Case cases[] = {
        {"factory devices keeping their one address",
         [](PlanInput& in) {
             // All three devices would keep 192.168.0.7. Device 50, first in MAC order, holds it,
             // and 51 and 52 are each refused naming 50.
             in.address.keep = true;
             in.groups.network = false;
         },
         {"00:1A:2B:3C:4D:51: Адресу 192.168.0.7 отримав би також пристрій 00:1A:2B:3C:4D:50",
          "00:1A:2B:3C:4D:52: Адресу 192.168.0.7 отримав би також пристрій 00:1A:2B:3C:4D:50"}},
        {"the network address of the mask",
         [](PlanInput& in) {
             in.address.first = {10, 0, 0, 0};
             in.address.step = 2;
         },
         {"00:1A:2B:3C:4D:50: Адреса 10.0.0.0 є адресою мережі за маскою 255.255.255.0"}},
        {"the broadcast address, then outside the gateway's subnet",
         [](PlanInput& in) {
             in.address.first = {10, 0, 0, 253};
             in.address.step = 2;
         },
         {"00:1A:2B:3C:4D:51: Адреса 10.0.0.255 є широкомовною адресою за маскою 255.255.255.0",
          "00:1A:2B:3C:4D:52: Адреса 10.0.1.1 поза підмережею шлюзу 10.0.0.1 (маска "
          "255.255.255.0)"}},
        {"0.0.0.0",
         [](PlanInput& in) {
             in.templ.net = {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}, 0};
             in.address.first = {0, 0, 0, 0};
         },
         {"00:1A:2B:3C:4D:50: Адреса 0.0.0.0 не може бути адресою пристрою"}},
        {"255.255.255.255",
         [](PlanInput& in) {
             in.templ.net = {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}, 0};
             in.address.first = {255, 255, 255, 253};
             in.address.step = 2;
             // Dropping device 51 leaves 50 and 52. In MAC order 50 gets .253 and 52 gets .255.
             in.devices.removeLast();
         },
         {"00:1A:2B:3C:4D:52: Адреса 255.255.255.255 не може бути адресою пристрою"}},
        {"the gateway's own address",
         [](PlanInput& in) {
             // Only device 50 lands on the gateway; 51 and 52 get .2 and .3.
             in.address.first = {10, 0, 0, 1};
         },
         {"00:1A:2B:3C:4D:50: Адреса 10.0.0.1 збігається з адресою шлюзу"}},
        {"where a device that is not in the plan answered",
         [](PlanInput& in) {
             in.othersAnswered = {{10, 0, 0, 11}, {192, 168, 0, 7}};
         },
         {"00:1A:2B:3C:4D:51: Адреса 10.0.0.11 уже зайнята пристроєм, що відповів на пошук, "
          "але не входить до плану"}},
        {"a step of 0",
         [](PlanInput& in) { in.address.step = 0; },
         {"Крок адрес має бути не менше 1, а не 0"}},
        {"addresses past 255.255.255.255",
         [](PlanInput& in) {
             // From .250 with step 3, device 50 gets .250 and 51 gets .253. Device 52 would need
             // .256, so only 52 is refused.
             in.templ.net = {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}, 0};
             in.address.first = {255, 255, 255, 250};
             in.address.step = 3;
         },
         {"00:1A:2B:3C:4D:52: Адреси закінчилися: від 255.255.255.250 з кроком 3 наступна "
          "виходить за 255.255.255.255"}},
        {"a name longer than 20 bytes",
         [](PlanInput& in) {
             in.name.keep = false;
             in.name.pattern = QStringLiteral("Розподільчий щит №%02n");
             // Device 50 gets №99 (20 bytes) and passes. №100 and №101 are 21 bytes, because %02n
             // sets a minimum width only.
             in.name.start = 99;
         },
         {"00:1A:2B:3C:4D:51: Найменування «Розподільчий щит №100» не вміщується у 20 байтів "
          "пристрою",
          "00:1A:2B:3C:4D:52: Найменування «Розподільчий щит №101» не вміщується у 20 байтів "
          "пристрою"}},
        {"a name Windows-1251 cannot hold",
         [](PlanInput& in) {
             in.devices.removeLast();
             // Two removals leave device 52 alone, so the counter gives it 1.
             in.devices.removeLast();
             in.name.keep = false;
             in.name.pattern = QStringLiteral("Щит中%n");
         },
         {"00:1A:2B:3C:4D:52: Найменування «Щит中1»: Символ \"中\" у найменуванні "
          "неприпустимий (немає в кодуванні Windows-1251)"}},
        {"a control character in the pattern",
         [](PlanInput& in) {
             in.devices.removeLast();
             in.devices.removeLast();
             in.name.keep = false;
             // A tab is reported by its code, 0x09.
             in.name.pattern = QStringLiteral("Щит\t%n");
         },
         {"00:1A:2B:3C:4D:52: Найменування «Щит\t1»: Символ з кодом 0x09 у найменуванні "
          "неприпустимий (керуючі символи не допускаються)"}},
        {"a template value out of range, named once for the plan",
         [](PlanInput& in) {
             in.groups.port1 = true;
             // Because port 1 is chosen, the template's bad rate would be written. It is refused
             // once for the template, not once per device.
             in.templ.ports[0].rate = 12345;
         },
         {"Шаблон: Порт 1: швидкість передачі: 12345 поза припустимим діапазоном"}},
        {"the address assignment 'not chosen' of the template",
         [](PlanInput& in) {
             in.address.keep = true;
             in.templ.net.ip_prz = 255;
             // Distinct addresses .20, .21 and .22 keep a shared-address refusal out of the way,
             // so only the template's ip_prz 255 is reported.
             for (int i = 0; i < 3; ++i)
                 in.devices[i].current.net.ip_adr = {10, 0, 0, quint8(20 + i)};
         },
         {"Шаблон: Режим зміни параметрів IP: 255 поза припустимим діапазоном"}},
        {"a value out of range the device would keep",
         [](PlanInput& in) { in.devices[0].current.ports[1].regim = 7; },
         {"00:1A:2B:3C:4D:52: Порт 2: робочий режим: 7 поза припустимим діапазоном"}},
        {"a template of another version",
         [](PlanInput& in) { in.templ.box_vers = 40; },
         {"Шаблон має версію 40, а обслуговується лише версія 39"}},
        {"no device", [](PlanInput& in) { in.devices.clear(); }, {"Не вибрано жодного пристрою"}},
        {"a device chosen twice",
         [](PlanInput& in) { in.devices.append(in.devices[1]); },
         {"00:1A:2B:3C:4D:50: Пристрій вибрано двічі"}},
    };
    // A refused plan still has a preview line for every device, but no targets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanInput in = ThreeDevices();
        c.change(in);
        const ProvisionPlan plan = MakeProvisionPlan(in);
        EXPECT_EQ(RefusalLines(plan), c.refusals);
        EXPECT_TRUE(plan.targets.isEmpty());
        EXPECT_EQ(plan.preview.size(), in.devices.size());
    }
}

// A value out of range in a group the plan does not apply is not the plan's business, and a
// device's bad value is gone once the template's group replaces it.
TEST(ProvisionPlan, OnlyValuesThatWouldBeWrittenAreChecked)
{
    // The template's bad port 1 rate is ignored because port 1 is not chosen. Device 52's bad port
    // 2 mode is replaced by the template's port 2, so nothing is refused.
    PlanInput in = ThreeDevices();
    in.templ.ports[0].rate = 12345;
    in.devices[0].current.ports[1].regim = 7;
    in.groups.port2 = true;
    const ProvisionPlan plan = MakeProvisionPlan(in);
    EXPECT_EQ(RefusalLines(plan), QStringList());
    EXPECT_EQ(plan.targets.size(), 3);
}

// "bad" in a case stands for the shared malformed-pattern message, prefixed with the pattern
// itself.
TEST(ProvisionPlan, NamePatterns)
{
    struct Case {
        const char* pattern;
        int devices;
        const char* refusal; // empty: accepted
    };
    const QString bad = QStringLiteral("неправильний: після % має бути n, 0 з цифрою та n "
                                       "(наприклад, %02n) або ще один %");
    const Case cases[] = {
        {"Щит-%", 2, "bad"},
        {"Щит-%d", 2, "bad"},
        {"Щит-%2n", 2, "bad"},
        {"Щит-%00n", 2, "bad"},
        {"Щит-%0n", 2, "bad"},
        {"", 2, "Шаблон найменування порожній"},
        {"Щит", 2,
         "Шаблон найменування «Щит» не має лічильника %n: усі пристрої отримали б "
         "одне найменування"},
        {"Щит", 1, ""},
        {"%n", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        PlanInput in = ThreeDevices();
        // mid keeps the first entries of the list, so two devices means 52 and 50. A pattern
        // without %n is refused only when more than one device would share the name.
        in.devices = in.devices.mid(0, c.devices);
        in.name.keep = false;
        in.name.pattern = QString::fromUtf8(c.pattern);
        const QString expected =
            QString::fromUtf8(c.refusal) == "bad"
                ? QStringLiteral("Шаблон найменування «%1» ").arg(in.name.pattern) + bad
                : QString::fromUtf8(c.refusal);
        const ProvisionPlan plan = MakeProvisionPlan(in);
        EXPECT_EQ(RefusalLines(plan), expected.isEmpty() ? QStringList() : QStringList{expected});
    }
}

} // namespace
