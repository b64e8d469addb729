#pragma once
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class Dataset;
class Field;
class TDbGridModel;
class TDbGrid;

// The column titles: a click reports the keys held with it (Ctrl and
// Ctrl+Alt clicks sort the table).
class TGridTitle : public QHeaderView {
    Q_OBJECT
public:
    explicit TGridTitle(QWidget* parent = nullptr);
signals:
    void titleClicked(int column, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::KeyboardModifiers modifiers_;
};

// Paints the data cells on a background chosen by the row's place on the
// screen: odd rows (the title row counting as row 0) light yellow, even
// rows aqua.
class TGridRowColours : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridRowColours(TDbGrid* grid);
    static QColor OddRowColour() { return QColor(0xFF, 0xFF, 0xEF); }  // 0xEFFFFF as BGR
    static QColor EvenRowColour() { return QColor(0x00, 0xFF, 0xFF); } // 0xFFFF00 as BGR
    // The colour of a row whose cell has this top edge and height.
    static QColor ColourFor(int top, int height);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    TDbGrid* grid_;
};

// What a grid carries while the user drags it onto another grid to relate
// two table windows.
class TGridDragData : public QMimeData {
    Q_OBJECT
public:
    explicit TGridDragData(TDbGrid* grid);
    static QString Format() { return QStringLiteral("application/x-quarlo-grid"); }
    QPointer<TDbGrid> Grid;
};

// The data grid of the table-family windows: an editable view of a
// dataset, one row per record, with the record indicator, coloured rows,
// the record keys every grid has (Insert, Down past the last row,
// Esc, Ctrl+Del) and the gestures the window gives meaning to: Ctrl and
// Ctrl+Alt title clicks, double-click, and Alt+double-click followed by a
// drag onto another grid.
class TDbGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::edit;
    explicit TDbGrid(QWidget* parent = nullptr);

    TDbGridModel* GridModel() const { return model_; }
    Dataset* DataSet() const;
    bool ReadOnly() const;
    void SetReadOnly(bool on);

    // The selected field: the current column's (the last one chosen while
    // the grid has no rows); -1 when the grid has no columns.
    int SelectedColumn() const;
    Field* SelectedField() const;
    // The field's text in the selected cell.
    QString SelectedText() const;
    QVariant SelectedValue() const;

    // Hands the open cell editor's text to the dataset and closes it (what
    // a carriage return does). A text the field refuses has shown its error.
    void CommitEditor();
    // A cell editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }

    // Default column widths from the fields' display widths and titles.
    void SetDefaultColumnWidths();

    // Key events of the grid and of its cell editors go to this object
    // first (the window previews its grid's keys).
    void SetKeyPreview(QObject* filter);
    QObject* KeyPreview() const { return keyPreview_; }
    // The delegate reports each cell editor it opens.
    void EditorOpened(QWidget* editor);

    // Whether a grid dragged onto this one may be dropped (the window
    // decides: its dataset must be a table).
    std::function<bool(TDbGrid* source)> AcceptsRelationDrop;

    // The grid's own Ctrl+Del: asks "Delete record?" and deletes the
    // current record.
    void DeleteCurrentRecord();

    // Starts dragging this grid (Alt+double-click and 8 pixels of moving).
    void StartRelationDrag();
    static constexpr int DragThreshold = 8;

signals:
    // A double-click without Alt.
    void dblClick();
    void titleClick(int column, Qt::KeyboardModifiers modifiers);
    // Another grid was dropped here, at this point of the viewport.
    void gridDropped(TDbGrid* source, const QPoint& pos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Ctrl+Home and Ctrl+End go to the first and the last record and stay
    // in the column; the last record of a forward-only result is read to.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // No cell editor opens from the clicks of an Alt + double-click, which
    // starts a relation instead.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool acceptsDrag(const QMimeData* data) const;
    void datasetMoved(int row);
    void revertCurrent();

    TDbGridModel* model_;
    TGridTitle* title_;
    QPointer<QObject> keyPreview_;
    QPointer<QWidget> editor_;
    int lastColumn_ = 0;
    bool following_ = false; // the view follows the dataset, not the user
    bool dragArmed_ = false;
    bool relationGesture_ = false; // an Alt + double-click was made
    QPoint dragStart_;
};
