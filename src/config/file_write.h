#pragma once
// The one way the program replaces a file, so that a failed write never costs the file it
// was to replace: a full disk, a file size limit or a file name at the length limit leave
// the old file byte for byte, and the caller learns the system's reason.

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes, or creates it. The bytes go to a new temporary file
// in the same directory, with a short name of its own that was not there before; every write,
// the sync to the disk and the close are checked, and only then is the temporary file renamed
// over path in one step. A symbolic link is written through: the file it finally leads to is
// replaced, and the link stays. An existing file keeps its permissions; a new file gets those
// of any new file (0666 less the umask). Whether the file itself may be written is not asked:
// callers that must refuse a read-only file check that first.
// On failure the temporary file is removed, the file at path is left as it was, and *reason
// holds the system's reason ("No space left on device", "File too large"...). Never throws.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
