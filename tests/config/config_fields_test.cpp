/*
 * Tests the table of configuration fields and CompareConfigs over a DeviceConfig. Each test copies
 * the record built by sample(), changes one or more fields, and checks what CompareConfigs reports
 * for the pair. A report entry carries a key, a label and the field's text in each record. The
 * scope argument narrows the report to the network group, to one port, or leaves it at all fields.
 * An optional filter predicate narrows it further.
 */
#include "config/config_fields.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Gives every field the cases change a known value, so each case's before text can be read from
// here. The port initializers follow member order: regim, port, remote_ip_adr, remote_port, rate,
// port_sett, timeout.
DeviceConfig sample()
{
    DeviceConfig c;
    // is_port2 is never set after this, so its before text "0 (вимкнено)" comes from the empty
    // config.
    MakeEmptyConfig(c);
    SetBoxName(c, QStringLiteral("Котельня"));
    c.net.ip_prz = 0;
    c.net.ip_adr = {192, 168, 1, 100};
    c.net.net_mask = {255, 255, 255, 0};
    c.net.gateway = {192, 168, 1, 1};
    c.ports[0] = {1, 502, {10, 0, 0, 5}, 8080, 115200, {1, 4, 8}, 20};
    c.ports[1] = {3, 503, {10, 0, 0, 6}, 9090, 9600, {2, 0, 7}, 40};
    return c;
}

// One case: the field's key, the change made to a copy of sample(), and the texts expected on
// either side.
struct Change {
    const char* key;
    std::function<void(DeviceConfig&)> apply;
    const char* before; // the field's text in sample()
    const char* after;
};

} // namespace

// Each field of the record is read by its own entry and no other: a change of one value is
// found under its key alone, with both texts, and in its group's scope only.
TEST(ConfigFields, EachValueIsFoundUnderItsOwnKey)
{
    // The timeout texts show 5 ms per unit: 20 gives 100 ms, 40 gives 200, 255 gives 1275.
    const Change changes[] = {
        {"box_name", [](DeviceConfig& c) { SetBoxName(c, QStringLiteral("Стенд")); }, "Котельня",
         "Стенд"},
        {"is_port2", [](DeviceConfig& c) { c.is_port2 = 1; }, "0 (вимкнено)", "1 (увімкнено)"},
        {"ip_prz", [](DeviceConfig& c) { c.net.ip_prz = 255; }, "0 (вручну)", "255 (не вибрано)"},
        {"ip_adr", [](DeviceConfig& c) { c.net.ip_adr[3] = 7; }, "192.168.1.100", "192.168.1.7"},
        {"net_mask", [](DeviceConfig& c) { c.net.net_mask[2] = 0; }, "255.255.255.0",
         "255.255.0.0"},
        {"gateway", [](DeviceConfig& c) { c.net.gateway[0] = 10; }, "192.168.1.1", "10.168.1.1"},
        {"port1.regim", [](DeviceConfig& c) { c.ports[0].regim = 0; }, "1 (TCP client)",
         "0 (TCP server)"},
        {"port1.port", [](DeviceConfig& c) { c.ports[0].port = 65535; }, "502", "65535"},
        {"port1.remote_ip_adr", [](DeviceConfig& c) { c.ports[0].remote_ip_adr[0] = 11; },
         "10.0.0.5", "11.0.0.5"},
        {"port1.remote_port", [](DeviceConfig& c) { c.ports[0].remote_port = 1; }, "8080", "1"},
        {"port1.rate", [](DeviceConfig& c) { c.ports[0].rate = 300; }, "115200", "300"},
        {"port1.port_sett[0]", [](DeviceConfig& c) { c.ports[0].port_sett[0] = 3; },
         "1 (1 stop біт)", "3 (1,5 stop біта)"},
        {"port1.port_sett[1]", [](DeviceConfig& c) { c.ports[0].port_sett[1] = 1; }, "4 (none)",
         "1 (even)"},
        {"port1.port_sett[2]", [](DeviceConfig& c) { c.ports[0].port_sett[2] = 7; },
         "8 (біти даних)", "7 (біти даних)"},
        {"port1.timeout", [](DeviceConfig& c) { c.ports[0].timeout = 255; }, "20 (100 мс)",
         "255 (1275 мс)"},
        {"port2.regim", [](DeviceConfig& c) { c.ports[1].regim = 9; }, "3 (UDP client)",
         "9 (невідоме)"},
        {"port2.port", [](DeviceConfig& c) { c.ports[1].port = 0; }, "503", "0"},
        {"port2.remote_ip_adr", [](DeviceConfig& c) { c.ports[1].remote_ip_adr[3] = 255; },
         "10.0.0.6", "10.0.0.255"},
        {"port2.remote_port", [](DeviceConfig& c) { c.ports[1].remote_port = 9091; }, "9090",
         "9091"},
        {"port2.rate", [](DeviceConfig& c) { c.ports[1].rate = 12345; }, "9600",
         "12345 (швидкість не підтримується)"},
        {"port2.port_sett[0]", [](DeviceConfig& c) { c.ports[1].port_sett[0] = 0; },
         "2 (2 stop біта)", "0 (без stop біта)"},
        {"port2.port_sett[1]", [](DeviceConfig& c) { c.ports[1].port_sett[1] = 200; }, "0 (odd)",
         "200 (невідоме)"},
        {"port2.port_sett[2]", [](DeviceConfig& c) { c.ports[1].port_sett[2] = 5; },
         "7 (біти даних)", "5 (невідоме)"},
        {"port2.timeout", [](DeviceConfig& c) { c.ports[1].timeout = 0; }, "40 (200 мс)",
         "0 (0 мс)"},
    };
    // Tying the case count to the table size makes a field added without a case fail here.
    ASSERT_EQ(std::size(changes), ConfigFields().size()) << "one case per field";

    const DeviceConfig a = sample();
    QSet<QString> keys;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.key);
        keys.insert(QString::fromUtf8(c.key));
        // Each case starts from a fresh copy, so exactly one field differs from a and the report
        // must hold a single entry.
        DeviceConfig b = a;
        c.apply(b);
        const QList<FieldDifference> all = CompareConfigs(a, b, FieldScope::All);
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all[0].key, QString::fromUtf8(c.key));
        EXPECT_EQ(all[0].first, QString::fromUtf8(c.before));
        EXPECT_EQ(all[0].second, QString::fromUtf8(c.after));
        EXPECT_FALSE(all[0].label.isEmpty());

        const QString key = QString::fromUtf8(c.key);
        // The expected scope comes from the key: "port2.rate" gives Port2, and "ip_prz" gives
        // Network through its "ip_" prefix. "box_name" and "is_port2" fall to All, so they must
        // show in none of the three narrower scopes.
        const FieldScope own = key.startsWith("port1.")   ? FieldScope::Port1
                               : key.startsWith("port2.") ? FieldScope::Port2
                               : key.startsWith("ip_") || key == "net_mask" || key == "gateway"
                                   ? FieldScope::Network
                                   : FieldScope::All;
        // For "gateway", Network reports 1 difference while Port1 and Port2 report 0.
        for (FieldScope scope : {FieldScope::Network, FieldScope::Port1, FieldScope::Port2})
            EXPECT_EQ(CompareConfigs(a, b, scope).size(), scope == own ? 1 : 0)
                << "scope " << int(scope);
    }
    // The set drops repeats, so two cases with the same key make this count smaller than the
    // array.
    EXPECT_EQ(keys.size(), int(std::size(changes))) << "every key once";
    // Comparing a record with itself reports nothing.
    EXPECT_TRUE(CompareConfigs(a, a, FieldScope::All).isEmpty());
}

TEST(ConfigFields, LabelsAreTheFormsCaptionsAndEachNamesOneField)
{
    QSet<QString> labels;
    for (const ConfigField& f : ConfigFields())
        labels.insert(f.label());
    // An equal count means no two fields share a label.
    EXPECT_EQ(labels.size(), int(ConfigFields().size()));
    for (const char* label : {"Найменування пристрою", "IP-адреса контролера", "Маска підмережі",
                              "Шлюз за умовчуванням", "Порт 2: швидкість передачі",
                              "Порт 1: віддалена IP адреса", "Порт 2: підключення"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;
}

// A filter narrows the comparison to the fields it lets through, within the scope.
TEST(ConfigFields, AFilterLeavesFieldsOut)
{
    const DeviceConfig a = sample();
    DeviceConfig b = a;
    b.ports[1].remote_port = 1;
    b.ports[1].rate = 300;
    // Clearing the gateway zeroes all four octets, so it differs in the network group, outside
    // Port2.
    b.net.gateway = {};
    const auto notRemote = [](const ConfigField& f) { return f.item != FieldItem::RemotePort; };
    // Port2 sees remote_port and rate, and the filter drops remote_port, so only rate is left. In
    // All, the gateway is added, giving 2.
    const QList<FieldDifference> d = CompareConfigs(a, b, FieldScope::Port2, notRemote);
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].key, "port2.rate");
    EXPECT_EQ(CompareConfigs(a, b, FieldScope::All, notRemote).size(), 2);
}
