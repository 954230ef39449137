#pragma once
// The message dialog: one to three centred lines with an acknowledge button or the pair
// "Так" / "Ні". The caller sets MessageKind, calls ShowMessage and reads AnswerFlag.

#include "config/operator.h"
#include "ui_question.h"
#include "widgets/formdialog.h"

// Kind of the next message (MsgKind in config/operator.h); set by the caller before each
// ShowMessage and left unchanged by it.
extern MsgKind MessageKind;
// The operator's answer: 0 when a dialog is created, 1 after "Так", 0 after "Ні"; the
// acknowledge button and the close box leave it at 0. Readable until the next dialog.
extern quint8 AnswerFlag;

// Shows the message dialog of kind MessageKind modally and returns when it has closed.
void ShowMessage(const QString& text1, const QString& text2);

// The caption of a message of this kind: "Помилка", "Помилка вводу параметрів", or none.
QString MessageCaption(MsgKind kind);

// The answers to the question asked before a form with unsaved changes is left.
enum class SaveChoice {
    Save,    // "Так": save, then leave
    Discard, // "Ні": leave without saving
    Stay,    // "Скасувати", Esc or the close box: stay in the form
};
// "Зберегти зміни у файлі?" over line2 (what would be saved), with "Ні", "Так" and
// "Скасувати". It leaves MessageKind and AnswerFlag alone, as it is not one of the kinds.
SaveChoice AskSaveChanges(const QString& line2);

class TFormQues : public FormDialog
{
    Q_OBJECT
public:
    explicit TFormQues(QWidget* parent = nullptr);

    // Fills caption, lines and buttons for a kind of message.
    void setMessage(MsgKind kind, const QString& text1, const QString& text2);
    // Fills the lines and shows "Так", "Ні" and "Скасувати"; the answer is saveChoice().
    void setSaveQuestion(const QString& text1, const QString& text2);
    SaveChoice saveChoice() const { return saveChoice_; }

protected:
    // A key: Esc answers "Скасувати" when it is shown, else "Ні" when that is shown.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow() override; // each time the dialog is shown
    void BitBtn1Click();      // "Так"
    void BitBtn2Click();      // "Ні"
    void BitBtn3Click();      // "Гаразд": acknowledge

    Ui::TFormQues ui;
    bool saveQuestion_ = false;
    SaveChoice saveChoice_ = SaveChoice::Stay;
};
