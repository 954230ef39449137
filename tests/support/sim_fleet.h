#pragma once
// Several simulated devices on loopback addresses for the device search: device i listens on
// 127.0.0.(2 + i) at one device port that all share, answers to one reply port, and has its
// own MAC (00:1A:2B:3C:4D:50 + i) and name ("Щит <i + 1>"). Or, as boxes arrive from the
// factory, devices that share one address and configuration and differ in their MACs alone
// (addFactory). The ports are free ones, so tests running in parallel never share them.

#include "config/devconfig.h"
#include "link/discover.h"
#include "link/provision_run.h"
#include "sim/fleet.h"

#include <memory>
#include <vector>

class SimFleet
{
public:
    SimFleet(); // chooses the ports; ok() tells whether it could
    bool ok() const { return devicePort != 0 && replyPort != 0 && devicePort != replyPort; }

    // Starts count more devices; false (with *error) when one cannot start.
    bool add(int count, QString* error = nullptr);
    // Starts count more boxes fresh from the factory: factoryState() each, but for the MAC
    // (kBaseMac + the box's index in the fleet), on its address, silent for restartMs after
    // every write.
    bool addFactory(int count, int restartMs, QString* error = nullptr);
    // The boxes' state as they leave the factory: on 127.0.0.2/8, named "Заводський", port 1
    // a TCP server at 4001 and 9600 bit/s.
    static SimDeviceState factoryState();
    // A template for these boxes: on 127.0.0.0/8 with the gateway 127.0.0.1, port 1 a UDP
    // server at 4001 and 115200 bit/s.
    static DeviceConfig stationTemplate();
    // A provisioning run of these ports, for boxes that restart for restartMs after a write;
    // no targets: "lo" broadcasts where a search of it would.
    ProvisionOptions provisionOptions(int restartMs) const;

    SimUdpDevice& operator[](int i) { return *devices[size_t(i)]; }
    int size() const { return int(devices.size()); }

    // A search of these ports for windowMs, with no target yet.
    SearchOptions options(int windowMs = 700) const;
    // The same, sending to each device's own address from 127.0.0.1 as interface "lo".
    SearchOptions unicastToEach(int windowMs = 700) const;

    static const std::array<quint8, 6> kBaseMac;

    quint16 devicePort = 0;
    quint16 replyPort = 0;
    std::vector<std::unique_ptr<SimUdpDevice>> devices;
};
