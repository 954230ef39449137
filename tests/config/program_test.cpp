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
#include <utility>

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
        ASSERT_TRUE(QDir().mkpath(home()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
        qputenv("HOME", QFile::encodeName(home()));
    }
    void TearDown() override
    {
        Program() = saved;
        QDir::setCurrent(oldCwd);
        for (const auto& [name, value] : oldEnv) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    QString dataHome() const { return tmp.path() + "/data"; }
    QString configHome() const { return tmp.path() + "/xdg-config"; }
    QString home() const { return tmp.path() + "/home"; }
    // Where every program keeps its settings when its own directory cannot be written.
    QString userDir() const { return dataHome() + "/qel2_serv/"; }

    // The directory start-up chose, with its settings path and both subdirectories made.
    static void expectProgramDir(const QString& dir, const QString& configDir)
    {
        EXPECT_EQ(Program().programDir, dir);
        EXPECT_EQ(Program().settingsPath, dir + "INI/qel_conn.ini");
        EXPECT_EQ(Program().configDir, configDir);
        EXPECT_EQ(ConfigDirPath(), configDir);
        EXPECT_TRUE(QFileInfo(configDir).isDir());
        EXPECT_TRUE(QFileInfo(dir + "INI").isDir());
    }

    QTemporaryDir tmp;
    QString binDir;
    QString program;

private:
    static std::pair<const char*, std::optional<QByteArray>> env(const char* name)
    {
        return {name,
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt};
    }

    const ProgramValues saved = Program();
    const QString oldCwd = QDir::currentPath();
    const std::pair<const char*, std::optional<QByteArray>> oldEnv[4] = {
        env("PATH"), env("XDG_DATA_HOME"), env("XDG_CONFIG_HOME"), env("HOME")};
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
        expectProgramDir(dir, dir + "CONFIG");
    }
    EXPECT_FALSE(QFileInfo::exists(dataHome())) << "the writable directory is used";
    EXPECT_TRUE(QDir(home()).isEmpty()) << "nothing goes to the documents folder";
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
    EXPECT_EQ(ConfigDirPath(), binDir + "/CONFIG");
    EXPECT_EQ(Program().settingsPath, binDir + "/INI/qel_conn.ini");
    EXPECT_TRUE(QFileInfo::exists(binDir + "/INI/qel_conn.ini"));
}

// A program directory that cannot be written (an installed program) keeps the settings in the
// per-user data directory of qel2_serv, whichever program is running, and the .cnf files in
// QEL_2 of the user's documents folder, under the name the user's XDG directories give it. A
// directory that cannot be made is reported and the others are made all the same. Root writes
// into read-only directories, so the case runs as nobody.
TEST_F(SetUpProgramTest, ReadOnlyDirectoryUsesTheUserDirectories)
{
    RUN_UNPRIVILEGED();
    QCoreApplication::setApplicationName("qel2_cli");
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner;
    const auto writable = readOnly | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(binDir, readOnly));
    const QString documents = home() + "/Documents/QEL_2";
    const QString named = home() + "/Документи/QEL_2";
    const struct {
        const char* what;
        QByteArray userDirs; // user-dirs.dirs of the XDG configuration; empty: none
        QString lockedDir;   // a directory that may not be written; empty: none
        QString configDir;
        QString missingDir;
    } cases[] = {
        {"no XDG documents folder named", {}, {}, documents, {}},
        {"XDG documents folder named", "XDG_DOCUMENTS_DIR=\"$HOME/Документи\"\n", {}, named, {}},
        {"data directory cannot be made", {}, dataHome(), documents, dataHome() + "/qel2_serv"},
        {"documents folder cannot be made", {}, home(), documents, documents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& d : {dataHome(), home(), configHome()}) {
            QDir(d).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(d));
        }
        if (!c.userDirs.isEmpty()) {
            QFile dirs(configHome() + "/user-dirs.dirs");
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write(c.userDirs);
        }
        if (!c.lockedDir.isEmpty()) {
            ASSERT_TRUE(QFile::setPermissions(c.lockedDir, readOnly));
        }

        Program() = ProgramValues();
        const ProgramSetUp setUp = SetUpProgram(program);
        EXPECT_EQ(setUp.programFile, program);
        EXPECT_EQ(setUp.missingDir, c.missingDir);
        EXPECT_EQ(Program().programDir, userDir());
        EXPECT_EQ(Program().settingsPath, userDir() + "INI/qel_conn.ini");
        EXPECT_EQ(ConfigDirPath(), c.configDir);
        EXPECT_EQ(QFileInfo(c.configDir).isDir(), c.missingDir != c.configDir);
        EXPECT_EQ(QFileInfo(userDir() + "INI").isDir(), c.lockedDir != dataHome());
        EXPECT_FALSE(QFileInfo::exists(userDir() + "CONFIG")) << "the .cnf files are elsewhere";
        EXPECT_EQ(QDir(binDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"svc-tool"});
        if (!c.lockedDir.isEmpty())
            QFile::setPermissions(c.lockedDir, writable);
    }
    QFile::setPermissions(binDir, writable);
    QCoreApplication::setApplicationName({});
}

} // namespace
