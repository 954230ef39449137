#pragma once
// The operator of the running program: questions and notices in the message dialog, lists in
// the notice of a list, the wait cursor as the application's override cursor, and the
// progress window of a long wait on the device, through which the operator stops it.

#include "config/operator.h"

#include <memory>

class ProgressWindow;

class AppOperator final : public Operator
{
public:
    AppOperator();
    ~AppOperator() override;

    // Sets MessageKind, shows the message dialog, and reports whether "Так" was pressed.
    bool ask(MsgKind kind, const QString& line1, const QString& line2) override;
    // Nested calls keep the wait cursor on until the outermost one switches it off; an
    // unmatched "off" does nothing.
    void busy(bool on) override;
    // Shows the notice of a list (widgets/noticelist.h).
    void notice(const QString& title, const QStringList& lines,
                MsgKind kind = MsgKind::Notice) override;
    // Kept for the progress window, and shown in it while it is up.
    void progress(const QString& text, int step, int total) override;
    // Shows the progress window once a wait has lasted kProgressAfterMs; true once the
    // operator pressed Esc (at any time of the operation's waits) or "Скасувати".
    bool stopRequested(qint64 waitedMs) override;
    // Through the desktop's handler of local folders.
    void openFolder(const QString& path) override;

    static constexpr qint64 kProgressAfterMs = 1000;

private:
    // The operation (the outermost wait cursor) begins or ends: while it runs, Esc and the
    // progress window's input get past the exchange's input block; its end hides the window.
    void operation(bool running);

    int busyDepth_ = 0;
    bool stop_ = false; // the operator asked to stop, and no exchange has taken it yet
    QString text_;
    int step_ = 0;
    int total_ = 0;
    std::unique_ptr<ProgressWindow> window_;
};
