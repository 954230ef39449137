/*
 * Wires the main window to the simulated COM port for UI tests. RunConnectDialog opens the mapped
 * COM directly at 9600 bit/s with one attempt, a 300 ms reply timeout and a 100 ms inter-byte
 * timeout. The fixtures build the window on top of SimComTest's set-up, run its start-up and one
 * timer step, and TearDown closes the link and resets the connection settings.
 */
#include "support/ui/linked_main.h"

#include "config/program.h"
#include "config/rd_wr_ini.h"
#include "link/comportfunctions.h"
#include "link/qelbox.h"

#include <QApplication>
#include <QFile>

bool LinkedMain::RunConnectDialog()
{
    LinkContext* ctx = linkContext();
    ctx->port = OpenComPort(com_, 9600, 8, 0, 0, 1000, 1000, true, false);
    ctx->attemptCount = 1;
    ctx->replyTimeout = 300;
    ctx->interByteTimeout = 100;
    return ctx->port != nullptr;
}

void LinkedMainTest::SetUp()
{
    SimComTest::SetUp();
    if (HasFatalFailure())
        return;
    // An empty file named qel2_serv is created in the program directory and passed as the window's
    // first argument.
    QFile exe(program.path() + "/qel2_serv");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    window = std::make_unique<LinkedMain>(QStringList{exe.fileName()}, com());
    ASSERT_TRUE(window->FormCreate());
    window->TimerStartTimer();
    // The timer step must have gone through the connect flow and left the link up.
    ASSERT_EQ(Program().connected, 1);
}

void LinkedMainTest::TearDown()
{
    if (window)
        window->CloseLink();
    window.reset();
    // Resets the connection settings so the next test starts from the defaults.
    ConnSet() = ConnSettingsState();
}

void ShownLinkedMainTest::SetUp()
{
    LinkedMainTest::SetUp();
    if (HasFatalFailure())
        return;
    window->show();
    QApplication::processEvents();
}
