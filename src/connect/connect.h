#pragma once
// The connection dialog: the operator chooses the serial port and exchange settings, or an
// abonent of the book for Ethernet; the choice is stored in the connection settings file,
// then the link is opened and checked.

#include "link/port_list.h"
#include "ui_connect.h"
#include "widgets/formdialog.h"

struct Abonent;
struct LinkContext;
class StatusLine;

class TFormConnect : public FormDialog
{
    Q_OBJECT
public:
    explicit TFormConnect(LinkContext& link, QWidget* parent = nullptr);

    // The main window's status line, set before the dialog is shown; none leaves the
    // connection parameters unshown.
    StatusLine* StatusBar = nullptr;
    // True once a link was opened and the device answered as it should.
    bool Connected = false;

protected:
    // Ending without a link keeps an abonent book that was accepted meanwhile: the settings
    // file is written then too, or those edits would be lost at the end of the program.
    void done(int result) override;

private:
    void FormShow() override; // each time the dialog is shown
    void ComboBox4Click();    // a choice in the list of "Тип зв'язку"
    void BitBtn6Click();      // "Список абонентів"
    void BitBtn1Click();      // "Зв'язатися"
    void BitBtn2Click();      // "Вихід"

    void FillAbonentList();
    // Lists the ports present with storedCom chosen (see BuildPortList).
    void fillPortList(int storedCom);
    void BtnRescanClick(); // "Оновити"
    bool acceptSerialPage();
    bool acceptEthernetPage();
    bool storeSettings();
    bool ConnectDirect();
    bool addAbonent();
    bool ConnectEthernet(const Abonent& abonent);

    Ui::TFormConnect ui;
    LinkContext& link_;
    PortList ports_; // what the port list shows
};
