// The "Дані" items of the main window: the TCP state of either port and the MAC address
// dialog, against the simulated device.

#include "app/comm_data.h"
#include "support/qt_printers.h"
#include "support/ui/linked_main.h"
#include "support/ui/modal_answer.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

namespace
{

// COM number the fixture is built with. Every DataQueries test shares this one simulated serial
// link.
constexpr int kSimCom = 7;

class DataQueries : public LinkedMainTest
{
protected:
    DataQueries() : LinkedMainTest(kSimCom) {}

    // Returns null when no QAction has that object name, so each name used below must match an
    // action of the main window.
    QAction* item(const char* name) const { return window->findChild<QAction*>(name); }
    // An item the operator can reach: it and the "Дані" submenu are enabled.
    bool reachable(const char* name) const
    {
        return item("NData")->isEnabled() && item(name)->isEnabled();
    }
};

} // namespace

TEST_F(DataQueries, TcpStateOfEitherPortIsANotice)
{
    // frame is the hex text of every byte the simulated device receives for one trigger; text is
    // the single notice line the operator must be shown.
    struct Case {
        const char* item;
        int port;
        quint8 state;
        const char* frame;
        const char* text;
    };
    // Only state 1 reads as connected: states 0 and 2 give the same "непідключений" text on either
    // port.
    const Case cases[] = {
        {"N11", 1, 0, "57 ab 03", "Стан TCP підключення порту 1 - непідключений."},
        {"N11", 1, 1, "57 ab 03", "Стан TCP підключення порту 1 - підключений."},
        {"N11", 1, 2, "57 ab 03", "Стан TCP підключення порту 1 - непідключений."},
        {"N21", 2, 0, "57 ab 04", "Стан TCP підключення порту 2 - непідключений."},
        {"N21", 2, 1, "57 ab 04", "Стан TCP підключення порту 2 - підключений."},
        {"N21", 2, 2, "57 ab 04", "Стан TCP підключення порту 2 - непідключений."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " state " << int(c.state));
        sim.setTcpState(c.port, c.state);
        // 3 - port maps port 1 to 2 and port 2 to 1. Giving the other port the opposite state
        // makes a notice built from the wrong port's answer fail.
        sim.setTcpState(3 - c.port, c.state == 1 ? 0 : 1); // the other port says the opposite
        // Log and questions are cleared per case, so each comparison sees only the traffic and
        // questions of this one trigger.
        sim.clearLog();
        op.asked.clear();

        item(c.item)->trigger();

        // toHex(' ') yields lowercase byte pairs split by spaces, e.g. "57 ab 03" for the port 1
        // query.
        EXPECT_EQ(sim.receivedBytes().toHex(' '), QByteArray(c.frame));
        ASSERT_EQ(op.asked.size(), 1);
        EXPECT_EQ(op.asked[0].kind, MsgKind::Notice);
        EXPECT_EQ(op.asked[0].line1, QString::fromUtf8(c.text));
        EXPECT_EQ(op.asked[0].line2, QString());
    }
}

TEST_F(DataQueries, MacAddressDialogShowsTheSixBytesInHex)
{
    // Six different bytes, so each label ma1..ma6 checks both its position and the uppercase
    // two-digit hex form.
    sim.setMac({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    sim.clearLog();
    ModalAnswer answer("BitBtn5");
    QRect panel;
    bool panelShown = false;
    QPoint centre;
    // The lambda records the pn3 panel's geometry and visibility and the dialog's frame centre for
    // the checks after the trigger.
    answer.inspect = [&](QWidget* dialog) {
        const QWidget* pn3 = dialog->findChild<QWidget*>("pn3");
        ASSERT_NE(pn3, nullptr);
        panel = pn3->geometry();
        panelShown = pn3->isVisible();
        centre = dialog->frameGeometry().center();
    };

    item("N2")->trigger();

    ASSERT_TRUE(answer.answered());
    const SeenDialog& seen = answer.seen();
    EXPECT_EQ(seen.caption, QStringLiteral(" Команда пристрою"));
    const char* expected[] = {"00", "1A", "2B", "3C", "4D", "5E"};
    for (int i = 0; i < 6; ++i) {
        const QString field = QStringLiteral("ma%1").arg(i + 1);
        EXPECT_EQ(seen.labels.value(field), QString(expected[i])) << field.toStdString();
    }
    EXPECT_TRUE(panelShown);
    // The panel sits 2 px in from every edge: 2 + 445 + 2 = 449 wide and 2 + 79 + 2 = 83 high,
    // matching the dialog size checked next.
    EXPECT_EQ(panel, QRect(2, 2, 445, 79));
    EXPECT_EQ(seen.size, QSize(449, 83)) << "the panel fills the dialog";
    EXPECT_EQ(seen.focus, QStringLiteral("BitBtn5"));
    EXPECT_EQ(centre, window->frameGeometry().center()) << "centred on the main window";

    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "\"Вихід\" closed the dialog";
    // The device received only the one request; pressing "BitBtn5" sends nothing more.
    EXPECT_EQ(sim.receivedBytes().toHex(' '), QByteArray("57 ab 81")) << "nothing sent after";
    EXPECT_TRUE(op.asked.isEmpty());
}

// A form shown without any device exchange keeps "00" in all six MAC labels.
TEST(CommDataForm, ANewFormShowsZeroBytes)
{
    TFormComm_Data form;
    ModalAnswer answer("BitBtn5");
    form.exec();
    ASSERT_TRUE(answer.answered());
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(answer.seen().labels.value(QStringLiteral("ma%1").arg(i)), QString("00")) << i;
}

TEST_F(DataQueries, ASilentDeviceEndsTheItemAtTheRetryQuestion)
{
    const struct {
        const char* item;
        // code is the request byte the simulated device stays silent to, the last byte of each
        // item's frame (03, 04, 81). 0x81 is cast because it is out of range for a signed char.
        char code;
    } cases[] = {{"N11", 0x03}, {"N21", 0x04}, {"N2", char(0x81)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        SimSerialFaults faults;
        faults.silentCodes = QByteArray(1, c.code);
        sim.setFaults(faults);
        sim.clearLog();
        op.asked.clear();
        UnexpectedDialogs dialogs;

        item(c.item)->trigger(); // the scripted operator answers "Ні"

        // Exactly one Retry question and no unexpected dialog; frameCount of 1 shows the request
        // was sent once and not repeated after "Ні".
        ASSERT_EQ(op.asked.size(), 1) << "the question and no notice after it";
        EXPECT_EQ(op.asked[0].kind, MsgKind::Retry);
        EXPECT_EQ(dialogs.captions, QStringList());
        EXPECT_EQ(sim.frameCount(), 1);
    }
}

TEST_F(DataQueries, ItemsAreReachableOnlyWithASerialLink)
{
    for (const char* name : {"N11", "N21", "N2"})
        EXPECT_TRUE(reachable(name)) << name;

    // SetMenuState is called after CloseLink, so the enabled states checked below are the
    // recomputed ones for a window without a serial link.
    window->CloseLink();
    window->SetMenuState();
    for (const char* name : {"N11", "N21", "N2"})
        EXPECT_FALSE(reachable(name)) << name;
}
