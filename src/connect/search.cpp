/*
 * Runs a DeviceSearch and shows each device it reports as a table row indexed like
 * search_.devices(). deviceFound and deviceChanged both go to showDevice; finished goes to
 * searchFinished, which redraws every row and unlocks the buttons. Ticked rows go into book_
 * through AddDevicesToBook, and selected rows open TFormProvision. After a run there the search
 * starts again.
 */
#include "connect/search.h"

#include "config/abonent_book.h"
#include "config/cp1251.h"
#include "config/operator.h"
#include "connect/provision.h"

#include <QHeaderView>

namespace
{

// These are the table's column indexes. kColumnWidths has six entries, so the note column keeps
// the default width.
enum Column { ColTick, ColName, ColAddress, ColVersion, ColMac, ColInterface, ColNote };
constexpr int kColumnWidths[] = {28, 210, 110, 60, 140, 80};

// Read-only cell. The tick column gets its own item in showDevice instead, because it must be
// checkable.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TFormSearch::TFormSearch(AbonentBook& book, const SearchOptions& options, QWidget* parent)
    : FormDialog(parent), book_(book), options_(options)
{
    ui.setupUi(this);
    QHeaderView* header = ui.DeviceTable->horizontalHeader();
    for (int i = 0; i < int(std::size(kColumnWidths)); ++i)
        ui.DeviceTable->setColumnWidth(i, kColumnWidths[i]);
    header->setDefaultAlignment(Qt::AlignCenter);

    connect(&search_, &DeviceSearch::deviceFound, this, &TFormSearch::showDevice);
    connect(&search_, &DeviceSearch::deviceChanged, this, &TFormSearch::showDevice);
    connect(&search_, &DeviceSearch::progress, this, [this](int elapsed, int window) {
        ui.SearchProgress->setRange(0, window);
        ui.SearchProgress->setValue(elapsed);
        // The count is written only while the search runs, so a late progress signal cannot
        // overwrite searchFinished's final text.
        if (search_.running())
            ui.SearchStatus->setText(
                tr("Пошук... знайдено пристроїв: %1").arg(search_.devices().size()));
    });
    connect(&search_, &DeviceSearch::finished, this, &TFormSearch::searchFinished);
    connect(ui.BtnStop, &QPushButton::clicked, &search_, &DeviceSearch::stop);
    connect(ui.BtnSearch, &QPushButton::clicked, this, &TFormSearch::startSearch);
    connect(ui.BtnAdd, &QPushButton::clicked, this, &TFormSearch::BtnAddClick);
    connect(ui.BtnProvision, &QPushButton::clicked, this, &TFormSearch::BtnProvisionClick);
    // A selection change re-evaluates the buttons, because "Налаштувати" needs at least one
    // selected row.
    connect(ui.DeviceTable, &QTableWidget::itemSelectionChanged, this,
            [this] { setRunning(search_.running()); });
    connect(ui.BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, &search_, &DeviceSearch::stop);
}

void TFormSearch::FormShow()
{
    centreOnScreen();
    // Every show starts a new search, which clears the table first.
    startSearch();
}

void TFormSearch::setRunning(bool running)
{
    ui.BtnStop->setEnabled(running);
    ui.BtnSearch->setEnabled(!running);
    // "Додати" needs rows but not ticks; with nothing ticked, AddDevicesToBook gets an empty list.
    ui.BtnAdd->setEnabled(!running && ui.DeviceTable->rowCount() > 0);
    ui.BtnProvision->setEnabled(!running &&
                                !ui.DeviceTable->selectionModel()->selectedRows().isEmpty());
}

void TFormSearch::startSearch()
{
    // Rows are rebuilt by index as devices arrive, so old rows must go.
    ui.DeviceTable->setRowCount(0);
    ui.SearchLog->clear();
    ui.SearchStatus->setText(tr("Пошук..."));
    setRunning(true);
    search_.start(options_); // a search that cannot start has already finished
}

// One row per device, in the order found; its mark tells whether the book has its address
// already and whether its version is served.
void TFormSearch::showDevice(int index)
{
    const auto& devices = search_.devices();
    if (index < 0 || index >= int(devices.size()))
        return;
    QTableWidget* table = ui.DeviceTable;
    // The table grows to the reported index. For example, device 3 arriving with 2 rows makes 4
    // rows, and row 2 stays empty until its own signal.
    if (index >= table->rowCount())
        table->setRowCount(index + 1);
    const FoundDevice& d = devices[size_t(index)];
    const bool inBook = FindAbonentByAddress(book_, d.ipv4()) >= 0;

    QTableWidgetItem* tick = table->item(index, ColTick);
    // The tick item is made once, so the operator's choice survives later updates of that device.
    // It starts checked unless the device is in the book or not supported.
    if (!tick) {
        tick = new QTableWidgetItem;
        tick->setCheckState(inBook || !d.supported() ? Qt::Unchecked : Qt::Checked);
        table->setItem(index, ColTick, tick);
    }
    // A device in the book can be neither ticked nor enabled, and it is unchecked on every update,
    // including after BtnAddClick adds it.
    tick->setFlags(inBook ? Qt::ItemIsSelectable
                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    if (inBook)
        tick->setCheckState(Qt::Unchecked);

    QStringList notes;
    if (inBook)
        notes << tr("вже у списку абонентів");
    // A negative version means none is known; it shows as "?" and gets no note.
    if (d.version >= 0 && !d.supported())
        notes << tr("версія %1 не обслуговується").arg(d.version);
    if (!d.haveConfig)
        notes << tr("конфігурацію не прочитано");
    table->setItem(index, ColName, cell(d.name()));
    table->setItem(index, ColAddress, cell(d.address.toString()));
    table->setItem(index, ColVersion,
                   cell(d.version < 0 ? QStringLiteral("?") : QString::number(d.version)));
    table->setItem(index, ColMac, cell(MacText(d.mac)));
    table->setItem(index, ColInterface, cell(d.interfaceName));
    table->setItem(index, ColNote, cell(notes.join(QStringLiteral("; "))));
}

void TFormSearch::searchFinished()
{
    // Every row is redrawn, so the in-book marks reflect the book as it is now.
    for (int i = 0; i < int(search_.devices().size()); ++i)
        showDevice(i); // the last word on every row
    const int found = int(search_.devices().size());
    ui.SearchStatus->setText(found == 0 ? tr("Пристроїв не знайдено")
                                        : tr("Знайдено пристроїв: %1").arg(found));
    ui.SearchLog->setPlainText(search_.explanation().join(QLatin1Char('\n')));
    ui.SearchProgress->setValue(ui.SearchProgress->maximum()); // stopped or over: done
    setRunning(false);
}

void TFormSearch::BtnAddClick()
{
    const auto& devices = search_.devices();
    QList<DeviceEntry> ticked;
    // Rows and devices are bounded together, so row indexes devices safely.
    for (int row = 0; row < ui.DeviceTable->rowCount() && row < int(devices.size()); ++row) {
        const QTableWidgetItem* tick = ui.DeviceTable->item(row, ColTick);
        if (tick && tick->checkState() == Qt::Checked)
            ticked.append({devices[size_t(row)].name(), devices[size_t(row)].ipv4()});
    }
    const DevicesAdded result = AddDevicesToBook(book_, ticked);
    added_ += result.added;
    // Redrawing turns the newly added devices into in-book rows without ticks.
    for (int i = 0; i < int(devices.size()); ++i)
        showDevice(i);
    TellDevicesAdded(result);
}

// The selected devices that can be configured go to the plan window, in the list's order; a
// selected one that cannot (not served, its configuration not read) is named and left out.
// After a run the devices are elsewhere, so the search runs again.
void TFormSearch::BtnProvisionClick()
{
    const auto& devices = search_.devices();
    QList<int> rows;
    // Rows past the device list are skipped, and the sort puts the rest in list order.
    for (const QModelIndex& index : ui.DeviceTable->selectionModel()->selectedRows())
        if (index.row() < int(devices.size()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<PlanDevice> chosen;
    QStringList leftOut;
    for (int row : rows) {
        const FoundDevice& d = devices[size_t(row)];
        // A device needs a served version and a read configuration; otherwise it is only named in
        // the notice.
        if (d.supported() && d.haveConfig)
            chosen.append({d.mac, d.record, d.interfaceName});
        else
            leftOut << MacText(d.mac);
    }
    if (!leftOut.isEmpty())
        CurrentOperator().notice(
            tr("Ці пристрої не можна налаштувати: версія не обслуговується або конфігурацію не "
               "прочитано"),
            leftOut);
    if (chosen.isEmpty())
        return;
    QList<IpAddress> others;
    // Only unselected devices count as others, so selected but left-out devices are in neither
    // list.
    for (int i = 0; i < int(devices.size()); ++i)
        if (!rows.contains(i))
            others << devices[size_t(i)].ipv4();
    ProvisionOptions options;
    options.devicePort = options_.devicePort;
    options.replyPort = options_.replyPort;
    // The run uses the search report's targets, so it reaches the same places the search did.
    options.targets = search_.report().targets;

    TFormProvision form(book_, chosen, others, options, this);
    form.exec();
    added_ += form.addedCount();
    if (form.ran())
        startSearch();
}
