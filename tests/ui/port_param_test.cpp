// The port parameters dialog: its lists, what it shows of a port group, the client and server
// modes, what accept refuses and what it stores.

#include "editors/port_param.h"
#include "support/qt_printers.h"
#include "support/scripted_operator.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

const QString kNotAll = QStringLiteral("Уведені не всі параметри");

// A port in TCP client mode with every field set.
PortConfig sampleGroup()
{
    PortConfig p;
    p.regim = 1;
    p.port = 50000;
    p.remote_ip_adr = {192, 168, 1, 20};
    p.remote_port = 8080;
    p.rate = 115200;
    p.port_sett = {2, 1, 7};
    p.timeout = 200;
    return p;
}

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class PortParamTest : public ::testing::Test
{
public: // the case tables act through the fixture
    // Builds a new dialog over the fixture's group. Assigning the unique_ptr destroys any dialog
    // from an earlier call first, so a test can reopen with another port or mode. The port number
    // only appears in the caption and in the refusal lines.
    void open(int port = 1, EditMode mode = EditMode::AcceptInto)
    {
        dialog = std::make_unique<TFormPort_Param>(group, port, mode);
        dialog->show();
    }
    // Finds a widget by object name. If it is missing, the failure names it and null is returned.
    template <class T> T* child(const QString& name) const
    {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* edit(const QString& name) const { return child<QLineEdit>(name); }
    QComboBox* combo(const QString& name) const { return child<QComboBox>(name); }
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt emits only on user
    // choice. The signal is emitted by hand so the dialog reacts as if the operator had picked the
    // mode.
    void chooseMode(int index)
    {
        combo("ComboBox1")->setCurrentIndex(index);
        emit combo("ComboBox1")->activated(index);
    }
    // Lists the remote port (Edit2) first, then the four address octets ip1 to ip4.
    QStringList remote() const
    {
        QStringList out{edit("Edit2")->text()};
        for (int k = 1; k <= 4; ++k)
            out << edit(QStringLiteral("ip%1").arg(k))->text();
        return out;
    }
    // remoteEnabled and remoteDisabled are not each other's negation. A mix of enabled and
    // disabled fields fails both checks.
    bool remoteEnabled() const
    {
        bool all = edit("Edit2")->isEnabled();
        for (int k = 1; k <= 4; ++k)
            all &= edit(QStringLiteral("ip%1").arg(k))->isEnabled();
        return all;
    }
    bool remoteDisabled() const
    {
        bool none = !edit("Edit2")->isEnabled();
        for (int k = 1; k <= 4; ++k)
            none &= !edit(QStringLiteral("ip%1").arg(k))->isEnabled();
        return none;
    }
    // BitBtn1 is the accept button shown in AcceptInto mode. WriteDevice mode shows BitBtn3
    // instead.
    void accept() { child<QPushButton>("BitBtn1")->click(); }

    // The dialog writes into this group on accept, so the tests read the stored result here. The
    // group is declared before the dialog, so it is destroyed after it.
    PortConfig group = sampleGroup();
    ScriptedOperator op;
    std::unique_ptr<TFormPort_Param> dialog;
};

// Checks the fixed lists and captions, and how sampleGroup is shown. In WriteDevice mode, BitBtn3
// takes BitBtn1's place.
TEST_F(PortParamTest, ListsCaptionAndWhatItShows)
{
    open(2);
    EXPECT_EQ(dialog->windowTitle(), "Параметри Ethernet-порту 2");
    EXPECT_EQ(dialog->size(), QSize(416, 460));
    EXPECT_EQ(child<QGroupBox>("GroupBox1")->title(), " Параметри Ethernet ");
    EXPECT_EQ(child<QGroupBox>("GroupBox2")->title(), " Параметри СОМ порту ");
    EXPECT_EQ(items(combo("ComboBox1")),
              QStringList({"TCP server", "TCP client", "UDP server", "UDP client"}));
    EXPECT_EQ(items(combo("ComboBox3")), QStringList({"Без stop біта", "1      stop біт",
                                                      "2      stop біта", "1,5   stop біта"}));
    EXPECT_EQ(items(combo("ComboBox4")), QStringList({"Odd", "Even", "Mark", "Space", "None"}));
    EXPECT_EQ(items(combo("ComboBox5")), QStringList({"7", "8"}));
    const QStringList rates = items(combo("ComboBox2"));
    // ASSERT stops the test before rates[11] and last() are read from a shorter list.
    ASSERT_EQ(rates.size(), 22);
    EXPECT_EQ(rates.first(), "300");
    EXPECT_EQ(rates[11], "9600");
    EXPECT_EQ(rates.last(), "230400");

    EXPECT_EQ(combo("ComboBox1")->currentText(), "TCP client");
    EXPECT_EQ(edit("Edit1")->text(), "50000");
    EXPECT_EQ(remote(), QStringList({"8080", "192", "168", "1", "20"}));
    EXPECT_TRUE(remoteEnabled());
    EXPECT_EQ(combo("ComboBox2")->currentText(), "115200");
    // port_sett {2, 1, 7} is shown as stop-bit index 2, parity index 1 and data bits "7". Only the
    // third element is a value rather than an index.
    EXPECT_EQ(combo("ComboBox3")->currentIndex(), 2);
    EXPECT_EQ(combo("ComboBox4")->currentIndex(), 1);
    EXPECT_EQ(combo("ComboBox5")->currentText(), "7");
    EXPECT_EQ(edit("Edit3")->text(), "200");
    // The field takes three characters, yet 256 is refused in the table below and 255 is accepted.
    EXPECT_EQ(edit("Edit3")->maxLength(), 3);
    EXPECT_TRUE(child<QPushButton>("BitBtn1")->isVisible());
    EXPECT_FALSE(child<QPushButton>("BitBtn3")->isVisible());

    dialog.reset();
    open(1, EditMode::WriteDevice);
    EXPECT_EQ(dialog->windowTitle(), "Параметри Ethernet-порту 1");
    EXPECT_FALSE(child<QPushButton>("BitBtn1")->isVisible());
    EXPECT_TRUE(child<QPushButton>("BitBtn3")->isVisible());
    EXPECT_EQ(child<QPushButton>("BitBtn1")->geometry(), child<QPushButton>("BitBtn3")->geometry());
}

// Values without an item of their list (a rate from a file that is not in the table, data bits
// other than 7 or 8, an unknown mode) show as their numbers after the list's items. Accepting
// into a file's record keeps them as they are; "Записати в пристрій" refuses them, names each,
// and stays open.
TEST_F(PortParamTest, ValuesWithoutAnItemShowAsNumbersAndAreNeverWritten)
{
    // Each value lies outside its list. The rate is not among the 22. Stop bits 5 exceed indices 0
    // to 3, parity 9 exceeds 0 to 4, data bits are neither 7 nor 8, and mode 7 exceeds 0 to 3.
    PortConfig outside = sampleGroup();
    outside.rate = 250000;
    outside.port_sett = {5, 9, 6};
    outside.regim = 7;
    const struct {
        const char* list;
        const char* text;
    } shown[] = {{"ComboBox1", "7"},
                 {"ComboBox2", "250000"},
                 {"ComboBox3", "5"},
                 {"ComboBox4", "9"},
                 {"ComboBox5", "6"}};

    group = outside;
    open();
    for (const auto& s : shown)
        EXPECT_EQ(combo(s.list)->currentText(), s.text) << s.list;
    // Only modes 1 and 3 (the client modes) fill the remote fields.
    EXPECT_EQ(remote(), QStringList({"", "", "", "", ""})) << "mode 7 is no client mode";
    accept();
    EXPECT_TRUE(op.asked.isEmpty());
    EXPECT_TRUE(op.notices.isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(group == outside) << "kept as they are";

    dialog.reset();
    // The group now still equals outside, because the accept above stored it unchanged. The
    // reopened dialog therefore shows the same values.
    open(1, EditMode::WriteDevice);
    child<QPushButton>("BitBtn3")->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isAccepted());
    // One notice lists all five values in list order, then a final line saying nothing was
    // written.
    ASSERT_EQ(op.notices.size(), 1);
    EXPECT_EQ(op.notices[0].title, "Значення поза допустимим діапазоном:");
    EXPECT_EQ(op.notices[0].lines,
              QStringList({"Порт 1: робочий режим: 7", "Порт 1: швидкість передачі: 250000",
                           "Порт 1: stop біти: 5", "Порт 1: парність: 9", "Порт 1: біти даних: 6",
                           "У пристрій нічого не записано."}));

    // Choosing items of the lists lets the group go.
    op.notices.clear();
    // Worked example: mode index 0, rate index 11 ("9600"), stop index 1, parity index 4, and
    // data-bits index 1 ("8"). Together these store rate 9600 and port_sett {1, 4, 8}.
    combo("ComboBox1")->setCurrentIndex(0);
    combo("ComboBox2")->setCurrentIndex(11);
    combo("ComboBox3")->setCurrentIndex(1);
    combo("ComboBox4")->setCurrentIndex(4);
    combo("ComboBox5")->setCurrentIndex(1);
    child<QPushButton>("BitBtn3")->click();
    EXPECT_TRUE(op.notices.isEmpty());
    EXPECT_TRUE(dialog->isAccepted());
    EXPECT_EQ(quint32(group.rate), 9600u);
    EXPECT_EQ(group.port_sett, (std::array<quint8, 3>{1, 4, 8}));
}

// A time-out from a file beyond the three digits of the field is shown whole, not cut to
// another value, and refused when the group is taken.
TEST_F(PortParamTest, ATimeoutBeyondTheFieldIsShownWholeAndRefused)
{
    // 1000 is longer than the three-character field allows.
    group.timeout = 1000;
    open();
    EXPECT_EQ(edit("Edit3")->text(), "1000");
    accept();
    // This refusal comes through op.asked, not through op.notices as the write refusal above does.
    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].line1, "Таймаут поза припустимим діапазоном");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(quint32(group.timeout), 1000u) << "nothing taken";
}

// The server modes empty and grey the remote fields; the working copy keeps the remote
// values, which show again in a client mode and survive an accept in a server mode.
TEST_F(PortParamTest, ServerModesGreyTheRemoteFieldsAndKeepTheirValues)
{
    open();
    // Index 2 is a server mode, so the remote fields are emptied and disabled.
    chooseMode(2); // UDP server
    EXPECT_EQ(remote(), QStringList({"", "", "", "", ""}));
    EXPECT_TRUE(remoteDisabled());
    chooseMode(3); // UDP client
    EXPECT_EQ(remote(), QStringList({"8080", "192", "168", "1", "20"}));
    EXPECT_TRUE(remoteEnabled());
    chooseMode(0); // TCP server
    accept();
    EXPECT_TRUE(op.asked.isEmpty());
    ASSERT_TRUE(dialog->isAccepted());
    PortConfig want = sampleGroup();
    want.regim = 0;
    // Only regim differs from sampleGroup, so accepting in a server mode keeps the remote values.
    EXPECT_TRUE(group == want);
}

TEST_F(PortParamTest, AcceptRefusesWhatTheGroupCannotHold)
{
    // Each case makes one bad input. It gives the widget expected to take focus and the expected
    // message kind and lines. For range errors, line2 names the port, the field and the value.
    struct Case {
        const char* name;
        std::function<void(PortParamTest&)> input;
        const char* focus;
        MsgKind kind;
        QString line1, line2;
    };
    const QString range = QStringLiteral("Введіть значення відповідно до заданого діапазону");
    // The inner lambda copies both pointers, so it remains usable after set returns.
    const auto set = [](const char* field, const char* text) {
        return [=](PortParamTest& t) { t.edit(field)->setText(QString::fromUtf8(text)); };
    };
    const Case cases[] = {
        {"EmptyLocalPort", set("Edit1", ""), "Edit1", MsgKind::InputError, kNotAll, ""},
        {"EmptyTimeout", set("Edit3", ""), "Edit3", MsgKind::InputError, kNotAll, ""},
        {"NoDataBits", [](PortParamTest& t) { t.combo("ComboBox5")->setCurrentIndex(-1); },
         "ComboBox5", MsgKind::InputError, kNotAll, ""},
        {"ClientWithAnEmptyRemoteOctet", set("ip3", ""), "ip3", MsgKind::InputError, kNotAll, ""},
        {"ClientWithAnEmptyRemotePort", set("Edit2", ""), "Edit2", MsgKind::InputError, kNotAll,
         ""},
        {"Timeout256", set("Edit3", "256"), "Edit3", MsgKind::InputError,
         "Таймаут поза припустимим діапазоном", ""},
        {"LocalPort70000", set("Edit1", "70000"), "Edit1", MsgKind::InputError, range,
         "Порт 1 · Номер порту: 70000"},
        {"RemoteOctet300", set("ip2", "300"), "ip2", MsgKind::InputError, range,
         "Порт 1 · Віддалена IP адреса (октет 2): 300"},
        {"PastedNotANumber", set("Edit2", "80'80"), "Edit2", MsgKind::Error,
         "'80'80' не є цілим числом", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The group and op.asked are reset for each case, so one case's result cannot leak into
        // the next.
        group = sampleGroup();
        op.asked.clear();
        open();
        c.input(*this);
        accept();
        ASSERT_EQ(op.asked.size(), 1);
        EXPECT_EQ(op.asked[0].kind, c.kind);
        EXPECT_EQ(op.asked[0].line1, c.line1);
        EXPECT_EQ(op.asked[0].line2, c.line2);
        EXPECT_TRUE(group == sampleGroup()) << "the opener's group is untouched";
        EXPECT_TRUE(dialog->isVisible());
        // The refusal moves focus to the offending widget. A line edit also gets its whole text
        // selected.
        EXPECT_EQ(dialog->focusWidget(), child<QWidget>(c.focus));
        if (auto* typed = qobject_cast<QLineEdit*>(dialog->focusWidget())) {
            EXPECT_EQ(typed->selectedText(), typed->text()) << "selected to be typed over";
        }
    }
}

TEST_F(PortParamTest, AcceptStoresTheWorkingCopy)
{
    open();
    // Mode 3 is UDP client, so the remote fields stay active and are stored.
    chooseMode(3);
    // The values sit at the edges of their ranges: port 65535, remote port 0, octet 255 and
    // timeout 255. Rate index 0 is 300, stop index 3 and parity index 4 are stored as indices, and
    // data-bits index 1 is stored as 8.
    edit("Edit1")->setText("65535");
    edit("Edit2")->setText("0");
    edit("ip4")->setText("255");
    combo("ComboBox2")->setCurrentIndex(0);
    combo("ComboBox3")->setCurrentIndex(3);
    combo("ComboBox4")->setCurrentIndex(4);
    combo("ComboBox5")->setCurrentIndex(1);
    edit("Edit3")->setText("255");
    accept();
    EXPECT_TRUE(op.asked.isEmpty());
    ASSERT_TRUE(dialog->isAccepted());
    PortConfig want;
    want.regim = 3;
    want.port = 65535;
    want.remote_port = 0;
    want.remote_ip_adr = {192, 168, 1, 255};
    want.rate = 300;
    want.port_sett = {3, 4, 8};
    want.timeout = 255;
    EXPECT_TRUE(group == want);
}

// BitBtn2 closes without storing, so both the edited port and the mode change are dropped.
TEST_F(PortParamTest, CancelLeavesTheGroup)
{
    open();
    edit("Edit1")->setText("1");
    chooseMode(0);
    child<QPushButton>("BitBtn2")->click();
    EXPECT_FALSE(dialog->isAccepted());
    EXPECT_TRUE(group == sampleGroup());
}

} // namespace
