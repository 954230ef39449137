// The Ethernet link against the simulated device on a loopback address: the connection, the
// exchange's attempts and results, stale and duplicated replies, datagrams from other hosts,
// an abonent at a broadcast address, and writes that follow the device to a new address.

#include "link/ethr_conffun.h"

#include "config/program.h"
#include "sim/datagrams.h"
#include "support/qt_printers.h"
#include "support/scripted_operator.h"
#include "support/sim_udp.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

const QString kNoReply = QStringLiteral("Ethernet. Перевищено час отримання відповіді на запит");
const QString kWrongLength = QStringLiteral("Ethernet. Неправильна довжина відповіді на запит");
const QString kFirstFailed = QStringLiteral("Не виконана перша команда з'єднання з пристроєм.");
const std::array<quint8, 6> kMac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

class EthernetLink : public SimUdpTest
{
protected:
    void SetUp() override
    {
        SimUdpTest::SetUp();
        if (HasFatalFailure())
            return;
        SimDeviceState state = sim.state();
        state.mac = kMac;
        state.name = "Stand 1";
        state.params.ip = {127, 0, 0, 2};
        state.params.ports[0].rate = 57600;
        state.params.ports[1].regim = 1;
        state.params.ports[1].remoteIp = {127, 0, 0, 1};
        state.params.ports[1].remotePort = 5000;
        state.saved = state.params;
        sim.setState(state);
        aim(ctx);
    }
    void TearDown() override
    {
        ReleaseLink(ctx);
        SimUdpTest::TearDown();
    }

    QList<SimRequest> requests() const
    {
        QList<SimRequest> out;
        for (const SimDatagram& d : sim.requests())
            out << d.request;
        return out;
    }
    void faults(const std::function<void(SimUdpFaults&)>& set)
    {
        SimUdpFaults f;
        set(f);
        sim.setFaults(f);
    }

    LinkContext ctx;
    ScriptedOperator op;
};

TEST_F(EthernetLink, ConnectChecksTheDeviceAndReadsItsConfiguration)
{
    ASSERT_TRUE(ConnectEthernet(ctx, kDeviceAddress));
    EXPECT_TRUE(op.asked.isEmpty());
    EXPECT_EQ(requests(), QList<SimRequest>({SimRequest::FirstConnect, SimRequest::SecondConnect,
                                             SimRequest::ReadConfig}));
    EXPECT_EQ(sim.requests()[2].bytes.mid(17, 6),
              QByteArray(reinterpret_cast<const char*>(kMac.data()), 6))
        << "the read names the device by its MAC";
    EXPECT_EQ(ctx.deviceMac, kMac);
    const DeviceConfig& r = ctx.deviceRecord;
    EXPECT_EQ(r.box_vers, kSupportedVersion);
    EXPECT_EQ(r.Mac_addres, kMac);
    EXPECT_EQ(BoxName(r), "Stand 1");
    EXPECT_EQ(r.net.ip_adr, IpAddress({127, 0, 0, 2}));
    EXPECT_EQ(quint32(r.ports[0].rate), 57600u);
    EXPECT_EQ(r.ports[1].regim, 1);
    EXPECT_EQ(r.ports[1].remote_ip_adr, IpAddress({127, 0, 0, 1}));
    EXPECT_EQ(quint16(r.ports[1].remote_port), 5000);
    EXPECT_NE(ctx.sendSocket, nullptr) << "the link stays open";
    EXPECT_EQ(ctx.replyTimeout, 50 * 1000) << "the Ethernet reply time-out, in microseconds";
}

// What the device does wrong, what the operator is told, and that the sockets are closed
// again: every failed connection ends with the link gone.
TEST_F(EthernetLink, AConnectionThatFailsIsToldAndClosed)
{
    struct Case {
        const char* name;
        std::function<void(SimUdpFaults&)> fault;
        quint8 version;
        MsgKind kind;
        QString line1, line2;
        int requestsSent;
    };
    const QString macText = QStringLiteral("00:1A:2B:3C:4D:5E");
    const Case cases[] = {
        {"Silent", [](SimUdpFaults& f) { f.silent = true; }, 39, MsgKind::Retry, kFirstFailed,
         kNoReply, 2},
        {"ShortReply", [](SimUdpFaults& f) { f.replySize = 284; }, 39, MsgKind::Retry, kFirstFailed,
         kWrongLength, 2},
        {"LongReply", [](SimUdpFaults& f) { f.replySize = 286; }, 39, MsgKind::Retry, kFirstFailed,
         kWrongLength, 2},
        {"AnotherVersion", [](SimUdpFaults&) {}, 40, MsgKind::Notice,
         "Версія пристрою 40. MAC_адр. " + macText, "Програма обслуговує пристрої QEL_2 версією 39",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setVersion(c.version);
        faults(c.fault);
        sim.clearLog();
        op.asked.clear();
        aim(ctx);
        EXPECT_FALSE(ConnectEthernet(ctx, kDeviceAddress));
        ASSERT_EQ(op.asked.size(), 1);
        EXPECT_EQ(op.asked[0].kind, c.kind);
        EXPECT_EQ(op.asked[0].line1, c.line1);
        EXPECT_EQ(op.asked[0].line2, c.line2);
        EXPECT_EQ(sim.requestCount(), c.requestsSent) << "two attempts, or both commands";
        EXPECT_EQ(ctx.sendSocket, nullptr);
        EXPECT_EQ(ctx.receiveSocket, nullptr);
    }
}

// "Так" to the retry question sends the command again with all its attempts.
TEST_F(EthernetLink, YesToTheRetryQuestionTriesAgain)
{
    faults([](SimUdpFaults& f) { f.silent = true; });
    op.answer({true, false});
    EXPECT_FALSE(ConnectEthernet(ctx, kDeviceAddress));
    EXPECT_EQ(op.asked.size(), 2);
    EXPECT_EQ(sim.requestCount(), 4);
}

// A reply that comes after its attempt has given up is dropped before the next request: with
// every reply late the connection fails rather than taking one for the next request's. With a
// wait long enough the same device connects.
TEST_F(EthernetLink, LateRepliesAreNotTakenForTheNextRequests)
{
    faults([](SimUdpFaults& f) { f.replyDelayMs = 80; }); // beyond the 50 ms wait
    EXPECT_FALSE(ConnectEthernet(ctx, kDeviceAddress));
    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].line2, kNoReply);
    EXPECT_EQ(requests(), QList<SimRequest>({SimRequest::FirstConnect, SimRequest::FirstConnect}))
        << "both attempts of the first command, and nothing after";

    // The late replies of the failed connection are all out before the next one begins.
    QElapsedTimer clock;
    clock.start();
    const auto allReplied = [&] {
        for (const SimDatagram& d : sim.requests()) {
            if (d.repliedNs == 0)
                return false;
        }
        return true;
    };
    while (!allReplied() && clock.elapsed() < 5000)
        QThread::msleep(5);
    ASSERT_TRUE(allReplied());

    op.asked.clear();
    Program().ethTimeout = 400;
    aim(ctx);
    ASSERT_TRUE(ConnectEthernet(ctx, kDeviceAddress));
    EXPECT_TRUE(op.asked.isEmpty());
    EXPECT_EQ(ctx.deviceMac, kMac);
    EXPECT_EQ(BoxName(ctx.deviceRecord), "Stand 1");
}

// Datagrams already waiting when a request goes out (stale or duplicated replies) are dropped:
// the answer is the device's reply to this request.
TEST_F(EthernetLink, DatagramsWaitingBeforeARequestAreNotItsAnswer)
{
    ASSERT_TRUE(ConnectEthernet(ctx, kDeviceAddress));
    const ConfigBlock reported = ctx.configBlock;
    QUdpSocket stale;
    const QByteArray junk(kDatagramSize, char(0x5A));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(stale.writeDatagram(junk, QHostAddress(QStringLiteral("127.0.0.1")), replyPort),
                  kDatagramSize);
    }
    ASSERT_TRUE(ctx.receiveSocket->hasPendingDatagrams());
    ASSERT_TRUE(ReadConfigEth(ctx));
    EXPECT_EQ(ctx.configBlock, reported);
    EXPECT_EQ(ctx.deviceMac, kMac);
}

// Replies that come from another address than the one the request went to are not the
// device's: the connection fails when the wait is over, and the operator learns why.
TEST_F(EthernetLink, AReplyFromAnotherAddressIsDropped)
{
    faults([](SimUdpFaults& f) { f.replyFrom = {127, 0, 0, 3}; });
    Program().ethTimeout = 1000; // the reply surely comes within the wait
    ctx.attemptCount = 1;
    EXPECT_FALSE(ConnectEthernet(ctx, kDeviceAddress));
    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].line1, kFirstFailed);
    EXPECT_EQ(op.asked[0].line2, kNoReply + "; відкинуто 1 датаграму: 127.0.0.3 — чужа адреса");
    ASSERT_EQ(sim.requests().size(), 1);
    EXPECT_TRUE(sim.requests()[0].answered);
}

// The failure text after a UDP wait: the datagrams dropped meanwhile are named after a
// time-out only, with the senders the exchange kept and the number in the word's right form.
TEST(DroppedDatagramsText, NamedAfterATimeOut)
{
    const QHostAddress a(QStringLiteral("127.0.0.9"));
    const QHostAddress b(QStringLiteral("127.0.0.2"));
    const QString strange = QStringLiteral("чужа адреса");
    const QString command = QStringLiteral("інша команда (0x4)");
    const auto text = [](LinkResult result, int count, const QList<DroppedDatagram>& kept) {
        LinkContext ctx;
        InitLinkContext(ctx);
        ctx.resultCode = result;
        ctx.droppedCount = count;
        ctx.dropped = kept;
        return ResultText(ctx);
    };
    EXPECT_EQ(text(LinkResult::UdpTimeout, 0, {}), kNoReply);
    EXPECT_EQ(text(LinkResult::UdpWrongLength, 1, {{a, strange, 1}}), kWrongLength);
    EXPECT_EQ(text(LinkResult::UdpTimeout, 3, {{a, strange, 2}, {b, command, 1}}),
              kNoReply + "; відкинуто 3 датаграми: 127.0.0.9 — чужа адреса (×2); 127.0.0.2 — "
                         "інша команда (0x4)");
    EXPECT_EQ(text(LinkResult::UdpTimeout, 104, {{a, strange, 100}, {b, command, 1}}),
              kNoReply + "; відкинуто 104 датаграми: 127.0.0.9 — чужа адреса (×100); 127.0.0.2 — "
                         "інша команда (0x4); та інші");

    const struct {
        int count;
        const char* words;
    } forms[] = {
        {1, "1 датаграму"},    {2, "2 датаграми"},    {4, "4 датаграми"},
        {5, "5 датаграм"},     {11, "11 датаграм"},   {12, "12 датаграм"},
        {14, "14 датаграм"},   {21, "21 датаграму"},  {22, "22 датаграми"},
        {111, "111 датаграм"}, {112, "112 датаграм"}, {1001, "1001 датаграму"},
    };
    for (const auto& f : forms) {
        const QString got = text(LinkResult::UdpTimeout, f.count, {{a, strange, f.count}});
        EXPECT_TRUE(got.startsWith(kNoReply + "; відкинуто " + QString::fromUtf8(f.words) + ": "))
            << got.toStdString();
    }
}

QByteArray bytesOf(const ConfigBlock& block)
{
    return QByteArray(reinterpret_cast<const char*>(block.data()), kDatagramSize);
}

// Another host on the loopback network: from its own address it sends the link's reply port
// the datagrams given, one after the other and round again, every millisecond. Its timer runs
// in the test's thread: the exchange handles events while it waits, so it fires meanwhile.
class Stranger
{
public:
    Stranger(const QHostAddress& from, quint16 replyPort, QList<QByteArray> datagrams)
        : replyPort_(replyPort), datagrams_(std::move(datagrams))
    {
        bound_ = socket_.bind(from, 0);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const QByteArray& d = datagrams_[sent % datagrams_.size()];
            if (socket_.writeDatagram(d, QHostAddress(QHostAddress::LocalHost), replyPort_) ==
                d.size())
                ++sent;
        });
    }
    bool start()
    {
        if (!bound_ || datagrams_.isEmpty())
            return false;
        timer_.start(1);
        return true;
    }

    int sent = 0;

private:
    quint16 replyPort_;
    QList<QByteArray> datagrams_;
    QUdpSocket socket_;
    QTimer timer_;
    bool bound_ = false;
};

// The device's replies against datagrams from elsewhere: another host answering every
// request with its own configuration ("'EVIL twin"), a late reply from the device to another
// command, a stray datagram of another size. Only the device's reply to the request is taken,
// and the link ends up with the device's configuration, or fails when the device is silent
// and names what it dropped. An abonent at the loopback broadcast address, with two devices
// answering, goes on with the one that answered first.
TEST_F(EthernetLink, OnlyTheDevicesReplyToTheRequestIsTaken)
{
    SimDeviceState evil;
    evil.mac = {0x66, 0x66, 0x66, 0x66, 0x66, 0x66};
    evil.name = "'EVIL twin";
    evil.params.ip = {127, 0, 0, 9};
    const auto evilAnswer = [&](const ConfigBlock& request) {
        return SimAnswerDatagram(evil, bytesOf(request)).reply;
    };
    const QList<QByteArray> evilReplies = {evilAnswer(FirstConnectRequest()),
                                           evilAnswer(SecondConnectRequest()),
                                           evilAnswer(ReadConfigRequest(evil.mac))};
    for (const QByteArray& r : evilReplies)
        ASSERT_EQ(r.size(), kDatagramSize);
    SimDeviceState self = sim.state();
    const QByteArray lateConnectReply =
        SimAnswerDatagram(self, bytesOf(FirstConnectRequest())).reply;
    const QHostAddress stranger(QStringLiteral("127.0.0.9"));
    const QHostAddress device(QStringLiteral("127.0.0.2"));

    SimUdpFaults slow; // the device's replies come after the stranger's first datagrams
    slow.replyDelayMs = 100;
    SimUdpFaults silent;
    silent.silent = true;
    SimUdpFaults highBit;
    highBit.commandHighBit = true;

    struct Case {
        const char* name;
        SimUdpFaults faults;
        QHostAddress strangerFrom; // null: nobody else sends
        QList<QByteArray> strangerSends;
        bool onlyDuringRead; // the stranger starts after the connection; the read is repeated
        bool broadcast;      // the abonent is 127.255.255.255, and a second device takes it too
        bool connects;
    };
    const QByteArray stray(100, char(0x5A));
    const Case cases[] = {
        {"AStrangerAnswersForAnAbsentDevice", silent, stranger, evilReplies, false, false, false},
        {"AStrangerRacesTheDevice", slow, stranger, evilReplies, false, false, true},
        {"ALateConnectionReplyDuringARead", slow, device, {lateConnectReply}, true, false, true},
        {"AStrayDatagramOfAnotherSize", slow, stranger, {stray}, false, false, true},
        {"RepliesWithTheHighBitOfTheCommand", highBit, {}, {}, false, false, true},
        {"ABroadcastAbonentWithTwoDevices", {}, {}, {}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setFaults({});
        sim.clearLog();
        op.asked.clear();
        ReleaseLink(ctx);
        aim(ctx);
        // Long enough for every reply of a device; the silent one is waited for briefly.
        Program().ethTimeout = c.connects ? 5000 : 300;

        SimUdpDevice other;
        if (c.broadcast) {
            SimDeviceState state = other.state();
            state.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};
            state.name = "Stand 2";
            state.params.ip = {127, 0, 0, 3};
            other.setState(state);
            ASSERT_TRUE(other.setAddress({127, 0, 0, 3}));
            ASSERT_TRUE(other.setDevicePort(sim.devicePort()));
            other.setReplyPort(replyPort);
            QString error;
            ASSERT_TRUE(other.start(&error)) << error.toStdString();
        }
        std::unique_ptr<Stranger> strange;
        if (!c.strangerFrom.isNull())
            strange = std::make_unique<Stranger>(c.strangerFrom, replyPort, c.strangerSends);

        const IpAddress abonent = c.broadcast ? IpAddress{127, 255, 255, 255} : kDeviceAddress;
        int reads = 1;
        if (c.onlyDuringRead) {
            ASSERT_TRUE(ConnectEthernet(ctx, abonent));
            ASSERT_TRUE(strange->start());
            sim.setFaults(c.faults);
            ASSERT_TRUE(ReadConfigEth(ctx));
            reads = 2;
        } else {
            ASSERT_TRUE(!strange || strange->start());
            sim.setFaults(c.faults);
            EXPECT_EQ(ConnectEthernet(ctx, abonent), c.connects);
        }
        if (strange) {
            EXPECT_GT(strange->sent, 0) << "the stranger sent during the exchange";
            strange.reset();
        }

        if (!c.connects) {
            ASSERT_EQ(op.asked.size(), 1);
            EXPECT_EQ(op.asked[0].line1, kFirstFailed);
            const QString& why = op.asked[0].line2;
            EXPECT_TRUE(why.startsWith(kNoReply + "; відкинуто ")) << why.toStdString();
            EXPECT_TRUE(why.contains(QStringLiteral("127.0.0.9 — чужа адреса (×")))
                << why.toStdString();
            EXPECT_GT(ctx.droppedCount, 1);
            EXPECT_EQ(ctx.sendSocket, nullptr);
            continue;
        }
        EXPECT_TRUE(op.asked.isEmpty()) << op.asked.value(0).line2.toStdString();
        // The device the link went on with: the one at its address, whose MAC and name it
        // has, and which had every request after the first.
        const bool second = ctx.deviceAddress == QHostAddress(QStringLiteral("127.0.0.3"));
        ASSERT_TRUE(second ? c.broadcast : ctx.deviceAddress == device)
            << ctx.deviceAddress.toString().toStdString();
        SimUdpDevice& chosen = second ? other : sim;
        EXPECT_EQ(ctx.deviceMac, chosen.state().mac);
        EXPECT_EQ(ctx.deviceRecord.Mac_addres, chosen.state().mac);
        EXPECT_EQ(BoxName(ctx.deviceRecord), QString::fromLatin1(chosen.state().name));
        QList<SimRequest> got;
        for (const SimDatagram& d : chosen.requests())
            got << d.request;
        QList<SimRequest> expected = {SimRequest::FirstConnect, SimRequest::SecondConnect};
        for (int i = 0; i < reads; ++i)
            expected << SimRequest::ReadConfig;
        EXPECT_EQ(got, expected);
        if (c.broadcast) {
            // The first request was the broadcast, every later one went to the device alone;
            // the other device took the broadcast only (its thread may log it after the link
            // is done).
            const QList<SimDatagram> log = chosen.requests();
            for (int i = 0; i < log.size(); ++i)
                EXPECT_EQ(log[i].broadcast, i == 0) << i;
            SimUdpDevice& passed = second ? sim : other;
            ASSERT_TRUE(passed.waitForRequests(1, 5000));
            ASSERT_EQ(passed.requestCount(), 1);
            EXPECT_TRUE(passed.requests()[0].broadcast);
        }
    }
}

// A write with a new address: the device moves there and the link follows it, reading the
// configuration from the new address. The bytes the record has no field for go back exactly
// as the device reported them.
TEST_F(EthernetLink, AWriteWithANewAddressFollowsTheDevice)
{
    ASSERT_TRUE(ConnectEthernet(ctx, kDeviceAddress));
    const ConfigBlock reported = ctx.configBlock;
    DeviceConfig record = ctx.deviceRecord;
    record.net.ip_adr = {127, 0, 0, 9};
    record.ports[1].rate = 115200;
    sim.clearLog();

    bool answered = false;
    ASSERT_TRUE(WriteConfigEth(ctx, record, &answered));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(op.asked.isEmpty()) << "the write's result is the caller's to tell";
    EXPECT_EQ(sim.address(), IpAddress({127, 0, 0, 9}));
    EXPECT_EQ(ctx.deviceAddress, QHostAddress(QStringLiteral("127.0.0.9")));
    EXPECT_EQ(requests(), QList<SimRequest>({SimRequest::WriteConfig, SimRequest::FirstConnect,
                                             SimRequest::SecondConnect, SimRequest::ReadConfig}));
    EXPECT_EQ(ctx.deviceRecord.net.ip_adr, IpAddress({127, 0, 0, 9}));
    EXPECT_EQ(quint32(ctx.deviceRecord.ports[1].rate), 115200u) << "read from the new address";

    ConfigBlock expected = reported;
    RecordToBlock(expected, record);
    expected[16] = 0x01;
    const quint8 key[] = {0x70, 0x8B, 0xCD, 0x58, 0xA9, 0x36};
    std::copy(std::begin(key), std::end(key), expected.begin() + 23);
    EXPECT_EQ(sim.lastWrite(),
              QByteArray(reinterpret_cast<const char*>(expected.data()), kDatagramSize));
}

TEST_F(EthernetLink, AWriteWithTheSameAddressReadsAgain)
{
    ASSERT_TRUE(ConnectEthernet(ctx, kDeviceAddress));
    DeviceConfig record = ctx.deviceRecord;
    record.ports[0].timeout = 33;
    sim.clearLog();
    ASSERT_TRUE(WriteConfigEth(ctx, record));
    EXPECT_EQ(requests(), QList<SimRequest>({SimRequest::WriteConfig, SimRequest::ReadConfig}));
    EXPECT_EQ(quint32(ctx.deviceRecord.ports[0].timeout), 33u);
    EXPECT_EQ(sim.state().saved.ports[0].timeout, 33u);
}

// A write the device does not answer is not reported as written; the link then tries to read
// the configuration back, and with the device still silent it fails.
TEST_F(EthernetLink, AWriteWithoutAnAnswerIsNotReportedAsWritten)
{
    ASSERT_TRUE(ConnectEthernet(ctx, kDeviceAddress));
    faults([](SimUdpFaults& f) { f.silent = true; });
    bool answered = true;
    EXPECT_FALSE(WriteConfigEth(ctx, ctx.deviceRecord, &answered));
    EXPECT_FALSE(answered);
    QStringList told;
    for (const AskedMessage& m : op.asked)
        told << m.line1;
    EXPECT_EQ(told, QStringList({"Не виконано запис конфігурації в пристрій",
                                 "Не виконано читання конфігурації пристрою"}));
}

// The reply port is held by another program: the bind message names the port, and nothing is
// sent.
TEST_F(EthernetLink, AReplyPortInUseIsNamed)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, replyPort));
    EXPECT_FALSE(ConnectEthernet(ctx, kDeviceAddress));
    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].kind, MsgKind::Notice);
    EXPECT_EQ(op.asked[0].line1, "Помилка bind socket ");
    EXPECT_TRUE(op.asked[0].line2.startsWith("Error = ")) << op.asked[0].line2.toStdString();
    EXPECT_TRUE(op.asked[0].line2.contains(QString::number(replyPort)));
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(ctx.sendSocket, nullptr);
}

// A broadcast address is sent to as a broadcast (the loopback network's own here): the send
// succeeds, and with no device answering there the wait runs out.
TEST_F(EthernetLink, ABroadcastAddressIsSentTo)
{
    // An abonent at the broadcast address: the requests go out as broadcasts and the device,
    // which takes those, is connected to and read.
    ASSERT_TRUE(ConnectEthernet(ctx, {127, 255, 255, 255}));
    EXPECT_TRUE(op.asked.isEmpty());
    EXPECT_EQ(ctx.deviceMac, kMac);
    EXPECT_EQ(BoxName(ctx.deviceRecord), "Stand 1");
    ASSERT_FALSE(sim.requests().isEmpty());
    EXPECT_TRUE(sim.requests().first().broadcast);
}

} // namespace
