/*
 * Builds a provisioning plan for the chosen devices from the dialog's controls, previews it, runs
 * it and follows each device's state. Every control change goes through replan, which assembles a
 * PlanInput, makes plan_ with MakeProvisionPlan and redraws the table through showPlan and
 * updateControls. "Виконати" turns the plan into jobs_ and starts run_; run_'s stateChanged and
 * finished signals then drive showState and runFinished. Once startRun sets ran_, replan stops
 * rebuilding the plan and the plan controls stay disabled. After the run, the devices that ended
 * Done can go into book_, or the written ones can be undone from the run folder's saved
 * configurations.
 */
#include "connect/provision.h"

#include "config/abonent_book.h"
#include "config/operator.h"
#include "widgets/cnf_flows.h"
#include "widgets/filedialogs.h"

#include <QButtonGroup>
#include <QDir>
#include <QHeaderView>
#include <QHostAddress>

namespace
{

// Each value is a table column index, and the table rows are plan_.preview in order. The state
// column is sixth and has no entry in kColumnWidths, so it keeps the table's default width.
enum Column { ColMac, ColAddress, ColNewAddress, ColName, ColNewName, ColState };
constexpr int kColumnWidths[] = {140, 100, 100, 160, 160};

// The flags leave out ItemIsEditable, so the operator can select a cell but never type into it.
// The table takes ownership of the item once it is passed to setItem.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TFormProvision::TFormProvision(AbonentBook& book, const QList<PlanDevice>& devices,
                               const QList<IpAddress>& othersAnswered,
                               const ProvisionOptions& options, QWidget* parent)
    : FormDialog(parent), book_(book), devices_(devices), othersAnswered_(othersAnswered),
      options_(options)
{
    // setupUi must run first: every ui member used below is created here.
    ui.setupUi(this);
    // The address plan and the order share a box: each pair of choices is a group of its own.
    for (const auto& [a, b] :
         {std::pair{ui.AddressKeep, ui.AddressAssign}, std::pair{ui.OrderByMac, ui.OrderGiven},
          std::pair{ui.NameKeep, ui.NameAssign}}) {
        // A QButtonGroup is exclusive by default, so checking AddressAssign unchecks AddressKeep
        // and leaves the order pair alone. The dialog owns the groups.
        auto* group = new QButtonGroup(this);
        group->addButton(a);
        group->addButton(b);
    }
    for (int i = 0; i < int(std::size(kColumnWidths)); ++i)
        ui.PlanTable->setColumnWidth(i, kColumnWidths[i]);
    ui.PlanTable->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ui.RunStatus->setText(tr("Виберіть файл шаблону, групи та плани адрес і найменувань"));

    connect(ui.BtnTemplate, &QPushButton::clicked, this, &TFormProvision::BtnTemplateClick);
    // Only one button of each radio pair is connected. toggled fires on unchecking as well as
    // checking, so choosing the other button of the pair also reaches replan.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui.GroupNetwork),
                               static_cast<QAbstractButton*>(ui.GroupPort1),
                               static_cast<QAbstractButton*>(ui.GroupPort2),
                               static_cast<QAbstractButton*>(ui.AddressAssign),
                               static_cast<QAbstractButton*>(ui.OrderGiven),
                               static_cast<QAbstractButton*>(ui.NameAssign)})
        connect(b, &QAbstractButton::toggled, this, &TFormProvision::replan);
    connect(ui.FirstAddress, &QLineEdit::textChanged, this, &TFormProvision::replan);
    connect(ui.NamePattern, &QLineEdit::textChanged, this, &TFormProvision::replan);
    connect(ui.AddressStep, &QSpinBox::valueChanged, this, &TFormProvision::replan);
    connect(ui.NameStart, &QSpinBox::valueChanged, this, &TFormProvision::replan);
    connect(ui.BtnUp, &QPushButton::clicked, this, [this] { move(-1); });
    connect(ui.BtnDown, &QPushButton::clicked, this, [this] { move(1); });
    connect(ui.PlanTable, &QTableWidget::itemSelectionChanged, this,
            &TFormProvision::updateControls);
    connect(ui.BtnRun, &QPushButton::clicked, this, &TFormProvision::BtnRunClick);
    // Stop goes straight to the run object, without passing through the dialog.
    connect(ui.BtnStop, &QPushButton::clicked, &run_, &ProvisionRun::stop);
    connect(ui.BtnAddToBook, &QPushButton::clicked, this, &TFormProvision::BtnAddToBookClick);
    connect(ui.BtnUndo, &QPushButton::clicked, this, &TFormProvision::BtnUndoClick);
    connect(ui.BtnOpenFolder, &QPushButton::clicked, this,
            [this] { CurrentOperator().openFolder(run_.folder()); });
    connect(ui.BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Any way the dialog ends, close or reject, stops a run that is still going.
    connect(this, &QDialog::finished, &run_, &ProvisionRun::stop);
    connect(&run_, &ProvisionRun::stateChanged, this, &TFormProvision::showState);
    connect(&run_, &ProvisionRun::finished, this, &TFormProvision::runFinished);
    // This fills the table before the first show. No template is chosen yet, so the preview uses
    // the first device in its place.
    replan();
}

void TFormProvision::FormShow()
{
    centreOnScreen();
}

void TFormProvision::BtnTemplateClick()
{
    DeviceConfig cfg;
    QString path;
    QtFileDialogs dialogs(this);
    // On cancel or failure the previous template_ and its path stay as they were.
    if (!OpenConfigFile(cfg, dialogs, &path))
        return;
    template_ = cfg;
    ui.TemplatePath->setText(QDir::toNativeSeparators(path));
    replan();
}

void TFormProvision::move(int by)
{
    const QList<QTableWidgetItem*> selected = ui.PlanTable->selectedItems();
    if (selected.isEmpty())
        return;
    // Up and Down are enabled only with OrderGiven (see updateControls), so a table row indexes
    // devices_ directly.
    const int row = selected.first()->row();
    const int to = row + by;
    // Moving the first row by -1 gives -1, and moving the last row by +1 gives devices_.size();
    // both leave the order unchanged.
    if (to < 0 || to >= devices_.size())
        return;
    devices_.swapItemsAt(row, to); // in the list's order the rows are the devices
    replan();
    // replan replaces every item and the selection with them, so the moved device is selected
    // again on its new row.
    ui.PlanTable->selectRow(to);
}

void TFormProvision::replan()
{
    // Nothing in this file clears ran_ once it is set, so after a run the table keeps the run's
    // states instead of a fresh preview.
    if (ran_)
        return; // the table shows the run now
    PlanInput in;
    in.devices = devices_;
    in.othersAnswered = othersAnswered_;
    if (template_) {
        in.templ = *template_;
        // The three group choices are read only with a template; without one, groups stay default
        // and nothing is taken from them.
        in.groups = {ui.GroupNetwork->isChecked(), ui.GroupPort1->isChecked(),
                     ui.GroupPort2->isChecked()};
    } else if (!devices_.isEmpty()) {
        // Until a template is chosen the preview shows the address and name plans alone: no
        // group is taken, and the first device stands in for the template's mask and gateway,
        // so that the missing template is the one reason given for it.
        in.templ = devices_.first().current;
    }
    in.order = ui.OrderGiven->isChecked() ? PlanOrder::Given : PlanOrder::ByMac;
    in.address.keep = !ui.AddressAssign->isChecked();
    addressProblem_.clear();
    if (!in.address.keep) {
        // A first address that does not parse leaves in.address.first at its default. The plan is
        // still made, but addressProblem_ is listed and it blocks "Виконати".
        if (const auto first = ParseAddressText(ui.FirstAddress->text()))
            in.address.first = *first;
        else
            addressProblem_ =
                tr("Перша адреса не є IPv4-адресою: %1").arg(ui.FirstAddress->text().trimmed());
        // The step is read only when addresses are assigned; with keep set, the address fields
        // play no part.
        in.address.step = ui.AddressStep->value();
    }
    in.name.keep = !ui.NameAssign->isChecked();
    in.name.pattern = ui.NamePattern->text();
    in.name.start = ui.NameStart->value();
    // plan_ is replaced whole, and its preview order decides the table rows.
    plan_ = MakeProvisionPlan(in);
    showPlan();
}

// A row per device in the plan's order: where it is and what it is called now and after.
// Its state column holds the plan's refusals of that device; the plan's every refusal is
// listed below the table.
void TFormProvision::showPlan()
{
    QTableWidget* table = ui.PlanTable;
    // Rows are resized to the preview and every cell is replaced, so rows from an earlier, longer
    // plan disappear.
    table->setRowCount(int(plan_.preview.size()));
    for (int row = 0; row < plan_.preview.size(); ++row) {
        const PlannedDevice& d = plan_.preview[row];
        table->setItem(row, ColMac, cell(MacText(d.device.mac)));
        table->setItem(row, ColAddress, cell(AddressText(d.device.current.net.ip_adr)));
        table->setItem(row, ColNewAddress, cell(AddressText(d.target.net.ip_adr)));
        table->setItem(row, ColName, cell(BoxName(d.device.current)));
        table->setItem(row, ColNewName, cell(BoxName(d.target)));
        QStringList reasons;
        // Refusals are matched by MAC. For example, two refusals of one device show as "reason1;
        // reason2" in its state cell.
        for (const PlanRefusal& r : plan_.refusals)
            if (r.mac == d.device.mac)
                reasons << r.reason;
        table->setItem(row, ColState, cell(reasons.join(QStringLiteral("; "))));
    }
    QStringList lines;
    if (!template_)
        lines << tr("Не вибрано файл шаблону");
    if (!addressProblem_.isEmpty())
        lines << addressProblem_;
    for (const PlanRefusal& r : plan_.refusals)
        lines << PlanRefusalText(r);
    ui.Refusals->setPlainText(lines.join(QLatin1Char('\n')));
    // The ready status needs no lines at all: a missing template or a bad address counts as much
    // as a refusal.
    ui.RunStatus->setText(lines.isEmpty() ? tr("План готовий: пристроїв %1").arg(table->rowCount())
                                          : tr("План не можна виконати"));
    updateControls();
}

void TFormProvision::updateControls()
{
    const bool running = run_.running();
    // The run needs a template, a parsed first address, a plan with no refusal and no earlier run.
    const bool ready = !ran_ && template_ && addressProblem_.isEmpty() && !plan_.refused();
    ui.BtnRun->setEnabled(ready && !running);
    ui.BtnStop->setEnabled(running);
    for (QWidget* w : {static_cast<QWidget*>(ui.BtnTemplate), static_cast<QWidget*>(ui.GroupsBox),
                       static_cast<QWidget*>(ui.AddressBox), static_cast<QWidget*>(ui.NameBox)})
        w->setEnabled(!ran_);
    ui.FirstAddress->setEnabled(ui.AddressAssign->isChecked());
    ui.AddressStep->setEnabled(ui.AddressAssign->isChecked());
    ui.NamePattern->setEnabled(ui.NameAssign->isChecked());
    ui.NameStart->setEnabled(ui.NameAssign->isChecked());
    // This needs both a current row and a non-empty selection. With 3 rows and row 2 current, Down
    // stays off because 2 < 2 fails.
    const bool movable = !ran_ && ui.OrderGiven->isChecked() && ui.PlanTable->currentRow() >= 0 &&
                         !ui.PlanTable->selectedItems().isEmpty();
    ui.BtnUp->setEnabled(movable && ui.PlanTable->currentRow() > 0);
    ui.BtnDown->setEnabled(movable && ui.PlanTable->currentRow() < ui.PlanTable->rowCount() - 1);

    bool anyDone = false;
    bool anyWritten = false;
    // Scans every outcome: one Done device is enough for the book, and one sent write is enough
    // for an undo.
    for (const ProvisionOutcome& r : run_.results()) {
        anyDone |= r.state == ProvisionState::Done;
        anyWritten |= r.writeSent;
    }
    const bool over = ran_ && !running;
    // Both buttons stay off after an undo, because undoing_ stays true and ran_ prevents a new
    // forward run.
    ui.BtnAddToBook->setEnabled(over && !undoing_ && anyDone);
    ui.BtnUndo->setEnabled(over && !undoing_ && anyWritten);
    ui.BtnOpenFolder->setEnabled(over && !run_.folder().isEmpty());
    ui.BtnClose->setEnabled(!running);
}

void TFormProvision::BtnRunClick()
{
    // jobs_ is kept because the undo pairs run_.results() with it by index.
    jobs_ = JobsOf(plan_);
    if (jobs_.isEmpty())
        return;
    undoing_ = false;
    startRun(jobs_);
}

// Writes back what every device written held before the run. Each device is where the run
// left it: at its new address when the write went out, else where it was.
void TFormProvision::BtnUndoClick()
{
    // A refusal of the question leaves everything as it was.
    if (!CurrentOperator().ask(MsgKind::Question,
                               tr("Повернути пристроям конфігурацію, яку вони мали до запуску?"),
                               QDir::toNativeSeparators(run_.folder())))
        return;
    std::vector<FoundDevice> found;
    // The bound takes the smaller of the two sizes, so indexing jobs_[i] stays within range.
    for (int i = 0; i < run_.results().size() && i < jobs_.size(); ++i) {
        const ProvisionOutcome& r = run_.results()[i];
        FoundDevice d;
        d.mac = r.mac;
        d.interfaceName = jobs_[i].interfaceName;
        d.haveConfig = true;
        // Only devices whose write went out are collected, so each one is looked for at its target
        // address.
        d.record = r.writeSent ? jobs_[i].target : jobs_[i].current;
        d.address = QHostAddress(AddressText(d.record.net.ip_adr));
        if (r.writeSent)
            found.push_back(d);
    }
    QList<ProvisionJob> jobs;
    UndoJobs(run_.folder(), found, &jobs);
    // UndoJobs found no saved configuration for any written device, so there is nothing to send.
    if (jobs.isEmpty()) {
        CurrentOperator().ask(MsgKind::Error, tr("Немає збережених конфігурацій для відкату"),
                              QDir::toNativeSeparators(run_.folder()));
        return;
    }
    // Set before startRun so that the status text and the final summary call this an undo.
    undoing_ = true;
    startRun(jobs);
}

void TFormProvision::startRun(const QList<ProvisionJob>& jobs)
{
    for (const ProvisionJob& job : jobs) {
        // rowOf gives -1 for a MAC that has no preview row, and such a job changes no cell.
        const int row = rowOf(job.mac);
        if (row >= 0)
            ui.PlanTable->setItem(row, ColState, cell(tr("очікує")));
    }
    QString error;
    // ran_ is set before start, so even a refused start freezes the plan and leaves "Виконати"
    // disabled.
    ran_ = true;
    if (!run_.start(jobs, options_, &error)) {
        ShowErrorText(error);
        ui.RunStatus->setText(tr("Нічого не надіслано"));
        updateControls();
        return;
    }
    // The range is the job count, and showState counts finished devices against it.
    ui.RunProgress->setRange(0, int(jobs.size()));
    ui.RunProgress->setValue(0);
    ui.RunStatus->setText(undoing_ ? tr("Відкат…") : tr("Виконується…"));
    for (int i = 0; i < run_.results().size(); ++i)
        showState(i); // a device that cannot be written has ended already
    updateControls();
}

void TFormProvision::showState(int index)
{
    // The index comes from run_'s signal, so one outside the results is ignored.
    if (index < 0 || index >= run_.results().size())
        return;
    const ProvisionOutcome& r = run_.results()[index];
    const int row = rowOf(r.mac);
    if (row >= 0)
        ui.PlanTable->setItem(row, ColState, cell(ProvisionStateText(r)));
    int over = 0;
    // Progress counts every result in a final state, not just this one. For example, 3 of 5
    // finished sets the value to 3.
    for (const ProvisionOutcome& o : run_.results())
        over += IsFinalState(o.state);
    ui.RunProgress->setValue(over);
}

void TFormProvision::runFinished()
{
    int done = 0;
    // Every row is redrawn with its last state. For example, 4 Done of 5 gives "готово 4 з 5".
    for (int i = 0; i < run_.results().size(); ++i) {
        showState(i);
        done += run_.results()[i].state == ProvisionState::Done;
    }
    const int total = int(run_.results().size());
    QString status =
        (undoing_ ? tr("Відкат завершено: готово %1 з %2") : tr("Завершено: готово %1 з %2"))
            .arg(done)
            .arg(total);
    // A report that could not be written is noted in the status and shown as an error, but the
    // results stand.
    if (!run_.reportError().isEmpty())
        status += QStringLiteral("; ") + tr("звіт не записано");
    ui.RunStatus->setText(status);
    // The bar is filled to the end even if some devices never reached a final state.
    ui.RunProgress->setValue(total);
    if (!run_.reportError().isEmpty())
        ShowErrorText(run_.reportError());
    updateControls();
}

// The devices that kept everything go into the book at their new addresses, named as they are
// now, as the search adds a device.
void TFormProvision::BtnAddToBookClick()
{
    QList<DeviceEntry> done;
    // Only Done outcomes are added, with the name and address the outcome reports.
    for (const ProvisionOutcome& r : run_.results())
        if (r.state == ProvisionState::Done)
            done.append({r.newName, r.newAddress});
    ui.BtnAddToBook->setEnabled(false); // once: a second press would add nothing
    const DevicesAdded result = AddDevicesToBook(book_, done);
    // added_ sums across presses and is what addedCount gives the search window.
    added_ += result.added;
    TellDevicesAdded(result);
}

// A linear search by MAC over the preview, whose indexes are the table rows showPlan made. It
// returns -1 when the MAC is absent.
int TFormProvision::rowOf(const std::array<quint8, 6>& mac) const
{
    for (int row = 0; row < plan_.preview.size(); ++row)
        if (plan_.preview[row].device.mac == mac)
            return row;
    return -1;
}
