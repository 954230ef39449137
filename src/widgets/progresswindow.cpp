/*
 * Builds a dialog-style window with a caption but no close box, application-modal so that no other
 * window takes input while it shows. setProgress fills the text line and the bar, and showOver
 * sizes the window to its contents and centres it over a given window. Nothing here connects the
 * cancel button; cancelButton() hands it out.
 */
#include "widgets/progresswindow.h"

#include "config/operator.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new QLabel(this)), bar_(new QProgressBar(this)),
      cancel_(new QPushButton(tr("Скасувати"), this))
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(tr("Обмін з пристроєм"));
    setWindowModality(Qt::ApplicationModal);
    text_->setObjectName(QStringLiteral("ProgressText"));
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    bar_->setTextVisible(false);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    auto* hint = new QLabel(tr("Пристрій відповідає повільно. Esc або «Скасувати» "
                               "припиняє операцію."),
                            this);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(hint);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setMinimumWidth(360);
    // Starts in the waiting state: the default text and a moving bar.
    setProgress(QString(), 0, 0);
}

void ProgressWindow::setProgress(const QString& text, int step, int total)
{
    text_->setText(text.isEmpty() ? tr("Очікування відповіді пристрою")
                                  : ProgressLine(text, step, total));
    if (total > 0) {
        bar_->setRange(0, total);
        // step counts from 1 for the command under way, so command 4 of 7 shows 3 done of 7;
        // qBound keeps a step outside the count on the bar.
        bar_->setValue(qBound(0, step - 1, total)); // the commands done
    } else {
        bar_->setRange(0, 0); // no count: a moving bar
    }
}

void ProgressWindow::showOver(QWidget* active)
{
    adjustSize();
    if (active)
        move(active->frameGeometry().center() - rect().center());
    show();
    raise();
}
