/*
 * Converts between Windows-1251 bytes and Qt strings, one byte per UTF-16 unit, through a
 * 128-entry table for the high half. encodeOne is the reverse lookup that toCp1251, RefuseAsName
 * and cp1251Upper share. NameFromFile and RefuseAsName set the rules for a device name read from a
 * file or entered by the operator.
 */
#include "config/cp1251.h"

#include <QCoreApplication>
#include <array>

namespace
{

// Characters of the bytes 0x80..0xFF. Byte 0x98 has no character in the code page; it is
// mapped to U+0098 as Windows maps it, so that any byte string survives a round trip.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// ASCII maps to itself; any other unit is searched for in the table, giving its byte or -1 when
// the code page has no such character.
int encodeOne(char16_t c)
{
    if (c < 0x80)
        return c;
    for (int i = 0; i < 128; ++i) {
        if (kHigh[i] == c)
            return i + 0x80;
    }
    return -1;
}

} // namespace

QString fromCp1251(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    // Every byte gives exactly one character, so the text is as long as the bytes and no input is
    // rejected.
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text.append(b < 0x80 ? QChar(b) : QChar(kHigh[b - 0x80]));
    }
    return text;
}

QByteArray toCp1251(const QString& text, bool* ok)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool all = true;
    for (QChar c : text) {
        const int b = encodeOne(c.unicode());
        // An unmappable unit becomes '?' and clears *ok; each half of a surrogate pair is looked
        // up on its own, so a character outside the 16-bit range gives two '?'.
        if (b < 0) {
            all = false;
            bytes.append('?');
        } else {
            bytes.append(static_cast<char>(b));
        }
    }
    if (ok)
        *ok = all;
    return bytes;
}

std::optional<NameRefusal> RefuseAsName(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Control characters are checked first because they encode as ASCII and encodeOne would
        // pass them; the code is two uppercase hex digits, so a tab reads "0x09". Only the first
        // bad character is reported.
        if (c.unicode() < 0x20) {
            const QString code = QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
            return NameRefusal{
                QCoreApplication::translate("Cp1251",
                                            "Символ з кодом 0x%1 у найменуванні неприпустимий")
                    .arg(code),
                QCoreApplication::translate("Cp1251", "(керуючі символи не допускаються)")};
        }
        if (encodeOne(c.unicode()) < 0) {
            // A character beyond the 16-bit range is named whole, both of its UTF-16 units.
            const bool pair =
                c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            return NameRefusal{
                QCoreApplication::translate("Cp1251", "Символ \"%1\" у найменуванні неприпустимий")
                    .arg(text.mid(i, pair ? 2 : 1)),
                QCoreApplication::translate("Cp1251", "(немає в кодуванні Windows-1251)")};
        }
    }
    return std::nullopt;
}

QByteArray NameFromFile(const QByteArray& value, int size)
{
    const qsizetype zero = value.indexOf('\0');
    // The name stops at the first NUL. Control bytes become spaces. The cut to size comes before
    // the trim, so "  AB" with size 3 becomes "  A" and then "A".
    QByteArray name = value.left(zero < 0 ? value.size() : zero);
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    name.truncate(size);
    qsizetype b = 0;
    qsizetype e = name.size();
    while (b < e && name[b] == ' ')
        ++b;
    while (e > b && name[e - 1] == ' ')
        --e;
    return name.mid(b, e - b);
}

unsigned char cp1251Upper(unsigned char byte)
{
    const QChar c = byte < 0x80 ? QChar(byte) : QChar(kHigh[byte - 0x80]);
    // The byte is uppercased through Unicode and encoded back; when the uppercase character is not
    // in the code page, the byte is returned unchanged.
    const int upper = encodeOne(c.toUpper().unicode());
    return upper < 0 ? byte : static_cast<unsigned char>(upper);
}
