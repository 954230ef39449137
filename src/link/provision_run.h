#pragma once
// A provisioning run: many devices configured in one pass over UDP. Each device is written
// addressed by its MAC, as a broadcast on the interface where it answered the search, so boxes
// that share one address are told apart; after its restart it is read back, by MAC again, from
// the address it was given, and compared with what was written (CompareWritten). Before the
// write each device's configuration is read afresh and saved as a .cnf named by its MAC in the
// run's folder (CONFIG/provision-<yyyyMMdd>-<hhmmss>/before/), which is what undo writes back.
//
// Many devices are in flight at once, so the run does not wait for each restart in turn. It
// runs on the event loop with one socket per interface and one for the replies. A datagram is
// the reply to a request only when it comes from the address the device answers from and
// carries the request's signature and command; since boxes sharing an address cannot be told
// apart by their replies, one request at a time is out to any one address (requests to
// different addresses overlap). Every other datagram is dropped.

#include "config/config_fields.h"
#include "config/devconfig.h"
#include "config/provision_plan.h"
#include "config/provision_report.h"
#include "link/device_search.h"
#include "link/qelbox.h"
#include "link/search_plan.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QUdpSocket;

// One device to write.
struct ProvisionJob {
    std::array<quint8, 6> mac{};
    QString interfaceName; // where it answered the search
    DeviceConfig current;  // as the search found it: its address is where it answers from now
    DeviceConfig target;   // what is written, whole
    FieldScope scope = FieldScope::All; // the fields the write check compares
};

// Where a device is in the run. The first three are passing; the others are final.
enum class ProvisionState {
    Waiting, // очікує
    Writing, // записується: its configuration is read and saved, then the write goes out
    Verifying,  // перевіряється: written, restarting, being read back
    Done,       // готово: read back, every field compared as written
    NotKept,    // не зберіг: read back with the fields in differences
    NoAnswer,   // не відповідає (before the write, or after it: writeSent tells)
    NotWritten, // nothing was sent to it: stopped first, or its configuration could not be saved
    Unverified, // stopped after the write went out, before it was read back
};

bool IsFinalState(ProvisionState state);

// What the run did with one device, for the table and the report.
struct ProvisionOutcome {
    std::array<quint8, 6> mac{};
    IpAddress oldAddress{}; // as read before the write (as the search found it until then)
    IpAddress newAddress{}; // the target's
    QString oldName;
    QString newName;
    ProvisionState state = ProvisionState::Waiting;
    bool writeSent = false;             // the write went out: the device may hold the target
    bool acknowledged = false;          // and the device answered it
    QList<FieldDifference> differences; // NotKept: first written, second read
    QString reason;                     // NoAnswer, NotWritten, Unverified: why, for the operator
    QString beforeFile;                 // the saved configuration; empty until saved
    QDateTime time;                     // when the state became final
};

// The jobs of an accepted plan: each target written whole to its device and compared whole.
QList<ProvisionJob> JobsOf(const ProvisionPlan& plan);

// The device's row of the run's report. A device the run left passing (it never does once
// finished) counts as stopped when its write went out, as not written otherwise.
ProvisionReportRow ReportRowOf(const ProvisionOutcome& outcome);
QList<ProvisionReportRow> ReportRowsOf(const QList<ProvisionOutcome>& outcomes);

// The state as the operator reads it: "готово", "не зберіг: <field labels>", "не відповідає",
// and for the others the reason after a colon when there is one.
QString ProvisionStateText(const ProvisionOutcome& result);

struct ProvisionOptions {
    QString configDir; // where the run's folder is made; empty: ConfigDirPath()
    quint16 devicePort = kDeviceUdpPort;
    quint16 replyPort = kReplyUdpPort;
    int replyTimeoutMs = 500; // per request
    int attempts = 3;         // per request before the write, and of the write
    int restartMs = 1000;     // from the answer to the write to the first read back
    int verifyMs = 10000;     // how long after that the read back is tried
    // Where each interface's broadcasts go, by interface name; an interface not named here
    // broadcasts as a search of it would (PlanSearch: 127.255.255.255 on the loopback).
    QList<SearchTarget> targets;
};

class ProvisionRun : public QObject
{
    Q_OBJECT
public:
    explicit ProvisionRun(QObject* parent = nullptr);
    ~ProvisionRun() override;

    // Makes the run's folder and starts. False, with *error for the operator and nothing
    // sent, when the folder cannot be made or the reply port is taken. A job whose interface
    // has no broadcast address ends NotWritten at once.
    bool start(const QList<ProvisionJob>& jobs, const ProvisionOptions& options,
               QString* error = nullptr);
    // Ends the run now: devices not yet written end NotWritten, devices written but not yet
    // read back end Unverified; finished() follows. Nothing happens when none runs.
    void stop();
    bool running() const { return running_; }

    QString folder() const { return folder_; }
    // The run's report, report.csv in its folder; written as the run ends, before finished().
    QString reportPath() const;
    // Why the report could not be written as the run ended; empty when it was.
    QString reportError() const { return reportError_; }
    const QList<ProvisionOutcome>& results() const { return results_; }

signals:
    void stateChanged(int index);
    void finished();

private:
    struct Flight;
    void tick();
    void readReplies();
    void take(const QByteArray& datagram, const QHostAddress& from);
    void takeConfig(int index, const ConfigBlock& block);
    void send(int index);
    void timedOut(int index);
    void release(int index);
    void enter(int index, ProvisionState state, const QString& reason = QString());
    void finishIfDone();
    void finish();

    ProvisionOptions options_;
    QString folder_;
    QString reportError_;
    QList<ProvisionOutcome> results_;
    std::vector<Flight> flights_;
    std::unique_ptr<QUdpSocket> receive_;
    std::vector<std::unique_ptr<QUdpSocket>> send_; // one per interface
    QList<SearchTarget> interfaces_;                // where each of send_ broadcasts
    QHash<quint32, int> holder_; // by address: the job whose request is out to it
    QElapsedTimer clock_;
    QTimer tick_;
    bool running_ = false;
};

// The name of a run's report in its folder.
inline constexpr char kReportFileName[] = "report.csv";

// The jobs that write each configuration saved in runFolder/before/ back to its device, found
// by MAC among found (a search's devices). A saved file whose device was not found, or that
// cannot be read, is named in *problems and left out. False when the folder holds no saved
// configuration at all.
bool UndoJobs(const QString& runFolder, const std::vector<FoundDevice>& found,
              QList<ProvisionJob>* jobs, QStringList* problems = nullptr);

// The file name a device's saved configuration has in before/: its MAC with dashes, ".cnf".
QString BeforeFileName(const std::array<quint8, 6>& mac);
