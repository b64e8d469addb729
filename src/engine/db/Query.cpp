/*
 * Runs a query's text through its Connection and reads the result forward only. doOpen gets a
 * RowCursor for openText(), which is the user's text, or that text wrapped as a derived table when
 * a filter is on. fetch copies each row from the cursor into current_, normalized by the fields
 * unless raw values are on, and counts rows in fetched_. That count lets doFirst decide whether
 * the statement must run again. skipToNext moves the cursor without copying values, and presentRow
 * shows an earlier row without moving it.
 */
#include "Query.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"

#include <QSqlError>
#include <QSqlRecord>

Query::Query(QObject* parent) : Dataset(parent) {}

Query::~Query() { close(); }

void Query::setSql(const QString& text)
{
    if (active())
        close();
    sql_ = QStringList{text};
    params_.clear();
}

QString Query::sqlText() const { return sql_.join('\n'); }

void Query::setParam(int index, const QVariant& value)
{
    // Pads with null values, so setParam(3, v) on an empty list leaves indexes 0 to 2 null.
    while (params_.size() <= index)
        params_ << QVariant();
    params_[index] = value;
}

void Query::execSQL()
{
    if (active())
        close();
    Connection* c = connection();
    if (params_.isEmpty()) {
        c->execute(sqlText());
    } else {
        QSqlQuery q = c->openQuery(sqlText(), params_);
        // Only runs the statement; finish drops any rows it produced.
        q.finish();
    }
}

void Query::presentRow(int recNo, const Row& values)
{
    // A row with a different column count, such as one kept from before a reopen, is ignored.
    if (state() != Browse || values.size() != fieldCount())
        return;
    current_ = values;
    setPosition(recNo, false, false);
    notifyScroll();
}

QString Query::openText() const
{
    const QString text = sqlText();
    if (!filtered_ || filter_.trimmed().isEmpty())
        return text;
    RequireOneCondition(filter_);
    // The statement's own end mark would end the derived table too early.
    qsizetype end = text.size();
    // Trailing blanks and semicolons go, so "SELECT 1;\n" is wrapped as "SELECT 1".
    while (end > 0 && (text.at(end - 1).unicode() <= 0x20 || text.at(end - 1) == u';'))
        --end;
    return QStringLiteral("SELECT * FROM (\n") + text.left(end) + QStringLiteral("\n) Q WHERE (") + filter_
        + QStringLiteral(")");
}

void Query::setFilter(const QString& condition, bool on)
{
    if (on)
        RequireOneCondition(condition);
    const QString oldFilter = filter_;
    const bool oldOn = filtered_;
    // The text before the change is compared afterwards, so a change that leaves the statement the
    // same does not read it again.
    const QString before = openText();
    filter_ = condition;
    filtered_ = on;
    if (!active() || openText() == before)
        return;
    try {
        close();
        open();
    } catch (const DbError&) {
        filter_ = oldFilter;
        filtered_ = oldOn;
        // Reopens with the old condition so the result of before is shown again.
        try {
            close();
            open();
        } catch (const DbError&) {
            // The first failure is the one to report.
        }
        throw;
    }
}

void Query::doOpen()
{
    cursor_ = connection()->openCursor(openText(), params_);
    if (!cursor_->isSelect()) {
        cursor_.reset();
        throw DbError(Msg(Msgs::NoResultSet));
    }
    buildFields(cursor_->record(), declared_.isEmpty() ? cursor_->declaredTypes() : declared_);
    fetched_ = 0;
    const bool has = fetch();
    // An empty result stands at -1, with both flags of setPosition set.
    setPosition(has ? 0 : -1, !has, !has);
}

void Query::doClose() { cursor_.reset(); }

bool Query::fetch()
{
    if (!cursor_ || !cursor_->next())
        return false;
    const int n = fieldCount();
    if (raw_) {
        for (int i = 0; i < n; ++i)
            current_[i] = cursor_->value(i);
    } else {
        for (int i = 0; i < n; ++i)
            current_[i] = fields_[size_t(i)]->normalize(cursor_->value(i));
    }
    ++fetched_;
    return true;
}

// A forward-only cursor cannot go back: going to the first row again runs
// the statement again.
bool Query::doFirst()
{
    // With fetched_ at 1 and no end reached, the cursor still stands on the first row, so nothing
    // runs again.
    if (fetched_ > 1 || eof()) {
        doClose();
        doOpen();
    }
    return !isEmpty();
}

bool Query::doNext()
{
    const bool has = fetch();
    // The row read is the cursor's, whichever row was presented before.
    setPosition(has ? fetched_ - 1 : recNo(), !has, isEmpty());
    return has;
}

bool Query::skipToNext()
{
    if (eof())
        return false;
    // current_ is not refreshed here, so the fields keep the last row read through fetch.
    const bool has = cursor_ && cursor_->next();
    if (has)
        ++fetched_;
    setPosition(has ? fetched_ - 1 : recNo(), !has, isEmpty());
    notifyScroll();
    return has;
}
