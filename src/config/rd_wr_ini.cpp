#include "config/rd_wr_ini.h"

#include "config/cp1251.h"
#include "config/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLockFile>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

const QByteArray kCurr = "CURR_PAR";
const QByteArray kDir = "DIR_CONN_PAR";
const QByteArray kEth = "ETHERNET_CONN_PAR";
const QByteArray kAbonents = "ABONENTS_CURR_PAR";
const QByteArray kProgram = "QEL2_SERV";

QByteArray abonentSection(int index)
{
    return "ETHERNET_ABONENT_" + QByteArray::number(index + 1);
}

// The stored name of an abonent: its bytes up to the first zero.
QByteArray nameBytes(const Abonent& a)
{
    const char* name = a.user_name.data();
    return QByteArray(name, int(qstrnlen(name, a.user_name.size())));
}

// What a file without any key reads as.
ConnSettings fileDefaults()
{
    ConnSettings s;
    s.Conn_Prz = LinkKind::Serial;
    s.COMPort = 1;
    s.Rate = 9600;
    s.Repeat = 1;
    s.TimeOut = 100;
    s.WaitTime = 2;
    s.EthRepeat = 10;
    s.VerifyWrites = true;
    return s;
}

// Every key found in ini replaces its field of s, which holds the defaults. EthRepeat is
// never read.
void readKeys(const IniFile& ini, ConnSettings& s)
{
    s.Conn_Prz = LinkKind(quint8(ini.readInt(kCurr, "Conn_Prz", int(s.Conn_Prz))));
    s.COMPort = quint8(ini.readInt(kDir, "COMPort", s.COMPort));
    s.Rate = ini.readInt(kDir, "Rate", s.Rate);
    s.Repeat = quint8(ini.readInt(kDir, "Repeat", s.Repeat));
    s.TimeOut = ini.readInt(kDir, "TimeOut", s.TimeOut);
    s.WaitTime = ini.readInt(kDir, "WaitTime", s.WaitTime);
    AbonentBook& book = s.book;
    book.users_num =
        quint8(std::min(ini.readInt(kAbonents, "users_num", book.users_num) & 0xFF, kMaxAbonents));
    book.user_index = quint8(ini.readInt(kAbonents, "user_index", book.user_index));
    book.sort_prz = quint8(ini.readInt(kAbonents, "sort_prz", book.sort_prz));
    for (int i = 0; i < book.users_num; ++i) {
        Abonent& a = book.abonents[i];
        const QByteArray section = abonentSection(i);
        SetAbonentName(a, NameFromFile(ini.readString(section, "user_name"), kAbonentNameSize - 1));
        a.ip_adr = IntToAddress(ini.readInt(section, "ip_adr", 0));
        a.port = ini.readInt(section, "port", kDefaultAbonentPort);
    }
    s.VerifyWrites = ini.readInt(kProgram, "VerifyWrites", s.VerifyWrites ? 1 : 0) != 0;
    s.SearchInterfaces.clear();
    // A CR inside the value is read as the blank a write turns it into, so that the list
    // written back reads the same.
    QByteArray stored = ini.readString(kProgram, "SearchInterfaces");
    stored.replace('\r', ' ').replace('\n', ' ');
    const QString names = fromCp1251(stored);
    for (const QString& name : names.split(QLatin1Char(','))) {
        if (!name.trimmed().isEmpty())
            s.SearchInterfaces << name.trimmed();
    }
}

// How long a write waits for another instance to finish its own.
constexpr int kLockWaitMs = 5000;

// The used entries of a book, in order.
QList<Abonent> usedEntries(const AbonentBook& book)
{
    const int used = std::min<int>(book.users_num, kMaxAbonents);
    return QList<Abonent>(book.abonents.cbegin(), book.abonents.cbegin() + used);
}

// The entries of a list that hold an address, in their order.
QList<Abonent> entriesAt(const QList<Abonent>& entries, const IpAddress& address)
{
    QList<Abonent> out;
    for (const Abonent& a : entries) {
        if (a.ip_adr == address)
            out << a;
    }
    return out;
}

// The position of the record in entries, else of the first entry of its address; -1 when
// neither is there.
qsizetype findRecord(const QList<Abonent>& entries, const Abonent& record)
{
    const qsizetype same = entries.indexOf(record);
    if (same >= 0)
        return same;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].ip_adr == record.ip_adr)
            return i;
    }
    return -1;
}

// Whether the book in the file is the one this instance read or last wrote: the same choice,
// order and used entries, each name of read taken as the file gives it back after a write.
bool fileHoldsBook(const AbonentBook& file, const AbonentBook& read)
{
    if (file.users_num != read.users_num || file.user_index != read.user_index ||
        file.sort_prz != read.sort_prz)
        return false;
    const QList<Abonent> inFile = usedEntries(file);
    QList<Abonent> written = usedEntries(read);
    for (Abonent& a : written)
        SetAbonentName(a, NameFromFile(nameBytes(a), kAbonentNameSize - 1));
    return inFile == written;
}

// What decides a key of a group being written: this instance's settings, the copy it read
// or last wrote, and what the file holds now.
struct KeySources {
    const ConnSettings& mine;
    const ConnSettings& read;
    const ConnSettings& file;

    // Whether the key takes this instance's value: unless this instance left it as it read
    // it and the file holds another value by now, since another instance changed it.
    template <class T> bool ours(T ConnSettings::*key) const
    {
        return mine.*key != read.*key || file.*key == read.*key;
    }
};

// Why the lock file could not be had, for the second line of the error. QLockFile does not
// give the system's reason, so a missing directory, the commonest cause, is looked for here.
QString lockFailure(const QLockFile& lock, const QString& lockPath)
{
    const QString lockName = QDir::toNativeSeparators(lockPath);
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("%1 is held by another program").arg(lockName);
    case QLockFile::PermissionError:
        return QCoreApplication::translate("ConnSettings", "не вдалося створити %1: немає дозволу")
            .arg(lockName);
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    const QFileInfo dir(QFileInfo(lockPath).absolutePath());
    if (!dir.isDir())
        return QCoreApplication::translate("ConnSettings",
                                           "не вдалося створити %1: %2 не є каталогом")
            .arg(lockName, QDir::toNativeSeparators(dir.filePath()));
    return QCoreApplication::translate("ConnSettings", "не вдалося створити %1").arg(lockName);
}

} // namespace

ConnSettingsState& ConnSet()
{
    static ConnSettingsState state;
    return state;
}

QString AbonentName(const Abonent& a)
{
    return fromCp1251(nameBytes(a));
}

void SetAbonentName(Abonent& a, const QByteArray& cp1251Name)
{
    a.user_name.fill(0);
    // The name ends at its first zero byte and holds at most 49 bytes.
    const int len = std::min<int>(int(qstrnlen(cp1251Name.constData(), cp1251Name.size())),
                                  kAbonentNameSize - 1);
    std::memcpy(a.user_name.data(), cp1251Name.constData(), size_t(len));
}

const Abonent* CurrentAbonent(const ConnSettings& s)
{
    const int used = std::min<int>(s.book.users_num, kMaxAbonents);
    if (s.book.user_index >= used)
        return nullptr;
    return &s.book.abonents[s.book.user_index];
}

void ReadConnSettings(ConnSettingsState& state, const QString& path)
{
    ConnSettings s = fileDefaults();
    try {
        IniFile ini;
        ini.load(path); // a file that cannot be read is taken as one with every key missing
        readKeys(ini, s);
    } catch (const std::bad_alloc&) {
        s = fileDefaults();
    }
    state.cur = s;
    state.saved = s;
}

QString ReadLanguageSetting(const QString& path)
{
    try {
        IniFile ini;
        ini.load(path);
        return fromCp1251(ini.readString(kProgram, "Language")).trimmed();
    } catch (const std::bad_alloc&) {
        return QString();
    }
}

AbonentBook MergeAbonentBooks(const AbonentBook& file, const AbonentBook& read,
                              const AbonentBook& mine)
{
    const QList<Abonent> fileEntries = usedEntries(file);
    const QList<Abonent> readEntries = usedEntries(read);
    const QList<Abonent> mineEntries = usedEntries(mine);
    const auto changedHere = [&](const IpAddress& address) {
        return entriesAt(readEntries, address) != entriesAt(mineEntries, address);
    };

    QList<Abonent> merged;
    QList<IpAddress> placed; // changed addresses whose entries of mine are in merged
    const auto place = [&](const IpAddress& address) {
        if (!placed.contains(address)) {
            placed << address;
            merged << entriesAt(mineEntries, address);
        }
    };
    for (const Abonent& a : fileEntries) {
        if (changedHere(a.ip_adr))
            place(a.ip_adr);
        else
            merged << a;
    }
    for (const Abonent& a : mineEntries) {
        if (changedHere(a.ip_adr))
            place(a.ip_adr);
    }
    if (merged.size() > kMaxAbonents)
        merged.resize(kMaxAbonents);

    AbonentBook out;
    out.users_num = quint8(merged.size());
    std::copy(merged.cbegin(), merged.cend(), out.abonents.begin());
    qsizetype chosen = -1;
    if (mine.user_index < mineEntries.size())
        chosen = findRecord(merged, mineEntries[mine.user_index]);
    if (chosen < 0 && file.user_index < fileEntries.size())
        chosen = findRecord(merged, fileEntries[file.user_index]);
    out.user_index = quint8(chosen >= 0 ? chosen : merged.size());
    out.sort_prz = mine.sort_prz != read.sort_prz ? mine.sort_prz : file.sort_prz;
    return out;
}

bool WriteConnSettings(ConnSettingsState& state, const QString& path, QString* error)
{
    const ConnSettings& s = state.cur;
    const ConnSettings& read = state.saved;
    if (s == read)
        return true;
    IniFile ini;
    // A path that is not a regular file is refused as the read below refuses it, before a
    // lock file is made beside a device or a FIFO.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        ini.loadForSave(path, error);
        return false;
    }
    const QString lockPath = path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (!lock.tryLock(kLockWaitMs)) {
        if (error)
            *error = UnableToWriteText(path) + QLatin1Char('\n') + lockFailure(lock, lockPath);
        return false;
    }
    if (!ini.loadForSave(path, error))
        return false;
    ConnSettings inFile = fileDefaults();
    readKeys(ini, inFile);
    const KeySources key{s, read, inFile};

    ini.setInt(kCurr, "Conn_Prz", int(s.Conn_Prz));
    if (!s.serialGroupEquals(read)) {
        if (key.ours(&ConnSettings::COMPort))
            ini.setInt(kDir, "COMPort", s.COMPort);
        if (key.ours(&ConnSettings::Rate))
            ini.setInt(kDir, "Rate", s.Rate);
        if (key.ours(&ConnSettings::Repeat))
            ini.setInt(kDir, "Repeat", s.Repeat);
        if (key.ours(&ConnSettings::TimeOut))
            ini.setInt(kDir, "TimeOut", s.TimeOut);
        if (key.ours(&ConnSettings::WaitTime))
            ini.setInt(kDir, "WaitTime", s.WaitTime);
    }
    if (!s.ethernetGroupEquals(read)) {
        if (key.ours(&ConnSettings::EthRepeat))
            ini.setInt(kEth, "Repeat", s.EthRepeat);
        const AbonentBook book = fileHoldsBook(inFile.book, read.book)
                                     ? s.book
                                     : MergeAbonentBooks(inFile.book, read.book, s.book);
        ini.setInt(kAbonents, "users_num", book.users_num);
        ini.setInt(kAbonents, "user_index", book.user_index);
        ini.setInt(kAbonents, "sort_prz", book.sort_prz);
        const int used = std::min<int>(book.users_num, kMaxAbonents);
        for (int i = 0; i < used; ++i) {
            const Abonent& a = book.abonents[i];
            const QByteArray section = abonentSection(i);
            ini.setValue(section, "user_name", nameBytes(a));
            ini.setInt(section, "ip_adr", AddressToInt(a.ip_adr));
            ini.setInt(section, "port", a.port);
        }
    }
    if (!s.programGroupEquals(read)) {
        if (key.ours(&ConnSettings::VerifyWrites))
            ini.setInt(kProgram, "VerifyWrites", s.VerifyWrites ? 1 : 0);
        if (key.ours(&ConnSettings::SearchInterfaces))
            ini.setValue(kProgram, "SearchInterfaces",
                         toCp1251(s.SearchInterfaces.join(QLatin1Char(','))));
    }
    if (!ini.save(path, error))
        return false;
    state.saved = s;
    return true;
}
