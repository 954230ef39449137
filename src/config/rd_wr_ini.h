#pragma once
// The connection settings: link type, serial exchange settings, the abonent book and the
// program's own options, kept in qel_conn.ini, with the copy taken at the last read or write
// that decides what a write does.

#include "config/ipaddr.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

constexpr int kMaxAbonents = 200;
constexpr int kAbonentNameSize = 50; // 49 characters and the terminating zero
constexpr qint32 kDefaultAbonentPort = 50000;

struct Abonent {
    std::array<char, kAbonentNameSize> user_name{}; // Windows-1251, zero-terminated
    std::array<quint8, 4> ip_adr{};                 // first octet first
    qint32 port = 0;

    bool operator==(const Abonent& o) const
    {
        return user_name == o.user_name && ip_adr == o.ip_adr && port == o.port;
    }
    bool operator!=(const Abonent& o) const { return !(*this == o); }
};

struct AbonentBook {
    quint8 users_num = 0;
    quint8 user_index = 0;
    quint8 sort_prz = 0; // 0 by name, 1 by address
    std::array<Abonent, kMaxAbonents> abonents{};

    bool operator==(const AbonentBook& o) const
    {
        return users_num == o.users_num && user_index == o.user_index && sort_prz == o.sort_prz &&
               abonents == o.abonents;
    }
    bool operator!=(const AbonentBook& o) const { return !(*this == o); }
};

// The link the settings choose, by the number the settings file stores. A file may hold
// another number; it is kept as it is and chooses neither link.
enum class LinkKind : quint8 { Serial = 0, Ethernet = 1 };

struct ConnSettings {
    LinkKind Conn_Prz = LinkKind::Serial;
    // Serial group.
    quint8 COMPort = 0;
    qint32 Rate = 0;
    quint8 Repeat = 0;
    qint32 TimeOut = 0;  // ms between reply bytes
    qint32 WaitTime = 0; // s to the first reply byte
    // Ethernet group.
    AbonentBook book;
    quint8 EthRepeat = 0;
    // Program group ([QEL2_SERV]).
    bool VerifyWrites = true; // read every write back and compare it with what was written
    // The network interfaces a device search covers (empty: every one), stored joined by
    // commas, so a name holds no comma.
    QStringList SearchInterfaces;

    bool serialGroupEquals(const ConnSettings& o) const
    {
        return COMPort == o.COMPort && Rate == o.Rate && Repeat == o.Repeat &&
               TimeOut == o.TimeOut && WaitTime == o.WaitTime;
    }
    bool ethernetGroupEquals(const ConnSettings& o) const
    {
        return book == o.book && EthRepeat == o.EthRepeat;
    }
    bool programGroupEquals(const ConnSettings& o) const
    {
        return VerifyWrites == o.VerifyWrites && SearchInterfaces == o.SearchInterfaces;
    }
    bool operator==(const ConnSettings& o) const
    {
        return Conn_Prz == o.Conn_Prz && serialGroupEquals(o) && ethernetGroupEquals(o) &&
               programGroupEquals(o);
    }
    bool operator!=(const ConnSettings& o) const { return !(*this == o); }
};

// The process-wide connection settings and the copy taken at the last read or write.
struct ConnSettingsState {
    ConnSettings cur;
    ConnSettings saved;
};
ConnSettingsState& ConnSet();

// Reads the settings file into state.cur (missing file, keys or bad values give the
// defaults; users_num is cut to the 200 records the book holds; names are taken as
// NameFromFile makes them, so that a write and a read give the same book; VerifyWrites is on
// unless its key holds 0; SearchInterfaces is the comma-separated list, a CR in it read as a
// blank, with blanks around each name and empty names dropped) and takes the saved copy. A
// file that cannot be read (not a regular file, larger than kMaxIniFileSize, no permission)
// reads as one with every key missing; the next write then refuses to replace it. Never throws.
void ReadConnSettings(ConnSettingsState& state, const QString& path);

// The interface language the settings file names (Language in [QEL2_SERV]: "uk", "en"),
// trimmed; empty when the file, or the key, is missing or cannot be read. The program reads
// it before its windows exist and never writes it.
QString ReadLanguageSetting(const QString& path);

// Writes the groups of state.cur that differ from the saved copy, in one atomic file
// replacement, and takes the saved copy. Nothing to write: the file is not opened.
// Other instances of the program may share the file, so the write holds the lock file
// "<path>.lock" (waiting a few seconds for it) and reads the file again first; then it
// writes only what this instance changed since it last read or wrote the file: Conn_Prz
// always; in a changed group every key, except a key this instance did not change whose
// value in the file differs from the saved copy (another instance changed it); and the
// abonent book as it is here when the file's book is still the saved copy's, otherwise the
// two merged by MergeAbonentBooks. When nobody else wrote the file, the bytes are those of a
// write of the changed groups as they are here. state.cur itself is left as it is.
// On failure (the lock cannot be had, the file cannot be read or written) the file is left
// as it was, the saved copy is not refreshed, *error reads "Не вдалося записати <path>" and
// the reason on a second line, and false is returned.
bool WriteConnSettings(ConnSettingsState& state, const QString& path, QString* error = nullptr);

// The abonent book to write when the file's book (file) is no longer the one this instance
// read or last wrote (read), merged by address with this instance's book (mine). The file's
// entries keep their order, except at the addresses whose entries this instance changed
// since (added, edited, deleted: the entries of the address in mine differ from those in
// read): there this instance's entries of the address stand where the file's first one stood,
// and the file's entries of it go. Such addresses that the file does not hold follow at the
// end, in mine's order. Entries beyond the 200 the book holds are left out. user_index points
// at mine's chosen entry (the same record, else the first of its address), or, when that is
// not in the result, at the file's chosen one, or else past the used entries (none chosen).
// sort_prz is mine's when this instance changed it, otherwise the file's.
AbonentBook MergeAbonentBooks(const AbonentBook& file, const AbonentBook& read,
                              const AbonentBook& mine);

// The abonent that user_index chooses, or none when the index is outside the used records.
const Abonent* CurrentAbonent(const ConnSettings& s);

// The name of an abonent as text, and storing a name (cut to 49 bytes, the rest zeroed).
QString AbonentName(const Abonent& a);
void SetAbonentName(Abonent& a, const QByteArray& cp1251Name);
