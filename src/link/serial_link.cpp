/*
 * Opens the serial link to a device and queries it. OpenSerialLink replaces the context's port,
 * waits for the line to settle, copies the settings into the context and checks the device's
 * version. ReadTcpState and ReadMac each send one command through ExecCommand with the busy cursor
 * on, and copy their answer from the start of ctx.receiveBuffer.
 */
#include "link/serial_link.h"

#include "config/devconfig.h"
#include "config/operator.h"
#include "link/serial_exchange.h"

#include <QThread>

#include <algorithm>

namespace
{

constexpr int kQueueSize = 1000; // bytes of the port's queues
constexpr int kSettleMs = 300;   // the device's line settles this long after DTR comes up

} // namespace

std::unique_ptr<QSerialPort> OpenLinkPort(int n, qint32 rate, ComOpenError* error)
{
    return OpenComPort(n, rate, 8, ComParityNone, ComOneStop, kQueueSize, kQueueSize, true, false,
                       error);
}

SerialLinkOutcome OpenSerialLink(LinkContext& ctx, const SerialLinkSettings& settings)
{
    SerialLinkOutcome outcome;
    // Cleared first, so every failure below leaves 0.
    ctx.deviceVersion = 0;
    // The old port is closed before the new one is opened on the context.
    if (ctx.port) {
        ctx.port->close();
        ctx.port.reset();
    }
    ctx.port = OpenLinkPort(settings.comPort, settings.rate, &outcome.portError);
    if (!ctx.port) {
        outcome.result = SerialLinkResult::PortUnavailable;
        return outcome;
    }
    QThread::msleep(kSettleMs);

    ctx.baudRate = settings.rate;
    ctx.replyTimeout = settings.replyTimeoutMs;
    ctx.interByteTimeout = settings.interByteTimeoutMs;
    // The attempt count is cut to a byte here; ExecCommand still makes at least one attempt when
    // it is 0.
    ctx.attemptCount = quint8(settings.attempts);

    bool answered = false;
    {
        // The busy scope covers only the version command and ends before the outcome is judged.
        BusyScope busy;
        answered = ExecCommand(ctx, Cmd::Version);
    }
    if (!answered) {
        outcome.result = SerialLinkResult::NoAnswer;
        return outcome;
    }
    outcome.version = ctx.receiveBuffer[0];
    if (!IsServedVersion(outcome.version)) {
        outcome.result = SerialLinkResult::OtherVersion;
        return outcome;
    }
    ctx.deviceVersion = outcome.version;
    outcome.result = SerialLinkResult::Opened;
    return outcome;
}

bool ReadTcpState(LinkContext& ctx, int port, TcpState* state)
{
    if (port != 1 && port != 2)
        return false;
    const BusyScope busy;
    // Port 1 uses the first Cmd::TcpState entry and port 2 the second.
    if (!ExecCommand(ctx, Cmd::TcpState[size_t(port - 1)]))
        return false;
    if (state)
        state->value = ctx.receiveBuffer[0];
    return true;
}

bool ReadMac(LinkContext& ctx, std::array<quint8, 6>* mac)
{
    const BusyScope busy;
    if (!ExecCommand(ctx, Cmd::Mac))
        return false;
    if (mac)
        std::copy_n(ctx.receiveBuffer.begin(), mac->size(), mac->begin());
    return true;
}
