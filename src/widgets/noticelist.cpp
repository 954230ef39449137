/*
 * Builds the list notice from its form with a 15-pixel Arial face on the title and the list, and
 * shows it modally over the active window; the acknowledge button accepts it.
 */
#include "widgets/noticelist.h"

#include "widgets/question.h"

#include <QApplication>

TFormNoticeList::TFormNoticeList(QWidget* parent) : FormDialog(parent)
{
    ui.setupUi(this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    ui.Label1->setFont(font);
    ui.Memo1->setFont(font);
    connect(ui.BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormNoticeList::setNotice(const QString& title, const QStringList& lines, MsgKind kind)
{
    setWindowTitle(MessageCaption(kind));
    ui.Label1->setText(title);
    ui.Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormNoticeList::FormShow()
{
    // The button, not the list, takes the focus each time the notice shows.
    ui.BitBtn3->setFocus();
    centreOnScreen();
}

void ShowNoticeList(const QString& title, const QStringList& lines, MsgKind kind)
{
    TFormNoticeList dialog(QApplication::activeWindow());
    dialog.setNotice(title, lines, kind);
    dialog.exec();
}
