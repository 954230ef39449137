/*
 * Keeps a fixed-size abonent book consistent: its entry array, the count of used entries
 * (users_num), the current entry (user_index) and the sort choice (sort_prz). Every function first
 * clamps users_num to kMaxAbonents, so only that many leading entries are ever read or moved.
 * Devices found on the network go in through AddDevicesToBook, which names each with
 * AbonentNameOfDevice and adds it with AddAbonent. TellDevicesAdded then reports the counts
 * through the installed operator.
 */
#include "config/abonent_book.h"

#include "config/cp1251.h"
#include "config/operator.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <vector>

namespace
{

// Compares two zero-terminated names as upper-case Windows-1251 bytes.
bool nameLess(const Abonent& a, const Abonent& b)
{
    // Compares byte by byte after case folding. If neither name ends within kAbonentNameSize, the
    // two compare equal over the whole field. Example: "abc" against "ABD" matches on A and B,
    // then 'C' < 'D', so it returns true.
    for (int i = 0; i < kAbonentNameSize; ++i) {
        const unsigned char x = cp1251Upper(static_cast<unsigned char>(a.user_name[size_t(i)]));
        const unsigned char y = cp1251Upper(static_cast<unsigned char>(b.user_name[size_t(i)]));
        if (x != y)
            return x < y;
        // x equals y here, so a terminator means both names ended together. They are equal, and
        // false lets stable_sort keep their stored order.
        if (x == 0)
            return false;
    }
    return false;
}

quint32 addressNumber(const Abonent& a)
{
    // Cast to an unsigned number so that addresses with the top bit set sort after the others, not
    // before.
    return static_cast<quint32>(AddressToInt(a.ip_adr));
}

bool addressLess(const Abonent& a, const Abonent& b)
{
    return addressNumber(a) < addressNumber(b);
}

} // namespace

void SortAbonentBook(AbonentBook& book)
{
    const int used = std::min<int>(book.users_num, kMaxAbonents);
    // The current entry is remembered only when the index points inside the used entries.
    const bool hadCurrent = book.user_index < used;
    // A copy of the whole name field, taken before the sort moves the entries.
    const auto remembered =
        hadCurrent ? book.abonents[book.user_index].user_name : decltype(Abonent::user_name){};
    if (used > 1 && book.sort_prz <= 1) {
        const auto begin = book.abonents.begin();
        // A stable sort keeps entries with equal keys in their stored order. A sort_prz above 1
        // leaves the order untouched.
        std::stable_sort(begin, begin + used, book.sort_prz == 0 ? nameLess : addressLess);
    }
    if (!hadCurrent)
        return;
    // Searching from the end makes the last of several entries with the same name current. The
    // remembered name is always among the used entries after a sort, so a match is found.
    for (int i = used - 1; i >= 0; --i) {
        if (book.abonents[size_t(i)].user_name == remembered) {
            book.user_index = quint8(i);
            return;
        }
    }
}

void DeleteCurrentAbonent(AbonentBook& book)
{
    const int used = std::min<int>(book.users_num, kMaxAbonents);
    const int current = book.user_index;
    if (current >= used)
        return;
    // Entries after the current one shift up by one. Example: used=3, current=1 moves entry 2 into
    // slot 1, zeroes slot 2, sets the index to 0 and the count to 2.
    std::move(book.abonents.begin() + current + 1, book.abonents.begin() + used,
              book.abonents.begin() + current);
    book.abonents[size_t(used - 1)] = Abonent{};
    // At index 0, the entry that moved into slot 0 becomes current.
    if (book.user_index > 0)
        --book.user_index;
    book.users_num = quint8(used - 1);
}

QByteArray AbonentNameOfDevice(const QString& deviceName, const IpAddress& address)
{
    QString clean;
    // Iterating code points makes a surrogate pair one character, so it gets one replacement.
    for (const uint c : deviceName.toUcs4()) {
        const char32_t code = c;
        const QString one = QString::fromUcs4(&code, 1);
        // Control characters become blanks rather than being dropped, so those at the ends vanish
        // in the trim below.
        if (QChar::category(c) == QChar::Other_Control || c == 0x7F)
            clean += QLatin1Char(' ');
        else if (RefuseAsName(one))
            clean += QLatin1Char('?'); // one mark for one character, outside the BMP too
        else
            clean += one;
    }
    clean = clean.trimmed();
    if (clean.isEmpty())
        clean = QStringLiteral("QEL_2 ") + AddressText(address);
    // The cut keeps kAbonentNameSize - 1 bytes, leaving the record's last byte free. A cut that
    // ends inside a run of blanks leaves trailing blanks, which the loop removes.
    QByteArray bytes = toCp1251(clean).left(kAbonentNameSize - 1);
    while (bytes.endsWith(' '))
        bytes.chop(1);
    return bytes;
}

int FindAbonentByAddress(const AbonentBook& book, const IpAddress& address)
{
    const int used = std::min<int>(book.users_num, kMaxAbonents);
    for (int i = 0; i < used; ++i) {
        // Returns the first match, so with duplicate addresses the lowest index wins.
        if (book.abonents[size_t(i)].ip_adr == address)
            return i;
    }
    return -1;
}

AddAbonentResult AddAbonent(AbonentBook& book, const QByteArray& cp1251Name,
                            const IpAddress& address)
{
    // The address check comes before the capacity check, so a full book still reports
    // AlreadyInBook for an address it holds.
    if (FindAbonentByAddress(book, address) >= 0)
        return AddAbonentResult::AlreadyInBook;
    const int used = std::min<int>(book.users_num, kMaxAbonents);
    if (used >= kMaxAbonents)
        return AddAbonentResult::BookFull;
    Abonent& a = book.abonents[size_t(used)];
    // The slot is reset first, so no bytes of an earlier record stay behind the new name.
    a = Abonent{};
    SetAbonentName(a, cp1251Name);
    a.ip_adr = address;
    a.port = kDefaultAbonentPort;
    book.users_num = quint8(used + 1);
    book.user_index = quint8(used);
    return AddAbonentResult::Added;
}

bool MoveAbonents(AbonentBook& book, const IpAddress& from, const IpAddress& to)
{
    bool moved = false;
    const int used = std::min<int>(book.users_num, kMaxAbonents);
    // Every matching entry is moved, not just the first.
    for (int i = 0; i < used; ++i) {
        Abonent& a = book.abonents[size_t(i)];
        if (a.ip_adr == from) {
            a.ip_adr = to;
            moved = true;
        }
    }
    return moved;
}

DevicesAdded AddDevicesToBook(AbonentBook& book, const QList<DeviceEntry>& devices)
{
    DevicesAdded result;
    for (const DeviceEntry& d : devices) {
        // Devices are added in list order. A second device with an address already added counts in
        // neither added nor leftOut.
        switch (AddAbonent(book, AbonentNameOfDevice(d.name, d.address), d.address)) {
        case AddAbonentResult::Added:
            ++result.added;
            break;
        case AddAbonentResult::AlreadyInBook:
            break;
        case AddAbonentResult::BookFull:
            ++result.leftOut;
            break;
        }
    }
    return result;
}

void TellDevicesAdded(const DevicesAdded& result)
{
    // The reply to the notice is ignored. With any device left out, the notice names the book's
    // capacity and both counts. Otherwise it gives only the number added.
    if (result.leftOut > 0)
        CurrentOperator().ask(
            MsgKind::Notice,
            QCoreApplication::translate("AbonentBook", "Список абонентів заповнений (%1 абонентів)")
                .arg(kMaxAbonents),
            QCoreApplication::translate("AbonentBook", "Додано: %1, не додано: %2")
                .arg(result.added)
                .arg(result.leftOut));
    else
        CurrentOperator().ask(
            MsgKind::Notice,
            QCoreApplication::translate("AbonentBook", "Додано до списку абонентів: %1")
                .arg(result.added),
            QString());
}
