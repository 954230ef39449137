#pragma once
// The configuration editor hub: a whole device configuration record, new or from a file,
// shown by its firmware version with three buttons that open the Ethernet parameters and the
// port parameters of either port on the hub's working copy. The caller's record changes only
// when the operator accepts.

#include "config/devconfig.h"
#include "editors/editmode.h"
#include "ui_config.h"
#include "widgets/formdialog.h"

#include <memory>

class FileDialogs;

class TFormConfig : public FormDialog
{
    Q_OBJECT
public:
    TFormConfig(DeviceConfig& target, EditMode mode, QWidget* parent = nullptr);
    ~TFormConfig() override;

    // True once the operator accepted: the target then holds the working copy.
    bool isAccepted() const { return accepted_; }

    // The file the target was read from, named in the caption and proposed when the changes
    // are saved; none for a new configuration.
    void setFilePath(const QString& path) { filePath_ = path; }
    // The dialogs a save asks for the file name (not owned; the hub's own Qt dialogs until one
    // is given).
    void setFileDialogs(FileDialogs& dialogs) { dialogs_ = &dialogs; }

    // Leaving without accepting ("Відмінити", Esc, the close box): with changes in the working
    // copy the operator is asked whether to save them to the file first; "Так" saves and
    // leaves (a save cancelled or failed stays), "Ні" leaves, "Скасувати" stays.
    void reject() override;

private:
    void FormShow() override; // each time the dialog is shown
    void bt1Click();          // the button beside "Параметри зв'язку Ethernet"
    void bt2Click();          // the button beside "Порт1"
    void bt3Click();          // the button beside "Порт2"
    void editPort(int port);
    void BitBtn3Click(); // "Прийняти" and "Записати у пристрій"

    Ui::TFormConfig ui;
    DeviceConfig& target_;
    DeviceConfig work_{};
    EditMode mode_;
    bool accepted_ = false;
    QString filePath_;
    FileDialogs* dialogs_ = nullptr;
    std::unique_ptr<FileDialogs> ownDialogs_;
};
