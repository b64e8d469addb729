#pragma once
#include <QString>
#include <QStringView>

// The backslash escapes the system's text files share: a tab is written as
// "\-", a carriage return as "\.", a line feed as "\_" and a backslash as
// "\\", so that any value fits on one line of a file.
namespace Escapes {
QString escape(QStringView text);
// Appends the escaped text to out (no temporary copy for the common text
// without any of the four characters).
void appendEscaped(QString& out, QStringView text);
}
