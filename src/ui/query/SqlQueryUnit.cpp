/*
 * The SQL query window: a table window with its table controls removed, whose upper part is an SQL
 * editor with history buttons and a font-size box, split from the result grid below. The order of
 * construction matters: the controls and the editor menu must exist before PrepareWindow so
 * translation can find them by name, and the window's own set-up (connection, data set, font size,
 * completion) runs after it. Execute trims the text, records it in the query history, and either
 * opens the query into the grid or executes it as a statement. Find and the editor's pop-up menu
 * go through a TEditorMenu, which holds the window's search settings.
 */
#include "SqlQueryUnit.h"

#include "EditorMenu.h"

#include "app/Commands.h"
#include "app/QuarloUnit.h"
#include "editor/SqlCompletionApis.h"
#include "editor/SqlEditor.h"
#include "lang/TranslateUnit.h"
#include "table/DbGrid.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "query/EdPersistent.h"
#include "query/QueryHistory.h"
#include "query/QueryText.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "lang/Messages.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>

TSqlQueryForm::TSqlQueryForm(QWidget* parent) : TDbTableForm(NoTableWindow{}, parent)
{
    setObjectName(QStringLiteral("SqlQueryForm"));
    setWindowTitle(QStringLiteral("SQL Query"));
    // Only the height is changed; the width keeps the base window's design value.
    DesignSize = QSize(DesignSize.width(), 346);
    resize(DesignSize);
    setMinimumSize(320, 160);

    qrData = new Query(this);
    qrData->setObjectName(QStringLiteral("qrData"));
    createQueryControls();
    createEditorMenu();
    PrepareWindow(this);

    // The window's own set-up, after the translation: only the query gets
    // the main window's database; no table list, no sorter.
    if (TQuarloForm* main = TQuarloForm::Instance())
        qrData->setConnection(&main->TargetDatabase);
    SetDataSet(qrData);
    // The spin box's valueChanged connection is already live, so this also calls SetFontSize with
    // the editor's current size.
    RxSpinEdit1->setValue(edSQL->FontSize());
    // Completion is attached using the database name of the connection set just above.
    TSqlCompletionApis::Attach(edSQL, qrData->databaseName());
}

TSqlQueryForm::~TSqlQueryForm() = default;

// The window's search settings belong to its TEditorMenu.
TEdPersistent* TSqlQueryForm::Persistent() const { return menu_->Persistent(); }

void TSqlQueryForm::createQueryControls()
{
    // The table part of the top panel goes; the filter box takes the panel.
    lbTable->hide();
    cbTableName->hide();
    // Spacers are removed from the end backwards so the remaining indexes do not shift; takeAt
    // hands over ownership, so each spacer is deleted here. This lets the filter box take the
    // freed width.
    if (QLayout* top = pnTop->layout())
        for (int i = top->count() - 1; i >= 0; --i)
            if (top->itemAt(i)->spacerItem())
                delete top->takeAt(i);

    pnUpper = new QWidget(this);
    pnUpper->setObjectName(QStringLiteral("pnUpper"));
    // The minimum height works together with setChildrenCollapsible(false), so the editor pane can
    // never shrink to nothing.
    pnUpper->setMinimumHeight(22);

    edSQL = new TSqlEditor(pnUpper);
    edSQL->setObjectName(QStringLiteral("edSQL"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    edSQL->SetEditorFont(font);
    edSQL->SetLineNumbers(true);
    edSQL->setTabWidth(4);
    edSQL->setAutoIndent(true);
    edSQL->SetRightMargin(80);

    auto toolButton = [this](const char* name, QStyle::StandardPixmap icon, const QString& hint) {
        auto* b = new QToolButton(pnUpper);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        // The buttons take no focus, so a click leaves the focus in the editor.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        return b;
    };
    btPrevQuery = toolButton("btPrevQuery", QStyle::SP_ArrowLeft, QStringLiteral("Previos query (<Alt+P>)"));
    btNextQuery = toolButton("btNextQuery", QStyle::SP_ArrowRight, QStringLiteral("Next Query (<Alt+N>)"));

    RxSpinEdit1 = new QSpinBox(pnUpper);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    // Sizes outside 1 to 200 are clamped by the spin box before they reach the editor.
    RxSpinEdit1->setRange(1, 200);
    RxSpinEdit1->setToolTip(QStringLiteral("Font Size"));
    RxSpinEdit1->setStatusTip(QStringLiteral("Font Size"));

    auto* side = new QVBoxLayout;
    side->setContentsMargins(2, 0, 2, 0);
    side->setSpacing(1);
    auto* walk = new QHBoxLayout;
    walk->setSpacing(1);
    walk->addWidget(btPrevQuery);
    walk->addWidget(btNextQuery);
    side->addLayout(walk);
    side->addWidget(RxSpinEdit1);
    side->addStretch();
    auto* upper = new QHBoxLayout(pnUpper);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(0);
    upper->addWidget(edSQL, 1);
    upper->addLayout(side);

    // The editor above, the grid below, a thin splitter between them.
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    // dbgData is removed from the window's box layout; adding it to the splitter then reparents
    // it.
    auto* layout = qobject_cast<QBoxLayout*>(this->layout());
    layout->removeWidget(dbgData);
    Splitter1->addWidget(pnUpper);
    Splitter1->addWidget(dbgData);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The editor gets 82 pixels and the grid the rest: at the design height of 346 that is 82 and
    // 264. qMax keeps the grid's share at least 1 when the window is shorter than 82.
    Splitter1->setSizes({82, qMax(1, height() - 82)});
    layout->addWidget(Splitter1, 1);

    connect(btPrevQuery, &QToolButton::clicked, this, &TSqlQueryForm::btPrevQueryClick);
    connect(btNextQuery, &QToolButton::clicked, this, &TSqlQueryForm::btNextQueryClick);
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, &TSqlQueryForm::RxSpinEdit1Change);

    // The window keys work wherever the focus is inside the window.
    auto windowKey = [this](const char* name, const QKeySequence& keys, auto slot) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        // These keys fire while the focus is anywhere in the window, including in the editor.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    windowKey("actPrevQuery", QKeySequence(Qt::ALT | Qt::Key_P), [this] { btPrevQueryClick(); });
    windowKey("actNextQuery", QKeySequence(Qt::ALT | Qt::Key_N), [this] { btNextQueryClick(); });
    windowKey("actFocusEditor", QKeySequence(Qt::ALT | Qt::Key_Q), [this] { edSQL->setFocus(); });

    // This filter sees the editor's keys so that the Alt shortcuts below are kept for the window.
    edSQL->installEventFilter(this);
}

void TSqlQueryForm::createEditorMenu()
{
    // The menu is a child of this window and is deleted with it; the window keeps its own pointers
    // to the same items.
    menu_ = new TEditorMenu(edSQL, this, true);
    mnEditorPopup = menu_->mnEditorPopup;
    mnFind = menu_->mnFind;
    mnFindAgain = menu_->mnFindAgain;
    mnCut = menu_->mnCut;
    mnCut1 = menu_->mnCut1;
    mnCopy = menu_->mnCopy;
    mnCopy1 = menu_->mnCopy1;
    mnPaste = menu_->mnPaste;
    mnPaste1 = menu_->mnPaste1;
    mnSelectAll = menu_->mnSelectAll;
    mnProperties = menu_->mnProperties;
    // mnProperties exists because the menu was built with withProperties true. The properties
    // dialog can change the font size, so the spin box is updated with its signals blocked, which
    // keeps RxSpinEdit1Change from setting the size a second time.
    connect(mnProperties, &QAction::triggered, this, [this] {
        edSQL->ShowPropertiesDialog();
        const QSignalBlocker block(RxSpinEdit1);
        RxSpinEdit1->setValue(edSQL->FontSize());
    });
}

void TSqlQueryForm::showEvent(QShowEvent* event)
{
    TDbTableForm::showEvent(event);
    // The focus goes to the editor only on the first show, not each time the window is shown
    // again.
    if (!shown_) {
        shown_ = true;
        edSQL->setFocus();
    }
}

// ----------------------------------------------------------------- keys

bool TSqlQueryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edSQL && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt+N, Alt+P and Alt+Q belong to the window, not the editor.
        if (event->type() == QEvent::ShortcutOverride && key->modifiers() == Qt::AltModifier
            && (key->key() == Qt::Key_N || key->key() == Qt::Key_P || key->key() == Qt::Key_Q)) {
            key->ignore();
            return true;
        }
    }
    return TDbTableForm::eventFilter(watched, event);
}

// -------------------------------------------------------------- history

void TSqlQueryForm::btPrevQueryClick()
{
    QString text;
    // The editor's text changes only when PreviousQuery supplies one; the focus returns to the
    // editor either way, since the button takes none.
    if (PreviousQuery(text))
        edSQL->setText(text);
    edSQL->setFocus();
}

void TSqlQueryForm::btNextQueryClick()
{
    QString text;
    if (NextQuery(text))
        edSQL->setText(text);
    edSQL->setFocus();
}

void TSqlQueryForm::RxSpinEdit1Change() { edSQL->SetFontSize(RxSpinEdit1->value()); }

// -------------------------------------------------------------- execute

void TSqlQueryForm::Execute()
{
    // Blank lines before the statement and the blanks that begin it go,
    // in the editor itself; the caret stays on the character it was at.
    const int blanks = LeadingBlankLength(edSQL->text());
    // The caret is shifted by the removed length and held at 0 or more: with 3 leading blank
    // characters and the caret at 5, it goes to 2; a caret inside the removed part goes to 0.
    if (blanks > 0) {
        const int caret = edSQL->CaretPos();
        edSQL->SelectRange(0, blanks);
        edSQL->removeSelectedText();
        edSQL->SetCaretPos(qMax(0, caret - blanks));
    }
    // Text that was only blanks is now empty, so nothing runs and the title stays as it was.
    if (edSQL->text().isEmpty())
        return;

    const QStringList lines = edSQL->Lines();
    const QString firstLine = lines.value(0);
    setWindowTitle(QueryCaption(qrData->databaseName(), firstLine));

    // The query is closed and its filter cleared before its SQL is replaced line by line.
    qrData->close();
    ClearFilter();
    qrData->clearSql();
    for (const QString& line : lines)
        qrData->addLine(line);

    // Failing statements enter the history too: it is updated before the run.
    AddToQueryHistory(HistoryText(edSQL->text()));
    runStatement(firstLine);
}

void TSqlQueryForm::runStatement(const QString& firstLine)
{
    try {
        // A SELECT opens into the grid unless the session setting runs SELECTs as statements;
        // statements hide the grid. When the run throws, the grid keeps whatever visibility it
        // had, and the error is shown in a message box.
        if (IsSelectStatement(firstLine) && !State().ExecuteSelectAsStatement) {
            qrData->open();
            AfterExecute();
            dbgData->show();
        } else {
            qrData->execSQL();
            dbgData->hide();
        }
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(Msgs::CaptionSqlException), Mb::Ok | Mb::IconExclamation);
    }
}

// ------------------------------------------------------------- commands

bool TSqlQueryForm::HandleCommand(int code)
{
    // cmBreakLink is consumed because there is nothing to unlink. The two execute commands are
    // reported as not handled, and the base window never sees them.
    switch (code) {
    case cmBreakLink:
        return true; // a query window has no master
    case cmExecuteOne:
    case cmExecuteFrom:
        return false;
    default:
        return TDbTableForm::HandleCommand(code);
    }
}

void TSqlQueryForm::SetDataSetFilter(const QString& condition, bool on)
{
    // The filter reaches qrData only while it is the current data set; otherwise the base window
    // handles it.
    if (DataSet == qrData)
        qrData->setFilter(condition, on);
    else
        TDbTableForm::SetDataSetFilter(condition, on);
}

void TSqlQueryForm::ClearDataSetFilter()
{
    // The condition is emptied while the query's current filtered flag is kept.
    if (DataSet == qrData)
        qrData->setFilter(QString(), qrData->filtered());
    else
        TDbTableForm::ClearDataSetFilter();
}

// ----------------------------------------------------------------- find

void TSqlQueryForm::mnFindClick() { menu_->Find(); }

// Both find commands go through the menu, so menu items, keys and commands share one remembered
// search.
void TSqlQueryForm::mnFindAgainClick() { menu_->FindAgain(); }
