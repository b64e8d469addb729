#pragma once
#include "db/Connection.h"
#include "table/QuerySorter.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class Dataset;
class Field;
class Query;
class QComboBox;
class QLabel;
class QToolButton;
class RowSource;
class Table;
class TableRowSource;
class TDbGrid;
class TDbGridModel;

// One column of the grid as an export sees it, in grid order.
struct TGridColumn {
    int fieldIndex = -1; // the field's index in the dataset
    QString fieldName;
    QString title;       // what the column's title shows
    int width = 0;       // pixels
    bool visible = true;
};

// The table window: one database table in an editable grid, with the
// filter box, master-detail relations between two windows, sorting by
// title clicks, the record keys and the column sum. It is also the base of
// the query window and the key field synchronization window, which replace
// Execute and AfterExecute and show their own dataset in the same grid
// (SetDataSet: a table read by position, or a forward-only query read as
// the user scrolls).
class TDbTableForm : public QWidget {
    Q_OBJECT
public:
    // Shows tables of the main window's TargetDatabase.
    explicit TDbTableForm(QWidget* parent = nullptr);
    // Shows tables of the given connection (none: the main window's).
    explicit TDbTableForm(Connection* database, QWidget* parent = nullptr);
    ~TDbTableForm() override;

    // Controls.
    QWidget* pnTop;
    QLabel* lbTable;
    QComboBox* cbTableName;
    QLabel* lbFilter;
    QComboBox* edFilter;
    QToolButton* btFilterByField;
    TDbGrid* dbgData;
    TDbGridModel* dsData;
    Table* tblData;
    // Follows the window's database; nothing else uses it.
    Query* qrForeignKeys;

    // The dataset the filter, the sort and the grid act on: tblData here,
    // the query in the query window. Set through SetDataSet.
    Dataset* DataSet = nullptr;
    // The chosen table was opened or refreshed; cleared when the table
    // name box changes.
    bool Executed = false;
    // This window's field linked to a master window's field (empty: no master).
    QString RelationField;
    // When the last Execute of this window ran and how long it took, in
    // milliseconds (-1: none yet).
    QDateTime LastExecuteAt;
    qint64 LastExecuteMs = -1;
    // The sort fields; none in windows that do not list tables.
    TQuerySorter* Sorter() const { return sorter_.get(); }

    Connection* Database() const { return database_; }
    // Closes the table, takes the connection and lists its tables.
    void SetDatabase(Connection* database);
    // Shows a dataset in the grid and makes it the window's DataSet.
    void SetDataSet(Dataset* dataset);
    RowSource* Rows() const { return source_.get(); }

    // Opens or refreshes the chosen table.
    virtual void Execute();
    // Adjusts the grid's columns after the dataset was (re)opened.
    virtual void AfterExecute();

    void ApplyFilter();
    void ClearFilter();
    void BreakMasterLink();
    // Filter by the selected field (the button, Alt+F3): with Shift the
    // filter is cleared instead (with Alt as well, the relation broken).
    void FilterByField(Qt::KeyboardModifiers modifiers);
    // Ctrl (+Alt) click on a column title.
    void SortByTitle(int column, Qt::KeyboardModifiers modifiers);
    // Makes this window the detail of the grid's window, linking the field
    // of the given column to the master grid's selected field. False when
    // refused (no such column, a relation that would go round in a circle).
    bool RelateTo(TDbGrid* masterGrid, int detailColumn);
    // Whether a grid dragged here may be dropped to make a relation.
    bool AcceptsMaster(TDbGrid* masterGrid) const;

    // The grid keys.
    void RepeatFieldValue();                 // Ctrl+B
    void RepeatRecord();                     // Ctrl+N
    void DeleteRecords(bool all);            // Ctrl+Del, Ctrl+Shift+Del
    void CopySelectedField();                // Ctrl+C
    void OpenMemoEditor(bool plainEditor);   // double-click, Ctrl+Enter
    // The sum of the selected column, shown (Ctrl+U, cmColumnSum).
    void ColumnSum();

    // Hands the cell editor's text over and posts a pending edit. False
    // when the dataset is still being edited afterwards (the error has
    // been shown), which keeps the window open.
    bool PostPendingEdit();

    // The record the grid is on (-1: none) and whether the window shows
    // data, taken before its connection is re-connected; ReopenData opens
    // the same data again at that record once the connection is back.
    struct DataMark {
        bool active = false;
        int row = -1;
    };
    DataMark MarkData() const;
    void ReopenData(const DataMark& mark);

    // The exports of the grid (cmExportText, cmExportTextData, cmExportSql).
    virtual void ExportText(bool dataOnly);
    virtual void ExportSql();
    // What an export reads: the grid's columns in grid order, with their
    // titles and widths; the rows come from DataSet.
    QList<TGridColumn> GridColumns() const;
    // The window caption for a plain table window, "Export" for the others.
    QString ExportTitle() const;
    // The query's lines when DataSet is a query, then the filter text.
    QStringList ExportHeaderLines() const;
    // The table an SQL export writes into: the table's name (empty for
    // windows that show no table).
    QString ExportTableName() const;

    // Loads the table names of the database into the table name box.
    void FillTableNames();

    // The size the window opens with (a child window of the frame takes
    // its size hint); derived windows set their own.
    QSize sizeHint() const override { return DesignSize; }

signals:
    // The record position, the rows or the last Execute changed (the main
    // window's status bar shows them).
    void StatusChanged();

protected:
    // For the windows built on this one (query window): no sorter, no
    // table list, no Database; they call SetDataSet themselves, and
    // PrepareWindow once their own controls exist and their name is set.
    struct NoTableWindow {};
    TDbTableForm(NoTableWindow, QWidget* parent);
    // For windows built on this one that list tables as it does (the key
    // field synchronization window): everything but the translation, which
    // the derived window runs once its own controls exist.
    struct TranslateLater {};
    TDbTableForm(TranslateLater, Connection* database, QWidget* parent);

    // Answers a command of the main window; false for codes it does not know.
    virtual bool HandleCommand(int code);
    // Puts the filter box's condition on DataSet (ApplyFilter), and
    // empties it leaving filtering as it is (ClearFilter). The base knows
    // tables; windows over other datasets replace both. A condition the
    // server refuses raises DbError and leaves the rows as they were.
    virtual void SetDataSetFilter(const QString& condition, bool on);
    virtual void ClearDataSetFilter();
    // Only the plain table window takes Ctrl+Del itself.
    virtual bool IsPlainTableWindow() const;

    virtual void FormActivate();
    virtual void FormDeactivate();

    QSize DesignSize{620, 360};

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void watchActivation();
    bool gridKey(QKeyEvent* event, bool inCellEditor);
    bool tableNameKey(QKeyEvent* event);
    bool filterKey(QKeyEvent* event);
    void setFilterItems(const QStringList& items);
    QStringList filterItems() const;
    void showBdeError(const QString& message);
    // Execute, timed for the status bar.
    void timedExecute();

    std::unique_ptr<TQuerySorter> sorter_;
    std::unique_ptr<RowSource> source_;
    QPointer<Connection> database_;
    bool listedOnShow_ = false;
    bool executing_ = false;
    bool watchingActivation_ = false;
    bool active_ = false;
};

// The table-family window a grid belongs to (none for other grids).
TDbTableForm* FormOfGrid(QObject* grid);
