#pragma once
// The small window a device operation shows once a wait on the device grows long: what is
// being done ("Читання порту 1: команда 4 з 7"), a bar of the steps when the operation counts
// them (a moving bar otherwise), and "Скасувати". It has no close box; the operator ends the
// wait with the button or Esc, and the operation's end hides it.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWindow final : public QWidget
{
    Q_OBJECT
public:
    ProgressWindow();

    void setProgress(const QString& text, int step, int total);
    // Shows the window over the active window, before every other window's input.
    void showOver(QWidget* active);

    QPushButton* cancelButton() const { return cancel_; }

private:
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};
