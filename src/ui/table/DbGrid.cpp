#include "DbGrid.h"

#include "table/GridDisplay.h"

#include "DbGridModel.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "session/Prompter.h"
#include "table/RowSource.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QDrag>
#include <QTimer>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// ------------------------------------------------------------------ title

TGridTitle::TGridTitle(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionClicked, this, [this](int column) { emit titleClicked(column, modifiers_); });
}

void TGridTitle::mousePressEvent(QMouseEvent* event)
{
    modifiers_ = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void TGridTitle::mouseReleaseEvent(QMouseEvent* event)
{
    modifiers_ |= event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- colours

TGridRowColours::TGridRowColours(TDbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QColor TGridRowColours::ColourFor(int top, int height)
{
    // The row's place on the screen: its top edge divided by its height,
    // the title row above the first data row counting as row 0.
    const int screenRow = (height > 0 ? top / height : 0) + 1;
    return screenRow % 2 ? OddRowColour() : EvenRowColour();
}

void TGridRowColours::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // The row's height as the rows are laid out: the cell's rectangle
    // leaves out the grid line under it, which would make the count slip
    // a row every few rows.
    const int height = index.isValid() ? grid_->rowHeight(index.row()) : option.rect.height();
    const QColor colour = ColourFor(option.rect.top(), height);
    painter->fillRect(option.rect, colour);
    opt.backgroundBrush = colour;
    QStyledItemDelegate::paint(painter, opt, index);
}

QWidget* TGridRowColours::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        grid_->EditorOpened(editor);
    return editor;
}

// ------------------------------------------------------------------- drag

TGridDragData::TGridDragData(TDbGrid* grid) : Grid(grid)
{
    setData(Format(), QByteArray::number(quintptr(grid)));
}

// ------------------------------------------------------------------- grid

TDbGrid::TDbGrid(QWidget* parent) : QTableView(parent), model_(new TDbGridModel(this)), title_(new TGridTitle(this))
{
    setObjectName(QStringLiteral("dbgData"));
    setHorizontalHeader(title_);
    // A title click without Ctrl does nothing: the column is not selected.
    disconnect(title_, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(title_, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    setModel(model_);
    setItemDelegate(new TGridRowColours(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAutoScroll(false);

    // The fixed cells: titles and the record indicator.
    const QString fixed = QStringLiteral("QHeaderView::section { background-color: #CCBBAA; border: none;"
                                         " border-right: 1px solid #998877; border-bottom: 1px solid #998877;"
                                         " padding: 1px 3px; }"
                                         "QTableCornerButton::section { background-color: #CCBBAA; border: none; }");
    setStyleSheet(fixed);
    QHeaderView* indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(fontMetrics().height() + 4);
    indicator->setFixedWidth(14);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    indicator->setSectionsClickable(false);
    title_->setSectionResizeMode(QHeaderView::Interactive);
    // Columns open at the widths their fields give (what the exports and
    // the command line count on), however wide the font's widest glyph.
    title_->setMinimumSectionSize(GridDisplay::CharPixels);
    title_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(title_, &TGridTitle::titleClicked, this, &TDbGrid::titleClick);
    connect(model_, &TDbGridModel::columnsRebuilt, this, &TDbGrid::SetDefaultColumnWidths);
    connect(model_, &TDbGridModel::currentRowChanged, this, &TDbGrid::datasetMoved);
}

Dataset* TDbGrid::DataSet() const { return model_->DataSet(); }
bool TDbGrid::ReadOnly() const { return model_->ReadOnly(); }
void TDbGrid::SetReadOnly(bool on) { model_->SetReadOnly(on); }

void TDbGrid::SetKeyPreview(QObject* filter)
{
    if (keyPreview_)
        removeEventFilter(keyPreview_);
    keyPreview_ = filter;
    if (filter)
        installEventFilter(filter);
}

int TDbGrid::SelectedColumn() const
{
    const int columns = model_->columnCount();
    if (columns == 0)
        return -1;
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : qBound(0, lastColumn_, columns - 1);
}

Field* TDbGrid::SelectedField() const { return model_->FieldAt(SelectedColumn()); }

QVariant TDbGrid::SelectedValue() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? model_->ValueAt(current.row(), SelectedColumn()) : QVariant();
}

QString TDbGrid::SelectedText() const
{
    const Field* f = SelectedField();
    return f ? f->render(SelectedValue()) : QString();
}

void TDbGrid::EditorOpened(QWidget* editor)
{
    editor_ = editor;
    if (keyPreview_)
        editor->installEventFilter(keyPreview_);
}

void TDbGrid::CommitEditor()
{
    if (state() != QAbstractItemView::EditingState || !editor_)
        return;
    QWidget* editor = editor_;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDbGrid::SetDefaultColumnWidths()
{
    // A width from the field alone, not from the font: the command line's
    // exports take the same widths without a screen.
    for (int c = 0; c < model_->columnCount(); ++c)
        if (const Field* f = model_->FieldAt(c))
            setColumnWidth(c, GridDisplay::DefaultColumnPixels(*f));
}

void TDbGrid::datasetMoved(int row)
{
    if (row < 0 && currentIndex().isValid()) {
        following_ = true;
        setCurrentIndex(QModelIndex());
        following_ = false;
    } else if (row >= 0 && row < model_->rowCount()) {
        const int column = qMax(0, SelectedColumn());
        if (currentIndex().row() != row) {
            following_ = true;
            setCurrentIndex(model_->index(row, column));
            following_ = false;
        }
        scrollTo(model_->index(row, column));
    }
    viewport()->update();
}

void TDbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        lastColumn_ = current.column();
    RowSource* source = model_->Source();
    if (following_ || model_->Syncing() || !current.isValid() || !source || current.row() == previous.row())
        return;
    if (current.row() == source->currentRow())
        return;
    try {
        source->setCurrentRow(current.row());
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
        revertCurrent();
    }
}

// A row the dataset refused to leave takes the cursor back, after the
// view has finished its own move.
void TDbGrid::revertCurrent()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            RowSource* source = model_->Source();
            if (source)
                datasetMoved(source->currentRow());
        },
        Qt::QueuedConnection);
}

void TDbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A row's colour comes from its place on the screen: rows moved by a
    // scroll are painted again, not shifted with their old colour.
    if (dy != 0)
        viewport()->update();
}

void TDbGrid::DeleteCurrentRecord()
{
    Dataset* ds = DataSet();
    // A result that cannot be written to (a query's rows) has nothing to
    // ask about: the question would only lead to a failure.
    RowSource* source = model_->Source();
    if (ReadOnly() || !source || !source->editable() || !ds || !ds->active()
        || (ds->isEmpty() && ds->state() != Dataset::Insert))
        return;
    if (MessageBox(Msg(Msgs::DeleteRecord), Msg(4), Mb::OkCancel | Mb::IconQuestion)
        != Mb::IdOk)
        return;
    try {
        ds->deleteRecord();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

void TDbGrid::keyPressEvent(QKeyEvent* event)
{
    RowSource* source = model_->Source();
    Dataset* ds = DataSet();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool canWrite = !ReadOnly() && source && source->editable() && ds && ds->active();
    try {
        switch (event->key()) {
        case Qt::Key_Insert:
            if (mods == Qt::NoModifier && canWrite) {
                source->insertRecord(false);
                return;
            }
            break;
        case Qt::Key_Down:
            // Down on the last row starts a new record there, unless that
            // row is a new record nobody has typed into.
            if (mods == Qt::NoModifier && canWrite && currentIndex().row() == model_->rowCount() - 1) {
                auto* table = qobject_cast<TableRowSource*>(source);
                if (!(table && table->untouchedInsert())) {
                    source->insertRecord(true);
                    return;
                }
            }
            break;
        case Qt::Key_Escape:
            if (ds && (ds->state() == Dataset::Edit || ds->state() == Dataset::Insert)) {
                ds->cancel();
                return;
            }
            break;
        case Qt::Key_Delete:
            if (mods == Qt::ControlModifier) {
                DeleteCurrentRecord();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods == Qt::NoModifier && state() != QAbstractItemView::EditingState && currentIndex().isValid()) {
                edit(currentIndex());
                return;
            }
            break;
        default:
            break;
        }
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
        return;
    }
    QTableView::keyPressEvent(event);
    // A key that moves the cursor shows where it went, also when the
    // record was the current one already and only the view had scrolled
    // away (Ctrl+Home after scrolling down).
    switch (event->key()) {
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Up: case Qt::Key_Down:
        if (currentIndex().isValid() && state() != QAbstractItemView::EditingState)
            scrollTo(currentIndex());
        break;
    default:
        break;
    }
}

void TDbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->modifiers() & Qt::AltModifier) {
        dragArmed_ = true;
        dragStart_ = event->position().toPoint();
        // The first click of the pair may have scheduled a cell editor
        // (a click on the selected cell); the gesture is no editing.
        relationGesture_ = true;
        QTimer::singleShot(2 * QApplication::doubleClickInterval(), this, [this] { relationGesture_ = false; });
        return;
    }
    emit dblClick();
}

void TDbGrid::mousePressEvent(QMouseEvent* event)
{
    if (!(event->modifiers() & Qt::AltModifier))
        relationGesture_ = false;
    QTableView::mousePressEvent(event);
}

bool TDbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Mouse-made edits only: the clicks of the gesture, and the editor a
    // click on the selected cell schedules for a moment later. Keys still
    // open the editor.
    const bool byKey = trigger == AnyKeyPressed || trigger == EditKeyPressed;
    if (!byKey && (relationGesture_ || (QGuiApplication::keyboardModifiers() & Qt::AltModifier)))
        return false;
    return QTableView::edit(index, trigger, event);
}

QModelIndex TDbGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if ((action == MoveHome || action == MoveEnd) && (modifiers & Qt::ControlModifier) && model_->columnCount() > 0) {
        if (action == MoveEnd) {
            RowSource* source = model_->Source();
            try {
                if (source && source->canFetchMore())
                    source->fetchToEnd();
            } catch (const DbError& e) {
                MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
            }
        }
        const int rows = model_->rowCount();
        if (rows == 0)
            return currentIndex();
        return model_->index(action == MoveEnd ? rows - 1 : 0, qMax(0, SelectedColumn()));
    }
    return QTableView::moveCursor(action, modifiers);
}

void TDbGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (dragArmed_ && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - dragStart_).manhattanLength() >= DragThreshold) {
        dragArmed_ = false;
        StartRelationDrag();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TDbGrid::mouseReleaseEvent(QMouseEvent* event)
{
    dragArmed_ = false;
    QTableView::mouseReleaseEvent(event);
}

void TDbGrid::StartRelationDrag()
{
    auto* drag = new QDrag(this);
    drag->setMimeData(new TGridDragData(this));
    drag->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
}

bool TDbGrid::acceptsDrag(const QMimeData* data) const
{
    const auto* d = qobject_cast<const TGridDragData*>(data);
    return d && d->Grid && d->Grid != this && AcceptsRelationDrop && AcceptsRelationDrop(d->Grid);
}

void TDbGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDbGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDbGrid::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::LinkAction);
    event->accept();
    const auto* d = qobject_cast<const TGridDragData*>(event->mimeData());
    emit gridDropped(d->Grid, event->position().toPoint());
}
