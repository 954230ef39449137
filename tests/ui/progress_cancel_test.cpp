// A long wait on the device cut short from the main window: the progress window that appears
// after a second, its "Скасувати" and Esc both stop the operation, every other input stays
// blocked, and the flow says "Операцію скасовано" without a retry question.

#include "config/program.h"
#include "link/exchangeguard.h"
#include "link/qelbox.h"
#include "support/ui/linked_main.h"
#include "support/ui/modal_answer.h"
#include "support/ui/operator_input.h"
#include "widgets/appoperator.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

constexpr int kSimCom = 9;
const QString kNotSaved =
    QStringLiteral("Нові параметри не збережено: після перезапуску пристрій працюватиме з "
                   "попередніми");

// The real operator's progress window and stop, with the messages recorded instead of shown.
class ProgressOperator final : public Operator
{
public:
    ProgressOperator() : previous_(InstallOperator(this)) {}
    ~ProgressOperator() override { InstallOperator(previous_); }

    bool ask(MsgKind kind, const QString& line1, const QString& line2) override
    {
        asked.append({kind, line1, line2});
        return false;
    }
    void busy(bool on) override { real_.busy(on); }
    void progress(const QString& text, int step, int total) override
    {
        real_.progress(text, step, total);
    }
    bool stopRequested(qint64 waitedMs) override { return real_.stopRequested(waitedMs); }

    QList<AskedMessage> asked;

private:
    AppOperator real_;
    Operator* previous_;
};

// The progress window while it is shown, or nullptr.
QWidget* shownProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "ProgressWindow" && w->isVisible())
            return w;
    }
    return nullptr;
}

// What the operator does while the device is slow.
enum class Stop { CancelButton, Escape };

struct SeenWindow {
    bool shown = false;
    QString text;
    int barValue = -1;
    int barMaximum = -1;
};

class ProgressCancel : public ShownLinkedMainTest
{
protected:
    ProgressCancel() : ShownLinkedMainTest(kSimCom) {}

    void slowDevice()
    {
        SimSerialFaults slow;
        slow.firstByteDelayMs = 2500;
        sim.setFaults(slow);
        window->linkContext()->replyTimeout = 5000;
    }

    // Acts as the operator once the device has been slow for a while: first a click on the
    // menu bar (which must do nothing), then the stop. The progress window is awaited for the
    // button; Esc is pressed before it appears.
    void stopWhileWaiting(Stop how)
    {
        watcher_.setInterval(10);
        QObject::connect(&watcher_, &QTimer::timeout, [this, how] {
            if (!ExchangeGuard::active())
                return;
            QWidget* progress = shownProgressWindow();
            if (how == Stop::Escape) {
                watcher_.stop();
                ClickMenuBarItem(window->menuBar(), window->findChild<QAction*>("Nconnect"));
                PressKey(window.get(), Qt::Key_Escape);
                return;
            }
            if (!progress)
                return;
            watcher_.stop();
            seen.shown = true;
            seen.text = progress->findChild<QLabel*>("ProgressText")->text();
            seen.barValue = progress->findChild<QProgressBar*>("ProgressBar")->value();
            seen.barMaximum = progress->findChild<QProgressBar*>("ProgressBar")->maximum();
            ClickMenuBarItem(window->menuBar(), window->findChild<QAction*>("Nconnect"));
            ClickWidget(progress->findChild<QPushButton*>("CancelButton"));
        });
        watcher_.start();
    }

    // The connect flow was not asked for, and the link is still open.
    void expectNothingElseHappened()
    {
        EXPECT_FALSE(window->findChild<QTimer*>("TimerStart")->isActive())
            << "the click on the menu did not get through";
        ASSERT_NE(window->linkContext(), nullptr);
        EXPECT_NE(window->linkContext()->port, nullptr) << "the link stays open";
        EXPECT_EQ(Program().connected, 1);
        EXPECT_EQ(shownProgressWindow(), nullptr) << "the operation's end hides the window";
    }

    ProgressOperator progressOp;
    SeenWindow seen;

private:
    QTimer watcher_;
};

} // namespace

// "Порт 1" on a slow device: the first read command is stopped by either way out, no dialog
// opens, and the only message is "Операцію скасовано".
TEST_F(ProgressCancel, AReadIsStoppedByTheButtonOrEsc)
{
    for (Stop how : {Stop::CancelButton, Stop::Escape}) {
        SCOPED_TRACE(how == Stop::CancelButton ? "button" : "Esc");
        progressOp.asked.clear();
        slowDevice();
        sim.clearLog();
        stopWhileWaiting(how);
        // A dialog other than the progress window would be the port's: recorded and closed.
        QStringList dialogs;
        QTimer others;
        others.setInterval(20);
        QObject::connect(&others, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() != "ProgressWindow") {
                dialogs << modal->windowTitle();
                modal->close();
            }
        });
        others.start();
        QElapsedTimer clock;
        clock.start();
        window->findChild<QAction*>("NPor1")->trigger();

        EXPECT_LT(clock.elapsed(), 2500) << "stopped before the device answered";
        EXPECT_TRUE(dialogs.isEmpty()) << "the port's dialog never opened";
        EXPECT_EQ(SentCodes(sim), Codes{0x60});
        ASSERT_EQ(progressOp.asked.size(), 1) << "no retry question";
        EXPECT_EQ(progressOp.asked[0].kind, MsgKind::Notice);
        EXPECT_EQ(progressOp.asked[0].line1, "Операцію скасовано");
        EXPECT_EQ(progressOp.asked[0].line2, "");
        if (how == Stop::CancelButton) {
            EXPECT_TRUE(seen.shown);
            EXPECT_EQ(seen.text, "Читання порту 1: команда 1 з 7");
            EXPECT_EQ(seen.barMaximum, 7);
            EXPECT_EQ(seen.barValue, 0) << "no command done yet";
        }
        expectNothingElseHappened();
        EXPECT_TRUE(sim.waitIdle(5000));
    }
}

// A write stopped before its save never reports success, and the device keeps its saved set.
TEST_F(ProgressCancel, AWriteStoppedBeforeTheSaveKeepsNothing)
{
    const SimDeviceState before = sim.state();
    ModalAnswer answer("BitBtn3"); // "Записати в пристрій", with the group as read
    answer.inspect = [this](QWidget*) {
        slowDevice();
        sim.clearLog();
        stopWhileWaiting(Stop::CancelButton);
    };
    window->findChild<QAction*>("NPor1")->trigger();

    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(SentCodes(sim), Codes{0x10}) << "the first write command, and nothing after it";
    EXPECT_EQ(seen.text, "Запис порту 1: команда 1 з 11");
    ASSERT_EQ(progressOp.asked.size(), 1) << "no retry question, no success";
    EXPECT_EQ(progressOp.asked[0].line1, "Операцію скасовано");
    EXPECT_EQ(progressOp.asked[0].line2, kNotSaved);
    EXPECT_TRUE(sim.waitIdle(5000));
    const SimDeviceState after = sim.state();
    EXPECT_EQ(after.restarts, before.restarts) << "no restart was sent";
    EXPECT_EQ(after.saved.ports[0].regim, before.saved.ports[0].regim);
    expectNothingElseHappened();
}
