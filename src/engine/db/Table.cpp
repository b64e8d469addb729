#include "Table.h"
#include "lang/LangUnit.h"

#include "Connection.h"
#include "DbError.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
constexpr int kChunkRows = 256;
constexpr int kMaxChunks = 64;
// How far a row is searched for after an edit moved it in the order.
constexpr int kLocateLimit = 20000;

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b || a.toString() == b.toString();
}

QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}
}

Table::Table(QObject* parent) : Dataset(parent) {}

Table::~Table() { close(); }

void Table::setTableName(const QString& name)
{
    if (active())
        close();
    tableName_ = name;
}

void Table::setIndexFieldNames(const QString& names)
{
    indexFieldNames_ = names;
    if (active())
        restartWithMaster();
}

void Table::setMasterSource(Dataset* master)
{
    if (master_)
        disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    if (master_) {
        connect(master_, &Dataset::afterScroll, this, &Table::masterScrolled);
        connect(master_, &Dataset::dataChanged, this, &Table::masterScrolled);
        connect(master_, &Dataset::stateChanged, this, &Table::masterScrolled);
    }
    if (active())
        restartWithMaster();
}

void Table::setMasterFields(const QString& names)
{
    masterFields_ = names;
    if (active())
        restartWithMaster();
}

template <class Revert> void Table::restartOrRevert(Revert revert)
{
    try {
        restartWithMaster();
    } catch (const DbError&) {
        revert();
        try {
            restartWithMaster();
        } catch (const DbError&) {
            // The first failure is the one to report.
        }
        throw;
    }
}

void Table::setFilter(const QString& condition)
{
    const QString old = filter_;
    filter_ = condition;
    if (active() && filtered_)
        restartOrRevert([&] { filter_ = old; });
}

void Table::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (active())
        restartOrRevert([&] { filtered_ = !on; });
}

QString Table::quotedTable() const { return connection()->dialect().quoteIdentifier(tableName_); }

// A field named by the user or another window (index fields, relation
// fields) in the table's own spelling, quoted as the server needs it.
QString Table::quotedField(const QString& name) const
{
    const Field* f = findField(name);
    return connection()->dialect().quoteIdentifier(f ? f->name() : name);
}

Table::Where Table::whereClause() const
{
    Where w;
    QStringList parts;
    if (filtered_ && !filter_.trimmed().isEmpty()) {
        RequireOneCondition(filter_);
        parts << '(' + filter_ + ')';
    }
    const QStringList masterNames = splitNames(masterFields_);
    if (master_ && !masterNames.isEmpty()) {
        QStringList detailNames = splitNames(indexFieldNames_);
        if (detailNames.size() < masterNames.size())
            detailNames = masterNames;
        const Dialect& d = connection()->dialect();
        if (!master_->active() || master_->isEmpty() || master_->state() == Insert) {
            parts << QStringLiteral("1=0");
        } else {
            for (int i = 0; i < masterNames.size(); ++i) {
                const QString detail = quotedField(detailNames.at(i).section(' ', 0, 0));
                const QVariant v = master_->fieldByName(masterNames.at(i))->value();
                if (v.isNull()) {
                    parts << detail + QStringLiteral(" IS NULL");
                } else {
                    parts << detail + QStringLiteral(" = ?");
                    w.binds << v;
                }
            }
        }
    }
    if (!parts.isEmpty())
        w.sql = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return w;
}

QStringList Table::keyFields() const
{
    QStringList out;
    for (int c : keyColumns_)
        out << fields_[size_t(c)]->name();
    return out;
}

// The index fields (the primary key when none are set) in the order asked
// for, then whatever of the unique order is not among them yet: rows equal
// in the sort fields keep one order from one read to the next, as reading
// by LIMIT and OFFSET, walking and finding a row again need.
QString Table::orderClause() const
{
    QStringList names = splitNames(indexFieldNames_);
    QStringList parts, used;
    if (names.isEmpty()) {
        for (const IndexDef& i : indexDefs_)
            if (i.primary)
                names = i.fields;
    }
    for (const QString& n : names) {
        const QString name = n.section(' ', 0, 0);
        const QString dir = n.section(' ', 1).trimmed().toUpper();
        const QString quoted = quotedField(name);
        used << quoted;
        parts << quoted + (dir == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
    }
    for (const QString& key : uniqueOrder_)
        if (!used.contains(key))
            parts << key;
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString Table::keyOrderClause(Connection& connection, const QString& table)
{
    const Dialect& d = connection.dialect();
    QStringList order;
    for (const IndexDef& i : d.indexDefs(connection.db(), table))
        if (i.primary)
            for (const QString& f : i.fields)
                order << d.quoteIdentifier(f);
    if (order.isEmpty()) {
        QStringList columns;
        for (const ColumnRule& r : d.columnRules(connection.db(), table))
            columns << r.name;
        order = d.rowIdentity(connection.db(), table, columns);
    }
    return order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

void Table::doOpen()
{
    if (tableName_.trimmed().isEmpty())
        throw DbError(Msg(Msgs::TableNameMissing));
    Connection* c = connection();
    const Dialect& d = c->dialect();
    tableName_ = d.catalogName(c->db(), tableName_);
    indexDefs_ = d.indexDefs(c->db(), tableName_);
    declared_ = d.declaredTypes(c->db(), tableName_);
    QSqlQuery probe = c->openQuery(QStringLiteral("SELECT * FROM ") + quotedTable() + QStringLiteral(" WHERE 1=0"));
    // Where the catalog gives no declared types (ODBC), the result's own
    // description tells booleans and decimals apart.
    buildFields(probe.record(), declared_.isEmpty() ? d.resultDeclaredTypes(probe) : declared_);
    probe.finish();
    if (exclusive_ && c->driver() == DriverKind::PostgreSQL)
        c->execute(QStringLiteral("LOCK TABLE ") + quotedTable() + QStringLiteral(" IN EXCLUSIVE MODE"));

    keyColumns_.clear();
    for (const IndexDef& i : indexDefs_) {
        if (!i.primary)
            continue;
        for (const QString& f : i.fields)
            if (Field* field = findField(f))
                keyColumns_ << field->index();
    }
    uniqueOrder_.clear();
    for (int k : keyColumns_)
        uniqueOrder_ << d.quoteIdentifier(fields_[size_t(k)]->name());
    if (keyColumns_.isEmpty()) {
        uniqueOrder_ = d.rowIdentity(c->db(), tableName_, fieldNames());
        QStringList plain;
        for (const auto& f : fields_)
            if (f->kind() != FieldKind::Memo && f->kind() != FieldKind::Blob) {
                keyColumns_ << f->index();
                plain << d.quoteIdentifier(f->name());
            }
        // Without a key or a row identity, rows equal in every plain column
        // are alike to whoever reads them; the order of all of them is as
        // total as the table allows.
        if (uniqueOrder_.isEmpty())
            uniqueOrder_ = plain;
    }
    invalidate();
    countRows();
    doFirst();
}

void Table::doClose()
{
    invalidate();
    count_ = 0;
}

void Table::countRows()
{
    const Where w = whereClause();
    QSqlQuery q = connection()->openQuery(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable() + w.sql, w.binds);
    count_ = q.next() ? q.value(0).toInt() : 0;
    q.finish();
}

void Table::invalidate()
{
    endWalk();
    chunks_.clear();
    chunkOrder_.clear();
}

void Table::endWalk()
{
    walk_.reset();
    walkNext_ = -1;
}

bool Table::walkRow(int row, Row& out)
{
    if (fieldCount() == 0 || row < 0 || row >= count_)
        return false;
    if (!walk_ || walkNext_ != row) {
        endWalk();
        Connection* c = connection();
        const Where w = whereClause();
        const QString offset = c->dialect().offsetClause(row);
        walk_ = c->openCursor(QStringLiteral("SELECT * FROM ") + quotedTable() + w.sql + orderClause() + offset, w.binds);
        if (offset.isEmpty())
            for (int skip = 0; skip < row && walk_->next(); ++skip) {
            }
        walkNext_ = row;
        // An open cursor holds a read lock on a SQLite file; once the walk
        // hands control back to the event loop it is over, so it is closed
        // then (a walk that goes on later simply opens a new cursor).
        QMetaObject::invokeMethod(this, [this] { endWalk(); }, Qt::QueuedConnection);
    }
    // Another statement on the connection may have ended the cursor (a
    // PostgreSQL connection runs one statement at a time): the caller then
    // reads the row by position.
    if (!walk_->next()) {
        endWalk();
        return false;
    }
    const int n = fieldCount();
    out = Row(n);
    for (int i = 0; i < n; ++i)
        out[i] = fields_[size_t(i)]->normalize(walk_->value(i));
    ++walkNext_;
    return true;
}

int Table::cachedRows() const
{
    int n = 0;
    for (const auto& c : chunks_)
        n += int(c.size());
    return n;
}

const QVector<Row>* Table::chunk(int index)
{
    auto it = chunks_.find(index);
    if (it != chunks_.end()) {
        chunkOrder_.removeOne(index);
        chunkOrder_.append(index);
        return &it.value();
    }
    Connection* c = connection();
    const Where w = whereClause();
    const QString limit = c->dialect().limitClause(kChunkRows, index * kChunkRows);
    ++chunkReads_;
    // Read as the query window reads (a cursor of the driver's library on
    // SQLite and PostgreSQL): values come exactly as the server holds them,
    // times finer than milliseconds included.
    std::unique_ptr<RowCursor> q =
        c->openCursor(QStringLiteral("SELECT * FROM ") + quotedTable() + w.sql + orderClause() + limit, w.binds);
    if (limit.isEmpty()) {
        for (int skip = 0; skip < index * kChunkRows && q->next(); ++skip) {
        }
    }
    QVector<Row> rows;
    rows.reserve(kChunkRows);
    const int n = fieldCount();
    while (rows.size() < kChunkRows && q->next()) {
        Row r(n);
        for (int i = 0; i < n; ++i)
            r[i] = fields_[size_t(i)]->normalize(q->value(i));
        rows << r;
    }
    q.reset();
    while (chunkOrder_.size() >= kMaxChunks)
        chunks_.remove(chunkOrder_.takeFirst());
    chunkOrder_.append(index);
    return &chunks_.insert(index, rows).value();
}

bool Table::rowAt(int row, Row& out)
{
    if (fieldCount() == 0 || row < 0 || row >= count_)
        return false;
    const QVector<Row>* c = chunk(row / kChunkRows);
    const int at = row % kChunkRows;
    if (at >= c->size())
        return false;
    out = c->at(at);
    return true;
}

bool Table::moveTo(int row)
{
    if (state() == Edit || state() == Insert)
        post();
    Row r;
    if (!rowAt(row, r))
        return false;
    current_ = r;
    setPosition(row, false, false);
    notifyScroll();
    return true;
}

bool Table::doFirst()
{
    Row r;
    if (count_ > 0 && rowAt(0, r)) {
        current_ = r;
        setPosition(0, false, false);
        return true;
    }
    current_ = Row(fieldCount());
    setPosition(-1, true, true);
    return false;
}

bool Table::doNext()
{
    Row r;
    const int target = recNo() + 1;
    const bool cached = chunks_.contains(target / kChunkRows);
    if ((!cached && walkRow(target, r)) || rowAt(target, r)) {
        current_ = r;
        setPosition(recNo() + 1, false, false);
        return true;
    }
    setPosition(recNo(), true, isEmpty());
    return false;
}

void Table::masterScrolled()
{
    if (active() && state() == Browse)
        restartWithMaster();
}

void Table::restartWithMaster()
{
    invalidate();
    countRows();
    doFirst();
    notifyData();
    notifyScroll();
}

void Table::refresh()
{
    if (!active())
        return;
    if (state() == Edit || state() == Insert)
        post();
    reopenKeeping(current_);
}

void Table::updateIndexDefs()
{
    Connection* c = connection();
    indexDefs_ = c->dialect().indexDefs(c->db(), tableName_);
}

Table::Where Table::keyCondition(const Row& values) const
{
    Where w;
    QStringList parts;
    const Dialect& d = connection()->dialect();
    for (int c : keyColumns_) {
        const QString name = d.quoteIdentifier(fields_[size_t(c)]->name());
        if (values.at(c).isNull()) {
            parts << name + QStringLiteral(" IS NULL");
        } else {
            parts << name + QStringLiteral(" = ?");
            w.binds << values.at(c);
        }
    }
    w.sql = parts.join(QStringLiteral(" AND "));
    return w;
}

int Table::positionOf(const Row& values)
{
    Connection* c = connection();
    // Where NULLs go in an ascending order: SQLite puts them first,
    // PostgreSQL last; elsewhere the place is not known.
    bool nullsFirst = true;
    switch (c->driver()) {
    case DriverKind::SQLite: nullsFirst = true; break;
    case DriverKind::PostgreSQL: nullsFirst = false; break;
    default: return -1;
    }
    QStringList names = splitNames(indexFieldNames_);
    if (names.isEmpty())
        for (const IndexDef& i : indexDefs_)
            if (i.primary)
                names = i.fields;
    if (names.isEmpty())
        return -1;
    const Dialect& d = c->dialect();
    // A row comes before this one when it is before it on the first sort
    // field, or equal there and before it on the next, and so on.
    QString before = QStringLiteral("1=0");
    QVariantList beforeBinds;
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const Field* f = findField(it->section(' ', 0, 0));
        if (!f || f->index() >= values.size())
            return -1;
        const bool descending = it->section(' ', 1).trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        const QString x = d.quoteIdentifier(f->name());
        const QVariant v = values.at(f->index());
        // NULL comes first when ascending with NULLs first, or descending
        // with NULLs last.
        const bool nullLeads = nullsFirst != descending;
        QString less;
        QVariantList lessBinds;
        if (v.isNull()) {
            less = nullLeads ? QStringLiteral("1=0") : x + QStringLiteral(" IS NOT NULL");
        } else {
            less = x + (descending ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
            lessBinds << v;
            if (nullLeads)
                less = '(' + x + QStringLiteral(" IS NULL OR ") + less + ')';
        }
        const QString equal = v.isNull() ? x + QStringLiteral(" IS NULL") : x + QStringLiteral(" = ?");
        // Built from the last field back: before(i) = less(i) OR (equal(i) AND before(i+1)).
        before = '(' + less + QStringLiteral(" OR (") + equal + QStringLiteral(" AND ") + before + QStringLiteral("))");
        QVariantList binds = lessBinds;
        if (!v.isNull())
            binds << v;
        beforeBinds = binds + beforeBinds;
    }
    Where w = whereClause();
    w.sql += (w.sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + before;
    w.binds += beforeBinds;
    QSqlQuery q = c->openQuery(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable() + w.sql, w.binds);
    const int n = q.next() ? q.value(0).toInt() : -1;
    q.finish();
    return n;
}

void Table::reopenKeeping(const Row& locate)
{
    const int wanted = qMax(0, recNo());
    invalidate();
    countRows();
    if (count_ == 0) {
        doFirst();
        notifyData();
        notifyScroll();
        return;
    }
    auto matches = [&](const Row& r) {
        for (int c : keyColumns_)
            if (c >= locate.size() || !sameValue(r.at(c), locate.at(c)))
                return false;
        return true;
    };
    int found = -1;
    Row r;
    const int start = qMin(wanted, count_ - 1);
    // In a sorted table the row may have moved far: the rows before it are
    // counted and it is looked for from there, among the rows that sort
    // equal to it. A row the count cannot place is looked for row by row.
    int counted = -1;
    try {
        counted = positionOf(locate);
    } catch (const DbError&) {
        counted = -1; // a value the server cannot compare: looked for below
    }
    if (counted >= 0 && counted < count_) {
        for (int i = counted; i < count_ && i < counted + 2 * kChunkRows; ++i) {
            if (rowAt(i, r) && matches(r)) {
                found = i;
                break;
            }
        }
    }
    if (found < 0 && rowAt(start, r) && matches(r)) {
        found = start;
    } else if (found < 0) {
        for (int i = 0; i < count_ && i < kLocateLimit; ++i) {
            if (rowAt(i, r) && matches(r)) {
                found = i;
                break;
            }
        }
    }
    const int target = found >= 0 ? found : start;
    rowAt(target, r);
    current_ = r;
    setPosition(target, false, false);
    notifyData();
    notifyScroll();
}

void Table::edit()
{
    if (!active())
        throw DbError(Msg(Msgs::DatasetClosed));
    if (state() != Browse)
        return;
    if (isEmpty())
        throw DbError(Msg(Msgs::DatasetEmpty));
    original_ = current_;
    setState(Edit);
}

void Table::append()
{
    if (!active())
        throw DbError(Msg(Msgs::DatasetClosed));
    if (state() == Edit || state() == Insert)
        post();
    original_ = current_;
    current_ = Row(fieldCount());
    setState(Insert);
    notifyScroll();
}

void Table::insert() { append(); }

void Table::post()
{
    if (state() != Edit && state() != Insert)
        return;
    Connection* c = connection();
    const Dialect& d = c->dialect();
    QSqlQuery q = c->newQuery();
    if (state() == Edit) {
        QStringList sets;
        QVariantList binds;
        for (int i = 0; i < fieldCount(); ++i) {
            if (!sameValue(current_.at(i), original_.at(i))) {
                sets << d.quoteIdentifier(fields_[size_t(i)]->name()) + QStringLiteral(" = ?");
                binds << current_.at(i);
            }
        }
        if (sets.isEmpty()) {
            setState(Browse);
            return;
        }
        const Where key = keyCondition(original_);
        if (!q.prepare(QStringLiteral("UPDATE ") + quotedTable() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                       + QStringLiteral(" WHERE ") + key.sql))
            throw DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
        for (const QVariant& v : binds + key.binds)
            q.addBindValue(v);
        if (c->executePrepared(q) == 0)
            throw DbError(Msg(Msgs::RecordChangedMeanwhile));
    } else {
        QStringList names, marks;
        QVariantList binds;
        for (int i = 0; i < fieldCount(); ++i) {
            if (!current_.at(i).isNull()) {
                names << d.quoteIdentifier(fields_[size_t(i)]->name());
                marks << QStringLiteral("?");
                binds << current_.at(i);
            }
        }
        QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO ") + quotedTable() + QStringLiteral(" DEFAULT VALUES")
            : QStringLiteral("INSERT INTO ") + quotedTable() + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + ')';
        // A key the server fills (serial, identity) is read back, so the
        // new row can be found and becomes the current one.
        bool keyMissing = false;
        for (int k : keyColumns_)
            keyMissing = keyMissing || current_.at(k).isNull();
        const bool returning = keyMissing && d.kind() == DriverKind::PostgreSQL;
        if (returning) {
            QStringList keys;
            for (int k : keyColumns_)
                keys << d.quoteIdentifier(fields_[size_t(k)]->name());
            sql += QStringLiteral(" RETURNING ") + keys.join(QStringLiteral(", "));
            // Read whole at once: the savepoint's release follows at once
            // and would end a result read row by row.
            q.setForwardOnly(false);
        }
        if (!q.prepare(sql))
            throw DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
        for (const QVariant& v : binds)
            q.addBindValue(v);
        c->executePrepared(q);
        if (returning && q.next()) {
            for (int i = 0; i < keyColumns_.size(); ++i)
                current_[keyColumns_.at(i)] = fields_[size_t(keyColumns_.at(i))]->normalize(q.value(i));
        } else if (keyColumns_.size() == 1 && current_.at(keyColumns_.first()).isNull()) {
            const QVariant id = q.lastInsertId();
            if (id.isValid())
                current_[keyColumns_.first()] = id;
        }
    }
    q.finish();
    setState(Browse);
    reopenKeeping(current_);
}

void Table::deleteRecord()
{
    if (!active())
        throw DbError(Msg(Msgs::DatasetClosed));
    if (state() == Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DbError(Msg(Msgs::DatasetEmpty));
    setState(Browse);
    Connection* c = connection();
    const Where key = keyCondition(current_);
    QSqlQuery q = c->newQuery();
    if (!q.prepare(QStringLiteral("DELETE FROM ") + quotedTable() + QStringLiteral(" WHERE ") + key.sql))
        throw DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
    for (const QVariant& v : key.binds)
        q.addBindValue(v);
    if (c->executePrepared(q) == 0)
        throw DbError(Msg(Msgs::RecordChangedMeanwhile));
    q.finish();
    const int keep = recNo();
    invalidate();
    countRows();
    if (count_ == 0) {
        doFirst();
    } else {
        Row r;
        const int target = qMin(keep, count_ - 1);
        rowAt(target, r);
        current_ = r;
        setPosition(target, false, false);
    }
    notifyData();
    notifyScroll();
}
