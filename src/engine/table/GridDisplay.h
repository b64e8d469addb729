#pragma once
#include <QString>

class Dataset;
class Field;

// How the table-family windows show a field, written once so that the
// command line's exports build the same fields as the windows do: the
// display format of numbers with decimals and the width a grid column
// opens with.
namespace GridDisplay {

// A grid column is never opened wider than this, in pixels.
constexpr int MaxColumnPixels = 240;
// Pixels the default width gives each character of a field or its title.
constexpr int CharPixels = 8;

// "0.00####" for floating-point and exact decimal fields, whatever the
// driver; a decimal declared with more than six places, or without a
// scale, gets optional digits enough for all its places, so a value never
// shows (or exports) fewer digits than it holds. Empty for other fields.
QString FormatOf(const Field& field);

// The width in pixels a grid column opens with: the field's display width
// or its title, whichever is longer, eight pixels a character (so a
// column at its default width is exactly as many characters wide as its
// field shows). Not narrowed to MaxColumnPixels.
int DefaultColumnPixels(const Field& field);

// A grid column's width in characters from its width in pixels.
inline int CharsFromPixels(int pixels) { return (pixels + 7) / 8; }

// What a window does to the fields of a dataset it opened, with every
// column at its default width: each field's display width becomes its
// column's characters (the column narrowed to MaxColumnPixels) and numbers
// with decimals get FormatOf. The command line's exports call it, so that
// they write what the window's export of the same rows writes.
void ApplyDefaults(Dataset& dataset);

}
