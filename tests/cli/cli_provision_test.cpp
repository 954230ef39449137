// qel2_cli provision as a process, on the loopback interface, against simulated devices: the
// plan it prints, its refusals and usage errors, and that none of them sends a write; then
// runs over a factory fleet, their reports and exit codes, and undo.

#include "cli/cli_run.h"
#include "config/cnf_file.h"
#include "support/qt_printers.h"
#include "support/sim_fleet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class CliProvision : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sims.ok());
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(sims.add(3, &error)) << error.toStdString();
        // Each device reports the address it listens on, in 127.0.0.0/8.
        for (int i = 0; i < sims.size(); ++i) {
            const IpAddress at = sims[i].address();
            sims[i].device()->update([&at](SimDeviceState& s) {
                s.params.ip = at;
                s.params.mask = {255, 0, 0, 0};
                s.params.gateway = {127, 0, 0, 1};
            });
        }
        const DeviceConfig t = SimFleet::stationTemplate();
        ASSERT_TRUE(WriteCnfFile(t, templatePath(), &error)) << error.toStdString();
    }

    QString templatePath() const { return dir.filePath("station.cnf"); }

    CliRun provision(const QStringList& more) const
    {
        return RunCli(QStringList{"provision", "--iface", "lo", "--window", "1500", "--device-port",
                                  QString::number(sims.devicePort), "--reply-port",
                                  QString::number(sims.replyPort)} +
                      more);
    }

    // The datagrams of every device that were not part of the search: anything but its connect
    // (0x04) and read (0x02) commands, a read addressed to another MAC included.
    QStringList requestsBeyondTheSearch()
    {
        QStringList beyond;
        for (int i = 0; i < sims.size(); ++i) {
            for (const SimDatagram& d : sims[i].requests()) {
                if (d.request == SimRequest::WriteConfig ||
                    (d.command != 0x04 && d.command != 0x02))
                    beyond << QStringLiteral("device %1: command 0x%2")
                                  .arg(i)
                                  .arg(d.command, 2, 16, QLatin1Char('0'));
            }
        }
        return beyond;
    }

    SimFleet sims;
    QTemporaryDir dir;
};

// --dry-run prints a line per device (MAC order), reads every device, and writes none.
TEST_F(CliProvision, DryRunPrintsThePlanAndWritesNothing)
{
    const CliRun r =
        provision({"--template", templatePath(), "--groups", "net,port1", "--first", "127.0.0.10",
                   "--step", "2", "--name", "Щит-%02n", "--start", "9", "--dry-run"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "00:1A:2B:3C:4D:50  127.0.0.2 → 127.0.0.10  Щит 1 → Щит-09\n"
                     "00:1A:2B:3C:4D:51  127.0.0.3 → 127.0.0.12  Щит 2 → Щит-10\n"
                     "00:1A:2B:3C:4D:52  127.0.0.4 → 127.0.0.14  Щит 3 → Щит-11\n");
    EXPECT_EQ(r.err, "");
    for (int i = 0; i < sims.size(); ++i) {
        const QList<SimDatagram> log = sims[i].requests();
        EXPECT_TRUE(
            std::any_of(log.begin(), log.end(),
                        [](const SimDatagram& d) { return d.request == SimRequest::ReadConfig; }))
            << "device " << i << " was read by the search";
    }
    EXPECT_EQ(requestsBeyondTheSearch(), QStringList());
}

// The devices of --mac, in the order given; an address where a device that is not in the plan
// answered refuses the plan: exit 2, the device named, nothing written.
TEST_F(CliProvision, RefusedPlanExitsTwoAndWritesNothing)
{
    const QStringList chosen = {"--mac", "00:1A:2B:3C:4D:52", "--mac", "00-1a-2b-3c-4d-50"};
    const CliRun ok = provision(chosen + QStringList{"--template", templatePath(), "--first",
                                                     "127.0.0.20", "--keep-name", "--dry-run"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, "00:1A:2B:3C:4D:52  127.0.0.4 → 127.0.0.20  Щит 3 → Щит 3\n"
                      "00:1A:2B:3C:4D:50  127.0.0.2 → 127.0.0.21  Щит 1 → Щит 1\n");

    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "run");
        QStringList args = chosen + QStringList{"--template", templatePath(), "--first",
                                                "127.0.0.3", "--keep-name"};
        if (dryRun)
            args << "--dry-run";
        const CliRun r = provision(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "00:1A:2B:3C:4D:52  127.0.0.4 → 127.0.0.3  Щит 3 → Щит 3\n"
                         "00:1A:2B:3C:4D:50  127.0.0.2 → 127.0.0.4  Щит 1 → Щит 1\n");
        EXPECT_EQ(r.err, "refused: 00:1A:2B:3C:4D:52: Адреса 127.0.0.3 уже зайнята пристроєм, "
                         "що відповів на пошук, але не входить до плану\n"
                         "qel2_cli: the plan was refused; nothing was sent\n");
    }
    EXPECT_EQ(requestsBeyondTheSearch(), QStringList());
}

// A device that did not answer, and every usage error:
// none of them writes to a device.
TEST_F(CliProvision, FailuresWriteNothing)
{
    const QStringList plan = {"--template", templatePath(), "--first", "127.0.0.10", "--keep-name"};
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        const char* err; // what stderr holds
    };
    const Case cases[] = {
        {"a device that did not answer", plan + QStringList{"--mac", "00:1A:2B:3C:4D:5F"}, 1,
         "00:1A:2B:3C:4D:5F did not answer the search"},
        {"no template", {"--first", "127.0.0.10", "--keep-name"}, 2, "needs --template"},
        {"a template that cannot be read",
         {"--template", "/nonexistent/x.cnf", "--keep-address", "--keep-name"},
         2,
         "is not a readable file"},
        {"two address plans", plan + QStringList{"--keep-address"}, 2, "either --first"},
        {"no address plan", {"--template", templatePath(), "--keep-name"}, 2, "either --first"},
        {"a step without a first address",
         {"--template", templatePath(), "--keep-address", "--step", "2", "--keep-name"},
         2,
         "--step goes with --first"},
        {"a step of 0", plan + QStringList{"--step", "0"}, 2, "--step takes a whole number"},
        {"two name plans", plan + QStringList{"--name", "Щит-%n"}, 2, "either --name"},
        {"a start without a pattern", plan + QStringList{"--start", "3"}, 2,
         "--start goes with --name"},
        {"an unknown group", plan + QStringList{"--groups", "net,port3"}, 2, "--groups takes"},
        {"a bad MAC", plan + QStringList{"--mac", "00:1A:2B:3C:4D"}, 2, "--mac takes"},
        {"undo with a plan", plan + QStringList{"--undo", dir.path()}, 2, "--undo takes none"},
        {"an argument", plan + QStringList{"extra"}, 2, "takes no arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = provision(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
    EXPECT_EQ(requestsBeyondTheSearch(), QStringList());
}

constexpr int kRestartMs = 100;

// Boxes fresh from the factory, all on 127.0.0.2, and qel2_cli run from a folder of its own, so
// its run folders are made in that folder's CONFIG/.
class CliProvisionFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fleet.ok());
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::link(QStringLiteral(QEL2_CLI_PATH), program()));
        const DeviceConfig t = SimFleet::stationTemplate();
        QString error;
        ASSERT_TRUE(WriteCnfFile(t, dir.filePath("station.cnf"), &error)) << error.toStdString();
    }

    void addBoxes(int count)
    {
        QString error;
        ASSERT_TRUE(fleet.addFactory(count, kRestartMs, &error)) << error.toStdString();
    }

    QString program() const { return dir.filePath("qel2_cli"); }

    CliRun cli(const QStringList& more) const
    {
        return RunProgram(program(), QStringList{"provision", "--iface", "lo", "--window", "1500",
                                                 "--device-port", QString::number(fleet.devicePort),
                                                 "--reply-port", QString::number(fleet.replyPort)} +
                                         more);
    }

    // Box i gets 127.0.1.(10 + i) and the name "Щит-<i + 1>", two digits.
    CliRun provision(const QStringList& more = {}) const
    {
        return cli(QStringList{"--template", dir.filePath("station.cnf"), "--first", "127.0.1.10",
                               "--name", "Щит-%02n"} +
                   more);
    }

    // The run folders made so far, oldest first.
    QStringList runFolders() const
    {
        const QDir config(dir.filePath("CONFIG"));
        QStringList folders;
        for (const QString& name :
             config.entryList({"provision-*"}, QDir::Dirs, QDir::Time | QDir::Reversed))
            folders << config.filePath(name);
        return folders;
    }

    // The rows of a report without its header, each split into its fields; the file must begin
    // with the byte order mark.
    static QList<QStringList> reportRows(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no report at " << path.toStdString();
            return {};
        }
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << path.toStdString();
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QList<QStringList> rows;
        for (const QString& line : lines.mid(1))
            rows << line.split(u';');
        return rows;
    }

    SimFleet fleet;
    QTemporaryDir dir;
};

// Twenty boxes on one address become twenty addresses and names, verified: exit 0, a line per
// state, a report row per box in the run folder and at --report. Undo puts them all back.
TEST_F(CliProvisionFleet, TwentyBoxesProvisionedAndUndone)
{
    addBoxes(20);
    const CliRun r = provision({"--report", dir.filePath("copy.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("provision: 20 devices, 20 done, 0 failed")) << r.out.toStdString();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QString mac = MacText(fleet[i].state().mac);
        for (const char* state : {"записується", "перевіряється", "готово"})
            EXPECT_TRUE(r.out.contains(mac + "  " + QString::fromUtf8(state) + "\n"));
        EXPECT_EQ(fleet[i].address(), (IpAddress{127, 0, 1, quint8(10 + i)}));
    }
    const QStringList runs = runFolders();
    ASSERT_EQ(runs.size(), 1);
    const QList<QStringList> rows = reportRows(runs[0] + "/report.csv");
    ASSERT_EQ(rows.size(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 8);
        EXPECT_EQ(rows[i].mid(0, 7),
                  (QStringList{MacText(fleet[i].state().mac), "127.0.0.2",
                               QStringLiteral("127.0.1.%1").arg(10 + i), "Заводський",
                               QStringLiteral("Щит-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                               "готово", ""}));
    }
    QFile runReport(runs[0] + "/report.csv"), copy(dir.filePath("copy.csv"));
    ASSERT_TRUE(runReport.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(runReport.readAll(), copy.readAll());

    const CliRun undo = cli({"--undo", runs[0]});
    ASSERT_EQ(undo.exitCode, 0) << undo.err.toStdString() << undo.out.toStdString();
    EXPECT_TRUE(undo.out.contains("provision: 20 devices, 20 done, 0 failed"));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(fleet[i].address(), (IpAddress{127, 0, 0, 2})) << i;
    const QStringList after = runFolders();
    ASSERT_EQ(after.size(), 2);
    const QList<QStringList> undone = reportRows(after[1] + "/report.csv");
    ASSERT_EQ(undone.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(undone[i].mid(1, 5),
                  (QStringList{rows[i][2], "127.0.0.2", rows[i][4], "Заводський", "готово"}))
            << i;
}

// A box that does not keep a field fails the run (exit 1) while the others are done, and its
// row says which field; a folder without saved configurations gives undo nothing to send.
TEST_F(CliProvisionFleet, DroppedFieldAndEmptyUndoExitOne)
{
    addBoxes(4);
    ASSERT_TRUE(fleet[2].setDropField("port1.rate"));
    const CliRun r = provision();
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("provision: 4 devices, 3 done, 1 failed")) << r.out.toStdString();
    const QStringList runs = runFolders();
    ASSERT_EQ(runs.size(), 1);
    const QList<QStringList> rows = reportRows(runs[0] + "/report.csv");
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][5], i == 2 ? "не зберіг" : "готово");
        EXPECT_EQ(rows[i][6], i == 2 ? "port1.rate: 115200 → 9600" : "");
    }

    const CliRun undo = cli({"--undo", dir.filePath("nothing")});
    EXPECT_EQ(undo.exitCode, 1);
    EXPECT_TRUE(undo.err.contains("holds no saved configuration")) << undo.err.toStdString();
    EXPECT_EQ(runFolders().size(), 1);
}

} // namespace
