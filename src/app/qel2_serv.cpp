// The entry of qel2_serv: the main window with its start-up work, then the message loop.

#include "app/main.h"
#include "widgets/appoperator.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The name of the installed desktop entry, by which Wayland desktops match the window to
    // its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.qel2.qel2_serv"));
    AppOperator op;
    Operator* previous = InstallOperator(&op);

    {
        TFormMain window(QApplication::arguments());
        if (window.FormCreate()) {
            window.show();
            QApplication::exec();
        }
    }

    InstallOperator(previous);
    return 0;
}
