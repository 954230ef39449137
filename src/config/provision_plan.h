#pragma once
// The plan for configuring many devices in one pass: which configuration each chosen device is
// to get, made from what the device holds now, the groups of a template, an address plan and a
// name plan, and the reasons the plan is refused. It is made before anything is sent, so a
// slip (two boxes at one address, a name that does not fit) stops the whole plan.

#include "config/devconfig.h"
#include "config/ipaddr.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

using MacAddress = std::array<quint8, 6>;

// A device the search found and the operator chose.
struct PlanDevice {
    MacAddress mac{};
    DeviceConfig current;  // its configuration as the search read it
    QString interfaceName; // where it answered; the run reaches it there
};

// The groups of the template that the devices take.
struct PlanGroups {
    bool network = false; // address assignment, mask and gateway (the address follows the
                          // address plan)
    bool port1 = false;
    bool port2 = false; // port 2 with its switch (is_port2)
};

// The order in which the devices take the addresses and the counter of the names.
enum class PlanOrder {
    ByMac, // ascending MAC
    Given, // as the devices are listed (the operator's arrangement)
};

struct AddressPlan {
    bool keep = true; // each device keeps its address
    // Otherwise device k (counted from 0 in the plan's order) gets first + k * step, in manual
    // mode (ip_prz 0), with the mask and the gateway of the template.
    IpAddress first{};
    int step = 1; // at least 1
};

struct NamePlan {
    bool keep = true; // each device keeps its name
    // Otherwise the pattern with its counter: "%n" is the number, "%0Wn" the number with at
    // least W digits, zeros in front ("%02n": 01, 02 ... 10), "%%" a single %. Device k gets
    // the number start + k.
    QString pattern;
    int start = 1; // 0 or more
};

struct PlanInput {
    QList<PlanDevice> devices;
    // Where the devices that answered the search but are not in the plan are: an address the
    // plan gives must not be one of them.
    QList<IpAddress> othersAnswered;
    DeviceConfig templ; // the template, read from a .cnf
    PlanGroups groups;
    PlanOrder order = PlanOrder::ByMac;
    AddressPlan address;
    NamePlan name;
};

// Why the plan cannot go ahead: about one device, or (no mac) about the plan as a whole.
struct PlanRefusal {
    std::optional<MacAddress> mac;
    QString reason; // Ukrainian, for the operator
};

// "00:1A:2B:3C:4D:50: <reason>", or the reason alone for a refusal of the whole plan.
QString PlanRefusalText(const PlanRefusal& refusal);

// A device with the configuration the plan gives it.
struct PlannedDevice {
    PlanDevice device;
    DeviceConfig target; // current, with the template's groups and the planned address and
                         // name; MAC and version as the device has them
};

struct ProvisionPlan {
    // Every device in the plan's order with what it would get, for a preview; shown even when
    // the plan is refused, so the operator sees which device a refusal is about. A name or an
    // address the plan could not make stays as the device has it.
    QList<PlannedDevice> preview;
    QList<PlanRefusal> refusals;
    // What is to be written: the preview when nothing was refused, nothing otherwise.
    QList<PlannedDevice> targets;

    bool refused() const { return !refusals.isEmpty(); }
};

// Makes the plan. It is refused (every reason listed, in the plan's order) when:
//  - no device is chosen, a device is chosen twice, the template is not of the served version, or
//  the name pattern or
//    counter, or the address step, is not valid;
//  - a value the template gives is out of range for a write over Ethernet (once, for the
//    plan), or a value a device keeps is (for that device);
//  - an assigned address would run past 255.255.255.255;
//  - in manual mode (ip_prz 0), an address is given to two devices, is the network or the
//    broadcast address of its mask, is the gateway or outside the gateway's subnet (a gateway
//    of 0.0.0.0 is none), or is where a device that is not in the plan answered;
//  - a name does not fit the device's 20 bytes, or holds a character that Windows-1251 lacks
//    or a control character.
ProvisionPlan MakeProvisionPlan(const PlanInput& input);

// The name the pattern gives for the counter, or nothing for a pattern that is not valid.
std::optional<QString> ExpandNamePattern(const QString& pattern, qint64 counter);
