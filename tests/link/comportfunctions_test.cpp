/*
 * Tests how COM numbers become device paths, how a port is opened with its line settings, why
 * opens fail and what the failure says, when a port counts as present, and the error-state
 * helpers. Every case runs against the simulated serial line that SimComTest sets up for COM 7.
 * The fixture's open helper fixes every argument except the line settings and the error record.
 * Where a ComPortMap is read once from the settings file, each lookup through it is checked
 * against the single-number form, which reads the file afresh.
 */
#include "link/comportfunctions.h"

#include "line_probe.h"
#include "support/file_bytes.h"
#include "support/sim_com.h"

#include <QFile>

#include <gtest/gtest.h>

namespace
{

// The COM number whose device is the simulator's slave end; cases that expect the simulated device
// use it.
constexpr int kSimCom = 7;

class ComPort : public SimComTest
{
protected:
    ComPort() : SimComTest(kSimCom) {}

    // Only rate, data bits, parity, stop bits and the error record vary; the trailing arguments
    // stay fixed, so each open also checks that the read buffer size comes out as 1000.
    std::unique_ptr<QSerialPort> open(qint32 rate = 9600, int bits = 8, int parity = 0,
                                      int stop = 0, ComOpenError* error = nullptr)
    {
        return OpenComPort(kSimCom, rate, bits, parity, stop, 1000, 1000, true, false, error);
    }
};

TEST_F(ComPort, DevicesOfComNumbers)
{
    // Keys match without regard to case and blanks, the first one wins, an empty entry maps
    // nothing, and entries for numbers outside 1..255 count for nothing.
    PutFile(program.settingsPath(), "[COM_PORTS]\r\nCOM7=" + QFile::encodeName(sim.slavePath()) +
                                        "\r\n com3 = /dev/custom/line \r\nCOM3=/dev/shadowed\r\n"
                                        "COM200=/dev/mapped-high\r\nCOM1=\r\n"
                                        "COM0=/dev/zero\r\nCOM256=/dev/too-far\r\n");
    // Read once here. The later rewrite of the file shows this map keeps what the file held at
    // this point.
    const ComPortMap map = ComPortMap::load(program.settingsPath());
    struct Case {
        int n;
        QString device;
    };
    // Default ranges from these rows: 1..32 give /dev/ttyS(n-1), 33..64 give /dev/ttyUSB(n-33),
    // 65..96 give /dev/ttyACM(n-65), and 97..255 give nothing unless mapped. For example, 33 gives
    // /dev/ttyUSB0. The empty COM1 entry leaves 1 at /dev/ttyS0, and the padded " com3 " entry
    // beats the later COM3.
    const Case cases[] = {
        {1, "/dev/ttyS0"},
        {2, "/dev/ttyS1"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"},
        {96, "/dev/ttyACM31"},
        {97, ""},
        {255, ""},
        {0, ""},
        {256, ""},
        {-1, ""},
        {3, "/dev/custom/line"},
        {200, "/dev/mapped-high"},
        {kSimCom, sim.slavePath()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComPortDevice(c.n), c.device) << c.n;
        // Each number must give the same device whether the file is read per lookup or the map is
        // read once.
        EXPECT_EQ(ComPortDevice(c.n, map), c.device) << c.n << ", map read once";
    }
    for (int outside : {0, 256})
        EXPECT_EQ(map.device(outside), QString()) << outside << " is no COM number";

    // The map is what the file held when it was read; the single lookups read it afresh.
    PutFile(program.settingsPath(), "[COM_PORTS]\r\nCOM3=/dev/later\r\n");
    // Still the first file's COM3 entry, although the file now says /dev/later.
    EXPECT_EQ(ComPortDevice(3, map), QStringLiteral("/dev/custom/line"));
    EXPECT_EQ(ComPortDevice(3), QStringLiteral("/dev/later"));
    // A default map, a load with an empty path and a load from a missing file all map nothing, so
    // COM3 falls back to the default /dev/ttyS2.
    for (const ComPortMap& none :
         {ComPortMap(), ComPortMap::load(QString()), ComPortMap::load(program.path() + "/none")})
        EXPECT_EQ(ComPortDevice(3, none), QStringLiteral("/dev/ttyS2"));
}

TEST_F(ComPort, OpenLimitsTheLineSettings)
{
    // Rate and stop bits as the driver holds them after the open; data bits as the port
    // reports them (a pseudo-terminal always carries 8 data bits and no parity, and refuses
    // 6 or 7 data bits and parity outright).
    struct Case {
        qint32 rate;
        int bits, stop;
        long wantRate;
        int wantBits;
        bool wantTwoStop;
    };
    // Rates below 110, and negative rates, become 110; rates above 256000 become 256000. Nine data
    // bits become 8. Stop code 2 gives two stop bits, while codes 4 and -1 give one.
    const Case cases[] = {
        {9600, 8, 0, 9600, 8, false},     {50, 8, 0, 110, 8, false},
        {109, 8, 0, 110, 8, false},       {110, 8, 0, 110, 8, false},
        {256000, 8, 0, 256000, 8, false}, {300000, 8, 0, 256000, 8, false},
        {-5, 8, 0, 110, 8, false},        {115200, 9, 0, 115200, 8, false},
        {9600, 5, 0, 9600, 5, false},     {9600, 8, 2, 9600, 8, true},
        {9600, 8, 4, 9600, 8, false},     {9600, 8, -1, 9600, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rate " << c.rate << " bits " << c.bits << " stop " << c.stop);
        ComOpenError error;
        auto port = open(c.rate, c.bits, 0, c.stop, &error);
        ASSERT_TRUE(port) << qPrintable(error.text());
        LineProbe line;
        // Reads the settings back from the file descriptor itself, so the driver's state is
        // checked apart from what QSerialPort reports.
        ASSERT_TRUE(ProbeLine(int(port->handle()), &line));
        EXPECT_EQ(line.baud, c.wantRate);
        EXPECT_EQ(line.twoStopBits, c.wantTwoStop);
        EXPECT_FALSE(line.parity);
        EXPECT_EQ(port->baudRate(), c.wantRate);
        EXPECT_EQ(int(port->dataBits()), c.wantBits);
        EXPECT_EQ(port->stopBits(), c.wantTwoStop ? QSerialPort::TwoStop : QSerialPort::OneStop);
        EXPECT_EQ(port->parity(), QSerialPort::NoParity);
        EXPECT_EQ(port->readBufferSize(), 1000);
    }
}

// What the pseudo-terminal cannot hold, on the settings asked of the driver.
TEST_F(ComPort, DataBitsParityAndStopBitCodes)
{
    struct Case {
        int bits, parity, stop;
        int wantBits;
        QSerialPort::Parity wantParity;
        QSerialPort::StopBits wantStop;
    };
    // From these rows: parity code 1 gives even parity, 2 gives odd, and any other code gives
    // none. Stop code 2 gives two stop bits and the others give one. Data bits above 8 become 8.
    // None of these settings is refused.
    for (const Case c : {Case{8, 0, 0, 8, QSerialPort::NoParity, QSerialPort::OneStop},
                         Case{7, 1, 2, 7, QSerialPort::EvenParity, QSerialPort::TwoStop},
                         Case{9, 2, 0, 8, QSerialPort::OddParity, QSerialPort::OneStop},
                         Case{6, 3, 4, 6, QSerialPort::NoParity, QSerialPort::OneStop},
                         Case{5, -1, -1, 5, QSerialPort::NoParity, QSerialPort::OneStop}}) {
        const ComLineSettings line = ComLineFor(9600, c.bits, c.parity, c.stop);
        EXPECT_EQ(line.dataBits, c.wantBits) << c.bits;
        EXPECT_EQ(line.parity, c.wantParity) << c.parity;
        EXPECT_EQ(line.stopBits, c.wantStop) << c.stop;
        EXPECT_TRUE(line.refused.isEmpty());
    }
}

TEST_F(ComPort, SettingsTheDriverCannotMakeFailWithTheirReason)
{
    struct Case {
        int bits, stop;
        const char* reasonPart;
    };
    // 3 data bits are first limited to 4, which no serial driver here sends.
    for (const Case c : {Case{3, 0, "4 біти"}, Case{4, 0, "4 біти"}, Case{8, 1, "1,5"}}) {
        ComOpenError error;
        EXPECT_FALSE(open(9600, c.bits, 0, c.stop, &error)) << c.bits << " " << c.stop;
        EXPECT_EQ(error.device, sim.slavePath());
        EXPECT_TRUE(error.reason.contains(QString::fromUtf8(c.reasonPart)))
            << qPrintable(error.reason);
    }
}

TEST_F(ComPort, OpenFailuresNameTheDeviceAndTheReason)
{
    const QString missing = program.path() + QStringLiteral("/no-such-tty");
    // COM8 is mapped to a path with no node, so the error names that path and is
    // DeviceNotFoundError.
    ASSERT_TRUE(program.mapComPort(8, missing));
    ComOpenError error;
    EXPECT_FALSE(OpenComPort(8, 9600, 8, 0, 0, 1000, 1000, true, false, &error));
    EXPECT_EQ(error.device, missing);
    EXPECT_EQ(error.error, QSerialPort::DeviceNotFoundError);
    EXPECT_FALSE(error.reason.isEmpty());
    EXPECT_TRUE(error.text().startsWith(missing + QStringLiteral(": ")));

    error = ComOpenError();
    // COM200 has no default device and no mapping, so no device is named and the reason carries
    // the COM name.
    EXPECT_FALSE(OpenComPort(200, 9600, 8, 0, 0, 1000, 1000, true, false, &error));
    EXPECT_TRUE(error.device.isEmpty());
    EXPECT_TRUE(error.reason.contains(QStringLiteral("COM200"))) << qPrintable(error.reason);
}

TEST_F(ComPort, APortOpenElsewhereIsRefusedButStillPresent)
{
    // The first open holds the line. The second is refused as busy, with no group advice, since
    // this user may use the device.
    auto first = open();
    ASSERT_TRUE(first);
    ComOpenError error;
    EXPECT_FALSE(open(9600, 8, 0, 0, &error));
    EXPECT_TRUE(error.busy);
    EXPECT_EQ(error.device, sim.slavePath());
    EXPECT_TRUE(error.group.isEmpty());
    EXPECT_FALSE(error.reason.isEmpty());
    EXPECT_TRUE(ComPortPresent(kSimCom));

    // Once closed it opens again.
    first.reset();
    EXPECT_TRUE(open());
}

TEST_F(ComPort, PresenceRule)
{
    // A regular file mapped to COM8 is not a device, and COM9's path has no node. COM200 is
    // unmapped, and 0 and 256 are outside the COM range, so none of them is present.
    const QString plainFile = program.path() + QStringLiteral("/plain");
    PutFile(plainFile, "");
    ASSERT_TRUE(program.mapComPort(8, plainFile));
    ASSERT_TRUE(program.mapComPort(9, program.path() + QStringLiteral("/missing")));
    const ComPortMap map = ComPortMap::load(program.settingsPath());

    struct Case {
        int n;
        bool present;
    };
    for (const Case c :
         {Case{kSimCom, true}, Case{8, false} /* not a device */, Case{9, false} /* no node */,
          Case{200, false}, Case{0, false}, Case{256, false}}) {
        EXPECT_EQ(ComPortPresent(c.n), c.present) << c.n;
        EXPECT_EQ(ComPortPresent(c.n, map), c.present) << c.n << ", map read once";
    }
}

// The advice that follows a refused open: joining the owning group only when that helps.
TEST_F(ComPort, PermissionAdvice)
{
    // text() is "device: reason" followed by the advice. From the rows, joining the group is
    // advised only when the open was denied, the group is known and not root, and the group may
    // read and write the device. Any other denied case points to the administrator, and an open
    // that was not denied gets no advice.
    const QString head = QStringLiteral("/dev/ttyUSB0: Permission denied");
    const QString join = QStringLiteral(". Користувач має входити до групи dialout, якій належить "
                                        "пристрій (після додавання до групи слід увійти в систему "
                                        "знову)");
    const QString admin = QStringLiteral(
        ". Доступ до пристрою /dev/ttyUSB0 має надати адміністратор, наприклад правилом udev "
        "(MODE=\"0660\", GROUP=\"dialout\")");
    const struct {
        const char* name;
        bool denied;
        const char* group;
        bool groupReadWrite;
        QString advice;
    } cases[] = {
        {"GroupMayUseTheDevice", true, "dialout", true, join},
        {"RootGroupNeverNamed", true, "root", true, admin},
        {"Mode0600GroupCannotUseIt", true, "dialout", false, admin},
        {"GroupUnknown", true, "", false, admin},
        {"NotAPermissionError", false, "dialout", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComOpenError error;
        error.device = QStringLiteral("/dev/ttyUSB0");
        error.reason = QStringLiteral("Permission denied");
        error.denied = c.denied;
        error.group = QString::fromUtf8(c.group);
        error.groupReadWrite = c.groupReadWrite;
        EXPECT_EQ(error.text(), head + c.advice);
    }
}

TEST_F(ComPort, ImmediateReadsAndErrorState)
{
    auto port = open();
    ASSERT_TRUE(port);
    char byte = 0;
    // A read on an idle port returns 0 at once instead of waiting for a byte.
    EXPECT_EQ(port->read(&byte, 1), 0); // idle port: nothing, and no wait

    // Clearing errors succeeds on an open port and fails on a null one.
    EXPECT_TRUE(ClearComError(port.get()));
    EXPECT_FALSE(ClearComError(nullptr));
    EXPECT_FALSE(ComPortLost(port.get()));
    // Closing the simulator's master end makes the port count as lost; a null port always counts
    // as lost.
    sim.closeMaster();
    EXPECT_TRUE(ComPortLost(port.get()));
    EXPECT_TRUE(ComPortLost(nullptr));
}

} // namespace
