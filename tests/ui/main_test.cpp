// The main window: start-up, the tw option, the connect flow and the menu state.

#include "app/main.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"
#include "link/qelbox.h"
#include "support/scripted_operator.h"
#include "support/ui/modal_answer.h"
#include "support/unprivileged.h"
#include "widgets/statusline.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// The caption names the program without ".exe" and gives the date in the Ukrainian format,
// whatever the system locale.
const QString kCaptionPrefix = QStringLiteral("Програма qel2_serv від ");
// Modification time given to the program file; the caption checks below look for "17.05.23 " and
// for "03:22", a part of this time of day, so the date is expected as day.month.two-digit year.
const QDateTime kWritten(QDate(2023, 5, 17), QTime(14, 3, 22));

// A program file in a temporary directory, and the process-wide values reset around each test.
class MainWindowTest : public ::testing::Test
{
protected:
    // Both process-wide values are reset before each test, because TFormMain reads and writes them
    // and a value left by one test would reach the next.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Program() = ProgramValues();
        ConnSet() = ConnSettingsState();
        // The program sits in a "bin" folder of the temporary directory, so every folder the
        // window makes is removed with it, and Program().programDir is compared against binDir +
        // "/".
        binDir = tmp.path() + "/bin";
        program = makeProgram(binDir, kWritten);
    }
    // The values are reset again after each test, so later tests in the same binary start from the
    // defaults rather than from what the window left.
    void TearDown() override
    {
        Program() = ProgramValues();
        ConnSet() = ConnSettingsState();
    }

    // The program file, named unlike the real one: the caption must not depend on it.
    static QString makeProgram(const QString& dir, const QDateTime& written)
    {
        // mkpath also makes the missing parent folders, because tests call this with fresh folders
        // such as "night" and "network".
        QDir().mkpath(dir);
        const QString path = dir + "/svc-tool";
        QFile f(path);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("program");
        f.close();
        // setFileTime works only on an open file, so the file is reopened after the content was
        // written and closed, and nothing is written after the time is set.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
        return path;
    }

    // Finds the action by object name; when it is missing, a failure naming it is recorded and
    // null is returned.
    static QAction* item(TFormMain& w, const char* name)
    {
        QAction* a = w.findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // True when any item of the menu bar is visible; before the start timer fires none is, so the
    // tests use this as the sign that the connect flow has finished.
    static bool anyTopLevelVisible(TFormMain& w)
    {
        for (QAction* a : w.menuBar()->actions()) {
            if (a->isVisible())
                return true;
        }
        return false;
    }

    // Lets the start timer fire and the connect flow run to its end.
    static void runStartTimer(TFormMain& w)
    {
        // Events are processed in 20 ms slices for up to 20 s, so a flow that never ends fails the
        // test instead of hanging it.
        QElapsedTimer clock;
        clock.start();
        while (!anyTopLevelVisible(w) && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(anyTopLevelVisible(w)) << "the connect flow did not run";
    }

    // Deleted with its contents when the fixture is destroyed.
    QTemporaryDir tmp;
    QString binDir;
    QString program;
    // Messages the window raises are read back from op.asked; tests also queue answers through it.
    ScriptedOperator op;
};

// A fresh start: the INI folder is made, the settings file's defaults are loaded, the status
// callback is wired to panel 3, and nothing happens until the single-shot timer fires.
TEST_F(MainWindowTest, StartUpMakesDirectoriesReadsSettingsAndWaitsForTheTimer)
{
    // A CONFIG folder with a file in it exists beforehand, to show that start-up leaves an
    // existing folder as it is.
    QDir().mkpath(binDir + "/CONFIG");
    QFile keep(binDir + "/CONFIG/old.cnf");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ConnSet().cur.COMPort = 77; // replaced by the defaults of the missing settings file

    TFormMain w({program});
    // FormCreate returns true when start-up goes on.
    ASSERT_TRUE(w.FormCreate());

    EXPECT_EQ(Program().programDir, binDir + "/");
    EXPECT_TRUE(QFileInfo(binDir + "/INI").isDir());
    EXPECT_TRUE(QFileInfo::exists(binDir + "/CONFIG/old.cnf")) << "existing CONFIG is kept";
    EXPECT_EQ(Program().settingsPath, binDir + "/INI/qel_conn.ini");
    EXPECT_EQ(ConnSet().cur.COMPort, 1);
    EXPECT_EQ(Program().ethTimeout, 50);

    // The link context carries statusPanel as a callable; calling it must put the text into panel
    // 3 of the status line.
    ASSERT_NE(w.linkContext(), nullptr);
    ASSERT_TRUE(w.linkContext()->statusPanel);
    w.linkContext()->statusPanel("Обмін...");
    EXPECT_EQ(w.statusLine()->text(3), "Обмін...");

    // With kWritten the caption is the prefix, "17.05.23 " and then a time that contains "03:22".
    const QString caption = w.windowTitle();
    EXPECT_TRUE(caption.startsWith(kCaptionPrefix + "17.05.23 ")) << caption.toStdString();
    EXPECT_TRUE(caption.contains("03:22")) << caption.toStdString();

    EXPECT_FALSE(anyTopLevelVisible(w));
    // The timer is found by its object name; it is armed once at start-up for 100 ms.
    const auto* timer = w.findChild<QTimer*>("TimerStart");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(op.asked.isEmpty());
}

// A file time of exactly 00:00 gives a caption with the date alone and no trailing blank.
TEST_F(MainWindowTest, CaptionLeavesOutTheTimeAtMidnight)
{
    const QDateTime midnight(QDate(2023, 5, 17), QTime(0, 0));
    const QString path = makeProgram(tmp.path() + "/night", midnight);
    TFormMain w({path});
    ASSERT_TRUE(w.FormCreate());
    EXPECT_EQ(w.windowTitle(), kCaptionPrefix + "17.05.23");
}

// kind chooses how argument zero is given to the window.
struct DirCase {
    const char* name;
    enum Kind { Absolute, Relative, Symlink, BareName } kind;
};

// gtest prints a parameter through this overload, so failure messages show only the case name.
void PrintTo(const DirCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramDirectory : public MainWindowTest, public ::testing::WithParamInterface<DirCase>
{
};

// The directory is the one the program was started from: symbolic links are not followed,
// a relative path is taken from the working directory, a bare name from PATH.
TEST_P(ProgramDirectory, IsTheDirectoryOfArgumentZero)
{
    // The Absolute case uses these as they are: the full program path and its folder.
    QString arg0 = program, expected = binDir + "/";
    // The working directory and PATH are saved and restored right after FormCreate, before any
    // ASSERT can return.
    const QString oldCwd = QDir::currentPath();
    const QByteArray oldPath = qgetenv("PATH");
    switch (GetParam().kind) {
    case DirCase::Absolute:
        break;
    case DirCase::Relative:
        // From tmp, "bin/svc-tool" names the program in binDir.
        QDir::setCurrent(tmp.path());
        arg0 = "bin/svc-tool";
        break;
    case DirCase::Symlink:
        QDir().mkpath(tmp.path() + "/link");
        // The link lives in a folder of its own, and the expected directory is that folder, not
        // the target's: the link is not followed.
        ASSERT_TRUE(QFile::link(program, tmp.path() + "/link/svc-tool"));
        QFile(program).setPermissions(QFile(program).permissions() | QFile::ExeOwner);
        arg0 = tmp.path() + "/link/svc-tool";
        expected = tmp.path() + "/link/";
        break;
    case DirCase::BareName:
        // A bare name is looked up along PATH, which here holds binDir alone; the lookup only
        // finds executable files.
        QFile(program).setPermissions(QFile(program).permissions() | QFile::ExeOwner);
        qputenv("PATH", binDir.toLocal8Bit());
        arg0 = "svc-tool";
        break;
    }
    TFormMain w({arg0});
    const bool created = w.FormCreate();
    // Restored before the ASSERT below, so a failed start-up still leaves the process as it was.
    QDir::setCurrent(oldCwd);
    qputenv("PATH", oldPath);
    ASSERT_TRUE(created);
    EXPECT_EQ(Program().programDir, expected);
    EXPECT_TRUE(QFileInfo(expected + "INI").isDir());
    // In every case, including through the link, the caption shows the time of the program file.
    EXPECT_TRUE(w.windowTitle().contains("03:22")) << "the date of the program file";
}

// The lambda names each case by its name, e.g.
// Arg0/ProgramDirectory.IsTheDirectoryOfArgumentZero/Symlink.
INSTANTIATE_TEST_SUITE_P(Arg0, ProgramDirectory,
                         ::testing::Values(DirCase{"Absolute", DirCase::Absolute},
                                           DirCase{"Relative", DirCase::Relative},
                                           DirCase{"Symlink", DirCase::Symlink},
                                           DirCase{"BareName", DirCase::BareName}),
                         [](const auto& info) { return std::string(info.param.name); });

// When folders cannot be made next to the program, the program directory becomes qel2_serv under
// the generic data location.
TEST_F(MainWindowTest, ReadOnlyProgramDirectoryFallsBackToAppData)
{
    RUN_UNPRIVILEGED(); // root writes into a read-only directory
    // Read and execute only for the owner, so no folder can be created in binDir.
    ASSERT_TRUE(QFile::setPermissions(binDir, QFile::ReadOwner | QFile::ExeOwner));
    // The .cnf folder goes to the documents folder of this home, not the user's own.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(tmp.path()));
    TFormMain w({program});
    const bool created = w.FormCreate();
    // Computed while HOME still points at tmp, so it is the same location FormCreate used.
    const QString appData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/qel2_serv";
    qputenv("HOME", oldHome);
    // Write permission is given back before the ASSERT, because the temporary directory cannot
    // delete binDir's contents without it.
    QFile::setPermissions(binDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(created);
    EXPECT_EQ(Program().programDir, appData + "/");
    EXPECT_TRUE(QFileInfo(appData + "/INI").isDir());
    QDir(appData).removeRecursively();
}

// params follow argument zero; ends is true when start-up must stop at the option.
struct TwCase {
    const char* name;
    QStringList params;
    bool ends;
    qint32 timeout; // when the program goes on
};

void PrintTo(const TwCase& c, std::ostream* os)
{
    *os << c.name;
}

class TwOption : public MainWindowTest, public ::testing::WithParamInterface<TwCase>
{
};

// A bad tw value stops start-up with one notice and exit status 2; a good one becomes
// Program().ethTimeout.
TEST_P(TwOption, SetsTheTimeOutOrEndsTheProgram)
{
    const TwCase& c = GetParam();
    TFormMain w(QStringList{program} + c.params);
    const bool goesOn = w.FormCreate();
    EXPECT_EQ(goesOn, !c.ends);
    if (c.ends) {
        ASSERT_EQ(op.asked.size(), 1);
        EXPECT_EQ(op.asked[0].kind, MsgKind::Notice);
        EXPECT_EQ(op.asked[0].line1, "Час очікування відповіді при зв'язку Ethernet");
        EXPECT_EQ(op.asked[0].line2, "поза припустимим діапазоном (1...100000)");
        // Start-up stops before the link context is made and before the INI folder exists, and the
        // time-out keeps its default of 50.
        EXPECT_EQ(w.linkContext(), nullptr) << "start-up stops at the option";
        EXPECT_FALSE(QFileInfo::exists(binDir + "/INI"));
        EXPECT_EQ(Program().ethTimeout, 50);
        // RunMainWindow with the same arguments returns 2.
        EXPECT_EQ(RunMainWindow(QStringList{program} + c.params), 2) << "the exit status";
    } else {
        EXPECT_TRUE(op.asked.isEmpty());
        EXPECT_EQ(Program().ethTimeout, c.timeout);
        EXPECT_NE(w.linkContext(), nullptr);
    }
}

// The value may follow tw in the same argument ("tw100000") or the next ("tw", "1"), and may
// follow other parameters. 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits, and
// must still be refused. tw with nothing or only blanks behind it keeps 50.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, TwOption,
    ::testing::Values(
        TwCase{"Zero", {"tw", "0"}, true, 0}, TwCase{"Negative", {"tw", "-5"}, true, 0},
        TwCase{"AboveTheRange", {"tw100001"}, true, 0}, TwCase{"NotANumber", {"twabc"}, true, 0},
        TwCase{"BeyondThirtyTwoBits", {"tw", "4294967297"}, true, 0},
        TwCase{"HugeNumber", {"tw99999999999999999999999"}, true, 0},
        TwCase{"SignOnly", {"tw", "-"}, true, 0}, TwCase{"One", {"tw", "1"}, false, 1},
        TwCase{"UpperLimit", {"tw100000"}, false, 100000},
        TwCase{"AfterOtherParameters", {"-x", "tw", "+250"}, false, 250},
        TwCase{"OnlyBlanksBehind", {"tw", "   "}, false, 50},
        TwCase{"NothingBehind", {"tw"}, false, 50}, TwCase{"NoParameters", {}, false, 50}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder name "network" holds the letters "tw"; a program path containing them must not be
// read as the option, with or without other parameters.
TEST_F(MainWindowTest, TwInTheProgramPathIsNoOption)
{
    const QString path = makeProgram(tmp.path() + "/network", kWritten);
    for (const QStringList& params : {QStringList{}, QStringList{"-v"}}) {
        // Reset on each pass, because the previous window has written into Program().
        Program() = ProgramValues();
        TFormMain w(QStringList{path} + params);
        EXPECT_TRUE(w.FormCreate());
        EXPECT_EQ(Program().ethTimeout, 50);
    }
    EXPECT_TRUE(op.asked.isEmpty());
}

// Each item of the menu: caption (trailing blanks included), the menu that holds it, tag.
struct MenuItem {
    const char* name;
    QString caption;
    const char* parent; // nullptr for the menu bar
    // Compared with the action's "tag" property; 0 for most items.
    int tag;
};

// The entries without a parent are listed in menu-bar order; the test checks the bar against that
// order and checks that N1 holds 3 items and N5 holds 2.
const MenuItem kMenu[] = {
    {"N1", "Конфігурування", nullptr, 0},
    {"N5", "Файли конфігурації", "N1", 0},
    {"NNewcnf", "Створення нового файлу конфігурації", "N5", 0},
    {"NEditcnf", "Перегляд/коригування файлу конфігурації", "N5", 1},
    {"NWr_Config", "Конфігурування пристрою", "N1", 0},
    {"Nrdcnf", "Збереження параметрів конфігурації в файлі", "N1", 0},
    {"NWorkPar", "Параметри", nullptr, 0},
    {"NEth_Par", "Параметри зв'язку Ethernet", "NWorkPar", 0},
    {"NPor1", "Порт 1", "NWorkPar", 0},
    {"NPort2", "Порт 2", "NWorkPar", 0},
    {"NData", "Дані", nullptr, 0},
    {"N11", "Стан TCP підключення порту 1", "NData", 0},
    {"N21", "Стан TCP підключення порту 2", "NData", 0},
    {"N2", "МАС адреса", "NData", 0},
    {"Nconnect", "Зв'язок з іншим пристроєм", nullptr, 0},
    {"Nvers", "Версія", nullptr, 0},
    {"NExit", "Вихід", nullptr, 0},
};

// No FormCreate: the menu tree, captions, tags and icons already exist once the window is
// constructed.
TEST_F(MainWindowTest, MenuTreeCaptionsAndTags)
{
    TFormMain w({program});
    QList<QAction*> expectedOrder[3];
    QStringList topLevel;
    for (const MenuItem& m : kMenu) {
        QAction* a = item(w, m.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), m.caption) << m.name;
        EXPECT_EQ(a->property("tag").toInt(), m.tag) << m.name;
        // The item must be among the actions of the named QMenu, or of the menu bar when there is
        // no parent.
        const QList<QAction*> siblings =
            m.parent ? w.findChild<QMenu*>(m.parent)->actions() : w.menuBar()->actions();
        EXPECT_TRUE(siblings.contains(a))
            << m.name << " belongs to " << (m.parent ? m.parent : "bar");
        if (!m.parent) {
            topLevel << m.name;
            // Each item on the menu bar carries an icon.
            EXPECT_FALSE(a->icon().isNull()) << m.name << " has a picture";
        }
    }
    QStringList barOrder;
    for (QAction* a : w.menuBar()->actions())
        barOrder << a->objectName();
    EXPECT_EQ(barOrder, topLevel);
    // The counts make sure no item is added beyond the table.
    EXPECT_EQ(w.findChild<QMenu*>("N1")->actions().size(), 3);
    EXPECT_EQ(w.findChild<QMenu*>("N5")->actions().size(), 2);
}

// Panel 2 takes what panels 0, 1 and 3 and a 5-pixel margin leave. With the design widths 110 +
// 330 + 50 = 490, others + 5 = 495 is below 734, so the window is 734 by 256 and panel 2 is 734 -
// 495 = 239 wide.
TEST_F(MainWindowTest, ShowSizesTheWindowAndTheStatusLine)
{
    TFormMain w({program});
    ASSERT_TRUE(w.FormCreate());
    w.show();
    // Lets the resize and layout that follow show() run before sizes are read.
    QApplication::processEvents();
    StatusLine* bar = w.statusLine();
    const int others = bar->panelWidth(0) + bar->panelWidth(1) + bar->panelWidth(3);
    EXPECT_EQ(w.size(), QSize(qMax(734, others + 5), 256));
    EXPECT_EQ(bar->height(), 28);
    EXPECT_EQ(bar->width(), w.width()) << "the status line spans the window";
    EXPECT_EQ(bar->panelWidth(2), bar->width() - others - 5);
    // The status line's bottom row reaches the last row of the central widget.
    EXPECT_GE(bar->geometry().bottom(), w.centralWidget()->height() - 1) << "at the bottom";

    // The longest texts of each panel are shown whole, and panel 3 ends inside the window.
    const QString name20 = QString(20, QChar(u'Ш'));
    // The widest texts each panel is expected to hold; panel 1 is tried with 20 wide Cyrillic
    // letters and with 20 Latin W's.
    const struct {
        int panel;
        QString text;
    } longest[] = {
        {0, " COM255,   256000 біт/с"},
        {0, " IP-адр. 255.255.255.255"},
        {1, "Пристрій \"" + name20 + "\".   MAC_адр. DD:DD:DD:DD:DD:DD"},
        {1, "Пристрій \"" + QString(20, QChar(u'W')) + "\".   MAC_адр. 00:1A:2B:3C:4D:5E"},
        {3, "Обмін..."},
    };
    for (const auto& l : longest) {
        SCOPED_TRACE(l.text.toStdString());
        // Each panel is a QLabel named StatusPanel0 to StatusPanel3.
        auto* label = bar->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(l.panel));
        ASSERT_NE(label, nullptr);
        label->setText(l.text);
        // A size hint no wider than the label means the text is shown whole.
        EXPECT_LE(label->sizeHint().width(), label->width());
        // Design widths by panel index: 0, 1, 2, 3.
        const int designWidths[] = {110, 330, 360, 50};
        EXPECT_GE(bar->panelWidth(l.panel), designWidths[l.panel]) << "never below the design";
    }
    auto* last = bar->findChild<QLabel*>("StatusPanel3");
    EXPECT_LE(last->geometry().right(), bar->width());
    w.close();
}

// A larger font makes the panels wider; they never get narrower than their design widths.
TEST_F(MainWindowTest, StatusPanelsFollowTheFont)
{
    // A status line on its own; fitTexts gives a panel texts its width must hold.
    StatusLine bar;
    bar.fitTexts(0, {" COM255,   256000 біт/с"});
    bar.fitTexts(3, {"Обмін..."});
    const int normal = bar.panelWidth(0);
    EXPECT_GE(normal, 110);
    QFont big = bar.font();
    big.setPixelSize(40);
    bar.setFont(big);
    // At a 40-pixel font panel 0 must grow past one and a half times its normal width, e.g. past
    // 165 when normal is 110.
    EXPECT_GT(bar.panelWidth(0), 3 * normal / 2);
    EXPECT_GT(bar.panelWidth(3), 50);
    QFont tiny = bar.font();
    tiny.setPixelSize(4);
    bar.setFont(tiny);
    // At a 4-pixel font the texts need less than the design widths, so the panels fall back to 110
    // and 50.
    EXPECT_EQ(bar.panelWidth(0), 110);
    EXPECT_EQ(bar.panelWidth(3), 50);
    EXPECT_EQ(bar.panelWidth(1), 330) << "a panel without texts keeps its design width";
}

// The connection dialog is closed with "Вихід": every item is shown, the items that need a device
// are disabled, and the status panels are empty.
TEST_F(MainWindowTest, NotConnectedStateAfterTheFlow)
{
    TFormMain w({program});
    ASSERT_TRUE(w.FormCreate());
    // Set after FormCreate has read the settings, so the values reach the flow that starts when
    // the timer fires.
    ConnSet().cur.Conn_Prz = LinkKind::Serial;
    ConnSet().cur.COMPort = 3;
    ModalAnswer answer("BitBtn2"); // "Вихід" in the connection dialog
    runStartTimer(w);
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.seen().caption, " Встановлення зв'язку з пристроєм");

    for (const MenuItem& m : kMenu)
        EXPECT_TRUE(item(w, m.name)->isVisible()) << m.name;
    for (const char* off : {"Nrdcnf", "NWr_Config", "NWorkPar", "NData"})
        EXPECT_FALSE(item(w, off)->isEnabled()) << off;
    for (const char* on : {"N1", "N5", "NNewcnf", "NEditcnf", "Nconnect", "Nvers", "NExit"})
        EXPECT_TRUE(item(w, on)->isEnabled()) << on;
    EXPECT_EQ(w.statusLine()->text(0), "");
    EXPECT_EQ(w.statusLine()->text(1), "");
    EXPECT_EQ(Program().connected, 0);
    // The timer is armed once at start-up and runs once; nothing re-arms it.
    EXPECT_FALSE(w.findChild<QTimer*>("TimerStart")->isActive()) << "one arming, one run";
    // The panel is light grey when idle; during the flow it is (128, 128, 128).
    EXPECT_EQ(w.findChild<QWidget*>("Panel1")->palette().color(QPalette::Window),
              QColor(211, 211, 211));
}

// A main window whose connection dialog reports a given outcome and records the window's
// state while it is "open".
class ScriptedMain : public TFormMain
{
public:
    using TFormMain::TFormMain;

    // Returned by RunConnectDialog, standing for the dialog's outcome.
    bool connectResult = false;
    bool ethernetWorkRan = false;
    // Filled while the dialog is "open"; the starting values are the opposite of what the tests
    // expect, and connected = -1 marks that the dialog has not been reached.
    struct {
        QColor panel;
        bool menuShown = true;
        bool portOpen = true;
        int connected = -1;
        QString panel0, panel1;
    } during;

protected:
    // Takes a snapshot of the window's state instead of showing the dialog, then returns
    // connectResult.
    bool RunConnectDialog() override
    {
        during.panel = findChild<QWidget*>("Panel1")->palette().color(QPalette::Window);
        during.menuShown = false;
        // menuShown becomes true when any item of the menu bar is visible.
        for (QAction* a : menuBar()->actions())
            during.menuShown |= a->isVisible();
        during.portOpen = linkContext()->port != nullptr;
        during.connected = Program().connected;
        during.panel0 = statusLine()->text(0);
        during.panel1 = statusLine()->text(1);
        return connectResult;
    }
    // Records the call and checks that the link counts as connected while the work runs.
    void RunEthernetWork() override
    {
        ethernetWorkRan = true;
        EXPECT_EQ(Program().connected, 1);
    }
};

// A successful serial connection: before the dialog the old port is closed, the connected flag is
// cleared, the menu is hidden and panel 0 shows the port and rate; afterwards every item is shown
// and enabled.
TEST_F(MainWindowTest, SerialConnectionClosesTheOldLinkAndEnablesEverything)
{
    ScriptedMain w({program});
    ASSERT_TRUE(w.FormCreate());
    ConnSet().cur.Conn_Prz = LinkKind::Serial;
    ConnSet().cur.COMPort = 3;
    ConnSet().cur.Rate = 9600;
    w.linkContext()->port = std::make_unique<QSerialPort>(); // the link of a previous flow
    // With the flag set beforehand, during.connected = 0 shows that the flow cleared it before the
    // dialog.
    Program().connected = 1;
    w.statusLine()->setText(1, "старий пристрій");
    w.connectResult = true;

    // Called directly, not through the timer, so the whole flow runs before the checks.
    w.TimerStartTimer();

    EXPECT_EQ(w.during.panel, QColor(128, 128, 128));
    EXPECT_FALSE(w.during.menuShown);
    EXPECT_FALSE(w.during.portOpen) << "the old COM port is closed before the dialog";
    EXPECT_EQ(w.during.connected, 0);
    // From COMPort 3 and Rate 9600 set above.
    EXPECT_EQ(w.during.panel0, " COM3,   9600 біт/с");
    EXPECT_EQ(w.during.panel1, "");

    EXPECT_EQ(Program().connected, 1);
    EXPECT_FALSE(w.ethernetWorkRan);
    for (const MenuItem& m : kMenu) {
        EXPECT_TRUE(item(w, m.name)->isVisible()) << m.name;
        EXPECT_TRUE(item(w, m.name)->isEnabled()) << m.name;
    }
    EXPECT_EQ(w.statusLine()->text(0), " COM3,   9600 біт/с");
    EXPECT_EQ(w.findChild<QWidget*>("Panel1")->palette().color(QPalette::Window),
              QColor(211, 211, 211));
}

// A successful Ethernet connection runs the Ethernet work, after which the window is back in the
// not-connected state.
TEST_F(MainWindowTest, EthernetWorkEndsInTheNotConnectedState)
{
    ScriptedMain w({program});
    ASSERT_TRUE(w.FormCreate());
    ConnSettings& s = ConnSet().cur;
    s.Conn_Prz = LinkKind::Ethernet;
    // One entry in the book, whose address panel 0 shows during the dialog.
    s.book.users_num = 1;
    s.book.abonents[0].ip_adr = {192, 168, 1, 100};
    w.connectResult = true;

    w.TimerStartTimer();

    EXPECT_EQ(w.during.panel0, " IP-адр. 192.168.1.100");
    EXPECT_TRUE(w.ethernetWorkRan);
    EXPECT_EQ(Program().connected, 0);
    EXPECT_FALSE(item(w, "NData")->isEnabled());
    EXPECT_FALSE(item(w, "NWorkPar")->isEnabled());
    EXPECT_TRUE(item(w, "Nconnect")->isEnabled());
    EXPECT_EQ(w.statusLine()->text(0), "");
    EXPECT_EQ(w.statusLine()->text(1), "");
}

// "Зв'язок з іншим пристроєм" re-arms the start timer instead of running the flow at once.
TEST_F(MainWindowTest, ConnectItemRunsTheFlowAgainFromTheLoop)
{
    ScriptedMain w({program});
    ASSERT_TRUE(w.FormCreate());
    // The first flow runs to its end; connectResult is false, so it ends not connected.
    runStartTimer(w);
    // Reset to the marker, so the next snapshot shows whether the dialog was reached again.
    w.during.connected = -1;

    item(w, "Nconnect")->trigger();
    // Right after the trigger the dialog has not run; it runs only once the event loop lets the
    // timer fire.
    EXPECT_EQ(w.during.connected, -1) << "the flow waits for the start timer";
    EXPECT_TRUE(w.findChild<QTimer*>("TimerStart")->isActive());

    QElapsedTimer clock;
    clock.start();
    while (w.during.connected == -1 && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(w.during.connected, 0);
    EXPECT_TRUE(item(w, "Nconnect")->isVisible());
}

// "Версія" opens the about box as a modal dialog, closed here with BitBtn1.
TEST_F(MainWindowTest, VersionItemShowsTheAboutBox)
{
    TFormMain w({program});
    ASSERT_TRUE(w.FormCreate());
    ModalAnswer answer("BitBtn1");
    item(w, "Nvers")->trigger();
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.seen().size, QSize(520, 516));
    EXPECT_EQ(answer.seen().labels.value("Label1"), "QEL2_SERV");
}

// "Вихід" hides the window, closes the open link, destroys the link context and clears the
// connected flag.
TEST_F(MainWindowTest, ExitClosesTheLinkAndDestroysTheContext)
{
    TFormMain w({program});
    ASSERT_TRUE(w.FormCreate());
    w.show();
    // An open link is set up, so the exit has one to close.
    w.linkContext()->port = std::make_unique<QSerialPort>();
    Program().connected = 1;
    item(w, "NExit")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.linkContext(), nullptr);
    EXPECT_EQ(Program().connected, 0);
}

} // namespace
