/*
 * Implements the operator over the program's dialogs, cursor and progress window. busy counts
 * nesting in busyDepth_: the first "on" sets the wait cursor and starts an operation, the last
 * "off" ends it, and the destructor unwinds any depth that is left. While an operation runs, the
 * passage set by operation records Esc as a stop request and lets through only the input of the
 * visible progress window. stopRequested creates and shows that window once a wait has lasted
 * kProgressAfterMs, and hands over the stop flag, clearing it.
 */
#include "widgets/appoperator.h"

#include "link/exchangeguard.h"
#include "widgets/noticelist.h"
#include "widgets/progresswindow.h"
#include "widgets/question.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPushButton>
#include <QUrl>
#include <QWindow>

#include <utility>

AppOperator::AppOperator() = default;

AppOperator::~AppOperator()
{
    // Unwinding every level means a destroyed operator never leaves the wait cursor on the
    // override stack or the input passage installed.
    while (busyDepth_ > 0)
        busy(false);
}

namespace
{

// A message shown in the middle of a device operation gets the normal cursor back while the
// operator reads it.
class ArrowCursor
{
public:
    explicit ArrowCursor(bool waiting) : waiting_(waiting)
    {
        if (waiting_)
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowCursor()
    {
        if (waiting_)
            QApplication::restoreOverrideCursor();
    }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;

private:
    bool waiting_;
};

} // namespace

bool AppOperator::ask(MsgKind kind, const QString& line1, const QString& line2)
{
    // The arrow is pushed over the wait cursor only inside an operation, and popped when the
    // dialog returns, which puts the wait cursor back on top.
    const ArrowCursor arrow(busyDepth_ > 0);
    MessageKind = kind;
    ShowMessage(line1, line2);
    // ShowMessage leaves the answer in AnswerFlag; only the value 1 counts as yes.
    return AnswerFlag == 1;
}

void AppOperator::notice(const QString& title, const QStringList& lines, MsgKind kind)
{
    const ArrowCursor arrow(busyDepth_ > 0);
    ShowNoticeList(title, lines, kind);
}

void AppOperator::busy(bool on)
{
    if (on) {
        // Post-increment means only the call that takes the depth from 0 to 1 acts; on, on, off,
        // off sets and restores the cursor once.
        if (busyDepth_++ == 0) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            operation(true);
        }
    } else if (busyDepth_ > 0) {
        // The operation ends before the cursor is restored, the reverse of the order in which it
        // began.
        if (--busyDepth_ == 0) {
            operation(false);
            QApplication::restoreOverrideCursor();
        }
    }
}

void AppOperator::progress(const QString& text, int step, int total)
{
    // The values are kept even when there is no window, so a window that stopRequested creates
    // later starts with the latest text and step.
    text_ = text;
    step_ = step;
    total_ = total;
    if (window_ && window_->isVisible())
        window_->setProgress(text_, step_, total_);
}

void AppOperator::openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool AppOperator::stopRequested(qint64 waitedMs)
{
    // The window is created on the first wait of 1000 ms or more and reused after that; a window
    // that is already visible is left as it is.
    if (waitedMs >= kProgressAfterMs && !(window_ && window_->isVisible())) {
        if (!window_) {
            window_ = std::make_unique<ProgressWindow>();
            // The button only sets stop_; the waiting exchange sees it on its next stopRequested
            // call.
            QObject::connect(window_->cancelButton(), &QPushButton::clicked,
                             [this] { stop_ = true; });
        }
        window_->setProgress(text_, step_, total_);
        window_->showOver(QApplication::activeWindow());
    }
    // std::exchange reads and clears the flag in one step, so each stop request is reported once.
    return std::exchange(stop_, false);
}

void AppOperator::operation(bool running)
{
    // The start and the end of an operation both clear the stop flag and the progress values, so a
    // stop from one operation never ends the next.
    stop_ = false;
    text_.clear();
    step_ = total_ = 0;
    if (!running) {
        ExchangeGuard::setInputPassage({});
        if (window_)
            window_->hide();
        return;
    }
    ExchangeGuard::setInputPassage([this](QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (type == QEvent::KeyPress)
                stop_ = true;
            return false; // taken here, never handed to a window
        }
        if (!window_ || !window_->isVisible())
            return false;
        if (watched == window_->windowHandle())
            return true;
        const QWidget* widget = qobject_cast<const QWidget*>(watched);
        // Any widget inside the progress window, such as its cancel button, gets through;
        // everything else stays blocked.
        return widget && widget->window() == window_.get();
    });
}
