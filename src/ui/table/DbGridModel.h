#pragma once
#include "db/Dataset.h"
#include "table/RowSource.h"

#include <QAbstractTableModel>
#include <QPointer>

class Field;

// The grid's model over a row source: one column per field of the
// dataset, rows read from the source only when the view paints them. The
// model keeps nothing but the row it read last, so memory stays what the
// source holds (bounded chunks of a table, the rows of a query read so
// far). Cells show the fields' display texts; editing one puts the
// dataset into edit state and sets the field's text.
class TDbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDbGridModel(QObject* parent = nullptr);

    void SetRowSource(RowSource* source);
    RowSource* Source() const { return source_; }
    Dataset* DataSet() const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }

    // The field shown in a column (none for a closed dataset).
    Field* FieldAt(int column) const;
    // The value of a cell, read from the source (NULL: invalid variant).
    QVariant ValueAt(int row, int column) const;
    // The field's text of a cell (not its display format).
    QString TextAt(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Rows a forward-only source reads each time the view reaches its end.
    static constexpr int FetchRows = 256;

signals:
    // The dataset was opened or closed: the columns are new.
    void columnsRebuilt();
    // The dataset's current row moved (in grid rows; -1: none).
    void currentRowChanged(int row);

private:
    void rebuild();
    void syncRows();
    void currentMoved(int row);
    bool readRow(int row, Row& out) const;

    QPointer<RowSource> source_;
    int rows_ = 0;
    int columns_ = 0;
    bool readOnly_ = false;
    mutable int memoRow_ = -1; // the row read last
    mutable Row memo_;
};
