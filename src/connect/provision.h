#pragma once
// "Налаштування групи пристроїв": the devices chosen in the search list get one template's
// groups, an address plan and a name plan. The table previews what each device would get and
// the plan's refusals; "Виконати" runs the plan (ProvisionRun) and the table follows each
// device's state. After the run the provisioned devices can go into the abonent book, the run
// can be undone from its saved configurations, and its folder with report.csv opened.

#include "config/provision_plan.h"
#include "config/rd_wr_ini.h"
#include "link/provision_run.h"
#include "ui_provision.h"
#include "widgets/formdialog.h"

class TFormProvision : public FormDialog
{
    Q_OBJECT
public:
    // devices: the chosen ones, in the order of the search list; othersAnswered: where the
    // devices that answered the search but were not chosen are; options: the ports and the
    // broadcast targets of the run. book is the abonent book the devices are added to.
    TFormProvision(AbonentBook& book, const QList<PlanDevice>& devices,
                   const QList<IpAddress>& othersAnswered, const ProvisionOptions& options,
                   QWidget* parent = nullptr);

    const ProvisionPlan& plan() const { return plan_; }
    ProvisionRun& run() { return run_; }
    int addedCount() const { return added_; }
    bool ran() const { return ran_; } // a run or an undo was started

private:
    void FormShow() override;
    void BtnTemplateClick(); // "Вибрати…"
    void move(int by);       // "Вище", "Нижче": the selected device in the list's order
    void replan();           // the plan from the controls, shown in the table
    void showPlan();
    void BtnRunClick();       // "Виконати"
    void BtnAddToBookClick(); // "Додати до списку абонентів"
    void BtnUndoClick();      // "Відкотити"
    void startRun(const QList<ProvisionJob>& jobs);
    void showState(int index);
    void runFinished();
    void updateControls();
    int rowOf(const std::array<quint8, 6>& mac) const;

    Ui::TFormProvision ui;
    AbonentBook& book_;
    QList<PlanDevice> devices_; // in the list's order, as the operator arranged it
    QList<IpAddress> othersAnswered_;
    ProvisionOptions options_;
    std::optional<DeviceConfig> template_;
    QString addressProblem_; // the first address as typed is not one
    ProvisionPlan plan_;
    QList<ProvisionJob> jobs_; // of the plan's run, by row
    ProvisionRun run_;
    bool ran_ = false;
    bool undoing_ = false; // the run is (or was last) the undo
    int added_ = 0;
};
