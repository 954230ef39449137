/*
 * Runs one command over the serial line to a device. The frame is written between raising and
 * dropping RTS, timed on one clock, and the reply is read a byte at a time against a first-byte
 * deadline and an inter-byte gap. exchangeOnce does one attempt and records its timestamps in
 * ctx.trace. ExchangeOnce and ExecCommand wrap it in an ExchangeGuard and refuse to start while an
 * exchange already runs on the context. ExecCommand builds the frame in ctx.sendBuffer, repeats
 * attempts and, after a failed pass, asks the operator whether to retry.
 */
#include "link/serial_exchange.h"

#include "config/operator.h"
#include "link/comportfunctions.h"
#include "link/exchangeguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

namespace
{

constexpr qint64 kNsPerMs = 1'000'000;
// Waits before an RTS deadline sleep until this close to it, then spin: a sleep may
// overshoot by some tens of microseconds, the spin does not.
constexpr qint64 kSpinNs = 250'000;
// Longest blocking wait for reply bytes between two rounds of event handling.
constexpr int kPollMs = 1;

// Sleeps until kSpinNs before the moment, then spins. With 2 ms left it sleeps about 1.75 ms and
// spins the rest, recomputing what is left after each sleep.
void waitUntil(const QElapsedTimer& clock, qint64 momentNs)
{
    for (;;) {
        const qint64 left = momentNs - clock.nsecsElapsed();
        if (left <= 0)
            return;
        if (left > kSpinNs)
            QThread::usleep(quint64((left - kSpinNs) / 1000));
    }
}

QSerialPort* openPort(LinkContext& ctx)
{
    QSerialPort* port = ctx.port.get();
    return port && port->isOpen() ? port : nullptr;
}

// Drops whatever either direction still holds, so a stale reply byte or unsent byte cannot mix
// into this exchange.
void purge(LinkContext& ctx)
{
    if (QSerialPort* port = openPort(ctx)) {
        port->clear(QSerialPort::AllDirections);
        port->clearError();
    }
}

// RTS is best effort: a port without modem lines refuses it.
bool setRts(LinkContext& ctx, bool on)
{
    QSerialPort* port = openPort(ctx);
    if (!port)
        return false;
    const bool ok = port->setRequestToSend(on);
    port->clearError();
    return ok;
}

bool writeFrame(LinkContext& ctx, int length)
{
    QSerialPort* port = openPort(ctx);
    if (!port)
        return false;
    const char* frame = reinterpret_cast<const char*>(ctx.sendBuffer.data());
    // A short write fails the attempt rather than leaving part of the frame to go out later.
    if (port->write(frame, length) != length)
        return false;
    // Hand the bytes to the system now rather than at the next round of events.
    if (!port->flush() && port->bytesToWrite() > 0)
        return false;
    const QSerialPort::SerialPortError error = port->error();
    return error != QSerialPort::WriteError && error != QSerialPort::ResourceError;
}

// Waits up to kPollMs for reply bytes. False when the port can no longer deliver any.
bool waitForBytes(LinkContext& ctx)
{
    QSerialPort* port = openPort(ctx);
    if (!port)
        return false;
    // Bytes already buffered need no wait; the blocking wait below runs only when nothing is
    // there.
    if (port->bytesAvailable() > 0)
        return true;
    QElapsedTimer waited;
    waited.start();
    if (port->waitForReadyRead(kPollMs) || port->bytesAvailable() > 0)
        return true;
    const QSerialPort::SerialPortError error = port->error();
    // A wait that simply timed out is no failure: the caller goes on to check its own deadlines.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) {
        port->clearError();
        return true;
    }
    // A failed read counts as no byte; its error is cleared so the next wait can go on.
    ClearComError(port);
    if (ComPortLost(port))
        return false;
    // Never turn a read that fails at once into a busy loop.
    const qint64 rest = kPollMs * kNsPerMs - waited.nsecsElapsed();
    if (rest > 0)
        QThread::usleep(quint64(rest / 1000));
    // True here means keep reading; only a missing or lost port ends the exchange.
    return true;
}

bool exchangeOnce(LinkContext& ctx, int length)
{
    QElapsedTimer clock;
    clock.start();
    ExchangeTrace& trace = ctx.trace;
    // The trace is reset for each attempt, so after a pass it holds only the last attempt.
    trace = ExchangeTrace();
    trace.frameLength = length;
    // Every end goes through finish, so the port is purged and the trace closed on each result.
    auto finish = [&](LinkResult result) {
        ctx.resultCode = result;
        purge(ctx);
        trace.result = result;
        trace.end = clock.nsecsElapsed();
        return result == LinkResult::Ok;
    };

    ExchangeGuard::handleEvents();
    purge(ctx);

    trace.rtsAccepted = setRts(ctx, true);
    trace.rtsUp = clock.nsecsElapsed();
    // RTS is held up for kRtsLeadNs before the first byte, even when setting it was refused.
    waitUntil(clock, trace.rtsUp + kRtsLeadNs);

    trace.writeStart = clock.nsecsElapsed();
    // The end of transmission is computed, not observed, since the line may still be sending after
    // flush hands the bytes to the system.
    trace.transmitEnd = trace.writeStart + TransmissionTimeNs(length, ctx.baudRate);
    if (!writeFrame(ctx, length)) {
        ClearComError(ctx.port.get());
        setRts(ctx, false);
        trace.rtsDown = clock.nsecsElapsed();
        return finish(LinkResult::WriteFailed);
    }
    waitUntil(clock, trace.transmitEnd);
    setRts(ctx, false);
    trace.rtsDown = clock.nsecsElapsed();

    ctx.receiveBuffer.fill(0);
    const qint64 gap = qint64(qMax(ctx.interByteTimeout, 0)) * kNsPerMs;
    // Both deadlines count from RTS going down, so the reply timeout starts once the frame is
    // fully on the line.
    trace.replyDeadline = trace.rtsDown + qint64(qMax(ctx.replyTimeout, 0)) * kNsPerMs;
    const int expected = ctx.replyLength;
    int count = 0;
    qint64 lastByte = 0;
    ctx.resultCode = LinkResult::Ok;
    for (;;) {
        ExchangeGuard::handleEvents();
        if (CurrentOperator().stopRequested(clock.elapsed()))
            return finish(LinkResult::Stopped);
        if (!waitForBytes(ctx))
            return finish(LinkResult::ReadFailed);
        // The port may have been closed while events were handled.
        QSerialPort* port = openPort(ctx);
        if (!port)
            return finish(LinkResult::ReadFailed);
        char byte = 0;
        const qint64 got = port->read(&byte, 1);
        const qint64 now = clock.nsecsElapsed();
        if (got == 1 && count < kLinkBufferSize) {
            ctx.receiveBuffer[size_t(count)] = quint8(byte);
            ++count;
            lastByte = now;
            trace.bytes.append(now);
            // The reply ends when it reaches its expected length; any further bytes are left for
            // purge to drop.
            if (count >= expected)
                return finish(LinkResult::Ok);
            continue;
        }
        if (got < 0)
            ClearComError(port);
        // Without a first byte, the reply deadline decides. Once bytes have come, only the gap
        // since the last one does: with interByteTimeout 10, a pause over 10 ms ends the attempt
        // as Incomplete.
        if (count == 0 && now > trace.replyDeadline)
            return finish(LinkResult::NoReply);
        if (count > 0 && now > lastByte + gap)
            return finish(LinkResult::Incomplete);
    }
}

} // namespace

qint64 TransmissionTimeNs(int length, qint32 baudRate)
{
    const qint64 rate = qBound(kComMinRate, baudRate, kComMaxRate);
    // Ten bit times per byte plus one extra character. For example, 4 bytes at 9600 give 10 × 5 ×
    // 10^9 / 9600 = 5,208,333 ns, and a negative length counts as 0.
    return qint64(10) * (qMax(length, 0) + 1) * 1'000'000'000 / rate;
}

bool ExchangeOnce(LinkContext& ctx, int frameLength)
{
    // The refusal comes before a guard is made, so the running exchange and its resultCode stay
    // untouched.
    if (ctx.exchangeRunning) {
        ++ctx.refusedCommands;
        return false;
    }
    ExchangeGuard guard(ctx);
    if (frameLength < 1 || frameLength > kLinkBufferSize) {
        ctx.resultCode = LinkResult::WriteFailed;
        return false;
    }
    return exchangeOnce(ctx, frameLength);
}

bool ExecCommand(LinkContext& ctx, quint8 code, const quint8* data, int n)
{
    if (ctx.exchangeRunning) {
        ++ctx.refusedCommands;
        return false;
    }
    ExchangeGuard guard(ctx);
    ctx.resultCode = LinkResult::Ok;
    ctx.lastCommand = code;
    // Without data the length is taken as 0, whatever n says.
    if (!data)
        n = 0;
    // Three bytes of the buffer go to the two frame bytes and the code.
    if (n < 0 || n > kLinkBufferSize - 3) {
        ctx.resultCode = LinkResult::WriteFailed;
        return false;
    }

    ctx.sendBuffer.fill(0);
    ctx.sendBuffer[0] = kFrameFirst;
    ctx.sendBuffer[1] = kFrameSecond;
    ctx.sendBuffer[2] = code;
    for (int i = 0; i < n; ++i)
        ctx.sendBuffer[size_t(3 + i)] = data[i];
    const int length = 3 + n;
    // The expected reply length comes from ReplyLength(code) and is cut to a byte.
    ctx.replyLength = quint8(ReplyLength(code));

    for (;;) {
        ShowExchangeStatus(ctx, true);
        // An attempt count of 0 would report success without a single exchange.
        for (int left = qMax(int(ctx.attemptCount), 1); left > 0; --left) {
            // A Stopped result breaks out at once, so no attempt starts after the operator's stop.
            if (exchangeOnce(ctx, length) || ctx.resultCode == LinkResult::Stopped)
                break;
        }
        ShowExchangeStatus(ctx, false);
        if (ctx.resultCode == LinkResult::Ok)
            return true;
        if (ctx.resultCode == LinkResult::Stopped)
            return false; // the operator stopped it: nothing to ask

        QString line1;
        QString line2;
        if (ctx.resultCode == LinkResult::NoReply) {
            line1 = QCoreApplication::translate(
                "SerialExchange", "Пристрій не відповідає. Увага! Тумблер режиму роботи");
            line2 = QCoreApplication::translate(
                "SerialExchange", "повинен бути встановлений в положення \"Конфігурування \"");
        } else {
            // The code is shown in upper-case hex without a prefix: 0x81 appears as 81.
            line1 = QCoreApplication::translate("SerialExchange", "Не виконана команда (0x) %1")
                        .arg(QString::number(code, 16).toUpper());
            line2 = ResultText(ctx);
        }
        // Held while the retry question is asked; a yes starts a new pass with the full attempt
        // count.
        const ExchangeGuard::Question question;
        if (!CurrentOperator().ask(MsgKind::Retry, line1, line2))
            return false;
    }
}
