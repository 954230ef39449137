#pragma once
// An operator for tests: records every question and notice, answers from a list.

#include "config/operator.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct AskedMessage {
    MsgKind kind = MsgKind::Notice;
    QString line1;
    QString line2;
};

// A notice of a title and a list of lines.
struct ListNotice {
    QString title;
    QStringList lines;
    MsgKind kind = MsgKind::Notice;
};

class ScriptedOperator final : public Operator
{
public:
    // Installs itself for the lifetime of the object and puts the previous operator back.
    ScriptedOperator();
    ~ScriptedOperator() override;

    // Answers given in order; once the list is used up every answer is "Ні".
    void answer(std::initializer_list<bool> answers) { answers_ += answers; }

    bool ask(MsgKind kind, const QString& line1, const QString& line2) override;
    void busy(bool on) override;
    void notice(const QString& title, const QStringList& lines,
                MsgKind kind = MsgKind::Notice) override;
    // Appends ProgressLine(text, step, total) to progressLines.
    void progress(const QString& text, int step, int total) override;
    // stopWhen's answer; never a stop without one.
    bool stopRequested(qint64 waitedMs) override;
    // Appends path to openedFolders; nothing is opened.
    void openFolder(const QString& path) override;

    QList<AskedMessage> asked;
    QList<ListNotice> notices; // kept apart from asked, which holds the message dialog's
    // Every message and notice in the order shown: a message as "<kind>: <line1> | <line2>",
    // a notice of a list as "<kind>: <title> | <line> | <line>...", kind by its name in
    // MsgKind ("Notice", "Error", ...); the lines that are empty are left out.
    QStringList shown;
    QStringList openedFolders;
    int busyDepth = 0;         // wait cursor nesting now
    int busyOnCount = 0;       // how often the wait cursor was switched on
    QStringList progressLines; // every step the operations told, in order
    // Asked between the polls of a waiting exchange with how long the wait has lasted.
    std::function<bool(qint64 waitedMs)> stopWhen;

private:
    QList<bool> answers_;
    Operator* previous_ = nullptr;
};
