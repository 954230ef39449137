#pragma once
// qel2_cli run as a process: its exit status and what it printed.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

struct CliRun {
    int exitCode = -1; // -1: it did not finish in time; -2: it crashed
    QString out;
    QString err;
};

// Runs the program file given (qel2_cli, or a link to it whose folder is then the program's
// folder); prepare, when given, sets the process up before it starts.
inline CliRun RunProgram(const QString& program, const QStringList& args,
                         const std::function<void(QProcess&)>& prepare = nullptr)
{
    QProcess p;
    if (prepare)
        prepare(p);
    p.start(program, args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline CliRun RunCli(const QStringList& args,
                     const std::function<void(QProcess&)>& prepare = nullptr)
{
    return RunProgram(QStringLiteral(QEL2_CLI_PATH), args, prepare);
}

// The last line of a run's output that is not empty; empty when there is none.
inline QString LastLine(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}
