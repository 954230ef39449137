#pragma once
// The serial exchange: one command framed, sent with RTS timing, and its reply taken within
// the first-byte and inter-byte deadlines, with attempts and the operator's retry question.

#include "link/commands.h"
#include "link/qelbox.h"

constexpr quint8 kFrameFirst = 0x57;
constexpr quint8 kFrameSecond = 0xAB;
constexpr int kRtsLeadNs = 2'000'000; // RTS is raised this long before the frame

// Time the line needs for a frame of length bytes plus one character at the rate:
// 10 x (length + 1) bit times, in nanoseconds. Rates outside 110..256000 are taken at the
// nearest limit.
qint64 TransmissionTimeNs(int length, qint32 baudRate);

// One complete command: sends 0x57 0xAB code and the n data bytes, waits for the reply
// of ReplyLength(code) bytes (the command catalogue) (then at the start of ctx.receiveBuffer), with
// attemptCount attempts per pass (at least one) and "Обмін..." in the status panel during a pass. A
// pass that fails asks the operator (retry question, kind 7) whether to try again; "Так" starts a
// new pass. Returns success; the reason of a failure stays in ctx.resultCode. While it waits for
// the reply the operator is asked whether to stop (Operator::stopRequested); a stop ends the
// command at once with result 5 (LinkResult::Stopped), without further attempts or question.
//
// The command runs under an ExchangeGuard: the windows repaint while it waits, but the
// operator's input is dropped and a window's close is held until the command has ended
// (the retry question takes input as usual). Should a second ExecCommand or ExchangeOnce
// still reach the context while a command runs on it, it is refused: it returns false at
// once, sends nothing, asks nothing, counts itself in ctx.refusedCommands and leaves
// resultCode alone, since that belongs to the running command.
// A data length outside 0..509 (no room in the send buffer) sends nothing and fails with
// result 1, without a question.
bool ExecCommand(LinkContext& ctx, quint8 code, const quint8* data = nullptr, int n = 0);

// One attempt on the frame of frameLength bytes already in ctx.sendBuffer, expecting
// ctx.replyLength reply bytes; sets ctx.resultCode and ctx.trace. Results: 0 done; 1 the
// frame could not be written; 2 the port failed while waiting (the device end is gone);
// 3 no reply byte within replyTimeout ms; 4 a gap between reply bytes above
// interByteTimeout ms; 5 stopped by the operator while waiting.
bool ExchangeOnce(LinkContext& ctx, int frameLength);
