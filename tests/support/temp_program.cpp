/*
 * Points Program() at a fresh temporary directory for the lifetime of the object. The initializer
 * list saves the three current paths before the body lets SetUpProgram overwrite them, and the
 * destructor writes them back.
 */
#include "support/temp_program.h"

#include "config/profile.h"
#include "config/program.h"

#include <QFile>

TempProgramDir::TempProgramDir()
    : oldProgramDir_(Program().programDir), oldSettingsPath_(Program().settingsPath),
      oldConfigDir_(Program().configDir)
{
    // Start-up's own set-up, for a program file in the directory (it need not exist).
    SetUpProgram(dir_.path() + QStringLiteral("/program"));
}

TempProgramDir::~TempProgramDir()
{
    Program().programDir = oldProgramDir_;
    Program().settingsPath = oldSettingsPath_;
    Program().configDir = oldConfigDir_;
}

QString TempProgramDir::settingsPath() const
{
    return dir_.path() + QStringLiteral("/INI/qel_conn.ini");
}

// Loads, changes and saves the whole settings file; false when the load or the save fails. The
// device path is written in the file-name encoding.
bool TempProgramDir::mapComPort(int n, const QString& device)
{
    IniFile ini;
    if (!ini.load(settingsPath()))
        return false;
    ini.setValue("COM_PORTS", "COM" + QByteArray::number(n), QFile::encodeName(device));
    return ini.save(settingsPath());
}
