/*
 * Shows a browsable tree of a root QObject and lets its published properties be edited in a grid,
 * recording each edited property path in an update list that can be saved and loaded as text. Tree
 * nodes are built lazily: fill() expands an Instance node into a Components group and a Properties
 * group, and those into further Instance nodes or Property leaves, each carrying the object, a
 * dotted path and the property list read once in addInstance(). Selecting a node loads PropsGrid
 * and EventsGrid through fillGrids(), which also remembers the shown object so that ApplyRow() and
 * refreshValues() can map a row index back to a property. The filling_ flag is raised around every
 * programmatic grid change so that itemChanged only applies edits made by the user.
 */
#include "ObjectInspector.h"

#include "db/DbError.h"
#include "lang/TranslateUnit.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/FileWrite.h"
#include "lang/Messages.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The role strings go into Info.Role and decide how fill() expands a node; Components and
// Properties also serve as the visible text of the group nodes.
const QString Instance = QStringLiteral("Instance");
const QString Components = QStringLiteral("Components");
const QString Properties = QStringLiteral("Properties");
const QString Property = QStringLiteral("Property");
// Only items whose type is UserType are cast; anything else, including null, yields null, so
// callers must check before reading Info.
TNodeItem* nodeOf(QTreeWidgetItem* item)
{
    return item && item->type() == QTreeWidgetItem::UserType ? static_cast<TNodeItem*>(item) : nullptr;
}

// Objects whose name begins with qt_ are left out of the component lists.
bool isInternal(const QObject* o)
{
    return o->objectName().startsWith(QLatin1String("qt_"));
}

// Separate top-level windows are skipped, except menus, and so are MDI sub-windows. An unnamed
// child is not listed itself but is searched through, so a named grandchild under an unnamed
// holder appears as a direct component: form, then an unnamed widget, then Button1 gives Button1.
void collectComponents(QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        if (auto* w = qobject_cast<QWidget*>(child);
            w && ((w->isWindow() && !qobject_cast<QMenu*>(w)) || qobject_cast<QMdiSubWindow*>(w)))
            continue;
        if (isInternal(child))
            continue;
        if (child->objectName().isEmpty())
            collectComponents(child, out);
        else
            out << child;
    }
}

// Cells are always enabled and selectable; only cells created as editable can be changed by the
// user, which limits editing to the value column of writable properties.
QTableWidgetItem* cell(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

// Column 0 is a narrow empty marker column and the value column stretches. AnyKeyPressed is among
// the edit triggers, so typing on a selected cell starts an edit.
void setupGrid(QTableWidget* grid, const QString& name)
{
    grid->setObjectName(name);
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Property"), QStringLiteral("Value")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 12);
    grid->setColumnWidth(1, 120);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

}

// A null object gives an empty list rather than a crash.
QList<QObject*> OwnedComponents(QObject* object)
{
    QList<QObject*> out;
    if (object)
        collectComponents(object, out);
    return out;
}

// A tool window that stays on top, holding a button bar, and a splitter with the tree on one side
// and the two grids on the other.
TObjectInspectorForm::TObjectInspectorForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ObjectInspectorForm"));
    setWindowTitle(QStringLiteral("Object Inspector"));
    resize(418, 520);

    auto tool = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };
    btnNewUpdateList = tool("btnNewUpdateList", QStringLiteral("New"), QStringLiteral("New Update List"));
    btnLoadUpdateList = tool("btnLoadUpdateList", QStringLiteral("Load"), QStringLiteral("Load Update List"));
    btnSaveUpdateList = tool("btnSaveUpdateList", QStringLiteral("Save"), QStringLiteral("Save Update List"));
    cb = new QComboBox(this);
    cb->setObjectName(QStringLiteral("cb"));

    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSortingEnabled(true);
    Tree->sortByColumn(0, Qt::AscendingOrder);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PropsGrid = new QTableWidget(this);
    setupGrid(PropsGrid, QStringLiteral("PropsGrid"));
    EventsGrid = new QTableWidget(this);
    setupGrid(EventsGrid, QStringLiteral("EventsGrid"));
    EventsGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Event"), QStringLiteral("Signature")});
    PageControl->addTab(PropsGrid, QStringLiteral("Properties"));
    PageControl->addTab(EventsGrid, QStringLiteral("Events"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(btnNewUpdateList);
    bar->addWidget(btnLoadUpdateList);
    bar->addWidget(btnSaveUpdateList);
    bar->addWidget(cb, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter"));
    split->addWidget(Tree);
    split->addWidget(PageControl);
    split->setStretchFactor(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(split, 1);

    // The colour and font choosers are stored as callables, and EditRowWithDialog() only calls
    // them through these members.
    ChooseColour = [this](const QColor& initial) { return QColorDialog::getColor(initial, this); };
    ChooseFont = [this](QFont& font) {
        bool ok = false;
        font = QFontDialog::getFont(&ok, font, this);
        return ok;
    };

    connect(Tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (TNodeItem* node = nodeOf(item))
            fill(node);
    });
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { nodeSelected(item); });
    // Only user edits of column 2 apply. Fills run with filling_ set, so rebuilding the grid does
    // not write values back to the object.
    connect(PropsGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == 2)
            ApplyRow(item->row());
    });
    connect(btnNewUpdateList, &QToolButton::clicked, this, &TObjectInspectorForm::btnNewUpdateListClick);
    connect(btnLoadUpdateList, &QToolButton::clicked, this, &TObjectInspectorForm::btnLoadUpdateListClick);
    connect(btnSaveUpdateList, &QToolButton::clicked, this, &TObjectInspectorForm::btnSaveUpdateListClick);
    // The grid and its viewport are filtered so that Enter can apply a row and a double-click can
    // open a colour or font dialog.
    PropsGrid->installEventFilter(this);
    PropsGrid->viewport()->installEventFilter(this);

    PrepareWindow(this);
    // The grids start with a single empty row.
    resetGrids();
}

void TObjectInspectorForm::Open(QObject* root)
{
    // Opening the same root again while the tree is built keeps the tree and its expansion state;
    // any other root triggers a full rebuild.
    if (root == root_ && Tree->topLevelItemCount() > 0)
        return;
    root_ = root;
    RebuildTree();
}

void TObjectInspectorForm::RebuildTree()
{
    Tree->clear();
    // shown_ is cleared before the grids are reset, so no edit can reach an object from the old
    // tree.
    shown_ = nullptr;
    shownProps_.clear();
    resetGrids();
    if (!root_)
        return;
    const QString name = root_->objectName();
    // The root's name serves both as the label and as the first path part, which FindNode()
    // compares against.
    TNodeItem* top = addInstance(nullptr, root_, name, name);
    fill(top);
    top->setExpanded(true);
    Tree->setCurrentItem(top);
}

TNodeItem* TObjectInspectorForm::addInstance(QTreeWidgetItem* parent, QObject* object, const QString& name,
                                             const QString& path)
{
    auto* node = new TNodeItem;
    node->Info.Role = Instance;
    node->Info.Path = path;
    node->Info.Object = object;
    // The property list is read once here and copied to the group nodes, so the grid rows always
    // follow this cached order.
    node->Info.Props = PublishedProperties(object);
    node->Info.PropCount = node->Info.Props.size();
    node->setText(0, name + QStringLiteral(": ") + QString::fromLatin1(object->metaObject()->className()));
    // The expander shows before any children exist, so that expanding the node triggers fill().
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (parent)
        parent->addChild(node);
    else
        Tree->addTopLevelItem(node);
    return node;
}

void TObjectInspectorForm::fill(TNodeItem* node)
{
    // fill() is idempotent. Filled is set before the work starts, so nested calls made by
    // FindNode() or by expansion never add children twice.
    if (node->Info.Filled)
        return;
    node->Info.Filled = true;
    QObject* object = node->Info.Object;
    if (!object) {
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        return;
    }
    const QString path = node->Info.Path;
    if (node->Info.Role == Instance) {
        // A Components group is added only when the object owns named components; a Properties
        // group is always added, but shows an expander only when there are properties.
        if (!OwnedComponents(object).isEmpty()) {
            auto* components = new TNodeItem;
            components->Info.Role = Components;
            components->Info.Path = path;
            components->Info.Object = object;
            components->Info.Props = node->Info.Props;
            components->Info.PropCount = node->Info.PropCount;
            components->setText(0, Components);
            components->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            node->addChild(components);
        }
        auto* properties = new TNodeItem;
        properties->Info.Role = Properties;
        properties->Info.Path = path;
        properties->Info.Object = object;
        properties->Info.Props = node->Info.Props;
        properties->Info.PropCount = node->Info.PropCount;
        properties->setText(0, Properties);
        properties->setChildIndicatorPolicy(node->Info.PropCount > 0 ? QTreeWidgetItem::ShowIndicator
                                                                     : QTreeWidgetItem::DontShowIndicator);
        node->addChild(properties);
    } else if (node->Info.Role == Components) {
        // Each component becomes an Instance whose path extends the parent's path: for example
        // "Form1" and "Button1" give "Form1.Button1".
        for (QObject* c : OwnedComponents(object))
            addInstance(node, c, c->objectName(), path + '.' + c->objectName());
    } else if (node->Info.Role == Properties) {
        for (const TPropInfo& p : node->Info.Props) {
            // An object-valued property with a non-null value becomes a nested Instance named
            // after the property. Any other property, including a null object, becomes a Property
            // leaf that is already marked as filled.
            if (p.ObjectType && p.Index >= 0) {
                QObject* value = object->metaObject()->property(p.Index).read(object).value<QObject*>();
                if (value) {
                    addInstance(node, value, p.Name, path + '.' + p.Name);
                    continue;
                }
            }
            auto* leaf = new TNodeItem;
            leaf->Info.Role = Property;
            leaf->Info.Path = path + '.' + p.Name;
            leaf->Info.Filled = true;
            leaf->setText(0, p.Name + QStringLiteral(": ") + p.TypeName);
            node->addChild(leaf);
        }
    }
    // A node that ends up childless loses its expander.
    if (node->childCount() == 0)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

TNodeItem* TObjectInspectorForm::FindNode(const QString& path, const QString& role)
{
    // The path is walked one part at a time from the top item, filling nodes as the walk goes. At
    // each step the Components and Properties groups are searched for an Instance whose last path
    // part matches. For example, "Form1.Panel1.Button1" with the role "Properties" returns
    // Button1's Properties group. The result is null if the first part differs from the root, if a
    // step is not found, or if the role is absent; an empty role returns the Instance itself.
    TNodeItem* node = nodeOf(Tree->topLevelItem(0));
    if (!node)
        return nullptr;
    const QStringList parts = path.split('.');
    if (parts.first() != node->Info.Path)
        return nullptr;
    for (int i = 1; i < parts.size(); ++i) {
        fill(node);
        TNodeItem* next = nullptr;
        for (int k = 0; k < node->childCount() && !next; ++k) {
            TNodeItem* group = nodeOf(node->child(k));
            if (!group || (group->Info.Role != Components && group->Info.Role != Properties))
                continue;
            fill(group);
            for (int j = 0; j < group->childCount(); ++j) {
                TNodeItem* c = nodeOf(group->child(j));
                if (c && c->Info.Role == Instance && c->Info.Path.section('.', -1) == parts.at(i)) {
                    next = c;
                    break;
                }
            }
        }
        if (!next)
            return nullptr;
        node = next;
    }
    fill(node);
    if (role.isEmpty())
        return node;
    for (int k = 0; k < node->childCount(); ++k) {
        if (TNodeItem* c = nodeOf(node->child(k)); c && c->Info.Role == role) {
            fill(c);
            return c;
        }
    }
    return nullptr;
}

void TObjectInspectorForm::resetGrids()
{
    filling_ = true;
    // Clearing happens with filling_ set so that ApplyRow() is not triggered. One empty row is
    // kept rather than none.
    for (QTableWidget* grid : {PropsGrid, EventsGrid}) {
        grid->clearContents();
        grid->setRowCount(1);
    }
    filling_ = false;
}

void TObjectInspectorForm::nodeSelected(QTreeWidgetItem* item)
{
    resetGrids();
    shown_ = nullptr;
    shownProps_.clear();
    TNodeItem* node = nodeOf(item);
    // Property leaves and nodes without an object show empty grids. Group nodes hold their
    // instance's object and properties, so they show the same rows as that instance.
    if (!node || node->Info.Role == Property || !node->Info.Object)
        return;
    fillGrids(node->Info.Object, node->Info.Path, node->Info.Props);
}

void TObjectInspectorForm::fillGrids(QObject* object, const QString& path, const QList<TPropInfo>& props)
{
    // Row i of PropsGrid always matches shownProps_[i]; ApplyRow(), refreshValues() and the event
    // filter rely on that index mapping.
    shown_ = object;
    shownPath_ = path;
    shownProps_ = props;
    filling_ = true;
    PropsGrid->setRowCount(qMax(1, int(props.size())));
    for (int i = 0; i < props.size(); ++i) {
        PropsGrid->setItem(i, 0, cell(QString(), false));
        PropsGrid->setItem(i, 1, cell(props.at(i).Name, false));
        PropsGrid->setItem(i, 2, cell(PropertyText(object, props.at(i)), props.at(i).Writable));
    }
    const QList<QMetaMethod> events = PublishedEvents(object);
    EventsGrid->setRowCount(qMax(1, int(events.size())));
    for (int i = 0; i < events.size(); ++i) {
        EventsGrid->setItem(i, 0, cell(QString(), false));
        EventsGrid->setItem(i, 1, cell(QString::fromLatin1(events.at(i).name()), false));
        EventsGrid->setItem(i, 2, cell(QString::fromLatin1(events.at(i).methodSignature()), false));
    }
    filling_ = false;
}

void TObjectInspectorForm::refreshValues()
{
    if (!shown_)
        return;
    // Only the value texts are rewritten, under filling_, so the rows and the selection stay in
    // place.
    filling_ = true;
    for (int i = 0; i < shownProps_.size() && i < PropsGrid->rowCount(); ++i)
        if (QTableWidgetItem* item = PropsGrid->item(i, 2))
            item->setText(PropertyText(shown_, shownProps_.at(i)));
    filling_ = false;
}

int TObjectInspectorForm::PropertyRow(const QString& name) const
{
    for (int i = 0; i < shownProps_.size(); ++i)
        if (shownProps_.at(i).Name == name)
            return i;
    // Returns -1 when the shown object has no property of that name.
    return -1;
}

bool TObjectInspectorForm::ApplyRow(int row)
{
    if (!shown_ || row < 0 || row >= shownProps_.size())
        return false;
    const TPropInfo& p = shownProps_.at(row);
    QTableWidgetItem* item = PropsGrid->item(row, 2);
    const QString text = item ? item->text() : QString();
    // When the text is rejected, a message is shown and refreshValues() puts the object's real
    // value back into the cell.
    if (!SetPropertyText(shown_, p, text)) {
        MessageBox(Msg(Msgs::InvalidPropertyValue), Msg(2), Mb::IconStop);
        refreshValues();
        return false;
    }
    // A successful edit records an entry such as "Form1.Button1.text=1" for shownPath_
    // "Form1.Button1" and the property text.
    addToUpdateList(shownPath_ + '.' + p.Name);
    // One property may move others (a text resizes a label).
    refreshValues();
    return true;
}

void TObjectInspectorForm::EditRowWithDialog(int row)
{
    if (!shown_ || row < 0 || row >= shownProps_.size())
        return;
    const TPropInfo& p = shownProps_.at(row);
    QTableWidgetItem* item = PropsGrid->item(row, 2);
    if (!item || !p.Writable)
        return;
    if (p.Colour) {
        QColor initial;
        // Colours are kept as an integer with red in the low byte: 255 is pure red.
        const qlonglong v = item->text().toLongLong();
        initial = QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
        const QColor chosen = ChooseColour(initial);
        if (!chosen.isValid())
            return;
        // Written into the cell as its number, which applies it.
        item->setText(QString::number(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
    } else if (p.Font) {
        QFont font;
        // A font travels as a QFont::toString() string; a cell that cannot be parsed leaves the
        // default font as the dialog's start value.
        font.fromString(item->text());
        if (!ChooseFont(font))
            return;
        item->setText(font.toString());
    }
}

void TObjectInspectorForm::addToUpdateList(const QString& entry)
{
    const QString line = entry + QStringLiteral("=1");
    // Entries are unique, so editing the same property twice keeps a single line.
    if (UpdateList.contains(line))
        return;
    UpdateList << line;
    showUpdateList();
}

void TObjectInspectorForm::showUpdateList()
{
    cb->clear();
    cb->addItems(UpdateList);
    // The last entry is selected, which is the most recently added one after addToUpdateList();
    // nothing is selected when the list is empty.
    cb->setCurrentIndex(UpdateList.isEmpty() ? -1 : int(UpdateList.size()) - 1);
}

void TObjectInspectorForm::btnNewUpdateListClick()
{
    UpdateList.clear();
    showUpdateList();
}

void TObjectInspectorForm::btnLoadUpdateListClick()
{
    FileDialogRequest request;
    request.title = Msg(Msgs::DialogLoadUpdateList);
    request.filter = Msg(Msgs::FilterUpdateLists);
    const FileDialogResult chosen = ChooseFiles(request);
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    try {
        QStringList lines = CodePage::readLines(chosen.files.first());
        // Blank lines are dropped. UpdateList is replaced only after the whole file has been read,
        // so a failed read leaves the current list unchanged.
        lines.removeAll(QString());
        UpdateList = lines;
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::IconStop);
        return;
    }
    showUpdateList();
}

void TObjectInspectorForm::btnSaveUpdateListClick()
{
    FileDialogRequest request;
    request.title = Msg(Msgs::DialogSaveUpdateList);
    request.filter = Msg(Msgs::FilterUpdateLists);
    request.defaultExt = QStringLiteral("txt");
    request.save = true;
    const FileDialogResult chosen = ChooseFiles(request);
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    QString text;
    for (const QString& line : UpdateList)
        text += line + QStringLiteral("\r\n");
    try {
        SaveWholeFile(chosen.files.first(), CodePage::encodeFileText(text));
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::IconStop);
    }
}

void TObjectInspectorForm::keyPressEvent(QKeyEvent* e)
{
    // Escape without modifiers only hides the window; F5 rebuilds the tree for the same root.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    if (e->key() == Qt::Key_F5) {
        RebuildTree();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TObjectInspectorForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == PropsGrid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter applies the current row only when no index widget sits on the current cell; the
        // event is then consumed.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && !PropsGrid->indexWidget(PropsGrid->currentIndex())) {
            ApplyRow(PropsGrid->currentRow());
            return true;
        }
    }
    if (watched == PropsGrid->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        auto* m = static_cast<QMouseEvent*>(e);
        const int row = PropsGrid->rowAt(m->position().toPoint().y());
        // A double-click on a colour or font row opens its dialog instead of the inline editor.
        // rowAt() gives -1 below the last row, and the range check rejects it.
        if (row >= 0 && row < shownProps_.size() && (shownProps_.at(row).Colour || shownProps_.at(row).Font)) {
            EditRowWithDialog(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
