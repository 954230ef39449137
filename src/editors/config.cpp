#include "editors/config.h"

#include "config/group_input.h"
#include "editors/conneth.h"
#include "editors/port_param.h"
#include "widgets/cnf_flows.h"
#include "widgets/filedialogs.h"
#include "widgets/question.h"

#include <QFileInfo>

namespace
{
constexpr QSize kSize(334, 236);
const QColor kVersionColour(0, 0, 128); // navy
} // namespace

TFormConfig::TFormConfig(DeviceConfig& target, EditMode mode, QWidget* parent)
    : FormDialog(parent), target_(target), mode_(mode),
      ownDialogs_(std::make_unique<QtFileDialogs>(this))
{
    ui.setupUi(this);
    dialogs_ = ownDialogs_.get();
    QFont bold = ui.Panel9->font();
    bold.setBold(true);
    ui.Panel9->setFont(bold);
    QPalette pal = ui.Panel9->palette();
    pal.setColor(QPalette::WindowText, kVersionColour);
    ui.Panel9->setPalette(pal);

    connect(ui.bt1, &QPushButton::clicked, this, &TFormConfig::bt1Click);
    connect(ui.bt2, &QPushButton::clicked, this, &TFormConfig::bt2Click);
    connect(ui.bt3, &QPushButton::clicked, this, &TFormConfig::bt3Click);
    connect(ui.BitBtn2, &QPushButton::clicked, this, &TFormConfig::BitBtn3Click);
    connect(ui.BitBtn3, &QPushButton::clicked, this, &TFormConfig::BitBtn3Click);
    connect(ui.BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

TFormConfig::~TFormConfig() = default;

void TFormConfig::FormShow()
{
    // The file comes first, so that it stays in sight should a long name make the caption
    // wider than the screen.
    setWindowTitle(
        tr("%1 — Параметри конфігурування пристрою")
            .arg(filePath_.isEmpty() ? tr("Новий файл") : QFileInfo(filePath_).fileName()));
    setFixedSizeForCaption(kSize);
    work_ = target_;
    ui.BitBtn2->setVisible(mode_ == EditMode::AcceptInto);
    ui.BitBtn3->setVisible(mode_ == EditMode::WriteDevice);
    ui.Panel9->setText(QString::number(work_.box_vers));
}

// The sub-dialogs edit the working copy in place; what they accept is there already.
void TFormConfig::bt1Click()
{
    TFormConEth dialog(work_, EditMode::AcceptInto, this);
    dialog.exec();
}

void TFormConfig::bt2Click()
{
    editPort(1);
}

void TFormConfig::bt3Click()
{
    editPort(2);
}

void TFormConfig::editPort(int port)
{
    TFormPort_Param dialog(work_.ports[size_t(port - 1)], port, EditMode::AcceptInto, this);
    dialog.exec();
}

void TFormConfig::BitBtn3Click()
{
    // Before "Записати у пристрій": a value no form accepts keeps the hub open, so that the
    // operator corrects it in the group's dialog.
    if (mode_ == EditMode::WriteDevice && RefuseOutOfRange(work_, ValueUse::SerialWrite))
        return;
    target_ = work_;
    accepted_ = true;
    accept();
}

void TFormConfig::reject()
{
    if (work_ != target_) {
        switch (AskSaveChanges(QFileInfo(filePath_).fileName())) {
        case SaveChoice::Save:
            if (SaveConfigFile(work_, *dialogs_, filePath_) != SaveOutcome::Saved)
                return; // cancelled or failed: the changes are still only here
            break;
        case SaveChoice::Discard:
            break;
        case SaveChoice::Stay:
            return;
        }
    }
    FormDialog::reject();
}
