// The work over Ethernet from the main window, against the simulated device on a loopback
// address: the connection dialog's Ethernet page, the device line, the all-parameters form
// with its device actions, and the link closed when the form closes.

#include "app/main.h"
#include "config/abonent_book.h"
#include "config/cnf_file.h"
#include "config/profile.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"
#include "connect/abonent.h"
#include "connect/all_param.h"
#include "connect/connect.h"
#include "link/qelbox.h"
#include "support/qt_printers.h"
#include "support/scripted_operator.h"
#include "support/sim_udp.h"
#include "support/ui/modal_answer.h"
#include "support/ui/scripted_dialogs.h"
#include "widgets/statusline.h"
#include "widgets/suplfunc.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// Runs act once on the first modal dialog of type T that shows, from a timer of the event
// loop (the dialog's own, nested ones included).
template <class T> class WhenShown
{
public:
    explicit WhenShown(std::function<void(T*)> act) : act_(std::move(act))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer_.stop();
            done_ = true;
            act_(dialog);
        });
        timer_.start();
    }
    bool done() const { return done_; }

private:
    std::function<void(T*)> act_;
    QTimer timer_;
    bool done_ = false;
};

class EthernetFlow : public SimUdpTest
{
protected:
    void SetUp() override
    {
        SimUdpTest::SetUp();
        if (HasFatalFailure())
            return;
        SimDeviceState state = sim.state();
        state.name = "QEL_2 simulator";
        state.params.ip = {127, 0, 0, 2};
        state.params.ports[1].rate = 9600;
        state.params.port2Enabled = 1; // port 2 is on, so the form takes its fields
        state.saved = state.params;
        sim.setState(state);

        IniFile ini;
        ASSERT_TRUE(ini.load(program.settingsPath()));
        ini.setValue("CURR_PAR", "Conn_Prz", "1");
        ini.setValue("ABONENTS_CURR_PAR", "users_num", QByteArray::number(abonents));
        ini.setValue("ABONENTS_CURR_PAR", "user_index", "0");
        ini.setValue("ETHERNET_ABONENT_1", "user_name", "QEL_2 simulator");
        ini.setValue("ETHERNET_ABONENT_1", "ip_adr", "33554559"); // 127.0.0.2
        ASSERT_TRUE(ini.save(program.settingsPath()));

        QFile exe(program.path() + "/qel2_serv");
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        window = std::make_unique<TFormMain>(QStringList{exe.fileName()});
        ASSERT_TRUE(window->FormCreate());
        window->linkContext()->devicePort = sim.devicePort();
        window->linkContext()->localPort = replyPort;
    }
    void TearDown() override
    {
        window.reset();
        ConnSet() = ConnSettingsState();
        Program().connected = 0;
        SimUdpTest::TearDown();
    }

    template <class T> static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    int abonents = 1;
    ScriptedOperator op;
    std::unique_ptr<TFormMain> window;
};

// Connect over Ethernet, change port 2's rate in the form and write it: the device holds it,
// the form shows what the device reported after the write, and closing the form closes the
// link.
TEST_F(EthernetFlow, ConnectChangeWriteAndClose)
{
    QString panel1;
    QString formStatus;
    QString rateAfterWrite;
    bool menuHidden = false;
    ModalAnswer connect("BitBtn1"); // "Зв'язатися" on the Ethernet page
    WhenShown<TFormAll_Param> work([&](TFormAll_Param* form) {
        panel1 = window->statusLine()->text(1);
        formStatus = child<QLabel>(form, "Panel2")->text();
        menuHidden = true;
        for (QAction* a : window->menuBar()->actions())
            menuHidden &= !a->isVisible();
        auto* rate = child<QComboBox>(form, "ComboBox8");
        rate->setCurrentIndex(20);                    // 115200
        child<QPushButton>(form, "BitBtn1")->click(); // "Записати у пристрій"
        rateAfterWrite = child<QComboBox>(form, "ComboBox8")->currentText();
        form->close();
    });
    window->TimerStartTimer();

    ASSERT_TRUE(connect.answered());
    ASSERT_TRUE(work.done());
    EXPECT_EQ(panel1, "Пристрій \"QEL_2 simulator\".   MAC_адр. 00:1A:2B:3C:4D:5E");
    EXPECT_TRUE(formStatus.contains("IP-адр. 127.0.0.2")) << formStatus.toStdString();
    EXPECT_TRUE(menuHidden) << "the form is the working surface";
    EXPECT_EQ(rateAfterWrite, "115200") << "read back from the device";
    ASSERT_FALSE(op.asked.isEmpty());
    EXPECT_EQ(op.asked.last().line1, "Параметри записані у пристрій");
    EXPECT_EQ(sim.state().saved.ports[1].rate, 115200u);

    EXPECT_EQ(Program().connected, 0) << "the link closes with the form";
    EXPECT_EQ(window->linkContext()->sendSocket, nullptr);
    EXPECT_EQ(window->linkContext()->deviceMac, (std::array<quint8, 6>{}));
    EXPECT_EQ(window->statusLine()->text(1), "");
    EXPECT_FALSE(window->findChild<QAction*>("NWorkPar")->isEnabled());
}

// "Прочитати параметри з пристрою" replaces the operator's edits with what the device holds
// now; a .cnf file loaded into the form is then what "Записати у пристрій" writes.
TEST_F(EthernetFlow, ReadAgainThenWriteAFile)
{
    ModalAnswer connect("BitBtn1");
    ScriptedDialogs dialogs;
    const QString path = ConfigDirPath() + "/stand.cnf";
    QString portAfterRead;
    WhenShown<TFormAll_Param> work([&](TFormAll_Param* form) {
        form->setFileDialogs(dialogs);
        child<QLineEdit>(form, "Edit1")->setText("777");
        sim.device()->update([](SimDeviceState& s) { s.params.ports[0].port = 4000; });
        form->findChild<QAction*>("N3")->trigger(); // "Прочитати параметри з пристрою"
        portAfterRead = child<QLineEdit>(form, "Edit1")->text();

        DeviceConfig file = form->Record;
        file.ports[0].port = 4321;
        file.ports[1].rate = 57600;
        ASSERT_TRUE(WriteCnfFile(file, path));
        dialogs.answer({path});
        form->findChild<QAction*>("N4")->trigger(); // "Прочитати параметри з файлу"
        child<QPushButton>(form, "BitBtn1")->click();
        form->close();
    });
    window->TimerStartTimer();

    ASSERT_TRUE(work.done());
    EXPECT_EQ(portAfterRead, "4000");
    EXPECT_EQ(sim.state().saved.ports[0].port, 4321);
    EXPECT_EQ(sim.state().saved.ports[1].rate, 57600u);
    ASSERT_FALSE(op.asked.isEmpty());
    EXPECT_EQ(op.asked.last().line1, "Параметри записані у пристрій");
}

// The form's status line and the main window's follow every read, write and file load: a file
// is named beside the device and darkens the form until the next read or write, and a name
// written empty shows empty at once.
TEST_F(EthernetFlow, TheStatusLinesFollowReadsWritesAndFiles)
{
    ModalAnswer connect("BitBtn1");
    ScriptedDialogs dialogs;
    const QString path = ConfigDirPath() + "/stand.cnf";
    struct Seen {
        QString form;
        QString main;
        QColor background;
    };
    QList<Seen> seen;
    WhenShown<TFormAll_Param> work([&](TFormAll_Param* form) {
        form->setFileDialogs(dialogs);
        const auto look = [&] {
            seen.append({child<QLabel>(form, "Panel2")->text(), window->statusLine()->text(1),
                         child<QWidget>(form, "Panel1")->palette().color(QPalette::Window)});
        };
        DeviceConfig file = form->Record;
        SetBoxName(file, QStringLiteral("З файлу"));
        ASSERT_TRUE(WriteCnfFile(file, path));
        dialogs.answer({path});
        form->findChild<QAction*>("N4")->trigger(); // "Прочитати параметри з файлу"
        look();
        form->findChild<QAction*>("N3")->trigger(); // "Прочитати параметри з пристрою"
        look();
        dialogs.answer({path});
        form->findChild<QAction*>("N4")->trigger();
        child<QLineEdit>(form, "Edit8")->clear();
        op.answer({true}); // "Найменування пристрою порожнє. Записати?"
        child<QPushButton>(form, "BitBtn1")->click(); // "Записати у пристрій"
        look();
        form->close();
    });
    window->TimerStartTimer();
    ASSERT_TRUE(work.done());
    const QString device = "Пристрій \"QEL_2 simulator\".   MAC_адр. 00:1A:2B:3C:4D:5E";
    const QString emptied = "Пристрій \"\".   MAC_адр. 00:1A:2B:3C:4D:5E";
    const QColor deviceGrey(211, 211, 211);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].form, " IP-адр. 127.0.0.2    " + device + "    Файл stand.cnf ");
    EXPECT_EQ(seen[0].main, device);
    EXPECT_EQ(seen[0].background, QColor(195, 195, 195));
    EXPECT_EQ(seen[1].form, " IP-адр. 127.0.0.2    " + device + " ");
    EXPECT_EQ(seen[1].background, deviceGrey);
    EXPECT_EQ(seen[2].form, " IP-адр. 127.0.0.2    " + emptied + " ");
    EXPECT_EQ(seen[2].main, emptied);
    EXPECT_EQ(seen[2].background, deviceGrey);
}

// A write the device does not answer closes the form, and with it the link.
TEST_F(EthernetFlow, AFailedWriteClosesTheForm)
{
    ModalAnswer connect("BitBtn1");
    bool closedByItself = false;
    WhenShown<TFormAll_Param> work([&](TFormAll_Param* form) {
        SimUdpFaults silent;
        silent.silent = true;
        sim.setFaults(silent);
        child<QPushButton>(form, "BitBtn1")->click();
        closedByItself = !form->isVisible();
        if (!closedByItself)
            form->close();
    });
    window->TimerStartTimer();
    ASSERT_TRUE(work.done());
    EXPECT_TRUE(closedByItself);
    QStringList told;
    for (const AskedMessage& m : op.asked)
        told << m.line1;
    EXPECT_TRUE(told.contains("Не виконано запис конфігурації в пристрій"));
    EXPECT_FALSE(told.contains("Параметри записані у пристрій"));
    EXPECT_EQ(Program().connected, 0);
}

// "Записати у пристрій" compares what the device reported after the write with the record
// written and then shows one result: "written" when the device kept everything; one error
// notice listing each field it did not keep, with both values; "not verified" with the reason
// when it can't be read back after the write (the form then closes, as for any read that
// fails). With "Перевіряти запис" unchecked in the connection dialog, "written" follows an
// answered write and nothing is compared.
TEST_F(EthernetFlow, AWriteShowsOneResultAfterTheReadBack)
{
    LinkContext timedOut;
    timedOut.resultCode = LinkResult::UdpTimeout;
    const QString timeout = ResultText(timedOut);
    const QString written = QStringLiteral("Notice: Параметри записані у пристрій");
    const QString differs = QStringLiteral("Error: Пристрій зберіг не те, що записано: | ");
    struct Case {
        const char* name;
        const char* dropped;
        int restartSilenceMs;
        bool verify; // the check box in the connection dialog
        QStringList shown;
    };
    const Case cases[] = {
        {"kept", "", 0, true, {written}},
        {"port 2 rate dropped",
         "port2.rate",
         0,
         true,
         {differs + "Порт 2: швидкість передачі: записано 115200, прочитано 9600"}},
        {"name dropped",
         "box_name",
         0,
         true,
         {differs + "Найменування пристрою: записано Стенд <b>2</b>, прочитано QEL_2 simulator"}},
        {"port 2 rate dropped, verification off", "port2.rate", 0, false, {written}},
        // Last: the device stays silent for longer than the test.
        {"silent after the write",
         "",
         60000,
         true,
         {"Retry: Не виконано читання конфігурації пристрою | " + timeout,
          "Notice: Запис не перевірено: | не вдалося прочитати параметри з пристрою. " + timeout}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimDeviceState state = sim.state();
        state.name = "QEL_2 simulator";
        state.params.ports[1].rate = 9600;
        state.saved = state.params;
        state.dropField = QString::fromUtf8(c.dropped);
        sim.setState(state);
        SimUdpFaults faults;
        faults.restartSilenceMs = c.restartSilenceMs;
        sim.setFaults(faults);

        ModalAnswer connect("BitBtn1");
        connect.inspect = [&](QWidget* d) {
            child<QCheckBox>(d, "CheckVerify")->setChecked(c.verify);
        };
        QString rateAfterWrite;
        QStringList shown;
        WhenShown<TFormAll_Param> work([&](TFormAll_Param* form) {
            op.shown.clear();
            child<QComboBox>(form, "ComboBox8")->setCurrentIndex(20); // 115200
            child<QLineEdit>(form, "Edit8")->setText("Стенд <b>2</b>");
            // A device that no longer answers closes the form; the changes may still go to a
            // file first ("Ні" here).
            std::unique_ptr<ModalAnswer> keep;
            if (c.restartSilenceMs != 0)
                keep = std::make_unique<ModalAnswer>("BitBtn2");
            child<QPushButton>(form, "BitBtn1")->click();
            shown = op.shown;
            if (keep) {
                EXPECT_TRUE(keep->answered());
                EXPECT_EQ(keep->seen().labels.value("Label1"), "Зберегти зміни у файлі?");
            }
            if (form->isVisible()) {
                rateAfterWrite = child<QComboBox>(form, "ComboBox8")->currentText();
                form->close();
            }
        });
        window->TimerStartTimer();
        ASSERT_TRUE(connect.answered());
        ASSERT_TRUE(work.done());

        EXPECT_EQ(shown, c.shown);
        if (c.restartSilenceMs == 0) {
            EXPECT_EQ(rateAfterWrite, QString(c.dropped) == "port2.rate" ? "9600" : "115200")
                << "the form shows what the device reported";
        }
        EXPECT_EQ(ConnSet().cur.VerifyWrites, c.verify) << "the check box was stored";
    }
}

// A write that moves the device to a new address: the link follows it, the abonent entry of
// the old address takes the new one in the settings file too (another entry stays as it was),
// and the status line names the new address, so the next "Зв'язатися" finds the device.
TEST_F(EthernetFlow, TheBookFollowsADeviceThatMoved)
{
    const IpAddress before{127, 0, 0, 2};
    const IpAddress after{127, 0, 0, 9};
    const IpAddress other{127, 0, 0, 5};
    ASSERT_EQ(AddAbonent(ConnSet().cur.book, "Інший", other), AddAbonentResult::Added);
    ConnSet().cur.book.user_index = quint8(FindAbonentByAddress(ConnSet().cur.book, before));
    ASSERT_TRUE(WriteConnSettings(ConnSet(), program.settingsPath()));

    ModalAnswer connect("BitBtn1");
    QString panel0;
    QString formStatus;
    WhenShown<TFormAll_Param> work([&](TFormAll_Param* form) {
        auto* mode = child<QComboBox>(form, "ComboBox6");
        mode->setCurrentIndex(0); // manual
        emit mode->activated(0);
        child<QLineEdit>(form, "in4")->setText("9");
        child<QPushButton>(form, "BitBtn1")->click();
        panel0 = window->statusLine()->text(0);
        formStatus = child<QLabel>(form, "Panel2")->text();
        form->close();
    });
    window->TimerStartTimer();
    ASSERT_TRUE(connect.answered());
    ASSERT_TRUE(work.done());

    EXPECT_EQ(sim.address(), after);
    EXPECT_EQ(panel0, EthernetLinkText(after));
    EXPECT_TRUE(formStatus.contains("IP-адр. 127.0.0.9")) << formStatus.toStdString();
    ConnSettingsState file;
    ReadConnSettings(file, program.settingsPath());
    for (const AbonentBook& book : {ConnSet().cur.book, file.cur.book}) {
        ASSERT_EQ(book.users_num, 2);
        EXPECT_EQ(FindAbonentByAddress(book, before), -1);
        const int moved = FindAbonentByAddress(book, after);
        ASSERT_GE(moved, 0);
        EXPECT_EQ(AbonentName(book.abonents[size_t(moved)]), "QEL_2 simulator");
        EXPECT_EQ(book.user_index, moved) << "the moved entry stays chosen";
        EXPECT_GE(FindAbonentByAddress(book, other), 0);
    }
}

// "Новий абонент": the device is added to the book first and the connection goes to it;
// leaving the entry form sends nothing.
TEST_F(EthernetFlow, ANewAbonentIsAddedThenConnected)
{
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        ConnSet().cur.book = AbonentBook();
        ConnSet().saved = ConnSet().cur;
        sim.clearLog();
        op.asked.clear();

        ModalAnswer connectDialog("BitBtn1");
        connectDialog.inspect = [](QWidget* d) {
            auto* list = d->findChild<QComboBox*>("ComboBox6");
            list->setCurrentIndex(list->count() - 1); // "Новий абонент"
        };
        WhenShown<TFormAbonent> entry([&](TFormAbonent* form) {
            if (!accept) {
                child<QPushButton>(form, "BitBtn5")->click();
                return;
            }
            child<QLineEdit>(form, "Edit1")->setText("Стенд");
            const char* octets[] = {"127", "0", "0", "2"};
            for (int k = 0; k < 4; ++k)
                child<QLineEdit>(form, QStringLiteral("ip%1").arg(k + 1).toLatin1())
                    ->setText(octets[k]);
            child<QPushButton>(form, "BitBtn4")->click();
        });
        WhenShown<TFormAll_Param> work([](TFormAll_Param* form) { form->close(); });
        std::unique_ptr<ModalAnswer> leave;
        if (!accept) {
            // The connection dialog stays open after a cancelled entry; leave it.
            leave = std::make_unique<ModalAnswer>("BitBtn2");
        }
        window->TimerStartTimer();
        ASSERT_TRUE(entry.done());
        EXPECT_EQ(work.done(), accept);
        const AbonentBook& book = ConnSet().cur.book;
        if (accept) {
            ASSERT_EQ(book.users_num, 1);
            EXPECT_EQ(AbonentName(book.abonents[0]), "Стенд");
            EXPECT_EQ(book.user_index, 0);
            EXPECT_GE(sim.requestCount(), 3) << "the connection went to the new abonent";
        } else {
            EXPECT_EQ(book.users_num, 0);
            EXPECT_EQ(sim.requestCount(), 0) << "nothing is sent";
        }
    }
}

} // namespace
