#pragma once
// The commands of qel2_cli and what they share: the options a command line gives, the exit
// codes, the output streams, and the operator that answers every question "Ні".

#include "config/ipaddr.h"
#include "config/operator.h"
#include "link/qelbox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

enum ExitCodes { ExitOk = 0, ExitLink = 1, ExitUsage = 2, ExitDiffer = 1, ExitNotSaved = 1 };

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
