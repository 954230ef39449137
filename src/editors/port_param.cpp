#include "editors/port_param.h"

#include "config/group_input.h"
#include "widgets/editfields.h"

namespace
{

constexpr QSize kSize(416, 460);

} // namespace

TFormPort_Param::TFormPort_Param(PortConfig& group, int port, EditMode mode, QWidget* parent)
    : FormDialog(parent), group_(group), port_(port), mode_(mode)
{
    ui.setupUi(this);
    fields_ = {ui.ComboBox1, ui.Edit1,     ui.Edit2,     {ui.ip1, ui.ip2, ui.ip3, ui.ip4},
               ui.ComboBox2, ui.ComboBox3, ui.ComboBox4, ui.ComboBox5,
               ui.Edit3};
    SetUpPortFields(fields_);

    connect(ui.ComboBox1, qOverload<int>(&QComboBox::activated), this,
            &TFormPort_Param::ComboBox1Click);
    connect(ui.BitBtn1, &QPushButton::clicked, this, &TFormPort_Param::BitBtn3Click);
    connect(ui.BitBtn3, &QPushButton::clicked, this, &TFormPort_Param::BitBtn3Click);
    connect(ui.BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormPort_Param::FormShow()
{
    setFixedSize(kSize);
    work_ = group_;
    setWindowTitle(tr("Параметри Ethernet-порту %1").arg(port_));

    ShowPortInput(fields_, PortInputFrom(work_));

    ui.BitBtn1->setVisible(mode_ == EditMode::AcceptInto);
    ui.BitBtn3->setVisible(mode_ == EditMode::WriteDevice);
    ui.GroupBox1->setEnabled(true);
    ui.GroupBox2->setEnabled(true);
    SetPortEditable(fields_, true);
    ComboBox1Click();
}

// The remote port and address mean something in the client modes only: there they show the
// working copy's values; in the server modes they are empty and greyed, while the working
// copy keeps its values for a switch back.
void TFormPort_Param::ComboBox1Click()
{
    const int regim = ListChoice(ui.ComboBox1);
    if (regim == -1)
        return;
    if (regim != kValueOutsideList)
        work_.regim = quint8(regim); // the item of a mode outside the list keeps that mode
    ShowRemoteInput(fields_, PortInputFrom(work_));
    SetRemoteEditable(fields_, IsClientMode(work_.regim));
}

void TFormPort_Param::BitBtn3Click()
{
    if (const auto refusal = TakePortInput(PortInputOf(fields_), work_)) {
        ReportInputRefusal(*refusal,
                           {tr("Уведені не всі параметри"),
                            tr("Таймаут поза припустимим діапазоном"), tr("Порт %1").arg(port_)},
                           PortFieldOf(fields_, refusal->field, refusal->octet));
        return;
    }
    // "Записати в пристрій" with a value the lists have no item for stays here for the
    // operator to choose one.
    if (mode_ == EditMode::WriteDevice && RefuseOutOfRange(port_, work_, ValueUse::SerialWrite))
        return;
    group_ = work_;
    accepted_ = true;
    accept();
}
