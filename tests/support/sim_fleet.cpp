/*
 * Builds the simulated fleet and hands its ports to the code under test: the constructor takes two
 * free UDP ports, add and addFactory start devices bound to them, and options, unicastToEach and
 * provisionOptions pass the same ports on to the search and provisioning runs. A device's index in
 * devices decides its address and MAC, so devices added later carry on where the earlier ones
 * stopped.
 */
#include "support/sim_fleet.h"

#include "config/cp1251.h"
#include "support/sim_udp.h"

const std::array<quint8, 6> SimFleet::kBaseMac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x50};

SimFleet::SimFleet() : devicePort(FreeUdpPort()), replyPort(FreeUdpPort()) {}

bool SimFleet::add(int count, QString* error)
{
    for (int i = 0; i < count; ++i) {
        const int n = size();
        auto sim = std::make_unique<SimUdpDevice>();
        if (!sim->setAddress({127, 0, 0, quint8(2 + n)}) || !sim->setDevicePort(devicePort)) {
            if (error)
                *error = QStringLiteral("device %1 cannot be placed").arg(n);
            // Devices started before the failing one stay in devices; only the failing one is
            // destroyed here.
            return false;
        }
        sim->setReplyPort(replyPort);
        std::array<quint8, 6> mac = kBaseMac;
        mac[5] = quint8(mac[5] + n);
        sim->setMac(mac);
        // Names are stored as Windows-1251 bytes and numbered from 1.
        sim->setName(toCp1251(QStringLiteral("Щит %1").arg(n + 1)));
        if (!sim->start(error))
            return false;
        devices.push_back(std::move(sim));
    }
    return true;
}

SimDeviceState SimFleet::factoryState()
{
    SimDeviceState state;
    state.name = toCp1251(QStringLiteral("Заводський"));
    SimParams& p = state.params;
    p.ip = {127, 0, 0, 2};
    p.mask = {255, 0, 0, 0};
    p.gateway = {127, 0, 0, 1};
    p.ports[0].port = 4001;
    // The stored parameters start equal to the running ones.
    state.saved = p;
    return state;
}

bool SimFleet::addFactory(int count, int restartMs, QString* error)
{
    SimFleetSetup setup;
    setup.factory = factoryState();
    // The fleet's current size is passed as the first MAC index, so factory boxes added after two
    // add() devices begin at index 2.
    setup.factory.mac = SimFleetMac(kBaseMac, size());
    setup.devicePort = devicePort;
    setup.replyPort = replyPort;
    setup.restartMs = restartMs;
    return StartSimFleet(devices, count, setup, error);
}

SearchOptions SimFleet::options(int windowMs) const
{
    SearchOptions o;
    o.windowMs = windowMs;
    o.devicePort = devicePort;
    o.replyPort = replyPort;
    return o;
}

SearchOptions SimFleet::unicastToEach(int windowMs) const
{
    SearchOptions o = options(windowMs);
    for (const auto& sim : devices) {
        o.targets.append({QStringLiteral("lo"), QHostAddress(QStringLiteral("127.0.0.1")),
                          QHostAddress(QStringLiteral("255.0.0.0")),
                          QHostAddress(AddressText(sim->address())), false});
    }
    return o;
}

DeviceConfig SimFleet::stationTemplate()
{
    DeviceConfig t;
    MakeEmptyConfig(t);
    t.net = {{127, 0, 0, 200}, {127, 0, 0, 1}, {255, 0, 0, 0}, 0};
    t.ports[0].regim = 2;
    t.ports[0].port = 4001;
    t.ports[0].rate = 115200;
    return t;
}

ProvisionOptions SimFleet::provisionOptions(int restartMs) const
{
    ProvisionOptions o;
    o.devicePort = devicePort;
    o.replyPort = replyPort;
    // Replies are waited for 200 ms each, and 5 s are allowed for verifying a box after its
    // restart.
    o.replyTimeoutMs = 200;
    o.restartMs = restartMs;
    o.verifyMs = 5000;
    return o;
}
