/*
 * Checks the configuration file reader and writer against each other and against exact bytes: a
 * new file must equal kExample, every field of fullRecord must survive a write and a read, and a
 * rewrite must keep foreign keys, sections, comments and line order. Each case writes its input
 * with PutFile into the fixture's temporary directory, runs ReadCnfFile or WriteCnfFile, and
 * compares records with fileDefaults as the baseline for whatever a file does not give. Failing
 * reads must reset the record to those defaults and return the path text plus a reason. Failing
 * writes must leave the old file byte for byte and no stray file beside it.
 */
#include "config/cnf_file.h"
#include "config/cp1251.h"
#include "config/profile.h"

#include "support/file_bytes.h"
#include "support/odd_paths.h"
#include "support/qt_printers.h"
#include "support/unprivileged.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Each case gets its own temporary directory, removed with the fixture, and one file path inside
// it.
class CnfFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // dir is declared before path because members are built in declaration order, and path asks
    // dir for its location.
    QString path = dir.filePath("dev.cnf");

    // The result of ReadCnfFile is dropped, so a refused file gives back whatever the reader left
    // in the record; later cases show that is fileDefaults.
    DeviceConfig readBytes(const QByteArray& bytes)
    {
        PutFile(path, bytes);
        DeviceConfig c;
        ReadCnfFile(path, c);
        return c;
    }
};

// What a file without any key reads as: the empty configuration, but with port 2 enabled.
DeviceConfig fileDefaults()
{
    DeviceConfig c;
    MakeEmptyConfig(c);
    // MakeEmptyConfig writes is_port2=0 (see kExample), yet a file without the key reads as 1, so
    // the defaults of a file differ from the empty record in this one field.
    c.is_port2 = 1;
    return c;
}

// A record with a distinct value in every field, the awkward ones included.
DeviceConfig fullRecord()
{
    DeviceConfig c;
    c.box_vers = 39;
    c.Mac_addres = {0x00, 0x1A, 0xB2, 0x0F, 0xFF, 0x80};
    SetBoxName(c, QStringLiteral("Стенд №1 ЇЄҐ abcdefg")); // exactly 20 characters
    c.is_port2 = 1;
    c.net = {{192, 168, 1, 200}, {192, 168, 1, 254}, {255, 255, 255, 128}, 1};
    c.ports[0] = {1, 502, {10, 0, 0, 255}, 65535, 230400, {2, 1, 7}, 255};
    c.ports[1] = {3, 65535, {172, 16, 200, 129}, 1, 300, {3, 4, 8}, 0};
    return c;
}

const char kExample[] = "[COMMON_PAR]\r\n"
                        "box_vers=39\r\n"
                        "Mac_addres[0]=0\r\n"
                        "Mac_addres[1]=0\r\n"
                        "Mac_addres[2]=0\r\n"
                        "Mac_addres[3]=0\r\n"
                        "Mac_addres[4]=0\r\n"
                        "Mac_addres[5]=0\r\n"
                        "box_name=\r\n"
                        "is_port2=0\r\n"
                        "[ETHERNEN_CONN_PAR]\r\n"
                        "ip_prz=0\r\n"
                        "ip_adr=-939415360\r\n"
                        "net_mask=16777215\r\n"
                        "gateway=0\r\n"
                        "[ETHERNEN_PORT_1]\r\n"
                        "regim=0\r\n"
                        "port=0\r\n"
                        "remote_ip_adr=0\r\n"
                        "remote_port=0\r\n"
                        "[COM_PORT_1]\r\n"
                        "rate=9600\r\n"
                        "port_sett[0]=1\r\n"
                        "port_sett[1]=4\r\n"
                        "port_sett[2]=8\r\n"
                        "timeout=1\r\n"
                        "[ETHERNEN_PORT_2]\r\n"
                        "regim=0\r\n"
                        "port=0\r\n"
                        "remote_ip_adr=0\r\n"
                        "remote_port=0\r\n"
                        "[COM_PORT_2]\r\n"
                        "rate=9600\r\n"
                        "port_sett[0]=1\r\n"
                        "port_sett[1]=4\r\n"
                        "port_sett[2]=8\r\n"
                        "timeout=1\r\n";

} // namespace

TEST_F(CnfFile, NewFileIsTheExampleByteForByte)
{
    DeviceConfig c;
    MakeEmptyConfig(c);
    // MakeEmptyConfig leaves ip_prz at 255 (the expected file further down shows ip_prz=255), so
    // it is set to 0 here to match kExample.
    c.net.ip_prz = 0;
    c.net.ip_adr = {192, 168, 1, 200};
    c.net.net_mask = {255, 255, 255, 0};
    QString error;
    // The error text is filled only on failure; it is streamed so that a failed assertion shows
    // the reason.
    ASSERT_TRUE(WriteCnfFile(c, path, &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(path), QByteArray(kExample));

    DeviceConfig back;
    ReadCnfFile(path, back);
    EXPECT_EQ(back, c);
}

TEST_F(CnfFile, EveryFieldSurvivesAWriteAndARead)
{
    const DeviceConfig c = fullRecord();
    // The 20 characters take one Windows-1251 byte each, so the name fills every byte of the field
    // and the round trip covers its full width.
    ASSERT_EQ(BoxNameBytes(c).size(), 20);
    ASSERT_TRUE(WriteCnfFile(c, path));
    DeviceConfig back;
    ReadCnfFile(path, back);
    EXPECT_EQ(back, c);
    // Even when the name uses all 20 bytes, the read leaves box_name_end at zero.
    EXPECT_EQ(back.box_name_end, 0);
    // The name is written as Windows-1251 bytes, not as UTF-8.
    EXPECT_TRUE(FileBytes(path).contains("box_name=" + toCp1251(BoxName(c)) + "\r\n"));
}

// The note on what the source could not read is one comment line after [COMMON_PAR]'s keys:
// written once however often it is set, kept by a write that says nothing of it, dropped by a
// write of a whole record; other comments stay, and the reader passes over it.
TEST_F(CnfFile, TheNoteLineFollowsTheWrites)
{
    // The exact line the writer adds: a ';' comment with a QEL2 prefix and the note text in
    // Windows-1251.
    const QByteArray note = "; QEL2: " + toCp1251(SerialUnreadNoteText()) + "\r\n";
    const QByteArray own = "; checked on the stand\r\n";
    // The file starts with only the section header and a hand-written comment, so the first write
    // has to add every key around them.
    PutFile(path, QByteArray("[COMMON_PAR]\r\n") + own);
    const DeviceConfig c = fullRecord();
    struct Step {
        CnfNote note;
        bool noted;
    };
    // Setting the note twice still leaves one line; Keep holds it; Clear drops it; Keep after
    // Clear does not bring it back; setting it again adds it once more.
    const Step steps[] = {{CnfNote::SerialUnread, true}, {CnfNote::SerialUnread, true},
                          {CnfNote::Keep, true},         {CnfNote::Clear, false},
                          {CnfNote::Keep, false},        {CnfNote::SerialUnread, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.note));
        ASSERT_TRUE(WriteCnfFile(c, path, nullptr, step.note));
        const QByteArray bytes = FileBytes(path);
        EXPECT_EQ(bytes.count(note), step.noted ? 1 : 0) << bytes.toStdString();
        if (step.noted) {
            // is_port2 is the last key the writer puts in [COMMON_PAR], so the note follows it
            // directly.
            EXPECT_TRUE(bytes.contains("is_port2=1\r\n" + note)) << bytes.toStdString();
        }
        EXPECT_EQ(bytes.count(own), 1);
        DeviceConfig back;
        CnfReadNotes notes;
        ASSERT_TRUE(ReadCnfFile(path, back, nullptr, &notes));
        EXPECT_EQ(back, c);
        // No value is noted, which shows the reader passes over the note line and the hand-written
        // comment.
        EXPECT_TRUE(notes.values.isEmpty());
    }
}

// Each case gives the file's text and a function that changes the file defaults into the record
// the read must give; an empty function means nothing in the file was taken.
TEST_F(CnfFile, ReadingRulesAndCuts)
{
    struct Case {
        const char* file;
        std::function<void(DeviceConfig&)> expect; // applied to the defaults of a file
    };
    // 180 'x' followed by 20 'y', 200 bytes in all; only the first 20 are kept, so the name is all
    // 'x'.
    const auto name200 = "[COMMON_PAR]\nbox_name=" + QByteArray(180, 'x') + QByteArray(20, 'y');
    // Numbers are read as signed 32-bit values, decimal or 0x hex, and then cut to the field's
    // width. For example, box_vers=-1 becomes 255 and ip_prz=257 keeps its low byte, 1. A value
    // with trailing junk ("40abc"), an empty value or a word leaves the default. is_port2 takes
    // only 0, and any other value leaves 1. Section and key names match without regard to case,
    // and blanks around keys and values are dropped.
    const Case cases[] = {
        {"", [](DeviceConfig&) {}},
        {"[COMMON_PAR]\nbox_vers=295\n", [](DeviceConfig&) {}},
        {"[COMMON_PAR]\nbox_vers=40\n", [](DeviceConfig& e) { e.box_vers = 40; }},
        {"[COMMON_PAR]\nbox_vers=-1\n", [](DeviceConfig& e) { e.box_vers = 255; }},
        {"[COMMON_PAR]\nbox_vers=0x1F\n", [](DeviceConfig& e) { e.box_vers = 31; }},
        {"[COMMON_PAR]\nbox_vers=abc\n", [](DeviceConfig&) {}},
        {"[COMMON_PAR]\nbox_vers=\n", [](DeviceConfig&) {}},
        {"[COMMON_PAR]\nbox_vers=40abc\n", [](DeviceConfig&) {}},
        {"[common_par]\r\n  BOX_VERS = 40  \r\n", [](DeviceConfig& e) { e.box_vers = 40; }},
        {"[COMMON_PAR]\nMac_addres[0]=256\nMac_addres[5]=0xAB\n",
         [](DeviceConfig& e) { e.Mac_addres[5] = 0xAB; }},
        {"[COMMON_PAR]\nis_port2=5\n", [](DeviceConfig&) {}},
        {"[COMMON_PAR]\nis_port2=-1\n", [](DeviceConfig&) {}},
        {"[COMMON_PAR]\nis_port2=abc\n", [](DeviceConfig&) {}},
        {"[COMMON_PAR]\nis_port2=0\n", [](DeviceConfig& e) { e.is_port2 = 0; }},
        {"[COMMON_PAR]\nbox_name=Stand 1\n",
         [](DeviceConfig& e) { SetBoxNameBytes(e, "Stand 1"); }},
        {name200.constData(), [](DeviceConfig& e) { SetBoxNameBytes(e, QByteArray(20, 'x')); }},
        {"[ETHERNEN_CONN_PAR]\nip_adr=-939415360\n",
         [](DeviceConfig& e) {
             // -939415360 is 0xC801A8C0 as unsigned; taking the lowest byte first gives 192, 168,
             // 1, 200. 3355552000 in the next case is above 2147483647 and is not taken, although
             // it differs by only 64.
             e.net.ip_adr = {192, 168, 1, 200};
         }},
        {"[ETHERNEN_CONN_PAR]\nip_adr=3355552000\n", [](DeviceConfig&) {}},
        {"[ETHERNEN_CONN_PAR]\nip_adr=0x1F\n",
         [](DeviceConfig& e) {
             // Hex is accepted, and 0x1F is 31, which lands in the lowest byte and so becomes the
             // first octet.
             e.net.ip_adr = {31, 0, 0, 0};
         }},
        {"[ETHERNEN_CONN_PAR]\nip_adr=-1\n",
         [](DeviceConfig& e) {
             // -1 has every bit set, so every octet is 255.
             e.net.ip_adr = {255, 255, 255, 255};
         }},
        {"[ETHERNEN_CONN_PAR]\nip_adr=abc\n", [](DeviceConfig&) {}},
        {"[ETHERNEN_CONN_PAR]\nip_prz=0\nnet_mask=16777215\ngateway=16885952\n",
         [](DeviceConfig& e) {
             e.net.ip_prz = 0;
             e.net.net_mask = {255, 255, 255, 0};
             e.net.gateway = {192, 168, 1, 1};
         }},
        {"[ETHERNEN_CONN_PAR]\nip_prz=257\n", [](DeviceConfig& e) { e.net.ip_prz = 1; }},
        {"[ETHERNEN_PORT_1]\nport=70000\nremote_port=-1\n",
         [](DeviceConfig& e) {
             // 70000 keeps its low 16 bits, 70000 - 65536 = 4464, and -1 becomes 65535.
             e.ports[0].port = 4464;
             e.ports[0].remote_port = 65535;
         }},
        {"[ETHERNEN_PORT_2]\nregim=3\nremote_ip_adr=16885952\n",
         [](DeviceConfig& e) {
             // regim 3 is taken as it stands; no range check applies on reading.
             e.ports[1].regim = 3;
             e.ports[1].remote_ip_adr = {192, 168, 1, 1};
         }},
        {"[COM_PORT_1]\nrate=-1\ntimeout=256\n",
         [](DeviceConfig& e) {
             // -1 fills the whole rate field, and timeout keeps 256, unlike the 8-bit fields that
             // are cut above.
             e.ports[0].rate = 0xFFFFFFFFu;
             e.ports[0].timeout = 256;
         }},
        {"[COM_PORT_2]\nrate=abc\n port_sett[1] = 2 \nport_sett[2]=263\n",
         [](DeviceConfig& e) {
             // rate=abc leaves 9600; the blanks around " port_sett[1] = 2 " are dropped; 263 keeps
             // its low byte, 263 - 256 = 7; port_sett[0] keeps its default of 1.
             e.ports[1].port_sett = {1, 2, 7};
         }},
        // The first of two sections of one name is the only one read.
        {"[COMMON_PAR]\nbox_vers=40\n[COMMON_PAR]\nbox_vers=41\nis_port2=0\n",
         [](DeviceConfig& e) { e.box_vers = 40; }},
        // A key outside its section does not count.
        {"box_vers=40\n[ETHERNEN_PORT_1]\nbox_vers=41\n", [](DeviceConfig&) {}},
    };
    // Each case starts from a fresh copy of the defaults, so the changes made by one case never
    // carry into the next.
    for (const Case& c : cases) {
        DeviceConfig want = fileDefaults();
        c.expect(want);
        EXPECT_EQ(readBytes(c.file), want) << c.file;
    }
}

// Files that are no configuration files are refused, and the record holds the defaults.
TEST_F(CnfFile, JunkFilesAreRefused)
{
    // A fixed seed gives the same 64 KiB of junk on every run.
    QRandomGenerator gen(1251);
    QByteArray junk(64 * 1024, '\0');
    for (char& b : junk)
        b = char(gen.bounded(256));
    // The second file is exactly kMaxIniFileSize bytes, so at the limit it is still read and is
    // refused only because it has no sections.
    for (const QByteArray& file : {junk, QByteArray(kMaxIniFileSize, '\xFF')}) {
        PutFile(path, file);
        DeviceConfig c = fullRecord();
        QString error;
        EXPECT_FALSE(ReadCnfFile(path, c, &error));
        // The first line of the error names the path; section('\n', 1) takes everything after it,
        // which is the reason.
        EXPECT_EQ(error.section('\n', 1), "немає жодного розділу файлу конфігурації");
        // The record held fullRecord before the read, so this shows a refused read resets every
        // field instead of leaving old values.
        EXPECT_EQ(c, fileDefaults());
    }
}

// A path that cannot be read gives the defaults and says why; the record is zero-filled
// first, so nothing of what it held is left. The largest file that is read still is.
TEST_F(CnfFile, UnreadablePathGivesTheDefaultsAndTheReason)
{
    // Each odd path holds a file with this content; a row with an empty reason must read and give
    // box_name "big".
    const OddPaths odd("[COMMON_PAR]\r\nbox_name=big\r\n");
    QList<OddPath> cases = odd.rows();
    // A path with no file behind it, which must be refused with its own reason.
    cases.append({"no file", dir.filePath("missing.cnf"), "файлу немає"});
    for (const OddPath& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceConfig cfg = fullRecord();
        QString error;
        const bool read = ReadCnfFile(c.path, cfg, &error);
        DeviceConfig want = fileDefaults();
        // An empty reason marks a path that must read, so only the name from the content changes
        // the defaults.
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(read) << error.toStdString();
            SetBoxNameBytes(want, "big");
        } else {
            EXPECT_FALSE(read);
            // The error is the path text, a newline, and then the reason, with nothing else.
            EXPECT_EQ(error, UnableToReadText(c.path) + '\n' + c.reason);
        }
        EXPECT_EQ(cfg, want);
    }
}

TEST_F(CnfFile, HugeFileReadsAndKeepsItsForeignPartOnWrite)
{
    // Foreign entries in front of the configuration, up to a little below the size limit.
    QByteArray foreign = "[NOTES]\r\n";
    // Foreign keys fill the file to within 4096 bytes of the limit, which leaves room for the
    // configuration appended after them.
    for (int i = 0; foreign.size() < kMaxIniFileSize - 4096; ++i)
        foreign += "note" + QByteArray::number(i) + "=some text that is not ours at all\r\n";
    ASSERT_TRUE(WriteCnfFile(fullRecord(), path));
    // The foreign part goes in front, so the reader must find its sections far into a file close
    // to the limit.
    PutFile(path, foreign + FileBytes(path));

    DeviceConfig c;
    ReadCnfFile(path, c);
    EXPECT_EQ(c, fullRecord());

    DeviceConfig changed = c;
    changed.ports[1].rate = 9600;
    ASSERT_TRUE(WriteCnfFile(changed, path));
    const QByteArray after = FileBytes(path);
    // The rewrite changes only a value inside our sections, so the foreign prefix must stay byte
    // for byte.
    EXPECT_TRUE(after.startsWith(foreign));
    ReadCnfFile(path, c);
    EXPECT_EQ(c, changed);
}

TEST_F(CnfFile, ExistingFileKeepsForeignKeysAndSections)
{
    // A hand-made file with a leading comment, a foreign section, our section in lower case with
    // an upper-case key and a foreign key, a section with LF line ends, and a trailing foreign
    // section.
    PutFile(path, "; made by hand\r\n"
                  "[FOREIGN]\r\n"
                  "a=1\r\n"
                  "\r\n"
                  "[common_par]\r\n"
                  "BOX_VERS=12\r\n"
                  "owner=Petro\r\n"
                  "is_port2=1\r\n"
                  "\r\n"
                  "[COM_PORT_2]\n"
                  "timeout=9\n"
                  "[TAIL]\r\n"
                  "b=2\r\n");
    DeviceConfig c;
    MakeEmptyConfig(c);
    c.ports[1].timeout = 7;
    ASSERT_TRUE(WriteCnfFile(c, path));

    // Keys that already exist are rewritten in place with the writer's spelling, while the section
    // header keeps its case. The foreign key and the blank lines stay. Missing keys of a section
    // follow its last key line, and sections the file lacked are appended at the end in the
    // writer's order. The LF lines are rewritten as CRLF.
    EXPECT_EQ(FileBytes(path), QByteArray("; made by hand\r\n"
                                          "[FOREIGN]\r\n"
                                          "a=1\r\n"
                                          "\r\n"
                                          "[common_par]\r\n"
                                          "box_vers=39\r\n"
                                          "owner=Petro\r\n"
                                          "is_port2=0\r\n"
                                          "Mac_addres[0]=0\r\n"
                                          "Mac_addres[1]=0\r\n"
                                          "Mac_addres[2]=0\r\n"
                                          "Mac_addres[3]=0\r\n"
                                          "Mac_addres[4]=0\r\n"
                                          "Mac_addres[5]=0\r\n"
                                          "box_name=\r\n"
                                          "\r\n"
                                          "[COM_PORT_2]\r\n"
                                          "timeout=7\r\n"
                                          "rate=9600\r\n"
                                          "port_sett[0]=1\r\n"
                                          "port_sett[1]=4\r\n"
                                          "port_sett[2]=8\r\n"
                                          "[TAIL]\r\n"
                                          "b=2\r\n"
                                          "[ETHERNEN_CONN_PAR]\r\n"
                                          "ip_prz=255\r\n"
                                          "ip_adr=0\r\n"
                                          "net_mask=0\r\n"
                                          "gateway=0\r\n"
                                          "[ETHERNEN_PORT_1]\r\n"
                                          "regim=0\r\n"
                                          "port=0\r\n"
                                          "remote_ip_adr=0\r\n"
                                          "remote_port=0\r\n"
                                          "[COM_PORT_1]\r\n"
                                          "rate=9600\r\n"
                                          "port_sett[0]=1\r\n"
                                          "port_sett[1]=4\r\n"
                                          "port_sett[2]=8\r\n"
                                          "timeout=1\r\n"
                                          "[ETHERNEN_PORT_2]\r\n"
                                          "regim=0\r\n"
                                          "port=0\r\n"
                                          "remote_ip_adr=0\r\n"
                                          "remote_port=0\r\n"));
    DeviceConfig back;
    ReadCnfFile(path, back);
    EXPECT_EQ(back, c);
}

// A name read from a file is what the writer writes back unchanged: control characters
// become blanks, the name is cut to its 20 bytes, and blanks at its ends are dropped, so a
// read, a write and a read again give the same record, and writing it again the same file.
TEST_F(CnfFile, NameReadFromAFileRoundTripsExactly)
{
    struct Case {
        QByteArray value; // after "box_name=", up to the line's CRLF
        QByteArray name;  // box_name after the first read
    };
    // For example, 19 letters, a blank and "tail" are cut to 20 bytes, and the trailing blank is
    // then dropped, leaving 19; likewise 18 letters and two tabs become 18 letters and two blanks,
    // which are dropped. Control bytes at the front become blanks and are also dropped, and
    // nothing after a NUL is kept.
    const Case cases[] = {
        {QByteArray("x\t\0", 3), "x"},
        {"abcdefghijklmnopqrs tail", "abcdefghijklmnopqrs"}, // the cut ends in a blank
        {"a\rb", "a b"},
        {"ab\r\r", "ab"},
        {"\x01\x1F lead", "lead"},
        {QByteArray("a\0b", 3), "a"},
        {"abcdefghijklmnopqr\t\tz", "abcdefghijklmnopqr"},
        {QByteArray(20, 'x') + "yz", QByteArray(20, 'x')},
        {"\xcf\xf0\xe8\xeb\xe0\xe4 \x7F", "\xcf\xf0\xe8\xeb\xe0\xe4 \x7F"},
        {"\r\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const DeviceConfig first = readBytes("[COMMON_PAR]\r\nbox_name=" + c.value + "\r\n");
        DeviceConfig want = fileDefaults();
        SetBoxNameBytes(want, c.name);
        EXPECT_EQ(first, want);
        // The raw name bytes are compared as well as the records, so a failure shows the name
        // exactly.
        EXPECT_EQ(BoxNameBytes(first), c.name);

        ASSERT_TRUE(WriteCnfFile(first, path));
        const QByteArray written = FileBytes(path);
        DeviceConfig second;
        ASSERT_TRUE(ReadCnfFile(path, second));
        // A second read of the written file must give the very same record.
        EXPECT_EQ(second, first) << "the record, byte for byte";
        ASSERT_TRUE(WriteCnfFile(second, path));
        // Writing that record again must give the same bytes, so the rewrite has reached a fixed
        // point.
        EXPECT_EQ(FileBytes(path), written);
    }
}

TEST_F(CnfFile, LineEndsInTheNameCannotAddLines)
{
    DeviceConfig c;
    MakeEmptyConfig(c);
    // A name that holds CR, LF and text shaped like a section header and a key.
    SetBoxNameBytes(c, "ab\r\n[X]\nbox_vers=1");
    ASSERT_TRUE(WriteCnfFile(c, path));
    const QByteArray bytes = FileBytes(path);
    // CR and LF each become a blank, so "\r\n" turns into two blanks, and the file has no more
    // lines than kExample.
    EXPECT_TRUE(bytes.contains("box_name=ab  [X] box_vers=1\r\n"));
    EXPECT_EQ(bytes.count('\n'), QByteArray(kExample).count('\n'));
    DeviceConfig back;
    ReadCnfFile(path, back);
    EXPECT_EQ(BoxNameBytes(back), QByteArray("ab  [X] box_vers=1"));
    // box_vers keeps 39, so the text inside the name was never read as a key.
    EXPECT_EQ(back.box_vers, 39);
}

// Some targets are refused only by permissions, which root ignores: run as nobody.
TEST_F(CnfFile, FailedWriteLeavesTheOldFileAndNamesThePath)
{
    RUN_UNPRIVILEGED();
    const QByteArray old = "[COMMON_PAR]\r\nbox_vers=40\r\nmine=1\r\n";
    struct Case {
        const char* what;
        std::function<QString()> prepare; // returns the path to write
        // True when an old file sits at the path and must be left exactly as it was after the
        // failed write.
        bool hasOldFile;
    };
    const Case cases[] = {
        {"the path is a directory",
         [&] {
             // A directory with something inside stands at the path to write.
             const QString p = dir.filePath("isdir.cnf");
             QDir().mkpath(p + "/inner");
             return p;
         },
         false},
        {"the directory is missing", [&] { return dir.filePath("nowhere/dev.cnf"); }, false},
        {"a file stands where the directory should be",
         [&] {
             PutFile(dir.filePath("plain"), "x");
             return dir.filePath("plain/dev.cnf");
         },
         false},
        {"the directory is read-only",
         [&] {
             const QString d = dir.filePath("ro");
             QDir().mkpath(d);
             const QString p = d + "/dev.cnf";
             PutFile(p, old);
             // The directory refuses new entries, while the old file inside it keeps its own owner
             // write permission.
             QFile::setPermissions(d, QFile::ReadOwner | QFile::ExeOwner);
             return p;
         },
         true},
        {"файл лише для читання",
         [&] {
             const QString p = dir.filePath("rofile.cnf");
             PutFile(p, old);
             QFile::setPermissions(p, QFile::ReadOwner);
             return p;
         },
         true},
        {"the file cannot be read, so its foreign keys would be lost",
         [&] {
             const QString p = dir.filePath("wofile.cnf");
             PutFile(p, old);
             // The file can be written but not read, and the writer needs its content to keep
             // foreign keys, so the write must fail.
             QFile::setPermissions(p, QFile::WriteOwner);
             return p;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = c.prepare();
        QString error;
        EXPECT_FALSE(WriteCnfFile(fullRecord(), p, &error));
        // The first line of the error is exactly the write-failure text for the path, and some
        // reason must follow it.
        EXPECT_EQ(error.section(QLatin1Char('\n'), 0, 0), UnableToWriteText(p));
        EXPECT_FALSE(error.section(QLatin1Char('\n'), 1).isEmpty()) << "a reason follows";
        if (c.hasOldFile) {
            // Read permission is restored so that the old file can be compared.
            QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
            EXPECT_EQ(FileBytes(p), old);
        } else {
            EXPECT_FALSE(QFileInfo(p).isFile());
        }
    }
    // The directory's permissions are restored so that it can be listed here and removed with the
    // fixture.
    QFile::setPermissions(dir.filePath("ro"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only files the cases made themselves may remain; QDir::Files leaves out the isdir.cnf
    // directory, and QDir::Hidden also catches dot-named temporaries.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : left)
        EXPECT_TRUE(f == "plain" || f == "rofile.cnf" || f == "wofile.cnf") << f.toStdString();
}

// The writer never makes a file its own reader would refuse: keys that would take a file
// beyond the size limit are not written, and the old file stays as it was.
TEST_F(CnfFile, WriteThatWouldPassTheSizeLimitLeavesTheFile)
{
    const QByteArray full = PaddedFile("[COMMON_PAR]\r\nbox_vers=40\r\n", kMaxIniFileSize);
    PutFile(path, full);
    QString error;
    // Adding the record's keys would take the file past kMaxIniFileSize, so the writer refuses
    // instead of making a file its own reader would reject.
    EXPECT_FALSE(WriteCnfFile(fullRecord(), path, &error));
    EXPECT_EQ(error.section(QLatin1Char('\n'), 0, 0), UnableToWriteText(path));
    // The reason states the limit in bytes.
    EXPECT_EQ(error.section(QLatin1Char('\n'), 1),
              QStringLiteral("файл став би більшим за %1 байт").arg(kMaxIniFileSize));
    EXPECT_EQ(FileBytes(path), full);
    // The failed write must leave no extra file beside dev.cnf.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dev.cnf"})
        << "no temporary file is left";
}

// Text in another encoding or with other line ends is read as what it says, or refused with
// the reason; never read as a record of defaults.
TEST_F(CnfFile, EncodingsAndLineEnds)
{
    // body is UTF-8 text in the source; each case recodes it or uses it as it stands.
    const QByteArray body = "[COMMON_PAR]\r\nbox_name=Стенд ВІ\r\nis_port2=0\r\n"
                            "[ETHERNEN_PORT_1]\r\nport=4001\r\n";
    // Encodes each UTF-16 code unit as two bytes in the chosen order, optionally led by that
    // order's byte order mark.
    const auto utf16 = [&body](bool bigEndian, bool bom) {
        const QString text = QString::fromUtf8(body);
        QByteArray out = bom ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8);
            const char lo = char(c.unicode() & 0xFF);
            // Big-endian puts the high byte first; little-endian puts the low byte first.
            out += bigEndian ? QByteArray{hi, lo} : QByteArray{lo, hi};
        }
        return out;
    };
    const QByteArray cp1251 = toCp1251(QString::fromUtf8(body));
    QByteArray crOnly = cp1251;
    // Every CRLF becomes a lone CR, the line end used by old Mac text.
    crOnly.replace("\r\n", "\r");
    QByteArray crCrLf = cp1251;
    // Every CRLF becomes CR CR LF, which must still read as one line end per line.
    crCrLf.replace("\r\n", "\r\r\n");
    const QString kUtf16 =
        QStringLiteral("текст у кодуванні UTF-16; файл конфігурації — текст у Windows-1251");
    const QString kNoSections = QStringLiteral("немає жодного розділу файлу конфігурації");
    struct Case {
        const char* what;
        QByteArray file;
        bool utf8;
        QString reason; // empty: read, with the name and switch of body
        QString name = QStringLiteral("Стенд ВІ");
    };
    const Case cases[] = {
        {"Windows-1251", cp1251, false, {}},
        // "ВІ" is C2 B2 in Windows-1251, a valid UTF-8 sequence of a character that is no
        // Cyrillic letter: still Windows-1251.
        {"Windows-1251 that is valid UTF-8 by chance",
         "[COMMON_PAR]\r\nbox_name=\xC2\xB2\r\nis_port2=0\r\n[ETHERNEN_PORT_1]\r\nport=4001\r\n",
         false,
         {},
         QStringLiteral("ВІ")},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + body, true, {}},
        {"UTF-8 Cyrillic", body, true, {}},
        {"UTF-8 with a mark and a character Windows-1251 lacks",
         "\xEF\xBB\xBF[COMMON_PAR]\r\nbox_name=\xE2\x9C\x93 ok\r\nis_port2=0\r\n"
         "[ETHERNEN_PORT_1]\r\nport=4001\r\n",
         true,
         {},
         QStringLiteral("? ok")},
        {"LF", QByteArray(cp1251).replace("\r\n", "\n"), false, {}},
        {"CR only", crOnly, false, {}},
        {"CR CR LF", crCrLf, false, {}},
        {"UTF-16 little-endian with its mark", utf16(false, true), false, kUtf16},
        {"UTF-16 big-endian with its mark", utf16(true, true), false, kUtf16},
        {"UTF-16 without a mark", utf16(false, false), false, kUtf16},
        {"empty", "", false, kNoSections},
        {"no section of ours", "[OTHER]\r\nbox_name=x\r\n", false, kNoSections},
        {"text", "just some words\r\n", false, kNoSections},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(path, c.file);
        DeviceConfig cfg = fullRecord();
        QString error;
        CnfReadNotes notes;
        // notes.utf8 starts as the opposite of the expected value, so a read that never sets it
        // fails the check.
        notes.utf8 = !c.utf8;
        const bool read = ReadCnfFile(path, cfg, &error, &notes);
        DeviceConfig want = fileDefaults();
        // Refused files return false, give the path and the reason, and reset the record to the
        // defaults.
        if (!c.reason.isEmpty()) {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, UnableToReadText(path) + '\n' + c.reason);
            EXPECT_EQ(cfg, want);
            continue;
        }
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(notes.utf8, c.utf8);
        SetBoxName(want, c.name);
        // body sets is_port2=0 and port=4001, so a file that was read must show both.
        want.is_port2 = 0;
        want.ports[0].port = 4001;
        EXPECT_EQ(cfg, want);
    }
}

// A UTF-8 file is written back in Windows-1251, its foreign text too; a UTF-16 file is not
// written into at all, as its text could not be kept.
TEST_F(CnfFile, SavingOverAnotherEncoding)
{
    // UTF-8 with a byte order mark, Cyrillic text in a foreign section, and a Cyrillic name.
    PutFile(path, "\xEF\xBB\xBF[NOTES]\r\nwho=Оператор\r\n[COMMON_PAR]\r\nbox_name=Щит\r\n");
    DeviceConfig cfg;
    CnfReadNotes notes;
    ASSERT_TRUE(ReadCnfFile(path, cfg, nullptr, &notes));
    EXPECT_TRUE(notes.utf8);
    ASSERT_TRUE(WriteCnfFile(cfg, path));
    const QByteArray written = FileBytes(path);
    // The mark is gone and the foreign text is recoded to Windows-1251, not copied as UTF-8.
    EXPECT_TRUE(written.startsWith("[NOTES]\r\nwho=" + toCp1251(QStringLiteral("Оператор"))));
    EXPECT_TRUE(written.contains("box_name=" + toCp1251(QStringLiteral("Щит")) + "\r\n"));
    DeviceConfig back;
    ASSERT_TRUE(ReadCnfFile(path, back, nullptr, &notes));
    // The file the writer made now reads as Windows-1251, so the note is cleared.
    EXPECT_FALSE(notes.utf8);
    EXPECT_EQ(back, cfg);

    static const char kUtf16[] = "\xFF\xFE[\0C\0O\0M\0M\0O\0N\0_\0P\0A\0R\0]\0";
    // sizeof - 1 drops the literal's closing NUL; an explicit length is needed because the text
    // holds NUL bytes that would end a plain C string.
    const QByteArray utf16(kUtf16, sizeof kUtf16 - 1);
    PutFile(path, utf16);
    QString error;
    EXPECT_FALSE(WriteCnfFile(cfg, path, &error));
    EXPECT_EQ(error, UnableToWriteText(path) +
                         "\nтекст у кодуванні UTF-16; файл конфігурації — текст у Windows-1251");
    // The refused write leaves the UTF-16 file untouched.
    EXPECT_EQ(FileBytes(path), utf16);
}

// A value that cannot be taken as the file gives it is noted with what it became; values
// that fit their fields are not, even when no form would accept them.
TEST_F(CnfFile, ValuesThatCannotBeTakenAsTheyStandAreNoted)
{
    struct Case {
        QByteArray lines; // in section [S]
        QByteArray section;
        QByteArray key, text;
        QString became; // empty: no note
    };
    // For example, port 70000 becomes 4464, the low 16 bits. rate=4294967295 is not taken and
    // keeps 9600, while rate=-1 becomes 4294967295 and is noted because the stored value no longer
    // reads as "-1". A 22-byte name is cut to 20 bytes, and ESC becomes a blank. ip_adr=-1 and
    // regim=200 fit their fields as written, so they get no note.
    const Case cases[] = {
        {"port=70000", "ETHERNEN_PORT_1", "port", "70000", "4464"},
        {"remote_port=-1", "ETHERNEN_PORT_2", "remote_port", "-1", "65535"},
        {"ip_adr=99999999999", "ETHERNEN_CONN_PAR", "ip_adr", "99999999999", "0.0.0.0"},
        {"ip_adr=3355552000", "ETHERNEN_CONN_PAR", "ip_adr", "3355552000", "0.0.0.0"},
        {"gateway=abc", "ETHERNEN_CONN_PAR", "gateway", "abc", "0.0.0.0"},
        {"rate=4294967295", "COM_PORT_1", "rate", "4294967295", "9600"},
        {"rate=-1", "COM_PORT_1", "rate", "-1", "4294967295"},
        {"timeout=x", "COM_PORT_2", "timeout", "x", "1"},
        {"box_vers=295", "COMMON_PAR", "box_vers", "295", "39"},
        {"is_port2=5", "COMMON_PAR", "is_port2", "5", "1"},
        {"Mac_addres[3]=256", "COMMON_PAR", "Mac_addres[3]", "256", "0"},
        {"box_name=" + QByteArray(22, 'n'), "COMMON_PAR", "box_name", QByteArray(22, 'n'),
         QString(20, QLatin1Char('n'))},
        {"box_name=a\x1B[1mb", "COMMON_PAR", "box_name", "a\x1B[1mb", "a [1mb"},
        // In range for their fields: no note, though no form takes them.
        {"regim=200", "ETHERNEN_PORT_1", "", "", ""},
        {"timeout=1000", "COM_PORT_1", "", "", ""},
        {"ip_adr=-1", "ETHERNEN_CONN_PAR", "", "", ""},
        {"box_name=Stand 1", "COMMON_PAR", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        const QByteArray section = c.section;
        // The file holds one section with the case's line, so at most one value can be noted.
        PutFile(path, "[" + section + "]\r\n" + c.lines + "\r\n");
        DeviceConfig cfg;
        CnfReadNotes notes;
        ASSERT_TRUE(ReadCnfFile(path, cfg, nullptr, &notes));
        // An empty key marks a case whose value must pass without any note.
        if (c.key.isEmpty()) {
            EXPECT_TRUE(notes.values.isEmpty());
            continue;
        }
        // Exactly one note must name the section, the key, the raw text and what the value became.
        ASSERT_EQ(notes.values.size(), 1);
        EXPECT_EQ(notes.values[0].section, section);
        EXPECT_EQ(notes.values[0].key, c.key);
        EXPECT_EQ(notes.values[0].text, c.text);
        EXPECT_EQ(notes.values[0].became, c.became);
    }
}
