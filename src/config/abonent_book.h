#pragma once
// Operations on the abonent book that its dialogs use: ordering and deleting entries.

#include "config/rd_wr_ini.h"

// Orders the used entries by sort_prz (0 by name, case folded in Windows-1251, compared as
// unsigned bytes; 1 by address read as an unsigned little-endian number; any other value
// keeps the stored order), then makes current the last entry whose whole name field equals
// that of the entry that was current.
void SortAbonentBook(AbonentBook& book);

// Removes the current entry: the later ones move up, the freed slot is zeroed, user_index
// steps back unless it is 0. Does nothing when the index is outside the used entries.
void DeleteCurrentAbonent(AbonentBook& book);

// A device's own name made fit for the book, as a typed name would have to be: control
// characters become blanks and characters Windows-1251 cannot hold become '?', blanks at both
// ends are dropped, and the name is cut to the 49 bytes a record holds. An empty result
// (a device without a name) gives "QEL_2 <address>".
QByteArray AbonentNameOfDevice(const QString& deviceName, const IpAddress& address);

// The used entry with this address, or -1.
int FindAbonentByAddress(const AbonentBook& book, const IpAddress& address);

enum class AddAbonentResult { Added, AlreadyInBook, BookFull };
// Adds an entry at the end of the used ones (port 50000) and makes it current, unless one
// with that address is there already or the book holds its 200 entries.
AddAbonentResult AddAbonent(AbonentBook& book, const QByteArray& cp1251Name,
                            const IpAddress& address);

// A device found on the network, to go into the book: its name as it reports it.
struct DeviceEntry {
    QString name;
    IpAddress address{};
};
struct DevicesAdded {
    int added = 0;
    int leftOut = 0; // the book was full
};
// Adds each device as AddAbonent does, named by AbonentNameOfDevice.
DevicesAdded AddDevicesToBook(AbonentBook& book, const QList<DeviceEntry>& devices);
// Tells the operator how many went in, or that the full book left some out.
void TellDevicesAdded(const DevicesAdded& result);

// The device at from has moved to to: every used entry that held from takes to, the rest of
// each entry (name, port) as it was. True when an entry did.
bool MoveAbonents(AbonentBook& book, const IpAddress& from, const IpAddress& to);
