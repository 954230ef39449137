#pragma once
// The link context: the one record that holds the open serial port and the UDP sockets,
// the buffers, the exchange settings and the outcome of the last exchange. The exchanges
// themselves are in serial_exchange.h and udp_exchange.h.

#include "config/devconfig.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

struct WriteCheck;
class QSerialPort;
class QUdpSocket;

// Result codes of an exchange, numbered as the result texts are; ResultText gives the
// operator's words for each.
enum class LinkResult : qint32 {
    Ok = 0,
    WriteFailed = 1,      // serial: the frame could not be written
    ReadFailed = 2,       // serial: the port failed while waiting for the reply
    NoReply = 3,          // serial: no reply byte in time
    Incomplete = 4,       // serial: a gap between reply bytes too long
    Stopped = 5,          // stopped by the operator
    WrongLength = 6,      // serial: a reply of the wrong length
    UdpSendFailed = 7,    // the request datagram could not be sent
    UdpReceiveFailed = 8, // receiving failed
    UdpTimeout = 9,       // no reply datagram in time
    UdpWrongLength = 10,  // a datagram of another size from the device
};
constexpr int kLinkResultCount = 11;

constexpr int kLinkBufferSize = 512;
constexpr quint16 kDeviceUdpPort = 50000; // where the device listens
constexpr quint16 kReplyUdpPort = 60000;  // where its replies come to
// Every datagram of the Ethernet protocol, request and reply, has exactly this size.
constexpr int kDatagramSize = 285;
using ConfigBlock = std::array<quint8, kDatagramSize>;
// A datagram the UDP exchange dropped while it waited for the reply: its sender, why it was
// not the reply, and how many came from that sender for that reason.
struct DroppedDatagram {
    QHostAddress from;
    QString reason;
    int count = 0;
};

// The moments of one serial attempt, in nanoseconds from the attempt's start, so the timing
// of the line can be checked. -1 marks a moment the attempt did not reach.
struct ExchangeTrace {
    int frameLength = 0;
    qint64 rtsUp = -1;         // RTS raised
    qint64 writeStart = -1;    // the frame handed to the port
    qint64 transmitEnd = -1;   // computed: writeStart + 10 x (length + 1) bit times
    qint64 rtsDown = -1;       // RTS dropped
    qint64 replyDeadline = -1; // the first reply byte had to come by then
    QList<qint64> bytes;       // each reply byte taken
    qint64 end = -1;           // buffers purged, attempt over
    bool rtsAccepted = false;  // the port took the RTS request (a pseudo-terminal refuses it)
    LinkResult result = LinkResult::Ok;
};

struct LinkContext {
    LinkContext();
    ~LinkContext();
    LinkContext(const LinkContext&) = delete;
    LinkContext& operator=(const LinkContext&) = delete;

    quint8 replyLength = 0; // reply bytes the current serial command expects
    std::array<quint8, kLinkBufferSize> sendBuffer{};
    std::array<quint8, kLinkBufferSize> receiveBuffer{};

    std::unique_ptr<QSerialPort> port; // the open PC serial port; none when closed
    std::unique_ptr<QUdpSocket> sendSocket;
    std::unique_ptr<QUdpSocket> receiveSocket;
    QHostAddress deviceAddress; // where UDP requests go
    quint16 devicePort = kDeviceUdpPort;
    QHostAddress localAddress; // what the receive socket is bound to
    quint16 localPort = kReplyUdpPort;
    QHostAddress sourceAddress; // sender of the last reply taken
    quint16 sourcePort = 0;
    // True while deviceAddress is a broadcast address that no device has answered yet: the
    // UDP exchange then takes a reply from any sender and makes that sender the device.
    bool takeAnySender = false;
    // The datagrams the last UDP exchange dropped as not its reply: how many in all, and the
    // latest few senders and reasons, oldest first. ResultText names them after a time-out.
    int droppedCount = 0;
    QList<DroppedDatagram> dropped;

    qint32 baudRate = 9600;
    qint32 interByteTimeout = 10; // ms
    qint32 replyTimeout = 2000;   // serial: ms to the first byte; Ethernet: µs to the reply
    quint8 attemptCount = 2;

    LinkResult resultCode = LinkResult::Ok;
    // What a write the operator stopped left in the device, said after "Операцію скасовано"
    // (TellIfStopped); empty after a stopped read, which leaves the device as it was.
    QString stopNote;
    // Where "Обмін..." is shown while an exchange runs; empty when there is no such place.
    std::function<void(const QString&)> statusPanel;
    quint8 lastCommand = 0;

    // The Ethernet link's picture of its device, while the link is open: the configuration
    // block last read (the base of the next write), the record converted from it, and the MAC
    // the second connection command reported. All zero when no Ethernet link is open.
    ConfigBlock configBlock{};
    DeviceConfig deviceRecord{};
    std::array<quint8, 6> deviceMac{};
    // The firmware version the device reported when the link was opened; 0 while no link is
    // open.
    int deviceVersion = 0;

    // True while an exchange runs on this context (including its retry question); set by the
    // exchange's ExchangeGuard, which also keeps the operator's input away meanwhile.
    bool exchangeRunning = false;
    // Commands refused because another one was running (see ExecCommand). With the guard's
    // input block nothing should ever get here; it stays as the last line of defence.
    quint32 refusedCommands = 0;
    ExchangeTrace trace; // the last serial attempt
};

// Fills the context with its defaults: no port or sockets, 9600 bit/s, 2 attempts, reply
// length 0, 10 ms between bytes, 2000 ms to the first byte, no status panel, result 0. The
// buffers are left as they are.
void InitLinkContext(LinkContext& ctx);

// Closes the serial port and both UDP sockets of the context and forgets them, and clears
// the Ethernet link's configuration block, device record, MAC and the device's version. While an
// exchange runs on the context nothing is closed and false is returned: the exchange would go on
// with a port that is gone.
bool ReleaseLink(LinkContext& ctx);

// The text of the current result code (an empty text for a code outside the table). After a
// UDP time-out during which datagrams were dropped, it goes on to say how many, from whom and
// why: "...; відкинуто 3 датаграми: 127.0.0.9 — чужа адреса (×2); ...".
QString ResultText(const LinkContext& ctx);

// When the last operation on ctx was stopped by the operator (result 5), tells the operator
// "Операцію скасовано" with ctx.stopNote, clears both, and returns true; otherwise does
// nothing and returns false. The flows call it where an operation failed, instead of their
// usual failure texts.
bool TellIfStopped(LinkContext& ctx);

// The check of a write whose read-back failed (config/write_check.h), its reason naming the
// result of the context's last exchange when that one failed.
WriteCheck ReadBackFailure(const LinkContext& ctx);

// What the status panel shows while a command runs: "Обмін...".
QString ExchangeStatusText();
// Shows ExchangeStatusText in the context's status panel while an exchange runs, and clears
// the panel after it; nothing when the context has no panel.
void ShowExchangeStatus(const LinkContext& ctx, bool running);
