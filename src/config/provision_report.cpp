/*
 * Turns the rows of a provisioning run into report.csv bytes and writes them. Each row goes
 * through line, which escapes every field with csvField, joins the fields with ';' and ends the
 * row with CR LF. ProvisionReportBytes puts the byte order mark and the fixed header row first.
 * WriteProvisionReport hands the whole buffer to WriteFileReplacing in one call.
 */
#include "config/provision_report.h"

#include "config/devconfig.h"
#include "config/file_write.h"
#include "config/profile.h"

#include <QStringList>

namespace
{

// One field as the file holds it.
QString csvField(QString text)
{
    // The apostrophe is added before quoting is decided. So a field starting with CR gets the
    // apostrophe and is then quoted as well, because it contains CR.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(u'\'');
    // Example: a;"b" becomes "a;""b""". A field without these characters is left unquoted.
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n'))
        return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return text;
}

QString differencesText(const QList<FieldDifference>& differences)
{
    QStringList parts;
    for (const FieldDifference& d : differences)
        parts << QStringLiteral("%1: %2 → %3").arg(d.key, d.first, d.second);
    return parts.join(QStringLiteral(", "));
}

QByteArray line(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f);
    // The fields are encoded as UTF-8 only after escaping, matching the byte order mark put first
    // in ProvisionReportBytes.
    return quoted.join(u';').toUtf8() + "\r\n";
}

} // namespace

QString ProvisionResultWord(ProvisionResult result)
{
    switch (result) {
    case ProvisionResult::Done:
        return QStringLiteral("готово");
    case ProvisionResult::NotKept:
        return QStringLiteral("не зберіг");
    case ProvisionResult::NoAnswer:
        return QStringLiteral("не відповідає");
    case ProvisionResult::Stopped:
        return QStringLiteral("зупинено");
    case ProvisionResult::NotWritten:
        // NotWritten breaks out of the switch to the return below it. Any value the switch does
        // not name also reads "не записано".
        break;
    }
    return QStringLiteral("не записано");
}

QByteArray ProvisionReportBytes(const QList<ProvisionReportRow>& rows)
{
    QByteArray bytes("\xEF\xBB\xBF");
    bytes +=
        line({QStringLiteral("MAC"), QStringLiteral("стара адреса"), QStringLiteral("нова адреса"),
              QStringLiteral("стара назва"), QStringLiteral("нова назва"),
              QStringLiteral("результат"), QStringLiteral("розбіжності"), QStringLiteral("час")});
    for (const ProvisionReportRow& r : rows)
        bytes +=
            line({MacText(r.mac), AddressText(r.oldAddress), AddressText(r.newAddress), r.oldName,
                  r.newName, ProvisionResultWord(r.result), differencesText(r.differences),
                  r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    return bytes;
}

bool WriteProvisionReport(const QString& path, const QList<ProvisionReportRow>& rows,
                          QString* error)
{
    QString reason;
    // The reason is gathered into a local variable, so a null error pointer is still allowed. It
    // is then placed on the second line of *error.
    if (WriteFileReplacing(path, ProvisionReportBytes(rows), &reason))
        return true;
    if (error)
        *error = UnableToWriteText(path) + QLatin1Char('\n') + reason;
    return false;
}
