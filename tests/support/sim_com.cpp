/*
 * Fixture steps for tests on a simulated serial device: SetUp checks the temporary program
 * directory, starts the simulator and maps the COM number to its slave end; only then can openCom
 * and openLink open that COM at 9600 bit/s.
 */
#include "support/sim_com.h"

#include "link/qelbox.h"
#include "link/serial_link.h"

void SimComTest::SetUp()
{
    ASSERT_TRUE(program.isValid());
    QString error;
    ASSERT_TRUE(sim.start(&error)) << qPrintable(error);
    ASSERT_TRUE(program.mapComPort(com_, sim.slavePath()));
}

std::unique_ptr<QSerialPort> SimComTest::openCom(ComOpenError* error) const
{
    return OpenLinkPort(com_, 9600, error);
}

void SimComTest::openLink(LinkContext& ctx) const
{
    InitLinkContext(ctx);
    ComOpenError error;
    ctx.port = openCom(&error);
    ASSERT_TRUE(ctx.port) << qPrintable(error.text());
}

Codes SentCodes(const SimSerialDevice& sim)
{
    Codes out;
    for (const SimFrame& f : sim.frames())
        out.push_back(f.code);
    return out;
}

// Appends b to a copy of a, so expected code sequences can be joined.
Codes operator+(Codes a, const Codes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
