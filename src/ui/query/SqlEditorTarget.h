#pragma once
#include "editor/SqlEditor.h"
#include "query/TextSearch.h"

#include <QPointer>

// The SQL editor as the find step sees it. Positions are the editor's
// character positions, which are the indexes into its text().
class TSqlEditorTarget : public SearchTarget {
public:
    explicit TSqlEditorTarget(TSqlEditor* editor) : editor_(editor) {}

    QString text() const override { return editor_ ? editor_->text() : QString(); }
    QString selectedText() const override { return editor_ ? editor_->SelText() : QString(); }
    int selectionStart() const override { return editor_ ? editor_->SelStart() : 0; }
    int caret() const override { return editor_ ? editor_->CaretPos() : 0; }
    void setCaret(int position) override
    {
        if (editor_)
            editor_->SetCaretPos(position);
    }
    void select(int anchor, int caret) override
    {
        if (!editor_)
            return;
        editor_->SelectRange(anchor, caret);
        editor_->ensureCursorVisible();
    }
    void setKeepSelection(bool on) override
    {
        if (editor_)
            editor_->SetKeepSelection(on);
    }

private:
    QPointer<TSqlEditor> editor_;
};
