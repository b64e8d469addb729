#pragma once
#include <QDialog>
#include <QPointer>

class Dataset;
class QPlainTextEdit;
class TDbSqlEditor;

// The memo field editor: the text of one field of the current record in a
// large window, in the SQL editor bound to the field or, chosen with
// Shift, in a plain text box. Closing writes the visible editor's text
// into the field when the record is being edited; the grid posts it.
class TEditMemoForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditMemoForm(QWidget* parent = nullptr);

    TDbSqlEditor* edMemo;
    QPlainTextEdit* sMemo;

    // Opens the editor modally on a field of the dataset's current record
    // and returns when it is closed. Only text fields (string and memo)
    // open it; false for any other field.
    static bool OpenMemoEditor(Dataset* dataset, const QString& fieldName, bool readOnly, bool plainEditor,
                               QWidget* owner);
    // Whether a field of this dataset opens the editor.
    static bool Opens(Dataset* dataset, const QString& fieldName);

    // Binds the window to the field (the steps before it is shown).
    void Setup(Dataset* dataset, const QString& fieldName, bool readOnly, bool plainEditor, QWidget* owner);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Once shown its frame is known: the whole window is put on the screen.
    void showEvent(QShowEvent* event) override;

private:
    bool windowKey(QKeyEvent* event);
    void plainChanged();
    void writeField();

    QPointer<Dataset> dataset_;
    QString fieldName_;
    bool crlf_ = false;     // the field's text had Windows line ends
    bool loading_ = false;
    bool closing_ = false;
};
