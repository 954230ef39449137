// The entry of qel2_serv: the interface language, the main window with its start-up work,
// then the message loop.

#include "app/main.h"
#include "config/language.h"
#include "config/program.h"
#include "config/rd_wr_ini.h"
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

    // The language is chosen before any window exists, so that every form is built in it.
    QStringList args = QApplication::arguments();
    SetUpProgram(args.value(0));
    const LanguageChoice language =
        ChooseLanguage(args, ReadLanguageSetting(Program().settingsPath));
    InstallLanguage(language.code);
    if (!language.known)
        op.ask(MsgKind::Notice, UnknownLanguageTitle(language.unknown), UnknownLanguageLine());

    const int status = RunMainWindow(args);
    InstallOperator(previous);
    return status;
}
