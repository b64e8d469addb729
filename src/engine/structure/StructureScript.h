#pragma once
#include <QStringList>

// The lines of a structure script that hold characters outside 7-bit
// ASCII, each as "[n] " + the line (n counts from 1), once per line.
QStringList CyrillicLines(const QStringList& lines);
