#pragma once
// What the program's dialogs share: a title bar with the close box only, the program's
// pictures loaded, and FormShow run each time the program shows the dialog (not when the
// window system merely shows it again).

#include <QDialog>

// The width a window needs for its whole caption in the window system's title bar: the
// caption in the bold face title bars use, with room for the window icon, the close box and
// the frame.
int CaptionWidth(const QWidget* window);

class FormDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormDialog(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    virtual void FormShow() = 0;

    // Puts the dialog in the middle of its screen.
    void centreOnScreen();
    // Fixes the dialog's size at size, made wider where the caption needs it (within the
    // screen).
    void setFixedSizeForCaption(QSize size);
};
