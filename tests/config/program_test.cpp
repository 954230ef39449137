// Start-up's program directory: where the program's files go for each way the program can be
// started, and what is reported when a directory cannot be created.

#include "config/program.h"
#include "support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace
{

// A program file <tmp>/bin/svc-tool and the per-user data directory under <tmp>/data; the
// shared values, the working directory and the environment are put back after each test.
class SetUpProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        binDir = tmp.path() + "/bin";
        program = binDir + "/svc-tool";
        ASSERT_TRUE(QDir().mkpath(binDir));
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    }
    void TearDown() override
    {
        Program() = saved;
        QDir::setCurrent(oldCwd);
        restore("PATH", oldPath);
        restore("XDG_DATA_HOME", oldDataHome);
    }

    QString dataHome() const { return tmp.path() + "/data"; }
    // Where every program keeps its files when its own directory cannot be written.
    QString userDir() const { return dataHome() + "/qel2_serv/"; }

    // The directory start-up chose, with its settings path and both subdirectories made.
    static void expectProgramDir(const QString& dir)
    {
        EXPECT_EQ(Program().programDir, dir);
        EXPECT_EQ(Program().settingsPath, dir + "INI/qel_conn.ini");
        EXPECT_TRUE(QFileInfo(dir + "CONFIG").isDir());
        EXPECT_TRUE(QFileInfo(dir + "INI").isDir());
    }

    QTemporaryDir tmp;
    QString binDir;
    QString program;

private:
    static void restore(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    static std::optional<QByteArray> env(const char* name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }

    const ProgramValues saved = Program();
    const QString oldCwd = QDir::currentPath();
    const std::optional<QByteArray> oldPath = env("PATH");
    const std::optional<QByteArray> oldDataHome = env("XDG_DATA_HOME");
};

// The directory argument 0 names, however it names it: symbolic links are not followed, a
// relative path is taken from the working directory, a bare name from PATH.
TEST_F(SetUpProgramTest, WritableDirectoryOfArgumentZero)
{
    enum Kind { Absolute, Relative, Symlink, BareName };
    const struct {
        const char* what;
        Kind kind;
    } cases[] = {
        {"absolute path", Absolute},
        {"relative path", Relative},
        {"symbolic link to the program", Symlink},
        {"bare name found in PATH", BareName},
    };
    const QString linkDir = tmp.path() + "/link";
    ASSERT_TRUE(QDir().mkpath(linkDir));
    ASSERT_TRUE(QFile::link(program, linkDir + "/svc-tool"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString arg0 = program;
        QString file = program;
        QString dir = binDir + "/";
        switch (c.kind) {
        case Absolute:
            break;
        case Relative:
            QDir::setCurrent(tmp.path());
            arg0 = "bin/svc-tool";
            break;
        case Symlink:
            arg0 = file = linkDir + "/svc-tool";
            dir = linkDir + "/";
            break;
        case BareName:
            qputenv("PATH", QFile::encodeName(tmp.path() + "/none:" + binDir));
            arg0 = "svc-tool";
            break;
        }
        Program() = ProgramValues();
        const ProgramSetUp setUp = SetUpProgram(arg0);
        EXPECT_EQ(setUp.programFile, file);
        EXPECT_TRUE(setUp.missingDir.isEmpty()) << setUp.missingDir.toStdString();
        expectProgramDir(dir);
    }
    EXPECT_FALSE(QFileInfo::exists(dataHome())) << "the writable directory is used";
}

// Existing directories are kept; one that cannot be made is reported and start-up goes on.
TEST_F(SetUpProgramTest, ReportsASubdirectoryThatCannotBeMade)
{
    ASSERT_TRUE(QDir().mkpath(binDir + "/INI"));
    QFile keep(binDir + "/INI/qel_conn.ini");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    QFile blocker(binDir + "/CONFIG"); // a file where the directory belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const ProgramSetUp setUp = SetUpProgram(program);
    EXPECT_EQ(setUp.missingDir, binDir + "/CONFIG");
    EXPECT_EQ(Program().programDir, binDir + "/");
    EXPECT_EQ(Program().settingsPath, binDir + "/INI/qel_conn.ini");
    EXPECT_TRUE(QFileInfo::exists(binDir + "/INI/qel_conn.ini"));
}

// A program directory that cannot be written (an installed program) sends the files to the
// per-user data directory of qel2_serv, whichever program is running; when that cannot be
// made either, it is still the program directory and is reported. Root writes into read-only
// directories, so the case runs as nobody.
TEST_F(SetUpProgramTest, ReadOnlyDirectoryFallsBackToTheUserDataDirectory)
{
    RUN_UNPRIVILEGED();
    QCoreApplication::setApplicationName("qel2_cli");
    ASSERT_TRUE(QFile::setPermissions(binDir, QFile::ReadOwner | QFile::ExeOwner));
    const struct {
        const char* what;
        bool dataHomeWritable;
    } cases[] = {{"data directory can be made", true}, {"data directory cannot be made", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dataHome()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dataHome()));
        if (!c.dataHomeWritable) {
            ASSERT_TRUE(QFile::setPermissions(dataHome(), QFile::ReadOwner | QFile::ExeOwner));
        }

        Program() = ProgramValues();
        const ProgramSetUp setUp = SetUpProgram(program);
        EXPECT_EQ(setUp.programFile, program);
        EXPECT_EQ(Program().programDir, userDir());
        EXPECT_EQ(Program().settingsPath, userDir() + "INI/qel_conn.ini");
        if (c.dataHomeWritable) {
            EXPECT_TRUE(setUp.missingDir.isEmpty()) << setUp.missingDir.toStdString();
            expectProgramDir(userDir());
        } else {
            EXPECT_EQ(setUp.missingDir, dataHome() + "/qel2_serv");
        }
        EXPECT_EQ(QDir(binDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"svc-tool"});
        QFile::setPermissions(dataHome(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile::setPermissions(binDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCoreApplication::setApplicationName({});
}

} // namespace
