#pragma once
// The all-parameters form: the one window of work over an Ethernet link. It shows the whole
// configuration record of the connected device (both ports and the device's own network
// parameters), lets the operator change it, and reads it from the device, writes it there,
// saves it to a configuration file or loads it from one.

#include "config/devconfig.h"
#include "ui_all_param.h"
#include "widgets/editfields.h"
#include "widgets/formdialog.h"

#include <QDateTime>

#include <array>
#include <functional>
#include <memory>

struct LinkContext;
class FileDialogs;
class StatusLine;
class QComboBox;
class StatusLine;

class TFormAll_Param : public FormDialog
{
    Q_OBJECT
public:
    // link is the open Ethernet link: its device record and MAC are what the form starts from,
    // and the device actions read and write through it.
    explicit TFormAll_Param(LinkContext& link, QWidget* parent = nullptr);
    ~TFormAll_Param() override;

    // The dialogs the file actions ask for a file name (not owned; the form's own Qt dialogs
    // until one is given).
    void setFileDialogs(FileDialogs& dialogs);
    // The clock of the name proposed for a save (the current time until one is given).
    void setClock(std::function<QDateTime()> now);

    // Fills every control from Record; when FromDevice, Record is first taken from the
    // device's record of the link and the status line names the device.
    void ShowRecord();
    // Checks the controls and copies them into Record, group by group: the network group,
    // the name, port 1, whether port 2 is on, port 2. False, with the operator told and the
    // focus on the field, at the first group refused; the groups before it are then stored.
    bool ReadForm();

    // The form's configuration record: everything shown comes from it.
    DeviceConfig Record{};
    // True when Record was last taken from the device, false after a file was loaded.
    bool FromDevice = true;
    // The main window's status line: after every read, write and file load it shows the link
    // and the device as the form's own does, and the device's new address after a write moved
    // it. None: the form's only.
    StatusLine* StatusBar = nullptr;

protected:
    // Esc does not leave the form, as it would leave a dialog: leaving the form ends the work
    // over the link (the main window closes it), which only the close box and "Вихід" do.
    void keyPressEvent(QKeyEvent* event) override;
    // The close box with changes not saved or written asks first (mayLeave). A close the
    // program asks for, when the device can no longer be reached, does not.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow() override; // each time the form is shown
    void placeCheckBox();
    void setPanelColour(const QColor& colour);
    void showStatus(); // the form's status line and the main window's

    void CbRegimClick(QComboBox* sender); // a choice in "Робочий режим" of either port
    void CheckBox1Click(); // the tick box of "Підключення" in the title of port 2
    void EnablePort2();
    void DisablePort2();
    void ComboBox6Click(); // a choice in the list of "Виберіть режим"

    bool readPort(int index);
    void followDevice(const IpAddress& from);

    void N3Click();  // "Прочитати параметри з пристрою"
    void Wr_Click(); // "Записати у пристрій"
    void N2Click();  // "Зберегти параметри у файлі"
    void N4Click();  // "Прочитати параметри з файлу"
    void N6Click();  // "Вихід"

    // Checks the form and saves it to a file: the loaded file is proposed while the form shows
    // one, the generated name otherwise. True when it was saved.
    bool saveToFile();
    // What the fields show, to tell whether the operator changed them.
    QStringList shownInput() const;
    // True when the form may be left: nothing changed since the last read, write, file load or
    // save, or the operator answered the question to save the changes ("Так" and saved, or
    // "Ні").
    bool mayLeave();
    // Closes the form after the link to the device failed, offering to save changes first.
    void leaveWithoutLink();

    Ui::TFormAll_Param ui;
    LinkContext& link_;
    std::array<PortFields, 2> ports_{};
    NetFields net_;
    FileDialogs* dialogs_ = nullptr;
    std::unique_ptr<FileDialogs> ownDialogs_;
    std::function<QDateTime()> now_;
    QString loadedPath_;     // the file last loaded
    QStringList cleanInput_; // shownInput() at the last read, write, file load or save
};
