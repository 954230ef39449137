/*
 * Gathers this machine's network interfaces with their IPv4 addresses, decides whether an address
 * is a broadcast address, and turns a choice of interface names into the list of broadcasts a
 * device search sends. SystemInterfaces feeds both IsBroadcastAddress and PlanSearch. A broadcast
 * address is either the one the system reports or one derived from ip and netmask. PlanSearch
 * reports each chosen interface it leaves out through the optional skipped list.
 */
#include "link/search_plan.h"

#include <QNetworkInterface>

#include <QCoreApplication>
#include <algorithm>

namespace
{

const QHostAddress kLimitedBroadcast(QHostAddress::Broadcast);

// The broadcast address of ip within netmask.
QHostAddress directedBroadcast(const QHostAddress& ip, const QHostAddress& netmask)
{
    return QHostAddress(ip.toIPv4Address() | ~netmask.toIPv4Address());
}

bool isIpv4(const QHostAddress& a)
{
    return a.protocol() == QAbstractSocket::IPv4Protocol;
}

} // namespace

QList<InterfaceInfo> SystemInterfaces()
{
    QList<InterfaceInfo> out;
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        InterfaceInfo info;
        info.name = ni.name();
        const auto flags = ni.flags();
        // Up needs both flags, so an interface that is up but not running counts as down.
        info.up =
            flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        info.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        info.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
        // Only IPv4 entries are kept, yet the interface is appended even with none, so PlanSearch
        // can still name it with its no-IPv4 reason.
        for (const QNetworkAddressEntry& e : ni.addressEntries()) {
            if (isIpv4(e.ip()))
                info.addresses.append({e.ip(), e.netmask(), e.broadcast()});
        }
        out.append(info);
    }
    return out;
}

bool IsBroadcastAddress(const QHostAddress& address, const QList<InterfaceInfo>& interfaces)
{
    if (!isIpv4(address))
        return false;
    if (address == kLimitedBroadcast)
        return true;
    for (const InterfaceInfo& i : interfaces) {
        for (const InterfaceAddress& a : i.addresses) {
            // The inverted netmask is the host part. Under 3 means a /31 or /32 (1 or 0), which
            // has no broadcast address; a /30 gives 3 and is checked.
            if (!isIpv4(a.ip) || !isIpv4(a.netmask) || (~a.netmask.toIPv4Address()) < 3)
                continue;
            if (address == directedBroadcast(a.ip, a.netmask) ||
                (isIpv4(a.broadcast) && address == a.broadcast))
                return true;
        }
    }
    return false;
}

bool IsBroadcastAddress(const QHostAddress& address)
{
    if (address == kLimitedBroadcast)
        return true;
    // A subnet of two host bits or more ends its broadcast address in binary 11; any other
    // address spares the look-up of the interfaces.
    if (!isIpv4(address) || (address.toIPv4Address() & 3) != 3)
        return false;
    return IsBroadcastAddress(address, SystemInterfaces());
}

QList<SearchTarget> PlanSearch(const QList<InterfaceInfo>& interfaces, const QStringList& chosen,
                               QStringList* skipped)
{
    QList<SearchTarget> out;
    const auto skip = [&](const QString& line) {
        if (skipped)
            skipped->append(line);
    };
    // Unknown names are reported first, before any interface line, since they match nothing in the
    // loop below.
    for (const QString& name : chosen) {
        const bool known = std::any_of(interfaces.begin(), interfaces.end(),
                                       [&](const InterfaceInfo& i) { return i.name == name; });
        if (!known)
            skip(
                QCoreApplication::translate("SearchPlan", "%1: такого інтерфейсу немає").arg(name));
    }
    for (const InterfaceInfo& i : interfaces) {
        // An interface left out by the choice gets no skipped line; with an empty choice every
        // interface is considered.
        if (!chosen.isEmpty() && !chosen.contains(i.name))
            continue;
        if (!i.up) {
            skip(QCoreApplication::translate("SearchPlan", "%1: не працює").arg(i.name));
            continue;
        }
        if (!i.loopback && !i.canBroadcast) {
            skip(QCoreApplication::translate("SearchPlan", "%1: не підтримує широкомовних запитів")
                     .arg(i.name));
            continue;
        }
        bool any = false;
        for (const InterfaceAddress& a : i.addresses) {
            if (!isIpv4(a.ip) || !isIpv4(a.netmask) || a.ip.toIPv4Address() == 0)
                continue;
            any = true;
            // Loopback gets only its own directed broadcast, never the limited one, and no
            // binding.
            if (i.loopback) {
                out.append({i.name, a.ip, a.netmask, directedBroadcast(a.ip, a.netmask), false});
                continue;
            }
            const QHostAddress broadcast =
                isIpv4(a.broadcast) ? a.broadcast : directedBroadcast(a.ip, a.netmask);
            out.append({i.name, a.ip, a.netmask, broadcast, false});
            if (broadcast != kLimitedBroadcast)
                out.append({i.name, a.ip, a.netmask, kLimitedBroadcast, true});
        }
        if (!any)
            skip(QCoreApplication::translate("SearchPlan", "%1: немає адреси IPv4").arg(i.name));
    }
    return out;
}
