// The report of a provisioning run: the bytes a spreadsheet opens, and a write that never
// costs the report that was there.

#include "config/profile.h"
#include "config/provision_report.h"
#include "support/failing_writes.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The new address takes the last MAC byte as its last octet in decimal, so 0x50 gives 10.0.0.80.
// The fixed time makes every row end the same way.
ProvisionReportRow Row(quint8 last, ProvisionResult result, const QString& newName)
{
    ProvisionReportRow r;
    r.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
    r.oldAddress = {192, 168, 0, 7};
    r.newAddress = {10, 0, 0, last};
    r.oldName = QStringLiteral("QEL");
    r.newName = newName;
    r.result = result;
    r.time = QDateTime(QDate(2024, 5, 6), QTime(14, 3, 9));
    return r;
}

// The rows of the report without the byte order mark, a line each.
QStringList Lines(const QByteArray& bytes)
{
    // mid(3) skips the three-byte UTF-8 byte order mark. The report ends with CRLF, so the split
    // yields a final empty entry.
    return QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
}

TEST(ProvisionReport, HeaderAndARowPerDevice)
{
    ProvisionReportRow notKept = Row(0x51, ProvisionResult::NotKept, QStringLiteral("Щит-02"));
    // The report shows each difference as key, then the third and fourth values joined by an
    // arrow. The label does not appear in it.
    notKept.differences = {{"port1.rate", "Порт 1: швидкість передачі", "115200", "9600"},
                           {"box_name", "Найменування пристрою", "Щит-02", "QEL"}};
    const QByteArray bytes =
        ProvisionReportBytes({Row(0x50, ProvisionResult::Done, QStringLiteral("Щит-01")), notKept,
                              Row(0x52, ProvisionResult::NoAnswer, QStringLiteral("Щит-03")),
                              Row(0x53, ProvisionResult::Stopped, QStringLiteral("Щит-04")),
                              Row(0x54, ProvisionResult::NotWritten, QStringLiteral("Щит-05"))});
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a spreadsheet reads it as UTF-8";
    EXPECT_EQ(Lines(bytes),
              (QStringList{
                  "MAC;стара адреса;нова адреса;стара назва;нова назва;результат;розбіжності;час",
                  "00:1A:2B:3C:4D:50;192.168.0.7;10.0.0.80;QEL;Щит-01;готово;;2024-05-06 14:03:09",
                  "00:1A:2B:3C:4D:51;192.168.0.7;10.0.0.81;QEL;Щит-02;не зберіг;port1.rate: "
                  "115200 → 9600, box_name: Щит-02 → QEL;2024-05-06 14:03:09",
                  "00:1A:2B:3C:4D:52;192.168.0.7;10.0.0.82;QEL;Щит-03;не відповідає;;2024-05-06 "
                  "14:03:09",
                  "00:1A:2B:3C:4D:53;192.168.0.7;10.0.0.83;QEL;Щит-04;зупинено;;2024-05-06 "
                  "14:03:09",
                  "00:1A:2B:3C:4D:54;192.168.0.7;10.0.0.84;QEL;Щит-05;не записано;;2024-05-06 "
                  "14:03:09",
                  ""}));
}

// A device name can hold anything: whatever it holds stays one field of one row, and a
// spreadsheet never takes it for a formula.
TEST(ProvisionReport, NamesStayOneField)
{
    struct Case {
        const char* name;
        const char* field;
    };
    // Semicolons, quotes and line breaks make the field quoted, with inner quotes doubled. A
    // leading =, +, - or @ gets an apostrophe, and "-1;2" gets both. A comma needs nothing, since
    // the separator is a semicolon.
    const Case cases[] = {
        {"Щит; ряд 2", "\"Щит; ряд 2\""},
        {"Щит \"А\"", "\"Щит \"\"А\"\"\""},
        {"Щит\r\nряд", "\"Щит\r\nряд\""},
        {"Щит\nряд", "\"Щит\nряд\""},
        {"=HYPERLINK(1)", "'=HYPERLINK(1)"},
        {"+1", "'+1"},
        {"-1;2", "\"'-1;2\""},
        {"@A1", "'@A1"},
        {"Щит, ряд 2", "Щит, ряд 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProvisionReportRow r = Row(0x50, ProvisionResult::Done, QString::fromUtf8(c.name));
        const QByteArray bytes = ProvisionReportBytes({r});
        const QByteArray expected = "00:1A:2B:3C:4D:50;192.168.0.7;10.0.0.80;QEL;" +
                                    QByteArray(c.field) + ";готово;;2024-05-06 14:03:09\r\n";
        // endsWith is used because Lines would split a quoted field that holds CRLF.
        EXPECT_TRUE(bytes.endsWith(expected)) << bytes.toStdString();
    }
}

TEST(ProvisionReport, WrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("report.csv");
    const QList<ProvisionReportRow> rows = {Row(0x50, ProvisionResult::Done, "Щит-01")};
    QString error;
    ASSERT_TRUE(WriteProvisionReport(path, rows, &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(path), ProvisionReportBytes(rows));

    // A longer report that the disk cannot take leaves the first one byte for byte.
    QList<ProvisionReportRow> more = rows;
    // A hundred rows of about 86 bytes each come well past the 4096-byte limit.
    for (int i = 1; i < 100; ++i)
        more << Row(quint8(0x50 + i), ProvisionResult::Done, "Щит");
    {
        // The limit is scoped to this block, so the checks after it can read the file normally.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.isActive());
        EXPECT_FALSE(WriteProvisionReport(path, more, &error));
    }
    // The error's first line names the path, and the rest is the system's own message.
    EXPECT_EQ(error.section(QLatin1Char('\n'), 0, 0), UnableToWriteText(path));
    EXPECT_EQ(error.section(QLatin1Char('\n'), 1), "File too large");
    // The failed write must leave the earlier report byte for byte, with no other file beside it.
    EXPECT_EQ(FileBytes(path), ProvisionReportBytes(rows));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.csv"})
        << "no temporary file is left";
}

} // namespace
