/*
 * Holds the process-wide Operator pointer and the default bodies of Operator's optional methods;
 * until InstallOperator gets one, CurrentOperator returns a silent instance that answers no to
 * every question.
 */
#include "config/operator.h"
#include <QCoreApplication>

namespace
{

class SilentOperator final : public Operator
{
public:
    bool ask(MsgKind, const QString&, const QString&) override { return false; }
    void busy(bool) override {}
};

SilentOperator g_silent;
Operator* g_current = nullptr;

} // namespace

void Operator::notice(const QString& title, const QStringList& lines, MsgKind kind)
{
    ask(kind, title, lines.join(QLatin1Char('\n')));
}

void Operator::progress(const QString&, int, int) {}

bool Operator::stopRequested(qint64)
{
    return false;
}

void Operator::openFolder(const QString&) {}

QString ProgressLine(const QString& text, int step, int total)
{
    if (total <= 0)
        return text;
    return QCoreApplication::translate("Operator", "%1: команда %2 з %3")
        .arg(text)
        .arg(step)
        .arg(total);
}

Operator& CurrentOperator()
{
    // A null g_current falls back to g_silent, so callers always get a usable reference.
    return g_current ? *g_current : g_silent;
}

Operator* InstallOperator(Operator* op)
{
    Operator* previous = g_current;
    g_current = op;
    return previous;
}

void ShowErrorText(const QString& text)
{
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // For "A\nB\nC" the lines are "A" and "B\nC"; text without a break gets an empty second line.
    CurrentOperator().ask(MsgKind::Error, nl < 0 ? text : text.left(nl),
                          nl < 0 ? QString() : text.mid(nl + 1));
}
