// The interface language: every layer's texts in Ukrainian by default, in English after
// InstallLanguage("en") and in Ukrainian again after switching back; Qt's own dialogs in
// Ukrainian.

#include "app/about.h"
#include "config/config_fields.h"
#include "config/group_input.h"
#include "config/language.h"
#include "link/qelbox.h"
#include "link/search_report.h"
#include "widgets/question.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace
{

// Leaves Ukrainian installed for the tests that follow.
class LanguageTest : public ::testing::Test
{
protected:
    // Each test may leave English or a failed install behind; the return value of this reinstall
    // is not checked.
    void TearDown() override { InstallLanguage(QStringLiteral("uk")); }
};

// A missing label yields "<no NAME>" instead of an empty string, so a failed comparison names the
// label that was not found.
QString labelText(const QWidget& w, const char* name)
{
    const auto* label = w.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The text of the credit row of the about box whose role is given.
QString creditText(const QWidget& about, const QString& role)
{
    // findChildren is recursive, so every nested frame is tried; a credit row is the first frame
    // holding exactly two labels whose first one reads the role.
    for (const QFrame* row : about.findChildren<QFrame*>()) {
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        if (labels.size() == 2 && labels[0]->text() == role)
            return labels[1]->text();
    }
    return QStringLiteral("<no row %1>").arg(role);
}

// The text is read by calling shown after each language install, so the text is built under the
// current translators; uk and en are the expected results.
struct TextCase {
    const char* what;
    std::function<QString()> shown;
    QString uk;
    QString en;
};

// One text of each layer, as the operator sees it when it is shown.
QList<TextCase> textCases()
{
    // Each lambda builds its own context or widget when called, so nothing is cached from an
    // earlier language.
    return {
        {"a result text (link)",
         [] {
             LinkContext ctx;
             ctx.resultCode = LinkResult::NoReply;
             return ResultText(ctx);
         },
         "Пристрій не відповідає", "The device does not answer"},
        {"a field label of the static field table (config)",
         [] {
             // The field is looked up by key; if no field has that key, an empty string is
             // returned and fails the comparison in both languages.
             for (const ConfigField& f : ConfigFields())
                 if (f.key == QLatin1String("port2.rate"))
                     return f.label();
             return QString();
         },
         "Порт 2: швидкість передачі", "Port 2: baud rate"},
        {"an input field label (config)", [] { return InputFieldLabel(InputField::Mask, 2); },
         "Маска підмережі (октет 3)", "Subnet mask (octet 3)"},
        {"the retry question (widgets)",
         [] {
             // The message body "x" is irrelevant; only the retry kind decides the question text
             // in Label3.
             TFormQues q;
             q.setMessage(MsgKind::Retry, QStringLiteral("x"), QString());
             return labelText(q, "Label3");
         },
         "Повторити спробу?", "Try again?"},
        {"a button from a .ui (widgets)",
         [] {
             TFormQues q;
             const auto* yes = q.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
             return yes ? yes->text() : QString();
         },
         "Так", "Yes"},
        {"a form caption from a .ui (app)", [] { return TFormAbout().windowTitle(); },
         "Про програму", "About"},
        {"the about box's language row (app)",
         [] {
             TFormAbout about;
             // The role is passed through tr as well, so it matches the row's first label
             // whichever language is installed.
             return creditText(about, TFormAbout::tr("Мова інтерфейсу"));
         },
         "українська", "English"},
        {"a line of the search report (link)", [] { return ExplainSearch({}, {}, 0, {}).value(0); },
         "Немає інтерфейсу для пошуку: жоден не працює з широкомовними запитами",
         "No interface to search on: none works with broadcasts"},
    };
}

// Ukrainian, English, and Ukrainian again: the second call replaces the translators of the
// first instead of stacking them.
TEST_F(LanguageTest, TextsOfEveryLayerFollowTheInstalledLanguage)
{
    for (const char* code : {"uk", "en", "uk"}) {
        ASSERT_TRUE(InstallLanguage(QLatin1String(code))) << code;
        EXPECT_EQ(InterfaceLanguage(), QLatin1String(code));
        // Any code other than "en" expects the Ukrainian text.
        const bool english = QLatin1String(code) == QLatin1String("en");
        for (const TextCase& c : textCases())
            EXPECT_EQ(c.shown(), english ? c.en : c.uk) << c.what << " under " << code;
    }
}

TEST_F(LanguageTest, AnUnknownCodeKeepsUkrainian)
{
    // English is installed first so the check shows that a rejected code falls back to Ukrainian
    // rather than keeping the previous language.
    ASSERT_TRUE(InstallLanguage(QStringLiteral("en")));
    EXPECT_FALSE(InstallLanguage(QStringLiteral("de")));
    EXPECT_TRUE(InterfaceIsUkrainian());
    LinkContext ctx;
    ctx.resultCode = LinkResult::NoReply;
    EXPECT_EQ(ResultText(ctx), "Пристрій не відповідає");
}

// The datagram count of a dropped-datagram note takes the plural its language asks for.
TEST_F(LanguageTest, DroppedDatagramsTakeTheLanguagesPlural)
{
    struct Case {
        int count;
        const char* uk;
        const char* en;
    };
    // The counts pick out Ukrainian's plural forms: 1 and 21 share a form, 3 takes another and 11
    // a third, while English only separates 1 from the rest.
    for (const Case& c : {Case{1, "відкинуто 1 датаграму", "dropped 1 datagram"},
                          Case{3, "відкинуто 3 датаграми", "dropped 3 datagrams"},
                          Case{11, "відкинуто 11 датаграм", "dropped 11 datagrams"},
                          Case{21, "відкинуто 21 датаграму", "dropped 21 datagrams"}}) {
        LinkContext ctx;
        ctx.resultCode = LinkResult::UdpTimeout;
        ctx.droppedCount = c.count;
        for (const char* code : {"uk", "en"}) {
            // The install result is not checked here; the previous test covers it.
            InstallLanguage(QLatin1String(code));
            const QString expected =
                QLatin1String(code) == QLatin1String("en") ? c.en : QString::fromUtf8(c.uk);
            // The trailing ": " requires the count phrase to be followed directly by the colon
            // that introduces the rest of the note.
            EXPECT_TRUE(ResultText(ctx).contains(expected + ": "))
                << ResultText(ctx).toStdString() << " under " << code;
        }
    }
}

// The buttons of Qt's own file dialog, found by their text.
QStringList fileDialogButtons()
{
    QFileDialog dialog;
    // Only Qt's own dialog has QPushButton children to inspect and uses Qt's translation; a native
    // dialog would expose neither.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    // The buttons are read only after the window is exposed, once the dialog has laid out its
    // widgets.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QStringList texts;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        texts << b->text();
    dialog.close();
    return texts;
}

TEST_F(LanguageTest, QtsFileDialogSpeaksTheInterfaceLanguage)
{
    ASSERT_TRUE(InstallLanguage(QStringLiteral("uk")));
    // The dialog is built a second time only to put its button texts into the failure message.
    EXPECT_TRUE(fileDialogButtons().contains(QStringLiteral("Скасувати")))
        << fileDialogButtons().join(", ").toStdString();
    ASSERT_TRUE(InstallLanguage(QStringLiteral("en")));
    EXPECT_TRUE(fileDialogButtons().contains(QStringLiteral("Cancel")))
        << fileDialogButtons().join(", ").toStdString();
}

} // namespace
