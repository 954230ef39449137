// The one file writer: what it replaces, what the replaced file keeps, and that a failure
// leaves the old file and no temporary file behind.

#include "config/file_write.h"
#include "support/failing_writes.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace
{

class FileWrite : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // Every name in the directory, hidden ones included.
    QStringList names() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
};

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the umask until the scope ends.
class Umask
{
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

} // namespace

// A file whose name is at or near the name limit (255 bytes) can be replaced: the temporary
// name does not grow with the target's.
TEST_F(FileWrite, ReplacesAFileWhoseNameIsAtTheLengthLimit)
{
    for (int length : {249, 255}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".cnf");
        PutFile(path(name), "old");
        QString reason;
        EXPECT_TRUE(WriteFileReplacing(path(name), "new", &reason)) << reason.toStdString();
        EXPECT_EQ(FileBytes(path(name)), "new");
        EXPECT_EQ(names(), QStringList{name});
        QFile::remove(path(name));
    }
}

// A replaced file keeps its own permissions; a new one gets what any new file gets.
TEST_F(FileWrite, PermissionsOfNewAndReplacedFiles)
{
    struct Case {
        const char* what;
        mode_t before; // 0: there is no file yet
        mode_t umask;
        mode_t after;
    };
    const Case cases[] = {
        {"replaced, group-readable", 0640, 022, 0640},
        {"replaced, open to all despite the umask", 0666, 077, 0666},
        {"replaced, others read but the group not", 0604, 022, 0604},
        {"new, umask 022", 0, 022, 0644},
        {"new, umask 077", 0, 077, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = path("f.ini");
        QFile::remove(target);
        if (c.before) {
            PutFile(target, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.before), 0);
        }
        const Umask mask(c.umask);
        ASSERT_TRUE(WriteFileReplacing(target, "new"));
        EXPECT_EQ(FileBytes(target), "new");
        EXPECT_EQ(modeOf(target), c.after) << std::oct << modeOf(target);
    }
}

// A symbolic link is written through: the file it leads to takes the bytes and the link stays
// a link, also when that file does not exist yet or another link lies between.
TEST_F(FileWrite, WritesThroughSymbolicLinks)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    struct Case {
        const char* what;
        QStringList links; // each links to the next; the last to the file
        QString file;
        bool fileExists;
    };
    const Case cases[] = {
        {"to a file", {"link.ini"}, "real/a.ini", true},
        {"to a file that is not there yet", {"dangling.ini"}, "real/b.ini", false},
        {"through a second link", {"first.ini", "second.ini"}, "real/c.ini", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fileExists)
            PutFile(path(c.file), "old");
        for (qsizetype i = 0; i < c.links.size(); ++i) {
            // Relative targets, as a link made by hand usually has.
            const QString next = i + 1 < c.links.size() ? c.links[i + 1] : c.file;
            ASSERT_TRUE(QFile::link(next, path(c.links[i])));
        }
        QString reason;
        ASSERT_TRUE(WriteFileReplacing(path(c.links.first()), "new", &reason))
            << reason.toStdString();
        EXPECT_EQ(FileBytes(path(c.file)), "new");
        for (const QString& link : c.links)
            EXPECT_TRUE(QFileInfo(path(link)).isSymLink()) << link.toStdString();
    }
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.ini", "b.ini", "c.ini"}));
}

// A write that fails leaves the old file byte for byte, no temporary file, and the system's
// reason.
TEST_F(FileWrite, FailureLeavesTheOldFileAndNoTemporaryFile)
{
    const QByteArray old(200, 'o');
    const QByteArray bytes(300, 'n');
    struct Case {
        const char* what;
        QString target;
        rlim_t sizeLimit; // 0: none
        QString reason;
    };
    const Case cases[] = {
        {"a file size limit below the new file", path("f.ini"), 100, "File too large"},
        {"a file size limit at the old file's size", path("f.ini"), 200, "File too large"},
        {"a directory stands at the path", path("adir"), 0, "Is a directory"},
        {"the directory is missing", path("none/f.ini"), 0, "No such file or directory"},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("adir"));
    PutFile(path("f.ini"), old);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        bool written = false;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit) {
                limit.emplace(c.sizeLimit);
                ASSERT_TRUE(limit->isActive());
            }
            written = WriteFileReplacing(c.target, bytes, &reason);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(FileBytes(path("f.ini")), old);
        EXPECT_EQ(names(), QStringList({"adir", "f.ini"}));
        EXPECT_TRUE(QDir(path("adir")).isEmpty());
    }
}
