/*
 * Implements the test operator: the constructor installs this object and keeps the operator it
 * replaced, and the destructor installs that one again, so nested objects should end in the
 * reverse order of their making. Each ask and notice is recorded twice, as a structured item in
 * its own list and as one text line in shown built by shownText. ask hands out the scripted
 * answers in turn.
 */
#include "support/scripted_operator.h"

ScriptedOperator::ScriptedOperator() : previous_(InstallOperator(this)) {}

ScriptedOperator::~ScriptedOperator()
{
    InstallOperator(previous_);
}

namespace
{

QString kindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return QStringLiteral("Error");
    case MsgKind::InputError:
        return QStringLiteral("InputError");
    case MsgKind::Question:
        return QStringLiteral("Question");
    case MsgKind::Notice:
        return QStringLiteral("Notice");
    case MsgKind::Retry:
        return QStringLiteral("Retry");
    }
    // Reached only for a value outside the enumerators listed above; the number keeps the line
    // readable.
    return QString::number(int(kind));
}

QString shownText(MsgKind kind, QStringList lines)
{
    // Empty lines are dropped with their separator, so ask(Error, "text", "") shows as "Error:
    // text".
    lines.removeAll(QString());
    return kindName(kind) + QStringLiteral(": ") + lines.join(QStringLiteral(" | "));
}

} // namespace

bool ScriptedOperator::ask(MsgKind kind, const QString& line1, const QString& line2)
{
    asked.append({kind, line1, line2});
    shown.append(shownText(kind, {line1, line2}));
    // Once the scripted answers are used up every question is answered false.
    return answers_.isEmpty() ? false : answers_.takeFirst();
}

void ScriptedOperator::busy(bool on)
{
    // Tracks nesting: each on adds one and each off takes one away; only an on counts in
    // busyOnCount.
    busyDepth += on ? 1 : -1;
    if (on)
        ++busyOnCount;
}

void ScriptedOperator::notice(const QString& title, const QStringList& lines, MsgKind kind)
{
    notices.append({title, lines, kind});
    shown.append(shownText(kind, QStringList{title} + lines));
}

void ScriptedOperator::progress(const QString& text, int step, int total)
{
    progressLines.append(ProgressLine(text, step, total));
}

void ScriptedOperator::openFolder(const QString& path)
{
    openedFolders << path;
}

bool ScriptedOperator::stopRequested(qint64 waitedMs)
{
    // Without a stopWhen callback a wait is never stopped.
    return stopWhen && stopWhen(waitedMs);
}
