// The .cnf reader on arbitrary bytes; a file that reads is written back (in place, keeping its
// other lines) and to a new file, and both read as the same record (when they are read back as
// Windows-1251 text).

#include "fuzz_common.h"

#include "config/cnf_file.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzWriteFile(QStringLiteral("in.cnf"), data, size);
    DeviceConfig first;
    QString error;
    if (!ReadCnfFile(path, first, &error))
        return 0;

    // A save writes Windows-1251; text of it whose non-ASCII bytes happen to form UTF-8
    // Cyrillic letters is read as UTF-8 again, as the reader's rule has it, and gives
    // another name: the round trip holds for what is read back as Windows-1251.
    const auto readBack = [&error](const QString& p, DeviceConfig& cfg) {
        CnfReadNotes notes;
        FUZZ_CHECK(ReadCnfFile(p, cfg, &error, &notes));
        return !notes.utf8;
    };
    FUZZ_CHECK(WriteCnfFile(first, path, &error));
    DeviceConfig inPlace;
    if (readBack(path, inPlace))
        FUZZ_CHECK(inPlace == first);

    const QString fresh = FuzzDir() + QStringLiteral("/new.cnf");
    QFile::remove(fresh);
    FUZZ_CHECK(WriteCnfFile(first, fresh, &error));
    DeviceConfig again;
    if (readBack(fresh, again))
        FUZZ_CHECK(again == first);
    return 0;
}
