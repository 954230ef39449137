#pragma once
// The device over Ethernet: the link is opened with two connection commands and a version
// check, the whole configuration travels in one 285-byte block, and a write sends the block
// last read, overlaid with the record. The link context keeps the block, the record converted
// from it and the device's MAC while the link is open.

#include "config/devconfig.h"
#include "link/udp_exchange.h"

// The requests: the first ("CH9121_CFG_FLAG", 0x04) and the second ("NET_MODULE_COMM", 0x04)
// connection command, and the read of the configuration of the device with this MAC.
ConfigBlock FirstConnectRequest();
ConfigBlock SecondConnectRequest();
ConfigBlock ReadConfigRequest(const std::array<quint8, 6>& mac);

// What a reply answers, told by its signature and command (the device echoes those of the
// request, the command as it is or with its high bit set: ReadReplyHeader); Unknown for
// anything else.
enum class EthReply { Unknown, FirstConnect, SecondConnect, Config };
EthReply KindOfReply(const ConfigBlock& reply);
// The firmware version in a reply to the first connection command: the byte after the zero
// that ends the text from byte 34; -1 when the reply holds no such byte.
int VersionOfReply(const ConfigBlock& reply);
// The MAC in a reply to the second connection command, bytes 17 to 22.
std::array<quint8, 6> MacOfReply(const ConfigBlock& reply);

// The block's bytes that map to the record copied into it (byte 55 set to 0, only the lowest
// byte of each time-out); every other byte of block stays as it is.
void RecordToBlock(ConfigBlock& block, const DeviceConfig& record);
// The write request: base (the block last read: its signature and every byte the record has no
// field for) overlaid with record (RecordToBlock), with the write command and the six bytes a
// write carries. With mac it is addressed to that device, its MAC at bytes 17 to 22 as in a
// read, so that of boxes sharing one address only that one takes it.
ConfigBlock WriteConfigRequest(const ConfigBlock& base, const DeviceConfig& record,
                               const std::array<quint8, 6>* mac = nullptr);
// The record of a block: cleared, box_vers 39, the mapped fields, a one-byte time-out each.
// Mac_addres is left to the caller.
void BlockToRecord(const ConfigBlock& block, DeviceConfig& record);

// Opens the link to the device at address (ctx.devicePort; replies on ctx.localPort), checks
// that it is of the served firmware version and reads its configuration. Every failure has
// been told to the operator (a notice, or the retry question answered "Ні"); the sockets are
// closed again then. On success the sockets stay open and ctx holds the device's block,
// record and MAC. The reply time-out is Program().ethTimeout milliseconds.
bool ConnectEthernet(LinkContext& ctx, const IpAddress& address);

// Reads the configuration again into ctx (block and record, with the MAC). False when the
// operator gave up after the retry question.
bool ReadConfigEth(LinkContext& ctx);

// Writes record to the device, then waits a second and reads the configuration back, or,
// when record holds another ip_adr than the device had, connects anew at that address. A
// failed exchange has asked its retry question; the write's result is the caller's to tell
// (config/write_check.h: WriteAndReport). True when the configuration could be read back
// (from the new address after a move); *acknowledged, when given, tells whether the device
// answered the write itself. A record holding a value that no form accepts (group_input.h:
// OutOfRangeValues for an Ethernet write) is refused before anything is sent: the operator is
// told which fields, and false is returned with the link as it was. A write the operator stopped
// before the device answered ends there (false, nothing read back, ctx.stopNote saying the device
// may have taken it).
bool WriteConfigEth(LinkContext& ctx, const DeviceConfig& record, bool* acknowledged = nullptr);
