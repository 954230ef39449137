#include "link/udp_exchange.h"

#include "config/operator.h"
#include "link/exchangeguard.h"

#include <QElapsedTimer>
#include <QUdpSocket>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <optional>

ReplyHeader ReadReplyHeader(const quint8* datagram, qint64 size)
{
    ReplyHeader header;
    if (!datagram || size != kDatagramSize)
        return header;
    if (std::memcmp(datagram, kCfgSignature, kSignatureSize) == 0)
        header.signature = DatagramSignature::Cfg;
    else if (std::memcmp(datagram, kModuleSignature, kSignatureSize) == 0)
        header.signature = DatagramSignature::Module;
    else
        return header;
    header.command = datagram[kCommandAt] & 0x7F;
    return header;
}

namespace
{

constexpr int kAttemptPauseMs = 100; // between two attempts of a datagram
constexpr int kDroppedKept = 4;      // distinct senders and reasons of dropped datagrams kept

// Drops the datagrams that wait on the socket: late answers to earlier requests.
void drain(QUdpSocket& socket)
{
    while (socket.hasPendingDatagrams()) {
        char sink = 0;
        if (socket.readDatagram(&sink, 1) < 0)
            return;
    }
}

// Notes a datagram dropped while waiting for the reply: counted, and its sender and reason
// kept among the latest few.
void noteDropped(LinkContext& ctx, const QHostAddress& from, const QString& reason)
{
    ++ctx.droppedCount;
    for (int i = 0; i < ctx.dropped.size(); ++i) {
        if (ctx.dropped[i].reason == reason && ctx.dropped[i].from == from) {
            DroppedDatagram d = ctx.dropped.takeAt(i);
            ++d.count;
            ctx.dropped.append(d);
            return;
        }
    }
    ctx.dropped.append({from, reason, 1});
    if (ctx.dropped.size() > kDroppedKept)
        ctx.dropped.removeFirst();
}

// Reads one waiting datagram and tells whether it is the reply to the request whose command
// is command: Ok (the reply, now in ctx.receiveBuffer), UdpWrongLength (a datagram of another
// size from the device), UdpReceiveFailed, or nothing for a datagram that is not the reply.
std::optional<LinkResult> takeDatagram(LinkContext& ctx, QUdpSocket& in, int command)
{
    std::array<quint8, kLinkBufferSize> datagram;
    const qint64 size = in.pendingDatagramSize();
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 got = in.readDatagram(reinterpret_cast<char*>(datagram.data()), kLinkBufferSize,
                                       &sender, &senderPort);
    if (got < 0)
        return LinkResult::UdpReceiveFailed;
    const bool whole = size == kDatagramSize && got == kDatagramSize;
    const auto take = [&](LinkResult result) {
        std::copy_n(datagram.begin(), got, ctx.receiveBuffer.begin());
        ctx.sourceAddress = sender;
        ctx.sourcePort = senderPort;
        return result;
    };
    if (!ctx.takeAnySender &&
        !sender.isEqual(ctx.deviceAddress, QHostAddress::TolerantConversion)) {
        noteDropped(ctx, sender, QCoreApplication::translate("UdpExchange", "чужа адреса"));
        return std::nullopt;
    }
    if (!whole) {
        if (!ctx.takeAnySender)
            return take(LinkResult::UdpWrongLength);
        noteDropped(
            ctx, sender,
            QCoreApplication::translate("UdpExchange", "неправильна довжина: %1 байт").arg(size));
        return std::nullopt;
    }
    const ReplyHeader header = ReadReplyHeader(datagram.data(), got);
    if (header.signature == DatagramSignature::None) {
        noteDropped(ctx, sender, QCoreApplication::translate("UdpExchange", "невідома сигнатура"));
        return std::nullopt;
    }
    if (header.command != command) {
        noteDropped(ctx, sender,
                    QCoreApplication::translate("UdpExchange", "інша команда (0x%1)")
                        .arg(QString::number(datagram[kCommandAt], 16).toUpper()));
        return std::nullopt;
    }
    if (ctx.takeAnySender) {
        // The device that answered a broadcast first is the one the link goes on with.
        ctx.deviceAddress = sender;
        ctx.takeAnySender = false;
    }
    return take(LinkResult::Ok);
}

// One attempt: the request sent, and its reply taken within the time-out. Datagrams that are
// not the reply are read and dropped one at a time, the deadline checked after each, so a
// flood of them ends the wait on time.
LinkResult exchangeDatagramOnce(LinkContext& ctx, const quint8* request, int length)
{
    QUdpSocket& out = *ctx.sendSocket;
    QUdpSocket& in = *ctx.receiveSocket;
    drain(in);
    if (out.writeDatagram(reinterpret_cast<const char*>(request), length, ctx.deviceAddress,
                          ctx.devicePort) != length)
        return LinkResult::UdpSendFailed;

    ctx.receiveBuffer.fill(0);
    const int command = length > kCommandAt ? request[kCommandAt] & 0x7F : -1;
    QElapsedTimer clock;
    clock.start();
    const qint64 timeoutNs = qint64(qMax(ctx.replyTimeout, 0)) * 1000;
    for (;;) {
        if (in.hasPendingDatagrams()) {
            if (const std::optional<LinkResult> result = takeDatagram(ctx, in, command))
                return *result;
        } else if (in.state() != QAbstractSocket::BoundState) {
            return LinkResult::UdpReceiveFailed;
        }
        const qint64 leftNs = timeoutNs - clock.nsecsElapsed();
        if (leftNs <= 0)
            return LinkResult::UdpTimeout;
        ExchangeGuard::handleEvents();
        if (CurrentOperator().stopRequested(clock.elapsed()))
            return LinkResult::Stopped;
        // A short blocking wait on the socket, never beyond the deadline.
        if (!in.hasPendingDatagrams())
            in.waitForReadyRead(leftNs >= 1'000'000 ? 1 : 0);
    }
}

} // namespace

bool ExchangeDatagram(LinkContext& ctx, const quint8* request, int length)
{
    if (ctx.exchangeRunning) {
        ++ctx.refusedCommands;
        return false;
    }
    ExchangeGuard guard(ctx);
    if (!ctx.sendSocket || !ctx.receiveSocket || !request || length < 1 ||
        length > kLinkBufferSize) {
        ctx.resultCode = LinkResult::UdpSendFailed;
        return false;
    }
    ctx.droppedCount = 0;
    ctx.dropped.clear();
    ShowExchangeStatus(ctx, true);
    for (int left = qMax(int(ctx.attemptCount), 1);;) {
        ExchangeGuard::handleEvents();
        ctx.resultCode = exchangeDatagramOnce(ctx, request, length);
        if (ctx.resultCode == LinkResult::Ok || ctx.resultCode == LinkResult::Stopped ||
            --left == 0)
            break;
        ExchangeGuard::pause(kAttemptPauseMs);
    }
    ShowExchangeStatus(ctx, false);
    return ctx.resultCode == LinkResult::Ok;
}
