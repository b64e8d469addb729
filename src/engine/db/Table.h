#pragma once
#include "Dataset.h"
#include "Dialect.h"
#include "RowCursor.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlQuery>
#include <memory>

// A table opened for browsing and editing. Rows are fetched lazily in chunks
// and only a bounded number of chunks is kept, so a table of millions of rows
// opens at once. Edits find their row by the primary key (or, without one,
// by all the row's original plain values) and go through prepared
// statements with bound values.
class Table : public Dataset {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    QString tableName() const { return tableName_; }
    void setTableName(const QString& name);
    bool exclusive() const { return exclusive_; }
    void setExclusive(bool on) { exclusive_ = on; }

    // "F1;F2": the order of the rows, and the detail fields of a master link.
    QString indexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(const QString& names);

    Dataset* masterSource() const { return master_; }
    void setMasterSource(Dataset* master);
    QString masterFields() const { return masterFields_; }
    void setMasterFields(const QString& names);

    // An SQL condition applied by the server while filtered is on.
    QString filter() const { return filter_; }
    void setFilter(const QString& condition);
    bool filtered() const { return filtered_; }
    void setFiltered(bool on);

    void refresh();
    void updateIndexDefs();
    QList<IndexDef> indexDefs() const { return indexDefs_; }
    QStringList keyFields() const;

    int recordCount() const override { return count_; }
    bool moveTo(int row) override;
    // A row by position without moving the current row (for grids).
    bool rowAt(int row, Row& out);

    void append() override;
    void insert() override;
    void edit() override;
    void post() override;
    void deleteRecord() override;

    // Rows held in memory now (bounded whatever the table's size).
    int cachedRows() const;

    // " ORDER BY" the table's primary key (else its row identity): a whole
    // table read at once comes in the order its window shows it, not in
    // the order the server happens to store it. Empty when it has neither.
    static QString keyOrderClause(Connection& connection, const QString& table);

protected:
    void doOpen() override;
    void doClose() override;
    bool doFirst() override;
    bool doNext() override;

private:
    struct Where {
        QString sql;
        QVariantList binds;
    };
    Where whereClause() const;
    QString orderClause() const;
    QString quotedTable() const;
    QString quotedField(const QString& name) const;
    QString columnList() const;
    void countRows();
    const QVector<Row>* chunk(int index);
    void invalidate();
    void reopenKeeping(const Row& locate);
    void masterScrolled();
    void restartWithMaster();
    // Restarts after a change of the filter; when the server refuses the
    // new condition, the change is undone and the rows are those of before.
    template <class Revert> void restartOrRevert(Revert revert);
    Where keyCondition(const Row& values) const;

    QString tableName_;
    bool exclusive_ = false;
    QString indexFieldNames_;
    QPointer<Dataset> master_;
    QString masterFields_;
    QString filter_;
    bool filtered_ = false;
    QList<IndexDef> indexDefs_;
    QList<int> keyColumns_;
    // What makes the order of the rows total (the primary key, else the
    // row identity, else every plain column), as SQL expressions: it ends
    // every ORDER BY, so reads by position never see a row twice or miss one.
    QStringList uniqueOrder_;
    QStringList declared_;

    int count_ = 0;
    QHash<int, QVector<Row>> chunks_;
    QList<int> chunkOrder_; // least recently used first

    // A walk row by row (next after next, as exports, sums and copies do)
    // reads from one open cursor instead of fetching chunk after chunk
    // with ever larger offsets.
    bool walkRow(int row, Row& out);
    void endWalk();
    std::unique_ptr<RowCursor> walk_;
    int walkNext_ = -1; // the row the walk cursor gives next
};
