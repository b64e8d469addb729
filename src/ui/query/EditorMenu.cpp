/*
 * Builds an SQL editor's pop-up menu and routes its items to the editor's clipboard and selection
 * slots and to the program's find dialog. The constructor creates the items, pops the menu at the
 * point of the editor's context-menu request, and filters the editor's events so that item
 * shortcuts are matched in ActionFor and run before other shortcuts claim the key. Find and
 * FindAgain share the window's TEdPersistent (remembered text and options) and a TSqlEditorTarget
 * wrapping the editor. The destructor detaches the find dialog from that TEdPersistent.
 */
#include "EditorMenu.h"

#include "FindDlg.h"
#include "SqlEditorTarget.h"

#include "editor/SqlEditor.h"
#include "query/EdPersistent.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

TEditorMenu::TEditorMenu(TSqlEditor* editor, QWidget* owner, bool withProperties)
    : QObject(owner), editor_(editor)
{
    mnEditorPopup = new QMenu(owner);
    mnEditorPopup->setObjectName(QStringLiteral("mnEditorPopup"));
    // Each item gets an object name so translation can find it; items created with shown false
    // stay in the menu's action list, so ActionFor still matches their keys while the menu hides
    // them.
    auto item = [this](const char* name, const QString& text, const QKeySequence& keys, bool shown) {
        auto* a = new QAction(text, mnEditorPopup);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        // The editor's key filter runs these; the menu only shows the keys.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setVisible(shown);
        mnEditorPopup->addAction(a);
        return a;
    };
    mnFind = item("mnFind", QStringLiteral("Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), true);
    mnFindAgain = item("mnFindAgain", QStringLiteral("Find Again"), QKeySequence(Qt::Key_F3), true);
    mnEditorPopup->addSeparator();
    mnCut = item("mnCut", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), true);
    mnCut1 = item("mnCut1", QStringLiteral("Cut1"), QKeySequence(Qt::SHIFT | Qt::Key_Delete), false);
    mnCopy = item("mnCopy", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), true);
    mnCopy1 = item("mnCopy1", QStringLiteral("Copy1"), QKeySequence(Qt::CTRL | Qt::Key_Insert), false);
    mnPaste = item("mnPaste", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), true);
    mnPaste1 = item("mnPaste1", QStringLiteral("Paste1"), QKeySequence(Qt::SHIFT | Qt::Key_Insert), false);
    mnEditorPopup->addSeparator();
    mnSelectAll = item("mnSelectAll", QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), true);
    // Without withProperties, mnProperties stays nullptr; the owner connects the item's triggered
    // signal itself.
    if (withProperties)
        mnProperties = item("mnProperties", QStringLiteral("Properties..."), QKeySequence(), true);

    connect(mnFind, &QAction::triggered, this, &TEditorMenu::Find);
    connect(mnFindAgain, &QAction::triggered, this, &TEditorMenu::FindAgain);
    // Both items of each pair call the same editor slot, so the visible and the hidden shortcut
    // behave alike.
    for (QAction* a : {mnCut, mnCut1})
        connect(a, &QAction::triggered, editor_, &QsciScintilla::cut);
    for (QAction* a : {mnCopy, mnCopy1})
        connect(a, &QAction::triggered, editor_, &QsciScintilla::copy);
    for (QAction* a : {mnPaste, mnPaste1})
        connect(a, &QAction::triggered, editor_, &QsciScintilla::paste);
    // A lambda calls selectAll with no argument, so the checked flag carried by triggered is never
    // passed to it.
    connect(mnSelectAll, &QAction::triggered, editor_, [this] { editor_->selectAll(); });

    // A custom policy replaces the editor's built-in menu; the request position is in editor
    // coordinates, hence the mapping to global.
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { mnEditorPopup->popup(editor_->mapToGlobal(pos)); });
    // The filter lets eventFilter see the editor's keys before Qt's shortcut dispatch.
    editor_->installEventFilter(this);

    persistent_ = std::make_unique<TEdPersistent>();
    target_ = std::make_unique<TSqlEditorTarget>(editor_);
}

TEditorMenu::~TEditorMenu()
{
    // The find dialog must not go on searching an editor that is gone.
    if (TEdFindDlg* dlg = TEdFindDlg::Existing())
        dlg->Detach(persistent_.get());
}

void TEditorMenu::Find()
{
    TEdFindDlg* dlg = TEdFindDlg::Instance();
    const QString remembered = persistent_->SearchText();
    // Only with no selection and a remembered text is the old text offered; otherwise the
    // selection is used, even when it is empty.
    if (editor_->SelLength() == 0 && !remembered.isEmpty())
        dlg->ShowDialog(remembered, persistent_->SearchOptions(), target_.get(), persistent_.get());
    else
        dlg->ShowDialog(editor_->SelText(), persistent_->SearchOptions(), target_.get(), persistent_.get());
}

void TEditorMenu::FindAgain()
{
    // Before any search there is nothing to look for again: ask for it.
    const QString text = persistent_->SearchText();
    if (text.isEmpty()) {
        Find();
        return;
    }
    // The stored options include esoFromCaret as the dialog saved them, so the search starts at
    // the caret without showing the dialog.
    FindInTarget(*target_, text, persistent_->SearchOptions());
}

QAction* TEditorMenu::ActionFor(const QKeyEvent* key) const
{
    // The keypad flag is dropped so a keypad Insert or Delete matches the same shortcut as the
    // main keys; only the first key of each shortcut is compared, and the first item in menu order
    // wins.
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (QAction* a : mnEditorPopup->actions())
        if (!a->isSeparator() && !a->shortcut().isEmpty() && a->shortcut()[0] == pressed)
            return a;
    return nullptr;
}

bool TEditorMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting ShortcutOverride tells Qt the editor wants the key, so application shortcuts such
    // as the main window's F3 do not fire; the KeyPress that follows then triggers the item.
    // Returning true keeps the editor from also handling the key itself. Keys with no item pass on
    // unchanged.
    if (watched == editor_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (QAction* a = ActionFor(key)) {
            if (event->type() == QEvent::ShortcutOverride)
                key->accept();
            else
                a->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
