#pragma once
// The commands of qel2_cli and what they share: the options a command line gives, the exit
// codes, the output streams, and the operator that answers every question "Ні".

#include "config/ipaddr.h"
#include "config/operator.h"
#include "config/provision_plan.h"
#include "link/qelbox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

enum ExitCodes {
    ExitOk = 0,
    ExitLink = 1,
    ExitUsage = 2,
    ExitDiffer = 1,
    ExitNotSaved = 1,
    ExitRefused = 2, // provision: the plan was refused, nothing was sent
};

// One side of diff: a .cnf file, or a device over serial or Ethernet.
struct Source {
    QString file;
    int com = 0;
    std::optional<IpAddress> ip;
};

struct Options {
    QString command;
    QStringList positional;
    QList<Source> sources; // files, --com and --ip in the order given
    int com = 0;
    int wait = 2;
    int gap = 100;
    int attempts = 1;
    QString outFile;
    QString ini;
    std::optional<IpAddress> ip; // over Ethernet to this address
    int tw = 50;
    int devicePort = kDeviceUdpPort;
    int replyPort = kReplyUdpPort;
    QStringList interfaces; // discover: --iface
    int windowMs = 1000;    // discover: --window
    bool verbose = false;   // discover: -v
    bool verify = true;

    // provision
    QList<MacAddress> macs; // --mac, in the order given
    QString templateFile;
    QString groups; // --groups as given; empty when not given
    std::optional<IpAddress> first;
    std::optional<int> step;
    bool keepAddress = false;
    std::optional<QString> namePattern;
    std::optional<int> start;
    bool keepName = false;
    QString reportFile;
    bool dryRun = false;
    QString undoDir;
};

// Standard output and standard error.
QTextStream& out();
QTextStream& err();

// Says on stderr what is wrong with the command line; returns ExitUsage.
int usage(const QString& what);

// Answers every question "Ні" and reports it on stderr, so a failed command ends the run.
class CliOperator final : public Operator
{
public:
    bool ask(MsgKind kind, const QString& line1, const QString& line2) override;
    void busy(bool) override {}
};

// The commands; each returns the program's exit code.
int cmdShow(const Options& o);
int cmdRead(const Options& o);
int cmdWrite(const Options& o);
int cmdDiff(const Options& o);
int cmdQuery(const Options& o);
int cmdDiscover(const Options& o);
int cmdProvision(const Options& o);

// Writes an accepted plan's targets to its devices, each read back and compared, and writes
// the run's report; what provision does without --dry-run. ExitOk when every device kept
// everything, ExitLink when any failed.
int RunProvision(const ProvisionPlan& plan, const Options& o);
// Writes back what the devices of the run in o.undoDir held before it, each found by MAC in a
// search as provision makes it, read back and compared, with a report of its own run. A saved
// configuration whose device did not answer counts as failed.
int UndoProvision(const Options& o);
