/*
 * Builds the serial-port list that the connection dialog shows, and stores the COM number chosen
 * for a port. PresentSerialPorts gathers the system's ports, joins each device to its
 * /dev/serial/by-id link and adds devices that the settings map but the system does not report.
 * BuildPortList then gives each record a COM number, a label and a place in the list, from those
 * records and the map alone. StoreComPortEntry writes a newly given number into the settings file
 * under its lock.
 */
#include "link/port_list.h"

#include "config/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSerialPortInfo>
#include <QSet>

#include <QCoreApplication>
#include <algorithm>

namespace
{

// How long StoreComPortEntry waits for another instance to let go of the settings lock before it
// reports the file as unwritable.
constexpr int kLockWaitMs = 5000;
const QString kByIdDir = QStringLiteral("/dev/serial/by-id");

// The number the fixed numbering gives device, or 0.
int fixedNumber(const QString& device)
{
    // An empty map, so that no settings entry takes part in the answer.
    const ComPortMap none;
    for (int n = 1; n <= kComPortCount; ++n) {
        if (ComPortDevice(n, none) == device)
            return n;
    }
    return 0;
}

// "FTDI FT232R USB UART, с/н A50285BI": what the adapter says of itself, the maker named once.
QString adapterText(const SerialPortRecord& port)
{
    QString text = port.description;
    // The maker is put in front only when the description does not already name it, ignoring case:
    // "FTDI" with "FTDI USB Serial" stays "FTDI USB Serial".
    if (!port.manufacturer.isEmpty() && !text.contains(port.manufacturer, Qt::CaseInsensitive))
        text = text.isEmpty() ? port.manufacturer : port.manufacturer + QLatin1Char(' ') + text;
    // The ", " goes in only when something comes before it, so a port that tells only its serial
    // number reads "с/н A50285BI".
    if (!port.serialNumber.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) +
                QCoreApplication::translate("PortList", "с/н ") + port.serialNumber;
    return text;
}

QString itemLabel(const PortListItem& item, const SerialPortRecord& port)
{
    QString label = QStringLiteral("COM%1").arg(item.comNumber);
    const QString adapter = adapterText(port);
    if (!adapter.isEmpty())
        label += QStringLiteral(" — ") + adapter;
#ifndef Q_OS_WIN
    label += QStringLiteral(" — ") + item.device;
    if (item.device != port.device)
        label += QStringLiteral(" (%1)").arg(port.device);
#endif
    return label;
}

} // namespace

bool SerialPortRecord::isAdapter() const
{
    // A by-id name or a USB vendor and product pair is enough. A device listed only from the
    // settings has neither, so its path decides.
    return hasUsbIds || !byId.isEmpty() || device.contains(QStringLiteral("ttyUSB")) ||
           device.contains(QStringLiteral("ttyACM"));
}

PortList BuildPortList(const QList<SerialPortRecord>& ports, const ComPortMap& map, int storedCom)
{
    QSet<int> taken;
    for (int n = 1; n <= kComPortCount; ++n) {
        if (!map.device(n).isEmpty())
            taken.insert(n);
    }
    // The first number whose map entry equals path, or 0. An empty path never matches, because the
    // loop condition fails at once.
    const auto mappedNumber = [&map](const QString& path) {
        for (int n = 1; !path.isEmpty() && n <= kComPortCount; ++n) {
            if (map.device(n) == path)
                return n;
        }
        return 0;
    };
    // The lowest number from 97 up that neither the map nor an earlier port of this list holds; 0
    // when all are in use.
    const auto freeNumber = [&taken]() {
        for (int n = kFirstFreeComNumber; n <= kComPortCount; ++n) {
            if (!taken.contains(n))
                return n;
        }
        return 0;
    };

    struct Entry {
        PortListItem item;
        const SerialPortRecord* port;
    };
    QList<Entry> entries;
    // Ports named by the settings first, so that the numbers they hold are never given away.
    QList<const SerialPortRecord*> unnamed;
    for (const SerialPortRecord& port : ports) {
        PortListItem item;
        item.adapter = port.isAdapter();
        if (const int n = mappedNumber(port.device)) {
            item.comNumber = n;
            item.device = port.device;
        } else if (const int m = mappedNumber(port.byId)) {
            item.comNumber = m;
            item.device = port.byId;
        } else {
            unnamed << &port;
            continue;
        }
        entries.append({item, &port});
    }
    for (const SerialPortRecord* port : unnamed) {
        PortListItem item;
        item.adapter = port->isAdapter();
        // Only a port without a by-id name may take its path's fixed number. Example: an unmapped
        // /dev/ttyUSB0 with a by-id link and an empty map gets COM97 with newEntry set, and its
        // by-id name as device.
        const int fixed = port->byId.isEmpty() ? fixedNumber(port->device) : 0;
        if (fixed > 0 && !taken.contains(fixed)) {
            item.comNumber = fixed;
            item.device = port->device;
        } else {
            item.comNumber = freeNumber();
            item.device = port->byId.isEmpty() ? port->device : port->byId;
            item.newEntry = true;
        }
        if (item.comNumber == 0)
            continue; // every number is in use
        // Marked as taken, so the next unnamed port cannot get the same number.
        taken.insert(item.comNumber);
        entries.append({item, port});
    }

    // Adapters come before the board's own ports, and each group is sorted by rising number, so
    // the COM97 above is listed ahead of any board port.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.item.adapter != b.item.adapter)
            return a.item.adapter;
        return a.item.comNumber < b.item.comNumber;
    });

    PortList list;
    int adapters = 0;
    int adapterAt = -1;
    for (Entry& e : entries) {
        e.item.label = itemLabel(e.item, *e.port);
        if (e.item.comNumber == storedCom)
            list.selected = int(list.items.size());
        if (e.item.adapter) {
            ++adapters;
            adapterAt = int(list.items.size());
        }
        list.items.append(e.item);
    }
    // When nothing was stored, a single adapter is chosen. With two or more adapters, or none,
    // nothing is chosen.
    if (list.selected < 0 && adapters == 1)
        list.selected = adapterAt;
    return list;
}

namespace
{

#ifdef QEL2_SCREENSHOT_HOOKS
// Made-up ports for the screenshots, where no adapter is plugged in: QEL2_SCREENSHOT_PORTS holds
// records separated by ';', each "device|manufacturer|product|serial number|by-id name".
QList<SerialPortRecord> madeUpPorts()
{
    QList<SerialPortRecord> out;
    const QString spec = qEnvironmentVariable("QEL2_SCREENSHOT_PORTS");
    // Empty records are skipped, and missing fields come back empty from value():
    // "/dev/ttyUSB9|FTDI" gives a port with only a device and a maker.
    for (const QString& record : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = record.split(QLatin1Char('|'));
        SerialPortRecord port;
        port.device = f.value(0);
        port.manufacturer = f.value(1);
        port.description = f.value(2);
        port.serialNumber = f.value(3);
        port.byId = f.value(4);
        out << port;
    }
    return out;
}
#endif

} // namespace

QList<SerialPortRecord> PresentSerialPorts(const ComPortMap& map)
{
    // The by-id names by the device they lead to.
    QHash<QString, QString> byId;
    const QDir dir(kByIdDir);
    // canonicalFilePath follows each link to its device. A link whose target is gone gives an
    // empty path and is left out. When two names lead to one device, the one inserted later
    // replaces the earlier.
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files)) {
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty())
            byId.insert(target, link.absoluteFilePath());
    }

    QList<SerialPortRecord> out;
    QSet<QString> listed; // canonical paths
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortRecord port;
        port.device = info.systemLocation();
        port.manufacturer = info.manufacturer().trimmed();
        port.description = info.description().trimmed();
        port.serialNumber = info.serialNumber().trimmed();
        port.hasUsbIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        port.vendorId = info.vendorIdentifier();
        port.productId = info.productIdentifier();
        const QString canonical = QFileInfo(port.device).canonicalFilePath();
        port.byId = byId.value(canonical);
        listed.insert(canonical.isEmpty() ? port.device : canonical);
        out << port;
    }
    // A mapped device is added only when ComPortPresent finds it and its canonical path has not
    // been listed yet. Such a record carries only its device path.
    for (int n = 1; n <= kComPortCount; ++n) {
        const QString mapped = map.device(n);
        if (mapped.isEmpty() || !ComPortPresent(n, map))
            continue;
        const QString canonical = QFileInfo(mapped).canonicalFilePath();
        if (listed.contains(canonical))
            continue;
        listed.insert(canonical);
        SerialPortRecord port;
        port.device = mapped;
        out << port;
    }
#ifdef QEL2_SCREENSHOT_HOOKS
    out << madeUpPorts();
#endif
    return out;
}

bool StoreComPortEntry(const QString& path, int n, const QString& device, QString* error)
{
    // The lock the connection settings are written under: another instance writing the file
    // at the same time keeps this entry, and this write keeps its keys.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        if (error)
            *error = UnableToWriteText(path);
        return false;
    }
    IniFile ini;
    if (!ini.loadForSave(path, error))
        return false;
    // The device is stored in the platform's file-name encoding. The lock is released when
    // QLockFile goes out of scope after the save.
    ini.setValue("COM_PORTS", "COM" + QByteArray::number(n), QFile::encodeName(device));
    return ini.save(path, error);
}
