/*
 * Implements the base behaviour of datasets. A dataset reaches its connection through a held
 * pointer or, failing that, by database name. Subclasses supply doOpen, doClose, doFirst and
 * doNext, and fill fields_ and the current row. open resolves the connection (opening it if
 * needed), ties close to the connection's aboutToClose signal, then enters Browse; close emits
 * beforeClose while the data are still readable and then resets fields, row and position. Moving
 * posts any pending edit first. Scroll and data notifications are held back while disableControls
 * is in force and released together by the last enableControls.
 */
#include "Dataset.h"
#include "lang/LangUnit.h"

#include "Connection.h"
#include "DbError.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QSqlField>
#include <QSqlRecord>

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset() = default;

void Dataset::setDatabaseName(const QString& name)
{
    // Changing the database closes the dataset and drops any directly held connection, so the next
    // lookup goes by the new name.
    if (active())
        close();
    databaseName_ = name;
    connection_ = nullptr;
}

void Dataset::setConnection(Connection* connection)
{
    if (active())
        close();
    connection_ = connection;
    // A null connection leaves the name empty, so connection() then raises DatabaseNotSelected.
    databaseName_ = connection ? connection->databaseName() : QString();
}

Connection* Dataset::connection() const
{
    // connection_ is a QPointer: once the held Connection is destroyed it reads null and the
    // lookup falls back to the registry by name. An empty name raises even when a pointer is set.
    Connection* c = connection_ ? connection_.data() : Connection::find(databaseName_);
    if (!c || databaseName_.isEmpty())
        throw DbError(Msg(Msgs::DatabaseNotSelected));
    // The connection is opened on demand, so open() on a dataset can raise the DbError that
    // Connection::open raises.
    if (!c->connected())
        c->open();
    return c;
}

void Dataset::open()
{
    if (active())
        return;
    Connection* c = connection();
    // UniqueConnection keeps repeated open and close cycles from wiring close to the same
    // connection more than once.
    connect(c, &Connection::aboutToClose, this, &Dataset::close, Qt::UniqueConnection);
    // The state turns Browse only after doOpen returns; if doOpen throws, the dataset stays
    // Inactive.
    doOpen();
    setState(Browse);
    emit afterOpen();
    notifyScroll();
}

void Dataset::close()
{
    if (!active())
        return;
    // beforeClose goes out while the fields and the current row can still be read.
    emit beforeClose();
    doClose();
    fields_.clear();
    current_.clear();
    original_.clear();
    // A closed dataset reads as empty and at its end, with no current row (recNo -1).
    eof_ = empty_ = true;
    recNo_ = -1;
    setState(Inactive);
}

void Dataset::setState(State s)
{
    if (state_ != s) {
        state_ = s;
        emit stateChanged(s);
    }
}

void Dataset::setPosition(int recNo, bool eof, bool empty)
{
    recNo_ = recNo;
    eof_ = eof;
    empty_ = empty;
}

void Dataset::first()
{
    if (!active())
        throw DbError(Msg(Msgs::DatasetClosed));
    // An edit in progress is posted before moving; the base post() does nothing, so a read-only
    // dataset simply moves.
    if (state() == Edit || state() == Insert)
        post();
    doFirst();
    notifyScroll();
}

void Dataset::next()
{
    if (!active())
        throw DbError(Msg(Msgs::DatasetClosed));
    if (state() == Edit || state() == Insert)
        post();
    // At the end doNext is not called again, but afterScroll is still raised.
    if (!eof_)
        doNext();
    notifyScroll();
}

// The base offers no random access, so gotoBookmark raises BadBookmark on it.
bool Dataset::moveTo(int) { return false; }

[[noreturn]] void Dataset::raiseReadOnly() const
{
    throw DbError(Msg(Msgs::ReadOnlyDataset));
}

void Dataset::append() { raiseReadOnly(); }
void Dataset::insert() { raiseReadOnly(); }
void Dataset::edit() { raiseReadOnly(); }
void Dataset::post() {}
void Dataset::deleteRecord() { raiseReadOnly(); }

void Dataset::cancel()
{
    // Outside Edit and Insert, cancel does nothing; inside, it restores the row saved in
    // original_.
    if (state() == Edit || state() == Insert) {
        current_ = original_;
        setState(Browse);
        notifyScroll();
    }
}

void Dataset::disableControls() { ++disableCount_; }

void Dataset::enableControls()
{
    // Calls nest. After two disables and a scroll, the first enable emits nothing and the second
    // emits dataChanged and afterScroll together, whichever of them was held back. An enable with
    // no disable in force is ignored.
    if (disableCount_ > 0 && --disableCount_ == 0 && pendingNotify_) {
        pendingNotify_ = false;
        emit dataChanged();
        emit afterScroll();
    }
}

void Dataset::notifyScroll()
{
    if (disableCount_ > 0)
        pendingNotify_ = true;
    else
        emit afterScroll();
}

void Dataset::notifyData()
{
    if (disableCount_ > 0)
        pendingNotify_ = true;
    else
        emit dataChanged();
}

// The bookmark is the 0-based row number; an inactive or empty dataset gives an invalid QVariant,
// which gotoBookmark refuses.
QVariant Dataset::bookmark() const { return active() && !empty_ ? QVariant(recNo_) : QVariant(); }

void Dataset::gotoBookmark(const QVariant& mark)
{
    if (!mark.isValid() || !moveTo(mark.toInt()))
        throw DbError(Msg(Msgs::BadBookmark));
}

Field* Dataset::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(FormatMsg(Msg(Msgs::FieldIndexOutOfRange), {QString::number(index)}));
    return fields_[size_t(index)].get();
}

Field* Dataset::findField(const QString& name) const
{
    // Names compare case-insensitively, so when two fields differ only by case the first one wins.
    for (const auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Dataset::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DbError(FormatMsg(Msg(Msgs::FieldNotFound), {name}));
    return f;
}

QStringList Dataset::fieldNames() const
{
    QStringList out;
    for (const auto& f : fields_)
        out << f->name();
    return out;
}

QVariant Dataset::value(int column) const
{
    // Reading outside the row yields an invalid QVariant rather than raising, unlike setValue.
    if (column < 0 || column >= current_.size())
        return {};
    return current_.at(column);
}

void Dataset::setValue(int column, const QVariant& value)
{
    if (state() != Edit && state() != Insert)
        throw DbError(Msg(Msgs::NotEditing));
    if (column < 0 || column >= current_.size())
        throw DbError(FormatMsg(Msg(Msgs::FieldIndexOutOfRange), {QString::number(column)}));
    current_[column] = value;
}

void Dataset::buildFields(const QSqlRecord& record, const QStringList& declaredTypes)
{
    // A forward-only query that runs again to go back to its first row
    // keeps its fields: whoever holds one (a grid, a column sum) and the
    // display settings a window gave them stay valid.
    if (int(fields_.size()) == record.count()) {
        // Reuse needs the same count and the same names in the same order, compared
        // case-sensitively; the row is still reset.
        bool same = true;
        for (int i = 0; same && i < record.count(); ++i)
            same = fields_[size_t(i)]->name() == record.fieldName(i);
        if (same) {
            current_ = Row(record.count());
            return;
        }
    }
    fields_.clear();
    int driver = -1;
    // Without a usable connection (none selected, or it fails to open) the driver is passed on as
    // -1.
    try {
        driver = int(connection()->driver());
    } catch (const DbError&) {
    }
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        // Declared types are matched by column position; a column beyond the list counts as
        // undeclared.
        const QString declared = i < declaredTypes.size() ? declaredTypes.at(i) : QString();
        // A column declared boolean is one whatever its values arrive as (0
        // and 1 from SQLite, a bit or a character over ODBC).
        const QMetaType meta = declared.contains(QLatin1String("BOOL")) ? QMetaType(QMetaType::Bool) : f.metaType();
        const FieldKind kind = KindOfColumn(meta, f.typeID(), declared, driver);
        // SQLite reports no length; the declared one (VARCHAR(40)) is the size.
        const int length = f.length() > 0 ? f.length() : DeclaredLength(declared);
        // A negative length is stored as 0.
        fields_.push_back(std::make_unique<Field>(this, i, f.name(), kind, qMax(0, length), meta));
        // Only numeric kinds can be decimal, and only decimals get a scale: NUMERIC(10,3) gives 3,
        // while a column with neither a declared nor a driver scale gets -1.
        fields_.back()->setDecimal(kind == FieldKind::Numeric && IsDecimalColumn(f.typeID(), declared, driver));
        if (fields_.back()->isDecimal())
            // The declaration's places (NUMERIC(10,3)), else the driver's.
            fields_.back()->setScale(DeclaredScale(declared) >= 0 ? DeclaredScale(declared)
                                     : f.precision() >= 0         ? f.precision()
                                                                  : -1);
    }
    // A rebuilt field list starts with a row of invalid values, one per column.
    current_ = Row(record.count());
}
