#pragma once
#include <QByteArray>

namespace Pg {

// Type oids of the catalog (pg_type.dat).
enum TypeOid : unsigned {
    BoolOid = 16, ByteaOid = 17, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25,
    OidOid = 26, Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimeOid = 1083, TimestampOid = 1114, TimestamptzOid = 1184, NumericOid = 1700,
};

// Values in the server's binary form: the server skips writing numbers and
// dates as text, the reader skips reading them back. Only types whose
// binary form says exactly what their text says are asked for this way; a
// time with zone is not (its text depends on the session's zone).
bool binaryReadable(unsigned type);

// Big-endian integers of the binary form.
qint64 binaryInteger(unsigned type, const char* data, int size, bool* ok);

// A double precision value; false when the bytes are not one.
bool binaryDouble(const char* data, int size, double& out);

// The values read through their text: the text the server writes for a
// value it sent in binary form, with the ISO date style, for exact decimals
// (digit for digit), dates, times and timestamps ("YYYY-MM-DD
// HH:MM:SS.ffffff", the fraction without its trailing zeros, " BC" after a
// date before the year 1, "infinity"), and single-precision reals (the
// shortest digits that read back as the same number). Replaces what `out`
// held; false for another type, or bytes that are no value of the type.
bool binaryAsText(unsigned type, const char* data, int size, QByteArray& out);

} // namespace Pg
