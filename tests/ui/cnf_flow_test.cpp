#include "config/cnf_file.h"
#include "config/operator.h"
#include "config/program.h"
#include "support/file_bytes.h"
#include "support/odd_paths.h"
#include "support/scripted_operator.h"
#include "support/ui/scripted_dialogs.h"
#include "support/unprivileged.h"
#include "widgets/cnf_flows.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// A program directory of its own with an empty CONFIG directory.
class CnfFlow : public ::testing::Test
{
protected:
    // Holds the program directory for one test. CONFIG sits under it and is created in SetUp,
    // because QTemporaryDir makes only the top directory.
    QTemporaryDir tmp;
    // Copies the global program values when the fixture is built, before SetUp repoints configDir.
    // TearDown puts them back so later tests see the original directory.
    const ProgramValues saved = Program();
    // Collects every message and notice the flows show, and answers questions from a queue filled
    // by op.answer in order.
    ScriptedOperator op;
    // Keeps each file dialog request in requests and answers them in turn from the queue filled by
    // dialogs.answer.
    ScriptedDialogs dialogs;
    // A fixed clock, so generated names are known. Seconds are dropped, so 2023-04-28 10:28:59
    // yields the suffix _230428_1028.
    const QDateTime now{QDate(2023, 4, 28), QTime(10, 28, 59)};

    void SetUp() override
    {
        Program().configDir = tmp.path() + "/CONFIG";
        // The ASSERT in SetUp stops the test before its body if CONFIG cannot be created, since
        // every path below lies inside it.
        ASSERT_TRUE(QDir().mkpath(ConfigDirPath()));
    }
    void TearDown() override { Program() = saved; }

    // Joins with a plain '/' and no cleaning, so "v1.2/mine" stays nested under CONFIG.
    static QString cfgPath(const QString& name) { return ConfigDirPath() + '/' + name; }
    // Lists plain files only, sorted by name. The v1.2 subdirectory never appears, and the result
    // compares directly with a sorted expected list.
    QStringList configFiles() const
    {
        QStringList names;
        QDir d(ConfigDirPath());
        for (const QFileInfo& fi : d.entryInfoList(QDir::Files, QDir::Name))
            names << fi.fileName();
        return names;
    }
};

// Content of files that exist before a save, so the test can prove a file was left untouched.
constexpr char kOld[] = "old";

// A record with port 502 on the first port. A read-back can then be compared with a fresh call to
// this function.
DeviceConfig record()
{
    DeviceConfig c;
    MakeEmptyConfig(c);
    c.ports[0].port = 502;
    return c;
}

// First line of the replace question. It is given a bare file name, not a path.
QString question(const QString& name)
{
    return QStringLiteral("Файл %1 вже є.").arg(name);
}

} // namespace

// One scheme on either link: the device name when it has one, else its MAC, else the version
// of a new record; then the date and the time to the minute.
TEST_F(CnfFlow, GeneratedNameIsTheDeviceThenDateAndTime)
{
    struct Case {
        const char* what;
        QString name;
        std::array<quint8, 6> mac;
        QString expected;
    };
    // Formatted as uppercase hex pairs joined by '-', as the third case shows.
    const std::array<quint8, 6> mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xE5};
    // A blank name counts as no name. An all-zero MAC counts as none, which falls back to the
    // version name. Only characters that no file name may carry become '_', so ".." is kept.
    const Case cases[] = {
        {"the name", "Котельня 2", mac, "Котельня 2_230428_1028.cnf"},
        {"a name no file may carry as it is", "../Щит:2*", mac, ".._Щит_2__230428_1028.cnf"},
        {"no name: the MAC", "", mac, "00-1A-2B-3C-4D-E5_230428_1028.cnf"},
        {"a blank name: the MAC", "   ", mac, "00-1A-2B-3C-4D-E5_230428_1028.cnf"},
        {"neither: the version", "", {}, "qel_2_39_230428_1028.cnf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceConfig cfg = record();
        SetBoxName(cfg, c.name);
        cfg.Mac_addres = c.mac;
        EXPECT_EQ(GeneratedCnfName(cfg, now), cfgPath(c.expected));
    }
    // Fields are zero-padded to two digits: 2009-01-02 03:04:05 gives 090102_0304.
    DeviceConfig cfg = record();
    EXPECT_EQ(GeneratedCnfName(cfg, QDateTime(QDate(2009, 1, 2), QTime(3, 4, 5))),
              cfgPath("qel_2_39_090102_0304.cnf"));
}

TEST_F(CnfFlow, SaveNamingLoop)
{
    // The full path of the generated name. The questions column names only its file name,
    // qel_2_39_230428_1028.cnf.
    const QString gen = GeneratedCnfName(record(), now);
    struct Case {
        const char* what;
        QStringList existing;  // files in CONFIG before the save
        QString proposed;      // empty: the generated name
        QStringList dialog;    // answers; "<offered>" confirms the offered name
        QList<bool> replies;   // answers to the replace question
        QStringList questions; // file names the replace question names
        QStringList offers;    // names the dialog offered, in order
        QString written;       // file that gets the record; empty: none
    };
    // A dialog answer meaning "accept the name the dialog offered".
    const QString off = ScriptedDialogs::offered();
    // Traced through the rows: after "Ні" the dialog reopens offering the same name. Choosing that
    // name again writes without asking. A "/./" spelling counts as a new name and is asked about.
    // ".cnf" is added only when the file name itself has no suffix.
    const Case cases[] = {
        {"new generated name", {}, {}, {off}, {}, {}, {gen}, gen},
        {"generated name exists, replace",
         {gen},
         {},
         {off},
         {true},
         {"qel_2_39_230428_1028.cnf"},
         {gen},
         gen},
        {"\"Ні\", then the same name again writes without asking",
         {gen},
         {},
         {off, off},
         {false},
         {"qel_2_39_230428_1028.cnf"},
         {gen, gen},
         gen},
        {"\"Ні\", then another existing name asks about that one",
         {gen, cfgPath("other.cnf")},
         {},
         {off, cfgPath("other.cnf")},
         {false, true},
         {"qel_2_39_230428_1028.cnf", "other.cnf"},
         {gen, gen},
         cfgPath("other.cnf")},
        {"\"Ні\" twice, then the second name unchanged",
         {gen, cfgPath("other.cnf")},
         {},
         {off, cfgPath("other.cnf"), off},
         {false, false},
         {"qel_2_39_230428_1028.cnf", "other.cnf"},
         {gen, gen, cfgPath("other.cnf")},
         cfgPath("other.cnf")},
        {"\"Ні\", then a new name",
         {gen},
         {},
         {off, cfgPath("fresh.cnf")},
         {false},
         {"qel_2_39_230428_1028.cnf"},
         {gen, gen},
         cfgPath("fresh.cnf")},
        {"\"Ні\", then cancel",
         {gen},
         {},
         {off, {}},
         {false},
         {"qel_2_39_230428_1028.cnf"},
         {gen, gen},
         {}},
        {"cancel", {}, {}, {{}}, {}, {}, {gen}, {}},
        {"the same file spelled otherwise is another name",
         {gen},
         {},
         {off, ConfigDirPath() + "/./qel_2_39_230428_1028.cnf"},
         {false, true},
         {"qel_2_39_230428_1028.cnf", "qel_2_39_230428_1028.cnf"},
         {gen, gen},
         ConfigDirPath() + "/./qel_2_39_230428_1028.cnf"},
        {"no extension, new: .cnf added",
         {},
         {},
         {cfgPath("mine")},
         {},
         {},
         {gen},
         cfgPath("mine.cnf")},
        {"no extension, .cnf version exists",
         {cfgPath("mine.cnf")},
         {},
         {cfgPath("mine")},
         {true},
         {"mine.cnf"},
         {gen},
         cfgPath("mine.cnf")},
        {"no extension, exists as typed",
         {cfgPath("mine")},
         {},
         {cfgPath("mine")},
         {true},
         {"mine"},
         {gen},
         cfgPath("mine")},
        {"another extension is kept",
         {},
         {},
         {cfgPath("notes.txt")},
         {},
         {},
         {gen},
         cfgPath("notes.txt")},
        {"a dot in the directory is no extension",
         {},
         {},
         {cfgPath("v1.2/mine")},
         {},
         {},
         {gen},
         cfgPath("v1.2/mine.cnf")},
        {"proposed name",
         {},
         cfgPath("Stand 1_240305_h14.cnf"),
         {off},
         {},
         {},
         {cfgPath("Stand 1_240305_h14.cnf")},
         cfgPath("Stand 1_240305_h14.cnf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CONFIG is rebuilt for each case so files from earlier cases do not count. The v1.2
        // subdirectory is needed by the dot-in-directory case.
        QDir(ConfigDirPath()).removeRecursively();
        QDir().mkpath(ConfigDirPath() + "/v1.2");
        for (const QString& f : c.existing)
            PutFile(f, kOld);
        // Both queues and both logs start empty for each case, so counts and order belong to this
        // save alone.
        op.asked.clear();
        dialogs.requests.clear();
        for (bool r : c.replies)
            op.answer({r});
        for (const QString& a : c.dialog)
            dialogs.answer({a});

        const SaveOutcome saved = SaveConfigFile(record(), dialogs, c.proposed, now);

        // The name each dialog was opened with, in order.
        QStringList offers;
        for (const FileDialogRequest& r : dialogs.requests)
            offers << r.fileName;
        EXPECT_EQ(offers, c.offers);

        // The expected messages: one replace question per name asked about, then, after a write,
        // one notice naming the bare file name.
        QList<AskedMessage> want;
        for (const QString& q : c.questions)
            want.append({MsgKind::Question, question(q), "Ви бажаєте замінити існуючий файл?"});
        if (!c.written.isEmpty())
            want.append({MsgKind::Notice, "Параметри конфігурації",
                         "збережені в файлі " + QFileInfo(c.written).fileName()});
        // An ASSERT rather than an EXPECT, so the indexed loop below never reads past either list.
        ASSERT_EQ(op.asked.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            EXPECT_EQ(op.asked[i].kind, want[i].kind) << i;
            EXPECT_EQ(op.asked[i].line1, want[i].line1) << i;
            EXPECT_EQ(op.asked[i].line2, want[i].line2) << i;
        }

        // These rows expect only Saved or Cancelled. An empty written column means the flow ended
        // without writing.
        EXPECT_EQ(saved, c.written.isEmpty() ? SaveOutcome::Cancelled : SaveOutcome::Saved);
        if (!c.written.isEmpty()) {
            // Reading the file back proves it holds the record and not the old content.
            DeviceConfig back;
            ReadCnfFile(c.written, back);
            EXPECT_EQ(back, record());
        }
        // Every other file is untouched and nothing else appeared.
        for (const QString& f : c.existing) {
            // Canonical paths make the "/./" spelling match the file it names, so only the
            // overwritten file is skipped. An empty written path has an empty canonical path, so
            // when nothing was written every existing file is checked.
            if (QFileInfo(f).canonicalFilePath() != QFileInfo(c.written).canonicalFilePath()) {
                EXPECT_EQ(FileBytes(f), kOld) << f.toStdString();
            }
        }
        QStringList wantFiles;
        // Only files directly in CONFIG are expected in the listing. The write into v1.2 does not
        // appear there. removeDuplicates covers a written file that already existed.
        for (const QString& f : c.existing + QStringList{c.written}) {
            if (!f.isEmpty() && QFileInfo(f).absolutePath() == ConfigDirPath())
                wantFiles << QFileInfo(f).fileName();
        }
        wantFiles.removeDuplicates();
        wantFiles.sort();
        EXPECT_EQ(configFiles(), wantFiles);
    }
}

TEST_F(CnfFlow, SaveDialogIsAskedWithTitleDirectoryAndFilters)
{
    // The dialog cancels, so only its request is examined.
    dialogs.answer({{}});
    SaveConfigFile(record(), dialogs, {}, now);
    ASSERT_EQ(dialogs.requests.size(), 1);
    const FileDialogRequest& r = dialogs.requests[0];
    EXPECT_EQ(r.title, QStringLiteral("Вибір файлу для запису параметрів конфігурації"));
    EXPECT_EQ(r.dir, ConfigDirPath());
    EXPECT_EQ(r.filters, QStringList({"Файли конфігурації (*.cnf)", "Усі файли (*.*)"}));
    EXPECT_EQ(r.filterIndex, 0);
    // Cancelling shows no message at all.
    EXPECT_TRUE(op.asked.isEmpty());
}

TEST_F(CnfFlow, FailedSaveShowsTheErrorAndNoNotice)
{
    // The parent directory "missing" does not exist, so the write must fail.
    const QString p = cfgPath("missing/dev.cnf");
    dialogs.answer({p});
    EXPECT_EQ(SaveConfigFile(record(), dialogs, {}, now), SaveOutcome::Failed);
    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].kind, MsgKind::Error);
    EXPECT_EQ(op.asked[0].line1, "Не вдалося записати " + QDir::toNativeSeparators(p));
    // The system's reason text varies, so only its presence is checked.
    EXPECT_FALSE(op.asked[0].line2.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p));

    // Replacing a directory is refused the same way, after the replace question.
    op.asked.clear();
    // The target exists, so the replace question comes first, and "Так" is queued for it. Writing
    // over a directory then fails, and the directory survives.
    QDir().mkpath(cfgPath("adir"));
    dialogs.answer({cfgPath("adir")});
    op.answer({true});
    EXPECT_EQ(SaveConfigFile(record(), dialogs, {}, now), SaveOutcome::Failed);
    ASSERT_EQ(op.asked.size(), 2);
    EXPECT_EQ(op.asked[0].line1, question("adir"));
    EXPECT_EQ(op.asked[1].kind, MsgKind::Error);
    EXPECT_EQ(op.asked[1].line1,
              "Не вдалося записати " + QDir::toNativeSeparators(cfgPath("adir")));
    EXPECT_TRUE(QFileInfo(cfgPath("adir")).isDir());
}

TEST_F(CnfFlow, OpenAcceptsOnlyAReadableFileOfTheSupportedVersion)
{
    // Reason given for a file with no configuration sections.
    const QString kNoSections = QStringLiteral("немає жодного розділу файлу конфігурації");
    struct Case {
        const char* what;
        QByteArray file; // written to CONFIG/pick.cnf; the dialog cancels when null
        bool accepted;
        quint8 boxVers;
        QString path = {};   // chosen instead of pick.cnf when given
        QString reason = {}; // why the chosen file cannot be read; empty when it can
    };
    // box_vers=295 fits a byte as 295 - 256 = 39. A missing key leaves 39. Version 40 is read into
    // the record but refused with a notice, not an error. The gone.cnf path is never created.
    QList<Case> cases = {
        {"cancel", QByteArray(), false, 0},
        {"version 39", "[COMMON_PAR]\r\nbox_vers=39\r\n", true, 39},
        {"295 is 39 in a byte", "[COMMON_PAR]\r\nbox_vers=295\r\n", true, 39},
        {"no version key", "[COMMON_PAR]\r\nbox_name=x\r\n", true, 39},
        // Files that are no configuration files are refused, never opened as defaults.
        {"empty file", "", false, 39, {}, kNoSections},
        {"not an INI file",
         QByteArray("\x7F"
                    "ELF\0\0\x01\x02",
                    8),
         false,
         39,
         {},
         kNoSections},
        {"version 40", "[COMMON_PAR]\r\nbox_vers=40\r\n", false, 40},
        {"gone before it was read", "", false, 39, cfgPath("gone.cnf"), "файлу немає"},
    };
    // Unreadable paths are refused with an error instead of opening as a record of defaults.
    const OddPaths odd("[COMMON_PAR]\r\nbox_vers=39\r\n");
    // An odd path is accepted exactly when its reason is empty. Because the path is set, the loop
    // itself writes nothing for it.
    for (const OddPath& o : odd.rows())
        cases.append({o.what, "", o.reason.isEmpty(), 39, o.path, o.reason});
    const QString pick = cfgPath("pick.cnf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        op.asked.clear();
        dialogs.requests.clear();
        // A null file means the dialog cancels. Content is written only to pick.cnf, never to a
        // given path.
        const QString p = c.path.isEmpty() ? pick : c.path;
        if (c.file.isNull()) {
            dialogs.answer({{}});
        } else {
            if (c.path.isEmpty())
                PutFile(p, c.file);
            dialogs.answer({p});
        }
        DeviceConfig cfg;
        EXPECT_EQ(OpenConfigFile(cfg, dialogs), c.accepted);

        // Opening offers no prefilled name, unlike saving.
        ASSERT_EQ(dialogs.requests.size(), 1);
        const FileDialogRequest& r = dialogs.requests[0];
        EXPECT_EQ(r.title, QStringLiteral("Вибір файлу з параметрами конфігурації"));
        EXPECT_EQ(r.dir, ConfigDirPath());
        EXPECT_EQ(r.filters, CnfFileFilters());
        EXPECT_EQ(r.filterIndex, 0);
        EXPECT_TRUE(r.fileName.isEmpty());

        // A cancel leaves the record as default-built and shows nothing.
        if (c.file.isNull()) {
            EXPECT_TRUE(op.asked.isEmpty());
            EXPECT_EQ(cfg, DeviceConfig{});
            continue;
        }
        // The version is checked even when the file is refused, since the record keeps what was
        // read.
        EXPECT_EQ(cfg.box_vers, c.boxVers);
        if (c.accepted) {
            EXPECT_TRUE(op.asked.isEmpty());
        } else if (!c.reason.isEmpty()) {
            ASSERT_EQ(op.asked.size(), 1);
            EXPECT_EQ(op.asked[0].kind, MsgKind::Error);
            EXPECT_EQ(op.asked[0].line1, "Не вдалося прочитати " + QDir::toNativeSeparators(p));
            EXPECT_EQ(op.asked[0].line2, c.reason);
        } else {
            ASSERT_EQ(op.asked.size(), 1);
            EXPECT_EQ(op.asked[0].kind, MsgKind::Notice);
            EXPECT_EQ(op.asked[0].line1, QStringLiteral("Файл pick.cnf не є файлом конфігурації"));
            EXPECT_EQ(op.asked[0].line2, QStringLiteral("пристрою QEL_2 версією 39"));
        }
    }
}

TEST(DeviceNameToFileName, ForbiddenAndControlCharactersBecomeUnderscores)
{
    EXPECT_EQ(FileNameFromDeviceName(QStringLiteral("a/b\\c:d*e?f\"g<h>i|j")),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
    // Tab, LF, CR, DEL and U+0001 each become '_', giving three trailing underscores.
    EXPECT_EQ(FileNameFromDeviceName(QStringLiteral("x\ty\nz\r") + QChar(0x7F) + QChar(1)),
              QStringLiteral("x_y_z___"));
    // Dots survive, but every separator is replaced, so the result is one file name.
    EXPECT_EQ(FileNameFromDeviceName(QStringLiteral("../../etc/passwd")),
              QStringLiteral(".._.._etc_passwd"));
    // Cyrillic letters, "№", spaces and parentheses are kept as they are.
    EXPECT_EQ(FileNameFromDeviceName(QStringLiteral("Стенд №1 (кімн. 2)")),
              QStringLiteral("Стенд №1 (кімн. 2)"));
}

// A .cnf this user may not read is refused with its path and the system's reason, not opened
// as a record of defaults. Root reads any file, so the case runs as nobody.
TEST_F(CnfFlow, OpenRefusesAFileThatMayNotBeRead)
{
    RUN_UNPRIVILEGED();
    const QString p = cfgPath("locked.cnf");
    PutFile(p, "[COMMON_PAR]\r\nbox_vers=39\r\n");
    // Only write permission is left for the owner, so reading fails for a user without privileges.
    ASSERT_TRUE(QFile::setPermissions(p, QFile::WriteOwner));
    dialogs.answer({p});
    DeviceConfig cfg;
    EXPECT_FALSE(OpenConfigFile(cfg, dialogs));
    ASSERT_EQ(op.asked.size(), 1);
    EXPECT_EQ(op.asked[0].kind, MsgKind::Error);
    EXPECT_EQ(op.asked[0].line1, "Не вдалося прочитати " + QDir::toNativeSeparators(p));
    // The reason comes from the system, so only its presence is checked.
    EXPECT_FALSE(op.asked[0].line2.isEmpty()) << "the reason";
}

// A file that is opened but holds what could not be read as it stands, values out of range,
// or UTF-8 text: one notice says so, line by line, and the file is still opened, so that the
// operator can correct it.
TEST_F(CnfFlow, OpeningAFileTellsWhatWasNotReadAsItStands)
{
    struct Case {
        const char* what;
        QByteArray file;
        QStringList lines; // empty: no notice
    };
    // port=70000 wraps to 16 bits: 70000 - 65536 = 4464. The range lines name the port number and
    // field, and one closing line says such values are not written to the device. ip_prz=255 is
    // valid and gives no notice.
    const Case cases[] = {
        {"clean", "[COMMON_PAR]\r\nbox_vers=39\r\n", {}},
        {"out of range and too large",
         "[ETHERNEN_PORT_1]\r\nregim=200\r\nport=70000\r\n[COM_PORT_2]\r\ntimeout=1000\r\n",
         {"[ETHERNEN_PORT_1] port=70000: прочитано як 4464",
          "Порт 1: робочий режим: 200 — поза допустимим діапазоном",
          "Порт 2: таймаут: 1000 — поза допустимим діапазоном",
          "Значення поза допустимим діапазоном у пристрій не записуються."}},
        {"UTF-8",
         "[COMMON_PAR]\r\nbox_name=Щит\r\n",
         {"текст у кодуванні UTF-8; збереження запише файл у Windows-1251"}},
        // "Not chosen" is a value a file may hold: the serial link then leaves the device's own.
        {"address assignment not chosen", "[ETHERNEN_CONN_PAR]\r\nip_prz=255\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only notices are cleared. Every open here asks nothing, so asked stays empty across all
        // cases.
        op.notices.clear();
        // The same file is rewritten for each case.
        const QString p = cfgPath("odd.cnf");
        PutFile(p, c.file);
        dialogs.answer({p});
        DeviceConfig cfg;
        EXPECT_TRUE(OpenConfigFile(cfg, dialogs));
        EXPECT_TRUE(op.asked.isEmpty());
        if (c.lines.isEmpty()) {
            EXPECT_TRUE(op.notices.isEmpty());
            continue;
        }
        ASSERT_EQ(op.notices.size(), 1);
        // The title names only the file name, not its path.
        EXPECT_EQ(op.notices[0].title, "Під час читання файлу odd.cnf:");
        EXPECT_EQ(op.notices[0].lines, c.lines);
    }
}
