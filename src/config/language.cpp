/*
 * Keeps the interface language and the translators that carry it. InstallLanguage swaps the
 * installed catalogues and records the code in g_language, which the getters read for the locale
 * and the language's name. ChooseLanguage reads only the command line and the setting and installs
 * nothing; its code is what InstallLanguage takes.
 */
#include "config/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace
{

const QString kUkrainian = QStringLiteral("uk");
const QString kEnglish = QStringLiteral("en");

QString g_language = kUkrainian;
// Owns every installed translator, so each stays alive while QCoreApplication refers to it.
std::vector<std::unique_ptr<QTranslator>> g_translators;

void removeTranslators()
{
    // Uninstalls before the clear destroys them, so the application is never left holding a
    // deleted translator.
    for (const auto& t : g_translators)
        QCoreApplication::removeTranslator(t.get());
    g_translators.clear();
}

// Loads a catalogue and installs it; false when it is not there.
bool addTranslator(const QString& name, const QString& dir)
{
    auto translator = std::make_unique<QTranslator>();
    // On a failed load or install the unique_ptr destroys the translator on return, and nothing is
    // kept.
    if (!translator->load(name, dir) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    g_translators.push_back(std::move(translator));
    return true;
}

} // namespace

bool InstallLanguage(const QString& code)
{
    removeTranslators();
    if (code == kEnglish) {
        g_language = kEnglish;
        if (addTranslator(QStringLiteral("qel2_serv_en"), QStringLiteral(":/i18n")))
            return true;
        // Without the English catalogue it falls back to Ukrainian, and the call returns false
        // because code is not "uk".
        g_language = kUkrainian;
    } else {
        g_language = kUkrainian;
    }
    // Qt's own texts in Ukrainian, where Qt's translations are installed.
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    addTranslator(QStringLiteral("qtbase_uk"), qtDir);
    addTranslator(QStringLiteral("qtserialport_uk"), qtDir);
    return code == kUkrainian;
}

QString InterfaceLanguage()
{
    return g_language;
}

bool InterfaceIsUkrainian()
{
    return g_language == kUkrainian;
}

QLocale InterfaceLocale()
{
    return InterfaceIsUkrainian() ? QLocale(QLocale::Ukrainian, QLocale::Ukraine)
                                  : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString InterfaceLanguageName()
{
    return InterfaceIsUkrainian() ? QStringLiteral("українська") : QStringLiteral("English");
}

LanguageChoice ChooseLanguage(QStringList& args, const QString& setting)
{
    // Nothing asked (no option, an empty setting) is Ukrainian; an option without a value is
    // an unknown code.
    QString asked = setting.trimmed();
    bool askedAny = !asked.isEmpty();
    bool fromOption = false;
    const QString option = QStringLiteral("--lang");
    // Index 0 is the program. i advances only past kept elements, so after a removal the element
    // now at i is checked. A later option overrides an earlier one.
    for (qsizetype i = 1; i < args.size();) {
        const QString& a = args[i];
        if (a == option) {
            asked = i + 1 < args.size() ? args[i + 1] : QString();
            // A trailing "--lang" has no value: only it is removed, and asked is empty, so {prog,
            // --lang} becomes {prog} with unknown "".
            args.remove(i, qMin<qsizetype>(2, args.size() - i));
            askedAny = fromOption = true;
        } else if (a.startsWith(option + QLatin1Char('='))) {
            asked = a.mid(option.size() + 1);
            args.remove(i);
            askedAny = fromOption = true;
        } else {
            ++i;
        }
    }
    // Blanks and case are folded, so a setting of " EN " picks English.
    asked = asked.trimmed().toLower();
    LanguageChoice choice;
    choice.code = kUkrainian;
    choice.fromOption = fromOption;
    if (asked == kEnglish || asked == kUkrainian)
        choice.code = asked;
    else if (askedAny) {
        choice.known = false;
        choice.unknown = asked;
    }
    return choice;
}

QString UnknownLanguageTitle(const QString& code)
{
    return QCoreApplication::translate("Language", "Невідома мова інтерфейсу «%1»").arg(code);
}

QString UnknownLanguageLine()
{
    return QCoreApplication::translate("Language", "Мови: uk (українська), en (English); "
                                                   "програма працює українською");
}
