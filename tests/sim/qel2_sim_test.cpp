// qel2_sim run as a process: the lines it prints, its devices over UDP, its usage errors.

#ifdef QEL2_SIM_PATH

#include "sim/bytes.h"
#include "sim/system.h"
#include "udp_side.h"

#include <QProcess>
#include <QStringList>

#include <cstring>
#include <set>

namespace
{

// MAC of the first device when none is given. Later devices get it with their index added to the
// last byte, as macEndingIn builds it, so the third device ends in 0x5E + 2.
const std::array<quint8, 6> kDefaultMac{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};

// qel2_sim running for one test, answering the test's client; stopped with SIGTERM at the end.
class SimProcess : public ::testing::Test
{
protected:
    // Stops the process even when a test returned early on a failed assertion, so no qel2_sim
    // outlives its test.
    void TearDown() override { stop(); }

    // Starts qel2_sim with args, the system's choice of device port and the client's reply
    // port, and reads the lines it prints until there are count of them.
    void start(QStringList args, int count)
    {
        // The client's port goes out as --reply-port, so the client must already be bound.
        ASSERT_TRUE(client.isOpen());
        // With --device-port 0 the program picks its own port, and the test learns it only from
        // the last printed line.
        args << QStringLiteral("--device-port") << QStringLiteral("0")
             << QStringLiteral("--reply-port") << QString::number(client.port());
        process.start(QStringLiteral(QEL2_SIM_PATH), args);
        ASSERT_TRUE(process.waitForStarted(kDeadlineMs));
        // One deadline for the whole read, in nanoseconds: kDeadlineMs times 1'000'000.
        const qint64 until = SimNowNs() + qint64(kDeadlineMs) * 1'000'000;
        // Takes whole lines while any are buffered, then waits for more output with the time left.
        // Leaves the loop when the program exits, the deadline passes or a wait times out.
        while (lines.size() < count && process.state() == QProcess::Running) {
            while (process.canReadLine() && lines.size() < count)
                lines << QString::fromUtf8(process.readLine()).trimmed();
            const qint64 left = (until - SimNowNs()) / 1'000'000;
            if (lines.size() < count && (left <= 0 || !process.waitForReadyRead(int(left))))
                break;
        }
        // Lines printed just before the program exited can still be buffered after the loop ends.
        while (process.canReadLine() && lines.size() < count)
            lines << QString::fromUtf8(process.readLine()).trimmed();
        // On a short count the program's stderr is shown, which is where its usage errors go.
        ASSERT_EQ(lines.size(), count) << qPrintable(process.readAllStandardError());
        const QStringList last = lines.last().split(QLatin1Char(':'));
        ASSERT_EQ(last.size(), 2) << qPrintable(lines.last());
        port = quint16(last[1].toUInt());
        // toUInt gives 0 for text that is not a number, so a malformed line fails here too.
        ASSERT_NE(port, 0);
    }

    // Ends the program; its exit code.
    int stop()
    {
        if (process.state() == QProcess::NotRunning)
            return process.exitCode();
        process.terminate();
        // Returns -1 when the program outlasted SIGTERM and had to be killed, and -2 when it ended
        // by a signal or crash. A test expecting 0 therefore checks for a clean exit on SIGTERM.
        if (!process.waitForFinished(kDeadlineMs)) {
            process.kill();
            process.waitForFinished(kDeadlineMs);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    // The line the program prints for a device at ip, built with the port that start() parsed.
    QString line(const IpAddress& ip) const
    {
        return AddressText(ip) + QStringLiteral(":%1").arg(port);
    }

    // One request to ip, and its answer, which must come from there.
    QByteArray ask(const IpAddress& ip, const QByteArray& request) const
    {
        // Every device listens on the one parsed port; the address alone picks the device.
        client.send(ip, port, request);
        const std::optional<Received> r = client.receive();
        // No answer gives an empty array, so callers' size checks fail instead of reading past the
        // end.
        if (!r)
            return {};
        // EXPECT rather than ASSERT, so bytes from a wrong sender are still returned for the
        // caller to check.
        EXPECT_EQ(r->from, ip);
        return r->bytes;
    }

    // What the device at ip reports: its version, MAC, name and address.
    struct Seen {
        // Each field keeps its default when the step of see() that fills it got no usable answer.
        int version = -1;
        std::array<quint8, 6> mac{};
        QByteArray name;
        IpAddress ip{};
    };
    // Sends three requests in order, each depending on the one before. The first connect's reply
    // gives the version, in the byte after the NUL that ends the text at offset 34. The second
    // connect's bytes 17 to 22 give the MAC. A read by that MAC gives the name (20 bytes at 35)
    // and the address (4 bytes at 62). A short answer ends it early.
    Seen see(const IpAddress& ip) const
    {
        Seen seen;
        const QByteArray first = ask(ip, FirstConnect());
        const int end = first.indexOf('\0', 34);
        if (end > 0 && end + 1 < first.size())
            seen.version = quint8(first[end + 1]);
        const QByteArray second = ask(ip, SecondConnect());
        if (second.size() < 23)
            return seen;
        std::memcpy(seen.mac.data(), second.constData() + 17, 6);
        const QByteArray block = ask(ip, ReadConfig(seen.mac));
        if (block.size() < kSimDatagramSize)
            return seen;
        seen.name = block.mid(35, 20);
        // Cut at the first NUL, or kept at all 20 bytes when the name fills the field.
        seen.name.truncate(seen.name.indexOf('\0') < 0 ? 20 : seen.name.indexOf('\0'));
        std::memcpy(seen.ip.data(), block.constData() + 62, 4);
        return seen;
    }

    UdpClient client;
    QProcess process;
    QStringList lines;
    quint16 port = 0;
};

// quint8 keeps only the low byte of last, so values past 255 wrap.
std::array<quint8, 6> macEndingIn(int last)
{
    std::array<quint8, 6> mac = kDefaultMac;
    mac[5] = quint8(last);
    return mac;
}

TEST_F(SimProcess, OneDeviceOnBothSidesPrintsThePseudoTerminalThenTheAddress)
{
    // Both links on one device: the pseudo-terminal path comes first, then the UDP address, which
    // defaults to 127.0.0.2.
    start({QStringLiteral("--serial"), QStringLiteral("--udp")}, 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("/dev/"))) << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], line({{127, 0, 0, 2}}));
    EXPECT_EQ(stop(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << "more lines";
}

TEST_F(SimProcess, ThreeDevicesEachWithItsOwnData)
{
    const IpAddress a{{127, 0, 0, 2}}, b{{127, 0, 0, 4}}, c{{127, 0, 0, 5}};
    // An option after a --udp sets that device: --mac sets b, and --name and --version set c. The
    // leading --name names a, and names b with its position appended ("Stand 2"). c, the third
    // device, gets the default MAC plus 2. Devices without --version report 39.
    start(QStringLiteral("--name Stand --udp 127.0.0.2 --udp 127.0.0.4 --mac 02:00:00:00:00:44 "
                         "--udp 127.0.0.5 --name Boiler --version 41")
              .split(QLatin1Char(' ')),
          3);
    EXPECT_EQ(lines, (QStringList{line(a), line(b), line(c)}));

    struct Want {
        IpAddress ip;
        int version;
        std::array<quint8, 6> mac;
        QByteArray name;
    };
    for (const Want& w : {Want{a, 39, kDefaultMac, "Stand"},
                          Want{b, 39, {{0x02, 0x00, 0x00, 0x00, 0x00, 0x44}}, "Stand 2"},
                          Want{c, 41, macEndingIn(0x5E + 2), "Boiler"}}) {
        SCOPED_TRACE(qPrintable(AddressText(w.ip)));
        const Seen seen = see(w.ip);
        EXPECT_EQ(seen.version, w.version);
        EXPECT_EQ(seen.mac, w.mac);
        EXPECT_EQ(seen.name, w.name);
        EXPECT_EQ(seen.ip, w.ip);
    }

    // A broadcast first connect is answered by all three, each with its own version: 41 from c, 39
    // from the others.
    client.send(kSimLoopbackBroadcast, port, FirstConnect());
    std::set<IpAddress> from;
    for (const Received& r : client.receiveMany(3)) {
        EXPECT_TRUE(IsFirstConnectReply(r.bytes, r.from == c ? 41 : 39));
        from.insert(r.from);
    }
    EXPECT_EQ(from, (std::set<IpAddress>{a, b, c}));
    EXPECT_EQ(stop(), 0);
}

TEST_F(SimProcess, FiftyDevices)
{
    QStringList args{QStringLiteral("--name"), QStringLiteral("Name of twenty bytes")};
    for (int i = 0; i < 50; ++i)
        args << QStringLiteral("--udp") << QStringLiteral("127.0.0.%1").arg(2 + i);
    start(args, 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lines[i], line({{127, 0, 0, quint8(2 + i)}}));

    client.send(kSimLoopbackBroadcast, port, SecondConnect());
    std::set<IpAddress> from;
    for (const Received& r : client.receiveMany(50)) {
        const int index = r.from[3] - 2;
        EXPECT_EQ(r.bytes.mid(17, 6), SimBytes(macEndingIn(0x5E + index))) << index;
        from.insert(r.from);
    }
    EXPECT_EQ(from.size(), 50u);

    // The name of the twelfth, cut to keep its number within 20 bytes.
    EXPECT_EQ(see({{127, 0, 0, 13}}).name, QByteArray("Name of twenty by 12"));
    EXPECT_EQ(stop(), 0);
}

TEST_F(SimProcess, ADroppedFieldIsThatDevicesOnly)
{
    const IpAddress a{{127, 0, 0, 2}}, b{{127, 0, 0, 3}};
    // A bare --udp takes the next address in turn from 127.0.0.2. The --drop-field after the
    // second one applies to that device only. --restart-ms 0 lets the next request follow a write
    // at once.
    start(
        QStringLiteral("--udp --udp --drop-field box_name --restart-ms 0").split(QLatin1Char(' ')),
        2);
    for (const IpAddress& ip : {a, b}) {
        const Seen seen = see(ip);
        QByteArray block = ask(ip, ReadConfig(seen.mac));
        ASSERT_EQ(block.size(), kSimDatagramSize);
        // The name field: 20 bytes from offset 35, NUL-padded.
        block.replace(35, 20, QByteArray("Renamed").leftJustified(20, '\0'));
        // Both devices acknowledge with a full datagram, even the one that drops the name.
        EXPECT_EQ(ask(ip, WriteConfig(block)).size(), kSimDatagramSize); // acknowledged
    }
    EXPECT_EQ(see(a).name, QByteArray("Renamed"));
    // b ignored the new name and keeps its generated one, "2".
    EXPECT_EQ(see(b).name, QByteArray("2"));
}

// Boxes of a factory fleet share one address: a broadcast read by MAC is answered by that box
// alone, a write carrying a MAC changes that box alone, which answers nothing while it restarts
// and then answers at its new address.
TEST_F(SimProcess, AFleetIsToldApartByMac)
{
    const IpAddress shared{{127, 0, 0, 2}}, moved{{127, 0, 0, 9}};
    start(QStringLiteral("--fleet 3 --udp 127.0.0.2 --restart-ms 400").split(QLatin1Char(' ')), 3);
    for (const QString& l : lines)
        EXPECT_EQ(l, line(shared));
    // The replies to a broadcast read of this box's MAC within timeoutMs.
    auto readBroadcast = [&](int box, int timeoutMs) {
        // Asks for two replies so that a second box answering the same MAC would be counted.
        client.send(kSimLoopbackBroadcast, port, ReadConfig(macEndingIn(0x5E + box)));
        return client.receiveMany(2, timeoutMs);
    };
    for (int box = 0; box < 3; ++box) {
        const std::vector<Received> r = readBroadcast(box, 300);
        ASSERT_EQ(r.size(), 1u) << box;
        EXPECT_EQ(r[0].from, shared);
    }
    QByteArray block = readBroadcast(1, 300).at(0).bytes;
    // Offset 62 holds the address; these are the bytes of moved.
    block.replace(62, 4, QByteArray("\x7F\x00\x00\x09", 4));
    block = WriteConfig(block);
    const QByteArray mac = SimBytes(macEndingIn(0x5E + 1));
    // After WriteConfig builds the write, bytes 17 to 22 carry box 1's MAC, which picks the box.
    block.replace(17, 6, mac);
    client.send(kSimLoopbackBroadcast, port, block);
    EXPECT_EQ(client.receiveMany(2, 300).size(), 1u) << "one box took the write";
    // 150 ms falls within the 400 ms restart.
    EXPECT_TRUE(readBroadcast(1, 150).empty()) << "silent while it restarts";
    std::vector<Received> after;
    const qint64 until = SimNowNs() + qint64(kDeadlineMs) * 1'000'000;
    // Polls in rounds of 100 ms until box 1 answers or the deadline passes.
    while (after.empty() && SimNowNs() < until)
        after = readBroadcast(1, 100);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].from, moved);
    for (int box : {0, 2}) {
        const std::vector<Received> r = readBroadcast(box, 300);
        ASSERT_EQ(r.size(), 1u) << box;
        // Boxes 0 and 2 still report the shared address at offset 62.
        EXPECT_EQ(r[0].bytes.mid(62, 4), QByteArray("\x7F\x00\x00\x02", 4)) << box;
    }
    EXPECT_EQ(stop(), 0);
}

TEST(SimProcessUsage, RefusedCommandLines)
{
    struct Case {
        const char* args;
        const char* named; // what the error names
    };
    for (const Case& c :
         {Case{"--udp 127.0.0.2 --udp 127.0.0.2", "two devices on one address"},
          Case{"--udp 127.0.0.3 --udp 127.0.0.2 --udp", "127.0.0.3"},
          Case{"--udp 127.255.255.255", "127.255.255.255"}, Case{"--udp 10.0.0.2", "10.0.0.2"},
          Case{"--udp 127.255.255.254 --udp", "127.255.255.255"},
          Case{"--udp --drop-field port3.rate", "port3.rate"},
          Case{"--fleet 2 --udp --udp", "one --udp address"},
          Case{"--fleet 2 --serial --udp", "without --serial"},
          Case{"--fleet 0 --udp", "fleet size"}, Case{"--udp --restart-ms 70000", "70000"}}) {
        SCOPED_TRACE(c.args);
        QProcess p;
        p.start(QStringLiteral(QEL2_SIM_PATH), QString::fromLatin1(c.args).split(QLatin1Char(' ')));
        // Each refused command line must end the program by itself within the deadline, with exit
        // code 2 and nothing on stdout.
        ASSERT_TRUE(p.waitForFinished(kDeadlineMs));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(p.readAllStandardError().contains(c.named));
    }
}

} // namespace

#endif
