/*
 * Gives every dialog of the program a caption with the close box as its only button, loads the
 * program's pictures before the derived form builds itself, and runs FormShow for the program's
 * own show or exec only. Two helpers size and place a dialog within its screen's available area.
 */
#include "widgets/formdialog.h"

#include "widgets/uiresources.h"

#include <QFontMetrics>
#include <QScreen>
#include <QShowEvent>

namespace
{
// The window icon, the close box and the frame's padding beside a caption.
constexpr int kTitleBarChrome = 100;
} // namespace

int CaptionWidth(const QWidget* window)
{
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kTitleBarChrome;
}

FormDialog::FormDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    InitUiResources();
}

void FormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    if (!event->spontaneous())
        FormShow();
}

void FormDialog::centreOnScreen()
{
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void FormDialog::setFixedSizeForCaption(QSize size)
{
    int width = qMax(size.width(), CaptionWidth(this));
    if (const QScreen* s = screen())
        width = qMin(width, qMax(size.width(), s->availableGeometry().width()));
    setFixedSize(width, size.height());
}
