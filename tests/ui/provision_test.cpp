// "Налаштування групи пристроїв" against a simulated factory fleet on loopback: the preview
// of addresses and names with a refusal that holds "Виконати" back, a run whose table ends
// "готово" with one box that did not keep a field, a stop halfway, adding the boxes to the
// abonent book, undo, and the window opened from the search list with the selected devices.

#include "config/abonent_book.h"
#include "config/cnf_file.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"
#include "connect/provision.h"
#include "connect/search.h"
#include "link/ethr_conffun.h"
#include "sim/datagrams.h"
#include "support/scripted_operator.h"
#include "support/sim_fleet.h"
#include "support/temp_program.h"
#include "support/ui/modal_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr int kRestartMs = 100;

bool waitFor(const std::function<bool()>& done, int deadlineMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < deadlineMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class ProvisionWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(fleet.ok());
        const DeviceConfig t = SimFleet::stationTemplate();
        QString error;
        ASSERT_TRUE(WriteCnfFile(t, templatePath(), &error)) << error.toStdString();
    }

    void addBoxes(int count)
    {
        QString error;
        ASSERT_TRUE(fleet.addFactory(count, kRestartMs, &error)) << error.toStdString();
    }

    QString templatePath() const { return ConfigDirPath() + "/station.cnf"; }

    // Every box, as the search found it on "lo".
    QList<PlanDevice> devices() const
    {
        QList<PlanDevice> list;
        for (const auto& box : fleet.devices) {
            const QByteArray bytes = SimConfigBlock(box->state());
            ConfigBlock block{};
            std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()), kDatagramSize,
                        block.begin());
            PlanDevice d;
            d.mac = box->state().mac;
            BlockToRecord(block, d.current);
            d.current.Mac_addres = d.mac;
            d.interfaceName = QStringLiteral("lo");
            list << d;
        }
        return list;
    }

    ProvisionOptions options() const { return fleet.provisionOptions(kRestartMs); }

    template <class T> static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void click(QWidget& w, const char* name)
    {
        auto* b = child<QAbstractButton>(w, name);
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }

    // Chooses the template, then box i gets 127.0.1.(10 + i) and "Щит-<i + 1>".
    void plan(TFormProvision& form)
    {
        const auto open = ChooseFileInNextDialog(templatePath());
        click(form, "BtnTemplate");
        ASSERT_TRUE(open->answered());
        child<QRadioButton>(form, "AddressAssign")->setChecked(true);
        child<QLineEdit>(form, "FirstAddress")->setText("127.0.1.10");
        child<QRadioButton>(form, "NameAssign")->setChecked(true);
        child<QLineEdit>(form, "NamePattern")->setText("Щит-%02n");
    }

    // The table a row a line: the columns joined by " | ".
    static QStringList rows(TFormProvision& form)
    {
        auto* table = child<QTableWidget>(form, "PlanTable");
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cols;
            for (int c = 0; c < table->columnCount(); ++c)
                cols << (table->item(r, c) ? table->item(r, c)->text() : QString());
            out << cols.join(" | ");
        }
        return out;
    }
    static QString state(TFormProvision& form, int row)
    {
        const QTableWidgetItem* item = child<QTableWidget>(form, "PlanTable")->item(row, 5);
        return item ? item->text() : QString();
    }

    void runToTheEnd(TFormProvision& form, const char* button = "BtnRun")
    {
        click(form, button);
        ASSERT_TRUE(waitFor([&] { return !form.run().running(); })) << "the run did not end";
    }

    TempProgramDir program;
    ScriptedOperator op;
    SimFleet fleet;
    AbonentBook book{};
};

// The preview follows the plans; an address taken by a device outside the plan is shown at its
// device and holds "Виконати" back; in the list's order a device moved up takes the earlier
// address.
TEST_F(ProvisionWindowTest, PreviewShowsAddressesNamesAndRefusals)
{
    addBoxes(3);
    TFormProvision form(book, devices(), {{127, 0, 1, 12}}, options());
    form.show();
    EXPECT_FALSE(child<QAbstractButton>(form, "BtnRun")->isEnabled()) << "no template yet";
    const QString waiting = child<QPlainTextEdit>(form, "Refusals")->toPlainText();
    EXPECT_TRUE(waiting.startsWith(QStringLiteral("Не вибрано файл шаблону\n")))
        << qPrintable(waiting);
    EXPECT_FALSE(waiting.contains(QStringLiteral("Шаблон")))
        << "the missing template is its one reason, not the empty record's values";
    plan(form);
    child<QLineEdit>(form, "FirstAddress")->setText("127.0.1.20");
    EXPECT_EQ(rows(form), QStringList({
                              "00:1A:2B:3C:4D:50 | 127.0.0.2 | 127.0.1.20 | Заводський | Щит-01 | ",
                              "00:1A:2B:3C:4D:51 | 127.0.0.2 | 127.0.1.21 | Заводський | Щит-02 | ",
                              "00:1A:2B:3C:4D:52 | 127.0.0.2 | 127.0.1.22 | Заводський | Щит-03 | ",
                          }));
    EXPECT_TRUE(child<QAbstractButton>(form, "BtnRun")->isEnabled());
    EXPECT_EQ(child<QPlainTextEdit>(form, "Refusals")->toPlainText(), "");

    child<QLineEdit>(form, "FirstAddress")->setText("127.0.1.10");
    child<QSpinBox>(form, "AddressStep")->setValue(2); // the second box lands on 127.0.1.12
    EXPECT_FALSE(child<QAbstractButton>(form, "BtnRun")->isEnabled());
    EXPECT_TRUE(state(form, 0).isEmpty());
    EXPECT_TRUE(state(form, 1).contains("127.0.1.12")) << state(form, 1).toStdString();
    EXPECT_TRUE(
        child<QPlainTextEdit>(form, "Refusals")->toPlainText().startsWith("00:1A:2B:3C:4D:51: "));

    child<QLineEdit>(form, "FirstAddress")->setText("127.0.1.300");
    EXPECT_FALSE(child<QAbstractButton>(form, "BtnRun")->isEnabled());
    EXPECT_TRUE(child<QPlainTextEdit>(form, "Refusals")->toPlainText().contains("127.0.1.300"));

    child<QLineEdit>(form, "FirstAddress")->setText("127.0.1.20");
    child<QSpinBox>(form, "AddressStep")->setValue(1);
    child<QRadioButton>(form, "OrderGiven")->setChecked(true);
    child<QTableWidget>(form, "PlanTable")->selectRow(2);
    EXPECT_FALSE(child<QAbstractButton>(form, "BtnDown")->isEnabled());
    click(form, "BtnUp");
    EXPECT_EQ(rows(form), QStringList({
                              "00:1A:2B:3C:4D:50 | 127.0.0.2 | 127.0.1.20 | Заводський | Щит-01 | ",
                              "00:1A:2B:3C:4D:52 | 127.0.0.2 | 127.0.1.21 | Заводський | Щит-02 | ",
                              "00:1A:2B:3C:4D:51 | 127.0.0.2 | 127.0.1.22 | Заводський | Щит-03 | ",
                          }));
    EXPECT_EQ(child<QTableWidget>(form, "PlanTable")->currentRow(), 1);
}

// A run ends "готово" for every box but the one that dropped a field; the boxes that kept
// everything go into the book at their new addresses, the run folder is offered, and undo
// puts every box back at the factory address.
TEST_F(ProvisionWindowTest, RunAddToBookAndUndo)
{
    addBoxes(4);
    ASSERT_TRUE(fleet[2].setDropField("port1.rate"));
    TFormProvision form(book, devices(), {}, options());
    form.show();
    plan(form);
    QStringList seen; // every state the table showed for box 0
    QObject::connect(&form.run(), &ProvisionRun::stateChanged,
                     [&] { seen.append(state(form, 0)); });
    runToTheEnd(form);
    EXPECT_TRUE(seen.contains("записується"));
    EXPECT_TRUE(seen.contains("перевіряється"));
    for (int i = 0; i < 4; ++i) {
        if (i == 2)
            EXPECT_TRUE(state(form, i).startsWith("не зберіг: ")) << state(form, i).toStdString();
        else
            EXPECT_EQ(state(form, i), "готово") << i;
    }
    EXPECT_EQ(child<QProgressBar>(form, "RunProgress")->value(), 4);
    EXPECT_FALSE(child<QAbstractButton>(form, "BtnRun")->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(form, "BtnStop")->isEnabled());
    EXPECT_TRUE(QFile::exists(form.run().reportPath()));

    click(form, "BtnAddToBook");
    EXPECT_EQ(form.addedCount(), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FindAbonentByAddress(book, {127, 0, 1, quint8(10 + i)}) >= 0, i != 2) << i;
    EXPECT_EQ(op.shown.last(), "Notice: Додано до списку абонентів: 3");

    const QString folder = form.run().folder();
    click(form, "BtnOpenFolder");
    EXPECT_EQ(op.openedFolders, QStringList{folder});

    op.answer({true}); // "Повернути пристроям конфігурацію …?"
    runToTheEnd(form, "BtnUndo");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(state(form, i), "готово") << i;
        EXPECT_EQ(fleet[i].address(), (IpAddress{127, 0, 0, 2})) << i;
    }
    EXPECT_NE(form.run().folder(), folder);
    EXPECT_FALSE(child<QAbstractButton>(form, "BtnUndo")->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(form, "BtnAddToBook")->isEnabled());
}

// "Зупинити" halfway: every row ends in a final state, and the report has every box.
TEST_F(ProvisionWindowTest, StopHalfway)
{
    addBoxes(12);
    TFormProvision form(book, devices(), {}, options());
    form.show();
    plan(form);
    int verifying = 0;
    QObject::connect(&form.run(), &ProvisionRun::stateChanged, [&](int i) {
        if (form.run().results()[i].state == ProvisionState::Verifying && ++verifying == 3)
            child<QAbstractButton>(form, "BtnStop")->click();
    });
    runToTheEnd(form);
    int notWritten = 0;
    for (int i = 0; i < 12; ++i) {
        const QString s = state(form, i);
        EXPECT_TRUE(IsFinalState(form.run().results()[i].state)) << s.toStdString();
        notWritten += s.startsWith("не записано");
    }
    EXPECT_GE(notWritten, 1);
    EXPECT_TRUE(child<QAbstractButton>(form, "BtnUndo")->isEnabled());
    QFile report(form.run().reportPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll().count("\r\n"), 13); // the header and a row per box
}

// In the search list, selecting devices enables "Налаштувати вибрані…", which opens the plan
// window with those devices.
TEST_F(ProvisionWindowTest, OpenedFromTheSearchWithTheSelectedDevices)
{
    addBoxes(3);
    SearchOptions o = fleet.options(30000);
    o.interfaces = {QStringLiteral("lo")};
    TFormSearch search(book, o);
    search.show();
    ASSERT_TRUE(waitFor([&] {
        return search.search().devices().size() == 3 &&
               std::all_of(search.search().devices().begin(), search.search().devices().end(),
                           [](const FoundDevice& d) { return d.haveConfig; });
    }));
    search.search().stop();
    auto* provision = child<QAbstractButton>(search, "BtnProvision");
    EXPECT_FALSE(provision->isEnabled());
    auto* table = child<QTableWidget>(search, "DeviceTable");
    table->selectRow(0);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(provision->isEnabled());
    std::vector<std::array<quint8, 6>> expected = {search.search().devices()[0].mac,
                                                   search.search().devices()[2].mac};
    ModalAnswer close("BtnClose");
    close.inspect = [&](QWidget* w) {
        auto* form = qobject_cast<TFormProvision*>(w);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->plan().preview.size(), 2);
        std::vector<std::array<quint8, 6>> macs;
        for (const PlannedDevice& d : form->plan().preview)
            macs.push_back(d.device.mac);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(macs, expected); // MAC order
    };
    provision->click();
    EXPECT_TRUE(close.answered());
    EXPECT_EQ(close.seen().caption, " Налаштування групи пристроїв");
}

} // namespace
