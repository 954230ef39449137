// The entry of qel2_serv: the main window with its start-up work, then the message loop.

#include "app/main.h"
#include "widgets/appoperator.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AppOperator op;
    Operator* previous = InstallOperator(&op);

    const int status = RunMainWindow(QApplication::arguments());
    InstallOperator(previous);
    return status;
}
