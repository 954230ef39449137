#include "connect/all_param.h"

#include "config/abonent_book.h"
#include "config/cp1251.h"
#include "config/group_input.h"
#include "config/operator.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"
#include "config/write_check.h"
#include "link/ethr_conffun.h"
#include "link/qelbox.h"
#include "widgets/cnf_flows.h"
#include "widgets/editfields.h"
#include "widgets/filedialogs.h"
#include "widgets/question.h"
#include "widgets/statusline.h"
#include "widgets/suplfunc.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace
{

// The size that shows the three groups whole; a smaller screen scrolls them.
constexpr QSize kSize(1180, 496);
constexpr QSize kMinimumSize(480, 320);
// The background while the form shows the device's record, and after a file was loaded.
const QColor kDeviceColour(211, 211, 211);
const QColor kFileColour(195, 195, 195);
const QColor kPromptColour(128, 0, 0); // maroon
// Greyed texts, legible on either background.
const QColor kDisabledText(96, 96, 96);

} // namespace

TFormAll_Param::TFormAll_Param(LinkContext& link, QWidget* parent)
    : FormDialog(parent), link_(link), ownDialogs_(std::make_unique<QtFileDialogs>(this)),
      now_([] { return QDateTime::currentDateTime(); })
{
    ui.setupUi(this);
    ui.FormLayout->setMenuBar(ui.MainMenu1);
    dialogs_ = ownDialogs_.get();

    ports_ = {{
        {ui.ComboBox1,
         ui.Edit1,
         ui.Edit2,
         {ui.ip1, ui.ip2, ui.ip3, ui.ip4},
         ui.ComboBox2,
         ui.ComboBox3,
         ui.ComboBox4,
         ui.ComboBox5,
         ui.Edit3},
        {ui.ComboBox7,
         ui.Edit9,
         ui.Edit10,
         {ui.ep1, ui.ep2, ui.ep3, ui.ep4},
         ui.ComboBox8,
         ui.ComboBox9,
         ui.ComboBox10,
         ui.ComboBox11,
         ui.Edit15},
    }};
    net_ = {ui.ComboBox6,
            {ui.in1, ui.in2, ui.in3, ui.in4},
            {ui.im1, ui.im2, ui.im3, ui.im4},
            {ui.is1, ui.is2, ui.is3, ui.is4}};
    SetUpNetFields(net_);
    for (const PortFields& p : ports_) {
        SetUpPortFields(p);
        QComboBox* regim = p.regim;
        connect(regim, qOverload<int>(&QComboBox::activated), this,
                [this, regim] { CbRegimClick(regim); });
    }

    // The prompt stands out until an IP mode is chosen.
    QFont prompt = ui.Label2->font();
    prompt.setBold(true);
    ui.Label18->setFont(prompt);
    QPalette pal = ui.Label18->palette();
    pal.setColor(QPalette::WindowText, kPromptColour);
    ui.Label18->setPalette(pal);

    connect(ui.CheckBox1, &QCheckBox::clicked, this, &TFormAll_Param::CheckBox1Click);
    connect(ui.ComboBox6, qOverload<int>(&QComboBox::activated), this,
            &TFormAll_Param::ComboBox6Click);
    connect(ui.BitBtn1, &QPushButton::clicked, this, &TFormAll_Param::Wr_Click);
    connect(ui.N3, &QAction::triggered, this, &TFormAll_Param::N3Click);
    connect(ui.N2, &QAction::triggered, this, &TFormAll_Param::N2Click);
    connect(ui.N4, &QAction::triggered, this, &TFormAll_Param::N4Click);
    connect(ui.N6, &QAction::triggered, this, &TFormAll_Param::N6Click);
}

TFormAll_Param::~TFormAll_Param() = default;

void TFormAll_Param::setFileDialogs(FileDialogs& dialogs)
{
    dialogs_ = &dialogs;
}

void TFormAll_Param::setClock(std::function<QDateTime()> now)
{
    now_ = std::move(now);
}

void TFormAll_Param::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    FormDialog::keyPressEvent(event);
}

void TFormAll_Param::closeEvent(QCloseEvent* event)
{
    // The window system's close box arrives as a spontaneous event; the program's own close()
    // does not.
    if (event->spontaneous() && !mayLeave()) {
        event->ignore();
        return;
    }
    FormDialog::closeEvent(event);
}

void TFormAll_Param::FormShow()
{
    setMinimumSize(kMinimumSize);
    QSize size = kSize;
    if (const QScreen* s = screen()) {
        // The title bar and the frame lie outside the client area.
        const QSize frame = frameGeometry().size() - this->size();
        size = size.boundedTo(s->availableGeometry().size() - frame.expandedTo(QSize(8, 40)));
    }
    resize(size);
    placeCheckBox();
    centreOnScreen();
    ShowRecord();
}

// The check box of port 2 sits on the caption line of its group, right after the caption's
// text, over the frame. It is not a child of the group: disabling the group must leave it
// usable, or port 2 could never be switched on again.
void TFormAll_Param::placeCheckBox()
{
    QGroupBox* group = ui.GroupBox2;
    QStyleOptionGroupBox opt;
    opt.initFrom(group);
    opt.text = group->title();
    opt.textAlignment = group->alignment();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
    QString text = group->title();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    const QSize box = ui.CheckBox1->sizeHint();
    const int x = label.left() + group->fontMetrics().horizontalAdvance(text) + 6;
    const int y = label.center().y() - box.height() / 2;
    ui.CheckBox1->setGeometry(QRect(group->mapToParent(QPoint(x, y)), box));
    ui.CheckBox1->raise();
}

void TFormAll_Param::setPanelColour(const QColor& colour)
{
    QPalette pal = ui.Panel1->palette();
    pal.setColor(QPalette::Window, colour);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, kDisabledText);
    ui.Panel1->setPalette(pal);
}

void TFormAll_Param::showStatus()
{
    const QString device = DeviceLineText(BoxName(link_.deviceRecord), link_.deviceMac);
    QString text =
        EthernetLinkText(link_.deviceRecord.net.ip_adr) + QStringLiteral("    ") + device;
    if (!FromDevice)
        text += tr("    Файл %1").arg(QFileInfo(loadedPath_).fileName());
    ui.Panel2->setText(text + QLatin1Char(' '));
    if (StatusBar) {
        ShowConnParams(StatusBar);
        StatusBar->setText(1, device);
    }
}

void TFormAll_Param::ShowRecord()
{
    if (FromDevice)
        Record = link_.deviceRecord;
    setPanelColour(FromDevice ? kDeviceColour : kFileColour);
    showStatus();

    // Port 2's remote fields are shown here too, not only through CbRegimClick, which does
    // not run for port 2 while it is off: the fields show this record, not an earlier one.
    ShowPortInput(ports_[0], PortInputFrom(Record.ports[0]));
    CbRegimClick(ui.ComboBox1);
    ShowPortInput(ports_[1], PortInputFrom(Record.ports[1]));
    ui.CheckBox1->setChecked(Record.is_port2 != 0);
    CheckBox1Click();

    ShowNetInput(net_, NetInputFrom(Record.net));
    ui.Edit8->setText(BoxName(Record));
    ComboBox6Click();
    cleanInput_ = shownInput();
}

QStringList TFormAll_Param::shownInput() const
{
    QStringList shown;
    for (const QLineEdit* edit : ui.Panel1->findChildren<QLineEdit*>())
        shown << edit->text();
    for (const QComboBox* list : ui.Panel1->findChildren<QComboBox*>())
        shown << list->currentText();
    shown << QString::number(ui.CheckBox1->isChecked());
    return shown;
}

bool TFormAll_Param::mayLeave()
{
    if (shownInput() == cleanInput_)
        return true;
    switch (AskSaveChanges(FromDevice ? QString() : QFileInfo(loadedPath_).fileName())) {
    case SaveChoice::Save:
        return saveToFile();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Stay:
        break;
    }
    return false;
}

// The mode list of a port (its tag tells which) decides whether the remote port and address
// are for the operator: in a client mode they show the record's values and can be edited; in
// a server mode they are empty and greyed, and the record keeps its remote values.
void TFormAll_Param::CbRegimClick(QComboBox* sender)
{
    const int index = sender->property("tag").toInt() - 1;
    const int regim = ListChoice(sender);
    if (index < 0 || index >= int(ports_.size()) || regim == -1)
        return;
    PortConfig& group = Record.ports[size_t(index)];
    if (regim != kValueOutsideList)
        group.regim = quint8(regim); // the item of a mode outside the list keeps that mode
    ShowRemoteInput(ports_[size_t(index)], PortInputFrom(group));
    SetRemoteEditable(ports_[size_t(index)], IsClientMode(group.regim));
}

void TFormAll_Param::CheckBox1Click()
{
    if (ui.CheckBox1->isChecked())
        EnablePort2();
    else
        DisablePort2();
}

// The remote fields follow port 2's mode (CbRegimClick).
void TFormAll_Param::EnablePort2()
{
    ui.GroupBox2->setEnabled(true);
    SetPortEditable(ports_[1], true);
    CbRegimClick(ui.ComboBox7);
}

// The whole group is greyed; its fields keep their texts.
void TFormAll_Param::DisablePort2()
{
    ui.GroupBox2->setEnabled(false);
    SetPortEditable(ports_[1], false);
}

// The IP mode: manual lets the operator edit the device's address, mask and gateway;
// automatic greys them (their texts stay, and ReadForm keeps the record's addresses).
void TFormAll_Param::ComboBox6Click()
{
    const int mode = ListChoice(ui.ComboBox6);
    if (mode == -1)
        return;
    if (mode != kValueOutsideList)
        Record.net.ip_prz = quint8(mode); // the item of a mode outside the list keeps that mode
    ui.Label18->setFont(ui.Label2->font());
    ui.Label18->setPalette(ui.Label2->palette());
    ui.Label18->setText(tr("Режим"));
    SetNetOctetsEditable(net_, mode == 0);
}

bool TFormAll_Param::readPort(int index)
{
    const PortFields& fields = ports_[size_t(index)];
    const auto refusal = TakePortInput(PortInputOf(fields), Record.ports[size_t(index)]);
    if (!refusal)
        return true;
    const int port = index + 1;
    ReportInputRefusal(*refusal,
                       {tr("Уведені не всі параметри порту %1").arg(port),
                        tr("Таймаут порту %1 поза припустимим діапазоном").arg(port),
                        tr("Порт %1").arg(port)},
                       PortFieldOf(fields, refusal->field, refusal->octet));
    return false;
}

bool TFormAll_Param::ReadForm()
{
    if (const auto refusal = TakeNetInput(NetInputOf(net_), Record.net)) {
        ReportInputRefusal(*refusal,
                           {tr("Уведені не всі параметри зв'язку Ethernet "), QString(),
                            tr("Параметри зв'язку Ethernet")},
                           NetFieldOf(net_, refusal->field, refusal->octet));
        return false;
    }

    if (!AcceptDeviceName(ui.Edit8))
        return false;
    SetBoxName(Record, ui.Edit8->text()); // an empty field leaves the name all zero

    if (!readPort(0))
        return false;
    // Port 2 is checked and taken only while it is on; otherwise the record keeps its values.
    Record.is_port2 = ui.CheckBox1->isChecked() ? 1 : 0;
    return Record.is_port2 == 0 || readPort(1);
}

void TFormAll_Param::N3Click()
{
    if (!ReadConfigEth(link_)) {
        if (TellIfStopped(link_))
            return; // the link stays as it was
        leaveWithoutLink();
        return;
    }
    FromDevice = true;
    ShowRecord();
}

void TFormAll_Param::Wr_Click()
{
    // A value the lists have no item for (read from the device or a file) may be kept in a
    // file, but never written: the form stays open for the operator to choose one.
    if (!ReadForm() || RefuseOutOfRange(Record, ValueUse::EthernetWrite))
        return;
    const IpAddress before = link_.deviceRecord.net.ip_adr;
    bool readBack = false;
    bool stopped = false;
    // The write reads the device back anyway (at its new address after a move), and every
    // field of the record travels in the block, so every one is compared.
    WriteAndReport(
        [&] {
            bool answered = false;
            readBack = WriteConfigEth(link_, Record, &answered);
            return answered;
        },
        [&] {
            return readBack ? CompareWritten(Record, link_.deviceRecord, FieldScope::All)
                            : ReadBackFailure(link_);
        },
        [&] { return stopped = TellIfStopped(link_); });
    if (stopped)
        return; // the link stays as it was
    if (!readBack) {
        leaveWithoutLink();
        return;
    }
    if (link_.deviceRecord.net.ip_adr != before)
        followDevice(before);
    // The form shows what the device reported after the write.
    FromDevice = true;
    ShowRecord();
}

// The link has followed the device from its old address to the one it reports now: so do the
// abonent entries of the old address, in the settings file too, and the status line.
void TFormAll_Param::followDevice(const IpAddress& from)
{
    const IpAddress to = link_.deviceRecord.net.ip_adr;
    if (StatusBar)
        StatusBar->setText(0, EthernetLinkText(to));
    if (!MoveAbonents(ConnSet().cur.book, from, to))
        return;
    QString error;
    if (!WriteConnSettings(ConnSet(), Program().settingsPath, &error))
        ShowErrorText(error);
}

bool TFormAll_Param::saveToFile()
{
    if (!ReadForm())
        return false;
    // A record read over Ethernet is whole; a loaded file keeps its note on what it lacks.
    if (SaveConfigFile(Record, *dialogs_, FromDevice ? QString() : loadedPath_, now_(),
                       FromDevice ? CnfNote::Clear : CnfNote::Keep) != SaveOutcome::Saved)
        return false;
    cleanInput_ = shownInput();
    return true;
}

void TFormAll_Param::N2Click()
{
    saveToFile();
}

void TFormAll_Param::N4Click()
{
    DeviceConfig file;
    if (!OpenConfigFile(file, *dialogs_, &loadedPath_))
        return; // cancelled, unreadable or of another version: the form stays as it was
    Record = file;
    FromDevice = false;
    ShowRecord();
}

// The device can no longer be reached: the form closes, and the main window closes the link.
// Changes not yet saved or written may still go to a file first; the form cannot stay, so
// "Скасувати" leaves as "Ні" does.
void TFormAll_Param::leaveWithoutLink()
{
    if (shownInput() != cleanInput_ &&
        AskSaveChanges(FromDevice ? QString() : QFileInfo(loadedPath_).fileName()) ==
            SaveChoice::Save)
        saveToFile();
    close();
}

void TFormAll_Param::N6Click()
{
    if (mayLeave())
        close();
}
