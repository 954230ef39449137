// The main window's configuration file items: a new or an existing file edited in the
// configuration hub and saved, a file's configuration written to the device, and the device's
// configuration saved to a file.

#include "app/main.h"
#include "config/operator.h"
#include "editors/config.h"
#include "link/conffun.h"
#include "link/serial_link.h"
#include "widgets/cnf_flows.h"
#include "widgets/filedialogs.h"
#include "widgets/suplfunc.h"

void TFormMain::NPrepCnfClick(const QAction* item)
{
    DeviceConfig record;
    QString path;
    QtFileDialogs dialogs(this);
    if (item->property("tag").toInt() == 0)
        MakeEmptyConfig(record);
    else if (!OpenConfigFile(record, dialogs, &path))
        return;
    const DeviceConfig snapshot = record;
    TFormConfig hub(record, EditMode::AcceptInto, this);
    hub.setFilePath(path);
    hub.exec();
    if (hub.isAccepted())
        offerToSave(record, snapshot, path);
}

// "Конфігурування пристрою": a file, edited in the hub, written to the device. A changed
// record is offered for saving first; the device is written whatever the answer, unless the
// save itself failed.
void TFormMain::NWr_ConfigClick()
{
    DeviceConfig record;
    QString path;
    QtFileDialogs dialogs(this);
    if (!OpenConfigFile(record, dialogs, &path))
        return;
    const DeviceConfig snapshot = record;
    bool accepted = false;
    {
        TFormConfig hub(record, EditMode::WriteDevice, this);
        hub.setFilePath(path);
        hub.exec();
        accepted = hub.isAccepted();
    }
    if (!accepted || !offerToSave(record, snapshot, path))
        return;
    WriteConfigToDevice(record);
}

bool TFormMain::offerToSave(const DeviceConfig& record, const DeviceConfig& snapshot,
                            const QString& path)
{
    if (record == snapshot ||
        !CurrentOperator().ask(MsgKind::Question, tr("Зберегти параметри у файлі?"), QString()))
        return true;
    QtFileDialogs dialogs(this);
    return SaveConfigFile(record, dialogs, path) != SaveOutcome::Failed;
}

void TFormMain::WriteConfigToDevice(const DeviceConfig& record)
{
    WriteAndReport([&] { return WriteDeviceConfig(*link_, record); },
                   [&] { return ReadBackDeviceConfig(*link_, record); },
                   [&] { return TellIfStopped(*link_); });
    ShowConnParams(ui.StatusBar1);
}

// "Збереження параметрів конфігурації в файлі": the device on the serial link, group by
// group, and its MAC, saved under the generated name with the note of what the serial link
// cannot read. A failed read has shown its question already, and nothing is saved.
void TFormMain::NrdcnfClick()
{
    DeviceConfig cfg;
    if (!ReadDeviceConfig(*link_, cfg) || !ReadMac(*link_, &cfg.Mac_addres)) {
        TellIfStopped(*link_);
        return;
    }
    QtFileDialogs dialogs(this);
    SaveConfigFile(cfg, dialogs, QString(), QDateTime::currentDateTime(), CnfNote::SerialUnread);
}
