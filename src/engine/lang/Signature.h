#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The signature of form-text files: the last line is the marker "//\\//"
// followed by the file sum in decimal. The file sum adds up the line sums of
// every line except a last line that begins with the marker; a line sum adds
// up each byte's value divided by two (rounded down).
//
// The sums are taken over the bytes as they stand in the file. The QString
// forms take the Windows-1251 bytes of the text, which are the bytes of every
// file the system writes in that code page.
namespace Signature {
inline constexpr char Marker[] = "//\\\\//";
inline constexpr int MarkerLength = 6;

qint64 LineSum(const QByteArray& line);
qint64 FileSum(const QList<QByteArray>& lines);
// Replaces a last line that begins with the marker by marker + file sum, or
// appends that line.
void Sign(QList<QByteArray>& lines);
// True for no lines; otherwise the last line must begin with the marker and
// the rest of it must be the file sum.
bool Verify(const QList<QByteArray>& lines);

// File bytes split into lines at CR, LF or CR LF (no empty last line after a
// final line end).
QList<QByteArray> SplitLines(const QByteArray& bytes);

qint64 FileSum(const QStringList& lines);
void Sign(QStringList& lines);
bool Verify(const QStringList& lines);
}
