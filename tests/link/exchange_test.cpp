/*
 * These tests drive ExecCommand and ExchangeOnce against a simulated device at the far end of a
 * COM port, and check the bytes sent, the reply read back, the result code, the timestamps in
 * ctx.trace and any questions put to the operator. Each test first shapes the simulator with
 * device state, faults or the configuration switch position. It then sets the timeouts and attempt
 * count in the shared LinkContext, runs one or more commands and compares what the simulator
 * logged with what the context reports. ScriptedOperator supplies the scripted yes/no answers to
 * retry questions and records every message it is asked.
 */
#include "link/comportfunctions.h"
#include "link/qelbox.h"
#include "link/serial_exchange.h"

#include "support/scripted_operator.h"
#include "support/sim_com.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Port number handed to SimComTest, which creates the simulated far end on it.
constexpr int kSimCom = 5;
// Nanoseconds per millisecond: trace timestamps and TransmissionTimeNs are in nanoseconds, so 150
// ms is compared as 150 * kMs.
constexpr qint64 kMs = 1'000'000;

// Both lines of the retry question after a command gets no reply are compared exactly, so a change
// in the message text must be mirrored here.
const QString kNoReplyLine1 =
    QStringLiteral("Пристрій не відповідає. Увага! Тумблер режиму роботи");
const QString kNoReplyLine2 =
    QStringLiteral("повинен бути встановлений в положення \"Конфігурування \"");

// Each int is truncated to char, so table rows can write 192 or 0xC3 without casts and still get
// the byte 0xC0 or 0xC3.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Takes the first n bytes of the receive buffer whatever replyLength says, so callers pass the
// length they expect.
QByteArray reply(const LinkContext& ctx, int n)
{
    return QByteArray(reinterpret_cast<const char*>(ctx.receiveBuffer.data()), n);
}

// A link context on an open COM port whose far end is the simulated device.
class Exchange : public SimComTest
{
protected:
    Exchange() : SimComTest(kSimCom) {}

    // The simulator must be up before openLink can open the port; a fatal failure in either step
    // ends SetUp, and gtest then skips the test body.
    void SetUp() override
    {
        SimComTest::SetUp();
        if (HasFatalFailure())
            return;
        openLink(ctx);
        if (HasFatalFailure())
            return;
        // Every status text is appended in order, so a test can check that each pass writes the
        // busy text and then clears it with an empty string.
        ctx.statusPanel = [this](const QString& text) { status.append(text); };
    }

    // Its asked list stays empty unless a failed command put a question, which several tests
    // check.
    ScriptedOperator op;
    LinkContext ctx;
    QStringList status;
};

// A frame is 0x57 0xAB, the command code, then the data bytes; for example code 0x11 with four
// address bytes gives a 7-byte frame. The log is cleared per case so receivedBytes holds only that
// frame.
TEST_F(Exchange, FrameBytesAsSent)
{
    struct Case {
        quint8 code;
        QByteArray data;
        QByteArray frame;
    };
    const Case cases[] = {
        {0x01, {}, bytesOf({0x57, 0xAB, 0x01})},
        {0x11, bytesOf({192, 168, 1, 10}), bytesOf({0x57, 0xAB, 0x11, 192, 168, 1, 10})},
        {0x14, bytesOf({0x50, 0xC3}), bytesOf({0x57, 0xAB, 0x14, 0x50, 0xC3})},
    };
    for (const Case& c : cases) {
        sim.clearLog();
        ASSERT_TRUE(ExecCommand(ctx, c.code, reinterpret_cast<const quint8*>(c.data.data()),
                                int(c.data.size())));
        EXPECT_EQ(sim.receivedBytes(), c.frame) << int(c.code);
        EXPECT_EQ(ctx.trace.frameLength, c.frame.size());
        EXPECT_EQ(ctx.lastCommand, c.code);
    }
    EXPECT_TRUE(op.asked.isEmpty());
}

// The state set here fixes every expected reply: port 0x1234 comes back low byte first as 0x34
// 0x12, and rate 115200 (0x0001C200) comes back as 00 C2 01 00.
TEST_F(Exchange, CompletesAfterExactlyTheReplyLength)
{
    SimDeviceState state = sim.state();
    state.version = 39;
    state.tcpState = {{1, 0}};
    state.params.ports[0].port = 0x1234;
    state.params.ports[1].rate = 115200;
    state.params.ports[0].portSett = {{1, 4, 8}};
    state.params.ip = {{192, 168, 0, 7}};
    sim.setState(state);
    sim.setMac({{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}});

    // Long deadlines: an exchange that waited for one byte more than the device sends would
    // run into them and fail, and one that expected fewer would stop short.
    ctx.replyTimeout = 5000;
    ctx.interByteTimeout = 2000;
    struct Case {
        quint8 code;
        QByteArray data;
        QByteArray answer;
    };
    const Case cases[] = {
        {0x81, {}, bytesOf({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})},
        {0x64, {}, bytesOf({0x34, 0x12})},
        {0x10, bytesOf({1}), bytesOf({0})},
        {0x01, {}, bytesOf({39})},
        {0x03, {}, bytesOf({1})},
        {0x04, {}, bytesOf({0})},
        {0x61, {}, bytesOf({192, 168, 0, 7})},
        {0x94, {}, bytesOf({0x00, 0xC2, 0x01, 0x00})},
        {0x72, {}, bytesOf({1, 4, 8})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        QElapsedTimer wall;
        wall.start();
        ASSERT_TRUE(ExecCommand(ctx, c.code, reinterpret_cast<const quint8*>(c.data.data()),
                                int(c.data.size())));
        // Finishing under 1500 ms while the inter-byte limit is 2000 ms shows the exchange stopped
        // on the byte count and not on a gap timeout.
        EXPECT_LT(wall.elapsed(), 1500); // well inside the inter-byte limit
        EXPECT_EQ(int(ctx.replyLength), c.answer.size());
        EXPECT_EQ(ctx.trace.bytes.size(), c.answer.size());
        EXPECT_EQ(reply(ctx, int(c.answer.size())), c.answer);
        EXPECT_EQ(ctx.resultCode, LinkResult::Ok);
    }
    EXPECT_TRUE(op.asked.isEmpty());
}

// With the switch off the device is silent: three attempts make one pass, the operator's yes
// starts a second pass, and the no ends it, giving 6 frames and 2 questions.
TEST_F(Exchange, NoReplyRunsEveryAttemptThenAsksAboutTheModeSwitch)
{
    sim.setConfigPosition(false);
    ctx.attemptCount = 3;
    ctx.replyTimeout = 100;
    op.answer({true, false}); // "Так" once, then "Ні"

    EXPECT_FALSE(ExecCommand(ctx, 0x01));
    EXPECT_EQ(sim.frameCount(), 6); // two passes of three attempts
    EXPECT_EQ(ctx.resultCode, LinkResult::NoReply);
    ASSERT_EQ(op.asked.size(), 2);
    for (const AskedMessage& m : op.asked) {
        EXPECT_EQ(m.kind, MsgKind::Retry);
        EXPECT_EQ(m.line1, kNoReplyLine1);
        EXPECT_EQ(m.line2, kNoReplyLine2);
    }
    EXPECT_EQ(status, QStringList({QStringLiteral("Обмін..."), QString(),
                                   QStringLiteral("Обмін..."), QString()}));

    // The device comes back: the next command goes through.
    sim.setConfigPosition(true);
    // Restoring the switch is enough for the next command to succeed, and it asks nothing new.
    EXPECT_TRUE(ExecCommand(ctx, 0x01));
    EXPECT_EQ(op.asked.size(), 2);
}

// The simulator sends only two bytes of the four-byte 0x61 reply; with one attempt per pass, the
// yes and then the no answer give one frame for each of two passes.
TEST_F(Exchange, CutReplyAsksWithTheCommandAndTheResultText)
{
    SimSerialFaults faults;
    faults.cutAfter = 2;
    sim.setFaults(faults);
    ctx.attemptCount = 1;
    ctx.interByteTimeout = 50;
    op.answer({true, false});

    EXPECT_FALSE(ExecCommand(ctx, 0x61));
    EXPECT_EQ(ctx.resultCode, LinkResult::Incomplete);
    EXPECT_EQ(sim.frameCount(), 2); // one frame per pass
    ASSERT_EQ(op.asked.size(), 2);
    EXPECT_EQ(op.asked[0].kind, MsgKind::Retry);
    EXPECT_EQ(op.asked[0].line1, QStringLiteral("Не виконана команда (0x) 61"));
    EXPECT_EQ(op.asked[0].line2,
              QStringLiteral("Відповідь отримана не повністю (перевищено час між байтами)"));
    EXPECT_EQ(ctx.trace.bytes.size(), 2);
    // The gap is measured from the last byte.
    EXPECT_GE(ctx.trace.end - ctx.trace.bytes.last(), 50 * kMs);
}

// The code is shown in upper-case hex without leading zeros, so 0x0D appears as D and 0x02 as 2.
// Resetting the port makes the write fail, and the port is never reopened, which is why open-port
// rows come first.
TEST_F(Exchange, CommandCodesShowInUpperCaseHexWithoutLeadingZeros)
{
    SimSerialFaults cut;
    cut.cutAfter = 1; // multi-byte replies stop after their first byte
    sim.setFaults(cut);
    ctx.attemptCount = 1;
    ctx.interByteTimeout = 20;
    const QString incomplete =
        QStringLiteral("Відповідь отримана не повністю (перевищено час між байтами)");
    const QString writeFailed = QStringLiteral("Збій під час операції запису");
    struct Case {
        quint8 code;
        bool portOpen; // the rows with the port closed come last: it stays closed
        QString line1;
        QString line2;
    };
    const Case cases[] = {
        {0x81, true, QStringLiteral("Не виконана команда (0x) 81"), incomplete},
        {0x94, true, QStringLiteral("Не виконана команда (0x) 94"), incomplete},
        {0x0D, false, QStringLiteral("Не виконана команда (0x) D"), writeFailed},
        {0x02, false, QStringLiteral("Не виконана команда (0x) 2"), writeFailed},
        {0xAB, false, QStringLiteral("Не виконана команда (0x) AB"), writeFailed},
        {0x1F, false, QStringLiteral("Не виконана команда (0x) 1F"), writeFailed},
        {0xF0, false, QStringLiteral("Не виконана команда (0x) F0"), writeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        if (!c.portOpen)
            ctx.port.reset(); // nothing to write to
        op.asked.clear();
        EXPECT_FALSE(ExecCommand(ctx, c.code));
        EXPECT_EQ(ctx.resultCode, c.portOpen ? LinkResult::Incomplete : LinkResult::WriteFailed);
        ASSERT_EQ(op.asked.size(), 1);
        EXPECT_EQ(op.asked[0].line1, c.line1);
        EXPECT_EQ(op.asked[0].line2, c.line2);
    }
}

// Each fault maps to exactly one result. The first-byte delay is compared with replyTimeout (1000
// ms fails and 50 ms passes against 300 ms), and the byte gap with interByteTimeout (400 ms fails
// and 10 ms passes against 100 ms). Extra trailing bytes leave the reply intact.
TEST_F(Exchange, FaultsGiveTheirResults)
{
    ctx.attemptCount = 1;
    ctx.replyTimeout = 300;
    ctx.interByteTimeout = 100;
    struct Case {
        const char* what;
        SimSerialFaults faults;
        bool configPosition;
        LinkResult result;
    };
    // Builds a SimSerialFaults from a setup lambda, so each table row sets only the field it
    // tests.
    auto f = [](auto setup) {
        SimSerialFaults faults;
        setup(faults);
        return faults;
    };
    const Case cases[] = {
        {"silent", f([](SimSerialFaults& x) { x.silent = true; }), true, LinkResult::NoReply},
        {"mode switch", {}, false, LinkResult::NoReply},
        {"slow first byte", f([](SimSerialFaults& x) { x.firstByteDelayMs = 1000; }), true,
         LinkResult::NoReply},
        {"first byte in time", f([](SimSerialFaults& x) { x.firstByteDelayMs = 50; }), true,
         LinkResult::Ok},
        {"slow gap", f([](SimSerialFaults& x) { x.byteGapMs = 400; }), true,
         LinkResult::Incomplete},
        {"gap in time", f([](SimSerialFaults& x) { x.byteGapMs = 10; }), true, LinkResult::Ok},
        {"cut", f([](SimSerialFaults& x) { x.cutAfter = 3; }), true, LinkResult::Incomplete},
        {"extra bytes", f([](SimSerialFaults& x) { x.extraBytes = "\x11\x22\x33\x44"; }), true,
         LinkResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A delayed answer from the case before may still be in flight and would otherwise land in
        // this case's exchange.
        ASSERT_TRUE(sim.waitIdle(5000)); // a late answer of the case before is out
        sim.setFaults(c.faults);
        sim.setConfigPosition(c.configPosition);
        op.asked.clear();
        EXPECT_EQ(ExecCommand(ctx, 0x81), c.result == LinkResult::Ok);
        EXPECT_EQ(ctx.resultCode, c.result);
        // With one attempt per pass, a failing case asks exactly once and a passing case never
        // asks.
        EXPECT_EQ(op.asked.size(), c.result == LinkResult::Ok ? 0 : 1);
        if (c.result == LinkResult::Ok) {
            EXPECT_EQ(reply(ctx, 6), bytesOf({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
        }
    }
}

// The device stays silent, and the operator answers yes and then no, so two passes run and the
// frame total is twice the attempts per pass.
TEST_F(Exchange, AttemptsPerPass)
{
    sim.setFaults([] {
        SimSerialFaults f;
        f.silent = true;
        return f;
    }());
    // Each attempt ends in a purge of the port, which on a pseudo-terminal also drops a frame
    // the simulator has not taken yet; the wait gives it ample time to take each one.
    ctx.replyTimeout = 300;
    struct Case {
        int attempts;
        int framesPerPass;
    };
    // An attempt count of 0 still makes one attempt instead of reporting success unsent.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{5, 5}, Case{0, 1}}) {
        SCOPED_TRACE(c.attempts);
        ctx.attemptCount = quint8(c.attempts);
        sim.clearLog();
        op.answer({true, false});
        EXPECT_FALSE(ExecCommand(ctx, 0x03));
        // The simulator logs a frame on its own thread, possibly after the command returned.
        EXPECT_TRUE(sim.waitForFrames(2 * c.framesPerPass, 10000));
        EXPECT_EQ(sim.frameCount(), 2 * c.framesPerPass);
    }
}

TEST_F(Exchange, TimingOfTheLine)
{
    // 1200 bit/s makes the transmission time long enough to see: 10 x 4 bits = 33.3 ms.
    ctx.baudRate = 1200;
    ASSERT_TRUE(ExecCommand(ctx, 0x01));
    const ExchangeTrace& t = ctx.trace;
    EXPECT_EQ(t.frameLength, 3);
    // RTS is raised at least 2 ms before the write starts.
    EXPECT_GE(t.writeStart - t.rtsUp, 2 * kMs);
    // The recorded transmit end is computed from the frame length and baud rate, not measured, so
    // it equals TransmissionTimeNs exactly.
    EXPECT_EQ(t.transmitEnd - t.writeStart, TransmissionTimeNs(3, 1200));
    EXPECT_EQ(TransmissionTimeNs(3, 1200), 33'333'333);
    EXPECT_GE(t.rtsDown, t.transmitEnd);
    EXPECT_LT(t.rtsDown - t.transmitEnd, 500 * kMs); // not left up until the reply
    ASSERT_EQ(t.bytes.size(), 1);
    EXPECT_GE(t.bytes[0], t.rtsDown);
    EXPECT_GE(t.end, t.bytes[0]);

    // The first-byte deadline counts from RTS down.
    sim.setFaults([] {
        SimSerialFaults f;
        f.silent = true;
        return f;
    }());
    ctx.attemptCount = 1;
    ctx.replyTimeout = 150;
    EXPECT_FALSE(ExecCommand(ctx, 0x01));
    // The first-byte deadline is exactly RTS-down plus replyTimeout: 150 ms here, or 150 * kMs ns.
    EXPECT_EQ(ctx.trace.replyDeadline - ctx.trace.rtsDown, 150 * kMs);
    EXPECT_GE(ctx.trace.end, ctx.trace.replyDeadline);
    EXPECT_LT(ctx.trace.end - ctx.trace.replyDeadline, 1000 * kMs);
    EXPECT_TRUE(ctx.trace.bytes.isEmpty());
}

// Eight 0xEE bytes follow every reply, yet each of three rounds of commands reads its own reply.
// Port 0x2345 comes back as 0x45 0x23.
TEST_F(Exchange, StaleAndExtraBytesDoNotConfuseTheNextCommand)
{
    SimSerialFaults faults;
    faults.extraBytes = bytesOf({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    sim.setFaults(faults);
    SimDeviceState state = sim.state();
    state.params.ports[0].port = 0x2345;
    sim.setState(state);

    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ExecCommand(ctx, 0x01));
        EXPECT_EQ(reply(ctx, 1), bytesOf({39}));
        ASSERT_TRUE(ExecCommand(ctx, 0x64));
        EXPECT_EQ(reply(ctx, 2), bytesOf({0x45, 0x23}));
        ASSERT_TRUE(ExecCommand(ctx, 0x81));
        EXPECT_EQ(reply(ctx, 6), bytesOf({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    }

    // Bytes left over from a reply that came too late are not taken as the next answer.
    faults = SimSerialFaults();
    faults.firstByteDelayMs = 200;
    sim.setFaults(faults);
    ctx.attemptCount = 1;
    ctx.replyTimeout = 50;
    EXPECT_FALSE(ExecCommand(ctx, 0x81));
    sim.setFaults(SimSerialFaults());
    ctx.replyTimeout = 2000;
    // Let the late MAC arrive, then ask for the version.
    ASSERT_TRUE(sim.waitIdle(5000));
    // The version must read 39 and not the first byte of the leftover MAC, so bytes that arrived
    // late must not be taken as this reply.
    ASSERT_TRUE(ExecCommand(ctx, 0x01));
    EXPECT_EQ(reply(ctx, 1), bytesOf({39}));
    EXPECT_TRUE(ExecCommand(ctx, 0x64));
    EXPECT_EQ(reply(ctx, 2), bytesOf({0x45, 0x23}));
}

// The timer fires at 50 ms, while the first command is still waiting out the 300 ms first-byte
// delay, so the nested call runs during the exchange. It is refused without sending a frame, and
// the running exchange still completes.
TEST_F(Exchange, ASecondCommandWhileOneRunsIsRefused)
{
    SimSerialFaults faults;
    faults.firstByteDelayMs = 300;
    sim.setFaults(faults);
    bool nestedResult = true;
    int nestedCalls = 0;
    QTimer::singleShot(50, [&] {
        ++nestedCalls;
        nestedResult = ExecCommand(ctx, 0x81);
        EXPECT_TRUE(ctx.exchangeRunning);
    });
    EXPECT_TRUE(ExecCommand(ctx, 0x01));
    EXPECT_EQ(nestedCalls, 1);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(ctx.refusedCommands, 1u);
    EXPECT_EQ(ctx.resultCode, LinkResult::Ok);
    EXPECT_EQ(reply(ctx, 1), bytesOf({39}));
    EXPECT_EQ(sim.frameCount(), 1);
    EXPECT_TRUE(op.asked.isEmpty());
    EXPECT_FALSE(ctx.exchangeRunning);

    // Also during the retry question.
    sim.setFaults([] {
        SimSerialFaults f;
        f.silent = true;
        return f;
    }());
    ctx.attemptCount = 1;
    ctx.replyTimeout = 30;
    // The operator's ask issues a nested command while the retry question is open, then answers no
    // so that only one pass runs. The operator that was installed before is put back afterwards.
    class NestingOperator final : public Operator
    {
    public:
        explicit NestingOperator(LinkContext& ctx) : ctx_(ctx) {}
        bool ask(MsgKind, const QString&, const QString&) override
        {
            nested = ExecCommand(ctx_, 0x01);
            return false;
        }
        void busy(bool) override {}
        bool nested = true;

    private:
        LinkContext& ctx_;
    } nesting(ctx);
    Operator* previous = InstallOperator(&nesting);
    EXPECT_FALSE(ExecCommand(ctx, 0x01));
    InstallOperator(previous);
    EXPECT_FALSE(nesting.nested);
    // The counter keeps the refusal from the first half, so two refusals in total.
    EXPECT_EQ(ctx.refusedCommands, 2u);
    EXPECT_EQ(ctx.resultCode, LinkResult::NoReply);
}

// The master side closes 100 ms into a 5000 ms reply wait. The exchange must end early with a
// write or read failure, and the operator's yes still starts a second pass, whose frame never
// reaches the closed simulator.
TEST_F(Exchange, DeviceEndVanishingMidExchange)
{
    SimSerialFaults faults;
    faults.silent = true;
    sim.setFaults(faults);
    ctx.attemptCount = 2;
    ctx.replyTimeout = 5000;
    QTimer::singleShot(100, [&] { sim.closeMaster(); });
    op.answer({true, false}); // the retry question still works: one more pass, then stop

    QElapsedTimer wall;
    wall.start();
    EXPECT_FALSE(ExecCommand(ctx, 0x01));
    EXPECT_LT(wall.elapsed(), 4000); // ends without waiting out the reply time-out
    ASSERT_EQ(op.asked.size(), 2);
    for (const AskedMessage& m : op.asked) {
        EXPECT_EQ(m.kind, MsgKind::Retry);
        EXPECT_EQ(m.line1, QStringLiteral("Не виконана команда (0x) 1"));
        EXPECT_TRUE(m.line2 == QStringLiteral("Збій під час операції запису") ||
                    m.line2 == QStringLiteral("Збій під час операції читання"))
            << qPrintable(m.line2);
    }
    EXPECT_TRUE(ctx.resultCode == LinkResult::WriteFailed ||
                ctx.resultCode == LinkResult::ReadFailed);
    EXPECT_EQ(sim.frameCount(), 1);
}

// A negative length, a length of kLinkBufferSize, and ExchangeOnce lengths of 0 or kLinkBufferSize
// + 1 are all refused before anything is sent, and no question is asked.
TEST_F(Exchange, BadCallsFailWithoutSending)
{
    const quint8 data[1] = {0};
    EXPECT_FALSE(ExecCommand(ctx, 0x10, data, -1));
    EXPECT_FALSE(ExecCommand(ctx, 0x10, data, kLinkBufferSize));
    EXPECT_EQ(ctx.resultCode, LinkResult::WriteFailed);
    EXPECT_FALSE(ExchangeOnce(ctx, 0));
    EXPECT_FALSE(ExchangeOnce(ctx, kLinkBufferSize + 1));
    EXPECT_TRUE(op.asked.isEmpty());
    EXPECT_TRUE(sim.receivedBytes().isEmpty());

    // Data without a pointer is no data.
    EXPECT_TRUE(ExecCommand(ctx, 0x02, nullptr, 4));
    EXPECT_EQ(sim.receivedBytes(), bytesOf({0x57, 0xAB, 0x02}));
}

} // namespace
