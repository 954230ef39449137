#pragma once
// Configuration files (*.cnf): one device configuration record as an INI file in the CONFIG
// directory, its reader and writer, and the lines that tell what a read noted.

#include "config/devconfig.h"

#include <QString>
#include <QStringList>

// A key whose text could not be taken as it stands: not a number, or a number that does not
// fit its field (a port of 70000, an address beyond 32 bits), or a name that was cut or had
// control characters.
struct CnfValueNote {
    QByteArray section;
    QByteArray key;
    QByteArray text; // the value as the file holds it
    QString became;  // what the field holds now: a number, a dotted address, or the name
};

// What the reader of a file should know beyond the record.
struct CnfReadNotes {
    // The file was UTF-8 text (it had a UTF-8 byte order mark, or its non-ASCII bytes were
    // UTF-8 Cyrillic letters only) and was read as such; a save writes Windows-1251.
    bool utf8 = false;
    QList<CnfValueNote> values;
};

// Reads the file at path into cfg. The record is zero-filled first; a missing section or
// key, or a value that is not a number, gives the key's default, and numbers are cut to
// their field's width (each such value is noted in *notes). box_name is taken as
// NameFromFile makes it, so that writing the record and reading it again gives the same
// record. The text is Windows-1251, or UTF-8 when it has a UTF-8 byte order mark or its
// non-ASCII bytes are UTF-8 sequences of Cyrillic letters (U+0400..U+04FF) only; a byte order
// mark is skipped, and CR-only and CR CR LF line ends are line ends.
// False when there is no file, when it cannot be read (not a regular file, larger than
// kMaxIniFileSize, no permission), when it is UTF-16 text, or when it has none of the
// sections of a configuration file: cfg then holds the defaults of a file without keys, and
// *error reads "Не вдалося прочитати <path>", and the reason on a second line. Never throws.
bool ReadCnfFile(const QString& path, DeviceConfig& cfg, QString* error = nullptr,
                 CnfReadNotes* notes = nullptr);

// The comment line in [COMMON_PAR] that tells a reader which values of the file its source
// could not read, so that an empty name or an ip_prz of 255 is not taken for the device's.
enum class CnfNote {
    Keep,         // a line the file has stays as it is
    Clear,        // the record is whole: a line the file has goes
    SerialUnread, // read over the serial link, which cannot read box_name, is_port2, ip_prz
};
// The text of that line for a record read over the serial link.
QString SerialUnreadNoteText();

// Writes every key of cfg into the file at path, in Windows-1251, in one atomic replacement.
// A new file gets the sections and keys in their fixed order; in an existing file the keys
// are replaced in place and every other section and key is kept (an existing UTF-8 file is
// written back in Windows-1251; a UTF-16 one is refused, as its text could not be kept). The
// comment line of note goes into [COMMON_PAR]; the reader passes over it. On failure the old
// file is left whole and *error reads "Не вдалося записати <path>", then the reason on a
// second line.
bool WriteCnfFile(const DeviceConfig& cfg, const QString& path, QString* error = nullptr,
                  CnfNote note = CnfNote::Keep);

// What the operator is told of a file that was read with notes, or that holds values no form
// accepts (OutOfRangeValues for a file): a line each, empty when there is nothing to tell.
QStringList CnfReadNoteLines(const DeviceConfig& cfg, const CnfReadNotes& notes);
