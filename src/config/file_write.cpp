#include "config/file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

// As many links as the system itself follows before it gives up on a loop.
constexpr int kMaxLinkDepth = 40;
// Names tried before the temporary file is given up, should every one be taken.
constexpr int kNameAttempts = 100;

// The file a write to path replaces: the final target of the symbolic links path goes
// through (which need not exist yet), or path itself when it is no link or the links loop.
QString finalTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymbolicLink(); ++depth) {
        if (depth == kMaxLinkDepth)
            return path;
        info.setFile(info.symLinkTarget());
    }
    return info.filePath();
}

// A name for the temporary file: a dot, eight random letters or digits and ".tmp", short
// enough for any file system whatever the length of the target's name.
QString temporaryName()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral(".");
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
    return name + QStringLiteral(".tmp");
}

// The system's text for an error number, as Qt gives it for its own failures.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes the written bytes durable before the rename makes them the file.
bool syncToDisk(QFile& file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* reason)
{
    const QString target = finalTarget(path);
    const QFileInfo targetInfo(target);
    const QDir dir = targetInfo.absoluteDir();

    // Unbuffered: each write goes to the system at once, so its result, a short count or an
    // error, is the system's own, and nothing is left to flush at the close.
    QFile file;
    bool created = false;
    const auto fail = [&](const QString& why) {
        if (file.isOpen())
            file.close();
        if (created)
            QFile::remove(file.fileName());
        if (reason)
            *reason = why;
        return false;
    };
    for (int attempt = 1; !created; ++attempt) {
        file.setFileName(dir.filePath(temporaryName()));
        created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
        // Only a name that is taken is worth another try.
        if (!created && (!QFileInfo::exists(file.fileName()) || attempt == kNameAttempts))
            return fail(file.errorString());
    }
    // A file system that keeps no permissions (FAT) refuses the change, and the file gets
    // what that file system gives every file, as the old one had; that refusal is no error.
    if (targetInfo.isFile() && !file.setPermissions(targetInfo.permissions()))
        file.unsetError();

    for (qsizetype written = 0; written < bytes.size();) {
        // A short count is followed by another write, which reports why the rest cannot go.
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return fail(file.errorString());
        written += qsizetype(n);
    }
    if (!syncToDisk(file))
        return fail(systemReason(errno));
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());

    // rename replaces an existing file in one step, on POSIX and on Windows alike.
    std::error_code renamed;
    std::filesystem::rename(file.filesystemFileName(), QFile(target).filesystemFileName(), renamed);
    if (renamed)
        return fail(QString::fromLocal8Bit(renamed.message().c_str()));
    return true;
}
