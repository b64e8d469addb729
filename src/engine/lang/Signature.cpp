/*
 * Computes and checks the sum signature of form-text files. The byte forms do the work, and the
 * QString forms convert each line to Windows-1251 bytes with toBytes and pass them on. Sign and
 * Verify both go through FileSum, which leaves out a trailing marker line, so a signed file can be
 * signed again or checked.
 */
#include "Signature.h"

#include "text/CodePage.h"

namespace Signature {

namespace {
bool isMarkerLine(const QByteArray& line)
{
    return line.startsWith(Marker);
}

QList<QByteArray> toBytes(const QStringList& lines)
{
    QList<QByteArray> out;
    out.reserve(lines.size());
    for (const QString& l : lines)
        out << CodePage::toCp1251(l);
    return out;
}
}

qint64 LineSum(const QByteArray& line)
{
    qint64 sum = 0;
    for (const char c : line)
        sum += static_cast<unsigned char>(c) / 2;
    return sum;
}

qint64 FileSum(const QList<QByteArray>& lines)
{
    qsizetype count = lines.size();
    // The signature line is left out of its own sum, so re-signing replaces it without changing
    // the sum.
    if (count > 0 && isMarkerLine(lines.last()))
        --count;
    qint64 sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += LineSum(lines.at(i));
    return sum;
}

void Sign(QList<QByteArray>& lines)
{
    const QByteArray signature = QByteArray(Marker) + QByteArray::number(FileSum(lines));
    if (!lines.isEmpty() && isMarkerLine(lines.last()))
        lines.last() = signature;
    else
        lines.append(signature);
}

bool Verify(const QList<QByteArray>& lines)
{
    if (lines.isEmpty())
        return true;
    // A file without the marker line is not signed, whatever its last line
    // happens to hold.
    if (!isMarkerLine(lines.last()))
        return false;
    // The rest of the line after the marker must match the decimal sum exactly, with no spaces.
    return lines.last().mid(MarkerLength) == QByteArray::number(FileSum(lines));
}

QList<QByteArray> SplitLines(const QByteArray& bytes)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            out << bytes.mid(start, i - start);
            // A CR LF pair ends only one line, while a lone CR or LF each end one. So "a\n\nb"
            // gives "a", an empty line and "b".
            if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Bytes after the last line end form a final line.
    if (start < n)
        out << bytes.mid(start);
    return out;
}

qint64 FileSum(const QStringList& lines) { return FileSum(toBytes(lines)); }

void Sign(QStringList& lines)
{
    const QString signature = QString::fromLatin1(Marker) + QString::number(FileSum(lines));
    if (!lines.isEmpty() && lines.last().startsWith(QLatin1String(Marker)))
        lines.last() = signature;
    else
        lines.append(signature);
}

bool Verify(const QStringList& lines) { return Verify(toBytes(lines)); }

}
