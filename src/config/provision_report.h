#pragma once
// The report of a provisioning run, report.csv in the run's folder: a header row and one row
// per device, with the MAC, the address and the name before and after, the result, the fields
// the device did not keep and the time. Fields are separated by ';' and the file is UTF-8 with
// a byte order mark, so a spreadsheet opens it as it is on Windows and on Linux. The words of
// the file are fixed: scripts and spreadsheets rely on them, so they are not translated.

#include "config/config_fields.h"
#include "config/ipaddr.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

// How a device of the run ended.
enum class ProvisionResult {
    Done,       // "готово": written, read back, and it kept every field
    NotKept,    // "не зберіг": written, but read back with the differences listed
    NoAnswer,   // "не відповідає": it did not answer the write or the read-back
    Stopped,    // "зупинено": the run was stopped while the device was being written or
                // read back; what it holds now was not verified
    NotWritten, // "не записано": nothing was sent to it (the run was stopped before)
};

// The word of the result column.
QString ProvisionResultWord(ProvisionResult result);

struct ProvisionReportRow {
    std::array<quint8, 6> mac{};
    IpAddress oldAddress{};
    IpAddress newAddress{};
    QString oldName;
    QString newName;
    ProvisionResult result = ProvisionResult::NotWritten;
    QList<FieldDifference> differences; // first: written, second: read back
    QDateTime time;                     // when the device's result was settled
};

// The file's bytes: the byte order mark, the header row and a row per device, each ended by
// CR LF. A field holding ';', '"', CR or LF is quoted, its quotes doubled; a field that a
// spreadsheet would take for a formula (beginning with =, +, -, @, TAB or CR) gets a ' in
// front. The differences are "key: written → read", joined by ", ".
QByteArray ProvisionReportBytes(const QList<ProvisionReportRow>& rows);

// Writes the report to path in one atomic replacement (WriteFileReplacing). On failure the
// file that was there is left whole and *error reads "Unable to write to <path>", then the
// reason on a second line.
bool WriteProvisionReport(const QString& path, const QList<ProvisionReportRow>& rows,
                          QString* error = nullptr);
