#include "PgBinary.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Pg {

namespace {
// Day 0 of the binary dates and timestamps is 2000-01-01, day 10957 after
// 1970-01-01.
constexpr qint64 kMicrosPerDay = 86400000000LL;

template <typename T> T bigEndian(const char* data) { return qFromBigEndian<T>(data); }

// The server's words for the smallest and the largest value of a date or a
// timestamp; false for any other value.
template <typename T> bool infinityText(T value, QByteArray& out)
{
    if (value == std::numeric_limits<T>::min())
        out = QByteArrayLiteral("-infinity");
    else if (value == std::numeric_limits<T>::max())
        out = QByteArrayLiteral("infinity");
    else
        return false;
    return true;
}

// Writes value with at least `width` digits; returns the end.
char* putPadded(char* out, qint64 value, int width)
{
    char digits[24];
    const int n = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    for (int i = n; i < width; ++i)
        *out++ = '0';
    std::memcpy(out, digits, size_t(n));
    return out + n;
}

char* putTwo(char* out, int value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
    return out + 2;
}

// The date part as the server writes it: the year with at least four
// digits, counted from 1 BC backwards for the years before the year 1
// (the caller adds " BC"). The civil date of a day number, in the
// proleptic Gregorian calendar the server counts in.
char* putDate(char* out, qint64 days, bool& beforeChrist)
{
    const qint64 z = days + 10957 + 719468; // days since 0000-03-01
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shifted = (5 * dayOfYear + 2) / 153; // months from March
    const int day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Year 0 is 1 BC.
    beforeChrist = year <= 0;
    out = putPadded(out, beforeChrist ? 1 - year : year, 4);
    *out++ = '-';
    out = putTwo(out, month);
    *out++ = '-';
    return putTwo(out, day);
}

// "HH:MM:SS" and a fraction without its trailing zeros.
char* putTime(char* out, qint64 micros)
{
    const qint64 seconds = micros / 1000000;
    int fraction = int(micros % 1000000);
    out = putTwo(out, int(seconds / 3600));
    *out++ = ':';
    out = putTwo(out, int(seconds / 60 % 60));
    *out++ = ':';
    out = putTwo(out, int(seconds % 60));
    if (fraction == 0)
        return out;
    int width = 6;
    for (; fraction % 10 == 0; fraction /= 10)
        --width;
    *out++ = '.';
    return putPadded(out, fraction, width);
}

bool dateText(const char* data, int size, QByteArray& out)
{
    if (size != 4)
        return false;
    const qint32 days = bigEndian<qint32>(data);
    if (infinityText(days, out))
        return true;
    char text[32];
    bool bc = false;
    char* end = putDate(text, days, bc);
    if (bc)
        end = std::copy_n(" BC", 3, end);
    out.append(text, end - text);
    return true;
}

bool timestampText(const char* data, int size, QByteArray& out)
{
    if (size != 8)
        return false;
    const qint64 micros = bigEndian<qint64>(data);
    if (infinityText(micros, out))
        return true;
    // Days and the time of day, the time never negative.
    qint64 days = micros / kMicrosPerDay, time = micros % kMicrosPerDay;
    if (time < 0) {
        time += kMicrosPerDay;
        --days;
    }
    char text[48];
    bool bc = false;
    char* end = putDate(text, days, bc);
    *end++ = ' ';
    end = putTime(end, time);
    if (bc)
        end = std::copy_n(" BC", 3, end);
    out.append(text, end - text);
    return true;
}

// An exact decimal: digit groups of base 10000 after a header of their
// count, the weight of the first group, the sign and the places shown.
bool numericText(const char* data, int size, QByteArray& out)
{
    if (size < 8)
        return false;
    const int groups = bigEndian<qint16>(data);
    const int weight = bigEndian<qint16>(data + 2);
    const quint16 sign = bigEndian<quint16>(data + 4);
    const int places = bigEndian<quint16>(data + 6) & 0x3fff;
    if (groups < 0 || size != 8 + 2 * groups)
        return false;
    switch (sign) {
    case 0xC000: out = QByteArrayLiteral("NaN"); return true;
    case 0xD000: out = QByteArrayLiteral("Infinity"); return true;
    case 0xF000: out = QByteArrayLiteral("-Infinity"); return true;
    case 0x0000: case 0x4000: break;
    default: return false;
    }
    bool valid = true;
    const auto group = [&](int i) -> int {
        if (i < 0 || i >= groups)
            return 0;
        const int g = bigEndian<qint16>(data + 8 + 2 * i);
        if (g < 0 || g > 9999)
            valid = false;
        return g;
    };
    const auto appendGroup = [&](int g, bool leadingZeros) {
        for (int unit = 1000; unit >= 1; unit /= 10) {
            const int digit = g / unit;
            g -= digit * unit;
            leadingZeros |= digit > 0 || unit == 1;
            if (leadingZeros)
                out.append(char('0' + digit));
        }
    };
    if (sign == 0x4000)
        out.append('-');
    int i = 0;
    if (weight < 0) {
        i = weight + 1; // the groups between the point and the first are zeros
        out.append('0');
    } else {
        for (; i <= weight; ++i)
            appendGroup(group(i), i > 0);
    }
    if (places > 0) {
        out.append('.');
        const qsizetype end = out.size() + places;
        for (int written = 0; written < places; ++i, written += 4)
            appendGroup(group(i), true);
        out.truncate(end);
    }
    return valid;
}

} // namespace

bool binaryReadable(unsigned type)
{
    switch (type) {
    case BoolOid: case ByteaOid: case NameOid: case Int8Oid: case Int2Oid: case Int4Oid: case TextOid:
    case OidOid: case Float4Oid: case Float8Oid: case BpcharOid: case VarcharOid: case DateOid: case TimeOid:
    case TimestampOid: case NumericOid:
        return true;
    default:
        return false;
    }
}

qint64 binaryInteger(unsigned type, const char* data, int size, bool* ok)
{
    *ok = true;
    switch (type) {
    case Int2Oid:
        if (size == 2)
            return bigEndian<qint16>(data);
        break;
    case Int4Oid:
        if (size == 4)
            return bigEndian<qint32>(data);
        break;
    case OidOid:
        if (size == 4)
            return bigEndian<quint32>(data);
        break;
    case Int8Oid:
        if (size == 8)
            return bigEndian<qint64>(data);
        break;
    default:
        break;
    }
    *ok = false;
    return 0;
}

bool binaryDouble(const char* data, int size, double& out)
{
    if (size != 8)
        return false;
    out = std::bit_cast<double>(bigEndian<quint64>(data));
    return true;
}

bool binaryAsText(unsigned type, const char* data, int size, QByteArray& out)
{
    out.resize(0);
    switch (type) {
    case Float4Oid: {
        if (size != 4)
            return false;
        const float value = std::bit_cast<float>(bigEndian<quint32>(data));
        if (std::isnan(value)) {
            out = QByteArrayLiteral("NaN");
        } else if (std::isinf(value)) {
            out = value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        } else {
            char text[40];
            out.append(text, std::to_chars(text, text + sizeof text, value).ptr - text);
        }
        return true;
    }
    case NumericOid:
        return numericText(data, size, out);
    case DateOid:
        return dateText(data, size, out);
    case TimeOid: {
        if (size != 8)
            return false;
        const qint64 micros = bigEndian<qint64>(data);
        if (micros < 0 || micros > kMicrosPerDay)
            return false;
        char text[24];
        out.append(text, putTime(text, micros) - text);
        return true;
    }
    case TimestampOid:
        return timestampText(data, size, out);
    default:
        return false;
    }
}

} // namespace Pg
