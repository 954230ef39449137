/*
 * Carries out a provisioning run over UDP broadcast. For each job it reads the device's
 * configuration by MAC, saves it under the run folder's before/, sends the target configuration,
 * waits out the restart, and reads the result back to compare. Each job is a Flight that steps
 * through ReadBefore, Write, Restart and ReadBack, driven by a 10 ms timer and by replies arriving
 * on one socket bound to the reply port. results_ keeps each job's outcome at its flight's index.
 * Replies are matched to jobs by sender address, so holder_ allows one request out per address.
 * stop, or the last job to finish, closes the sockets and writes the report.
 */
#include "link/provision_run.h"

#include "config/cnf_file.h"
#include "config/group_input.h"
#include "config/program.h"
#include "config/write_check.h"
#include "link/ethr_conffun.h"
#include "link/udp_exchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <optional>

namespace
{

// Deadlines are checked only at each tick, so a time-out can be noticed up to this much late.
constexpr int kTickMs = 10;
constexpr quint8 kWriteCommand = 0x01;
// The command a reply must carry to count: the write answer during Write, and a configuration
// otherwise.
constexpr quint8 kReadCommand = 0x02;

QString translated(const char* text)
{
    return QCoreApplication::translate("ProvisionRun", text);
}

quint32 ipv4(const IpAddress& ip)
{
    return quint32(ip[0]) << 24 | quint32(ip[1]) << 16 | quint32(ip[2]) << 8 | ip[3];
}

// The broadcast target of the interface: the one the options name, or else the one a search
// of it would use that needs no binding to the card (on the loopback, 127.255.255.255).
std::optional<SearchTarget> targetOf(const QString& interfaceName, const QList<SearchTarget>& given)
{
    for (const SearchTarget& t : given) {
        if (t.interfaceName == interfaceName)
            return t;
    }
    // When the options name no target, a planned target that needs a socket bound to the card is
    // passed over. nullopt leaves the interface's jobs unable to send.
    for (const SearchTarget& t : PlanSearch(SystemInterfaces(), {interfaceName})) {
        if (!t.bindToInterface)
            return t;
    }
    return std::nullopt;
}

// A folder of configDir named for now that is not there yet, made with its before/ folder;
// empty when it cannot be made.
QString makeRunFolder(const QString& configDir)
{
    const QString base = QStringLiteral("provision-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QDir dir(configDir);
    // A second run in the same second gets "-2" appended, and so on up to "-99". After that, as
    // when mkpath fails, no folder is made.
    for (int n = 1; n < 100; ++n) {
        const QString name = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        if (dir.exists(name))
            continue;
        if (!dir.mkpath(name + QStringLiteral("/before")))
            return QString();
        return dir.absoluteFilePath(name);
    }
    return QString();
}

} // namespace

// What a job is doing: the request it has out, or waits to send, or the restart it waits for.
enum class Step { ReadBefore, Write, Restart, ReadBack, Over };

struct ProvisionRun::Flight {
    ProvisionJob job;
    Step step = Step::ReadBefore;
    int socket = -1;  // of send_: where its broadcasts leave; -1: none
    quint32 from = 0; // the address its replies come from
    bool out = false; // a request is out, and the job holds from
    // Requests left for the current step. ReadBack is not counted; its limit is verifyUntilMs.
    int attemptsLeft = 0;
    qint64 dueMs = 0; // the reply's deadline, or the restart's end
    // A read-back time-out before this moment only lets the request go again. The first one after
    // it ends the job with NoAnswer.
    qint64 verifyUntilMs = 0;
    // Built once from the block read before the write, then resent unchanged on each attempt.
    ConfigBlock write{};
};

bool IsFinalState(ProvisionState state)
{
    return state != ProvisionState::Waiting && state != ProvisionState::Writing &&
           state != ProvisionState::Verifying;
}

// NotKept names the differing fields and leaves the reason out. Every other state appends ":
// reason" when one is set, as in "записано, не перевірено: пристрій не підтвердив запис".
QString ProvisionStateText(const ProvisionOutcome& result)
{
    QString text;
    switch (result.state) {
    case ProvisionState::Waiting:
        text = translated("очікує");
        break;
    case ProvisionState::Writing:
        text = translated("записується");
        break;
    case ProvisionState::Verifying:
        text = translated("перевіряється");
        break;
    case ProvisionState::Done:
        text = translated("готово");
        break;
    case ProvisionState::NotKept: {
        QStringList labels;
        for (const FieldDifference& d : result.differences)
            labels << d.label;
        return translated("не зберіг: %1").arg(labels.join(QStringLiteral(", ")));
    }
    case ProvisionState::NoAnswer:
        text = translated("не відповідає");
        break;
    case ProvisionState::NotWritten:
        text = translated("не записано");
        break;
    case ProvisionState::Unverified:
        text = translated("записано, не перевірено");
        break;
    }
    return result.reason.isEmpty() ? text : text + QStringLiteral(": ") + result.reason;
}

QList<ProvisionJob> JobsOf(const ProvisionPlan& plan)
{
    QList<ProvisionJob> jobs;
    for (const PlannedDevice& d : plan.targets) {
        ProvisionJob job;
        job.mac = d.device.mac;
        job.interfaceName = d.device.interfaceName;
        job.current = d.device.current;
        job.target = d.target;
        jobs << job;
    }
    return jobs;
}

ProvisionReportRow ReportRowOf(const ProvisionOutcome& outcome)
{
    ProvisionReportRow row;
    row.mac = outcome.mac;
    row.oldAddress = outcome.oldAddress;
    row.newAddress = outcome.newAddress;
    row.oldName = outcome.oldName;
    row.newName = outcome.newName;
    row.differences = outcome.differences;
    row.time = outcome.time;
    // A job still Waiting, Writing or Verifying when the run ended counts as stopped if its write
    // went out, and as not written otherwise. An Unverified job counts as stopped.
    switch (outcome.state) {
    case ProvisionState::Done:
        row.result = ProvisionResult::Done;
        break;
    case ProvisionState::NotKept:
        row.result = ProvisionResult::NotKept;
        break;
    case ProvisionState::NoAnswer:
        row.result = ProvisionResult::NoAnswer;
        break;
    case ProvisionState::NotWritten:
        row.result = ProvisionResult::NotWritten;
        break;
    case ProvisionState::Unverified:
        row.result = ProvisionResult::Stopped;
        break;
    case ProvisionState::Waiting:
    case ProvisionState::Writing:
    case ProvisionState::Verifying:
        row.result = outcome.writeSent ? ProvisionResult::Stopped : ProvisionResult::NotWritten;
        break;
    }
    return row;
}

QList<ProvisionReportRow> ReportRowsOf(const QList<ProvisionOutcome>& outcomes)
{
    QList<ProvisionReportRow> rows;
    for (const ProvisionOutcome& o : outcomes)
        rows << ReportRowOf(o);
    return rows;
}

QString BeforeFileName(const std::array<quint8, 6>& mac)
{
    // Each ':' of the MAC text becomes '-'. UndoJobs matches these files by the MAC they hold, not
    // by their name.
    return MacText(mac).replace(QLatin1Char(':'), QLatin1Char('-')) + QStringLiteral(".cnf");
}

ProvisionRun::ProvisionRun(QObject* parent) : QObject(parent)
{
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &ProvisionRun::tick);
}

ProvisionRun::~ProvisionRun() = default;

QString ProvisionRun::reportPath() const
{
    return folder_.isEmpty() ? QString() : folder_ + u'/' + QLatin1String(kReportFileName);
}

bool ProvisionRun::start(const QList<ProvisionJob>& jobs, const ProvisionOptions& options,
                         QString* error)
{
    // A run that is still going is ended first, and its report is written.
    stop();
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        receive_.reset();
        return false;
    };
    options_ = options;
    reportError_.clear();
    const QString configDir = options.configDir.isEmpty() ? ConfigDirPath() : options.configDir;
    receive_ = std::make_unique<QUdpSocket>();
    // One socket on every IPv4 address takes the replies for all interfaces. The folder is made
    // only after the bind succeeds, so a busy port leaves no empty run folder.
    if (!receive_->bind(QHostAddress::AnyIPv4, options.replyPort))
        return fail(tr("Не вдалося відкрити UDP-порт %1 для відповідей: %2")
                        .arg(options.replyPort)
                        .arg(receive_->errorString()));
    folder_ = makeRunFolder(configDir);
    if (folder_.isEmpty())
        return fail(tr("Не вдалося створити теку запуску в %1").arg(configDir));
    connect(receive_.get(), &QUdpSocket::readyRead, this, &ProvisionRun::readReplies);

    send_.clear();
    interfaces_.clear();
    results_.clear();
    flights_.clear();
    holder_.clear();
    // Jobs on one interface share its send socket, bound to the interface's source address on any
    // free port. An interface with no target, or whose bind failed, is stored once as -1 and not
    // tried again.
    QHash<QString, int> socketOf; // by interface name; -1: none can send there
    for (const ProvisionJob& job : jobs) {
        Flight f;
        f.job = job;
        // Reads made before the write are answered from the device's present address.
        f.from = ipv4(job.current.net.ip_adr);
        f.attemptsLeft = std::max(1, options.attempts);
        if (!socketOf.contains(job.interfaceName)) {
            int index = -1;
            if (const auto target = targetOf(job.interfaceName, options.targets)) {
                auto socket = std::make_unique<QUdpSocket>();
                if (socket->bind(target->source, 0)) {
                    index = int(send_.size());
                    send_.push_back(std::move(socket));
                    interfaces_.append(*target);
                }
            }
            socketOf.insert(job.interfaceName, index);
        }
        f.socket = socketOf.value(job.interfaceName);
        ProvisionOutcome r;
        r.mac = job.mac;
        r.oldAddress = job.current.net.ip_adr;
        r.newAddress = job.target.net.ip_adr;
        r.oldName = BoxName(job.current);
        r.newName = BoxName(job.target);
        // results_ and flights_ grow together, so one index names the same job in both and in
        // stateChanged.
        results_.append(r);
        flights_.push_back(f);
    }
    running_ = true;
    // Jobs that cannot send, or whose target holds a value that no form accepts, end as NotWritten
    // here, before any request goes out. The rest wait in ReadBefore for the first tick.
    for (int i = 0; i < int(flights_.size()); ++i) {
        const Flight& f = flights_[size_t(i)];
        QStringList refused;
        for (const ValueRefusal& v : OutOfRangeValues(f.job.target, ValueUse::EthernetWrite))
            refused << ValueRefusalText(v);
        if (f.socket < 0)
            enter(i, ProvisionState::NotWritten,
                  tr("інтерфейс %1 не може надіслати широкомовний запит").arg(f.job.interfaceName));
        else if (!refused.isEmpty())
            enter(i, ProvisionState::NotWritten,
                  tr("значення поза діапазоном: %1").arg(refused.join(QStringLiteral("; "))));
    }
    clock_.start();
    tick_.start();
    return true;
}

void ProvisionRun::stop()
{
    if (!running_)
        return;
    running_ = false; // a slot of stateChanged that stops again finds the run stopped
    // Each unfinished job is settled by whether its write left: NotWritten before it, Unverified
    // after it, with a reason when the device never acknowledged.
    for (int i = 0; i < int(flights_.size()); ++i) {
        const Flight& f = flights_[size_t(i)];
        if (f.step == Step::Over)
            continue;
        const ProvisionOutcome& r = results_[i];
        if (!r.writeSent)
            enter(i, ProvisionState::NotWritten, tr("зупинено до запису"));
        else
            enter(i, ProvisionState::Unverified,
                  r.acknowledged ? QString() : tr("пристрій не підтвердив запис"));
    }
    finish();
}

void ProvisionRun::tick()
{
    if (!running_)
        return;
    const qint64 now = clock_.elapsed();
    // A slot of stateChanged may stop the run on the way.
    for (int i = 0; running_ && i < int(flights_.size()); ++i) {
        Flight& f = flights_[size_t(i)];
        // A timed-out request is released first. With attempts left, it is sent again later in
        // this same pass, because out is false by then.
        if (f.out && now >= f.dueMs)
            timedOut(i);
        if (f.step == Step::Restart && now >= f.dueMs)
            f.step = Step::ReadBack;
        const bool sends =
            f.step == Step::ReadBefore || f.step == Step::Write || f.step == Step::ReadBack;
        // A job waits while another job holds its address. Of two jobs at a shared address only
        // one request is out; the other sends once a reply or a time-out frees the address.
        if (sends && !f.out && !holder_.contains(f.from))
            send(i);
    }
    finishIfDone();
}

void ProvisionRun::send(int index)
{
    Flight& f = flights_[size_t(index)];
    // Every request of ReadBefore, retries included, reports Writing. The step stays ReadBefore
    // until a configuration arrives.
    if (f.step == Step::ReadBefore)
        enter(index, ProvisionState::Writing);
    if (!running_)
        return; // stopped by a slot of stateChanged
    const ConfigBlock request = f.step == Step::Write ? f.write : ReadConfigRequest(f.job.mac);
    // interfaces_ and send_ were appended together, so f.socket indexes both.
    const SearchTarget& target = interfaces_[f.socket];
    // A request that cannot leave counts as one without an answer.
    send_[size_t(f.socket)]->writeDatagram(reinterpret_cast<const char*>(request.data()),
                                           kDatagramSize, target.target, options_.devicePort);
    if (f.step == Step::Write)
        results_[index].writeSent = true;
    f.out = true;
    f.dueMs = clock_.elapsed() + options_.replyTimeoutMs;
    holder_.insert(f.from, index);
}

void ProvisionRun::release(int index)
{
    Flight& f = flights_[size_t(index)];
    // Only the job that holds the entry removes it, so a job holding nothing cannot free another
    // job's address.
    if (f.out && holder_.value(f.from, -1) == index)
        holder_.remove(f.from);
    f.out = false;
}

void ProvisionRun::timedOut(int index)
{
    Flight& f = flights_[size_t(index)];
    release(index);
    if (f.step == Step::ReadBack) {
        if (clock_.elapsed() >= f.verifyUntilMs)
            enter(index, ProvisionState::NoAnswer, tr("після запису"));
        return;
    }
    // With attempts set to 3, the third unanswered request ends the step: 3→2 and 2→1 return so
    // the request can be resent, and 1→0 goes on.
    if (--f.attemptsLeft > 0)
        return;
    if (f.step == Step::ReadBefore) {
        enter(index, ProvisionState::NoAnswer);
        return;
    }
    // No answer to the write: it may still have been taken, so the device is looked for
    // where it would be then.
    f.step = Step::Restart;
    // The same wait and window as after an acknowledged write. from moves to the target address,
    // where a device that took the write will answer.
    f.dueMs = clock_.elapsed() + options_.restartMs;
    f.verifyUntilMs = f.dueMs + options_.verifyMs;
    f.from = ipv4(f.job.target.net.ip_adr);
    enter(index, ProvisionState::Verifying);
}

void ProvisionRun::readReplies()
{
    while (receive_ && receive_->hasPendingDatagrams()) {
        // Read until the queue is empty, each datagram limited to kLinkBufferSize bytes.
        const QNetworkDatagram d = receive_->receiveDatagram(kLinkBufferSize);
        take(d.data(), d.senderAddress());
    }
    tick(); // the address a reply freed takes its next request now
}

void ProvisionRun::take(const QByteArray& datagram, const QHostAddress& from)
{
    bool isIpv4 = false;
    const quint32 sender = from.toIPv4Address(&isIpv4);
    // Replies are matched by sender alone. One that is not IPv4, or comes from an address no job
    // holds, is dropped.
    const int index = isIpv4 ? holder_.value(sender, -1) : -1;
    if (index < 0)
        return; // nothing is asked of that address
    Flight& f = flights_[size_t(index)];
    if (f.step == Step::Over)
        return;
    const ReplyHeader header =
        ReadReplyHeader(reinterpret_cast<const quint8*>(datagram.constData()), datagram.size());
    const int expected = f.step == Step::Write ? kWriteCommand : kReadCommand;
    // A stale or foreign reply is ignored without releasing the address, so the request stays out
    // until its own reply or its deadline.
    if (header.signature != DatagramSignature::Cfg || header.command != expected)
        return; // not the reply to what is out there
    release(index);
    if (f.step == Step::Write) {
        results_[index].acknowledged = true;
        f.step = Step::Restart;
        f.dueMs = clock_.elapsed() + options_.restartMs;
        f.verifyUntilMs = f.dueMs + options_.verifyMs;
        f.from = ipv4(f.job.target.net.ip_adr);
        enter(index, ProvisionState::Verifying);
        return;
    }
    ConfigBlock block{};
    std::copy_n(reinterpret_cast<const quint8*>(datagram.constData()), kDatagramSize,
                block.begin());
    takeConfig(index, block);
}

void ProvisionRun::takeConfig(int index, const ConfigBlock& block)
{
    Flight& f = flights_[size_t(index)];
    ProvisionOutcome& r = results_[index];
    DeviceConfig read;
    BlockToRecord(block, read);
    // BlockToRecord leaves the MAC to the caller, so the job's own MAC is used.
    read.Mac_addres = f.job.mac;
    if (f.step == Step::ReadBack) {
        // The read-back is compared with the target over the job's scope. Any difference makes the
        // job NotKept, and the differences are kept.
        const WriteCheck check = CompareWritten(f.job.target, read, f.job.scope);
        r.differences = check.differences;
        enter(index, check.differences.isEmpty() ? ProvisionState::Done : ProvisionState::NotKept);
        return;
    }
    // The old address and name come from what the device reports, replacing those that start
    // copied from the plan.
    r.oldAddress = read.net.ip_adr;
    r.oldName = BoxName(read);
    const QString path = folder_ + QStringLiteral("/before/") + BeforeFileName(f.job.mac);
    QString error;
    // A device is written only after its present configuration has been saved, so every written
    // device has a file for UndoJobs. A failed save ends the job unwritten.
    if (!WriteCnfFile(read, path, &error, CnfNote::Clear)) {
        enter(index, ProvisionState::NotWritten,
              tr("поточну конфігурацію не збережено: %1")
                  .arg(error.replace(QLatin1Char('\n'), QLatin1Char(' '))));
        return;
    }
    r.beforeFile = path;
    // A run stopped in the meantime sends no write.
    if (!running_)
        return;
    // The write is the block just read, overlaid with the target and addressed to this MAC, and it
    // gets a fresh count of attempts.
    f.write = WriteConfigRequest(block, f.job.target, &f.job.mac);
    f.step = Step::Write;
    f.attemptsLeft = std::max(1, options_.attempts);
    send(index); // its address is free: the reply just taken held it
}

void ProvisionRun::enter(int index, ProvisionState state, const QString& reason)
{
    ProvisionOutcome& r = results_[index];
    r.state = state;
    r.reason = reason;
    // A final state frees the job's address, marks the flight Over so no tick sends for it again,
    // and stamps the time. Every change is then announced, and a slot may stop the run.
    if (IsFinalState(state)) {
        release(index);
        flights_[size_t(index)].step = Step::Over;
        r.time = QDateTime::currentDateTime();
    }
    emit stateChanged(index);
}

void ProvisionRun::finishIfDone()
{
    // Called after each tick pass. A run with no jobs finishes on its first tick, because all_of
    // holds for an empty list.
    if (running_ && std::all_of(flights_.begin(), flights_.end(),
                                [](const Flight& f) { return f.step == Step::Over; }))
        finish();
}

void ProvisionRun::finish()
{
    running_ = false;
    tick_.stop();
    holder_.clear();
    // Closed now, so the next run can bind the reply port, but deleted later: this may run
    // inside a slot of the reply socket's signal.
    if (receive_) {
        receive_->disconnect(this);
        receive_->close();
        receive_.release()->deleteLater();
    }
    for (auto& socket : send_) {
        socket->close();
        socket.release()->deleteLater();
    }
    send_.clear();
    // Cleared just before the write, so reportError_ holds only this report's failure.
    reportError_.clear();
    WriteProvisionReport(reportPath(), ReportRowsOf(results_), &reportError_);
    emit finished();
}

bool UndoJobs(const QString& runFolder, const std::vector<FoundDevice>& found,
              QList<ProvisionJob>* jobs, QStringList* problems)
{
    const QDir before(runFolder + QStringLiteral("/before"));
    // Files are read in name order, and each one yields at most one job.
    const QStringList files = before.entryList({QStringLiteral("*.cnf")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString path = before.filePath(name);
        DeviceConfig saved;
        QString error;
        if (!ReadCnfFile(path, saved, &error)) {
            if (problems)
                *problems << error.replace(QLatin1Char('\n'), QLatin1Char(' '));
            continue;
        }
        const auto device = std::find_if(found.begin(), found.end(), [&](const FoundDevice& d) {
            // Only a found device with its configuration can supply the job's current record.
            return d.mac == saved.Mac_addres && d.haveConfig;
        });
        if (device == found.end()) {
            if (problems)
                *problems << QCoreApplication::translate("ProvisionRun",
                                                         "%1: пристрій %2 не знайдено")
                                 .arg(QDir::toNativeSeparators(path), MacText(saved.Mac_addres));
            continue;
        }
        ProvisionJob job;
        job.mac = device->mac;
        job.interfaceName = device->interfaceName;
        job.current = device->record;
        // The job takes the device from what it holds now back to what was saved before the run.
        job.target = saved;
        jobs->append(job);
    }
    // True when the folder held any .cnf file, even if none became a job. jobs is appended to, not
    // cleared.
    return !files.isEmpty();
}
