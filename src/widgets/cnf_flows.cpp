/*
 * Runs the open and save flows for configuration files through the FileDialogs interface, reading
 * and writing with ReadCnfFile and WriteCnfFile and telling the operator through CurrentOperator.
 * Opening accepts a file only when its box_vers is a served version, and gathers its read notes
 * into one notice. Saving loops on the save dialog until the name is free, a replacement is
 * confirmed, or the operator confirms again a name they just refused to replace. GeneratedCnfName,
 * with FileNameFromDeviceName, builds the name that is offered first.
 */
#include "widgets/cnf_flows.h"

#include "config/cnf_file.h"
#include "config/operator.h"
#include "config/program.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{

QString fileNameOnly(const QString& path)
{
    return QFileInfo(path).fileName();
}

// True when the last component of path has a dot, i.e. any extension, even a bare ".".
bool hasExtension(const QString& path)
{
    return fileNameOnly(path).contains(QLatin1Char('.'));
}

} // namespace

QStringList CnfFileFilters()
{
    return {QCoreApplication::translate("CnfFlows", "Файли конфігурації (*.cnf)"),
            QCoreApplication::translate("CnfFlows", "Усі файли (*.*)")};
}

QString GeneratedCnfName(const DeviceConfig& cfg, const QDateTime& now)
{
    QString device = FileNameFromDeviceName(BoxName(cfg).trimmed());
    // A MAC of six zero bytes is taken as unset and falls through to the version name; otherwise
    // its colons become '-', since ':' is not allowed in file names.
    if (device.isEmpty() && cfg.Mac_addres != std::array<quint8, 6>{})
        device = MacText(cfg).replace(QLatin1Char(':'), QLatin1Char('-'));
    if (device.isEmpty())
        device = QStringLiteral("qel_2_%1").arg(cfg.box_vers);
    // The stamp has one-minute resolution, so two saves of the same device within one minute
    // propose the same name.
    return QStringLiteral("%1/%2_%3.cnf")
        .arg(ConfigDirPath(), device, now.toString(QStringLiteral("yyMMdd_HHmm")));
}

QString FileNameFromDeviceName(const QString& name)
{
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    QString out = name;
    for (QChar& c : out) {
        // Each character is replaced in place, one for one, so the name never changes length.
        if (kForbidden.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return out;
}

bool OpenConfigFile(DeviceConfig& cfg, FileDialogs& dialogs, QString* openedPath)
{
    FileDialogRequest req;
    req.title = QCoreApplication::translate("CnfFlows", "Вибір файлу з параметрами конфігурації");
    req.dir = ConfigDirPath();
    req.filters = CnfFileFilters();
    req.filterIndex = 0;
    const QString path = dialogs.openFile(req);
    // An empty path means the operator cancelled; nothing is read, so cfg is left untouched.
    if (path.isEmpty())
        return false;
    // A file that cannot be read is refused, never taken as a record of defaults that the
    // operator might write to a device.
    QString error;
    CnfReadNotes notes;
    if (!ReadCnfFile(path, cfg, &error, &notes)) {
        ShowErrorText(error);
        return false;
    }
    // The version is checked only after reading, so on false cfg already holds the other version's
    // values, which callers must drop.
    if (IsServedVersion(cfg.box_vers)) {
        if (openedPath)
            *openedPath = path;
        const QStringList lines = CnfReadNoteLines(cfg, notes);
        // The notice appears only when the read had something to report.
        if (!lines.isEmpty())
            CurrentOperator().notice(
                QCoreApplication::translate("CnfFlows", "Під час читання файлу %1:")
                    .arg(fileNameOnly(path)),
                lines);
        return true;
    }
    // ask serves here only to show a notice; its answer is ignored.
    CurrentOperator().ask(
        MsgKind::Notice,
        QCoreApplication::translate("CnfFlows", "Файл %1 не є файлом конфігурації")
            .arg(fileNameOnly(path)),
        QCoreApplication::translate("CnfFlows", "пристрою QEL_2 версією %1")
            .arg(kSupportedVersion));
    return false;
}

SaveOutcome SaveConfigFile(const DeviceConfig& cfg, FileDialogs& dialogs,
                           const QString& proposedName, const QDateTime& now, CnfNote note)
{
    FileDialogRequest req;
    req.title =
        QCoreApplication::translate("CnfFlows", "Вибір файлу для запису параметрів конфігурації");
    req.dir = ConfigDirPath();
    req.filters = CnfFileFilters();
    req.filterIndex = 0;

    // Each pass offers current, takes the operator's choice and either breaks to write it or,
    // after a refused replacement, offers it again.
    QString current = proposedName.isEmpty() ? GeneratedCnfName(cfg, now) : proposedName;
    bool offeredAgain = false; // the offered name is the one the operator just refused to replace
    for (;;) {
        req.fileName = current;
        const QString confirmed = dialogs.saveFile(req);
        if (confirmed.isEmpty())
            return SaveOutcome::Cancelled;
        // When the refused name is offered again and confirmed unchanged, that is taken as consent
        // to replace, without asking a second time.
        if (offeredAgain && confirmed == req.fileName)
            break;
        current = confirmed;
        // ".cnf" is added only when no file exists under the name as typed and the name has no
        // dot: "cfg" becomes "cfg.cnf", while "cfg.txt" and an existing "cfg" stay as they are.
        if (!QFileInfo::exists(current) && !hasExtension(current))
            current += QStringLiteral(".cnf");
        if (!QFileInfo::exists(current))
            break;
        if (CurrentOperator().ask(
                MsgKind::Question,
                QCoreApplication::translate("CnfFlows", "Файл %1 вже є.")
                    .arg(fileNameOnly(current)),
                QCoreApplication::translate("CnfFlows", "Ви бажаєте замінити існуючий файл?")))
            break;
        // After a refusal the loop reopens the dialog on the same name.
        offeredAgain = true;
    }

    QString error;
    if (!WriteCnfFile(cfg, current, &error, note)) {
        ShowErrorText(error);
        return SaveOutcome::Failed;
    }
    CurrentOperator().ask(
        MsgKind::Notice, QCoreApplication::translate("CnfFlows", "Параметри конфігурації"),
        QCoreApplication::translate("CnfFlows", "збережені в файлі %1").arg(fileNameOnly(current)));
    return SaveOutcome::Saved;
}
