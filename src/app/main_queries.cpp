// The main window's device data items: the TCP state of either port and the MAC address,
// each one query on the serial link.

#include "app/comm_data.h"
#include "app/main.h"
#include "config/operator.h"
#include "link/qelbox.h"
#include "link/serial_link.h"

void TFormMain::N11Click()
{
    showTcpState(1);
}

void TFormMain::N21Click()
{
    showTcpState(2);
}

// A failed query has shown its question already.
void TFormMain::showTcpState(int port)
{
    TcpState state;
    if (!ReadTcpState(*link_, port, &state)) {
        TellIfStopped(*link_);
        return;
    }
    CurrentOperator().ask(MsgKind::Notice,
                          tr("Стан TCP підключення порту %1 - %2")
                              .arg(port)
                              .arg(state.connected() ? tr("підключений.") : tr("непідключений.")),
                          QString());
}

// "МАС адреса": the six reply bytes in the device command dialog.
void TFormMain::N2Click()
{
    std::array<quint8, 6> mac{};
    if (!ReadMac(*link_, &mac)) {
        TellIfStopped(*link_);
        return;
    }
    TFormComm_Data form(this);
    form.setMac(mac);
    form.exec();
}
