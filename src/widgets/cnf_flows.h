#pragma once
// The operator's configuration file flows: choosing a .cnf file in CONFIG and reading it,
// and saving a record under a name the operator confirms, with the questions and notices
// that go with them.

#include "config/cnf_file.h"
#include "config/devconfig.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the open and save flows ask of a file dialog. QtFileDialogs shows the real ones;
// tests answer from a script.
struct FileDialogRequest {
    QString title;
    QString dir; // initial directory
    QStringList filters;
    int filterIndex = 0; // 0 selects the first filter
    QString fileName;    // offered name, a full path; empty for the open dialog
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The chosen file's full path, or empty when the operator cancelled.
    virtual QString openFile(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0;
};

// The filters of both dialogs: ".cnf" files first, then every file.
QStringList CnfFileFilters();

// The name proposed for saving cfg at the moment now, the same on either link:
// <CONFIG>/<device>_<yymmdd>_<hhmm>.cnf, where <device> is the device name made fit for a file
// name (FileNameFromDeviceName) when it has one, else its MAC as 00-1A-2B-3C-4D-5E, else
// (a new record) qel_2_<box_vers>.
QString GeneratedCnfName(const DeviceConfig& cfg, const QDateTime& now);

// A device name made fit to stand in a file name: / \ : * ? " < > | and control characters
// become '_', so the name cannot lead a save outside its directory.
QString FileNameFromDeviceName(const QString& name);

// Lets the operator choose a file in CONFIG and reads it into cfg. True when a file of the
// supported version was read; false when the operator cancelled, when the file cannot be
// read (the operator sees the path and the reason as an error), or when it belongs to
// another version (the operator is told). cfg then holds what was read, or the defaults;
// callers drop it. A file that is read but had values that could not be taken as they stand,
// values out of range, or was UTF-8 text, is told to the operator in one notice.
// *path, when given, is the file's path once it was read.
bool OpenConfigFile(DeviceConfig& cfg, FileDialogs& dialogs, QString* path = nullptr);

// How a save ended: the file written, the operator cancelled, or the write failed (the
// operator has been shown the error).
enum class SaveOutcome { Saved, Cancelled, Failed };

// Offers proposedName (or, when empty, the generated name at now) in the save dialog, asks
// before replacing a file, writes cfg with its note (cnf_file.h) to the confirmed name and
// tells the operator. A failed write is shown as an error instead of the notice.
SaveOutcome SaveConfigFile(const DeviceConfig& cfg, FileDialogs& dialogs,
                           const QString& proposedName = {},
                           const QDateTime& now = QDateTime::currentDateTime(),
                           CnfNote note = CnfNote::Keep);
