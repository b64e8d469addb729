/*
 * Binds a SQL editor to one named field of a dataset. SetDataField moves the editor's signals to
 * the new dataset and loads the field's text. The text is loaded again on each scroll that happens
 * in Browse state. The first user keystroke in Browse state calls edit on the dataset, and
 * WriteField copies the text back by field name.
 */
#include "DbSqlEditor.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "session/Prompter.h"
#include "session/SessionState.h"

TDbSqlEditor::TDbSqlEditor(QWidget* parent) : TSqlEditor(parent)
{
    connect(this, &QsciScintilla::textChanged, this, &TDbSqlEditor::userChanged);
}

void TDbSqlEditor::SetDataField(Dataset* dataset, const QString& fieldName)
{
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    fieldName_ = fieldName;
    if (dataset_) {
        // Reloads only in Browse state, so text typed into a record being edited or inserted is
        // not replaced.
        connect(dataset_, &Dataset::afterScroll, this, [this] {
            if (dataset_ && dataset_->state() == Dataset::Browse)
                LoadField();
        });
    }
    LoadField();
}

void TDbSqlEditor::LoadField()
{
    QString value;
    if (dataset_ && dataset_->active())
        if (const Field* f = dataset_->findField(fieldName_))
            value = f->asString();
    // Set while the editor fills itself, so the textChanged signal this raises is not taken for
    // typing.
    loading_ = true;
    setText(value);
    loading_ = false;
}

void TDbSqlEditor::WriteField()
{
    if (!dataset_ || !dataset_->active())
        return;
    dataset_->fieldByName(fieldName_)->setAsString(text());
}

void TDbSqlEditor::userChanged()
{
    if (loading_ || !dataset_ || !dataset_->active() || isReadOnly())
        return;
    if (dataset_->state() != Dataset::Browse)
        return;
    try {
        dataset_->edit();
    } catch (const DbError& e) {
        // A dataset that refuses editing turns the editor read-only and restores the field's text
        // before the error is reported.
        setReadOnly(true);
        LoadField();
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}
