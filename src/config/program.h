#pragma once
// Values the whole program shares, set once at start-up by SetUpProgram.

#include <QString>

struct ProgramValues {
    QString programDir;     // directory of the program's files, ending with '/'
    QString settingsPath;   // <programDir>INI/qel_conn.ini
    QString configDir;      // directory of the .cnf files (no trailing separator)
    qint32 ethTimeout = 50; // Ethernet reply time-out, ms (the tw option)
    quint8 connected = 0;   // 1 while a device link is open
};
ProgramValues& Program();

// The directory of the .cnf files and the INI directory of the program directory (no
// trailing separator).
QString ConfigDirPath();
QString IniDirPath();

// What start-up found out about the program's files.
struct ProgramSetUp {
    QString programFile; // the program file as started: argument 0 made absolute
    QString missingDir;  // a directory that could not be created; empty when all are there
};

// Points Program().programDir, settingsPath and configDir at the program's files and creates
// the directories. The program directory is the directory of arg0 made absolute, symbolic
// links kept; a bare name is the file the shell found in PATH, or else the running
// executable. A writable program directory holds CONFIG and INI. When it cannot be written,
// as for an installed program, INI is in the per-user data directory of qel2_serv instead,
// whichever program asks, so that qel2_serv and qel2_cli share one settings file; the .cnf
// files, which the user handles, go to QEL_2 in the user's documents folder.
ProgramSetUp SetUpProgram(const QString& arg0);
