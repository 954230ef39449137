#pragma once
// The serial ports the connection dialog offers: each port the system reports, described as
// its adapter describes itself, with the COM number the link opens it by. The list is made
// from plain port records, so that it can be built from made-up records as well as from the
// system's.

#include "link/comportfunctions.h"

#include <QList>
#include <QString>

// A serial port as the system describes it.
struct SerialPortRecord {
    QString device;       // the device path, "/dev/ttyUSB0" ("\\.\COM3" on Windows)
    QString manufacturer; // "FTDI"; empty when the port does not tell
    QString description;  // the product, "FT232R USB UART"
    QString serialNumber; // "A50285BI"
    bool hasUsbIds = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString byId; // its name under /dev/serial/by-id, "/dev/serial/by-id/usb-FTDI_…"; or empty

    // A plugged-in adapter (USB), not a port of the PC's own board.
    bool isAdapter() const;
};

// One entry of the list.
struct PortListItem {
    int comNumber = 0;
    QString device; // what COM comNumber stands for: the by-id name where there is one
    QString
        label; // "COM97 — FTDI FT232R USB UART, с/н A50285BI — /dev/serial/by-id/… (/dev/ttyUSB0)"
    bool adapter = false;
    // Choosing the entry stores "COM<comNumber>=<device>" in [COM_PORTS], as the number
    // stands for the device by no other rule.
    bool newEntry = false;
};

struct PortList {
    QList<PortListItem> items;
    int selected = -1; // the entry to show chosen, or -1
};

// The first COM number given to a port that the fixed numbering does not name.
constexpr int kFirstFreeComNumber = 97;

// The list of the ports present:
//  - a port that an entry of map names (by its device path or its by-id name) has that
//    entry's number, whoever wrote it;
//  - otherwise a port with a by-id name gets the first number from kFirstFreeComNumber that
//    map and the list leave free, and stands for its by-id name, which outlives a re-plugging;
//  - otherwise the fixed number of its path (COM1 /dev/ttyS0, COM33 /dev/ttyUSB0, COM65
//    /dev/ttyACM0), unless map gives that number to another device; then a free number too.
// Adapters come first, then the other ports, each by number. The entry of storedCom is
// chosen; when there is none and exactly one adapter is present, the adapter's entry.
PortList BuildPortList(const QList<SerialPortRecord>& ports, const ComPortMap& map, int storedCom);

// The ports present now: those the system reports, with their by-id names, and the devices
// that entries of map name when they are there and the system does not report them (a
// pseudo-terminal, a link elsewhere).
QList<SerialPortRecord> PresentSerialPorts(const ComPortMap& map);

// Writes "COM<n>=<device>" into [COM_PORTS] of the settings file at path, the rest of the
// file as it was, under the settings' lock file. False with the reason in *error on failure.
bool StoreComPortEntry(const QString& path, int n, const QString& device, QString* error);
