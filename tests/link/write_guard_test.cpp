// A record holding a value no form accepts never reaches the device: every write refuses it
// before sending anything, and tells the operator which field holds what.

#include "config/group_input.h"
#include "link/conffun.h"
#include "link/ethr_conffun.h"
#include "link/qelbox.h"

#include "support/qt_printers.h"
#include "support/scripted_operator.h"
#include "support/sim_com.h"
#include "support/sim_udp.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr int kSimCom = 9;

const QString kTitle = QStringLiteral("Значення поза допустимим діапазоном:");
const QString kNothingWritten = QStringLiteral("У пристрій нічого не записано.");

// One value out of range, as a file or a device may hold it, and how the refusal names it.
struct BadValue {
    const char* name;
    std::function<void(DeviceConfig&)> change;
    QString line; // the line of the notice
    bool serial;  // refused over the serial link too (it sends neither name nor port 2 switch)
};

const BadValue kBadValues[] = {
    {"regim 200", [](DeviceConfig& c) { c.ports[0].regim = 200; }, "Порт 1: робочий режим: 200",
     true},
    {"rate 4294967295", [](DeviceConfig& c) { c.ports[1].rate = 0xFFFFFFFFu; },
     "Порт 2: швидкість передачі: 4294967295", true},
    {"stop bits 44", [](DeviceConfig& c) { c.ports[0].port_sett[0] = 44; }, "Порт 1: stop біти: 44",
     true},
    {"parity 7", [](DeviceConfig& c) { c.ports[1].port_sett[1] = 7; }, "Порт 2: парність: 7", true},
    {"data bits 0", [](DeviceConfig& c) { c.ports[0].port_sett[2] = 0; }, "Порт 1: біти даних: 0",
     true},
    {"timeout 1000", [](DeviceConfig& c) { c.ports[0].timeout = 1000; }, "Порт 1: таймаут: 1000",
     true},
    {"ip_prz 7", [](DeviceConfig& c) { c.net.ip_prz = 7; }, "Режим зміни параметрів IP: 7", true},
    {"ip_prz not chosen", [](DeviceConfig& c) { c.net.ip_prz = 255; },
     "Режим зміни параметрів IP: 255", false},
    {"is_port2 2", [](DeviceConfig& c) { c.is_port2 = 2; }, "Порт 2: підключення: 2", false},
    {"name with BEL", [](DeviceConfig& c) { SetBoxName(c, QStringLiteral("Щит\a")); },
     QStringLiteral("Найменування пристрою: Щит\a"), false},
};

DeviceConfig validRecord()
{
    DeviceConfig c;
    MakeEmptyConfig(c);
    c.net.ip_prz = 0;
    c.net.ip_adr = {127, 0, 0, 2};
    c.net.net_mask = {255, 0, 0, 0};
    c.is_port2 = 1;
    return c;
}

void expectRefusal(const ScriptedOperator& op, const QString& line)
{
    ASSERT_EQ(op.notices.size(), 1);
    EXPECT_EQ(op.notices[0].title, kTitle);
    EXPECT_EQ(op.notices[0].lines, QStringList({line, kNothingWritten}));
    EXPECT_TRUE(op.asked.isEmpty()) << "no retry question: nothing was sent";
}

class SerialWriteGuard : public SimComTest
{
protected:
    SerialWriteGuard() : SimComTest(kSimCom) {}
    void SetUp() override
    {
        SimComTest::SetUp();
        if (HasFatalFailure())
            return;
        openLink(ctx);
    }
    LinkContext ctx;
    ScriptedOperator op;
};

// Over the serial link: the whole device, and the group holding the value alone.
TEST_F(SerialWriteGuard, NothingIsSentAndTheFieldIsNamed)
{
    for (const BadValue& b : kBadValues) {
        SCOPED_TRACE(b.name);
        DeviceConfig cfg = validRecord();
        b.change(cfg);
        const auto attempts = std::vector<std::pair<const char*, std::function<bool()>>>{
            {"device", [&] { return WriteDeviceConfig(ctx, cfg); }},
            {"network", [&] { return WriteNetConfig(ctx, cfg.net); }},
            {"port 1", [&] { return WritePortConfig(ctx, 1, cfg.ports[0]); }},
            {"port 2", [&] { return WritePortConfig(ctx, 2, cfg.ports[1]); }},
        };
        int refused = 0;
        for (const auto& [what, write] : attempts) {
            SCOPED_TRACE(what);
            sim.clearLog();
            op.notices.clear();
            const bool written = write();
            if (!op.notices.isEmpty()) {
                ++refused;
                EXPECT_FALSE(written);
                EXPECT_TRUE(SentCodes(sim).empty());
                expectRefusal(op, b.line);
            } else {
                EXPECT_TRUE(written) << "a group without the bad value is written";
            }
        }
        // The whole device and the one group that holds the value; nothing over serial for a
        // field the serial link does not send.
        EXPECT_EQ(refused, b.serial ? 2 : 0);
    }
}

// The failure a refused write hands back names no command: none was sent.
TEST_F(SerialWriteGuard, ARefusedWriteNamesNoCommand)
{
    DeviceConfig cfg = validRecord();
    cfg.ports[0].timeout = 256;
    CommandFailure failure;
    failure.failed = true;
    EXPECT_FALSE(WriteDeviceConfig(ctx, cfg, &failure));
    EXPECT_FALSE(failure.failed);
    EXPECT_TRUE(SentCodes(sim).empty());
}

class EthernetWriteGuard : public SimUdpTest
{
protected:
    void TearDown() override
    {
        ReleaseLink(ctx);
        SimUdpTest::TearDown();
    }
    LinkContext ctx;
    ScriptedOperator op;
};

// Over Ethernet every field travels in the block: every bad value is refused, nothing is sent,
// and the link stays as it was.
TEST_F(EthernetWriteGuard, NothingIsSentAndTheLinkStays)
{
    aim(ctx);
    ASSERT_TRUE(ConnectEthernet(ctx, kDeviceAddress));
    const SimDeviceState before = sim.state();
    const DeviceConfig shown = ctx.deviceRecord;
    for (const BadValue& b : kBadValues) {
        SCOPED_TRACE(b.name);
        DeviceConfig cfg = validRecord();
        b.change(cfg);
        sim.clearLog();
        op.notices.clear();
        bool acknowledged = true;
        EXPECT_FALSE(WriteConfigEth(ctx, cfg, &acknowledged));
        EXPECT_FALSE(acknowledged);
        EXPECT_EQ(sim.requestCount(), 0);
        expectRefusal(op, b.line);
        EXPECT_NE(ctx.sendSocket, nullptr) << "the link stays open";
        EXPECT_TRUE(ctx.deviceRecord == shown);
    }
    EXPECT_TRUE(sim.state().saved == before.saved);
    EXPECT_EQ(sim.state().saves, before.saves);
}

} // namespace
