#pragma once
#include <QString>

// The one place that knows the backslash escapes of the system's text files
// (language files, database definition files, text exports and imports):
//   \-  tab      \.  carriage return      \_  line feed      \\  backslash
// Any other backslash stands for itself.
namespace Escapes {
// Resolves the escapes; unknown pairs and a trailing backslash are kept.
QString decode(const QString& text);
// Writes tab, carriage return, line feed and backslash as their escapes, so
// the result holds none of them and decodes back to the text.
QString encode(const QString& text);
// Appends the encoded text to out; a text without any of the four
// characters is appended as it is, without a temporary copy (the exports
// call this for every value they write).
void appendEncoded(QString& out, QStringView text);
}

// Quoting by doubling, as SQL literals and names and CSV fields quote: the
// text between two quote characters, each quote character inside doubled.
namespace Quoting {
// Appends quote + text (its quote characters doubled) + quote to out.
void appendQuoted(QString& out, QStringView text, QChar quote);
QString quoted(QStringView text, QChar quote);
}
