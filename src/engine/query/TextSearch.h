#pragma once
#include "EdConsts.h"

#include <QString>

// The editor's search over plain text, and the find step that the find
// dialog's OK and Find Again share. Positions are indexes into the text.

struct SearchHit {
    bool found = false;
    int start = -1;
    int end = -1; // one past the last character
};

// Searches `text` for `what` with an option set of EdSearchOption bits.
// Forwards: the first occurrence that starts at or after `caret`.
// Backwards: the last one that ends at or before `caret`.
// Without esoFromCaret the search covers the whole text, whatever `caret`.
// Whole words: the occurrence is neither preceded nor followed by a letter,
// a digit or "_". A regular expression is matched as a whole (Perl syntax,
// "^" and "$" at line ends); one that does not compile finds nothing, and
// an empty match does not count (there would be nothing to select, and the
// next search would stop at the same place). An empty `what` finds nothing.
SearchHit SearchText(const QString& text, const QString& what, quint16 options, int caret);

// What the find step needs of an editor.
class SearchTarget {
public:
    virtual ~SearchTarget() = default;
    virtual QString text() const = 0;
    virtual QString selectedText() const = 0;
    virtual int selectionStart() const = 0;
    virtual int caret() const = 0;
    // Puts the caret at the position, with nothing selected.
    virtual void setCaret(int position) = 0;
    // Selects from anchor to caret (the caret may stand before the anchor).
    virtual void select(int anchor, int caret) = 0;
    // While a search dialog has the focus the editor keeps showing its
    // selection, so the user sees what was found.
    virtual void setKeepSelection(bool on) { Q_UNUSED(on) }
};

// One find: unless the search is for a regular expression, a selection that
// already is the text (without regard to case unless the options ask for
// it) is stepped over first, so the next occurrence is found and not the
// same one. Then the search runs from the caret with esoFromCaret added.
// Found: the occurrence is selected (a backward search leaves the caret at
// its start, ready for the next step back). Not found: "\"%s\" not found"
// in a plain message box, with caret and selection left where the step put
// them. Returns whether it found the text.
bool FindInTarget(SearchTarget& target, const QString& what, quint16 options);

QString NotFoundMessage(const QString& what);
