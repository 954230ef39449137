// Opening the serial link to the simulated device, and the device queries on it.

#include "link/serial_exchange.h"
#include "link/serial_link.h"

#include "support/scripted_operator.h"
#include "support/sim_com.h"

#include <gtest/gtest.h>

namespace
{

constexpr int kSimCom = 6;
constexpr int kUnmappedCom = 250; // COM250 maps to no device on Linux

// The base brings up the simulated device on COM6. SetUp then initialises ctx, so every test
// starts from a fresh link context.
class SerialLink : public SimComTest
{
protected:
    SerialLink() : SimComTest(kSimCom) {}

    void SetUp() override
    {
        SimComTest::SetUp();
        InitLinkContext(ctx);
    }

    ScriptedOperator op;
    LinkContext ctx;
};

TEST_F(SerialLink, OutcomesOfOpening)
{
    struct Case {
        const char* what;
        int com;
        bool configPosition; // false: the device is silent
        int version;
        SerialLinkResult result;
        Codes sent; // what the device took
    };
    // With attempts set to 2, a silent device receives the opening code 0x01 twice, while each
    // answering device receives it once. An unmapped port sends nothing at all.
    const Case cases[] = {
        {"served device", kSimCom, true, 39, SerialLinkResult::Opened, {0x01}},
        {"no such port", kUnmappedCom, true, 39, SerialLinkResult::PortUnavailable, {}},
        {"silent device", kSimCom, false, 39, SerialLinkResult::NoAnswer, {0x01, 0x01}},
        {"version 40", kSimCom, true, 40, SerialLinkResult::OtherVersion, {0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimDeviceState state = sim.state();
        state.version = quint8(c.version);
        sim.setState(state);
        sim.setConfigPosition(c.configPosition);
        sim.clearLog();
        op.asked.clear();
        ctx.deviceVersion = 7; // a version left from an earlier link is never kept

        SerialLinkSettings settings;
        settings.comPort = c.com;
        settings.rate = 9600;
        settings.replyTimeoutMs = 200;
        settings.interByteTimeoutMs = 50;
        settings.attempts = 2;
        const SerialLinkOutcome outcome = OpenSerialLink(ctx, settings);

        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(SentCodes(sim), c.sent);
        const bool opened = c.result == SerialLinkResult::Opened;
        EXPECT_EQ(ctx.deviceVersion, opened ? c.version : 0);
        // The outcome reports the version from any device that answered, 40 included, but ctx
        // keeps it only when the link is opened.
        EXPECT_EQ(outcome.version, c.configPosition && c.com == kSimCom ? c.version : 0);
        // A port that never opened leaves ctx without a port and with no timeouts to check, so the
        // loop skips ahead to the next case.
        if (c.result == SerialLinkResult::PortUnavailable) {
            EXPECT_FALSE(ctx.port);
            EXPECT_FALSE(outcome.portError.text().isEmpty());
            continue;
        }
        EXPECT_TRUE(ctx.port);
        EXPECT_EQ(ctx.replyTimeout, 200);
        EXPECT_EQ(ctx.interByteTimeout, 50);
        EXPECT_EQ(int(ctx.attemptCount), 2);
        // Only a silent device makes the exchange ask whether to try again.
        EXPECT_EQ(op.asked.size(), c.result == SerialLinkResult::NoAnswer ? 1 : 0);
    }
}

TEST_F(SerialLink, Queries)
{
    ComOpenError error;
    ctx.port = openCom(&error);
    ASSERT_TRUE(ctx.port) << qPrintable(error.text());
    SimDeviceState state = sim.state();
    // The simulated TCP state gives port 1 the value 1 and port 2 the value 5. The cases below
    // expect only port 1 to read as connected.
    state.tcpState = {{1, 5}};
    sim.setState(state);
    sim.setMac({{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}});

    struct Case {
        int port;
        bool ok;
        int value;
        bool connected;
    };
    // Ports 0 and 3 are refused before anything is sent. Ports 1 and 2 each send 0x02 plus the
    // port number, which is 0x03 and 0x04.
    for (const Case& c : {Case{1, true, 1, true}, Case{2, true, 5, false}, Case{0, false, 0, false},
                          Case{3, false, 0, false}}) {
        SCOPED_TRACE(c.port);
        sim.clearLog();
        TcpState tcp;
        EXPECT_EQ(ReadTcpState(ctx, c.port, &tcp), c.ok);
        EXPECT_EQ(int(tcp.value), c.value);
        EXPECT_EQ(tcp.connected(), c.connected);
        EXPECT_EQ(SentCodes(sim), c.ok ? Codes{0x02 + c.port} : Codes{});
    }

    std::array<quint8, 6> mac{};
    ASSERT_TRUE(ReadMac(ctx, &mac));
    EXPECT_EQ(mac, (std::array<quint8, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));

    // A failed query says so, after its retry question.
    sim.setConfigPosition(false);
    // A single short attempt keeps the failing read quick. Even so, the operator is asked exactly
    // once whether to retry.
    ctx.replyTimeout = 100;
    ctx.attemptCount = 1;
    EXPECT_FALSE(ReadMac(ctx, &mac));
    EXPECT_EQ(ctx.resultCode, LinkResult::NoReply);
    EXPECT_EQ(op.asked.size(), 1);
}

} // namespace
