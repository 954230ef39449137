/*
 * setMessage picks the caption, lines and buttons by kind; FormShow then sizes the form to its
 * texts and places whichever buttons are visible; the button slots record the answer in AnswerFlag
 * and saveChoice_ before closing. ShowMessage reads MessageKind, and AskSaveChanges asks the
 * three-way save question and then puts AnswerFlag back.
 */
#include "widgets/question.h"

#include "config/operator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

MsgKind MessageKind = MsgKind::Notice;
quint8 AnswerFlag = 0;

namespace
{
constexpr int kButtonBottomMargin = 10;
constexpr int kLabelMargin = 14; // labels are this much narrower than the form
} // namespace

TFormQues::TFormQues(QWidget* parent) : FormDialog(parent)
{
    ui.setupUi(this);
    // Each new dialog clears the previous answer, which is why AskSaveChanges saves and restores
    // it.
    AnswerFlag = 0;

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(212, 212, 212));
    setPalette(pal);
    setAutoFillBackground(true);

    QFont lineFont(QStringLiteral("Arial"));
    lineFont.setPixelSize(15);
    for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3}) {
        label->setFont(lineFont);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(lp);
    }

    connect(ui.BitBtn1, &QPushButton::clicked, this, &TFormQues::BitBtn1Click);
    connect(ui.BitBtn2, &QPushButton::clicked, this, &TFormQues::BitBtn2Click);
    connect(ui.BitBtn3, &QPushButton::clicked, this, &TFormQues::BitBtn3Click);
    connect(ui.BitBtn4, &QPushButton::clicked, this, &QDialog::reject); // "Скасувати": stay
    ui.BitBtn4->hide();
}

void TFormQues::setMessage(MsgKind kind, const QString& text1, const QString& text2)
{
    setWindowTitle(MessageCaption(kind));
    ui.Label3->clear();
    ui.BitBtn1->hide();
    ui.BitBtn2->hide();
    ui.BitBtn3->show();
    ui.BitBtn4->hide();
    // setSaveQuestion relies on this reset coming before it shows "Скасувати" and sets the flag
    // again.
    saveQuestion_ = false;

    // Lines 1 and 2 are the caller's texts whatever the kind, so a message is never lost.
    ui.Label1->setText(text1);
    ui.Label2->setText(text2);
    switch (kind) {
    case MsgKind::Retry:
        ui.Label3->setText(tr("Повторити спробу?"));
        // A retry is a question with a third line asking to try again.
        [[fallthrough]];
    case MsgKind::Question:
        ui.BitBtn1->show();
        ui.BitBtn2->show();
        ui.BitBtn3->hide();
        break;
    case MsgKind::Error:
    case MsgKind::InputError:
    case MsgKind::Notice: // acknowledge only
        break;
    }
}

QString MessageCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return TFormQues::tr("Помилка");
    case MsgKind::InputError:
        return TFormQues::tr("Помилка вводу параметрів");
    case MsgKind::Question:
    case MsgKind::Notice:
    case MsgKind::Retry:
        break;
    }
    return QString();
}

void TFormQues::setSaveQuestion(const QString& text1, const QString& text2)
{
    setMessage(MsgKind::Question, text1, text2);
    ui.BitBtn4->show();
    saveQuestion_ = true;
}

// Sizes the form to its texts and places the buttons. Sizes are those of the client area.
void TFormQues::FormShow()
{
    const bool line2Empty = ui.Label2->text().isEmpty();
    const bool line3Empty = ui.Label3->text().isEmpty();
    const int h = (line2Empty && line3Empty) ? 124 : (line3Empty ? 150 : 175);

    const qsizetype longest =
        std::max({ui.Label1->text().size(), ui.Label2->text().size(), ui.Label3->text().size()});
    // Two width estimates: ten pixels a character plus 20 (a 40-character line gives 420), and
    // each label's measured text plus the margin on both sides; the widest, or the caption, wins.
    int w = std::max(int(10 * longest + 20), CaptionWidth(this));
    for (const QLabel* label : {ui.Label1, ui.Label2, ui.Label3})
        w = std::max(w, label->fontMetrics().horizontalAdvance(label->text()) + 2 * kLabelMargin);
    // The buttons set a floor too: two buttons with 60 to spare, three with 80.
    w = std::max(w, ui.BitBtn1->width() + ui.BitBtn2->width() + 60);
    if (saveQuestion_)
        w = std::max(w, ui.BitBtn1->width() + ui.BitBtn2->width() + ui.BitBtn4->width() + 80);
    setFixedSize(w, h);

    for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3})
        label->resize(w - kLabelMargin, label->height());

    const int buttonTop = h - kButtonBottomMargin - ui.BitBtn3->height();
    if (!ui.BitBtn3->isHidden()) {
        ui.BitBtn3->move((w - ui.BitBtn3->width()) / 2, buttonTop);
    } else if (saveQuestion_) {
        // "Ні", "Так" as in every question, then "Скасувати".
        const int gap =
            (w - ui.BitBtn1->width() - ui.BitBtn2->width() - ui.BitBtn4->width()) / 4 - 3;
        ui.BitBtn2->move(gap, buttonTop);
        ui.BitBtn1->move(ui.BitBtn2->geometry().right() + 1 + gap, buttonTop);
        ui.BitBtn4->move(ui.BitBtn1->geometry().right() + 1 + gap, buttonTop);
    } else {
        const int gap = (w - ui.BitBtn1->width() - ui.BitBtn2->width()) / 3 - 3;
        ui.BitBtn2->move(gap, buttonTop);
        ui.BitBtn1->move(gap + ui.BitBtn2->width() + gap, buttonTop);
    }
    (!ui.BitBtn1->isHidden() ? ui.BitBtn1 : ui.BitBtn3)->setFocus();

    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(w / 2, h / 2));
}

// Esc presses "Скасувати" or, without it, "Ні" while it is shown; otherwise it closes the
// dialog like the close box.
void TFormQues::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        for (QPushButton* button : {ui.BitBtn4, ui.BitBtn2}) {
            if (!button->isHidden()) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void TFormQues::BitBtn1Click()
{
    AnswerFlag = 1;
    saveChoice_ = SaveChoice::Save;
    accept();
}

void TFormQues::BitBtn2Click()
{
    AnswerFlag = 0;
    saveChoice_ = SaveChoice::Discard;
    reject();
}

void TFormQues::BitBtn3Click()
{
    // Acknowledging leaves AnswerFlag at the 0 the constructor set.
    accept();
}

SaveChoice AskSaveChanges(const QString& line2)
{
    // The constructor below zeroes AnswerFlag and the buttons set it, so the answer a caller may
    // still read from an earlier dialog is kept here.
    const quint8 answer = AnswerFlag;
    TFormQues dialog(QApplication::activeWindow());
    dialog.setSaveQuestion(TFormQues::tr("Зберегти зміни у файлі?"), line2);
    dialog.exec();
    AnswerFlag = answer;
    // Stay unless "Так" or "Ні" was pressed, since "Скасувати" and the close box reject without
    // setting it.
    return dialog.saveChoice();
}

void ShowMessage(const QString& text1, const QString& text2)
{
    TFormQues dialog(QApplication::activeWindow());
    // MessageKind is read, not reset, so it stays in force for later calls until the caller sets
    // it again.
    dialog.setMessage(MessageKind, text1, text2);
    dialog.exec();
}
