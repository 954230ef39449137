/*
 * The Ethernet parameters dialog edits the record's network group and name in place. Each time it
 * is shown, FormShow fills the octet fields and the name field from the record, then runs
 * ComboBox1Click so the prompt and the octet editability match the mode. A choice in the list
 * writes ip_prz straight into the record. BitBtn1Click takes the octets into a copy and checks
 * them, the name and, for a device write, the value range; only then does it store the copy and
 * the name and accept.
 */
#include "editors/conneth.h"

#include "config/cp1251.h"
#include "config/group_input.h"
#include "config/operator.h"
#include "config/rd_wr_ini.h"
#include "widgets/editfields.h"

namespace
{

constexpr QSize kSize(422, 294);
const QColor kPromptColour(128, 0, 0); // maroon

} // namespace

TFormConEth::TFormConEth(DeviceConfig& record, EditMode mode, QWidget* parent)
    : FormDialog(parent), record_(record), mode_(mode)
{
    // fields_ can only be built once setupUi has created the widgets it points to.
    ui.setupUi(this);
    fields_ = {ui.ComboBox1,
               {ui.ip1, ui.ip2, ui.ip3, ui.ip4},
               {ui.im1, ui.im2, ui.im3, ui.im4},
               {ui.is1, ui.is2, ui.is3, ui.is4}};
    SetUpNetFields(fields_);

    // The prompt stands out until a mode is chosen.
    QFont prompt = ui.Label1->font();
    prompt.setBold(true);
    prompt.setStretch(QFont::Condensed);
    ui.Label14->setFont(prompt);
    QPalette pal = ui.Label14->palette();
    pal.setColor(QPalette::WindowText, kPromptColour);
    ui.Label14->setPalette(pal);

    connect(ui.ComboBox1, qOverload<int>(&QComboBox::activated), this,
            &TFormConEth::ComboBox1Click);
    connect(ui.BitBtn1, &QPushButton::clicked, this, &TFormConEth::BitBtn1Click);
    // Both accept buttons share one slot; FormShow shows only one of them, and BitBtn1Click tells
    // them apart by mode_.
    connect(ui.BitBtn3, &QPushButton::clicked, this, &TFormConEth::BitBtn1Click);
    connect(ui.BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormConEth::nameEditable() const
{
    return mode_ == EditMode::AcceptInto || ConnSet().cur.Conn_Prz == LinkKind::Ethernet;
}

void TFormConEth::FormShow()
{
    setFixedSize(kSize);
    ui.BitBtn1->setVisible(mode_ == EditMode::AcceptInto);
    ui.BitBtn3->setVisible(mode_ == EditMode::WriteDevice);

    ShowNetInput(fields_, NetInputFrom(record_.net));
    if (nameEditable()) {
        SetFieldEditable(ui.Edit1, true);
        ui.Edit1->setText(BoxName(record_));
    } else {
        // A name field that is not the operator's is emptied and locked, and BitBtn1Click then
        // neither checks nor stores it.
        ui.Edit1->clear();
        SetFieldEditable(ui.Edit1, false);
    }
    // Run once on show so the octets' editability follows the record's mode; with no choice in the
    // list it returns early and the prompt keeps its maroon look.
    ComboBox1Click();
}

void TFormConEth::ComboBox1Click()
{
    const int mode = ListChoice(ui.ComboBox1);
    if (mode == -1)
        return;
    // At once, even if the dialog is then cancelled; the item of a mode outside the list keeps
    // that mode.
    if (mode != kValueOutsideList)
        record_.net.ip_prz = quint8(mode);
    // Taking Label1's font and palette ends the prompt look the constructor gave Label14.
    ui.Label14->setFont(ui.Label1->font());
    ui.Label14->setPalette(ui.Label1->palette());
    ui.Label14->setText(tr("Режим"));
    // Octets can be typed only for mode 0, the one writeNet sends addresses for; any other mode,
    // including an outside-list value, locks them.
    SetNetOctetsEditable(fields_, mode == 0);
}

void TFormConEth::BitBtn1Click()
{
    // Work on a copy so that a refused input leaves record_.net as it was, apart from the mode
    // that ComboBox1Click has already written.
    NetConfig net = record_.net;
    if (const auto refusal = TakeNetInput(NetInputOf(fields_), net)) {
        ReportInputRefusal(
            *refusal, {tr("Уведені не всі параметри"), QString(), tr("Параметри зв'язку Ethernet")},
            NetFieldOf(fields_, refusal->field, refusal->octet));
        return;
    }

    const QString name = ui.Edit1->text();
    if (nameEditable() && !AcceptDeviceName(ui.Edit1))
        return;
    // "Записати в пристрій" with an address assignment outside the list stays here for the
    // operator to choose one.
    if (mode_ == EditMode::WriteDevice && RefuseOutOfRange(net, ValueUse::SerialWrite))
        return;
    // Reached only when every check has passed; before this point the addresses and the name in
    // the record are untouched.
    record_.net = net;
    if (nameEditable())
        SetBoxName(record_, name); // an empty field leaves the name all zero
    accepted_ = true;
    accept();
}
