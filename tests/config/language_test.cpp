// Choosing the interface language from the settings file and the command line, and the
// English translation being complete.

#include "config/language.h"
#include "config/rd_wr_ini.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace
{

// One row of the table: the settings text, the command line handed in, and what should come back,
// which is the chosen code, whether the asked-for value was recognised, the unrecognised value
// itself, and the command line with the language option taken out.
struct ChoiceCase {
    const char* name;
    QString iniText; // the settings file; empty: no file
    QStringList args;
    QString code;
    bool known;
    QString unknown;
    QStringList rest; // the arguments left for the program
};

// gtest finds this through argument lookup in the same namespace, so a failing row is reported by
// its name instead of as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class LanguageChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(LanguageChoiceTest, OptionWinsOverTheSetting)
{
    const ChoiceCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("qel_conn.ini");
    // An empty text leaves the file absent, so ReadLanguageSetting meets a settings file that does
    // not exist.
    if (!c.iniText.isEmpty()) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.iniText.toUtf8());
    }
    // ChooseLanguage takes the language option out of the list it is given, so it works on a copy
    // of the row's arguments, and that copy is then compared with rest.
    QStringList args = c.args;
    const LanguageChoice choice = ChooseLanguage(args, ReadLanguageSetting(ini));
    EXPECT_EQ(choice.code, c.code);
    EXPECT_EQ(choice.known, c.known);
    EXPECT_EQ(choice.unknown, c.unknown);
    EXPECT_EQ(args, c.rest);
}

// The setting is read from the [QEL2_SERV] section. kIniEn puts another section before it, kIniUk
// pads key and value with blanks, kIniBad names a code the chooser does not know, and
// kIniElsewhere puts the key under another section.
const QString kIniEn = QStringLiteral("[CURR_PAR]\r\nConn_Prz=1\r\n[QEL2_SERV]\r\nLanguage=en\r\n");
const QString kIniUk = QStringLiteral("[QEL2_SERV]\r\nLanguage = uk \r\n");
const QString kIniBad = QStringLiteral("[QEL2_SERV]\r\nLanguage=fr\r\n");
const QString kIniElsewhere = QStringLiteral("[CURR_PAR]\r\nLanguage=en\r\n");

// Together the rows fix the rules. With nothing asked the result is uk. An option, given as two
// arguments or with '=', in upper case too and anywhere on the line, beats the setting and is
// removed. An unknown or missing value falls back to uk rather than to the setting, with known
// false and the raw value kept in unknown. A known option hides an unknown setting.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceTest,
    ::testing::Values(
        ChoiceCase{"nothing asked: Ukrainian", "", {"qel2_serv"}, "uk", true, "", {"qel2_serv"}},
        ChoiceCase{"the setting",
                   kIniEn,
                   {"qel2_serv", "tw", "200"},
                   "en",
                   true,
                   "",
                   {"qel2_serv", "tw", "200"}},
        ChoiceCase{"the key in another section counts for nothing",
                   kIniElsewhere,
                   {"qel2_serv"},
                   "uk",
                   true,
                   "",
                   {"qel2_serv"}},
        ChoiceCase{"the option wins over the setting",
                   kIniEn,
                   {"qel2_serv", "--lang", "uk", "tw", "200"},
                   "uk",
                   true,
                   "",
                   {"qel2_serv", "tw", "200"}},
        ChoiceCase{"the option with '='",
                   kIniUk,
                   {"qel2_serv", "--lang=EN"},
                   "en",
                   true,
                   "",
                   {"qel2_serv"}},
        ChoiceCase{"the option after the others",
                   "",
                   {"qel2_cli", "show", "a.cnf", "--lang", "en"},
                   "en",
                   true,
                   "",
                   {"qel2_cli", "show", "a.cnf"}},
        ChoiceCase{"an unknown option value",
                   kIniEn,
                   {"qel2_serv", "--lang", "de"},
                   "uk",
                   false,
                   "de",
                   {"qel2_serv"}},
        ChoiceCase{"the option without a value",
                   "",
                   {"qel2_serv", "--lang"},
                   "uk",
                   false,
                   "",
                   {"qel2_serv"}},
        ChoiceCase{"an unknown setting", kIniBad, {"qel2_serv"}, "uk", false, "fr", {"qel2_serv"}},
        ChoiceCase{"a good option mends an unknown setting",
                   kIniBad,
                   {"qel2_serv", "--lang", "en"},
                   "en",
                   true,
                   "",
                   {"qel2_serv"}}));

// The %-numbers a text uses, so that a translation that drops or invents one shows.
QSet<QString> placeholders(const QString& text)
{
    QSet<QString> found;
    // Matches %1, %12 or %n, and captured() is the whole match with its '%'. Because the set
    // ignores order and repeats, a translation may move placeholders around but not change which
    // ones it uses.
    static const QRegularExpression number(QStringLiteral("%(\\d+|n)"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

struct Message {
    QString context;
    QString source;
    QStringList translations; // one, or the plural forms
    QString type;             // "unfinished", "vanished", … or empty
};

// Walks the XML in document order. Each <name> sets the current context, each <message> starts a
// fresh entry carrying it, <source> fills the text, and each <translation> completes the entry and
// appends it. A file that cannot be opened sets problem and returns nothing; a parse error sets
// problem but keeps the entries read before it.
QList<Message> readTs(const QString& path, QString* problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return {};
    }
    QList<Message> out;
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            m = Message{context, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            m.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // Taken first, because reading on moves the reader off the start element.
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            // Either text or plural forms.
            QString text;
            // Reads up to the matching end tag. Loose characters are gathered as plain text and
            // each numerusform adds one plural form. The whitespace between forms also lands in
            // text, which is why forms, when present, take priority.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("translation"))) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    m.translations << xml.readElementText();
            }
            // An empty translation still yields one empty form, which the check below reports.
            if (m.translations.isEmpty())
                m.translations << text;
            out << m;
        }
    }
    if (xml.hasError())
        *problem = xml.errorString();
    return out;
}

// Every text of the sources has a finished English translation that keeps its
// placeholders. The check runs lupdate over the sources into a copy of the committed file,
// so a text added to the code without a translation fails here, as does one left unfinished
// in the file.
TEST(EnglishTranslation, EveryTextIsTranslated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("qel2_serv_en.ts");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QEL2_TS_PATH), copy));
    // The committed file may be read-only, and lupdate has to write into the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(QEL2_SOURCE_DIR));
    // With no locations and no obsolete entries, the copy keeps only texts still present in the
    // listed directories, with new ones added by lupdate.
    lupdate.start(QStringLiteral(QEL2_LUPDATE),
                  {"-I", "src", "-locations", "none", "-no-obsolete", "-source-language", "uk",
                   "-target-language", "en", "src/config", "src/link", "src/widgets", "src/editors",
                   "src/connect", "src/app", "-ts", copy});
    // Two minutes at most, so a hang fails the test instead of blocking the run.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    QString problem;
    const QList<Message> messages = readTs(copy, &problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    // Guards against a run that found no sources, where the loop below would pass on nothing.
    ASSERT_GT(messages.size(), 300);
    for (const Message& m : messages) {
        const std::string where = (m.context + ": " + m.source).toStdString();
        // A type such as unfinished is what lupdate gives a text that has no translation yet.
        EXPECT_TRUE(m.type.isEmpty()) << m.type.toStdString() << " — " << where;
        for (const QString& t : m.translations) {
            EXPECT_FALSE(t.trimmed().isEmpty()) << where;
            EXPECT_EQ(placeholders(t), placeholders(m.source)) << where << " → " << t.toStdString();
        }
    }
}

} // namespace
