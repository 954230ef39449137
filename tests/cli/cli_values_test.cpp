// qel2_cli and the values of files and devices: a value out of range, or one a file holds that
// cannot be taken as it stands, is never written; show marks and notes them; device text is
// printed so that it cannot drive the terminal.

#include "cli/cli_run.h"
#include "config/cnf_file.h"
#include "config/cp1251.h"

#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/sim_com.h"
#include "support/sim_udp.h"

#include <gtest/gtest.h>

namespace
{

constexpr int kSimCom = 6;

// A configuration file that is right in every value, with the lines a case changes.
QByteArray cnfFile(const QByteArray& section, const QByteArray& line)
{
    DeviceConfig cfg;
    MakeEmptyConfig(cfg);
    cfg.net.ip_prz = 0;
    cfg.net.ip_adr = {127, 0, 0, 2};
    cfg.net.net_mask = {255, 0, 0, 0};
    QTemporaryDir dir;
    const QString path = dir.filePath("x.cnf");
    EXPECT_TRUE(WriteCnfFile(cfg, path));
    QByteArray bytes = FileBytes(path);
    if (!section.isEmpty()) {
        const QByteArray header = "[" + section + "]\r\n";
        bytes.replace(header, header + line + "\r\n"); // the first key of a name wins
    }
    return bytes;
}

struct BadFile {
    const char* name;
    QByteArray section, line;
    const char* err; // a line stderr must hold
};

// The findings: each was written to a device unchecked.
const BadFile kBadFiles[] = {
    {"regim 200", "ETHERNEN_PORT_1", "regim=200", "port1.regim 200 is out of range"},
    {"address beyond 32 bits", "ETHERNEN_CONN_PAR", "ip_adr=99999999999",
     "[ETHERNEN_CONN_PAR] ip_adr=99999999999 read as 0.0.0.0"},
    {"rate 4294967295", "COM_PORT_2", "rate=4294967295",
     "[COM_PORT_2] rate=4294967295 read as 9600"},
    {"rate -1", "COM_PORT_1", "rate=-1", "port1.rate 4294967295 is out of range"},
    {"stop bits 44", "COM_PORT_1", "port_sett[0]=44", "port1.port_sett[0] 44 is out of range"},
    {"timeout 1000", "COM_PORT_2", "timeout=1000", "port2.timeout 1000 is out of range"},
    {"port 70000", "ETHERNEN_PORT_2", "port=70000", "[ETHERNEN_PORT_2] port=70000 read as 4464"},
};

class CliValuesSerial : public SimComTest
{
protected:
    CliValuesSerial() : SimComTest(kSimCom) {}
    CliRun run(QStringList args) const
    {
        args << "--ini" << program.settingsPath() << "--wait"
             << "1";
        return RunCli(args);
    }
    QString file(const char* name) const { return program.path() + "/" + name; }
};

class CliValuesUdp : public SimUdpTest
{
protected:
    CliRun run(const QString& command, QStringList args) const
    {
        return RunCli(QStringList{command, "--ip", "127.0.0.2", "--device-port",
                                  QString::number(sim.devicePort()), "--reply-port",
                                  QString::number(replyPort)} +
                      args);
    }
    QString file(const char* name) const { return program.path() + "/" + name; }
};

} // namespace

TEST_F(CliValuesSerial, AFileWithABadValueIsNeverWritten)
{
    for (const BadFile& b : kBadFiles) {
        SCOPED_TRACE(b.name);
        PutFile(file("bad.cnf"), cnfFile(b.section, b.line));
        sim.clearLog();
        const CliRun r = run({"write", "--com", QString::number(com()), file("bad.cnf")});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(b.err))) << r.err.toStdString();
        EXPECT_EQ(LastLine(r.err), "qel2_cli: " + file("bad.cnf") + ": nothing was sent");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(SentCodes(sim).empty()) << "not even the version query";
    }
    // Over the serial link an address assignment of 255 means "not chosen" and is not sent.
    PutFile(file("unchosen.cnf"), cnfFile("ETHERNEN_CONN_PAR", "ip_prz=255"));
    const CliRun r = run({"write", "--com", QString::number(com()), file("unchosen.cnf")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(CliValuesUdp, AFileWithABadValueIsNeverWritten)
{
    QList<BadFile> cases(std::begin(kBadFiles), std::end(kBadFiles));
    // Over Ethernet every field travels in the block: "not chosen" is refused too.
    cases.append({"address assignment not chosen", "ETHERNEN_CONN_PAR", "ip_prz=255",
                  "ip_prz 255 is out of range"});
    for (const BadFile& b : cases) {
        SCOPED_TRACE(b.name);
        PutFile(file("bad.cnf"), cnfFile(b.section, b.line));
        sim.clearLog();
        const CliRun r = run("write", {file("bad.cnf")});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(b.err))) << r.err.toStdString();
        EXPECT_EQ(sim.requestCount(), 0);
    }
    EXPECT_EQ(sim.state().saves, 0);
}

// show prints every value as the file gives it, marks those out of range, and says on stderr
// what could not be read as it stands, and that the file was UTF-8.
TEST_F(CliValuesUdp, ShowMarksAndNotes)
{
    QByteArray bytes = cnfFile("ETHERNEN_PORT_1", "regim=200\r\nport=70000");
    bytes.replace("box_name=", "box_name=" + QByteArray("Щит"));
    PutFile(file("odd.cnf"), "\xEF\xBB\xBF" + bytes);
    const CliRun r = RunCli({"show", file("odd.cnf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("port1.regim 200 (невідоме)  [out of range]")))
        << r.out.toStdString();
    EXPECT_TRUE(lines.contains("port1.port 4464"));
    EXPECT_TRUE(lines.contains("port1.rate 9600")) << "in range: no mark";
    EXPECT_TRUE(lines.contains(QStringLiteral("box_name Щит")));
    EXPECT_TRUE(r.err.contains("note: " + file("odd.cnf") +
                               " was read as UTF-8 text; a save writes Windows-1251"));
    EXPECT_TRUE(
        r.err.contains("note: " + file("odd.cnf") + ": [ETHERNEN_PORT_1] port=70000 read as 4464"));
}

// A device named with terminal control sequences: read and diff print them as \xNN, never the
// bytes themselves.
TEST_F(CliValuesUdp, DeviceTextCannotDriveTheTerminal)
{
    SimDeviceState state = sim.state();
    state.name = "\x1B]0;owned\a\x1B[31mRED";
    state.params.ip = {127, 0, 0, 2};
    sim.setState(state);

    const CliRun read = run("read", {});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.contains("box_name \\x1b]0;owned\\x07\\x1b[31mRED\n"))
        << read.out.toStdString();

    PutFile(file("plain.cnf"), cnfFile({}, {}));
    const CliRun diff =
        RunCli({"diff", file("plain.cnf"), "--ip", "127.0.0.2", "--device-port",
                QString::number(sim.devicePort()), "--reply-port", QString::number(replyPort)});
    EXPECT_EQ(diff.exitCode, 1) << diff.err.toStdString();
    EXPECT_TRUE(diff.out.contains("box_name:  | \\x1b]0;owned\\x07\\x1b[31mRED\n"))
        << diff.out.toStdString();

    for (const CliRun& r : {read, diff}) {
        for (const QChar c : r.out + r.err)
            EXPECT_FALSE(c.category() == QChar::Other_Control && c != '\n') << int(c.unicode());
    }
}
