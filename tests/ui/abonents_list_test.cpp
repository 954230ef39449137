// The abonent list: the grid and its buttons, the working copy of the book, and the
// entry form opened from it.

#include "config/cp1251.h"
#include "config/rd_wr_ini.h"
#include "connect/abonents_list.h"
#include "support/qt_printers.h"
#include "support/scripted_operator.h"
#include "support/ui/modal_answer.h"
#include "widgets/appoperator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One entry for setBook, given in stored order; its port is not given here because setBook derives
// it from the entry's position.
struct Entry {
    QString name;
    IpAddress ip;
};

// Each test builds its book in the global ConnSet(), opens the list dialog with open(), and then
// drives the grid and the buttons. Results are read from list.workingBook(), from the grid, or
// from ConnSet() once the dialog is accepted.
class AbonentsListTest : public ::testing::Test
{
protected:
    // setBook and an accepted dialog both write ConnSet().cur.book, so restoring a default
    // ConnSettingsState here keeps one test's book out of the next test.
    void TearDown() override { ConnSet() = ConnSettingsState(); }

    // Fills the book in ConnSet() with entries in the order given; entry i gets port 1000 + i.
    static void setBook(const std::vector<Entry>& entries, quint8 sortPrz, quint8 userIndex)
    {
        AbonentBook& book = ConnSet().cur.book;
        // Clearing the whole book first leaves every slot past the given entries at its default,
        // unless a test writes one afterwards, as the add test does with slot 2.
        book = AbonentBook();
        // users_num is a quint8; the largest book used here is kMaxAbonents entries, and the
        // full-book test shows that to be 200 rows.
        book.users_num = quint8(entries.size());
        book.sort_prz = sortPrz;
        book.user_index = userIndex;
        for (size_t i = 0; i < entries.size(); ++i) {
            SetAbonentName(book.abonents[i], toCp1251(entries[i].name));
            book.abonents[i].ip_adr = entries[i].ip;
            // For example, the entry stored third gets port 1002. The accept test relies on this
            // to see ports follow their entries through a sort.
            book.abonents[i].port = qint32(1000 + i);
        }
    }

    void open()
    {
        // The events are processed after show so that the dialog is built and laid out before the
        // grid is looked up by its object name.
        list.show();
        QApplication::processEvents();
        grid = list.findChild<QTableWidget*>("StringGrid1");
        ASSERT_NE(grid, nullptr);
    }

    QAbstractButton* button(const char* name)
    {
        auto* b = list.findChild<QAbstractButton*>(name);
        // The button's name is streamed into the failure message, so a missing child says which
        // name it was; in that case the result is null.
        EXPECT_NE(b, nullptr) << name;
        return b;
    }

    // The enabled state of the five buttons "Змінити" .. "Відмінити" as a string of 0 and 1.
    QString enabledButtons()
    {
        QString s;
        // Position k of the string is BitBtnk+1. For example, "01011" means only BitBtn2, BitBtn4
        // and BitBtn5 are enabled.
        for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5"})
            s += button(name)->isEnabled() ? u'1' : u'0';
        return s;
    }

    QString text(int row, int column) const
    {
        const QTableWidgetItem* item = grid->item(row, column);
        // A cell without an item reads as an empty string, so the empty-book check passes whether
        // the placeholder row has blank items or none.
        return item ? item->text() : QString();
    }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts << text(r, c);
        return texts;
    }

    int selectedRow() const
    {
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        // The result is -1 when no row is selected, and also when several are.
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    // A mouse click on a row of the grid, as the operator makes it; double opens the editor.
    void clickRow(int row, bool twice = false)
    {
        // The row is scrolled into view first. Otherwise a row such as 150 of 200 lies outside the
        // viewport, and the click at its rectangle would miss.
        grid->scrollToItem(grid->item(row, 1));
        QWidget* viewport = grid->viewport();
        const QPoint at = grid->visualItemRect(grid->item(row, 1)).center();
        auto send = [&](QEvent::Type type) {
            // Press and double-click events carry LeftButton in the buttons state and the release
            // carries NoButton, as a real mouse reports them. All events aim at the centre of the
            // name column.
            QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        };
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        // The sequence is press, release, double-click, release, which is how Qt delivers a real
        // double click.
        if (twice) {
            send(QEvent::MouseButtonDblClick);
            send(QEvent::MouseButtonRelease);
        }
    }

    // Fills the entry form when it appears; the answer then clicks the button it was made for.
    static void fillForm(ModalAnswer& answer, const QString& name, const QStringList& ip)
    {
        // ip must hold at least four strings, for the fields ip1 to ip4. The lambda copies name
        // and ip, so it stays valid after the caller's arguments are gone.
        answer.inspect = [name, ip](QWidget* form) {
            form->findChild<QLineEdit*>("Edit1")->setText(name);
            for (int i = 0; i < 4; ++i)
                form->findChild<QLineEdit*>(QStringLiteral("ip%1").arg(i + 1))->setText(ip[i]);
        };
    }

    ScriptedOperator op;
    TFormAbonents_List list;
    // The grid pointer stays null until open() finds it.
    QTableWidget* grid = nullptr;
};

TEST_F(AbonentsListTest, DesignSizesHeadersAndRowTexts)
{
    // Sort mode 0 orders by name. The Latin "name" sorts before the Cyrillic entry, so user_index
    // 1 ("name") ends on row 0. The % signs check that names are not treated as format strings.
    setBook({{"з 50% %1 %s", {10, 20, 30, 40}}, {"name", {1, 2, 3, 4}}}, 0, 1);
    open();
    EXPECT_EQ(list.windowTitle(), " Список абонентів (Ethernet-інтерфейс)");
    EXPECT_EQ(list.size(), QSize(622, 560));

    const QHeaderView* header = grid->horizontalHeader();
    ASSERT_EQ(grid->columnCount(), 3);
    const char* headers[] = {"№", "Найменування", "IP-адреса"};
    const int widths[] = {36, 393, 157};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
    }
    EXPECT_FALSE(grid->verticalHeader()->isVisible()) << "no fixed column";
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);

    // Each sort button lies on the header panel of its column.
    const std::pair<const char*, int> sortButtons[] = {{"SpeedButton1", 1}, {"SpeedButton2", 2}};
    for (const auto& [name, c] : sortButtons) {
        const QWidget* b = button(name);
        // The button's rectangle is mapped into header coordinates so it can be compared with the
        // section span of column c.
        const QRect on(b->mapTo(header, QPoint(0, 0)), b->size());
        EXPECT_TRUE(b->isVisible()) << name;
        EXPECT_GE(on.left(), header->sectionPosition(c)) << name;
        EXPECT_LE(on.right(), header->sectionPosition(c) + header->sectionSize(c)) << name;
        EXPECT_LE(on.bottom(), header->height()) << name;
    }

    ASSERT_EQ(grid->rowCount(), 2);
    // Numbers are shown after two spaces and names after one.
    EXPECT_EQ(column(0), QStringList({"  1", "  2"}));
    EXPECT_EQ(column(1), QStringList({" name", " з 50% %1 %s"})) << "names shown exactly";
    EXPECT_EQ(column(2), QStringList({"1.2.3.4", "10.20.30.40"}));
    EXPECT_EQ(selectedRow(), 0) << "the current entry moved with the sort";
    EXPECT_EQ(enabledButtons(), "11111");
}

TEST_F(AbonentsListTest, EmptyBookShowsOneEmptyRowAndOnlyAdding)
{
    setBook({}, 0, 0);
    open();
    ASSERT_EQ(grid->rowCount(), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(text(0, c), "") << c;
    // With no entries, Змінити (BitBtn1) and Видалити (BitBtn3) are disabled, while adding and
    // both dialog buttons stay enabled.
    EXPECT_EQ(enabledButtons(), "01011");

    clickRow(0, true); // neither selects an entry nor opens the editor
    EXPECT_EQ(list.workingBook().users_num, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

struct SortCase {
    const char* name;
    std::vector<Entry> book; // stored order
    quint8 sortPrz;          // when the dialog opens
    quint8 userIndex;
    const char* sortButton; // clicked after opening, or nullptr
    QStringList names;      // column "Найменування" afterwards
    QStringList addresses;
    int current;           // selected row and user_index
    bool byNameEnabled;    // SpeedButton1
    bool byAddressEnabled; // SpeedButton2
};

// gtest prints a parameter through this function, so failures show the case name instead of the
// struct's bytes.
void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

class AbonentsListSort : public AbonentsListTest, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(AbonentsListSort, ShowsTheBookInTheChosenOrder)
{
    const SortCase& c = GetParam();
    setBook(c.book, c.sortPrz, c.userIndex);
    open();
    // Without a sort button, the order comes from sortPrz alone.
    if (c.sortButton)
        button(c.sortButton)->click();

    EXPECT_EQ(column(1), c.names);
    EXPECT_EQ(column(2), c.addresses);
    EXPECT_EQ(selectedRow(), c.current);
    EXPECT_EQ(list.workingBook().user_index, c.current);
    EXPECT_EQ(button("SpeedButton1")->isEnabled(), c.byNameEnabled);
    EXPECT_EQ(button("SpeedButton2")->isEnabled(), c.byAddressEnabled);
    // Sorting changes only the working copy; the stored first entry is compared to show that
    // ConnSet() is untouched until "Прийняти".
    EXPECT_EQ(ConnSet().cur.book.abonents[0].ip_adr, c.book[0].ip)
        << "the book itself waits for \"Прийняти\"";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, AbonentsListSort,
    ::testing::Values(
        SortCase{"ByNameIgnoresLatinCase",
                 {{"Bravo", {1, 0, 0, 1}}, {"alpha", {1, 0, 0, 2}}},
                 1,
                 0,
                 "SpeedButton1",
                 {" alpha", " Bravo"},
                 {"1.0.0.2", "1.0.0.1"},
                 1,
                 false,
                 true},
        SortCase{"ByNameIgnoresCyrillicCase",
                 {{"Борис", {1, 0, 0, 1}}, {"анна", {1, 0, 0, 2}}, {"Віра", {1, 0, 0, 3}}},
                 2,
                 2,
                 "SpeedButton1",
                 {" анна", " Борис", " Віра"},
                 {"1.0.0.2", "1.0.0.1", "1.0.0.3"},
                 2,
                 false,
                 true},
        SortCase{"DuplicatesKeptLaterOneBecomesCurrent",
                 {{"Beta", {1, 0, 0, 1}}, {"Alpha", {1, 0, 0, 2}}, {"Beta", {1, 0, 0, 3}}},
                 0,
                 0,
                 nullptr,
                 {" Alpha", " Beta", " Beta"},
                 {"1.0.0.2", "1.0.0.1", "1.0.0.3"},
                 2,
                 false,
                 true},
        SortCase{"ByAddressFirstNumberLeastSignificant",
                 {{"c", {10, 0, 0, 3}}, {"a", {10, 0, 0, 1}}, {"b", {192, 168, 0, 2}}},
                 0,
                 1,
                 "SpeedButton2",
                 {" a", " b", " c"},
                 {"10.0.0.1", "192.168.0.2", "10.0.0.3"},
                 0,
                 true,
                 false},
        SortCase{"OtherValueKeepsStoredOrderAndOffersBoth",
                 {{"b", {2, 0, 0, 0}}, {"a", {1, 0, 0, 0}}},
                 7,
                 1,
                 nullptr,
                 {" b", " a"},
                 {"2.0.0.0", "1.0.0.0"},
                 1,
                 true,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbonentsListTest, ClickChoosesTheCurrentEntryAndDoubleClickEditsIt)
{
    setBook({{"Alpha", {1, 1, 1, 1}}, {"Beta", {2, 2, 2, 2}}, {"Gamma", {3, 3, 3, 3}}}, 0, 0);
    open();
    // A single click only makes the row current; it opens nothing.
    clickRow(1);
    EXPECT_EQ(list.workingBook().user_index, 1);

    // The form is answered with BitBtn4, so the edit is taken.
    ModalAnswer answer("BitBtn4");
    QString shown;
    answer.inspect = [&](QWidget* form) {
        shown = form->findChild<QLineEdit*>("Edit1")->text();
        form->findChild<QLineEdit*>("Edit1")->setText("Zulu");
    };
    clickRow(0, true);
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(shown, "Alpha") << "the double-clicked row is edited";
    // Renamed to "Zulu", the entry sorts last. This shows the working book is re-sorted after an
    // edit, and its port 1000 moves with it to slot 2.
    EXPECT_EQ(column(1), QStringList({" Beta", " Gamma", " Zulu"}));
    EXPECT_EQ(selectedRow(), 2) << "the edited entry stays current after the sort";
    EXPECT_EQ(list.workingBook().abonents[2].port, 1000) << "the port is not the form's";
}

struct AddCase {
    const char* name;
    QString added;
    int current;
};

void PrintTo(const AddCase& c, std::ostream* os)
{
    *os << c.name;
}

class AbonentsListAdd : public AbonentsListTest, public ::testing::WithParamInterface<AddCase>
{
};

TEST_P(AbonentsListAdd, NewEntryIsFoundAgainAfterTheSort)
{
    setBook({{"Alpha", {1, 1, 1, 1}}, {"Gamma", {3, 3, 3, 3}}}, 0, 0);
    // The free slot is given a port of 777, so the test can show that an added entry does not take
    // over whatever that slot held.
    ConnSet().cur.book.abonents[2].port = 777; // whatever the free slot holds
    open();
    ModalAnswer answer("BitBtn4");
    fillForm(answer, GetParam().added, {"9", "9", "9", "9"});
    // BitBtn2 opens the form empty for a new entry.
    button("BitBtn2")->click();
    ASSERT_TRUE(answer.answered());

    const AbonentBook& book = list.workingBook();
    ASSERT_EQ(book.users_num, 3);
    EXPECT_EQ(book.user_index, GetParam().current);
    EXPECT_EQ(selectedRow(), GetParam().current);
    EXPECT_EQ(text(GetParam().current, 2), "9.9.9.9");
    // An added entry gets port 50000, not the 777 left in its slot.
    EXPECT_EQ(book.abonents[book.user_index].port, 50000) << "the device's port, as a found one";
    EXPECT_EQ(column(0), QStringList({"  1", "  2", "  3"}));
}

// "Alpha" added beside an existing "Alpha" becomes row 1, after the old one. "Омега" becomes row
// 2, because Cyrillic sorts after Latin.
INSTANTIATE_TEST_SUITE_P(Names, AbonentsListAdd,
                         ::testing::Values(AddCase{"BetweenTheOthers", "Beta", 1},
                                           AddCase{"SameNameAsAnother", "Alpha", 1},
                                           AddCase{"AfterTheOthers", "Омега", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbonentsListTest, CancelledFormsChangeNothing)
{
    setBook({{"Alpha", {1, 1, 1, 1}}}, 0, 0);
    open();
    // The working book is copied before the loop, so each opener, edit or add, is compared against
    // the same state after its form is cancelled with BitBtn5.
    const AbonentBook before = list.workingBook();
    for (const char* opener : {"BitBtn1", "BitBtn2"}) {
        ModalAnswer answer("BitBtn5");
        fillForm(answer, "Changed", {"5", "5", "5", "5"});
        button(opener)->click();
        ASSERT_TRUE(answer.answered()) << opener;
        EXPECT_EQ(list.workingBook(), before) << opener;
        EXPECT_EQ(grid->rowCount(), 1) << opener;
    }
}

TEST_F(AbonentsListTest, FullBookRefusesAddingUntilAnEntryIsDeleted)
{
    std::vector<Entry> entries;
    for (int i = 0; i < kMaxAbonents; ++i)
        entries.push_back({QStringLiteral("Абонент %1").arg(i, 3, 10, QChar(u'0')),
                           {10, 0, quint8(i / 256), quint8(i % 256)}});
    setBook(entries, 0, 0);
    open();
    EXPECT_EQ(grid->rowCount(), 200);
    EXPECT_EQ(text(199, 0), "  200");
    // With a full book, only Додати (BitBtn2) is disabled.
    EXPECT_EQ(enabledButtons(), "10111");

    clickRow(150);
    // The queued true answers "yes" to the delete question.
    op.answer({true});
    button("BitBtn3")->click();
    EXPECT_EQ(list.workingBook().users_num, 199);
    EXPECT_EQ(grid->rowCount(), 199);
    // Row 150 was "Абонент 150". After the delete it shows the next entry, and the entry before
    // the deleted one, row 149, becomes current.
    EXPECT_EQ(text(150, 1), " Абонент 151");
    EXPECT_EQ(selectedRow(), 149);
    EXPECT_EQ(enabledButtons(), "11111");
}

struct DeleteCase {
    const char* name;
    quint8 current;
    QStringList names; // left afterwards
    int currentAfter;
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

class AbonentsListDelete : public AbonentsListTest, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(AbonentsListDelete, AsksThenRemovesTheCurrentEntryUnderTheWaitCursor)
{
    const DeleteCase& c = GetParam();
    setBook({{"a", {1, 0, 0, 0}}, {"b", {2, 0, 0, 0}}, {"c", {3, 0, 0, 0}}}, 0, c.current);
    open();
    op.answer({true});
    button("BitBtn3")->click();

    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].kind, MsgKind::Question);
    EXPECT_EQ(op.asked[0].line1, "Ви дійсно хочете");
    EXPECT_EQ(op.asked[0].line2, "видалити цей абонент?");
    // The wait cursor is shown exactly once, and depth 0 shows it was released after the delete.
    EXPECT_EQ(op.busyOnCount, 1);
    EXPECT_EQ(op.busyDepth, 0);
    EXPECT_EQ(column(1), c.names);
    EXPECT_EQ(list.workingBook().user_index, c.currentAfter);
    EXPECT_EQ(selectedRow(), c.currentAfter);
}

// Deleting the first entry keeps index 0. Deleting the last moves the selection to the new last
// row, 1.
INSTANTIATE_TEST_SUITE_P(Positions, AbonentsListDelete,
                         ::testing::Values(DeleteCase{"FirstKeepsIndexZero", 0, {" b", " c"}, 0},
                                           DeleteCase{"LastMovesToNewLast", 2, {" a", " b"}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbonentsListTest, NoToTheQuestionDeletesNothing)
{
    AppOperator real;
    // A real AppOperator is installed, so the question appears as a modal dialog that ModalAnswer
    // can press. InstallOperator returns the operator it replaced, and the test puts that one back
    // afterwards.
    Operator* scripted = InstallOperator(&real);
    setBook({{"a", {1, 0, 0, 0}}, {"b", {2, 0, 0, 0}}}, 0, 1);
    open();
    // BitBtn2 of the question dialog is the refusing button here, so the book should keep both
    // entries.
    ModalAnswer answer("BitBtn2");
    button("BitBtn3")->click();
    InstallOperator(scripted);

    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.seen().labels.value("Label1"), "Ви дійсно хочете");
    EXPECT_EQ(answer.seen().labels.value("Label2"), "видалити цей абонент?");
    EXPECT_EQ(list.workingBook().users_num, 2);
    EXPECT_EQ(column(1), QStringList({" a", " b"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no wait cursor without deleting";
}

TEST_F(AbonentsListTest, IndexOutsideTheBookSelectsNothingAndActsOnNothing)
{
    // A user_index of 5 lies past the two entries.
    setBook({{"a", {1, 0, 0, 0}}, {"b", {2, 0, 0, 0}}}, 0, 5);
    open();
    EXPECT_EQ(selectedRow(), -1);

    bool formOpened = false;
    // Any modal window that opens is closed from the event loop, so the test cannot block. The
    // flag records that a window did open.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            formOpened = true;
            w->close();
        }
    });
    button("BitBtn1")->click();
    button("BitBtn3")->click();
    // Processing events here runs the timer even when no modal window was opened.
    QApplication::processEvents();
    EXPECT_FALSE(formOpened);
    EXPECT_TRUE(op.asked.isEmpty());
    EXPECT_EQ(list.workingBook().users_num, 2);
}

TEST_F(AbonentsListTest, AcceptStoresTheWorkingCopyCancelLeavesTheBook)
{
    setBook({{"b", {2, 0, 0, 0}}, {"a", {1, 0, 0, 0}}, {"c", {3, 0, 0, 0}}}, 1, 0);
    const AbonentBook original = ConnSet().cur.book;

    // Ordered by name and the current entry deleted, then either answer.
    for (const bool accept : {false, true}) {
        // The book is restored each round, because the accepting round writes ConnSet().
        ConnSet().cur.book = original;
        ModalAnswer answer(accept ? "BitBtn4" : "BitBtn5");
        // SpeedButton1 re-sorts the list by name to a, b, c, and "b" is still current. Deleting it
        // leaves a and c, with "a" current at index 0.
        answer.inspect = [&](QWidget* dialog) {
            dialog->findChild<QAbstractButton*>("SpeedButton1")->click();
            op.answer({true});
            dialog->findChild<QAbstractButton*>("BitBtn3")->click(); // "b", the current one
        };
        // ExecAbonentsList returns true only when the dialog was closed with BitBtn4, and only
        // then is the working copy stored.
        const bool accepted = ExecAbonentsList(nullptr);
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(accepted, accept);
        if (!accept) {
            EXPECT_EQ(ConnSet().cur.book, original);
            continue;
        }
        const AbonentBook& book = ConnSet().cur.book;
        EXPECT_EQ(book.users_num, 2);
        EXPECT_EQ(book.sort_prz, 0);
        EXPECT_EQ(book.user_index, 0);
        EXPECT_EQ(AbonentName(book.abonents[0]), "a");
        EXPECT_EQ(book.abonents[0].port, 1001) << "ports travel with their entries";
        EXPECT_EQ(AbonentName(book.abonents[1]), "c");
        EXPECT_EQ(book.abonents[1].port, 1002);
        EXPECT_EQ(book.abonents[2], Abonent()) << "the freed slot is cleared";
    }
}

} // namespace
