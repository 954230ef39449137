// The status line, the connection parameters shown in it, and the integer key filter.

#include "config/rd_wr_ini.h"
#include "widgets/statusline.h"
#include "widgets/suplfunc.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace
{

// Four panels at 110, 330, 360 and 50 px, 28 px high, all plain-text labels named under
// "StatusBar1".
TEST(StatusLineTest, FourPlainPanelsAtTheDesignWidths)
{
    StatusLine bar;
    EXPECT_EQ(bar.objectName(), "StatusBar1");
    EXPECT_EQ(bar.height(), 28);
    const int widths[] = {110, 330, 360, 50};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.panelWidth(i), widths[i]) << i;
    for (const QLabel* panel : bar.findChildren<QLabel*>())
        EXPECT_EQ(panel->textFormat(), Qt::PlainText);

    bar.setText(3, "Обмін...");
    bar.setPanelWidth(2, 239);
    EXPECT_EQ(bar.text(3), "Обмін...");
    EXPECT_EQ(bar.panelWidth(2), 239);

    // Out-of-range panels 4 and -1 are ignored: text returns "" and panelWidth returns 0 for them,
    // and panel 3 keeps its 50 px.
    bar.setText(4, "x");
    bar.setText(-1, "x");
    bar.setPanelWidth(4, 10);
    EXPECT_EQ(bar.text(4), "");
    EXPECT_EQ(bar.panelWidth(-1), 0);
    EXPECT_EQ(bar.panelWidth(3), 50);
}

// connPrz is cast to LinkKind; usersNum and userIndex select which abonent address panel 0 shows.
struct ConnCase {
    const char* name;
    quint8 connPrz;
    quint8 usersNum;
    quint8 userIndex;
    QString panel0;
};

void PrintTo(const ConnCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShowConnParamsTest : public ::testing::TestWithParam<ConnCase>
{
};

TEST_P(ShowConnParamsTest, Panel0ShowsTheCurrentLink)
{
    const ConnCase& c = GetParam();
    // ConnSet().cur is a shared global. It is reset here and at the end of the test so other tests
    // start from defaults.
    ConnSettings& s = ConnSet().cur;
    s = ConnSettings();
    s.Conn_Prz = LinkKind(c.connPrz);
    s.COMPort = 3;
    s.Rate = 9600;
    s.book.users_num = c.usersNum;
    s.book.user_index = c.userIndex;
    // Two different addresses, so the panel proves which abonent user_index picked.
    s.book.abonents[0].ip_adr = {10, 0, 0, 1};
    s.book.abonents[1].ip_adr = {192, 168, 1, 100};

    StatusLine bar;
    bar.setText(0, "старий текст");
    bar.setText(1, "старий текст");
    // This copy lets the test check that ShowConnParams(nullptr) changes no setting.
    const ConnSettings before = s;

    // Without a status line there is nothing to show: no other line and no setting changes.
    ShowConnParams(nullptr);
    EXPECT_EQ(bar.text(0), "старий текст");
    EXPECT_EQ(bar.text(1), "старий текст");
    EXPECT_TRUE(ConnSet().cur == before);

    ShowConnParams(&bar);
    EXPECT_EQ(bar.text(0), c.panel0);
    // Panel 1 is emptied in every case, even where panel 0 stays empty.
    EXPECT_EQ(bar.text(1), "");
    ConnSet().cur = ConnSettings();
}

INSTANTIATE_TEST_SUITE_P(
    Links, ShowConnParamsTest,
    ::testing::Values(ConnCase{"SerialPortAndRate", 0, 0, 0, " COM3,   9600 біт/с"},
                      ConnCase{"EthernetWithoutAbonents", 1, 0, 0, ""},
                      ConnCase{"EthernetCurrentAbonent", 1, 2, 1, " IP-адр. 192.168.1.100"},
                      ConnCase{"EthernetIndexBeyondTheBook", 1, 2, 2, ""},
                      ConnCase{"UnknownLinkType", 2, 2, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Digits, backspace, '%' and the apostrophe pass unchanged; every other character is nulled. A
// null sender is accepted.
TEST(EditIntKeyPressTest, DigitsBackspacePercentAndApostrophePass)
{
    for (QChar c : QStringLiteral("0123456789\b%'")) {
        QChar key = c;
        EditIntKeyPress(nullptr, key);
        EXPECT_EQ(key, c) << int(c.unicode());
    }
    for (QChar c : QStringLiteral("aZЖі-+ .,\t\r")) {
        QChar key = c;
        EditIntKeyPress(nullptr, key);
        EXPECT_TRUE(key.isNull()) << int(c.unicode());
    }
}

// Sends one key press carrying text straight to the field, without an event loop.
void type(QLineEdit& edit, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
}

// "a", "-" and space are dropped, leaving "1%2".
TEST(IntKeyFilterTest, FiltersTypedCharactersOnly)
{
    QLineEdit edit;
    InstallIntKeyFilter(&edit);
    type(edit, Qt::Key_1, "1");
    type(edit, Qt::Key_A, "a");
    type(edit, Qt::Key_Minus, "-");
    type(edit, Qt::Key_Percent, "%");
    type(edit, Qt::Key_Space, " ");
    type(edit, Qt::Key_2, "2");
    EXPECT_EQ(edit.text(), "1%2");

    type(edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit.text(), "1%");
    // Home carries no text and passes the filter, so the following "7" lands at the start: "71%".
    type(edit, Qt::Key_Home, "");
    type(edit, Qt::Key_7, "7");
    EXPECT_EQ(edit.text(), "71%") << "navigation keys reach the field";

    // setText makes no key events, so the filter never sees it.
    edit.setText("abc");
    EXPECT_EQ(edit.text(), "abc") << "text set by the program is not filtered";
}

} // namespace
