/*
 * Builds the object tree and DDL text for servers reached through a catalog reader: a Sybase
 * source that queries the sys catalog tables, an engine-layer source that reads table fields
 * through Table, and the factories. Open tries the Sybase probe first and otherwise chooses by
 * connection driver: the SQLite source, the PostgreSQL source, or the engine layer. Tree gives the
 * nodes, and Generate and Reindex each take back one of those nodes. DdlBatches cuts a script into
 * statements at lines that read go.
 */
#include "DdlSource.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "CatalogReader.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/Field.h"
#include "db/Table.h"
#include "scripts/ScriptSplitter.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/CodePage.h"

#include <QDate>

namespace {

// The line break used inside generated Sybase and engine-layer texts.
const QString kCrLf = QStringLiteral("\r\n");

// ---------------------------------------------------------------- Sybase

// The stored query of a table's triggers (parameter table_id).
const QStringList kTriggersQuery = {
    QStringLiteral("select trigger_id, trigger_name, trigger_order from sys.systrigger where table_id = :table_id"),
    QStringLiteral("and foreign_key_id is null"),
    QStringLiteral("and trigger_order > 0"),
};

// The stored query of a table's foreign keys (parameter TableID); its
// column ddl holds one ALTER TABLE statement per foreign key column.
const QStringList kFKeysQuery = {
    QStringLiteral("select"),
    QStringLiteral("  cr = Char(13)||Char(10),"),
    QStringLiteral("  fk.foreign_key_id,"),
    QStringLiteral("  fk.foreign_table_id,"),
    QStringLiteral("  del_action=(select st.referential_action from sys.systrigger as st"),
    QStringLiteral("    where st.foreign_table_id = fk.foreign_table_id"),
    QStringLiteral("    and st.foreign_key_id = fk.foreign_key_id and st.event='D'),"),
    QStringLiteral("  (case del_action"),
    QStringLiteral("    when 'C' then 'CASCADE'"),
    QStringLiteral("    when 'D' then 'SET DEFAULT'"),
    QStringLiteral("    when 'N' then 'SET NULL'"),
    QStringLiteral("    when 'R' then 'RESTRICT'"),
    QStringLiteral("    else 'Unknown'"),
    QStringLiteral("  end) as ref_del_action,"),
    QStringLiteral("  upd_action=(select st.referential_action from sys.systrigger as st"),
    QStringLiteral("    where st.foreign_table_id = fk.foreign_table_id"),
    QStringLiteral("    and st.foreign_key_id = fk.foreign_key_id and st.event='C'),"),
    QStringLiteral("  (case upd_action"),
    QStringLiteral("    when 'C' then 'CASCADE'"),
    QStringLiteral("    when 'D' then 'SET DEFAULT'"),
    QStringLiteral("    when 'N' then 'SET NULL'"),
    QStringLiteral("    when 'R' then 'RESTRICT'"),
    QStringLiteral("    else 'Unknown'"),
    QStringLiteral("  end) as ref_upd_action,"),
    QStringLiteral("  ddl='ALTER TABLE '||sa1.table_name||cr||"),
    QStringLiteral("    'ADD'|| if fk.nulls='N' then ' NOT NULL ' else ' ' endif||'FOREIGN KEY \"'||"),
    QStringLiteral("    fk.role||'\" (\"'||sc1.column_name||'\")'||cr||'REFERENCES \"'||sa2.table_name||"),
    QStringLiteral("    '\" (\"'||sc2.column_name||'\")'||"),
    QStringLiteral("    if ref_upd_action <> 'Unknown' then cr||'ON UPDATE '||ref_upd_action else '' endif||"),
    QStringLiteral("    if ref_del_action <> 'Unknown' then cr||'ON DELETE '||ref_del_action else '' endif"),
    QStringLiteral("from"),
    QStringLiteral("  sys.sysforeignkey as fk, sys.sysfkcol as fkc,"),
    QStringLiteral("  sys.systable as sa1, sys.syscolumn as sc1, sys.systable as sa2, sys.syscolumn as sc2"),
    QStringLiteral("where"),
    QStringLiteral("  fk.foreign_table_id = sa1.table_id"),
    QStringLiteral("  and sa1.table_id = sc1.table_id"),
    QStringLiteral("  and sa2.table_id = fk.primary_table_id"),
    QStringLiteral("  and sa2.table_id = sc2.table_id"),
    QStringLiteral("  and fkc.foreign_table_id = fk.foreign_table_id"),
    QStringLiteral("  and fkc.foreign_key_id = fk.foreign_key_id"),
    QStringLiteral("  and sc1.column_id = fkc.foreign_column_id"),
    QStringLiteral("  and sc2.column_id = fkc.primary_column_id"),
    QStringLiteral("  and fk.foreign_table_id = :TableID"),
    QStringLiteral(" "),
};

// A stored query's lines make one text, as the query object joins them.
QString stored(const QStringList& lines) { return lines.join(u'\n'); }

// The catalog column that holds an object's name for each node kind. Every kind not listed,
// procedures included, uses proc_name.
QString nameColumn(int kind)
{
    switch (kind) {
    case DdlTable:
    case DdlView: return QStringLiteral("table_name");
    case DdlTrigger: return QStringLiteral("trigger_name");
    default: return QStringLiteral("proc_name");
    }
}

// Objects are found by name without regard to letter case.
QString nameCondition(const DdlNode& node)
{
    // The name is quoted as a literal by QuotedSql, so a'b becomes 'a''b'. The leading and
    // trailing spaces let the condition follow "where" or "and" directly.
    return QStringLiteral(" LCase(") + nameColumn(node.kind) + QStringLiteral(") = LCase(") + QuotedSql(node.text)
        + QStringLiteral(") ");
}

class SybaseSource final : public DdlSource {
public:
    // There is no Reindex override, so Reindex on this source reaches the base, which raises
    // NoIndexRebuild.
    explicit SybaseSource(CatalogReader& reader) : reader_(reader) {}
    bool IsSybase() const override { return true; }

    QList<DdlNode> Tree() override
    {
        DdlNode tables{Msg(Msgs::DdlTables), 0, DdlGroup, {}};
        const CatalogRows t = reader_.rows(tablesOf(QStringLiteral("BASE")));
        // Triggers are read with one query per table, with the table id bound to :table_id. The
        // query keeps only triggers that have no foreign key id and a positive order.
        for (const QVariantList& row : t.rows) {
            DdlNode table{row.value(1).toString(), row.value(0).toLongLong(), DdlTable, {}};
            const CatalogRows triggers = reader_.rows(stored(kTriggersQuery), {row.value(0)});
            for (const QVariantList& tr : triggers.rows)
                table.children << DdlNode{tr.value(1).toString(), tr.value(0).toLongLong(), DdlTrigger, {}};
            tables.children << table;
        }
        DdlNode views{Msg(Msgs::DdlViews), 0, DdlGroup, {}};
        for (const QVariantList& row : reader_.rows(tablesOf(QStringLiteral("VIEW"))).rows)
            views.children << DdlNode{row.value(1).toString(), row.value(0).toLongLong(), DdlView, {}};
        DdlNode procs{Msg(Msgs::DdlProcedures), 0, DdlGroup, {}};
        const CatalogRows p = reader_.rows(
            QStringLiteral("Select proc_id, proc_name from sys.sysprocedure where creator=1 order by proc_name asc"));
        for (const QVariantList& row : p.rows)
            procs.children << DdlNode{row.value(1).toString(), row.value(0).toLongLong(), DdlProcedure, {}};
        return {tables, views, procs};
    }

    QString Generate(const DdlNode& node) override
    {
        switch (node.kind) {
        // Tables are rebuilt from the column and key catalogs. Views, procedures and triggers come
        // from their stored definition text.
        case DdlTable: return table(node);
        case DdlView:
        case DdlProcedure:
        case DdlTrigger: return definition(node);
        default: return {};
        }
    }

private:
    static QString tablesOf(const QString& type)
    {
        // Called with "BASE" for tables and "VIEW" for views; the type is quoted as a literal.
        return QStringLiteral("Select table_id, table_name from sys.systable where creator=1 and table_type=")
            + QuotedSql(type) + QStringLiteral(" order by table_name asc");
    }

    static QString columnQuery(const QString& tableId)
    {
        // Each result row is a finished column line. It holds the quoted name and the domain name,
        // then "(width" for domain ids 3, 7, 8 and 9 (with ",scale" added for 3) closed by ")",
        // then not null and a default. A default stored as 'N' is written as null. The table id is
        // appended as text, not bound.
        return QStringLiteral("select colname = cast(('  \"'||sc.column_name||'\" '||sd.domain_name||"
                              "if sd.domain_id in (3,7,8,9) then ")
            + QStringLiteral("'('") + QStringLiteral("||sc.width||") + QStringLiteral("if sd.domain_id = 3 then ")
            + QStringLiteral("','") + QStringLiteral("||sc.scale else '' endif") + QStringLiteral("||")
            + QStringLiteral("')'") + QStringLiteral(" else '' endif")
            + QStringLiteral("||if sc.nulls='N' then ' not null' else '' endif")
            + QStringLiteral("|| if sc.\"default\" is not null then ' default '|| if sc.\"default\" = 'N' then "
                             "'null' else sc.\"default\" endif else '' endif")
            + QStringLiteral(") as varchar(200))")
            + QStringLiteral(" from sys.syscolumn as sc, sys.sysdomain as sd, sys.systable as st ")
            + QStringLiteral(" where sc.domain_id = sd.domain_id and sc.table_id = st.table_id and st.table_id=")
            + tableId;
    }

    QString table(const DdlNode& node)
    {
        const CatalogRows idRows = reader_.rows(QStringLiteral("Select table_id from sys.systable where")
                                                + nameCondition(node));
        // Stays an invalid QVariant when no table has that name; the first match is used when
        // several do.
        const QVariant id = idRows.isEmpty() ? QVariant() : idRows.rows.first().value(0);
        const QString head = QStringLiteral("create table ") + node.text + QStringLiteral("(\r\n");
        const QStringList columns = reader_.rows(columnQuery(id.toString())).firstColumn();

        QStringList keys;
        const CatalogRows pk = reader_.rows(
            QStringLiteral("select sc.column_name from sys.syscolumn as sc, sys.systable as st where "
                           "sc.table_id=st.table_id and pkey='Y' and")
            + nameCondition(node));
        // Primary key columns are found by table name, not id, and each name is double-quoted: id
        // and code give primary key("id", "code").
        for (const QString& k : pk.firstColumn())
            keys << u'"' + k + u'"';
        // Without key columns the column list closes at once; otherwise a primary key line comes
        // first.
        QString tail = keys.isEmpty()
            ? QStringLiteral("\r\n  )")
            : QStringLiteral(",\r\n  primary key(") + keys.join(QStringLiteral(", ")) + QStringLiteral(")")
                + kCrLf + QStringLiteral("  )");
        const CatalogRows fks = reader_.rows(stored(kFKeysQuery), {id});
        // For each foreign key column, the ALTER TABLE from the stored query's ddl column follows
        // as its own statement after the separator.
        for (qsizetype i = 0; i < fks.size(); ++i)
            tail += QString::fromLatin1(kDdlSeparator) + fks.value(i, QStringLiteral("ddl")).toString();
        return head + columns.join(QStringLiteral(",\r\n")) + tail;
    }

    QString definition(const DdlNode& node)
    {
        QString query;
        QString catalogWord;
        QString objectWord;
        switch (node.kind) {
        case DdlView:
            query = QStringLiteral("select view_def from sys.systable where");
            catalogWord = QStringLiteral("table");
            objectWord = QStringLiteral("view");
            break;
        case DdlTrigger:
            query = QStringLiteral("select trigger_defn from sys.systrigger where");
            catalogWord = QStringLiteral("trigger");
            objectWord = QStringLiteral("trigger");
            break;
        default:
            query = QStringLiteral("select proc_defn from sys.sysprocedure where");
            catalogWord = QStringLiteral("procedure");
            objectWord = QStringLiteral("procedure");
            break;
        }
        // The text opens with a conditional drop guarded by EXISTS on the same case-insensitive
        // name. For a view v this is "IF (EXISTS(Select * from sys.systable where
        // LCase(table_name) = LCase('v')))", then "THEN Drop view v" and "END IF", then the
        // separator.
        const QString head = QStringLiteral("IF (EXISTS(Select * from sys.sys") + catalogWord
            + QStringLiteral(" where LCase(") + nameColumn(node.kind) + QStringLiteral(") = LCase(")
            + QuotedSql(node.text) + QStringLiteral(")))") + kCrLf + QStringLiteral("THEN Drop ") + objectWord
            + u' ' + node.text + kCrLf + QStringLiteral("END IF") + QString::fromLatin1(kDdlSeparator);
        const QStringList rows = reader_.rows(query + nameCondition(node)).firstColumn();
        // When several objects match because their names differ only in case, their definitions
        // are joined with a comma and CRLF.
        return head + rows.join(QStringLiteral(",\r\n"));
    }

    CatalogReader& reader_;
};

// ------------------------------------------------------ engine layer

// The engine layer's name of a field's type.
QString typeName(const Field& f)
{
    // Maps the field kind and Qt meta type to the engine layer's type word. Any numeric type not
    // listed becomes BCD, and FieldKind::Other gives Unknown.
    switch (f.kind()) {
    case FieldKind::String: return QStringLiteral("String");
    case FieldKind::Memo: return QStringLiteral("Memo");
    case FieldKind::Blob: return QStringLiteral("Blob");
    case FieldKind::DateTime:
        if (f.type().id() == QMetaType::QDate)
            return QStringLiteral("Date");
        if (f.type().id() == QMetaType::QTime)
            return QStringLiteral("Time");
        return QStringLiteral("DateTime");
    case FieldKind::Numeric:
        switch (f.type().id()) {
        case QMetaType::Short:
        case QMetaType::UShort: return QStringLiteral("SmallInt");
        case QMetaType::Int:
        case QMetaType::UInt: return QStringLiteral("Integer");
        case QMetaType::LongLong:
        case QMetaType::ULongLong: return QStringLiteral("LargeInt");
        case QMetaType::Bool: return QStringLiteral("Boolean");
        case QMetaType::Double:
        case QMetaType::Float: return QStringLiteral("Float");
        default: return QStringLiteral("BCD");
        }
    case FieldKind::Other: break;
    }
    return QStringLiteral("Unknown");
}

class EngineLayerSource final : public DdlSource {
public:
    EngineLayerSource(Connection& connection, CatalogReader& reader) : connection_(connection), reader_(reader) {}

    QList<DdlNode> Tree() override
    {
        // The table list is fetched again on each Tree call and kept in names_. Node ids are
        // positions in this list.
        names_ = connection_.dialect().tableNames(connection_.db(), true);
        DdlNode tables{Msg(Msgs::DdlTables), 0, DdlGroup, {}};
        for (qsizetype i = 0; i < names_.size(); ++i)
            tables.children << DdlNode{names_.at(i), i, DdlTable, {}};
        return {tables};
    }

    QString Generate(const DdlNode& node) override
    {
        if (node.kind != DdlTable)
            return {};
        QStringList lines{QStringLiteral("table ") + node.text + u'('};
        // A Table on the connection supplies the field definitions. If an error is shown below and
        // the table is not active afterwards, only the header and the closing line are returned.
        Table table;
        table.setConnection(&connection_);
        table.setTableName(node.text);
        QList<IndexDef> indexes;
        try {
            table.open();
            table.updateIndexDefs();
            indexes = table.indexDefs();
        } catch (const DbError& e) {
            MessageBox(Msg(56) + QStringLiteral("\r\n") + e.message(),
                       Msg(2), Mb::IconStop);
        }
        const int n = table.active() ? table.fieldCount() : 0;
        for (int i = 0; i < n; ++i) {
            const Field& f = *table.field(i);
            QString line = QStringLiteral("  ") + f.name() + u' ' + typeName(f);
            const QString type = typeName(f);
            // A size is written only for String and BCD fields with a positive size: a String of
            // size 30 gives "  name String(30)".
            if ((type == QLatin1String("String") || type == QLatin1String("BCD")) && f.size() > 0)
                line += u'(' + QString::number(f.size()) + u')';
            // The comma comes before any index marker, and the last field gets none.
            if (i < n - 1)
                line += u',';
            // Markers are added only when there is more than one index, and the first index counts
            // as primary. A field in several indexes gets one marker per index.
            if (indexes.size() > 1) {
                for (qsizetype k = 0; k < indexes.size(); ++k)
                    if (indexes.at(k).fields.join(u';').contains(f.name()))
                        line += k == 0 ? QStringLiteral(" [primary index]") : QStringLiteral(" [index]");
            }
            lines << line;
        }
        lines << QStringLiteral("  )");
        return lines.join(kCrLf);
    }

    void Reindex(const DdlNode& node) override
    {
        if (node.kind != DdlTable)
            return;
        // SQLite and PostgreSQL rebuild through a statement with the dialect-quoted name. Every
        // other driver falls to the base, which raises NoIndexRebuild.
        switch (connection_.driver()) {
        case DriverKind::SQLite:
            reader_.execute(QStringLiteral("REINDEX ") + connection_.dialect().quoteIdentifier(node.text));
            break;
        case DriverKind::PostgreSQL:
            reader_.execute(QStringLiteral("REINDEX TABLE ") + connection_.dialect().quoteIdentifier(node.text));
            break;
        default: DdlSource::Reindex(node);
        }
    }

private:
    Connection& connection_;
    CatalogReader& reader_;
    QStringList names_;
};

}

void DdlSource::Reindex(const DdlNode&)
{
    // The default for sources that cannot rebuild: it always raises, so callers must expect
    // DbError.
    throw DbError(Msg(Msgs::NoIndexRebuild));
}

std::unique_ptr<DdlSource> DdlSource::Sybase(CatalogReader& reader) { return std::make_unique<SybaseSource>(reader); }

std::unique_ptr<DdlSource> DdlSource::EngineLayer(Connection& connection, CatalogReader& reader)
{
    return std::make_unique<EngineLayerSource>(connection, reader);
}

std::unique_ptr<DdlSource> DdlSource::Open(Connection& connection, CatalogReader& reader)
{
    // Any DbError from the probe means the Sybase catalog is not there, and the choice goes on by
    // driver. Other exception types pass through.
    try {
        reader.rows(SybaseProbe());
        return Sybase(reader);
    } catch (const DbError&) {
    }
    switch (connection.driver()) {
    case DriverKind::SQLite: return Sqlite(reader);
    case DriverKind::PostgreSQL: return Postgres(reader);
    default: return EngineLayer(connection, reader);
    }
}

QStringList DdlBatches(const QString& text)
{
    QStringList lines = CodePage::splitLines(text);
    // A final go is added when missing, so the last statement closes through the same branch.
    // Lines "a", "go", "b" become batches "a" and "b".
    if (lines.isEmpty() || lines.last().trimmed().toLower() != QLatin1String("go"))
        lines << QStringLiteral("go");
    QStringList batches;
    QStringList collected;
    // A line inside a quoted literal is data: a value holding a line that
    // reads "go" does not end the batch.
    SqlLexState lex;
    for (const QString& line : lines) {
        // go must fill the whole line; letter case and surrounding spaces are ignored.
        if (!lex.inLiteral() && line.trimmed().toLower() == QLatin1String("go")) {
            // Blank lines alone are no statement to send.
            const QString batch = collected.join(u'\n');
            if (!batch.trimmed().isEmpty())
                batches << batch;
            collected.clear();
        } else {
            lex.scan(line);
            collected << line;
        }
    }
    // A literal that never closes: what was gathered goes as it is, and the
    // server says what is wrong with it.
    const QString rest = collected.join(u'\n');
    if (!rest.trimmed().isEmpty())
        batches << rest;
    return batches;
}
