// The tool's command catalogue against the simulator's, which is written independently from
// the device's description: for every code, the same data and reply length, and the same set
// of codes known.

#include "link/commands.h"
#include "link/serial_exchange.h"
#include "sim/device_state.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

TEST(CommandCatalogue, AgreesWithTheSimulatorForEveryCode)
{
    // 0x00 is no command of the device: the simulator answers it with its generic command.
    ASSERT_EQ(FindDeviceCommand(0x00), nullptr);
    const SimCommand& generic = FindSimCommand(0x00);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code);
        const DeviceCommand* tool = FindDeviceCommand(quint8(code));
        const SimCommand& sim = FindSimCommand(quint8(code));
        const bool simKnows = &sim != &generic;
        EXPECT_EQ(tool != nullptr, simKnows);
        EXPECT_EQ(tool ? tool->dataLength : 0, sim.dataLength);
        EXPECT_EQ(tool ? tool->replyLength : 1, sim.replyLength);
        // The exchange waits for exactly the bytes the device sends.
        EXPECT_EQ(ReplyLength(quint8(code)), sim.replyLength);
    }
}

// A code listed twice would let the lookup find either entry.
TEST(CommandCatalogue, EachCodeOnceAndSaid)
{
    std::set<int> codes;
    for (const DeviceCommand& c : DeviceCommands()) {
        EXPECT_TRUE(codes.insert(c.code).second) << "0x" << std::hex << int(c.code);
        EXPECT_STRNE(c.meaning, "");
        EXPECT_EQ(FindDeviceCommand(c.code), &c);
    }
}

} // namespace
