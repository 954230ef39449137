#pragma once
// Opening the serial link to a device, and the device queries on it: the line settings, the
// settle time after DTR comes up, and the version check that tells a served device from
// anything else on the port; then the TCP state of either port and the MAC address.

#include "link/comportfunctions.h"

#include <QtGlobal>

#include <array>
#include <memory>

struct LinkContext;

// What the serial link to a device needs from the operator's settings, in this order.
struct SerialLinkSettings {
    int comPort = 1;
    qint32 rate = 9600;             // bit/s
    qint32 replyTimeoutMs = 2000;   // to the first reply byte
    qint32 interByteTimeoutMs = 10; // the longest gap between reply bytes
    int attempts = 2;               // per command, before the retry question
};

// The PC port n opened for the link: the rate given, 8 data bits, no parity, one stop bit,
// 1000-byte queues, DTR on and RTS off. None, with the reason in *error, when it cannot be
// opened.
std::unique_ptr<QSerialPort> OpenLinkPort(int n, qint32 rate, ComOpenError* error = nullptr);

enum class SerialLinkResult {
    Opened,          // a device of the served version answered
    PortUnavailable, // the PC port could not be opened (SerialLinkOutcome::portError says why)
    NoAnswer,        // the version command failed; its retry question has been asked
    OtherVersion,    // a device answered with another version (SerialLinkOutcome::version)
};

struct SerialLinkOutcome {
    SerialLinkResult result = SerialLinkResult::PortUnavailable;
    ComOpenError portError;
    int version = 0; // the version the device reported; 0 when none did
};

// Opens the serial link of ctx to the device on settings.comPort: closes a port the context
// still holds, opens the new one (OpenLinkPort), waits 300 ms for the device's line to settle
// after DTR came up (the event loop does not run meanwhile), gives the context the settings'
// rate, deadlines and attempts, and sends the version command (0x01) with the wait cursor on.
// On Opened the context records the device's version in ctx.deviceVersion; otherwise that is
// 0. The port stays open after NoAnswer and OtherVersion, as the caller may still release it.
SerialLinkOutcome OpenSerialLink(LinkContext& ctx, const SerialLinkSettings& settings);

// The TCP state the device reports for one of its ports: 1 connected, anything else not.
struct TcpState {
    quint8 value = 0;
    bool connected() const { return value == 1; }
};

// Reads the TCP state of the device's port 1 or 2 (commands 0x03, 0x04). False when the
// command failed (its retry question has been asked), or without sending anything for a port
// other than 1 or 2.
bool ReadTcpState(LinkContext& ctx, int port, TcpState* state);

// Reads the device's MAC address (command 0x81, six bytes). False when the command failed.
bool ReadMac(LinkContext& ctx, std::array<quint8, 6>* mac);
