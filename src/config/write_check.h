#pragma once
// Verification after a write: the device is read back and compared field by field with what
// was written, so that a write the device acknowledged but did not keep is seen. Here is what
// such a check found, how the operator is told, and the one run of a write that every form
// uses; the links read the device back.

#include "config/config_fields.h"

#include <functional>

struct WriteCheck {
    // False: the device could not be read back, and nothing was compared.
    bool readBack = false;
    // The fields compared whose value read differs from the value written (first: written,
    // second: read).
    QList<FieldDifference> differences;
    // Why the device could not be read back, as the operator reads it (NotReadBack); empty:
    // no reason known.
    QString reason;
};

// The check of a write whose device could not be read back; result, when given, is the
// result of the exchange that failed, as the operator reads it.
WriteCheck NotReadBack(const QString& result = QString());

// What was read back compared with what was written, over the fields of the scope that the
// filter lets through.
WriteCheck CompareWritten(const DeviceConfig& written, const DeviceConfig& read, FieldScope scope,
                          const FieldFilter& compared = {});

// One difference as the operator reads it: "<label>: записано <written>, прочитано <read>".
QString WriteDifferenceText(const FieldDifference& d);

// Tells the operator the one result of a verified write: "Параметри записані у пристрій" when
// every field compared matched; one notice, captioned as an error, listing each field that
// differs with both values; or, when the device could not be read back, "Запис не
// перевірено:" with the reason.
void ReportWriteCheck(const WriteCheck& check);

// A write to the device and its one result. write sends the values and tells whether the
// device acknowledged them all; when it did not, it has told the operator why, and nothing
// more is said. Otherwise, unless the operator switched verification off ("Перевіряти
// запис"), readBack reads the device back and ReportWriteCheck tells what it found; with
// verification off the operator is told "Параметри записані у пристрій" straight away. True
// when the write was acknowledged and, where verified, kept. stopped, when given, is asked
// after a write that failed and after the read-back: when it says the operator stopped the
// operation (and has told the operator so), nothing more is said.
bool WriteAndReport(const std::function<bool()>& write, const std::function<WriteCheck()>& readBack,
                    const std::function<bool()>& stopped = {});
