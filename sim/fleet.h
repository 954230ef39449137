#pragma once
// A factory fleet: boxes fresh from the factory, all with one configuration and so on one
// address, told apart only by their MACs. Each box is a simulated UDP device of its own that
// shares the address with the others (SimUdpDevice::setSharedAddress) and falls silent for a
// while after each write, as a box restarts.

#include "sim/udp_device.h"

#include <memory>
#include <vector>

// The MAC of the box with this index (0 for the first): first with the index added to its last
// three bytes.
std::array<quint8, 6> SimFleetMac(const std::array<quint8, 6>& first, int index);

struct SimFleetSetup {
    SimDeviceState factory; // every box's state; its MAC is the first box's, its ip the address
    quint16 devicePort = kSimDevicePort; // 0: the system chooses one, which every box shares
    quint16 replyPort = kSimReplyPort;
    int restartMs = 1000; // silent this long after the answer to a write
};

// Starts count boxes of the setup and appends them to boxes. False, with *error naming the box
// and the reason, when one cannot start; the boxes started before it stay in boxes.
bool StartSimFleet(std::vector<std::unique_ptr<SimUdpDevice>>& boxes, int count,
                   const SimFleetSetup& setup, QString* error = nullptr);
