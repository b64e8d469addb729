#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CatalogReader;
class Connection;

// Kinds of the objects of the DDL tree.
enum DdlKind : int { DdlGroup = 0, DdlTable = 1, DdlView = 2, DdlProcedure = 3, DdlTrigger = 4 };

// One node of the DDL tree. Group nodes ("Tables", "Views",
// "Procedures & Functions") have kind DdlGroup; object nodes carry the
// object's identifier in the catalog (in the engine layer's listing, the
// table's position in the table list) and its kind.
struct DdlNode {
    QString text;
    qint64 id = 0;
    int kind = DdlGroup;
    QList<DdlNode> children;
};

// Between the statements of a generated text: an empty line, GO, an empty
// line (the DDL window runs a text batch by batch at its "go" lines).
inline constexpr const char* kDdlSeparator = "\r\n\r\nGO\r\n\r\n";

// Where the DDL window's tree and texts come from. Sybase SQL Anywhere is
// read through its system catalog; SQLite and PostgreSQL through theirs;
// any other database through the engine layer's table list and fields.
class DdlSource {
public:
    virtual ~DdlSource() = default;

    // The statement whose success means a Sybase SQL Anywhere catalog.
    static QString SybaseProbe() { return QStringLiteral("Select count(*) from sys.systable"); }

    // Opens the probe through the reader: success gives the Sybase source;
    // a failure the generic one of the connection's driver.
    static std::unique_ptr<DdlSource> Open(Connection& connection, CatalogReader& reader);
    static std::unique_ptr<DdlSource> Sybase(CatalogReader& reader);
    static std::unique_ptr<DdlSource> Sqlite(CatalogReader& reader);
    static std::unique_ptr<DdlSource> Postgres(CatalogReader& reader);
    // The engine layer's listing (tables and fields only).
    static std::unique_ptr<DdlSource> EngineLayer(Connection& connection, CatalogReader& reader);

    // Sybase mode or generic mode (which offers Reindex).
    virtual bool IsSybase() const { return false; }
    // The tree; catalog failures raise DbError.
    virtual QList<DdlNode> Tree() = 0;
    // The text of an object node (empty for nodes that show nothing);
    // catalog failures raise DbError.
    virtual QString Generate(const DdlNode& node) = 0;
    // Rebuilds the indexes of a table node; raises DbError.
    virtual void Reindex(const DdlNode& node);
};

// Splits a DDL text into the batches the DDL window runs: lines are
// gathered until a line that reads "go" (letter case and blanks around it
// ignored) and each non-empty gathering is one batch; a last batch without
// its "go" line counts too. Lines are kept as they stand, joined by LF.
QStringList DdlBatches(const QString& text);
