#pragma once
// The interface language. The sources speak Ukrainian, the default whatever the system
// locale; English comes from the program's own translation, built into the program. Qt's
// own texts (the buttons of its dialogs, the line edits' context menu, system reasons)
// follow: Ukrainian from Qt's translations, English as Qt has them.

#include <QLocale>
#include <QString>
#include <QStringList>

// Installs the translators of a language, "uk" or "en", in place of those of an earlier
// call. True when the program's own translation was found: always for "uk", whose texts
// are the sources'. An unknown code installs Ukrainian and gives false.
bool InstallLanguage(const QString& code);

// The code of the installed language; "uk" until one is installed.
QString InterfaceLanguage();
bool InterfaceIsUkrainian();
// The locale for dates and numbers in the operator's texts, that of the installed language.
QLocale InterfaceLocale();
// The installed language's own name: "українська", "English".
QString InterfaceLanguageName();

// The language the operator chose. The option "--lang CODE" (or "--lang=CODE") wins over
// the setting (Language in [QEL2_SERV] of the settings file); without either, "uk".
struct LanguageChoice {
    QString code;    // "uk" or "en"
    QString unknown; // the code asked for when it is not one of them ("" for a missing value)
    bool known = true;
    bool fromOption = false; // the command line named the language
};

// Chooses the language from the setting and the command line, and takes the option out of
// args (element 0, the program, is never an option).
LanguageChoice ChooseLanguage(QStringList& args, const QString& setting);

// The two lines that tell the operator an unknown language was asked for.
QString UnknownLanguageTitle(const QString& code);
QString UnknownLanguageLine();
