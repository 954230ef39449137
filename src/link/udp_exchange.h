#pragma once
// The UDP exchange of the Ethernet protocol: one request datagram and the device's reply,
// told apart from every other datagram that reaches the reply port.

#include "link/qelbox.h"

// Bytes 0 to 15 of every datagram are one of two signatures, 15 characters and a zero;
// byte 16 is the command.
constexpr int kSignatureSize = 16;
constexpr int kCommandAt = 16;
inline constexpr char kCfgSignature[kSignatureSize] = "CH9121_CFG_FLAG";
inline constexpr char kModuleSignature[kSignatureSize] = "NET_MODULE_COMM";

// Which of the two signatures a datagram carries.
enum class DatagramSignature { None, Cfg, Module };
// What a datagram says it answers: its signature and its command, byte 16 with the high bit
// cleared (some devices set that bit in their replies, others echo the command as sent).
// Signature None and command -1 for a datagram of another size than kDatagramSize or
// without either signature.
struct ReplyHeader {
    DatagramSignature signature = DatagramSignature::None;
    int command = -1;
};
ReplyHeader ReadReplyHeader(const quint8* datagram, qint64 size);

// One UDP request of length bytes (at most kLinkBufferSize) from the send socket to
// ctx.deviceAddress:ctx.devicePort, waiting up to ctx.replyTimeout microseconds for the reply
// on the receive socket, with ctx.attemptCount attempts (at least one) 100 ms apart and
// "Обмін..." in the status panel meanwhile. Datagrams already waiting on the receive socket
// are dropped before each request, so a late answer to an earlier one is never taken as this
// one's.
//
// A datagram is the reply only when it comes from ctx.deviceAddress, carries one of the two
// signatures and the request's command (ReadReplyHeader); a request of 16 bytes or fewer has
// no command, so nothing answers it. Every other datagram is dropped without ending the wait,
// whose deadline stays where it was, and is noted in ctx.droppedCount and ctx.dropped. A
// datagram of another size from ctx.deviceAddress is taken as a wrong reply (result 10).
// While ctx.takeAnySender, the sender is not checked and datagrams of another size are
// dropped; the first reply taken makes its sender ctx.deviceAddress and ends takeAnySender.
//
// The reply is at the start of ctx.receiveBuffer and its sender in ctx.sourceAddress.
// Results: 0 the reply; 7 the request could not be sent; 8 receiving failed; 9 no reply in
// time; 10 a datagram of another size from the device; 5 stopped by the operator while
// waiting (Operator::stopRequested; no further attempt follows). Asks nothing; runs under an
// ExchangeGuard and is refused, like ExecCommand, while another exchange runs on ctx.
bool ExchangeDatagram(LinkContext& ctx, const quint8* request, int length);
