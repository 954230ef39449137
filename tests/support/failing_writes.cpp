/*
 * Gives tests three ways to make writes fail. The first is a lowered RLIMIT_FSIZE soft limit on
 * the test process itself, put back when the object is destroyed. The second is the same limit set
 * in a QProcess child before exec. The third is a 64 KiB tmpfs, mounted only when running as root
 * on a temporary directory, that fill() writes into until the kernel reports ENOSPC. In both limit
 * cases SIGXFSZ is ignored, so going past the limit makes write fail with an error instead of
 * ending the process. SmallTmpfs records a skip reason whenever it cannot mount.
 */
#include "support/failing_writes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace
{

// The tmpfs's size: a few pages, quickly filled.
constexpr const char* kTmpfsOptions = "size=64k,mode=0700";

} // namespace

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0 ||
        ::sigaction(SIGXFSZ, &ignore, &previousAction_) != 0)
        return;
    struct rlimit lowered = previous_;
    // Only the soft limit is lowered and the hard limit is left as it was, so the destructor can
    // raise it back without privilege.
    lowered.rlim_cur = bytes;
    active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    // When setrlimit fails, the old SIGXFSZ action is put back, so a failed object leaves nothing
    // changed.
    if (!active_)
        ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!active_)
        return;
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

// Ignored signals and resource limits both carry across exec, so both reach the program that the
// child runs.
void LimitChildFileSize(QProcess& process, rlim_t bytes)
{
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([bytes] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
}

SmallTmpfs::SmallTmpfs()
{
    if (::geteuid() != 0) {
        skipReason_ = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    if (!dir_.isValid()) {
        skipReason_ = QStringLiteral("no temporary directory to mount on");
        return;
    }
    const QByteArray where = QFile::encodeName(dir_.path());
    // No set-user-ID and no device files on the mount.
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, kTmpfsOptions) != 0) {
        skipReason_ = QStringLiteral("mount -t tmpfs refused: %1").arg(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

SmallTmpfs::~SmallTmpfs()
{
    // Detached, so that a file a failed test left open cannot keep it mounted.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool SmallTmpfs::fill()
{
    const QByteArray filler = QFile::encodeName(dir_.path() + QStringLiteral("/filler"));
    // O_EXCL makes creation fail if filler already exists, so fill() works only once per mount.
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        ADD_FAILURE() << "cannot create " << filler.constData() << ": " << std::strerror(errno);
        return false;
    }
    // Whole pages first, then single bytes into the last page that was begun.
    const QByteArray page(4096, '\0');
    bool full = false;
    // Each pass stops at its first failed write, capped at 1 << 20 writes. full ends up true only
    // when the last error was ENOSPC.
    for (qsizetype chunk : {page.size(), qsizetype(1)}) {
        for (int i = 0; i < 1 << 20; ++i) {
            if (::write(fd, page.constData(), size_t(chunk)) < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
    }
    ::close(fd);
    if (!full)
        ADD_FAILURE() << "the tmpfs never became full";
    return full;
}
