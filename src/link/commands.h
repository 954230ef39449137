#pragma once
// The device's serial commands. A frame is 0x57 0xAB, the command's code and its data bytes;
// the device answers with the command's reply bytes: the value for a read, a one-byte
// acknowledgement for every write and action. The codes are named here once, and the
// catalogue below gives each its data and reply length; the exchange, the parameter groups
// and the device queries take their codes from here.

#include <QtGlobal>

#include <array>
#include <vector>

namespace Cmd
{
// Identity and state.
constexpr quint8 Version = 0x01;                         // firmware version, 1 byte
constexpr std::array<quint8, 2> TcpState = {0x03, 0x04}; // TCP state of port 1 and port 2
constexpr quint8 Mac = 0x81;                             // MAC address, 6 bytes

// The network group: reads, writes, and the address assignment (written only).
constexpr quint8 ReadIp = 0x61;
constexpr quint8 ReadMask = 0x62;
constexpr quint8 ReadGateway = 0x63;
constexpr quint8 WriteIp = 0x11;
constexpr quint8 WriteMask = 0x12;
constexpr quint8 WriteGateway = 0x13;
constexpr quint8 WriteIpMode = 0x33;

// The fields of a port group, in the order a group is read and written.
struct PortCodes {
    quint8 regim, port, remoteIp, remotePort, rate, sett, timeout;
};
constexpr std::array<PortCodes, 2> ReadPort = {
    {{0x60, 0x64, 0x65, 0x66, 0x71, 0x72, 0x73}, {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96}}};
constexpr std::array<PortCodes, 2> WritePort = {
    {{0x10, 0x14, 0x15, 0x16, 0x21, 0x22, 0x23}, {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46}}};

// The options a write leaves behind on each port (port 2 has no cable option), and the
// switch of port 2.
constexpr quint8 RandomPort1 = 0x17;        // random local port
constexpr quint8 DisconnectOnCable1 = 0x24; // drop the connection when the cable is pulled
constexpr quint8 ClearOnConnect1 = 0x26;    // clear the buffer on a new connection
constexpr quint8 PacketLength1 = 0x25;      // 4 bytes
constexpr quint8 RandomPort2 = 0x47;
constexpr quint8 ClearOnConnect2 = 0x49;
constexpr quint8 PacketLength2 = 0x48;
constexpr quint8 Port2On = 0x39;

// Save the running parameters to EEPROM; restart with the saved ones.
constexpr quint8 Save = 0x0D;
constexpr quint8 Restart = 0x02;
} // namespace Cmd

// One command of the catalogue.
struct DeviceCommand {
    quint8 code = 0;
    int dataLength = 0;  // bytes after the code in the frame
    int replyLength = 1; // bytes of the device's answer
    int port = 0;        // the serial port of the device it is about; 0 for the others
    const char* meaning = "";
};

// Every command the tool sends.
const std::vector<DeviceCommand>& DeviceCommands();

// The command with this code, or none for a code the catalogue does not have.
const DeviceCommand* FindDeviceCommand(quint8 code);

// Number of reply bytes the device sends for a command: the catalogue's reply length, and
// 1 for a code the catalogue does not have (a device acknowledges every other code).
int ReplyLength(quint8 code);
