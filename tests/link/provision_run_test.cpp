// The provisioning run against a simulated factory fleet on loopback: boxes sharing one
// address written by MAC, read back at their new addresses, faults marked while the others go
// on, a stop halfway, and undo from the run's saved configurations.

#include "config/cnf_file.h"
#include "config/program.h"
#include "link/ethr_conffun.h"
#include "link/provision_run.h"
#include "sim/datagrams.h"
#include "support/sim_fleet.h"
#include "support/temp_program.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{

constexpr int kRestartMs = 100;
constexpr int kDeadlineMs = 60000; // only a hung run gets there

// The configuration the box reports now, as a read over the network gives it.
DeviceConfig recordOf(const SimUdpDevice& box)
{
    const QByteArray bytes = SimConfigBlock(box.state());
    ConfigBlock block{};
    std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()), kDatagramSize, block.begin());
    DeviceConfig record;
    BlockToRecord(block, record);
    record.Mac_addres = box.state().mac;
    return record;
}

// The box as a search on the loopback interface finds it.
FoundDevice foundOf(const SimUdpDevice& box)
{
    FoundDevice d;
    d.mac = box.state().mac;
    d.address = QHostAddress(AddressText(box.address()));
    d.interfaceName = QStringLiteral("lo");
    d.version = kSupportedVersion;
    d.haveConfig = true;
    d.record = recordOf(box);
    return d;
}

class ProvisionRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(fleet.ok());
    }

    void addBoxes(int count)
    {
        QString error;
        ASSERT_TRUE(fleet.addFactory(count, kRestartMs, &error)) << error.toStdString();
    }

    // Box i gets 127.0.0.(10 + i), the name "Щит-<i + 1>" and port 1 at 19200 bit/s.
    ProvisionJob jobFor(int i)
    {
        ProvisionJob job;
        const FoundDevice found = foundOf(fleet[i]);
        job.mac = found.mac;
        job.interfaceName = found.interfaceName;
        job.current = found.record;
        job.target = found.record;
        job.target.net.ip_adr = {127, 0, 0, quint8(10 + i)};
        SetBoxName(job.target, QStringLiteral("Щит-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        job.target.ports[0].rate = 19200;
        return job;
    }

    QList<ProvisionJob> jobsForAll()
    {
        QList<ProvisionJob> jobs;
        for (int i = 0; i < fleet.size(); ++i)
            jobs << jobFor(i);
        return jobs;
    }

    ProvisionOptions options() const { return fleet.provisionOptions(kRestartMs); }

    // Runs the jobs to the end; states gets every state each device entered, in order.
    // onChange, when given, runs on each change after it is noted.
    QList<ProvisionOutcome> run(ProvisionRun& r, const QList<ProvisionJob>& jobs,
                                const ProvisionOptions& o,
                                const std::function<void(int)>& onChange = {})
    {
        states.clear();
        QObject::connect(&r, &ProvisionRun::stateChanged, [&](int i) {
            states[i].push_back(r.results()[i].state);
            if (onChange)
                onChange(i);
        });
        QEventLoop loop;
        QObject::connect(&r, &ProvisionRun::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
        QString error;
        EXPECT_TRUE(r.start(jobs, o, &error)) << error.toStdString();
        if (r.running())
            loop.exec();
        EXPECT_FALSE(r.running()) << "the run did not end";
        return r.results();
    }

    TempProgramDir program;
    SimFleet fleet;
    std::map<int, std::vector<ProvisionState>> states;
};

TEST_F(ProvisionRunTest, TwentyBoxesOnOneAddressBecomeTwentyAddressesAndNamesAllVerified)
{
    addBoxes(20);
    const QList<ProvisionJob> jobs = jobsForAll();
    ProvisionRun r;
    const QList<ProvisionOutcome> results = run(r, jobs, options());
    ASSERT_EQ(results.size(), 20);
    const std::vector<ProvisionState> path{ProvisionState::Writing, ProvisionState::Verifying,
                                           ProvisionState::Done};
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const ProvisionOutcome& res = results[i];
        EXPECT_EQ(res.state, ProvisionState::Done) << ProvisionStateText(res).toStdString();
        EXPECT_EQ(states[i], path);
        EXPECT_EQ(res.mac, jobs[i].mac);
        EXPECT_EQ(res.oldAddress, (IpAddress{127, 0, 0, 2}));
        EXPECT_EQ(res.newAddress, jobs[i].target.net.ip_adr);
        EXPECT_EQ(res.oldName, QStringLiteral("Заводський"));
        EXPECT_EQ(res.newName, BoxName(jobs[i].target));
        EXPECT_TRUE(res.time.isValid());
        // The box itself holds the target and moved to its address.
        EXPECT_EQ(fleet[i].address(), jobs[i].target.net.ip_adr);
        EXPECT_TRUE(CompareConfigs(recordOf(fleet[i]), jobs[i].target, FieldScope::All).isEmpty());
    }

    // before/ holds one .cnf per box, named by its MAC, with the factory configuration.
    const QDir before(r.folder() + QStringLiteral("/before"));
    EXPECT_TRUE(QFileInfo(r.folder()).fileName().startsWith(QStringLiteral("provision-")));
    EXPECT_EQ(QFileInfo(r.folder()).absolutePath(), QFileInfo(ConfigDirPath()).absoluteFilePath());
    EXPECT_EQ(before.entryList(QDir::Files).size(), 20);
    for (const ProvisionJob& job : jobs) {
        const QString path = before.filePath(BeforeFileName(job.mac));
        DeviceConfig saved;
        ASSERT_TRUE(ReadCnfFile(path, saved)) << path.toStdString();
        EXPECT_EQ(saved.Mac_addres, job.mac);
        EXPECT_TRUE(CompareConfigs(saved, job.current, FieldScope::All).isEmpty());
    }
    EXPECT_EQ(BeforeFileName(jobs[0].mac), QStringLiteral("00-1A-2B-3C-4D-50.cnf"));
}

// Each faulty box is marked with what went wrong, and the boxes between them are done.
TEST_F(ProvisionRunTest, FaultyBoxesAreMarkedAndTheOthersAreDone)
{
    addBoxes(6);
    const int drops = 1, silent = 2, dropsOut = 3, unsaved = 4;
    ASSERT_TRUE(fleet[drops].setDropField(QStringLiteral("port1.rate")));
    SimUdpFaults mute;
    mute.silent = true;
    fleet[silent].setFaults(mute);
    SimUdpFaults gone; // answers the write, then never again
    gone.restartSilenceMs = 600'000;
    fleet[dropsOut].setFaults(gone);
    const QList<ProvisionJob> jobs = jobsForAll();
    ProvisionOptions o = options();
    o.verifyMs = 2000;
    ProvisionRun r;
    // A folder where the saved configuration's file should go: that file cannot be written.
    const QList<ProvisionOutcome> results = run(r, jobs, o, [&](int i) {
        if (i == unsaved && r.results()[i].state == ProvisionState::Writing)
            QDir().mkpath(r.folder() + QStringLiteral("/before/") + BeforeFileName(jobs[i].mac));
    });
    ASSERT_EQ(results.size(), 6);

    for (int i : {0, 5})
        EXPECT_EQ(results[i].state, ProvisionState::Done) << i;

    // Each final state has the result of its kind in the report, the differences with it.
    const std::pair<int, ProvisionResult> reported[] = {
        {0, ProvisionResult::Done},
        {drops, ProvisionResult::NotKept},
        {silent, ProvisionResult::NoAnswer},
        {dropsOut, ProvisionResult::NoAnswer},
        {unsaved, ProvisionResult::NotWritten},
    };
    for (const auto& [i, result] : reported) {
        EXPECT_EQ(ReportRowOf(results[i]).result, result) << i;
        EXPECT_EQ(ReportRowOf(results[i]).differences.size(), results[i].differences.size()) << i;
    }

    EXPECT_EQ(results[drops].state, ProvisionState::NotKept);
    ASSERT_EQ(results[drops].differences.size(), 1);
    EXPECT_EQ(results[drops].differences[0].key, QStringLiteral("port1.rate"));
    EXPECT_TRUE(ProvisionStateText(results[drops]).startsWith(QStringLiteral("не зберіг: ")));
    EXPECT_TRUE(ProvisionStateText(results[drops]).contains(results[drops].differences[0].label));

    EXPECT_EQ(results[silent].state, ProvisionState::NoAnswer);
    EXPECT_FALSE(results[silent].writeSent);
    EXPECT_TRUE(results[silent].beforeFile.isEmpty());

    EXPECT_EQ(results[dropsOut].state, ProvisionState::NoAnswer);
    EXPECT_TRUE(results[dropsOut].writeSent);
    EXPECT_TRUE(results[dropsOut].acknowledged);

    EXPECT_EQ(results[unsaved].state, ProvisionState::NotWritten);
    EXPECT_FALSE(results[unsaved].writeSent);
    EXPECT_TRUE(fleet[unsaved].lastWrite().isEmpty()) << "written without a saved configuration";
    EXPECT_EQ(fleet[unsaved].address(), (IpAddress{127, 0, 0, 2}));

    for (const ProvisionOutcome& res : results)
        EXPECT_TRUE(res.time.isValid());
}

// Stopped from its own signal while the fifth box is being verified: every device ends in a
// final state, and what was sent out is in the boxes, what was not is not.
TEST_F(ProvisionRunTest, StoppedHalfwayLeavesWrittenBoxesWrittenAndEveryDeviceFinal)
{
    addBoxes(20);
    const QList<ProvisionJob> jobs = jobsForAll();
    ProvisionRun r;
    int verifying = 0;
    const QList<ProvisionOutcome> results = run(r, jobs, options(), [&](int i) {
        if (r.results()[i].state == ProvisionState::Verifying && ++verifying == 5)
            r.stop();
    });
    // Late replies to the stopped run find nothing to go to.
    QEventLoop settle;
    QTimer::singleShot(3 * kRestartMs, &settle, &QEventLoop::quit);
    settle.exec();

    ASSERT_EQ(results.size(), 20);
    int notWritten = 0, unverified = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const ProvisionOutcome& res = results[i];
        EXPECT_TRUE(IsFinalState(res.state)) << ProvisionStateText(res).toStdString();
        const bool holdsTarget =
            CompareConfigs(recordOf(fleet[i]), jobs[i].target, FieldScope::All).isEmpty();
        EXPECT_EQ(holdsTarget, res.writeSent);
        EXPECT_EQ(fleet[i].lastWrite().isEmpty(), !res.writeSent);
        if (res.state == ProvisionState::NotWritten) {
            ++notWritten;
            EXPECT_FALSE(res.writeSent);
        } else if (res.state == ProvisionState::Unverified) {
            ++unverified;
            EXPECT_TRUE(res.writeSent);
        } else {
            EXPECT_EQ(res.state, ProvisionState::Done);
        }
    }
    EXPECT_GE(unverified, 1);
    EXPECT_GE(notWritten, 1);

    // The report in the run's folder has every device's row, as its state ended: a box written
    // but not read back is "зупинено", one never written "не записано".
    EXPECT_TRUE(r.reportError().isEmpty()) << r.reportError().toStdString();
    QFile report(r.reportPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << r.reportPath().toStdString();
    EXPECT_EQ(report.readAll(), ProvisionReportBytes(ReportRowsOf(results)));
    for (int i = 0; i < 20; ++i) {
        const ProvisionReportRow row = ReportRowOf(results[i]);
        EXPECT_EQ(row.mac, jobs[i].mac);
        EXPECT_EQ(row.time, results[i].time);
        EXPECT_EQ(row.result, results[i].state == ProvisionState::Done ? ProvisionResult::Done
                              : results[i].state == ProvisionState::Unverified
                                  ? ProvisionResult::Stopped
                                  : ProvisionResult::NotWritten)
            << i;
    }
}

// Undo writes each saved configuration back to its box, found by MAC wherever it is now.
TEST_F(ProvisionRunTest, UndoRestoresEveryBox)
{
    addBoxes(6);
    std::vector<DeviceConfig> factory;
    for (int i = 0; i < fleet.size(); ++i)
        factory.push_back(recordOf(fleet[i]));
    ProvisionRun provision;
    for (const ProvisionOutcome& res : run(provision, jobsForAll(), options()))
        ASSERT_EQ(res.state, ProvisionState::Done);

    std::vector<FoundDevice> found;
    for (int i = 0; i < fleet.size(); ++i)
        found.push_back(foundOf(fleet[i]));
    // A box the search did not find is named, and left out.
    const FoundDevice missing = found.back();
    found.pop_back();
    QList<ProvisionJob> jobs;
    QStringList problems;
    ASSERT_TRUE(UndoJobs(provision.folder(), found, &jobs, &problems));
    ASSERT_EQ(jobs.size(), 5);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(MacText(missing.mac)));
    found.push_back(missing);
    jobs.clear();
    problems.clear();
    ASSERT_TRUE(UndoJobs(provision.folder(), found, &jobs, &problems));
    ASSERT_EQ(jobs.size(), 6);
    EXPECT_TRUE(problems.isEmpty());

    ProvisionRun undo;
    const QList<ProvisionOutcome> results = run(undo, jobs, options());
    ASSERT_EQ(results.size(), 6);
    for (int i = 0; i < fleet.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].state, ProvisionState::Done)
            << ProvisionStateText(results[i]).toStdString();
        EXPECT_EQ(fleet[i].address(), (IpAddress{127, 0, 0, 2}));
        EXPECT_TRUE(
            CompareConfigs(recordOf(fleet[i]), factory[size_t(i)], FieldScope::All).isEmpty());
    }
    EXPECT_NE(undo.folder(), provision.folder());

    std::vector<FoundDevice> none;
    EXPECT_FALSE(UndoJobs(program.path(), none, &jobs));
}

} // namespace
