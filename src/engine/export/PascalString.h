#pragma once
#include <QString>

// Decodes a text written the way Pascal writes string constants, the
// notation the export setup dialog calls "(ПАСКАЛ <String> формат)":
//   'text'   taken literally; '' inside the quotes stands for one quote
//   #13      the character with that decimal code (its low 8 bits, read as
//            Windows-1251)
//   ^M       the control character of the letter: upper-cased, bit 64
//            flipped (^M is 13, ^L is 12)
// Blanks and tabs between the parts are skipped. The result ends at the
// first character with code 0. Anything else raises DbError with
// "Invalid string:  " followed by the text.
QString ParsePascalString(const QString& text);
