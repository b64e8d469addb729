#pragma once
#include "query/TextSearch.h"

// An editor reduced to its text, caret and selection, for the find step and
// the find dialog.
class FakeSearchTarget : public SearchTarget {
public:
    QString body;
    int anchor = 0;
    int pos = 0;
    bool keepSelection = false;

    QString text() const override { return body; }
    QString selectedText() const override { return body.mid(qMin(anchor, pos), qAbs(pos - anchor)); }
    int selectionStart() const override { return qMin(anchor, pos); }
    int caret() const override { return pos; }
    void setCaret(int p) override { anchor = pos = p; }
    void select(int a, int c) override
    {
        anchor = a;
        pos = c;
    }
    void setKeepSelection(bool on) override { keepSelection = on; }
};
