/*
 * Builds the result of a check made after a write and reports it through CurrentOperator.
 * NotReadBack and CompareWritten each produce a WriteCheck, and ReportWriteCheck turns one into a
 * single message. WriteAndReport runs the write, then the read-back, then the report. It reads
 * ConnSet().cur.VerifyWrites at each call, so switching verification off or on takes effect on the
 * next write.
 */
#include "config/write_check.h"

#include "config/operator.h"
#include "config/rd_wr_ini.h"
#include <QCoreApplication>

namespace
{

void tellWritten()
{
    CurrentOperator().ask(
        MsgKind::Notice, QCoreApplication::translate("WriteCheck", "Параметри записані у пристрій"),
        QString());
}

} // namespace

WriteCheck NotReadBack(const QString& result)
{
    QString reason =
        QCoreApplication::translate("WriteCheck", "не вдалося прочитати параметри з пристрою");
    // With a result, the reason becomes "<generic text>. <result>"; with none, it is the generic
    // text alone.
    if (!result.isEmpty())
        reason += QStringLiteral(". ") + result;
    return {false, {}, reason};
}

WriteCheck CompareWritten(const DeviceConfig& written, const DeviceConfig& read, FieldScope scope,
                          const FieldFilter& compared)
{
    return {true, CompareConfigs(written, read, scope, compared), QString()};
}

QString WriteDifferenceText(const FieldDifference& d)
{
    return QCoreApplication::translate("WriteCheck", "%1: записано %2, прочитано %3")
        .arg(d.label, d.first, d.second);
}

void ReportWriteCheck(const WriteCheck& check)
{
    if (!check.readBack) {
        // An empty reason is replaced by the generic one from NotReadBack(), so the operator
        // always sees some reason.
        CurrentOperator().ask(MsgKind::Notice,
                              QCoreApplication::translate("WriteCheck", "Запис не перевірено:"),
                              check.reason.isEmpty() ? NotReadBack().reason : check.reason);
        return;
    }
    if (check.differences.isEmpty()) {
        tellWritten();
        return;
    }
    QStringList lines;
    for (const FieldDifference& d : check.differences)
        lines << WriteDifferenceText(d);
    CurrentOperator().notice(
        QCoreApplication::translate("WriteCheck", "Пристрій зберіг не те, що записано:"), lines,
        MsgKind::Error);
}

bool WriteAndReport(const std::function<bool()>& write, const std::function<WriteCheck()>& readBack,
                    const std::function<bool()>& stopped)
{
    // The failed write has already told the operator why. stopped is called only so that it can
    // tell its own message; its answer is ignored, and false is returned either way.
    if (!write()) {
        if (stopped)
            stopped();
        return false;
    }
    if (!ConnSet().cur.VerifyWrites) {
        tellWritten();
        return true;
    }
    const WriteCheck check = readBack();
    // Checked before the report, so a stopped operation says nothing more even when the read-back
    // succeeded.
    if (stopped && stopped())
        return false;
    ReportWriteCheck(check);
    // True only when the device was read back and every compared field matched.
    return check.readBack && check.differences.isEmpty();
}
