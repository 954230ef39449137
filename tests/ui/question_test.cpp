// The message dialog: layout and buttons per kind, and the answer it leaves.

#include "support/ui/modal_answer.h"
#include "widgets/appoperator.h"
#include "widgets/question.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace
{

// One message kind with its texts and expected geometry. line3 is the third label, which only the
// Retry cases fill with "Повторити спробу?".
struct LayoutCase {
    const char* name;
    MsgKind kind;
    QString text1;
    QString text2;
    QString caption;
    QString line3;
    QSize size;           // the height, and the least width: texts and caption may widen it
    bool questionButtons; // "Ні" and "Так" instead of the acknowledge button
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(MessageLayout, SizesLinesAndButtons)
{
    const LayoutCase& c = GetParam();
    // MessageKind is a global that ShowMessage reads, so it must be set before the call; the test
    // checks it is unchanged afterwards.
    MessageKind = c.kind;
    // Question kinds are answered with "BitBtn2" ("Ні") and the others with "BitBtn3", the one
    // button each kind is expected to show.
    ModalAnswer answer(c.questionButtons ? "BitBtn2" : "BitBtn3");
    ShowMessage(c.text1, c.text2);
    ASSERT_TRUE(answer.answered());
    const SeenDialog& seen = answer.seen();

    EXPECT_EQ(seen.caption, c.caption);
    EXPECT_EQ(seen.labels.value("Label1"), c.text1);
    EXPECT_EQ(seen.labels.value("Label2"), c.text2);
    EXPECT_EQ(seen.labels.value("Label3"), c.line3);
    // The height must match exactly, while the width is only a lower bound because long texts or
    // captions widen the dialog.
    EXPECT_EQ(seen.size.height(), c.size.height());
    EXPECT_GE(seen.size.width(), c.size.width());
    EXPECT_EQ(MessageKind, c.kind) << "the dialog leaves the kind as the caller set it";

    const int w = seen.size.width();
    const int bottom = c.size.height();
    if (c.questionButtons) {
        ASSERT_TRUE(seen.buttons.contains("BitBtn1") && seen.buttons.contains("BitBtn2"));
        EXPECT_FALSE(seen.buttons.contains("BitBtn3"));
        const QRect yes = seen.buttons["BitBtn1"], no = seen.buttons["BitBtn2"];
        // The free width is split into three gaps less 3 px. For example, w = 196 with two 60 px
        // buttons gives (196 - 120) / 3 - 3 = 22, so "Ні" is at 22 and "Так" at 22 + 60 + 22 =
        // 104.
        const int gap = (w - yes.width() - no.width()) / 3 - 3;
        EXPECT_EQ(no.left(), gap) << "\"Ні\" on the left";
        EXPECT_EQ(yes.left(), gap + no.width() + gap) << "\"Так\" on the right";
        // Keyboard focus starts on "Так" (BitBtn1), even though the test answers with "Ні".
        EXPECT_EQ(seen.focus, "BitBtn1");
        EXPECT_LE(yes.bottom(), bottom);
    } else {
        ASSERT_TRUE(seen.buttons.contains("BitBtn3"));
        EXPECT_FALSE(seen.buttons.contains("BitBtn1") || seen.buttons.contains("BitBtn2"));
        // The acknowledge button is centred with integer division, e.g. w = 196 and a 75 px button
        // give (196 - 75) / 2 = 60.
        EXPECT_EQ(seen.buttons["BitBtn3"].left(), (w - seen.buttons["BitBtn3"].width()) / 2);
        EXPECT_EQ(seen.focus, "BitBtn3");
        EXPECT_LE(seen.buttons["BitBtn3"].bottom(), bottom);
    }
}

// Sixty copies of one Cyrillic letter make a line wide enough to push the error dialog to at least
// 620 px.
const QString k60 = QString(60, QChar(u'Ж'));

// Question and Retry show "Ні"/"Так"; Retry is 175 high with its third line, the two-line
// InputError is 150, and the rest are 124.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageLayout,
    ::testing::Values(
        LayoutCase{"NoticeOneShortLineIsAtLeast196Wide",
                   MsgKind::Notice,
                   "Готово",
                   "",
                   "",
                   "",
                   {196, 124},
                   false},
        LayoutCase{"ErrorWithSixtyCharacterLine",
                   MsgKind::Error,
                   k60,
                   "",
                   "Помилка",
                   "",
                   {620, 124},
                   false},
        LayoutCase{"InputErrorCaptionIsTheLongestText",
                   MsgKind::InputError,
                   "Порт",
                   "1..65535",
                   "Помилка вводу параметрів",
                   "",
                   {260, 150},
                   false},
        LayoutCase{
            "QuestionShortText", MsgKind::Question, "Замінити?", "", "", "", {196, 124}, true},
        LayoutCase{"RetryWithTwoLines",
                   MsgKind::Retry,
                   "Пристрій не відповідає",
                   "Перевірте перемикач",
                   "",
                   "Повторити спробу?",
                   {240, 175},
                   true},
        LayoutCase{"RetryWithEmptySecondLine",
                   MsgKind::Retry,
                   "Збій",
                   "",
                   "",
                   "Повторити спробу?",
                   {196, 175},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// expected is the value AnswerFlag must hold once the dialog is answered by action on button.
struct AnswerCase {
    const char* name;
    MsgKind kind;
    ModalAnswer::Action action;
    const char* button;
    quint8 expected;
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageAnswer : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(MessageAnswer, LeavesTheAnswerFlag)
{
    const AnswerCase& c = GetParam();
    // Presetting 1 makes every zero case fail if the dialog leaves the flag untouched instead of
    // resetting it.
    AnswerFlag = 1; // a new dialog starts from 0 whatever the last answer was
    MessageKind = c.kind;
    // With Click the named button is pressed; PressEscape and CloseWindow use an empty button
    // name.
    ModalAnswer answer(c.action, c.button);
    ShowMessage("Перший рядок", "Другий рядок");
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(AnswerFlag, c.expected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog has closed";
}

// Only "Так" leaves 1. "Ні", Esc, the close box and the acknowledge button all leave 0, across
// notice, error and question kinds.
INSTANTIATE_TEST_SUITE_P(Buttons, MessageAnswer,
                         ::testing::Values(AnswerCase{"YesGivesOne", MsgKind::Question,
                                                      ModalAnswer::Action::Click, "BitBtn1", 1},
                                           AnswerCase{"NoGivesZero", MsgKind::Retry,
                                                      ModalAnswer::Action::Click, "BitBtn2", 0},
                                           AnswerCase{"EscOnQuestionGivesZero", MsgKind::Retry,
                                                      ModalAnswer::Action::PressEscape, "", 0},
                                           AnswerCase{"CloseBoxOnQuestionGivesZero",
                                                      MsgKind::Question,
                                                      ModalAnswer::Action::CloseWindow, "", 0},
                                           AnswerCase{"AcknowledgeGivesZero", MsgKind::Error,
                                                      ModalAnswer::Action::Click, "BitBtn3", 0},
                                           AnswerCase{"EscOnNoticeClosesIt", MsgKind::Notice,
                                                      ModalAnswer::Action::PressEscape, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageDialog, LinesAreShownAsPlainText)
{
    MessageKind = MsgKind::Notice;
    ModalAnswer answer("BitBtn3");
    answer.inspect = [](QWidget* dialog) {
        for (const char* name : {"Label1", "Label2", "Label3"}) {
            const auto* label = dialog->findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
            // Every label is exactly 14 px narrower than the dialog.
            EXPECT_EQ(label->width(), dialog->width() - 14) << name;
        }
    };
    // Markup in both lines must be shown literally, not rendered as rich text or an image.
    ShowMessage("<b>COM3</b>", "<img src=x>");
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.seen().labels.value("Label1"), "<b>COM3</b>");
}

// Each ModalAnswer lives in its own block, so the second ask is answered by the second one only.
// ask returns true only for "BitBtn1".
TEST(AppOperatorTest, AskShowsTheDialogOfTheKindAndReportsYes)
{
    AppOperator op;
    {
        ModalAnswer answer("BitBtn1");
        EXPECT_TRUE(op.ask(MsgKind::Retry, "Пристрій не відповідає", ""));
        EXPECT_EQ(answer.seen().labels.value("Label3"), "Повторити спробу?");
        // ask leaves MessageKind set to the kind it was given.
        EXPECT_EQ(MessageKind, MsgKind::Retry);
    }
    {
        ModalAnswer answer(ModalAnswer::Action::CloseWindow);
        EXPECT_FALSE(op.ask(MsgKind::Question, "Замінити файл?", ""));
    }
}

// busy works like a counter. Two ons need two offs before the override cursor goes, and an off
// with nothing to match changes nothing.
TEST(AppOperatorTest, WaitCursorNestsAndIgnoresAnUnmatchedOff)
{
    AppOperator op;
    op.busy(false); // nothing to switch off
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    op.busy(true);
    op.busy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    op.busy(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "the outer operation still runs";
    op.busy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    op.busy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(AppOperatorTest, QuestionDuringAnOperationShowsTheNormalCursor)
{
    AppOperator op;
    op.busy(true);
    ModalAnswer answer("BitBtn2");
    Qt::CursorShape during = Qt::WaitCursor;
    answer.inspect = [&](QWidget*) { during = QApplication::overrideCursor()->shape(); };
    op.ask(MsgKind::Retry, "Збій", "");
    // The override cursor is switched to an arrow while the question is open and back to the wait
    // cursor afterwards.
    EXPECT_EQ(during, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Balances the busy(true) above so no override cursor leaks into later tests.
    op.busy(false);
}

// The notice of a list shows its title and every line as plain text, whatever they hold,
// captioned by its kind, with the normal cursor during an operation.
TEST(AppOperatorTest, ANoticeOfAListShowsEveryLineAsPlainText)
{
    AppOperator op;
    op.busy(true);
    const QStringList lines = {"Найменування пристрою: записано <b>A</b>, прочитано <i>B</i>",
                               "Порт 2: швидкість передачі: записано 115200, прочитано 9600"};
    ModalAnswer answer("BitBtn3");
    QString shown;
    Qt::TextFormat titleFormat = Qt::RichText;
    Qt::CursorShape during = Qt::WaitCursor;
    QString caption;
    answer.inspect = [&](QWidget* d) {
        caption = d->windowTitle();
        shown = d->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        titleFormat = d->findChild<QLabel*>("Label1")->textFormat();
        during = QApplication::overrideCursor()->shape();
    };
    // The kind sets the caption ("Помилка" for Error); the lines appear in "Memo1" joined by '\n'.
    op.notice("Пристрій зберіг <b>не</b> те, що записано:", lines, MsgKind::Error);
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(caption, "Помилка");
    EXPECT_EQ(answer.seen().labels.value("Label1"), "Пристрій зберіг <b>не</b> те, що записано:");
    EXPECT_EQ(titleFormat, Qt::PlainText);
    EXPECT_EQ(shown, lines.join('\n'));
    EXPECT_EQ(during, Qt::ArrowCursor);
    op.busy(false);
}

// An operator with no list of its own shows the lines under the title in a notice.
TEST(OperatorTest, ANoticeOfAListFallsBackToTheMessageDialog)
{
    // Recorder overrides only ask and busy, so notice falls back to one ask with the lines joined
    // by '\n' as the second line.
    struct Recorder final : Operator {
        bool ask(MsgKind kind, const QString& line1, const QString& line2) override
        {
            seen << QString::number(int(kind)) << line1 << line2;
            return true;
        }
        void busy(bool) override {}
        QStringList seen;
    } recorder;
    // With no kind given, the notice is asked as MsgKind::Notice.
    recorder.notice("T", {"a", "b"});
    EXPECT_EQ(recorder.seen, (QStringList{QString::number(int(MsgKind::Notice)), "T", "a\nb"}));
}

} // namespace
