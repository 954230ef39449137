#pragma once
// How the layers below the UI talk to the operator without knowing about windows: questions and
// notices, the wait cursor. The application installs the real operator at start-up; tests
// and the command-line tool install their own.

#include <QString>
#include <QStringList>

// Kinds of the message dialog, by the numbers the dialog has always been given.
enum class MsgKind {
    Error = 1,      // caption "Помилка", acknowledge
    InputError = 2, // caption "Помилка вводу параметрів", acknowledge
    Question = 3,   // "Так" and "Ні"
    Notice = 6,     // no caption, acknowledge
    Retry = 7, // third line "Повторити спробу?"; callers repeat while the answer is yes
};

class Operator
{
public:
    virtual ~Operator() = default;
    // Shows a message of the given kind with two lines; true when the operator answered "Так".
    virtual bool ask(MsgKind kind, const QString& line1, const QString& line2) = 0;
    // The wait cursor, on around device operations.
    virtual void busy(bool on) = 0;
    // Shows a notice of a title and a list of lines, as plain text, for more lines than the
    // message dialog holds; kind is Notice (no caption) or Error (captioned as an error). By
    // default the lines, one below the other, go under the title in a message of that kind.
    virtual void notice(const QString& title, const QStringList& lines,
                        MsgKind kind = MsgKind::Notice);
    // What the device operation in progress does now: text ("Читання порту 1") and, when the
    // operation knows its length, its step of total (total 0: no count). By default nothing
    // is shown.
    virtual void progress(const QString& text, int step, int total);
    // Asked between the polls of an exchange that waits on the device, waitedMs after the
    // wait began; true when the operator asked to stop the operation. By default never.
    virtual bool stopRequested(qint64 waitedMs);
    // Shows a folder in the system's file manager. By default nothing is shown.
    virtual void openFolder(const QString& path);
};

// The line that describes a step: "Читання порту 1: команда 4 з 7", or text alone without a
// count.
QString ProgressLine(const QString& text, int step, int total);

// The installed operator. Until one is installed, a silent one answers "Ні" to everything.
Operator& CurrentOperator();
// Installs op (not owned; nullptr goes back to the silent one) and returns the previous one.
Operator* InstallOperator(Operator* op);

// Shows an error message of two lines: the text up to its first line break, and the rest.
void ShowErrorText(const QString& text);

// Keeps the wait cursor on for a scope.
class BusyScope
{
public:
    BusyScope() { CurrentOperator().busy(true); }
    ~BusyScope() { CurrentOperator().busy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
