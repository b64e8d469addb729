#include "Field.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "Alias.h"
#include "Dataset.h"
#include "DbError.h"
#include "text/Formats.h"
#include "text/Decimal.h"
#include "text/Numbers.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <QDateTime>

namespace {
bool isNumericType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::UChar:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

// A boolean value in any of the forms drivers give it: a bool, a number
// (0 or 1), or a text ("t"/"f", "true"/"false", "1"/"0"); none for others.
std::optional<bool> booleanOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString t = v.toString().toLower();
        if (t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("f") || t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    default: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok && (n == 0 || n == 1))
            return n == 1;
        return std::nullopt;
    }
    }
}

// "2024-03-31 23:59:58.123456": more than three digits after the seconds.
bool hasFinerFraction(const QString& text)
{
    // Read by hand: every date text of a table comes through here.
    const auto digit = [&text](qsizetype i) { return i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; };
    for (qsizetype i = text.indexOf(u':'); i > 0; i = text.indexOf(u':', i + 1)) {
        if (!digit(i - 1) || !digit(i + 1) || !digit(i + 2) || i + 3 >= text.size() || text.at(i + 3) != u'.')
            continue;
        qsizetype n = 0;
        while (digit(i + 4 + n))
            ++n;
        if (n >= 4)
            return true;
    }
    return false;
}

FieldKind kindOfDeclared(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC"))
        || t.contains(QLatin1String("MONEY")))
        return FieldKind::Numeric;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")))
        return FieldKind::Blob;
    if (t.contains(QLatin1String("CHAR")))
        return FieldKind::String;
    if (t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")))
        return FieldKind::Memo;
    return FieldKind::Other;
}
}

FieldKind KindOfColumn(QMetaType type, int typeId, const QString& declaredType, int driver)
{
    if (!declaredType.isEmpty()) {
        const FieldKind k = kindOfDeclared(declaredType);
        if (k != FieldKind::Other)
            return k;
    }
    if (driver == int(DriverKind::PostgreSQL)) {
        // text (and varchar without a length) is PostgreSQL's everyday
        // string, the type of every computed text ("Name" || city, upper()):
        // a string field, shown in its cells; the memo editor still opens
        // on it.
        if (typeId == 25) // text
            return FieldKind::String;
        if (typeId == 17) // bytea
            return FieldKind::Blob;
        if (typeId == 1700) // numeric
            return FieldKind::Numeric;
    } else if (driver == int(DriverKind::ODBC)) {
        if (typeId == -1 || typeId == -10) // long (wide) character data
            return FieldKind::Memo;
        if (typeId == -4 || typeId == -3 || typeId == -2)
            return FieldKind::Blob;
    }
    const int id = type.id();
    if (isNumericType(id))
        return FieldKind::Numeric;
    if (id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime)
        return FieldKind::DateTime;
    if (id == QMetaType::QString)
        return FieldKind::String;
    if (id == QMetaType::QByteArray)
        return FieldKind::Blob;
    return FieldKind::Other;
}

bool IsDecimalColumn(int typeId, const QString& declaredType, int driver)
{
    const QString t = declaredType.toUpper();
    if (t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("MONEY")))
        return true;
    if (driver == int(DriverKind::PostgreSQL))
        return typeId == 1700; // numeric
    if (driver == int(DriverKind::ODBC))
        return typeId == 2 || typeId == 3; // SQL_NUMERIC, SQL_DECIMAL
    return false;
}

int DeclaredScale(const QString& declaredType)
{
    static const QRegularExpression scaleOf(QStringLiteral("\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch m = scaleOf.match(declaredType);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int DeclaredLength(const QString& declaredType)
{
    static const QRegularExpression lengthOf(QStringLiteral("\\(\\s*(\\d+)"));
    const QRegularExpressionMatch m = lengthOf.match(declaredType);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString DecimalTextOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isfinite(d) ? Decimal::fromDouble(d) : QString();
    }
    case QMetaType::QString:
        return Decimal::plainOf(v.toString());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return Decimal::plainOf(v.toString());
    }
}

Field::Field(Dataset* dataset, int index, const QString& name, FieldKind kind, int length, QMetaType type)
    : dataset_(dataset), index_(index), name_(name), kind_(kind), length_(length), type_(type)
{
}

bool Field::isFloat() const
{
    return kind_ == FieldKind::Numeric
        && (type_.id() == QMetaType::Double || type_.id() == QMetaType::Float);
}

int Field::displayWidth() const
{
    if (displayWidth_ >= 0)
        return displayWidth_;
    switch (kind_) {
    case FieldKind::String: return length_ > 0 ? qMin(length_, 255) : 20;
    case FieldKind::Numeric: return length_ > 0 && length_ < 20 ? qMax(length_, 6) : 12;
    case FieldKind::DateTime: return type_.id() == QMetaType::QTime ? 5 : type_.id() == QMetaType::QDateTime ? 16 : 10;
    case FieldKind::Memo: case FieldKind::Blob: return 10;
    case FieldKind::Other: break;
    }
    return 10;
}

QVariant Field::value() const { return dataset_->value(index_); }
bool Field::isNull() const { return value().isNull(); }

QVariant Field::normalize(const QVariant& raw) const
{
    if (raw.isNull())
        return QVariant();
    if (kind_ == FieldKind::DateTime && raw.typeId() == QMetaType::QString) {
        // A time finer than milliseconds (PostgreSQL keeps microseconds)
        // stays the server's text: a date-time would lose digits, and the
        // row could not be found again by it.
        if (hasFinerFraction(raw.toString()))
            return raw;
        return Formats::parseTemporal(raw.toString());
    }
    // Drivers asked for exact numbers (ODBC) give every real as a text;
    // only the exact decimals stay texts.
    if (kind_ == FieldKind::Numeric && !decimal_ && raw.typeId() == QMetaType::QString
        && (type_.id() == QMetaType::Double || type_.id() == QMetaType::Float)) {
        bool ok = false;
        const double d = raw.toString().toDouble(&ok);
        if (ok)
            return d;
    }
    return raw;
}

QString Field::render(const QVariant& v) const
{
    if (v.isNull())
        return {};
    if (type_.id() == QMetaType::Bool) {
        // One way of showing a boolean on every driver, whatever form the
        // value arrived in: PostgreSQL's own words.
        const std::optional<bool> b = booleanOf(v);
        if (b)
            return *b ? QStringLiteral("true") : QStringLiteral("false");
        return v.toString();
    }
    if (kind_ == FieldKind::DateTime && v.typeId() == QMetaType::QString && hasFinerFraction(v.toString())) {
        const QVariant shown = Formats::parseTemporal(v.toString());
        if (shown.typeId() != QMetaType::QString)
            return render(shown);
    }
    switch (v.typeId()) {
    case QMetaType::QDate: return Formats::date(v.toDate());
    case QMetaType::QTime: return Formats::time(v.toTime());
    case QMetaType::QDateTime: return Formats::dateTime(v.toDateTime());
    case QMetaType::Double: case QMetaType::Float:
        // A decimal column read as a real (SQLite) shows the digits that
        // were stored, not fifteen of them.
        if (decimal_ && std::isfinite(v.toDouble()))
            return Decimal::fromDouble(v.toDouble());
        return Formats::number(v.toDouble());
    case QMetaType::QByteArray:
        if (kind_ == FieldKind::Blob)
            return QStringLiteral("(BLOB)");
        break;
    default:
        break;
    }
    return v.toString();
}

QString Field::asString() const { return render(value()); }

QString Field::displayText() const { return displayTextOf(value()); }

QString Field::displayTextOf(const QVariant& v) const
{
    if (kind_ == FieldKind::Memo)
        return v.isNull() ? QStringLiteral("(memo)") : QStringLiteral("(MEMO)");
    if (kind_ == FieldKind::Blob)
        return v.isNull() ? QStringLiteral("(blob)") : QStringLiteral("(BLOB)");
    if (!displayFormat_.isEmpty() && kind_ == FieldKind::Numeric && !v.isNull()) {
        // The mask is applied to the exact digits of the value (a real's
        // shortest digits, which the formatter finds itself).
        if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble()))
            return FormatNumber(displayFormat_, v.toDouble());
        const QString digits = DecimalTextOf(v);
        if (!digits.isEmpty())
            return FormatNumber(displayFormat_, digits);
    }
    return render(v);
}

double Field::asFloat() const
{
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

QString Field::asDecimalText() const { return DecimalTextOf(value()); }

qlonglong Field::asInteger() const
{
    const QVariant v = value();
    return v.isNull() ? 0 : v.toLongLong();
}

void Field::setValue(const QVariant& value) { dataset_->setValue(index_, value); }

void Field::setAsString(const QString& text)
{
    // Only texts keep the empty text; a number or date typed empty is NULL.
    if (text.isEmpty() && kind_ != FieldKind::String && kind_ != FieldKind::Memo) {
        dataset_->setValue(index_, QVariant());
        return;
    }
    if (kind_ == FieldKind::DateTime) {
        const QVariant v = Formats::parseTemporal(text);
        if (v.typeId() == QMetaType::QString)
            throw DbError(FormatMsg(Msg(Msgs::InvalidDateValue), {text}));
        dataset_->setValue(index_, v);
        return;
    }
    if (type_.id() == QMetaType::Bool) {
        // The words the field shows, and 1/0; any other text goes to the
        // server as typed, which refuses it or keeps it.
        const std::optional<bool> b = booleanOf(text.trimmed());
        dataset_->setValue(index_, b ? QVariant(*b) : QVariant(text));
        return;
    }
    if (kind_ == FieldKind::Numeric) {
        // Read as the number reader reads numbers ("1 234,50" is 1234.50),
        // kept exact as its digits; a text that is no number is refused
        // (SQLite would store it as it stands in a numeric column).
        dataset_->setValue(index_, ParseNumberText(text));
        return;
    }
    dataset_->setValue(index_, text);
}

void Field::clear() { dataset_->setValue(index_, QVariant()); }
