/*
 * A modal editor for one string or memo field of a dataset's current record. OpenMemoEditor checks
 * the field with Opens, builds the dialog and lets Setup place it and load the field into either
 * the bound SQL editor or a plain text editor before exec runs it. Typing in the plain editor puts
 * the dataset into edit mode. When the dialog closes, done writes the visible editor's text back
 * into the field and stores the window's bounds in the session state for the next opening.
 */
#include "EditMemoUnit.h"

#include "app/ScreenPlacement.h"

#include "editor/DbSqlEditor.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Table.h"
#include "lang/TranslateUnit.h"
#include "session/Prompter.h"
#include "session/SessionState.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Both editors are built here and sMemo starts hidden; Setup decides which of the two is shown.
TEditMemoForm::TEditMemoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditMemoForm"));
    setWindowTitle(QStringLiteral("Memo"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    setFont(font);
    resize(750, 410);

    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSize(10);

    edMemo = new TDbSqlEditor(this);
    edMemo->setObjectName(QStringLiteral("edMemo"));
    edMemo->SetEditorFont(fixed);
    edMemo->SetLineNumbers(true);

    sMemo = new QPlainTextEdit(this);
    sMemo->setObjectName(QStringLiteral("sMemo"));
    sMemo->setFont(fixed);
    sMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    sMemo->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edMemo);
    layout->addWidget(sMemo);

    // Keys reach the window before its editors.
    edMemo->installEventFilter(this);
    edMemo->viewport()->installEventFilter(this);
    sMemo->installEventFilter(this);
    sMemo->viewport()->installEventFilter(this);
    // The first change typed in the plain editor starts editing the record through plainChanged.
    connect(sMemo, &QPlainTextEdit::textChanged, this, &TEditMemoForm::plainChanged);
    PrepareWindow(this);
}

// False for a null or inactive dataset, a missing field, or a field of any kind other than String
// or Memo.
bool TEditMemoForm::Opens(Dataset* dataset, const QString& fieldName)
{
    const Field* f = dataset && dataset->active() ? dataset->findField(fieldName) : nullptr;
    return f && (f->kind() == FieldKind::String || f->kind() == FieldKind::Memo);
}

void TEditMemoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    KeepOnScreen(this);
}

// True once the dialog has run, whatever button or key closed it; false without showing anything
// when Opens refuses.
bool TEditMemoForm::OpenMemoEditor(Dataset* dataset, const QString& fieldName, bool readOnly, bool plainEditor,
                                   QWidget* owner)
{
    if (!Opens(dataset, fieldName))
        return false;
    TEditMemoForm form(owner);
    form.Setup(dataset, fieldName, readOnly, plainEditor, owner);
    form.exec();
    return true;
}

void TEditMemoForm::Setup(Dataset* dataset, const QString& fieldName, bool readOnly, bool plainEditor,
                          QWidget* owner)
{
    dataset_ = dataset;
    fieldName_ = fieldName;

    const QRect remembered = State().MemoBounds;
    // A zero width means no bounds are remembered yet. The window is then centred on the owner: an
    // owner centred at (500,400) and a 750x410 window give a top-left of (125,195).
    if (remembered.width() != 0) {
        setGeometry(remembered);
    } else if (owner) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    // Centred on a window near the edge, or remembered from another
    // screen, the editor would stick out; it is all on the screen.
    KeepOnScreen(this);

    const auto* table = qobject_cast<const Table*>(dataset);
    setWindowTitle(table ? table->tableName() + '.' + fieldName : fieldName);

    // Only a table's records can be edited.
    const bool locked = readOnly || !table;
    const QString text = dataset->fieldByName(fieldName)->asString();
    // The plain editor's text comes back with bare \n line ends, so writeField turns them back
    // into \r\n when the field had them.
    crlf_ = text.contains(QLatin1String("\r\n"));

    edMemo->setReadOnly(false);
    edMemo->SetDataField(dataset, fieldName);
    edMemo->setReadOnly(locked);
    // loading_ keeps plainChanged from starting an edit while the text is being loaded.
    loading_ = true;
    sMemo->setPlainText(text);
    sMemo->setReadOnly(locked);
    if (plainEditor)
        sMemo->setPlainText(text);
    loading_ = false;
    sMemo->setVisible(plainEditor);
    edMemo->setVisible(!plainEditor);
    if (plainEditor)
        sMemo->setFocus();
    else
        edMemo->setFocus();
}

void TEditMemoForm::plainChanged()
{
    // An edit is started only from Browse, and only for the visible, writable plain editor.
    if (loading_ || sMemo->isHidden() || sMemo->isReadOnly() || !dataset_ || !dataset_->active())
        return;
    if (dataset_->state() != Dataset::Browse)
        return;
    try {
        dataset_->edit();
    } catch (const DbError& e) {
        // After a refused edit, the editor becomes read-only so that further typing does not retry
        // the edit and show the error again.
        sMemo->setReadOnly(true);
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

bool TEditMemoForm::windowKey(QKeyEvent* event)
{
    // The keypad modifier is dropped so that Ctrl with the keypad Enter also counts as Ctrl+Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_F4:
        close();
        return true;
    case Qt::Key_Escape:
        // What was typed in the bound editor is dropped; the plain editor's
        // text still goes through closing.
        edMemo->LoadField();
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::ControlModifier) {
            close();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TEditMemoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && windowKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override for F4 and Escape keeps shortcuts from taking them, so they
        // arrive as key presses for windowKey.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F4 || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditMemoForm::keyPressEvent(QKeyEvent* event)
{
    if (!windowKey(event))
        QDialog::keyPressEvent(event);
}

void TEditMemoForm::writeField()
{
    if (!dataset_ || !dataset_->active())
        return;
    // The text is written only while the record is in Edit or Insert; in Browse, anything typed is
    // not stored.
    if (dataset_->state() != Dataset::Edit && dataset_->state() != Dataset::Insert)
        return;
    QString text = !sMemo->isHidden() ? sMemo->toPlainText() : edMemo->text();
    if (!sMemo->isHidden() && crlf_)
        text.replace('\n', QStringLiteral("\r\n")); // the text keeps its own line ends
    try {
        dataset_->fieldByName(fieldName_)->setAsString(text);
    } catch (const DbError& e) {
        // A refused value is reported, and the dialog still closes.
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

void TEditMemoForm::done(int result)
{
    // closing_ makes the field and the bounds be written once, even if done is reached again.
    if (!closing_) {
        closing_ = true;
        writeField();
        State().MemoBounds = geometry();
    }
    QDialog::done(result);
}
