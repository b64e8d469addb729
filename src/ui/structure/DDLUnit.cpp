/*
 * Shows the current database's objects as a tree and the generated definition text of the selected
 * one in an SQL editor. The constructor lays out a toolbar, the tree and the editor, then opens a
 * DdlSource on the connection through a ConnectionReader. The tree is filled once, at the first
 * show. A click, Enter or Space on a node goes to SelectNode, which leaves out groups and the
 * object already shown; showObject records the shown id and kind and asks the source for the text.
 * Every toolbar and tree action runs through guarded, which reports a DbError in a message box.
 */
#include "DDLUnit.h"

#include "app/Commands.h"
#include "editor/SqlEditor.h"
#include "lang/TranslateUnit.h"
#include "query/EditorMenu.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "structure/CatalogReader.h"
#include "lang/Messages.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The id and kind of an object node; group nodes carry neither, so an invalid KindRole is how the
// code tells a group from an object.
constexpr int IdRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
}

TDDLForm::TDDLForm(Connection* database, QWidget* parent) : QWidget(parent), database_(database)
{
    setObjectName(QStringLiteral("DDLForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("DDL"));
    resize(696, 480);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // Each toolbar button is made the same way: a style icon with the text beside it, and the hint
    // as both tool tip and status tip.
    auto button = [this](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setAutoRaise(true);
        ToolBar->addWidget(b);
        return b;
    };
    tbSave = button("tbSave", QStringLiteral("Run"), QStringLiteral("Run script on database"), QStyle::SP_MediaPlay);
    tbRefresh = button("tbRefresh", QStringLiteral("Refresh"), QStringLiteral("Refresh DDL"), QStyle::SP_BrowserReload);
    tbReindex = button("tbReindex", QStringLiteral("Reindex"), QStringLiteral("Reindex Table"),
                       QStyle::SP_FileDialogDetailedView);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    SysObjectsTree = new QTreeWidget(Splitter);
    SysObjectsTree->setObjectName(QStringLiteral("SysObjectsTree"));
    SysObjectsTree->setHeaderHidden(true);
    SysObjectsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter sends the tree's key presses to eventFilter, which handles Enter and Space.
    SysObjectsTree->installEventFilter(this);
    DDLView = new TSqlEditor(Splitter);
    DDLView->setObjectName(QStringLiteral("DDLView"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    DDLView->SetEditorFont(font);
    DDLView->SetLineNumbers(true);
    DDLView->SetRightMargin(80);
    DDLView->setTabWidth(4);
    Splitter->addWidget(SysObjectsTree);
    Splitter->addWidget(DDLView);
    // The editor takes any extra width; the tree starts at 217 pixels and the editor at the
    // remaining 479 of the 696-pixel window.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({217, 696 - 217});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter, 1);

    EditorMenu = new TEditorMenu(DDLView, this, false);
    PrepareWindow(this);

    // Each slot goes through guarded, so a DbError becomes a message box rather than an exception
    // escaping into Qt's event loop.
    connect(tbSave, &QToolButton::clicked, this, [this] { guarded([this] { tbSaveClick(); }); });
    connect(tbRefresh, &QToolButton::clicked, this, [this] { guarded([this] { tbRefreshClick(); }); });
    connect(tbReindex, &QToolButton::clicked, this, [this] { guarded([this] { tbReindexClick(); }); });
    connect(SysObjectsTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guarded([this, item] { SelectNode(item); }); });

    // The window's own set-up: the mode comes from the Sybase probe.
    if (database_) {
        // Members are destroyed in reverse order of declaration, so source_ goes before the
        // reader_ it was opened with.
        reader_ = std::make_unique<ConnectionReader>(*database_);
        source_ = DdlSource::Open(*database_, *reader_);
    }
    // Without a database, source_ stays null and SybaseMode is false, so the Reindex button is
    // still shown.
    tbReindex->setVisible(!SybaseMode());
}

TDDLForm::~TDDLForm() = default;

void TDDLForm::guarded(const std::function<void()>& action)
{
    // Only DbError is caught; any other exception passes on to the caller.
    try {
        action();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::IconStop);
    }
}

void TDDLForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // built_ keeps later shows from rebuilding the tree and losing the current node.
    if (!built_) {
        built_ = true;
        guarded([this] { BuildTree(); });
    }
}

QTreeWidgetItem* TDDLForm::addNode(QTreeWidgetItem* parent, const DdlNode& node)
{
    // A null parent makes the node a top-level item of the tree.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(SysObjectsTree);
    item->setText(0, node.text);
    // Groups get a folder icon and no data roles; objects get their id, their kind and an icon for
    // the kind, with a plain file icon for any kind not listed.
    if (node.kind != DdlGroup) {
        item->setData(0, IdRole, node.id);
        item->setData(0, KindRole, node.kind);
        QStyle::StandardPixmap icon = QStyle::SP_FileIcon;
        switch (node.kind) {
        case DdlView: icon = QStyle::SP_FileDialogContentsView; break;
        case DdlProcedure: icon = QStyle::SP_CommandLink; break;
        case DdlTrigger: icon = QStyle::SP_ArrowRight; break;
        default: break;
        }
        item->setIcon(0, style()->standardIcon(icon));
    } else {
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    }
    // Children are added depth-first, so the whole subtree of each node is built before the call
    // returns.
    for (const DdlNode& child : node.children)
        addNode(item, child);
    return item;
}

void TDDLForm::BuildTree()
{
    SysObjectsTree->clear();
    // Without a source the tree stays empty.
    if (!source_)
        return;
    for (const DdlNode& group : source_->Tree())
        addNode(nullptr, group);
}

void TDDLForm::SelectNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The title follows any node, groups included, even when no text is generated.
    setWindowTitle(QStringLiteral("DDL: ") + item->text(0));
    if (!item->data(0, KindRole).isValid())
        return;
    // shownId_ and shownKind_ start at -1, so the first object chosen is always shown; choosing it
    // again generates nothing and leaves generated_ unchanged.
    if (item->data(0, IdRole).toLongLong() == shownId_ && item->data(0, KindRole).toInt() == shownKind_)
        return;
    showObject(item);
}

void TDDLForm::showObject(QTreeWidgetItem* item)
{
    DDLView->clear();
    shownId_ = item->data(0, IdRole).toLongLong();
    shownKind_ = item->data(0, KindRole).toInt();
    ++generated_;
    const DdlNode node{item->text(0), shownId_, shownKind_, {}};
    // The node is rebuilt from the item's data without children; with no source the editor is left
    // empty.
    DDLView->setText(source_ ? source_->Generate(node) : QString());
}

void TDDLForm::tbRefreshClick()
{
    QTreeWidgetItem* item = SysObjectsTree->currentItem();
    // Calls showObject directly, so unlike SelectNode it regenerates the text even for the object
    // already shown.
    if (item && item->data(0, KindRole).isValid())
        showObject(item);
}

void TDDLForm::tbSaveClick()
{
    // With no connection or an empty editor nothing is run.
    if (!database_ || DDLView->text().isEmpty())
        return;
    // Each batch is sent on its own; a failing batch is reported and the loop goes on with the
    // next one.
    for (const QString& batch : DdlBatches(DDLView->text())) {
        try {
            database_->execute(batch);
        } catch (const DbError& e) {
            MessageBox(e.message(), Msg(Msgs::CaptionSqlException), Mb::IconExclamation);
        }
    }
}

void TDDLForm::tbReindexClick()
{
    QTreeWidgetItem* item = SysObjectsTree->currentItem();
    // Only a table node can be reindexed; any other node, or no selection, does nothing.
    if (!source_ || !item || item->data(0, KindRole).toInt() != DdlTable)
        return;
    try {
        source_->Reindex(DdlNode{item->text(0), item->data(0, IdRole).toLongLong(), DdlTable, {}});
        MessageBox(Msg(77), Msg(0), Mb::IconInformation);
    } catch (const DbError& e) {
        MessageBox(Msg(55) + QStringLiteral("\r\n") + e.message(), Msg(2),
                   Mb::IconStop);
    }
}

bool TDDLForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Space on the tree selects the focused node, as a click does.
    if (watched == SysObjectsTree && event->type() == QEvent::KeyPress) {
        // Return, Enter and Space are consumed; any other key goes on to the tree as usual.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            QTreeWidgetItem* item = SysObjectsTree->currentItem();
            guarded([this, item] { SelectNode(item); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDDLForm::closeEvent(QCloseEvent* event)
{
    // The owning top-level window is told of the close, with this window's address as the
    // command's parameter.
    if (QWidget* main = window(); main && main != this)
        DeliverCommand(main, cmChildClosed, 0, reinterpret_cast<intptr_t>(this));
    QWidget::closeEvent(event);
}
