// Files written on a full disk: a .cnf saved by qel2_cli and by the all-parameters form, and
// the settings file written when the connection dialog connects. Each write fails, and the
// file it was to replace must stay byte for byte, the failure must be reported with the path
// and the system's reason, and nothing may act as if the file had been saved.
//
// The disk is made full in two ways. Without privileges, by a file size limit with SIGXFSZ
// ignored: for qel2_cli from the start of its process, for the window in this process around
// the one click that saves (only that click writes files, and the limit is put back at once).
// As root, and only then, by a small tmpfs that is really full.

#include "cli/cli_run.h"
#include "config/cnf_file.h"
#include "config/profile.h"
#include "config/rd_wr_ini.h"
#include "connect/all_param.h"
#include "connect/connect.h"
#include "link/qelbox.h"
#include "support/failing_writes.h"
#include "support/file_bytes.h"
#include "support/scripted_operator.h"
#include "support/sim_udp.h"
#include "support/ui/operator_input.h"
#include "support/ui/scripted_dialogs.h"
#include "widgets/statusline.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{

// A text of Qt's own as Qt's Ukrainian translation has it (the text itself where it has none).
QString ukrainianQtText(const char* context, const char* text)
{
    QTranslator qt;
    if (qt.load(QStringLiteral("qtbase_uk"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        const QString translated = qt.translate(context, text);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(text);
}

enum class Writer {
    CliRead, // qel2_cli read --ip ... -o FILE over an existing FILE
    WindowCnf, // "Зберегти параметри у файлі" of the all-parameters form, replacing a file
    ConnectDialog, // the settings file, written when the connection dialog connects
};
enum class Fault {
    SizeLimit, // RLIMIT_FSIZE below the file's size: EFBIG
    FullTmpfs, // a tmpfs with no room left: ENOSPC (root only)
};

struct Row {
    const char* name;
    Writer writer;
    Fault fault;
};
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// What the writer said and did.
struct Outcome {
    QString report;  // the error as the operator reads it
    QString claimed; // what acted as if the file had been saved; empty when nothing did
};

// A .cnf holds some 600 bytes, the settings file with a full book some 15 KB; either limit
// lies below the file and above the lock file written beside the settings file.
constexpr rlim_t kCnfLimit = 256;
constexpr rlim_t kSettingsLimit = 4096;

class FullDisk : public SimUdpTest
{
protected:
    void TearDown() override
    {
        form.reset();
        dialog.reset();
        ConnSet() = ConnSettingsState();
        SimUdpTest::TearDown();
    }

    // A record the all-parameters form accepts, other than the simulator's, so that a new
    // file would differ from the old one.
    static DeviceConfig oldRecord()
    {
        DeviceConfig r;
        MakeEmptyConfig(r);
        SetBoxName(r, QStringLiteral("Котельня"));
        r.net.ip_prz = 0;
        r.net.ip_adr = {192, 168, 1, 100};
        r.net.net_mask = {255, 255, 255, 0};
        r.net.gateway = {192, 168, 1, 1};
        r.ports[0] = {1, 502, {10, 0, 0, 5}, 8080, 115200, {1, 4, 8}, 20};
        r.ports[1] = {3, 503, {10, 0, 0, 6}, 9090, 9600, {2, 0, 7}, 40};
        return r;
    }

    // A settings file with the Ethernet link chosen and a full book on the simulator's
    // address, read as the program reads it at start-up.
    void putSettings(const QString& path)
    {
        IniFile ini;
        ini.setValue("CURR_PAR", "Conn_Prz", "1");
        ini.setInt("ABONENTS_CURR_PAR", "users_num", kMaxAbonents);
        ini.setInt("ABONENTS_CURR_PAR", "user_index", 0);
        for (int i = 1; i <= kMaxAbonents; ++i) {
            const QByteArray section = "ETHERNET_ABONENT_" + QByteArray::number(i);
            ini.setValue(section, "user_name", "Stand " + QByteArray::number(i));
            ini.setInt(section, "ip_adr", AddressToInt(kDeviceAddress));
            ini.setInt(section, "port", sim.devicePort());
        }
        ASSERT_TRUE(ini.save(path));
        ReadConnSettings(ConnSet(), path);
    }

    Outcome runCli(const QString& target, std::optional<rlim_t> limit)
    {
        const QStringList args{"read",
                               "--ip",
                               AddressText(kDeviceAddress),
                               "--device-port",
                               QString::number(sim.devicePort()),
                               "--reply-port",
                               QString::number(replyPort),
                               "--attempts",
                               "2",
                               "-o",
                               target};
        const CliRun run = RunCli(args, [&](QProcess& p) {
            if (limit)
                LimitChildFileSize(p, *limit);
        });
        Outcome o{run.err, {}};
        if (run.exitCode != 1)
            o.claimed = QStringLiteral("exit status %1").arg(run.exitCode);
        else if (run.err.contains("saved in") || !run.out.isEmpty())
            o.claimed = run.out + run.err;
        return o;
    }

    // The errors the operator was shown, and any notice that something was saved.
    Outcome operatorSaw() const
    {
        Outcome o;
        for (const AskedMessage& m : op.asked) {
            if (m.kind == MsgKind::Error)
                o.report += m.line1 + '\n' + m.line2;
            else if (m.line2.startsWith(QStringLiteral("збережені")))
                o.claimed = m.line1 + ' ' + m.line2;
        }
        return o;
    }

    // Runs act with this process held to the file size limit, when there is one.
    template <class Act> static void limited(std::optional<rlim_t> limit, Act act)
    {
        std::optional<FileSizeLimit> lowered;
        if (limit) {
            lowered.emplace(*limit);
            EXPECT_TRUE(lowered->isActive());
        }
        act();
    }

    Outcome saveFromWindow(const QString& target, std::optional<rlim_t> limit)
    {
        aim(link);
        link.deviceRecord = oldRecord();
        link.deviceRecord.net.ip_adr = {10, 9, 8, 7};
        form = std::make_unique<TFormAll_Param>(link);
        form->setFileDialogs(dialogs);
        form->show();
        dialogs.answer({target});
        op.answer({true}); // replace the file that is there
        limited(limit, [this] {
            ClickMenuBarItem(form->findChild<QMenuBar*>("MainMenu1"),
                             form->findChild<QAction*>("N2"));
        });
        return operatorSaw();
    }

    Outcome connectFromDialog(std::optional<rlim_t> limit)
    {
        aim(link);
        const ConnSettings saved = ConnSet().saved;
        dialog = std::make_unique<TFormConnect>(link);
        dialog->StatusBar = &bar;
        dialog->show();
        dialog->findChild<QComboBox*>("ComboBox6")->setCurrentIndex(1); // another abonent
        limited(limit, [this] { ClickWidget(dialog->findChild<QPushButton*>("BitBtn1")); });
        Outcome o = operatorSaw();
        if (dialog->Connected || sim.requestCount() > 0)
            o.claimed += QStringLiteral("the dialog went on to connect; ");
        if (ConnSet().saved != saved)
            o.claimed += QStringLiteral("the saved copy was refreshed");
        return o;
    }

    ScriptedOperator op;
    ScriptedDialogs dialogs;
    LinkContext link;
    StatusLine bar;
    std::unique_ptr<TFormAll_Param> form;
    std::unique_ptr<TFormConnect> dialog;
};

class FullDiskWrites : public FullDisk, public ::testing::WithParamInterface<Row>
{
};

TEST_P(FullDiskWrites, LeaveTheOldFileAndSaySo)
{
    const Row& row = GetParam();
    std::optional<SmallTmpfs> tmpfs;
    QString dir =
        row.writer == Writer::ConnectDialog ? program.path() + "/INI" : program.path() + "/CONFIG";
    if (row.fault == Fault::FullTmpfs) {
        tmpfs.emplace();
        if (!tmpfs->skipReason().isEmpty())
            GTEST_SKIP() << tmpfs->skipReason().toStdString();
        dir = tmpfs->path();
    }
    const QString target =
        row.writer == Writer::ConnectDialog ? program.settingsPath() : dir + "/dev.cnf";
    ASSERT_EQ(QFileInfo(target).absolutePath(), QFileInfo(dir).absoluteFilePath());
    if (row.writer == Writer::ConnectDialog)
        putSettings(target);
    else
        ASSERT_TRUE(WriteCnfFile(oldRecord(), target));
    const QByteArray old = FileBytes(target);
    const rlim_t limit = row.writer == Writer::ConnectDialog ? kSettingsLimit : kCnfLimit;
    ASSERT_GT(rlim_t(old.size()), limit) << "the limit must stop a file of this size";
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    if (tmpfs) {
        ASSERT_TRUE(tmpfs->fill());
    }
    const std::optional<rlim_t> sizeLimit =
        row.fault == Fault::SizeLimit ? std::optional<rlim_t>(limit) : std::nullopt;

    Outcome o;
    switch (row.writer) {
    case Writer::CliRead:
        o = runCli(target, sizeLimit);
        break;
    case Writer::WindowCnf:
        o = saveFromWindow(target, sizeLimit);
        break;
    case Writer::ConnectDialog:
        o = connectFromDialog(sizeLimit);
        break;
    }

    const QByteArray now = FileBytes(target);
    EXPECT_TRUE(now == old) << "the old file, byte for byte: " << old.size() << " bytes before, "
                            << now.size() << " now";
    QStringList after = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    after.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(after, names) << "no temporary or lock file is left";
    const char* const system =
        row.fault == Fault::SizeLimit ? "File too large" : "No space left on device";
    // qel2_cli runs in Ukrainian, with Qt's system reasons in Ukrainian where Qt has them;
    // this process has no translation installed.
    const QString reason =
        row.writer == Writer::CliRead ? ukrainianQtText("QIODevice", system) : QString(system);
    EXPECT_TRUE(o.report.contains(UnableToWriteText(target) + '\n' + reason))
        << o.report.toStdString();
    EXPECT_TRUE(o.claimed.isEmpty()) << o.claimed.toStdString();
}

const Row kRows[] = {
    {"CliRead", Writer::CliRead, Fault::SizeLimit},
    {"WindowCnf", Writer::WindowCnf, Fault::SizeLimit},
    {"ConnectDialog", Writer::ConnectDialog, Fault::SizeLimit},
    {"CliReadOnFullTmpfs", Writer::CliRead, Fault::FullTmpfs},
};

INSTANTIATE_TEST_SUITE_P(Writers, FullDiskWrites, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
