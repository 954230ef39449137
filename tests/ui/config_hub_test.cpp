// The configuration hub: its working copy, the sub-dialogs on it, accept and cancel.

#include "config/cnf_file.h"
#include "config/program.h"
#include "editors/config.h"
#include "support/qt_printers.h"
#include "support/scripted_operator.h"
#include "support/temp_program.h"
#include "support/ui/modal_answer.h"
#include "support/ui/operator_input.h"
#include "support/ui/scripted_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{

DeviceConfig sampleRecord()
{
    DeviceConfig r;
    MakeEmptyConfig(r);
    r.ports[0].port = 4001;
    r.ports[1].port = 4002;
    return r;
}

class ConfigHubTest : public ::testing::Test
{
protected:
    void open(EditMode mode)
    {
        hub = std::make_unique<TFormConfig>(target, mode);
        hub->setFileDialogs(dialogs);
        hub->setFilePath(filePath);
        hub->show();
    }
    QPushButton* button(const char* name) const
    {
        auto* b = hub->findChild<QPushButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Opens a sub-dialog with its button, changes it with edit and answers with answerButton.
    void editSubDialog(const char* opener, std::function<void(QWidget*)> edit,
                       const char* answerButton)
    {
        ModalAnswer answer(answerButton);
        answer.inspect = std::move(edit);
        button(opener)->click();
        ASSERT_TRUE(answer.answered());
        seen = answer.seen().caption;
    }
    static void setLocalPort(QWidget* portDialog, const char* value)
    {
        portDialog->findChild<QLineEdit*>("Edit1")->setText(value);
    }

    TempProgramDir program;
    QString filePath; // the file the hub edits; none for a new one
    ScriptedDialogs dialogs;
    DeviceConfig target = sampleRecord();
    ScriptedOperator op;
    std::unique_ptr<TFormConfig> hub;
    QString seen;
};

TEST_F(ConfigHubTest, ShowsTheVersionAndTheAcceptButtonOfTheMode)
{
    target.box_vers = 39;
    open(EditMode::AcceptInto);
    EXPECT_EQ(hub->windowTitle(), "Новий файл — Параметри конфігурування пристрою");
    EXPECT_EQ(hub->height(), 236);
    EXPECT_GE(hub->width(), 334);
    EXPECT_GE(hub->width(), CaptionWidth(hub.get())) << "the caption is whole";
    EXPECT_EQ(hub->findChild<QLabel*>("Panel9")->text(), "39");
    EXPECT_TRUE(button("BitBtn2")->isVisible());
    EXPECT_FALSE(button("BitBtn3")->isVisible());
    hub.reset();
    open(EditMode::WriteDevice);
    EXPECT_FALSE(button("BitBtn2")->isVisible());
    EXPECT_TRUE(button("BitBtn3")->isVisible());
    EXPECT_EQ(button("BitBtn3")->text(), "Записати у пристрій");
    EXPECT_EQ(button("BitBtn2")->geometry(), button("BitBtn3")->geometry());
    hub.reset();
    filePath = ConfigDirPath() + "/Котельня 2.cnf";
    open(EditMode::AcceptInto);
    EXPECT_EQ(hub->windowTitle(), "Котельня 2.cnf — Параметри конфігурування пристрою");
}

// The sub-dialogs change the working copy only; the target takes it on accept.
TEST_F(ConfigHubTest, AcceptHandsOverWhatTheSubDialogsAccepted)
{
    open(EditMode::WriteDevice);
    editSubDialog(
        "bt2", [](QWidget* d) { setLocalPort(d, "5001"); }, "BitBtn1");
    EXPECT_EQ(seen, "Параметри Ethernet-порту 1");
    editSubDialog(
        "bt3", [](QWidget* d) { setLocalPort(d, "5002"); }, "BitBtn1");
    EXPECT_EQ(seen, "Параметри Ethernet-порту 2");
    // A port edit left with "Відмінити" changes nothing.
    editSubDialog(
        "bt2", [](QWidget* d) { setLocalPort(d, "9999"); }, "BitBtn2");
    // The Ethernet dialog writes the mode at once, even when it is then cancelled.
    editSubDialog(
        "bt1",
        [](QWidget* d) {
            auto* modes = d->findChild<QComboBox*>("ComboBox1");
            modes->setCurrentIndex(1);
            emit modes->activated(1);
        },
        "BitBtn2");
    EXPECT_EQ(seen, " Параметри зв'язку Ethernet");
    EXPECT_TRUE(target == sampleRecord()) << "nothing before the hub's accept";

    button("BitBtn3")->click();
    EXPECT_TRUE(hub->isAccepted());
    DeviceConfig want = sampleRecord();
    want.ports[0].port = 5001;
    want.ports[1].port = 5002;
    want.net.ip_prz = 1;
    EXPECT_TRUE(target == want);
    EXPECT_TRUE(op.asked.isEmpty());
}

// Leaving the hub without accepting ("Відмінити", Esc or the close box) keeps the target. With
// changes in the working copy it asks "Зберегти зміни у файлі?" first: "Так" saves them through
// the save flow, proposing the opened file, and leaves; a save cancelled there stays; "Ні"
// leaves; "Скасувати" (or Esc on the question) stays with the changes.
TEST_F(ConfigHubTest, LeavingAsksWhetherToSaveTheChanges)
{
    enum Leave { CancelButton, Escape, CloseBox };
    struct Case {
        const char* what;
        bool change;
        const char* answer; // the question's button; nullptr: Esc on the question
        QString saveAnswer; // the save dialog's answer
        bool leaves;
        bool saved;
    };
    const QString off = ScriptedDialogs::offered();
    const Case cases[] = {
        {"no change: no question", false, "", {}, true, false},
        {"Так saves and leaves", true, "BitBtn1", off, true, true},
        {"Так, the save cancelled, stays", true, "BitBtn1", {}, false, false},
        {"Ні leaves", true, "BitBtn2", {}, true, false},
        {"Скасувати stays", true, "BitBtn4", {}, false, false},
        {"Esc on the question stays", true, nullptr, {}, false, false},
    };
    filePath = ConfigDirPath() + "/stand.cnf";
    for (Leave leave : {CancelButton, Escape, CloseBox}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", leave " << int(leave));
            ASSERT_TRUE(WriteCnfFile(sampleRecord(), filePath));
            const bool savesAsked = c.answer && QString(c.answer) == "BitBtn1";
            dialogs.requests.clear();
            if (savesAsked)
                dialogs.answer({c.saveAnswer});
            op.asked.clear();
            if (c.saved)
                op.answer({true}); // the question whether to replace the file
            open(EditMode::WriteDevice);
            if (c.change) {
                editSubDialog(
                    "bt2", [](QWidget* d) { setLocalPort(d, "5001"); }, "BitBtn1");
            }
            std::unique_ptr<ModalAnswer> question;
            if (c.change) {
                question = c.answer
                               ? std::make_unique<ModalAnswer>(c.answer)
                               : std::make_unique<ModalAnswer>(ModalAnswer::Action::PressEscape);
            }
            switch (leave) {
            case CancelButton:
                button("BitBtn1")->click();
                break;
            case Escape:
                PressKey(hub.get(), Qt::Key_Escape);
                break;
            case CloseBox:
                PressCloseBox(hub.get());
                break;
            }
            if (question) {
                ASSERT_TRUE(question->answered());
                EXPECT_EQ(question->seen().labels.value("Label1"), "Зберегти зміни у файлі?");
                EXPECT_EQ(question->seen().labels.value("Label2"), "stand.cnf");
                EXPECT_EQ(question->seen().buttons.keys(),
                          QStringList({"BitBtn1", "BitBtn2", "BitBtn4"}));
            }
            EXPECT_EQ(hub->isVisible(), !c.leaves);
            EXPECT_FALSE(hub->isAccepted());
            EXPECT_TRUE(target == sampleRecord()) << "the caller's record is never changed";

            DeviceConfig file;
            ASSERT_TRUE(ReadCnfFile(filePath, file));
            EXPECT_EQ(int(file.ports[0].port), c.saved ? 5001 : 4001);
            ASSERT_EQ(dialogs.requests.size(), savesAsked ? 1 : 0);
            if (savesAsked) {
                EXPECT_EQ(dialogs.requests[0].fileName, filePath) << "the opened file";
                if (c.saved) { // the replace question, then the notice
                    ASSERT_EQ(op.asked.size(), 2);
                    EXPECT_EQ(op.asked[0].line2, "Ви бажаєте замінити існуючий файл?");
                }
            }
            hub.reset();
        }
    }
}

} // namespace
