// The serial port list of the connection dialog, built from made-up port records: numbers,
// order, descriptions, the by-id names, the port chosen, and the [COM_PORTS] entries.

#include "config/profile.h"
#include "link/port_list.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The by-id names serve as the device text for these adapters, as the expected summaries and
// labels show, so any COM number given to such a name is kept through a [COM_PORTS] entry.
const QString kFtdiById =
    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
const QString kCp2102ById =
    QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2102_0001-if00-port0");

// A port without USB ids is not treated as an adapter. It sorts after every adapter, keeps COM1
// when no entry takes that number, and does not count toward choosing a lone adapter.
SerialPortRecord boardPort()
{
    SerialPortRecord p;
    p.device = QStringLiteral("/dev/ttyS0");
    return p;
}

SerialPortRecord ftdi()
{
    SerialPortRecord p;
    p.device = QStringLiteral("/dev/ttyUSB0");
    p.manufacturer = QStringLiteral("FTDI");
    p.description = QStringLiteral("FT232R USB UART");
    p.serialNumber = QStringLiteral("A50285BI");
    p.hasUsbIds = true;
    p.vendorId = 0x0403;
    p.productId = 0x6001;
    p.byId = kFtdiById;
    return p;
}

SerialPortRecord cp2102()
{
    SerialPortRecord p;
    p.device = QStringLiteral("/dev/ttyUSB1");
    p.manufacturer = QStringLiteral("Silicon Labs");
    p.description = QStringLiteral("CP2102 USB to UART Bridge Controller");
    p.serialNumber = QStringLiteral("0001");
    p.hasUsbIds = true;
    p.byId = kCp2102ById;
    return p;
}

// An adapter without a by-id name, numbered by its path.
SerialPortRecord arduino()
{
    SerialPortRecord p;
    p.device = QStringLiteral("/dev/ttyACM0");
    p.manufacturer = QStringLiteral("Arduino (www.arduino.cc)");
    p.description = QStringLiteral("Arduino Uno");
    p.hasUsbIds = true;
    return p;
}

class PortListTest : public ::testing::Test
{
protected:
    // The map of a settings file holding these [COM_PORTS] lines.
    ComPortMap mapOf(const QByteArray& lines)
    {
        // Every call rewrites the same file in the temporary directory, so the map holds only the
        // current case's lines. An empty argument leaves a [COM_PORTS] section with no entries.
        QFile file(settings());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[COM_PORTS]\r\n" + lines);
        file.close();
        return ComPortMap::load(settings());
    }
    // The file lives inside dir, so it goes away with the temporary directory when the fixture
    // ends.
    QString settings() const { return dir.filePath(QStringLiteral("qel_conn.ini")); }

    QTemporaryDir dir;
};

// Each entry as "COM<n> <device>", with " new" when choosing it writes a [COM_PORTS] entry.
QStringList summary(const PortList& list)
{
    QStringList out;
    for (const PortListItem& item : list.items)
        out << QStringLiteral("COM%1 %2%3")
                   .arg(item.comNumber)
                   .arg(item.device, item.newEntry ? QStringLiteral(" new") : QString());
    return out;
}

TEST_F(PortListTest, NumbersOrderAndChoice)
{
    // stored is the COM number remembered from before. selected is the index in items that is
    // expected to be chosen, or -1 when none is.
    const struct {
        const char* name;
        QList<SerialPortRecord> ports;
        QByteArray map;
        int stored;
        QStringList entries;
        int selected;
    } cases[] = {
        {"AdaptersFirstThenByNumber",
         {boardPort(), cp2102(), ftdi(), arduino()},
         "",
         1,
         {"COM65 /dev/ttyACM0", "COM97 " + kCp2102ById + " new", "COM98 " + kFtdiById + " new",
          "COM1 /dev/ttyS0"},
         3},
        {"StoredPortAbsentOneAdapterChosen",
         {boardPort(), ftdi()},
         "",
         33,
         {"COM97 " + kFtdiById + " new", "COM1 /dev/ttyS0"},
         0},
        {"StoredPortAbsentTwoAdaptersNoneChosen",
         {boardPort(), ftdi(), arduino()},
         "",
         2,
         {"COM65 /dev/ttyACM0", "COM97 " + kFtdiById + " new", "COM1 /dev/ttyS0"},
         -1},
        {"NoAdapterNothingChosen", {boardPort()}, "", 5, {"COM1 /dev/ttyS0"}, -1},
        {"NumberTheUserTypedForThePathIsKept",
         {boardPort(), ftdi()},
         "COM5=/dev/ttyUSB0\r\n",
         1,
         {"COM5 /dev/ttyUSB0", "COM1 /dev/ttyS0"},
         1},
        {"NumberStoredForTheByIdNameIsKept",
         {ftdi(), cp2102()},
         "COM98=" + kFtdiById.toUtf8() + "\r\n",
         98,
         {"COM97 " + kCp2102ById + " new", "COM98 " + kFtdiById},
         1},
        {"FixedNumberGivenToAnotherDevice",
         {boardPort()},
         "COM1=/dev/ttyUSB7\r\nCOM97=/x\r\n",
         1,
         {"COM98 /dev/ttyS0 new"},
         -1},
    };
    // In the first case, the by-id adapters take 97 and 98 in the order they are given, ttyACM0
    // takes 65, and the adapters come by number ahead of ttyS0, whose stored COM1 is index 3. In
    // the last case, COM1 and COM97 already belong to other devices, so ttyS0 gets the next free
    // number, 98, as a new entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PortList list = BuildPortList(c.ports, mapOf(c.map), c.stored);
        EXPECT_EQ(summary(list), c.entries);
        EXPECT_EQ(list.selected, c.selected);
    }
}

TEST_F(PortListTest, LabelsDescribeTheAdapter)
{
    SerialPortRecord makerInProduct = cp2102();
    makerInProduct.manufacturer = QStringLiteral("Silicon Labs");
    makerInProduct.description = QStringLiteral("silicon labs CP2102");
    makerInProduct.serialNumber.clear();
    // Stored number 0 means no port matches it. The COM7 line maps the plain path /dev/ttyUSB1, so
    // this CP2102 comes first as COM7 and is shown by its path rather than its by-id name.
    const PortList list = BuildPortList({boardPort(), ftdi(), makerInProduct, arduino()},
                                        mapOf("COM7=/dev/ttyUSB1\r\n"), 0);
    QStringList labels;
    for (const PortListItem& item : list.items)
        labels << item.label;
    // A label joins the number, the maker and product (the maker is dropped when the description
    // already contains it, whatever its case), ", с/н" with the serial when there is one, and the
    // device. A by-id name is followed by the kernel path in brackets, and a port with nothing to
    // describe shows only its number and path.
    EXPECT_EQ(labels,
              QStringList({
                  "COM7 — silicon labs CP2102 — /dev/ttyUSB1",
                  "COM65 — Arduino (www.arduino.cc) Arduino Uno — /dev/ttyACM0",
                  "COM97 — FTDI FT232R USB UART, с/н A50285BI — " + kFtdiById + " (/dev/ttyUSB0)",
                  "COM1 — /dev/ttyS0",
              }));
}

TEST_F(PortListTest, StoredEntryOpensThePortAndKeepsTheFile)
{
    // The extra [Direct] section lets the checks below prove that storing an entry leaves the rest
    // of the file in place.
    QFile file(settings());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[COM_PORTS]\r\nCOM5=/dev/ttyUSB0\r\n[Direct]\r\nCOMPort=5\r\n");
    file.close();

    QString error;
    ASSERT_TRUE(StoreComPortEntry(settings(), 97, kFtdiById, &error)) << error.toStdString();
    const ComPortMap map = ComPortMap::load(settings());
    EXPECT_EQ(map.device(97), kFtdiById);
    EXPECT_EQ(map.device(5), "/dev/ttyUSB0") << "the user's entry stays";
    IniFile ini;
    ASSERT_TRUE(ini.load(settings()));
    EXPECT_EQ(ini.readInt("Direct", "COMPort", 0), 5);

    // Now that the entry exists, the FTDI port takes COM97 from the map instead of being given a
    // fresh number.
    const PortList list = BuildPortList({ftdi()}, map, 97);
    ASSERT_EQ(list.items.size(), 1);
    EXPECT_FALSE(list.items[0].newEntry) << "stored once, numbered by the entry from now on";
}

} // namespace
