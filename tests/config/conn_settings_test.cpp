#include "config/abonent_book.h"
#include "config/cp1251.h"
#include "config/profile.h"
#include "config/rd_wr_ini.h"
#include "support/file_bytes.h"
#include "support/odd_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace
{

class ConnSettingsFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("qel_conn.ini");
    ConnSettingsState state;

    void read() { ReadConnSettings(state, path); }
    bool write(QString* error = nullptr) { return WriteConnSettings(state, path, error); }
};

Abonent makeAbonent(const char* name, std::array<quint8, 4> ip, qint32 port = 50000)
{
    Abonent a;
    SetAbonentName(a, name);
    a.ip_adr = ip;
    a.port = port;
    return a;
}

} // namespace

TEST_F(ConnSettingsFile, MissingFileGivesTheDefaults)
{
    read();
    const ConnSettings& s = state.cur;
    EXPECT_EQ(s.Conn_Prz, LinkKind::Serial);
    EXPECT_EQ(s.COMPort, 1);
    EXPECT_EQ(s.Rate, 9600);
    EXPECT_EQ(s.Repeat, 1);
    EXPECT_EQ(s.TimeOut, 100);
    EXPECT_EQ(s.WaitTime, 2);
    EXPECT_EQ(s.book, AbonentBook{});
    EXPECT_EQ(s.EthRepeat, 10);
    EXPECT_TRUE(s.VerifyWrites);
    EXPECT_EQ(s.SearchInterfaces, QStringList());
    EXPECT_EQ(state.saved, s);
    EXPECT_FALSE(QFileInfo::exists(path)) << "reading never creates the file";
}

TEST_F(ConnSettingsFile, FreshFileWithOneAbonentComesOutByteForByte)
{
    read();
    state.cur.Conn_Prz = LinkKind::Ethernet;
    state.cur.book.users_num = 1;
    state.cur.book.abonents[0] = makeAbonent("Stand 1", {192, 168, 1, 100});
    // Force the serial group to count as changed, with the values it already has.
    state.saved.COMPort = 0;
    ASSERT_TRUE(write());
    EXPECT_EQ(FileBytes(path), QByteArray("[CURR_PAR]\r\nConn_Prz=1\r\n"
                                          "[DIR_CONN_PAR]\r\nCOMPort=1\r\nRate=9600\r\nRepeat=1\r\n"
                                          "TimeOut=100\r\nWaitTime=2\r\n"
                                          "[ETHERNET_CONN_PAR]\r\nRepeat=10\r\n"
                                          "[ABONENTS_CURR_PAR]\r\nusers_num=1\r\nuser_index=0\r\n"
                                          "sort_prz=0\r\n"
                                          "[ETHERNET_ABONENT_1]\r\nuser_name=Stand 1\r\n"
                                          "ip_adr=1677830336\r\nport=50000\r\n"));
    ConnSettingsState again;
    ReadConnSettings(again, path);
    EXPECT_EQ(again.cur, state.cur);
}

TEST_F(ConnSettingsFile, WritesOnlyWhatChanged)
{
    const QByteArray original =
        "[CURR_PAR]\r\nConn_Prz=0\r\n; operator's note\r\n[FOREIGN]\r\nx=1\r\n";
    PutFile(path, original);
    read();
    // Nothing changed: the file is not even opened, so a path that cannot be written passes.
    QFile::remove(path);
    ASSERT_TRUE(write());
    EXPECT_FALSE(QFileInfo::exists(path));
    PutFile(path, original);

    state.cur.Conn_Prz = LinkKind::Ethernet;
    ASSERT_TRUE(write());
    EXPECT_EQ(FileBytes(path), QByteArray("[CURR_PAR]\r\nConn_Prz=1\r\n; operator's note\r\n"
                                          "[FOREIGN]\r\nx=1\r\n"));

    state.cur.book.users_num = 1;
    state.cur.book.abonents[0] = makeAbonent("A", {10, 0, 0, 200});
    ASSERT_TRUE(write());
    const QByteArray bytes = FileBytes(path);
    EXPECT_FALSE(bytes.contains("DIR_CONN_PAR"));
    EXPECT_TRUE(bytes.contains("[ETHERNET_CONN_PAR]\r\nRepeat=10\r\n"));
    EXPECT_TRUE(bytes.contains("ip_adr=-939524086\r\n"));
}

// The program group lives in [QEL2_SERV] and is written only when it changed; its other keys,
// the other sections and the operator's lines stay as they were.
TEST_F(ConnSettingsFile, ProgramGroupRoundTripsInItsOwnSection)
{
    const QByteArray original = "[CURR_PAR]\r\nConn_Prz=0\r\n"
                                "[QEL2_SERV]\r\n; kept\r\nLanguage=uk\r\n"
                                "[FOREIGN]\r\nx=1\r\n";
    PutFile(path, original);
    read();
    state.cur.Conn_Prz = LinkKind::Ethernet;
    ASSERT_TRUE(write());
    EXPECT_EQ(FileBytes(path), QByteArray(original).replace("Conn_Prz=0", "Conn_Prz=1"))
        << "an unchanged program group is not written";

    state.cur.VerifyWrites = false;
    state.cur.SearchInterfaces = {"eth0", "enp3s0"};
    ASSERT_TRUE(write());
    EXPECT_EQ(FileBytes(path), QByteArray("[CURR_PAR]\r\nConn_Prz=1\r\n"
                                          "[QEL2_SERV]\r\n; kept\r\nLanguage=uk\r\n"
                                          "VerifyWrites=0\r\nSearchInterfaces=eth0,enp3s0\r\n"
                                          "[FOREIGN]\r\nx=1\r\n"));
    ConnSettingsState again;
    ReadConnSettings(again, path);
    EXPECT_EQ(again.cur, state.cur);

    // Back to every interface and verification on: the keys are replaced in place.
    state.cur.VerifyWrites = true;
    state.cur.SearchInterfaces.clear();
    ASSERT_TRUE(write());
    EXPECT_TRUE(FileBytes(path).contains("VerifyWrites=1\r\nSearchInterfaces=\r\n[FOREIGN]"));
    ReadConnSettings(again, path);
    EXPECT_EQ(again.cur, state.cur);
}

TEST_F(ConnSettingsFile, ProgramGroupOddValues)
{
    struct Case {
        QByteArray lines;
        bool verify;
        QStringList interfaces;
    };
    const Case cases[] = {
        {"VerifyWrites=0\r\n", false, {}},
        {"VerifyWrites=2\r\n", true, {}},
        {"VerifyWrites=off\r\n", true, {}}, // not a number: the default
        {"verifywrites = 0 \r\n", false, {}},
        {"SearchInterfaces= eth0 , ,wlan0,\r\n", true, {"eth0", "wlan0"}},
        {"SearchInterfaces=,\r\n", true, {}},
        // A lone CR inside the value reads as the blank a write makes of it.
        {"SearchInterfaces=eth0\rwlan0,\rlo\r\n", true, {"eth0 wlan0", "lo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.constData());
        PutFile(path, "[QEL2_SERV]\r\n" + c.lines);
        read();
        EXPECT_EQ(state.cur.VerifyWrites, c.verify);
        EXPECT_EQ(state.cur.SearchInterfaces, c.interfaces);
        // Written back with the group changed, it reads the same.
        state.cur.VerifyWrites = !state.cur.VerifyWrites;
        ASSERT_TRUE(write());
        ConnSettingsState again;
        ReadConnSettings(again, path);
        EXPECT_EQ(again.cur, state.cur);
    }
}

TEST_F(ConnSettingsFile, ShrunkBookLeavesOldSectionsWhichAreNotReadBack)
{
    read();
    state.cur.book.users_num = 5;
    for (int i = 0; i < 5; ++i)
        state.cur.book.abonents[size_t(i)] = makeAbonent("N", {1, 2, 3, quint8(i)});
    ASSERT_TRUE(write());
    state.cur.book.users_num = 3;
    state.cur.book.abonents[3] = Abonent{};
    state.cur.book.abonents[4] = Abonent{};
    ASSERT_TRUE(write());
    EXPECT_TRUE(FileBytes(path).contains("[ETHERNET_ABONENT_5]"));
    ConnSettingsState again;
    ReadConnSettings(again, path);
    EXPECT_EQ(again.cur.book.users_num, 3);
    EXPECT_EQ(again.cur.book, state.cur.book);
}

TEST_F(ConnSettingsFile, OddValuesReadWithDefaultsAndCuts)
{
    const QByteArray longName(60, 'n');
    PutFile(path,
            "[DIR_CONN_PAR]\nCOMPort=257\nRate=junk\nRepeat=-1\nTimeOut=99999999999\n"
            "WaitTime=0x10\n"
            "[ETHERNET_CONN_PAR]\nRepeat=3\n"
            "[ABONENTS_CURR_PAR]\nusers_num=3\nuser_index=250\nsort_prz=1\n"
            "[ETHERNET_ABONENT_1]\nuser_name=" +
                longName +
                "\nip_adr=1677830336\nport=7\n"
                "[ETHERNET_ABONENT_3]\nuser_name=\xcf\xf0\xe8\xeb\xe0\xe4\n"); // no final newline
    read();
    const ConnSettings& s = state.cur;
    EXPECT_EQ(s.COMPort, 1);   // 257 cut to its low byte
    EXPECT_EQ(s.Rate, 9600);   // not a number: default
    EXPECT_EQ(s.Repeat, 255);  // -1 cut to its low byte
    EXPECT_EQ(s.TimeOut, 100); // beyond 32 bits: default
    EXPECT_EQ(s.WaitTime, 16);
    EXPECT_EQ(s.EthRepeat, 10); // never read from the file
    EXPECT_EQ(s.book.users_num, 3);
    EXPECT_EQ(AbonentName(s.book.abonents[0]), QString(49, 'n'));
    EXPECT_EQ(s.book.abonents[0].user_name[49], 0);
    EXPECT_EQ(s.book.abonents[0].ip_adr, (std::array<quint8, 4>{192, 168, 1, 100}));
    EXPECT_EQ(s.book.abonents[0].port, 7);
    // The missing section 2 gives an empty, zero-address abonent on the default port.
    EXPECT_EQ(AbonentName(s.book.abonents[1]), QString());
    EXPECT_EQ(s.book.abonents[1].ip_adr, (std::array<quint8, 4>{0, 0, 0, 0}));
    EXPECT_EQ(s.book.abonents[1].port, 50000);
    EXPECT_EQ(AbonentName(s.book.abonents[2]), QStringLiteral("Прилад"));
    // user_index 250 points outside the used records: there is no current abonent.
    EXPECT_EQ(s.book.user_index, 250);
    EXPECT_EQ(CurrentAbonent(s), nullptr);
}

// An abonent name read from the file is what the writer writes back unchanged (control
// characters become blanks, the name is cut to 49 bytes, blanks at its ends are dropped),
// so a read, a write and a read again give the same settings and a second write the same
// file.
TEST_F(ConnSettingsFile, AbonentNameReadFromTheFileRoundTripsExactly)
{
    struct Case {
        QByteArray value; // after "user_name=", up to the line's CRLF
        QByteArray name;  // the name after the first read
    };
    const QByteArray letters(48, 'n');
    const Case cases[] = {
        {QByteArray("x\t\0", 3), "x"},
        {letters + " tail", letters}, // the cut ends in a blank
        {"a\rb", "a b"},
        {"ab\r\r", "ab"},
        {"\x01\x1F lead", "lead"},
        {letters + "\tz", letters},
        {letters + "yz", letters + 'y'},
        {"\xcf\xf0\xe8\xeb\xe0\xe4 %1", "\xcf\xf0\xe8\xeb\xe0\xe4 %1"},
    };
    // Every group counts as changed, so that each write writes the whole file.
    const auto writeAll = [this] {
        state.saved = ConnSettings{};
        return write();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        PutFile(path, "[ABONENTS_CURR_PAR]\r\nusers_num=1\r\n"
                      "[ETHERNET_ABONENT_1]\r\nuser_name=" +
                          c.value + "\r\nip_adr=1677830336\r\n");
        read();
        const ConnSettings first = state.cur;
        Abonent want = makeAbonent(c.name.constData(), {192, 168, 1, 100});
        EXPECT_EQ(first.book.abonents[0], want);

        ASSERT_TRUE(writeAll());
        const QByteArray written = FileBytes(path);
        read();
        EXPECT_EQ(state.cur, first) << "the settings, byte for byte";
        ASSERT_TRUE(writeAll());
        EXPECT_EQ(FileBytes(path), written);
    }
}

TEST_F(ConnSettingsFile, HugeAbonentCountIsCutToTheBook)
{
    for (const char* value : {"255", "-1", "1000"}) {
        QByteArray file =
            QByteArray("[ABONENTS_CURR_PAR]\r\nusers_num=") + value + "\r\nuser_index=199\r\n";
        for (int i = 1; i <= 260; ++i)
            file += "[ETHERNET_ABONENT_" + QByteArray::number(i) + "]\r\nuser_name=n" +
                    QByteArray::number(i) + "\r\n";
        PutFile(path, file);
        read();
        const int expected = std::min(200, int(quint8(QByteArray(value).toInt())));
        EXPECT_EQ(state.cur.book.users_num, expected) << value;
        if (expected > 199) {
            ASSERT_NE(CurrentAbonent(state.cur), nullptr);
            EXPECT_EQ(AbonentName(*CurrentAbonent(state.cur)), QStringLiteral("n200"));
        }
    }
}

TEST_F(ConnSettingsFile, BinaryJunkReadsAsDefaults)
{
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 7919) & 0xFF);
    PutFile(path, junk);
    read();
    EXPECT_EQ(state.cur.COMPort, 1);
    EXPECT_EQ(state.cur.book.users_num, 0);
}

TEST_F(ConnSettingsFile, FailedWriteKeepsFileAndSavedCopyStale)
{
    // The INI "directory" is a regular file, so the settings file can be written by nobody.
    const QString blocked = dir.filePath("INI");
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const QString badPath = blocked + "/qel_conn.ini";
    ReadConnSettings(state, badPath);
    state.cur.Conn_Prz = LinkKind::Ethernet;
    QString error;
    EXPECT_FALSE(WriteConnSettings(state, badPath, &error));
    EXPECT_TRUE(error.startsWith("Не вдалося записати " + QDir::toNativeSeparators(badPath)))
        << error.toStdString();
    EXPECT_EQ(error.section('\n', 1),
              "не вдалося створити " + badPath + ".lock: " + blocked + " не є каталогом");
    EXPECT_EQ(state.saved.Conn_Prz, LinkKind::Serial)
        << "the saved copy stays stale so the next write retries";

    // Once the directory can be written, the same state writes.
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir(dir.path()).mkdir("INI"));
    EXPECT_TRUE(WriteConnSettings(state, badPath, &error));
    EXPECT_EQ(state.saved, state.cur);
}

// A settings path that cannot be read gives the defaults, and the next write refuses to
// replace it, since what it holds would be lost. The largest file that is read is read and,
// with a value of the same length changed, written again.
TEST_F(ConnSettingsFile, UnreadableFileReadsAsDefaultsAndIsNotReplaced)
{
    const OddPaths odd("[CURR_PAR]\r\nConn_Prz=1\r\n");
    for (const OddPath& c : odd.rows()) {
        SCOPED_TRACE(c.what);
        const QFileInfo before(c.path);
        const QByteArray bytes = before.isFile() ? FileBytes(c.path) : QByteArray();
        ReadConnSettings(state, c.path);
        const bool readable = c.reason.isEmpty();
        EXPECT_EQ(state.cur.Conn_Prz, readable ? LinkKind::Ethernet : LinkKind::Serial);
        EXPECT_EQ(state.cur.COMPort, 1);
        EXPECT_EQ(state.cur.EthRepeat, 10);

        state.cur.Conn_Prz = readable ? LinkKind::Serial : LinkKind::Ethernet;
        QString error;
        EXPECT_EQ(WriteConnSettings(state, c.path, &error), readable);
        if (readable) {
            QByteArray changed = bytes;
            changed.replace("Conn_Prz=1", "Conn_Prz=0");
            EXPECT_EQ(FileBytes(c.path), changed);
        } else {
            EXPECT_EQ(error.section('\n', 0, 0), UnableToWriteText(c.path));
            EXPECT_EQ(error.section('\n', 1), c.reason);
            EXPECT_EQ(QFileInfo(c.path).isFile(), before.isFile());
            if (before.isFile()) {
                EXPECT_EQ(FileBytes(c.path), bytes);
            }
        }
    }
}

// A lock file held by another program: the write waits for it, then fails with the path and
// the lock, leaves the file and the saved copy, and succeeds once the lock is free.
TEST_F(ConnSettingsFile, AWriteWithoutTheLockChangesNothing)
{
    read();
    state.cur.WaitTime = 9;
    ASSERT_TRUE(write());
    const QByteArray before = FileBytes(path);
    const ConnSettings saved = state.saved;

    state.cur.TimeOut = 300;
    QLockFile other(path + ".lock");
    ASSERT_TRUE(other.tryLock());
    QString error;
    EXPECT_FALSE(write(&error));
    EXPECT_EQ(error.section('\n', 0, 0), UnableToWriteText(path));
    EXPECT_TRUE(error.section('\n', 1).contains(path + ".lock")) << error.toStdString();
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(state.saved, saved);

    other.unlock();
    ASSERT_TRUE(write(&error)) << error.toStdString();
    ConnSettingsState again;
    ReadConnSettings(again, path);
    EXPECT_EQ(again.cur.TimeOut, 300);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"qel_conn.ini"})
        << "neither the lock file nor a temporary file is left";
}

namespace
{

// A book from its used entries, each a name and the last octet of 10.0.0.x.
struct Entry {
    const char* name;
    quint8 host;
};
AbonentBook bookOf(std::initializer_list<Entry> entries, int userIndex = 0, int sortPrz = 0)
{
    AbonentBook b;
    for (const Entry& e : entries)
        b.abonents[b.users_num++] = makeAbonent(e.name, {10, 0, 0, e.host});
    b.user_index = quint8(userIndex);
    b.sort_prz = quint8(sortPrz);
    return b;
}

// A book as a line of text, so that a failed comparison reads plainly.
std::string describe(const AbonentBook& b)
{
    QString out;
    for (int i = 0; i < b.users_num; ++i)
        out += AbonentName(b.abonents[size_t(i)]) +
               QStringLiteral("@%1 ").arg(b.abonents[size_t(i)].ip_adr[3]);
    return QStringLiteral("%1| index %2 | sort %3")
        .arg(out)
        .arg(b.user_index)
        .arg(b.sort_prz)
        .toStdString();
}

} // namespace

// The merge of the file's book with this instance's changes since it read the book.
TEST(MergeAbonentBooks, AppliesOnlyThisInstancesChangesByAddress)
{
    struct Case {
        const char* what;
        AbonentBook file, read, mine, merged;
    };
    const Case cases[] = {
        {"each added one: the file's stays, mine follows", bookOf({{"A", 1}, {"C", 3}}),
         bookOf({{"A", 1}}), bookOf({{"A", 1}, {"B", 2}}, 1),
         bookOf({{"A", 1}, {"C", 3}, {"B", 2}}, 2)},
        {"mine renamed one in place", bookOf({{"A", 1}, {"B", 2}, {"C", 3}}),
         bookOf({{"A", 1}, {"B", 2}}), bookOf({{"A", 1}, {"B2", 2}}, 1),
         bookOf({{"A", 1}, {"B2", 2}, {"C", 3}}, 1)},
        {"mine deleted one the file still has", bookOf({{"A", 1}, {"B", 2}, {"C", 3}}, 2),
         bookOf({{"A", 1}, {"B", 2}}, 1), bookOf({{"A", 1}}), bookOf({{"A", 1}, {"C", 3}}, 0)},
        {"the other deleted one mine left alone: it stays deleted", bookOf({{"A", 1}}),
         bookOf({{"A", 1}, {"B", 2}}), bookOf({{"A", 1}, {"B", 2}, {"D", 4}}),
         bookOf({{"A", 1}, {"D", 4}})},
        {"the other renamed one mine left alone: the new name stays", bookOf({{"A", 1}, {"Bx", 2}}),
         bookOf({{"A", 1}, {"B", 2}}), bookOf({{"A", 1}, {"B", 2}, {"D", 4}}, 1),
         bookOf({{"A", 1}, {"Bx", 2}, {"D", 4}}, 1)},
        {"both renamed the same entry: mine wins", bookOf({{"Ax", 1}}), bookOf({{"A", 1}}),
         bookOf({{"Am", 1}}), bookOf({{"Am", 1}})},
        {"mine moved an entry to a new address", bookOf({{"A", 1}, {"C", 3}}), bookOf({{"A", 1}}),
         bookOf({{"A", 5}}), bookOf({{"C", 3}, {"A", 5}}, 1)},
        {"two entries share an address and mine deleted one",
         bookOf({{"A", 1}, {"B", 1}, {"C", 3}}), bookOf({{"A", 1}, {"B", 1}}), bookOf({{"A", 1}}),
         bookOf({{"A", 1}, {"C", 3}})},
        {"mine chose none: the file's choice follows its entry",
         bookOf({{"C", 3}, {"B", 2}, {"A", 1}}, 2), bookOf({{"A", 1}, {"B", 2}}, 1),
         bookOf({{"A", 1}}, 7), bookOf({{"C", 3}, {"A", 1}}, 1)},
        {"mine chose none and deleted the file's choice: none is chosen",
         bookOf({{"C", 3}, {"A", 1}, {"B", 2}}, 2), bookOf({{"A", 1}, {"B", 2}}, 1),
         bookOf({{"A", 1}}, 7), bookOf({{"C", 3}, {"A", 1}}, 2)},
        {"the chosen entry renamed by the other is found by its address",
         bookOf({{"Ax", 1}, {"B", 2}}), bookOf({{"A", 1}}), bookOf({{"A", 1}, {"D", 4}}, 0),
         bookOf({{"Ax", 1}, {"B", 2}, {"D", 4}}, 0)},
        {"mine changed the order only: the file's order and mine's sort",
         bookOf({{"A", 1}, {"B", 2}, {"C", 3}}, 0, 0), bookOf({{"A", 1}, {"B", 2}}, 0, 0),
         bookOf({{"B", 2}, {"A", 1}}, 0, 1), bookOf({{"A", 1}, {"B", 2}, {"C", 3}}, 1, 1)},
        {"the other changed the sort", bookOf({{"A", 1}}, 0, 1), bookOf({{"A", 1}}),
         bookOf({{"A", 1}, {"D", 4}}), bookOf({{"A", 1}, {"D", 4}}, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AbonentBook merged = MergeAbonentBooks(c.file, c.read, c.mine);
        EXPECT_EQ(describe(merged), describe(c.merged));
        EXPECT_TRUE(merged == c.merged) << "the unused records are empty";
    }
}

// A full book in the file takes no more entries; mine's choice, left out, gives way to the
// file's.
TEST(MergeAbonentBooks, StopsAtTheBooksSize)
{
    AbonentBook file;
    for (int i = 0; i < kMaxAbonents; ++i)
        file.abonents[size_t(i)] = makeAbonent("F", {10, 1, quint8(i), 0});
    file.users_num = kMaxAbonents;
    file.user_index = 150;
    const AbonentBook read = bookOf({{"A", 1}});
    const AbonentBook mine = bookOf({{"A", 1}, {"N", 2}}, 1);
    const AbonentBook merged = MergeAbonentBooks(file, read, mine);
    EXPECT_EQ(merged.users_num, kMaxAbonents);
    EXPECT_TRUE(merged.abonents == file.abonents);
    EXPECT_EQ(merged.user_index, 150);
}

// Two instances share the settings file: A and B read it, each changes something, A writes,
// then B writes. The file then holds both changes, and a later instance reads them.
TEST_F(ConnSettingsFile, TwoWritersKeepEachOthersChanges)
{
    struct Case {
        const char* what;
        std::function<void(ConnSettings&)> changeA, changeB;
        std::function<void(const ConnSettings&)> check;
    };
    const auto rename = [](AbonentBook& b, int i, const char* name) {
        SetAbonentName(b.abonents[size_t(i)], name);
    };
    const Case cases[] = {
        {"each a serial key", [](ConnSettings& s) { s.WaitTime = 5; },
         [](ConnSettings& s) { s.TimeOut = 300; },
         [](const ConnSettings& s) {
             EXPECT_EQ(s.WaitTime, 5);
             EXPECT_EQ(s.TimeOut, 300);
         }},
        {"the same serial key: the later write wins", [](ConnSettings& s) { s.WaitTime = 5; },
         [](ConnSettings& s) { s.WaitTime = 7; },
         [](const ConnSettings& s) { EXPECT_EQ(s.WaitTime, 7); }},
        {"a serial key and an abonent", [](ConnSettings& s) { s.Rate = 19200; },
         [](ConnSettings& s) {
             s.book.abonents[2] = makeAbonent("B", {10, 0, 0, 9});
             s.book.users_num = 3;
         },
         [](const ConnSettings& s) {
             EXPECT_EQ(s.Rate, 19200);
             EXPECT_EQ(s.book.users_num, 3);
         }},
        {"each a program key", [](ConnSettings& s) { s.VerifyWrites = false; },
         [](ConnSettings& s) { s.SearchInterfaces = QStringList{"eth0"}; },
         [](const ConnSettings& s) {
             EXPECT_FALSE(s.VerifyWrites);
             EXPECT_EQ(s.SearchInterfaces, QStringList{"eth0"});
         }},
        {"each added an abonent",
         [](ConnSettings& s) {
             s.book.abonents[2] = makeAbonent("A", {10, 0, 0, 8});
             s.book.users_num = 3;
         },
         [](ConnSettings& s) {
             s.book.abonents[2] = makeAbonent("B", {10, 0, 0, 9});
             s.book.users_num = 3;
             s.book.user_index = 2;
         },
         [](const ConnSettings& s) {
             EXPECT_EQ(describe(s.book),
                       describe(bookOf({{"One", 1}, {"Two", 2}, {"A", 8}, {"B", 9}}, 3)));
         }},
        {"one renamed an abonent, the other deleted another",
         [&](ConnSettings& s) { rename(s.book, 0, "First"); },
         [](ConnSettings& s) {
             s.book.user_index = 1;
             DeleteCurrentAbonent(s.book);
         },
         [](const ConnSettings& s) {
             EXPECT_EQ(describe(s.book), describe(bookOf({{"First", 1}}, 0)));
         }},
        {"both renamed the same abonent: the later write wins",
         [&](ConnSettings& s) { rename(s.book, 1, "ByA"); },
         [&](ConnSettings& s) { rename(s.book, 1, "ByB"); },
         [](const ConnSettings& s) {
             EXPECT_EQ(describe(s.book), describe(bookOf({{"One", 1}, {"ByB", 2}})));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        ConnSettingsState start;
        ReadConnSettings(start, path);
        start.cur.book = bookOf({{"One", 1}, {"Two", 2}});
        ASSERT_TRUE(WriteConnSettings(start, path));

        ConnSettingsState a;
        ConnSettingsState b;
        ReadConnSettings(a, path);
        ReadConnSettings(b, path);
        c.changeA(a.cur);
        c.changeB(b.cur);
        QString error;
        ASSERT_TRUE(WriteConnSettings(a, path, &error)) << error.toStdString();
        ASSERT_TRUE(WriteConnSettings(b, path, &error)) << error.toStdString();
        EXPECT_EQ(b.saved, b.cur) << "the saved copy is this instance's settings";

        ConnSettingsState later;
        ReadConnSettings(later, path);
        c.check(later.cur);
    }
}

TEST(ConnSettingsAddresses, SignedLittleEndianIntegers)
{
    struct Case {
        std::array<quint8, 4> ip;
        qint32 value;
    };
    for (const Case& c : {Case{{192, 168, 1, 100}, 1677830336}, Case{{10, 0, 0, 200}, -939524086},
                          Case{{255, 255, 255, 255}, -1}, Case{{0, 0, 0, 0}, 0}}) {
        EXPECT_EQ(AddressToInt(c.ip), c.value);
        EXPECT_EQ(IntToAddress(c.value), c.ip);
    }
}
