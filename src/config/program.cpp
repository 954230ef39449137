#include "config/program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{

// Argument 0 made absolute; a bare name is looked up in PATH as the shell did.
QString programFile(const QString& arg0)
{
    const QString path = QDir::fromNativeSeparators(arg0);
    QString file;
    if (path.contains(QLatin1Char('/')))
        file = QFileInfo(path).absoluteFilePath();
    else if (!path.isEmpty())
        file = QStandardPaths::findExecutable(path);
    if (file.isEmpty())
        file = QCoreApplication::applicationFilePath();
    return file;
}

// The per-user data directory of qel2_serv; named here rather than taken from the
// application's name, which differs between the programs.
QString userDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qel2_serv");
}

// The folder of an installed program's .cnf files: QEL_2 in the user's documents folder, by
// its XDG name ("Документи" on a Ukrainian desktop), where the user finds and exchanges them.
QString userConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/QEL_2");
}

} // namespace

ProgramValues& Program()
{
    static ProgramValues values;
    return values;
}

QString ConfigDirPath()
{
    return Program().configDir;
}

QString IniDirPath()
{
    return Program().programDir + QStringLiteral("INI");
}

ProgramSetUp SetUpProgram(const QString& arg0)
{
    ProgramSetUp result;
    result.programFile = programFile(arg0);

    QString dir = QFileInfo(result.programFile).absolutePath();
    const bool installed = !QFileInfo(dir).isWritable();
    if (installed) {
        dir = userDataDir();
        if (!QDir().mkpath(dir))
            result.missingDir = dir;
    }
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    Program().programDir = dir;
    Program().settingsPath = IniDirPath() + QStringLiteral("/qel_conn.ini");
    Program().configDir = installed ? userConfigDir() : dir + QStringLiteral("CONFIG");

    // The documents folder itself may not exist yet.
    for (const QString& sub : {ConfigDirPath(), IniDirPath()}) {
        if (!QFileInfo(sub).isDir() && !QDir().mkpath(sub) && result.missingDir.isEmpty())
            result.missingDir = sub;
    }
    return result;
}
