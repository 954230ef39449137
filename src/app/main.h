#pragma once
// The main window: a grey panel with the status line and the main menu. It owns the link
// context, runs the start-up work and the connect flow, and keeps the menu in step with the
// state of the link.

#include "ui_main.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

struct DeviceConfig;
struct LinkContext;
class QTimer;

// Runs the program on its argument list: the main window's start-up work, then the message
// loop while the window is open. Returns the exit status: 2 when start-up refused the
// command line (the tw option out of range), 0 otherwise.
int RunMainWindow(const QStringList& args);

class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    // args is the program's argument list, argument 0 (the program path) first.
    explicit TFormMain(const QStringList& args, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Start-up work. False when the program has to end right away (the tw option out of
    // range): the operator has been told, and nothing after the option was set up.
    bool FormCreate();

    // The one link context of the process; none before FormCreate and after the close.
    LinkContext* linkContext() const { return link_.get(); }
    StatusLine* statusLine() const { return ui.StatusBar1; }

    // Closes the serial port and the UDP sockets and marks the link as gone. Never fails
    // (nothing can run on the link when it is called: see closeEvent and TimerStartTimer).
    void CloseLink();
    // Shows and enables the whole menu; without a link, disables the items that need one
    // and clears status panels 0 and 1.
    void SetMenuState();

    // The connect flow, run once by the start timer. While a menu handler runs (its exchange
    // or a dialog of its own), the flow waits for it: the timer is armed again.
    void TimerStartTimer();

protected:
    void showEvent(QShowEvent* event) override;
    // The window closes between the flows only: a close asked for while a menu handler or
    // the connect flow runs (from an exchange's held request, say) is carried out when it
    // has ended, since closing frees the link context they use.
    void closeEvent(QCloseEvent* event) override;

    // The connection dialog over this window, with the status line handed to it. True when
    // a device link is open afterwards.
    virtual bool RunConnectDialog();
    // The work over an open Ethernet link: the device line in status panel 1 and the
    // all-parameters form, until the form closes.
    virtual void RunEthernetWork();

private:
    // Marks a flow (a menu handler that uses the link, or the connect flow) as running.
    class FlowScope
    {
    public:
        explicit FlowScope(TFormMain& window);
        ~FlowScope();
        FlowScope(const FlowScope&) = delete;
        FlowScope& operator=(const FlowScope&) = delete;

    private:
        TFormMain& window_;
    };
    // Connects a menu item to a handler that runs as a flow.
    void onFlowItem(QAction* item, std::function<void()> handler);

    void FormShow();  // the window is shown by the program (not by the window system)
    void FormClose(); // the window closes
    void setPanelColor(const QColor& color);
    void hideTopLevelMenu();
    bool takeTwOption();
    void setCaption();

    void NrdcnfClick(); // "Збереження параметрів конфігурації в файлі"
    // "Створення нового файлу конфігурації" (tag 0) and "Перегляд/коригування файлу
    // конфігурації" (tag 1), told apart by the item's tag.
    void NPrepCnfClick(const QAction* item);
    void NWr_ConfigClick(); // "Конфігурування пристрою"
    // The network group, port 1 and port 2 of record to the device, each group only after the
    // one before it was written, and the write's one result (config/write_check.h).
    void WriteConfigToDevice(const DeviceConfig& record);
    void NEth_ParClick(); // "Параметри зв'язку Ethernet"
    void NPor1Click();    // "Порт 1"
    void NPort2Click();   // "Порт 2"
    void editDevicePort(int port);
    // The question whether to save a changed record, and the save, proposing path (the file
    // it was read from; the generated name when empty); false when the save was asked for and
    // failed.
    bool offerToSave(const DeviceConfig& record, const DeviceConfig& snapshot, const QString& path);
    void N11Click(); // "Стан TCP підключення порту 1"
    void N21Click(); // "Стан TCP підключення порту 2"
    void N2Click();  // "МАС адреса"
    void showTcpState(int port);
    void NconnectClick(); // "Зв'язок з іншим пристроєм"
    void NversClick();    // "Версія"
    void NExitClick();    // "Вихід"

    Ui::TFormMain ui;
    QStringList args_;
    QString programFile_; // absolute path of the program file
    std::unique_ptr<LinkContext> link_;
    QTimer* TimerStart = nullptr;
    int flows_ = 0;             // flows running now
    bool closePending_ = false; // a close waits for the flows to end
};
