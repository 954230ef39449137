#pragma once
// File writes that fail as they do on a full disk. Without privileges: a file size limit
// (RLIMIT_FSIZE) with SIGXFSZ ignored makes every write beyond the limit fail with EFBIG,
// "File too large", in this process for the lifetime of an object, or in a child process
// from its start. For root: a small tmpfs that is really full, where a write fails with
// ENOSPC, "No space left on device".

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

// Lowers the soft file size limit of this process to bytes and ignores SIGXFSZ, until the
// object ends; then both are put back. Keep the scope to the one action under test: any file
// this process writes meanwhile is held to the limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return active_; } // false when the limit could not be set

private:
    struct rlimit previous_ = {};
    struct sigaction previousAction_ = {};
    bool active_ = false;
};

// Starts the process's program under a file size limit of bytes, SIGXFSZ ignored.
void LimitChildFileSize(QProcess& process, rlim_t bytes);

// A tmpfs of a few pages mounted on a temporary directory, which fill() fills up. It is
// unmounted when the object ends, whatever the test did.
class SmallTmpfs
{
public:
    SmallTmpfs();
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    // Why there is no tmpfs (not root, the mount refused); empty when it is mounted.
    QString skipReason() const { return skipReason_; }
    QString path() const { return dir_.path(); }

    // Writes a filler file until the file system refuses even one byte more. False, with
    // the test failed, when it never refuses.
    bool fill();

private:
    QTemporaryDir dir_;
    QString skipReason_;
    bool mounted_ = false;
};
