/*
 * A table window with an added field box that brings one field's values into line with the lines
 * of a text file. Execute refreshes the field list and asks for the file. It reads the values and
 * runs SynchronizeField on the open table with two callbacks. askInvalidData puts each unmatched
 * value to the reusable invalid-data dialog. listSkipped gathers skipped values into one
 * message-list window per run, held in skipped_. The event filter opens the table when focus
 * leaves the table box, and Enter in the field box runs the command.
 */
#include "SynhroFieldUnit.h"
#include "session/ProgressSink.h"

#include "import/ImportErrUnit1.h"

#include "DbGrid.h"

#include "app/Commands.h"
#include "db/Field.h"
#include "db/Table.h"
#include "session/ZelUtil.h"
#include "lang/TranslateUnit.h"
#include "session/MsgListUnit.h"
#include "session/SessionState.h"
#include "lang/Messages.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

TSynhroFieldForm::TSynhroFieldForm(Connection* database, QWidget* parent)
    : TDbTableForm(TranslateLater{}, database, parent)
{
    setObjectName(QStringLiteral("SynhroFieldForm"));
    setWindowTitle(QStringLiteral("Synhronize Key Field"));
    DesignSize = QSize(620, 380);
    resize(DesignSize);

    lbFieldName = new QLabel(QStringLiteral("Fiel&d"), pnTop);
    lbFieldName->setObjectName(QStringLiteral("lbFieldName"));
    cbFieldName = new QComboBox(pnTop);
    cbFieldName->setObjectName(QStringLiteral("cbFieldName"));
    cbFieldName->setEditable(false);
    cbFieldName->setMaxVisibleItems(20);
    cbFieldName->setMinimumWidth(150);
    lbFieldName->setBuddy(cbFieldName);
    // Created once and reused for every question of every run.
    ImportErrForm = new TImportErrForm1(this);
    ImportErrForm->btAbort->setText(Msg(70));

    // Two rows: the table (widened) and the field; the filter below them.
    delete pnTop->layout();
    cbTableName->setFixedWidth(240);
    auto* top = new QGridLayout(pnTop);
    top->setContentsMargins(4, 2, 2, 2);
    top->setHorizontalSpacing(4);
    top->setVerticalSpacing(2);
    top->addWidget(lbTable, 0, 0);
    top->addWidget(cbTableName, 0, 1);
    top->addWidget(lbFieldName, 0, 2);
    top->addWidget(cbFieldName, 0, 3, 1, 2);
    top->addWidget(lbFilter, 1, 0);
    top->addWidget(edFilter, 1, 1, 1, 3);
    top->addWidget(btFilterByField, 1, 4);
    top->setColumnStretch(3, 1);
    pnTop->setFixedHeight(54);

    dlgOpenTxtFile.title = QStringLiteral("Open");
    dlgOpenTxtFile.filter = QStringLiteral("Text Files (*.txt)|*.txt");

    // Lets eventFilter turn Enter into the execute command and open the list on typing.
    cbFieldName->installEventFilter(this);
    connect(cbFieldName, &QComboBox::currentTextChanged, this, [this] { Executed = false; });

    PrepareWindow(this);
}

TSynhroFieldForm::~TSynhroFieldForm() = default;

TMsgListForm* TSynhroFieldForm::SkippedList() const
{
    return skipped_;
}

void TSynhroFieldForm::OpenTable()
{
    TDbTableForm::Execute();
    cbFieldName->clear();
    if (!tblData->active())
        return;
    cbFieldName->addItems(tblData->fieldNames());
    // Starts on the first field after every open; a table with no fields leaves no selection.
    cbFieldName->setCurrentIndex(cbFieldName->count() > 0 ? 0 : -1);
}

void TSynhroFieldForm::Execute()
{
    // The field box keeps its choice when the table is the one it lists.
    const QString fieldText = cbFieldName->currentText();
    TDbTableForm::Execute();
    QStringList listed;
    for (int i = 0; i < cbFieldName->count(); ++i)
        listed << cbFieldName->itemText(i);
    const QStringList names = tblData->active() ? tblData->fieldNames() : QStringList();
    // Example: listed {ID, CODE}, current CODE, new names {ID, NAME, CODE}. The box is rebuilt
    // with CODE at index 2. Had CODE vanished, indexOf gives -1 and qMax selects index 0.
    if (listed != names) {
        cbFieldName->clear();
        cbFieldName->addItems(names);
        cbFieldName->setCurrentIndex(names.isEmpty() ? -1 : qMax(0, int(names.indexOf(fieldText))));
    }
    const FileDialogResult chosen = ChooseFiles(dlgOpenTxtFile);
    // A cancelled dialog or an unreadable file ends the run before any record is touched.
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    const QString fileName = chosen.files.first();
    if (!ReadValidValues(fileName, ValidValues)) {
        MessageBox(Msg(Msgs::InvalidOrEmptyFile), Msg(2), Mb::IconStop);
        return;
    }
    const int exact = int(names.indexOf(fieldText));
    // A text that is no longer a field name falls back to the first field. With no field names at
    // all, the label keeps the old text.
    const int fieldIndex = exact >= 0 ? exact : 0;
    const QString fieldName = names.isEmpty() ? fieldText : names.at(fieldIndex);
    // Forgets the previous run's list, so the first skipped value of this run opens a new window.
    skipped_ = nullptr;
    const QString label = tblData->tableName() + '.' + fieldName + QStringLiteral("  <--  ") + fileName;
    const SyncResult result = SynchronizeField(
        *tblData, fieldIndex, ValidValues, label, [this](const SyncQuestion& q) { return askInvalidData(q); },
        [this](const QString& value) { listSkipped(value); });
    // Repaints the grid so the values written by the run show at once.
    dbgData->viewport()->update();
    MessageBox(SyncSummary(result) + (result.Cancelled ? QStringLiteral("(") + Msg(Msgs::StoppedByUser) + QStringLiteral(")\r")
                                                        : QString()),
               Msg(0), Mb::IconInformation);
}

// The invalid-data dialog, filled for the record: the choice box starts at
// the entry closest to the text looked up last, so a retry that still
// matches nothing comes back with the user's own text as the starting point.
SyncAnswer TSynhroFieldForm::askInvalidData(const SyncQuestion& q)
{
    ImportErrForm->SetData(q.Stored, q.Valid);
    // An out-of-range index leaves the dialog as SetData filled it.
    if (q.Preselected >= 0 && q.Preselected < q.Valid.size()) {
        ImportErrForm->edData->setCurrentIndex(q.Preselected);
        ImportErrForm->edData->setEditText(q.Valid.at(q.Preselected));
    }
    switch (ImportErrForm->exec()) {
    case TImportErrForm1::Retry: return {SyncAnswer::Retry, ImportErrForm->Choice()};
    case TImportErrForm1::SkipAll: return {SyncAnswer::SkipAll, {}};
    case TImportErrForm1::Abort: return {SyncAnswer::Abort, {}};
    // Any other result of the dialog, including simply closing it, skips only this record.
    default: return {SyncAnswer::SkipRow, {}};
    }
}

void TSynhroFieldForm::listSkipped(const QString& value)
{
    // The QPointer turns null once the list window is destroyed, and the next value then opens a
    // new list.
    if (skipped_) {
        skipped_->edMemo->appendPlainText(value);
        return;
    }
    QWidget* list = TMsgListForm::ShowMessageList(Msg(76), Msg(69),
                                                  value, false, this);
    skipped_ = qobject_cast<TMsgListForm*>(list);
}

bool TSynhroFieldForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbTableName && event->type() == QEvent::FocusOut) {
        // Leaving the table box always opens the table, named anew or not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to the box's own popup or to another window does not reopen the table.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            OpenTable();
        // False lets the focus-out still reach the box itself.
        return false;
    }
    if (watched == cbFieldName && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            HandleCommand(cmExecute);
            // Consumed, so the combo box does not also act on Enter.
            return true;
        }
        // A printable key drops the list open and is still passed on to the box.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && !cbFieldName->view()->isVisible())
            cbFieldName->showPopup();
        return false;
    }
    return TDbTableForm::eventFilter(watched, event);
}
