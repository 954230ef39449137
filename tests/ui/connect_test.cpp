// The connection dialog: what it shows from the settings, how it refuses incomplete or
// out-of-range input, and the serial link it opens to the simulated device.

#include "app/main.h"
#include "config/profile.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"
#include "connect/connect.h"
#include "link/qelbox.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/scripted_operator.h"
#include "support/sim_com.h"
#include "support/ui/modal_answer.h"
#include "support/ui/operator_input.h"
#include "widgets/statusline.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// The COM number the simulated device is bound to; SetUp writes the same number as "COMPort", and
// the tests compare the stored port and the status text " COM7, ..." against it.
constexpr int kSimCom = 7;

// The simulated device on COM7, the settings file of a temporary program directory, and
// a connection dialog over a link context of its own.
class ConnectDialogTest : public SimComTest
{
protected:
    // Passes the COM number to SimComTest, so the port list offers the simulator as "COM7 — "
    // followed by sim.slavePath().
    ConnectDialogTest() : SimComTest(kSimCom) {}

public:
    // The settings describe a serial link on COM7 at 9600 bit/s with 2 attempts, a 2 s first-byte
    // wait and a 100 ms next-byte wait. The tests below expect exactly these values whenever they
    // do not set keys of their own.
    void SetUp() override
    {
        SimComTest::SetUp();
        // A fatal failure in the base setup returns at once, so no link context is made and the
        // settings file is not touched.
        if (HasFatalFailure())
            return;
        // The link context is made before the keys are written, and each test's dialog is built
        // over it.
        InitLinkContext(link);
        setKeys({{"DIR_CONN_PAR", "COMPort", "7"},
                 {"DIR_CONN_PAR", "Rate", "9600"},
                 {"DIR_CONN_PAR", "Repeat", "2"},
                 {"DIR_CONN_PAR", "TimeOut", "100"},
                 {"DIR_CONN_PAR", "WaitTime", "2"},
                 {"CURR_PAR", "Conn_Prz", "0"}});
    }
    // Undoes SetUp in reverse order. The dialog was built over link, so it is destroyed before the
    // link is released. ConnSet() is shared by every test, and some tests write its cur member
    // directly, so it is set back to a default-constructed state.
    void TearDown() override
    {
        dialog.reset();
        ReleaseLink(link);
        ConnSet() = ConnSettingsState();
    }

    // Plain string literals in the brace lists given to setKeys convert to these QByteArray
    // fields.
    struct Key {
        QByteArray section, key, value;
    };
    // Sets keys of the settings file and reads it as the program does at start-up.
    void setKeys(std::initializer_list<Key> keys)
    {
        // An ASSERT inside this void helper leaves only the helper; the calling test goes on, with
        // the in-memory settings not reread.
        IniFile ini;
        ASSERT_TRUE(ini.load(program.settingsPath()));
        for (const Key& k : keys)
            ini.setValue(k.section, k.key, k.value);
        ASSERT_TRUE(ini.save(program.settingsPath()));
        // Rereads the whole file into ConnSet(), so memory and file agree before any dialog is
        // opened.
        ReadConnSettings(ConnSet(), program.settingsPath());
    }

    // A new dialog, shown (which fills it from the settings).
    void open()
    {
        // A second call replaces the previous dialog, which the unique_ptr then destroys; several
        // tests open again over a link that is already connected.
        dialog = std::make_unique<TFormConnect>(link);
        // The status line is attached before show, because ShowsTheSerialPageFromTheSettings reads
        // its first panel right after open without pressing anything.
        dialog->StatusBar = &bar;
        dialog->show();
    }

    template <class T> T* child(const char* name)
    {
        // A missing child is reported by name as a non-fatal failure, and null is returned to the
        // caller.
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    void chooseType(int index)
    {
        // In Qt, setCurrentIndex does not emit activated, because that signal belongs to user
        // choices. It is emitted here by hand so the dialog's handler runs; that handler switches
        // the page and stores the link type.
        combo("ComboBox4")->setCurrentIndex(index);
        emit combo("ComboBox4")->activated(index);
    }
    // click() runs the whole connect path before it returns, so each test checks the results right
    // after this call.
    void pressConnect() { child<QPushButton>("BitBtn1")->click(); }

    // What the operator does to the dialog, given as real input through the window system.
    enum Input { CloseBox, Escape, ExitButton, TypeSwitch };
    // Each input goes in as a real window-system event, not as a slot call. This is what lets
    // InputDuringTheVersionQuery show that such input is held back while the device is asked.
    void give(Input input)
    {
        switch (input) {
        case CloseBox:
            PressCloseBox(dialog.get());
            break;
        case Escape:
            PressKey(dialog.get(), Qt::Key_Escape);
            break;
        case ExitButton:
            ClickWidget(child<QPushButton>("BitBtn2"));
            break;
        case TypeSwitch:
            // The list needs the focus before Key_Down can move its selection by keyboard.
            combo("ComboBox4")->setFocus();
            PressKey(combo("ComboBox4"), Qt::Key_Down);
            break;
        }
    }

    LinkContext link;
    StatusLine bar;
    // Records each message shown to the operator in asked, and counts wait-cursor use in
    // busyOnCount and busyDepth.
    ScriptedOperator op;
    std::unique_ptr<TFormConnect> dialog;
};

TEST_F(ConnectDialogTest, ShowsTheSerialPageFromTheSettings)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), " Встановлення зв'язку з пристроєм");
    // The serial page's size; TypeSwitchesThePageAndIsStoredAtOnce expects the same size after
    // switching back from the Ethernet page.
    EXPECT_EQ(dialog->size(), QSize(630, 256));
    EXPECT_TRUE(child<QWidget>("pn_dir")->isVisible());
    EXPECT_FALSE(child<QWidget>("pn_ethr")->isVisible());

    QComboBox* ports = combo("ComboBox1");
    const QString simPort = QStringLiteral("COM7 — %1").arg(sim.slavePath());
    ASSERT_GE(ports->findText(simPort), 0) << "the simulator's port is listed";
    EXPECT_EQ(ports->currentText(), simPort) << "the remembered port is selected";
    // The rescan rebuilds the list, and the current entry must still be the simulator's port.
    child<QPushButton>("BtnRescan")->click();
    EXPECT_EQ(ports->currentText(), simPort) << "a rescan keeps the port chosen";

    QComboBox* rates = combo("ComboBox2");
    EXPECT_EQ(rates->count(), 22);
    EXPECT_EQ(rates->currentText(), "9600");
    EXPECT_FALSE(rates->isEnabled());

    EXPECT_EQ(edit("Edit1")->text(), "2");
    EXPECT_EQ(edit("Edit2")->text(), "100");
    // The limits match the ranges checked on connect: 120 needs three digits, and 5000 needs four.
    EXPECT_EQ(edit("Edit1")->maxLength(), 3);
    EXPECT_EQ(edit("Edit2")->maxLength(), 4);
    // The attempts list shows each count with a leading space, so a setting of 2 appears as " 2".
    EXPECT_EQ(combo("ComboBox3")->currentText(), " 2");
    EXPECT_EQ(bar.text(0), " COM7,   9600 біт/с");
}

TEST_F(ConnectDialogTest, TypeSwitchesThePageAndIsStoredAtOnce)
{
    open();
    // Index 1 is the Ethernet page. Conn_Prz changes in ConnSet() at once, without a connect.
    chooseType(1);
    EXPECT_EQ(dialog->size(), QSize(474, 212));
    EXPECT_TRUE(child<QWidget>("pn_ethr")->isVisible());
    EXPECT_FALSE(child<QWidget>("pn_dir")->isVisible());
    EXPECT_EQ(ConnSet().cur.Conn_Prz, LinkKind::Ethernet);
    chooseType(0);
    EXPECT_EQ(dialog->size(), QSize(630, 256));
    EXPECT_EQ(ConnSet().cur.Conn_Prz, LinkKind::Serial);
}

// Each bad input gets its message, nothing reaches the settings file or the device, and
// the dialog stays open.
struct RefusedCase {
    const char* name;
    // Runs before open(), so the dialog is filled from the changed settings.
    std::function<void(ConnectDialogTest&)> before; // settings, before the dialog opens
    // Runs after open(), so it acts on the widgets the dialog has already filled.
    std::function<void(ConnectDialogTest&)> input;  // what the operator changes
    MsgKind kind;
    QString line1, line2;
};

class ConnectRefused : public ConnectDialogTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(ConnectRefused, ShowsTheMessageAndStoresNothing)
{
    const RefusedCase& c = GetParam();
    if (c.before)
        c.before(*this);
    // Taken after before() has written its keys, so only writes made by the dialog itself would
    // show as a difference.
    const QByteArray fileBefore = FileBytes(program.settingsPath());
    open();
    if (c.input)
        c.input(*this);
    // Taken after the input, because chooseType-like handlers may store at once. Only the press
    // must leave the settings as they are.
    const ConnSettings before = ConnSet().cur;
    pressConnect();

    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].kind, c.kind);
    EXPECT_EQ(op.asked[0].line1, c.line1);
    EXPECT_EQ(op.asked[0].line2, c.line2);
    EXPECT_TRUE(ConnSet().cur == before) << "nothing stored";
    EXPECT_EQ(FileBytes(program.settingsPath()), fileBefore);
    // No frame at all reached the simulated device.
    EXPECT_EQ(sim.frameCount(), 0);
    EXPECT_FALSE(dialog->Connected);
    EXPECT_TRUE(dialog->isVisible());
}

const QString kNotAll = QStringLiteral("Уведені не всі параметри");
const QString kRange = QStringLiteral("Введіть значення відповідно до заданого діапазону");
// The typed value is appended to this text; typing "0" into Edit1 gives the expected second line
// "...(1...120): 0".
const QString kFirstWait =
    QStringLiteral("Безпосередній зв'язок · Час очікування першого байту відповіді (1...120): ");
const QString kNextWait = QStringLiteral(
    "Безпосередній зв'язок · Час очікування наступних байтів відповіді (55...5000): ");

auto setKey(const char* section, const char* key, const char* value)
{
    // Captures the three pointers by copy; every caller in the table passes string literals.
    return [=](ConnectDialogTest& t) { t.setKeys({{section, key, value}}); };
}
auto type(const char* field, const char* text)
{
    // setText skips the key filter, which is how the '%' and apostrophe cases put text into the
    // field.
    return [=](ConnectDialogTest& t) { t.edit(field)->setText(QString::fromUtf8(text)); };
}

// Each name becomes part of the test name. Conn_Prz 7 matches no type entry, COMPort 0 names no
// port, and Repeat 0 and 9 lie outside the list, which offers 1 to 5.
const RefusedCase kRefused[] = {
    {"UnknownLinkType", setKey("CURR_PAR", "Conn_Prz", "7"), nullptr, MsgKind::InputError,
     QStringLiteral("Не введений тип зв'язку"), ""},
    {"PortNotPresent", setKey("DIR_CONN_PAR", "COMPort", "0"), nullptr, MsgKind::InputError,
     kNotAll, ""},
    {"AttemptsZero", setKey("DIR_CONN_PAR", "Repeat", "0"), nullptr, MsgKind::InputError, kNotAll,
     ""},
    {"AttemptsNine", setKey("DIR_CONN_PAR", "Repeat", "9"), nullptr, MsgKind::InputError, kNotAll,
     ""},
    {"FirstWaitEmpty", nullptr, type("Edit1", ""), MsgKind::InputError, kNotAll, ""},
    {"NextWaitEmpty", nullptr, type("Edit2", ""), MsgKind::InputError, kNotAll, ""},
    {"FirstWait0", nullptr, type("Edit1", "0"), MsgKind::InputError, kRange, kFirstWait + "0"},
    {"FirstWait121", nullptr, type("Edit1", "121"), MsgKind::InputError, kRange,
     kFirstWait + "121"},
    {"NextWait54", nullptr, type("Edit2", "54"), MsgKind::InputError, kRange, kNextWait + "54"},
    {"NextWait5001", nullptr, type("Edit2", "5001"), MsgKind::InputError, kRange,
     kNextWait + "5001"},
    // The key filter lets '%' and the apostrophe through; pasted text is not filtered.
    {"FirstWaitPercent", nullptr, type("Edit1", "1%"), MsgKind::Error,
     QStringLiteral("'1%' не є цілим числом"), ""},
    {"NextWaitApostrophe", nullptr, type("Edit2", "1'0"), MsgKind::Error,
     QStringLiteral("'1'0' не є цілим числом"), ""},
    {"NoAbonentChosen",
     [](ConnectDialogTest& t) {
         // Two abonents with user_index 5 leave no entry chosen, so this case gets the same "not
         // all parameters" message as an empty field.
         t.setKeys({{"CURR_PAR", "Conn_Prz", "1"},
                    {"ABONENTS_CURR_PAR", "users_num", "2"},
                    {"ABONENTS_CURR_PAR", "user_index", "5"}});
     },
     nullptr, MsgKind::InputError, kNotAll, ""},
    {"EmptyBook",
     [](ConnectDialogTest& t) {
         // An empty book gets its own message rather than kNotAll.
         t.setKeys({{"CURR_PAR", "Conn_Prz", "1"}, {"ABONENTS_CURR_PAR", "users_num", "0"}});
     },
     nullptr, MsgKind::InputError,
     QStringLiteral("Список абонентів порожній — додайте пристрій або знайдіть його пошуком"), ""},
};

// Test names come from the param name field, so GoogleTest requires each name in kRefused to be
// unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Input, ConnectRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectDialogTest, UnknownLinkTypeShowsTheSerialPageWithoutAType)
{
    setKeys({{"CURR_PAR", "Conn_Prz", "7"}});
    open();
    // -1 means that no type entry is chosen for the unknown value 7.
    EXPECT_EQ(combo("ComboBox4")->currentIndex(), -1);
    EXPECT_TRUE(child<QWidget>("pn_dir")->isVisible());
    // Only a press on the type list writes Conn_Prz, so the unknown value stays in memory.
    EXPECT_EQ(ConnSet().cur.Conn_Prz, LinkKind(7)) << "opening the dialog changes nothing";
}

// The waits at the ends of their ranges, and the attempts as the settings file gives them,
// from the fewest to the most the list offers.
TEST_F(ConnectDialogTest, WaitsAtTheEndsOfTheirRangesConnect)
{
    const struct {
        const char* wait;
        const char* timeout;
        int attempts;
    } cases[] = {{"1", "55", 1}, {"120", "5000", 5}};
    // Both cases share one fixture. open() replaces the dialog, and the link is not released
    // between them.
    for (const auto& [wait, timeout, attempts] : cases) {
        SCOPED_TRACE(std::string(wait) + " s, " + timeout + " ms");
        // The attempts come from the settings file, not from the list, and the list must then show
        // them.
        setKeys({{"DIR_CONN_PAR", "Repeat", QByteArray::number(attempts)}});
        open();
        EXPECT_EQ(combo("ComboBox3")->currentText(), QStringLiteral(" %1").arg(attempts));
        edit("Edit1")->setText(wait);
        edit("Edit2")->setText(timeout);
        pressConnect();

        EXPECT_TRUE(op.asked.isEmpty());
        EXPECT_TRUE(dialog->Connected);
        EXPECT_GE(op.busyOnCount, 1) << "the wait cursor during the version query";
        EXPECT_EQ(op.busyDepth, 0);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_NE(link.port, nullptr);
        // The first-byte wait is typed in seconds and kept in milliseconds: "120" gives 120000.
        // The next-byte wait is already in milliseconds and is kept unchanged.
        EXPECT_EQ(link.replyTimeout, QString(wait).toInt() * 1000);
        EXPECT_EQ(link.interByteTimeout, QString(timeout).toInt());
        EXPECT_EQ(link.attemptCount, attempts);

        // A fresh state read from the file shows that the values were written, not only held in
        // ConnSet().
        ConnSettingsState stored;
        ReadConnSettings(stored, program.settingsPath());
        EXPECT_EQ(stored.cur.WaitTime, QString(wait).toInt());
        EXPECT_EQ(stored.cur.TimeOut, QString(timeout).toInt());
        EXPECT_EQ(stored.cur.COMPort, kSimCom);
        EXPECT_EQ(stored.cur.Repeat, attempts);
        EXPECT_EQ(stored.cur.Rate, 9600);
    }
    // Checked after the loop, so the last frame is the one from the second case.
    ASSERT_GE(sim.frameCount(), 1);
    EXPECT_EQ(sim.frames().last().code, 0x01) << "the version is asked";
}

TEST_F(ConnectDialogTest, ConnectingAgainWithTheSameSettingsLeavesTheFileAlone)
{
    open();
    pressConnect();
    ASSERT_TRUE(dialog->Connected);
    const QByteArray bytes = FileBytes(program.settingsPath());
    // The modification time is taken as well. Equal bytes alone would not show that the file was
    // left alone rather than rewritten with the same content.
    const QDateTime written = QFileInfo(program.settingsPath()).lastModified();

    open();
    pressConnect();
    ASSERT_TRUE(dialog->Connected);
    EXPECT_EQ(FileBytes(program.settingsPath()), bytes);
    EXPECT_EQ(QFileInfo(program.settingsPath()).lastModified(), written);
}

// "Перевіряти запис" lies below the pages, within the dialog on both, shows the setting and is
// stored with the other settings when the dialog connects.
TEST_F(ConnectDialogTest, TheVerifyCheckBoxShowsAndStoresTheSetting)
{
    // Starts with the check off, so a check after the click can only come from the operator.
    setKeys({{"QEL2_SERV", "VerifyWrites", "0"}});
    open();
    auto* verify = child<QCheckBox>("CheckVerify");
    EXPECT_EQ(verify->text(), "Перевіряти запис");
    EXPECT_FALSE(verify->isChecked());
    for (const char* page : {"pn_dir", "pn_ethr"}) {
        SCOPED_TRACE(page);
        // Index 0 is the serial page and 1 is the Ethernet page. The check box must fit both sizes
        // of the dialog.
        chooseType(QByteArray(page) == "pn_dir" ? 0 : 1);
        EXPECT_TRUE(verify->isVisible());
        const QRect box = verify->geometry();
        EXPECT_TRUE(dialog->rect().contains(box));
        EXPECT_GE(box.top(), child<QWidget>(page)->geometry().bottom()) << "below the page";
        EXPECT_LT(box.bottom(), child<QWidget>("BitBtn1")->geometry().top()) << "above the buttons";
    }
    chooseType(0);

    // x = 8 lies on the box itself, so a real click is what toggles it.
    ClickWidget(verify, QPoint(8, verify->height() / 2)); // on its box
    ASSERT_TRUE(verify->isChecked());
    EXPECT_FALSE(ConnSet().cur.VerifyWrites) << "stored only with the other settings";
    pressConnect();
    ASSERT_TRUE(dialog->Connected);
    EXPECT_TRUE(ConnSet().cur.VerifyWrites);
    ConnSettingsState stored;
    ReadConnSettings(stored, program.settingsPath());
    EXPECT_TRUE(stored.cur.VerifyWrites);
    // The raw bytes show the section and key written with CR LF line endings.
    EXPECT_TRUE(FileBytes(program.settingsPath()).contains("[QEL2_SERV]\r\nVerifyWrites=1\r\n"));
}

TEST_F(ConnectDialogTest, OnlyFirmwareVersion39IsServed)
{
    // One version on each side of 39; each is refused with a notice, and the dialog stays open.
    for (int version : {38, 40}) {
        SCOPED_TRACE(version);
        op.asked.clear();
        sim.setVersion(quint8(version));
        open();
        pressConnect();
        ASSERT_EQ(op.asked.size(), 1);
        EXPECT_EQ(op.asked[0].kind, MsgKind::Notice);
        EXPECT_EQ(op.asked[0].line1, QStringLiteral("Версія ПО пристрою %1").arg(version));
        EXPECT_EQ(op.asked[0].line2, "Програма обслуговує пристрої QEL_2 версією 39");
        EXPECT_FALSE(dialog->Connected);
        EXPECT_TRUE(dialog->isVisible()) << "another try is possible";
    }
}

TEST_F(ConnectDialogTest, APortThatCannotBeOpenedIsNamedWithTheReason)
{
    open();
    // The port vanishes after the list was made. COM7 is mapped to a path of the test's own
    // that is gone, since another test running beside this one may be given the simulator's
    // pseudo-terminal number again.
    sim.stop();
    // A path under the test's own temporary directory that is never created.
    const QString gone = program.path() + QStringLiteral("/ttyGone");
    ASSERT_TRUE(program.mapComPort(kSimCom, gone));
    pressConnect();
    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].kind, MsgKind::Error);
    EXPECT_EQ(op.asked[0].line1, "Комунікаційний порт СОМ7 недоступний");
    EXPECT_TRUE(op.asked[0].line1.contains(QStringLiteral("СОМ"))) << "Cyrillic letters";
    EXPECT_TRUE(op.asked[0].line2.contains(gone)) << op.asked[0].line2.toStdString();
    // A failed open leaves the link without a port.
    EXPECT_EQ(link.port, nullptr);
    EXPECT_FALSE(dialog->Connected);
}

TEST_F(ConnectDialogTest, ASilentDeviceIsOfferedRetriesAndNoLeavesTheDialogOpen)
{
    SimSerialFaults faults;
    faults.silent = true;
    sim.setFaults(faults);
    // One attempt with a 1 s wait keeps the silent exchange short before the retry question comes.
    setKeys({{"DIR_CONN_PAR", "Repeat", "1"}, {"DIR_CONN_PAR", "WaitTime", "1"}});
    open();
    pressConnect();
    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].kind, MsgKind::Retry);
    EXPECT_FALSE(dialog->Connected);
    EXPECT_TRUE(dialog->isVisible());
}

// The operator acts while the dialog asks the device for its version. The input does not
// reach the dialog; its close box is carried out once the exchange has ended.
TEST_F(ConnectDialogTest, InputDuringTheVersionQuery)
{
    struct Case {
        const char* name;
        Input input;
        // A late answer comes 600 ms after the frame; its cases use a 10 s wait, so the answer
        // still falls within it.
        bool deviceAnswers; // late; otherwise it stays silent and the retry question gets "Ні"
        // After the exchange:
        bool open;      // the dialog is still shown
        bool connected; // Connected, and the dialog accepted
        int questions;
    };
    // In the Escape, Exit and type-switch cases with a late answer, the link is made and the
    // dialog closes as accepted. In ExitThenNoAnswer, the exit never acts, so the dialog stays
    // open after the retry question.
    const Case cases[] = {
        // The close wins over a late answer: the operator left, so the link does not count.
        {"CloseBoxThenLateAnswer", CloseBox, true, false, false, 0},
        {"CloseBoxThenNoAnswer", CloseBox, false, false, false, 1},
        // Esc, "Вихід" and the type list do not act while the device is asked.
        {"EscapeThenLateAnswer", Escape, true, false, true, 0},
        {"ExitThenLateAnswer", ExitButton, true, false, true, 0},
        {"ExitThenNoAnswer", ExitButton, false, true, false, 1},
        {"TypeSwitchThenLateAnswer", TypeSwitch, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimSerialFaults faults;
        if (c.deviceAnswers)
            faults.firstByteDelayMs = 600;
        else
            faults.silent = true;
        sim.setFaults(faults);
        setKeys({{"DIR_CONN_PAR", "Repeat", "1"},
                 {"DIR_CONN_PAR", "WaitTime", c.deviceAnswers ? "10" : "1"}});
        op.asked.clear();
        // Every case starts without a port, since an earlier case may have left the link
        // connected.
        ReleaseLink(link);
        open();

        // Runs the operator's input while the exchange is under way. The check inside shows that
        // the dialog is still shown at that moment.
        DuringExchange input([&] {
            give(c.input);
            EXPECT_TRUE(dialog->isVisible()) << "nothing closes while the device is asked";
        });
        pressConnect();

        ASSERT_TRUE(input.acted());
        EXPECT_EQ(dialog->isVisible(), c.open);
        EXPECT_EQ(dialog->Connected, c.connected);
        if (!c.open) {
            EXPECT_EQ(dialog->result(), c.connected ? QDialog::Accepted : QDialog::Rejected);
        }
        EXPECT_EQ(op.asked.size(), c.questions);
        // The port stays even when the dialog was closed, because nothing released it during the
        // exchange.
        EXPECT_NE(link.port, nullptr) << "the link was not released under the exchange";
        EXPECT_EQ(link.refusedCommands, 0u);
        EXPECT_EQ(ConnSet().cur.Conn_Prz, LinkKind::Serial) << "still the serial link";
        EXPECT_EQ(combo("ComboBox4")->currentIndex(), 0);
        // With one attempt, each case sends exactly one frame. The log is cleared so the next case
        // counts from zero.
        EXPECT_EQ(sim.frameCount(), 1);
        sim.clearLog();
    }
}

TEST_F(ConnectDialogTest, ExitReleasesTheLinkAndClearsTheStatusPanels)
{
    open();
    pressConnect();
    ASSERT_NE(link.port, nullptr);
    // Opened again over the connected link, so "Вихід" has a port to release.
    open();
    // Every panel is filled, so the check below shows which ones the exit clears: panels 0 to 2
    // are emptied and panel 3 keeps "p3".
    for (int panel = 0; panel < StatusLine::kPanelCount; ++panel)
        bar.setText(panel, QStringLiteral("p%1").arg(panel));
    child<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(link.port, nullptr);
    EXPECT_FALSE(dialog->Connected);
    EXPECT_FALSE(dialog->isVisible());
    for (int panel = 0; panel <= 2; ++panel)
        EXPECT_EQ(bar.text(panel), "") << panel;
    EXPECT_EQ(bar.text(3), "p3");
}

TEST_F(ConnectDialogTest, AbonentListOffersANewAbonentWhileThereIsRoom)
{
    struct Case {
        int users;
        int userIndex;
        int expectedCount;
        int expectedSelection;
    };
    // {0,0,1,-1}: an empty book holds only "Новий абонент", with nothing chosen. {3,3,4,3}: index
    // 3 equals the count, which chooses the "Новий абонент" entry. {3,9,4,-1}: an index past the
    // end chooses nothing. {200,199,200,199}: a full book offers no new entry.
    for (const Case& c : {Case{0, 0, 1, -1}, Case{3, 1, 4, 1}, Case{3, 3, 4, 3}, Case{3, 9, 4, -1},
                          Case{200, 199, 200, 199}}) {
        SCOPED_TRACE(c.users);
        // Written straight into ConnSet(), not through the file; TearDown resets it for the next
        // test.
        ConnSettings& s = ConnSet().cur;
        s.Conn_Prz = LinkKind::Ethernet;
        s.book.users_num = quint8(c.users);
        s.book.user_index = quint8(c.userIndex);
        for (int i = 0; i < c.users; ++i)
            SetAbonentName(s.book.abonents[std::size_t(i)], "abonent " + QByteArray::number(i));
        open();
        QComboBox* list = combo("ComboBox6");
        EXPECT_EQ(list->count(), c.expectedCount);
        EXPECT_EQ(list->currentIndex(), c.expectedSelection);
        EXPECT_EQ(list->maxVisibleItems(), 15);
        EXPECT_EQ(list->findText("Новий абонент") >= 0, c.users < 200);
        if (c.users > 0) {
            EXPECT_EQ(list->itemText(0), "abonent 0");
        }
    }
}

// "Новий абонент" on the Ethernet page opens the entry form; leaving it without an entry
// stores nothing and connects nowhere (there is no address to send to).
TEST_F(ConnectDialogTest, ANewAbonentLeftWithoutAnEntryConnectsNowhere)
{
    setKeys({{"CURR_PAR", "Conn_Prz", "1"}});
    const QByteArray before = FileBytes(program.settingsPath());
    open();
    // In an empty book, index 0 is the only entry, "Новий абонент".
    combo("ComboBox6")->setCurrentIndex(0); // "Новий абонент" of the empty book
    // Made before the press, so it answers the entry form that the press opens.
    ModalAnswer entry("BitBtn5");           // "Відмінити" of the entry form
    pressConnect();
    ASSERT_TRUE(entry.answered());
    EXPECT_EQ(entry.seen().caption, " Параметри абонента (Ethernet-інтерфейс)");
    EXPECT_TRUE(op.asked.isEmpty());
    EXPECT_EQ(ConnSet().cur.book.users_num, 0);
    EXPECT_EQ(FileBytes(program.settingsPath()), before);
    // The missing entry means no address, so no send socket is opened.
    EXPECT_EQ(link.sendSocket, nullptr) << "no socket was opened";
    EXPECT_FALSE(dialog->Connected);
    EXPECT_TRUE(dialog->isVisible());
}

// An abonent book accepted in its dialog is written when the connection dialog ends without
// a link, however it ends; a book left with "Відмінити" leaves the file as it was.
TEST_F(ConnectDialogTest, AnAcceptedBookIsKeptWhenTheDialogEndsWithoutALink)
{
    const struct {
        const char* name;
        const char* bookButton; // "Прийняти" or "Відмінити" of the abonent book
        Input end;
        bool written;
    } cases[] = {
        {"AcceptedThenExit", "BitBtn4", ExitButton, true},
        {"AcceptedThenCloseBox", "BitBtn4", CloseBox, true},
        {"AcceptedThenEscape", "BitBtn4", Escape, true},
        {"CancelledThenExit", "BitBtn5", ExitButton, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setKeys({{"CURR_PAR", "Conn_Prz", "1"},
                 {"ABONENTS_CURR_PAR", "users_num", "2"},
                 {"ABONENTS_CURR_PAR", "user_index", "0"},
                 {"ABONENTS_CURR_PAR", "sort_prz", "1"},
                 {"ETHERNET_ABONENT_1", "user_name", "Bravo"},
                 {"ETHERNET_ABONENT_1", "ip_adr", "16777226"}, // 10.0.0.1
                 {"ETHERNET_ABONENT_2", "user_name", "alpha"},
                 {"ETHERNET_ABONENT_2", "ip_adr", "33554442"}}); // 10.0.0.2
        const QByteArray before = FileBytes(program.settingsPath());
        open();
        {
            ModalAnswer book(c.bookButton);
            book.inspect = [](QWidget* d) {
                d->findChild<QAbstractButton*>("SpeedButton1")->click(); // order by name
            };
            // BitBtn6 opens the abonent book over the current list.
            child<QPushButton>("BitBtn6")->click();
            ASSERT_TRUE(book.answered());
        }
        ASSERT_TRUE(dialog->isVisible());
        give(c.end);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->Connected);

        ConnSettingsState stored;
        ReadConnSettings(stored, program.settingsPath());
        if (c.written) {
            EXPECT_EQ(stored.cur.book, ConnSet().cur.book);
            // Sorting by name sets sort_prz to 0 and puts "alpha" before "Bravo".
            EXPECT_EQ(stored.cur.book.sort_prz, 0);
            EXPECT_EQ(AbonentName(stored.cur.book.abonents[0]), "alpha");
            // The saved copy must match the written book, so that a later comparison finds nothing
            // left to write.
            EXPECT_EQ(ConnSet().saved.book, ConnSet().cur.book) << "the saved copy follows";
        } else {
            EXPECT_EQ(FileBytes(program.settingsPath()), before);
        }
        EXPECT_TRUE(op.asked.isEmpty());
    }
}

TEST_F(ConnectDialogTest, AbonentBookButtonRefillsTheListOnlyWhenAccepted)
{
    ConnSettings& s = ConnSet().cur;
    s.Conn_Prz = LinkKind::Ethernet;
    s.book.users_num = 2;
    s.book.user_index = 0;
    s.book.sort_prz = 1; // by address: the book opens in this order
    SetAbonentName(s.book.abonents[0], "Bravo");
    s.book.abonents[0].ip_adr = {10, 0, 0, 1};
    SetAbonentName(s.book.abonents[1], "alpha");
    s.book.abonents[1].ip_adr = {10, 0, 0, 2};
    open();
    QComboBox* list = combo("ComboBox6");
    ASSERT_EQ(list->itemText(0), "Bravo");

    struct Case {
        const char* button;
        QStringList items;
        int selected;
    };
    // The list sorts by name when its name button is pressed; "Bravo" stays current.
    for (const Case& c : {Case{"BitBtn5", {"Bravo", "alpha", "Новий абонент"}, 0},
                          Case{"BitBtn4", {"alpha", "Bravo", "Новий абонент"}, 1}}) {
        SCOPED_TRACE(c.button);
        ModalAnswer answer(c.button);
        answer.inspect = [](QWidget* book) {
            book->findChild<QAbstractButton*>("SpeedButton1")->click();
        };
        child<QPushButton>("BitBtn6")->click();
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(answer.seen().caption, " Список абонентів (Ethernet-інтерфейс)");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(list->currentIndex(), c.selected);
        // Both answers leave "Bravo" current, so the status line keeps showing its address.
        EXPECT_EQ(bar.text(0), " IP-адр. 10.0.0.1");
    }
}

// The main window with the real dialog: the menu is the working surface after a serial
// connection, and "Вихід" leaves it without the device items.
class ConnectFlow : public ConnectDialogTest
{
protected:
    void SetUp() override
    {
        ConnectDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        // An empty file is created in the temporary program directory, and its path is the
        // window's argument list.
        QFile exe(program.path() + "/qel2_serv");
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        window = std::make_unique<TFormMain>(QStringList{exe.fileName()});
        ASSERT_TRUE(window->FormCreate());
    }
    // The window goes before the base teardown releases the link. Program().connected is shared
    // state, so it is set back to 0 for the next test.
    void TearDown() override
    {
        window.reset();
        ConnectDialogTest::TearDown();
        Program().connected = 0;
    }
    // The lookup result is used directly, so every name passed here must exist in the window.
    bool enabled(const char* name) { return window->findChild<QAction*>(name)->isEnabled(); }

    std::unique_ptr<TFormMain> window;
};

TEST_F(ConnectFlow, MenuAfterConnectAndAfterExit)
{
    const char* deviceItems[] = {"Nrdcnf", "NWr_Config", "NWorkPar", "NData"};
    {
        // TimerStartTimer opens the connection dialog, which BitBtn1 answers by connecting.
        ModalAnswer answer("BitBtn1");
        window->TimerStartTimer();
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(answer.seen().caption, " Встановлення зв'язку з пристроєм");
    }
    EXPECT_EQ(Program().connected, 1);
    ASSERT_NE(window->linkContext()->port, nullptr);
    for (const char* name : deviceItems)
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_EQ(window->statusLine()->text(0), " COM7,   9600 біт/с");

    {
        // The second start opens the dialog again, and "Вихід" leaves it, releasing the port.
        ModalAnswer answer("BitBtn2");
        window->TimerStartTimer();
        ASSERT_TRUE(answer.answered());
    }
    EXPECT_EQ(Program().connected, 0);
    EXPECT_EQ(window->linkContext()->port, nullptr);
    for (const char* name : deviceItems)
        EXPECT_FALSE(enabled(name)) << name;
    // These items stay enabled without a link, so the operator can connect again or work on files.
    for (const char* name : {"Nconnect", "Nvers", "NExit", "NNewcnf"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_EQ(window->statusLine()->text(0), "");
}

TEST_F(ConnectFlow, TheConnectedDeviceShowsItsMac)
{
    // The simulated device reports these six bytes as its MAC.
    sim.setMac({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    {
        ModalAnswer answer("BitBtn1");
        window->TimerStartTimer();
        ASSERT_TRUE(answer.answered());
    }
    ModalAnswer mac("BitBtn5");
    QStringList shown;
    // Reads the six labels ma1 to ma6 while the dialog is shown, before BitBtn5 closes it.
    mac.inspect = [&](QWidget* dialog) {
        for (int i = 1; i <= 6; ++i)
            shown << dialog->findChild<QLabel*>(QStringLiteral("ma%1").arg(i))->text();
    };
    window->findChild<QAction*>("N2")->trigger();
    ASSERT_TRUE(mac.answered());
    EXPECT_EQ(mac.seen().caption, " Команда пристрою");
    // Each byte is shown as two upper-case hex digits, with a leading zero kept: 0x00 shows as
    // "00".
    EXPECT_EQ(shown, QStringList({"00", "1A", "2B", "3C", "4D", "5E"}));
}

} // namespace
