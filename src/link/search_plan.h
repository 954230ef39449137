#pragma once
// Where a device search sends: the interfaces of this machine, the broadcast addresses on
// them, and the choice of interfaces and addresses for one search.

#include "link/qelbox.h"

#include <QHostAddress>
#include <QList>
#include <QStringList>

// An IPv4 address of an interface as the search sees it.
struct InterfaceAddress {
    QHostAddress ip;
    QHostAddress netmask;
    QHostAddress broadcast; // null when the system gives none
};

// One network interface: its state and IPv4 addresses.
struct InterfaceInfo {
    QString name;
    bool up = false;
    bool loopback = false;
    bool canBroadcast = false;
    QList<InterfaceAddress> addresses;
};

// The interfaces of this machine, as the system reports them now.
QList<InterfaceInfo> SystemInterfaces();

// Whether address is a broadcast address: the limited broadcast 255.255.255.255, or the
// broadcast address of one of the interfaces' IPv4 addresses (the one the system gives, or
// the one worked out from the netmask: 127.255.255.255 for 127.0.0.1/8). A /31 or /32
// address has none.
bool IsBroadcastAddress(const QHostAddress& address, const QList<InterfaceInfo>& interfaces);
// The same with this machine's interfaces, which are asked for only when address could be
// a broadcast address at all.
bool IsBroadcastAddress(const QHostAddress& address);

// One broadcast of the search: sent from source (an address of the interface) to target.
struct SearchTarget {
    QString interfaceName;
    QHostAddress source;
    QHostAddress netmask; // of source; replies from within it came through this interface
    QHostAddress target;
    bool bindToInterface = false; // the limited broadcast, which must leave through this card
};

// Where the search sends, from the interfaces chosen by name (empty: every interface). On
// the loopback interface only its own broadcast address (127.255.255.255 on 127.0.0.1/8) is
// used, never 255.255.255.255, which the system would route out of the default network card.
// A network card that is up and can broadcast gets its broadcast address and 255.255.255.255,
// both from its own address. *skipped gets a line for each chosen interface that is left out,
// with the reason.
QList<SearchTarget> PlanSearch(const QList<InterfaceInfo>& interfaces, const QStringList& chosen,
                               QStringList* skipped = nullptr);

// What one search is asked to do: where it sends and how long it listens.
struct SearchOptions {
    QStringList interfaces; // by name; empty: every interface
    // Used instead of the interfaces when not empty (tests name loopback addresses here).
    QList<SearchTarget> targets;
    int windowMs = 1000; // how long replies are collected
    quint16 devicePort = kDeviceUdpPort;
    quint16 replyPort = kReplyUdpPort;
};
