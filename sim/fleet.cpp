/*
 * Starts boxes that share one loopback address and tells them apart by MAC. SimFleetMac numbers
 * the boxes by adding the index to the low three MAC bytes, and StartSimFleet creates, configures
 * and starts each box in turn.
 */
#include "sim/fleet.h"

std::array<quint8, 6> SimFleetMac(const std::array<quint8, 6>& first, int index)
{
    std::array<quint8, 6> mac = first;
    // The carry runs across bytes 3 to 5 only: 3C:4D:FF plus 1 gives 3C:4E:00. A sum past 24 bits
    // wraps, and the first three bytes never change.
    const quint32 low =
        ((quint32(mac[3]) << 16) | (quint32(mac[4]) << 8) | mac[5]) + quint32(index);
    mac[3] = quint8(low >> 16);
    mac[4] = quint8(low >> 8);
    mac[5] = quint8(low);
    return mac;
}

bool StartSimFleet(std::vector<std::unique_ptr<SimUdpDevice>>& boxes, int count,
                   const SimFleetSetup& setup, QString* error)
{
    const IpAddress address = setup.factory.params.ip;
    quint16 port = setup.devicePort;
    SimUdpFaults faults;
    faults.restartSilenceMs = setup.restartMs;
    for (int i = 0; i < count; ++i) {
        SimDeviceState state = setup.factory;
        state.mac = SimFleetMac(setup.factory.mac, i);
        auto box = std::make_unique<SimUdpDevice>(std::make_shared<SimDevice>(state));
        QString reason;
        // On a failed setting the box is still given its reply port and faults, but start is
        // skipped and the error is reported below.
        if (!box->setAddress(address) || !box->setDevicePort(port) || !box->setSharedAddress(true))
            reason = QStringLiteral("not a loopback address: ") + AddressText(address);
        box->setReplyPort(setup.replyPort);
        box->setFaults(faults);
        if (reason.isEmpty() && !box->start(&reason))
            reason = QStringLiteral("cannot start: ") + reason;
        // Returns at the first failing box; boxes started before it were already appended and keep
        // running.
        if (!reason.isEmpty()) {
            if (error)
                *error = QStringLiteral("box %1 of the fleet: %2").arg(i + 1).arg(reason);
            return false;
        }
        port = box->devicePort(); // with port 0 the first box's choice is every box's
        boxes.push_back(std::move(box));
    }
    return true;
}
