#pragma once
#include "Field.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class Connection;
class QSqlRecord;

using Row = QVector<QVariant>;

// What queries and tables share: open and close, a current row, moving,
// editing and the field list. Datasets are bound to a connection by its
// database name, as the system's windows bind them.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    QString databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name);
    // Binds to a connection object directly (its database name is taken).
    void setConnection(Connection* connection);
    Connection* connection() const; // raises DbError when there is none

    void open();
    void close();
    bool active() const { return state_ != Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    State state() const { return state_; }

    virtual void first();
    virtual void next();
    bool eof() const { return eof_; }
    bool isEmpty() const { return empty_; }
    int recNo() const { return recNo_; } // 0-based position of the current row
    // Random access where the dataset offers it (tables); -1 when unknown.
    virtual int recordCount() const { return -1; }
    virtual bool moveTo(int row);

    virtual void append();
    virtual void insert();
    virtual void edit();
    virtual void post();
    virtual void cancel();
    virtual void deleteRecord();

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    QVariant bookmark() const;
    void gotoBookmark(const QVariant& mark);
    void freeBookmark(QVariant& mark) { mark = QVariant(); }

    int fieldCount() const { return int(fields_.size()); }
    Field* field(int index) const;
    Field* findField(const QString& name) const;
    Field* fieldByName(const QString& name) const; // raises when missing
    QStringList fieldNames() const;

    // Current row access for fields.
    QVariant value(int column) const;
    void setValue(int column, const QVariant& value);
    const Row& currentRow() const { return current_; }

signals:
    void afterOpen();
    void beforeClose();
    void afterScroll();      // the current row changed
    void dataChanged();      // rows were added, changed, deleted or refetched
    void stateChanged(int state);

protected:
    virtual void doOpen() = 0;
    virtual void doClose() = 0;
    // Moves to the first row / next row; false at the end.
    virtual bool doFirst() = 0;
    virtual bool doNext() = 0;

    void buildFields(const QSqlRecord& record, const QStringList& declaredTypes = {});
    void setCurrent(const Row& row) { current_ = row; }
    void setState(State s);
    void setPosition(int recNo, bool eof, bool empty);
    void notifyScroll();
    void notifyData();
    [[noreturn]] void raiseReadOnly() const;

    std::vector<std::unique_ptr<Field>> fields_;
    Row current_;
    Row original_;

private:
    QString databaseName_;
    QPointer<Connection> connection_;
    State state_ = Inactive;
    bool eof_ = true;
    bool empty_ = true;
    int recNo_ = -1;
    int disableCount_ = 0;
    bool pendingNotify_ = false;
};
