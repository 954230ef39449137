/*
 * Builds the catalogue of device commands once and looks commands up in it by code. The fixed
 * entries cover identity, the network group, the port options and the actions. The port groups are
 * then generated: for each of the two ports, one read and one write entry per Cmd::PortCodes
 * field. The sorted vector lets FindDeviceCommand binary-search it, and ReplyLength falls back to
 * one byte for a code it does not find.
 */
#include "link/commands.h"

#include <algorithm>

namespace
{

std::vector<DeviceCommand> catalogue()
{
    // Each entry is code, data length, reply length, port, meaning: reads send no data and get the
    // value back, while writes and actions get one acknowledgement byte.
    std::vector<DeviceCommand> c = {
        {Cmd::Version, 0, 1, 0, "firmware version"},
        {Cmd::TcpState[0], 0, 1, 1, "TCP state"},
        {Cmd::TcpState[1], 0, 1, 2, "TCP state"},
        {Cmd::Mac, 0, 6, 0, "MAC address"},
        {Cmd::ReadIp, 0, 4, 0, "read the IP address"},
        {Cmd::ReadMask, 0, 4, 0, "read the network mask"},
        {Cmd::ReadGateway, 0, 4, 0, "read the gateway"},
        {Cmd::WriteIp, 4, 1, 0, "write the IP address"},
        {Cmd::WriteMask, 4, 1, 0, "write the network mask"},
        {Cmd::WriteGateway, 4, 1, 0, "write the gateway"},
        {Cmd::WriteIpMode, 1, 1, 0, "write the address assignment"},
        {Cmd::RandomPort1, 1, 1, 1, "random local port"},
        {Cmd::DisconnectOnCable1, 1, 1, 1, "disconnect when the cable is pulled"},
        {Cmd::ClearOnConnect1, 1, 1, 1, "clear the buffer on connection"},
        {Cmd::PacketLength1, 4, 1, 1, "packet length"},
        {Cmd::RandomPort2, 1, 1, 2, "random local port"},
        {Cmd::ClearOnConnect2, 1, 1, 2, "clear the buffer on connection"},
        {Cmd::PacketLength2, 4, 1, 2, "packet length"},
        {Cmd::Port2On, 1, 1, 2, "switch the port on"},
        {Cmd::Save, 0, 1, 0, "save the parameters to EEPROM"},
        {Cmd::Restart, 0, 1, 0, "restart with the saved parameters"},
    };
    // The port groups, field by field: the mode and the time-out are read back as one byte;
    // the time-out is written as four.
    struct Field {
        // A pointer to a member picks the same field out of both ReadPort and WritePort, so one
        // table serves reads and writes.
        quint8 Cmd::PortCodes::*code;
        int readWidth;
        int writeWidth;
        const char* read;
        const char* write;
    };
    const Field fields[] = {
        {&Cmd::PortCodes::regim, 1, 1, "read the mode", "write the mode"},
        {&Cmd::PortCodes::port, 2, 2, "read the local port", "write the local port"},
        {&Cmd::PortCodes::remoteIp, 4, 4, "read the remote address", "write the remote address"},
        {&Cmd::PortCodes::remotePort, 2, 2, "read the remote port", "write the remote port"},
        {&Cmd::PortCodes::rate, 4, 4, "read the rate", "write the rate"},
        {&Cmd::PortCodes::sett, 3, 3, "read the line settings", "write the line settings"},
        {&Cmd::PortCodes::timeout, 1, 4, "read the time-out", "write the time-out"},
    };
    // 2 ports × 7 fields × 2 gives 28 entries, on top of the 21 fixed ones, for 49 in all; for
    // example, port 2's time-out is read as 0x96 with a 1-byte reply and written as 0x46 with 4
    // data bytes.
    for (int port = 1; port <= 2; ++port) {
        for (const Field& f : fields) {
            c.push_back({Cmd::ReadPort[size_t(port - 1)].*f.code, 0, f.readWidth, port, f.read});
            c.push_back({Cmd::WritePort[size_t(port - 1)].*f.code, f.writeWidth, 1, port, f.write});
        }
    }
    // FindDeviceCommand's lower_bound relies on this order by code.
    std::sort(c.begin(), c.end(),
              [](const DeviceCommand& a, const DeviceCommand& b) { return a.code < b.code; });
    return c;
}

} // namespace

const std::vector<DeviceCommand>& DeviceCommands()
{
    // Built on the first call only; later calls return the same vector.
    static const std::vector<DeviceCommand> commands = catalogue();
    return commands;
}

const DeviceCommand* FindDeviceCommand(quint8 code)
{
    const auto& commands = DeviceCommands();
    const auto it =
        std::lower_bound(commands.begin(), commands.end(), code,
                         [](const DeviceCommand& c, quint8 wanted) { return c.code < wanted; });
    // lower_bound yields the first entry not below the code, so equality must be checked: 0x05
    // lands on Save (0x0D) and gives nullptr.
    return it != commands.end() && it->code == code ? &*it : nullptr;
}

int ReplyLength(quint8 code)
{
    const DeviceCommand* command = FindDeviceCommand(code);
    return command ? command->replyLength : 1;
}
