#pragma once
#include "SqlEditor.h"

#include <QPointer>

class Dataset;

// The SQL editor bound to one field of a dataset: it shows the field's
// text of the current record, typing in it puts the dataset into edit
// state (a dataset that cannot be edited leaves the editor read-only),
// and WriteField hands the text to the field.
class TDbSqlEditor : public TSqlEditor {
    Q_OBJECT
public:
    explicit TDbSqlEditor(QWidget* parent = nullptr);

    void SetDataField(Dataset* dataset, const QString& fieldName);
    Dataset* DataSet() const { return dataset_; }
    QString DataField() const { return fieldName_; }

    // Shows the field's text again, dropping what was typed.
    void LoadField();
    // Writes the editor's text into the field (by its name).
    void WriteField();

private:
    void userChanged();
    QPointer<Dataset> dataset_;
    QString fieldName_;
    bool loading_ = false;
};
