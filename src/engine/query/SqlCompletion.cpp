/*
 * Finds the names completion offers at a position in SQL text. A small tokenizer turns the text
 * into words, quoted names, punctuation and statement ends, and skips literals and comments.
 * statementTokens keeps the tokens of the statement around the position, and tablesIn collects the
 * table references and their aliases from them. Completions joins these with a CompletionCatalog,
 * one per Connection and held as its direct child. The catalog caches the table names and each
 * table's columns until the connection's connectedChanged signal clears them. Results are kept
 * only when they begin with the typed prefix, lose case-insensitive repeats and are sorted.
 */
#include "SqlCompletion.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Dialect.h"

#include <QSet>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

// ---------------------------------------------------------------- catalog

CompletionCatalog::CompletionCatalog(Connection* connection) : QObject(connection), connection_(connection)
{
    // A new connection may lead to another database: what was read goes.
    connect(connection, &Connection::connectedChanged, this, &CompletionCatalog::forget);
}

// The constructor makes the connection the catalog's QObject parent, so the catalog made here is
// found among the direct children on later calls and is destroyed with the connection.
CompletionCatalog* CompletionCatalog::of(Connection* connection)
{
    if (!connection)
        return nullptr;
    if (auto* existing = connection->findChild<CompletionCatalog*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new CompletionCatalog(connection);
}

CompletionCatalog* CompletionCatalog::forDatabase(const QString& databaseName)
{
    // An empty name yields null without any lookup; a connection that exists but is not connected
    // also yields null.
    Connection* c = databaseName.isEmpty() ? nullptr : Connection::find(databaseName);
    return c && c->connected() ? of(c) : nullptr;
}

// reads_ is left as it is, so catalogReads keeps counting across reconnects while both caches and
// the read flag start over.
void CompletionCatalog::forget()
{
    tablesRead_ = false;
    tables_.clear();
    columns_.clear();
}

QStringList CompletionCatalog::tables()
{
    // tablesRead_ is set before the query, so a read that throws DbError is not retried until
    // forget() runs; tables() returns an empty list each time until then.
    if (!tablesRead_ && connection_ && connection_->connected()) {
        tablesRead_ = true;
        ++reads_;
        try {
            tables_ = DbSession::instance().tableNames(*connection_, false);
        } catch (const DbError&) {
            tables_.clear();
        }
    }
    return tables_;
}

QString CompletionCatalog::tableNamed(const QString& typed)
{
    QString name = typed;
    // Strips one pair of surrounding double quotes, so "Orders" in quotes becomes Orders; a single
    // quote character alone (size 1) is kept as typed.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    const QStringList names = tables();
    // An exact match wins over a case-insensitive one. With both Orders and ORDERS in the catalog,
    // typing ORDERS returns ORDERS; otherwise the first case-insensitive match in catalog order is
    // returned.
    if (names.contains(name))
        return name;
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

QStringList CompletionCatalog::columns(const QString& table)
{
    // The name must match a catalog spelling exactly, so callers pass typed names through
    // tableNamed first; calling tables() here also fills the table list when needed.
    if (table.isEmpty() || !connection_ || !connection_->connected() || !tables().contains(table))
        return {};
    auto it = columns_.constFind(table);
    if (it != columns_.constEnd())
        return *it;
    // A table whose record has no fields is cached as an empty list too, so it is not read again
    // until forget().
    ++reads_;
    QStringList names;
    const QSqlRecord record = connection_->db().record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    columns_.insert(table, names);
    return names;
}

QString CompletionCatalog::quoted(const QString& name) const
{
    // QPointer turns null once the connection is destroyed; the name then comes back unquoted.
    return connection_ ? connection_->dialect().quoteIdentifier(name) : name;
}

// --------------------------------------------------------------- keywords

const QStringList& SqlKeywords()
{
    // Built once, on the first call, by splitting one space-separated string; the returned
    // reference stays valid for the rest of the program.
    static const QStringList words = [] {
        QStringList w = QStringLiteral(
            "ADD ALL ALTER AND ANY AS ASC BEGIN BETWEEN BY CALL CASE CAST CHECK COALESCE COLUMN COMMIT "
            "CONSTRAINT COUNT CREATE CROSS CURRENT DATE DECLARE DEFAULT DELETE DESC DISTINCT DROP ELSE "
            "END EXCEPT EXECUTE EXISTS FOREIGN FROM FULL FUNCTION GRANT GROUP HAVING IF IN INDEX INNER "
            "INSERT INTERSECT INTO IS JOIN KEY LEFT LIKE LIMIT MAX MIN NOT NULL ON OR ORDER OUTER "
            "PRIMARY PROCEDURE REFERENCES RETURN RETURNS REVOKE RIGHT ROLLBACK SELECT SET SUM TABLE "
            "THEN TOP TRIGGER TRUNCATE UNION UNIQUE UPDATE VALUES VIEW WHEN WHERE WITH WORK")
                            .split(u' ');
        return w;
    }();
    return words;
}

// ------------------------------------------------------------------ lexer

namespace {

// With "$", "#" and "@" counted, names such as @total or #temp form one word. A "$" reaches this
// test only when it does not open a dollar-quoted literal.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

// start and end are offsets into the tokenized text, end one past the last character; for a Quoted
// token the span covers both quote characters.
struct Token {
    enum Kind { Word, Quoted, Dot, Comma, End, Open, Close, Other };
    Kind kind = Other;
    QString text; // quotes removed from a quoted name
    int start = 0;
    int end = 0;
};

// The line that starts at i reads GO or ";;" (a script's batch separator).
bool separatorLineAt(const QString& s, int i, int* lineEnd)
{
    int e = i;
    while (e < s.size() && s.at(e) != u'\n' && s.at(e) != u'\r')
        ++e;
    // The line is trimmed, so "  go  " counts. lineEnd is set either way, but the tokenizer uses
    // it only for a separator line.
    const QString line = s.mid(i, e - i).trimmed();
    *lineEnd = e;
    return line.compare(QLatin1String("go"), Qt::CaseInsensitive) == 0 || line == QLatin1String(";;");
}

// Cuts a text into the tokens completion needs; literals, comments and
// blanks make none.
QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    const int n = int(s.size());
    int i = 0;
    // True at the start of the text and after each line-end character, so the separator test runs
    // once per line, at its first character that is not a line end.
    bool lineStart = true;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u'\n' || c == u'\r') {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart) {
            lineStart = false;
            int lineEnd = 0;
            if (separatorLineAt(s, i, &lineEnd)) {
                // A separator line becomes an End token spanning the whole line, the same kind as
                // ";", so statementTokens bounds statements by both alike.
                out.append({Token::End, QString(), i, lineEnd});
                i = lineEnd;
                continue;
            }
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        if (c == u'-' && next == u'-') {
            // The line end itself is left for the branch above, which sets lineStart again.
            while (i < n && s.at(i) != u'\n' && s.at(i) != u'\r')
                ++i;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const int close = int(s.indexOf(QLatin1String("*/"), i + 2));
            // An unclosed block comment swallows the rest of the text.
            i = close < 0 ? n : close + 2;
            continue;
        }
        // In a single-quoted literal a doubled quote is an escaped quote and does not end it:
        // 'it''s' is one literal. Without a closing quote j reaches n, so i becomes n+1 and the
        // loop ends.
        if (c == u'\'') {
            int j = i + 1;
            while (j < n) {
                if (s.at(j) == u'\'') {
                    if (j + 1 < n && s.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        // In a quoted name a doubled quote is not treated as an escape. [Order Details] gives a
        // Quoted token with the text Order Details; without a closing character it takes the rest
        // of the text.
        if (c == u'"' || c == u'[') {
            const QChar closeChar = c == u'"' ? u'"' : u']';
            const int close = int(s.indexOf(closeChar, i + 1));
            const int end = close < 0 ? n : close + 1;
            out.append({Token::Quoted, s.mid(i + 1, (close < 0 ? n : close) - i - 1), i, end});
            i = end;
            continue;
        }
        if (c == u'$') {
            // A dollar-quoted body ($tag$ ... $tag$) is a literal.
            int j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                ++j;
            // Only "$" followed by letters, digits or "_" and then "$" opens a literal: "$$" has
            // an empty tag and closes at the next "$$". "$1" falls through and becomes the Word
            // "$1". An unclosed body skips the rest of the text.
            if (j < n && s.at(j) == u'$') {
                const QString tag = s.mid(i, j - i + 1);
                const int close = int(s.indexOf(tag, j + 1));
                i = close < 0 ? n : close + int(tag.size());
                continue;
            }
        }
        if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            out.append({Token::Word, s.mid(i, j - i), i, j});
            i = j;
            continue;
        }
        Token::Kind kind = Token::Other;
        if (c == u'.')
            kind = Token::Dot;
        else if (c == u',')
            kind = Token::Comma;
        else if (c == u';')
            kind = Token::End;
        else if (c == u'(')
            kind = Token::Open;
        else if (c == u')')
            kind = Token::Close;
        // Every other character is a one-character token; Other tokens are not names, so they stop
        // a table reference in tablesIn.
        out.append({kind, QString(c), i, i + 1});
        ++i;
    }
    return out;
}

bool isName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Quoted; }

bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Words that end a table reference rather than alias it.
bool endsReference(const Token& t)
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* k : {"WHERE", "ON", "USING", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS",
                              "NATURAL", "GROUP", "ORDER", "HAVING", "LIMIT", "UNION", "EXCEPT", "INTERSECT",
                              "SET", "VALUES", "SELECT", "AS", "WITH", "FROM", "INTO", "OFFSET", "FETCH",
                              "RETURNING", "DEFAULT", "FOR", "WINDOW"})
            w.insert(QString::fromLatin1(k));
        return w;
    }();
    // Any token that is not a Word, quoted names included, counts as ending a reference here;
    // tablesIn accepts quoted table names and aliases by testing for them on their own.
    return t.kind != Token::Word || words.contains(t.text.toUpper());
}

// A name of one or more dotted parts from token i on; i moves past it.
QString dottedName(const QList<Token>& tokens, qsizetype& i)
{
    // Joins name tokens split by single dots: sales . "Customer" gives sales.Customer, with the
    // quotes already gone. A dot not followed by a name is not consumed, and i is left on it.
    QString name;
    while (i < tokens.size() && isName(tokens.at(i))) {
        name += tokens.at(i).text;
        if (i + 2 < tokens.size() && tokens.at(i + 1).kind == Token::Dot && isName(tokens.at(i + 2))) {
            name += u'.';
            i += 2;
            continue;
        }
        ++i;
        break;
    }
    return name;
}

QList<TableRef> tablesIn(const QList<Token>& tokens)
{
    QList<TableRef> refs;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens.at(i);
        // DELETE FROM is covered by FROM. Only a list opened by FROM goes on after a comma; JOIN,
        // UPDATE, INTO and TABLE take one reference each.
        const bool listStart = isWord(t, "FROM");
        if (!(listStart || isWord(t, "JOIN") || isWord(t, "UPDATE") || isWord(t, "INTO") || isWord(t, "TABLE")))
            continue;
        qsizetype j = i + 1;
        for (;;) {
            // Example: in "FROM sales.Orders o, Items AS i JOIN x ON y" this loop yields
            // sales.Orders with alias o and Items with alias i. The outer loop then resumes at
            // JOIN and yields x with no alias, since ON ends the reference.
            if (j >= tokens.size() || !isName(tokens.at(j)) || (tokens.at(j).kind == Token::Word && endsReference(tokens.at(j))))
                break;
            TableRef ref;
            ref.table = dottedName(tokens, j);
            if (j < tokens.size() && isWord(tokens.at(j), "AS"))
                ++j;
            if (j < tokens.size() && isName(tokens.at(j)) && !endsReference(tokens.at(j)))
                ref.alias = tokens.at(j++).text;
            else if (j < tokens.size() && tokens.at(j).kind == Token::Quoted)
                ref.alias = tokens.at(j++).text;
            refs << ref;
            // FROM a, b c, d: the list goes on after a comma.
            if (listStart && j < tokens.size() && tokens.at(j).kind == Token::Comma) {
                ++j;
                continue;
            }
            break;
        }
        // The loop's ++i then resumes at the token that stopped the references, so a JOIN right
        // after them starts its own reference.
        i = j - 1;
    }
    return refs;
}

// The tokens of the statement that holds the position.
QList<Token> statementTokens(const QList<Token>& all, int position, int* start, int* end, int textSize)
{
    // For "select 1; select 2" the ";" spans 8 to 9. At position 9 it ends at or before the
    // position, so the statement starts at 9. At position 8 it starts at or after the position, so
    // the statement ends at 8. An End whose span holds the position matches neither test and stays
    // among the tokens.
    int from = 0;
    int to = textSize;
    qsizetype first = 0;
    qsizetype last = all.size();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Token& t = all.at(i);
        if (t.kind != Token::End)
            continue;
        if (t.end <= position) {
            from = t.end;
            first = i + 1;
        } else if (t.start >= position) {
            to = t.start;
            last = i;
            break;
        }
    }
    *start = from;
    *end = to;
    return all.mid(first, last - first);
}

// Matching is by prefix in any letter case, and repeats are dropped by lower-cased key. The first
// spelling added wins, and Completions adds columns, then tables, then keywords. With an empty
// typed part every non-empty item passes.
void addUnique(QStringList& out, QSet<QString>& seen, const QString& item, const QString& typed)
{
    if (item.isEmpty() || !item.startsWith(typed, Qt::CaseInsensitive))
        return;
    const QString key = item.toLower();
    if (seen.contains(key))
        return;
    seen.insert(key);
    out << item;
}

}

QList<TableRef> TablesNamedIn(const QString& statement) { return tablesIn(tokenize(statement)); }

// statementStart may be null. The returned text is cut by offsets, so it keeps the blanks and
// comments that lie inside its bounds.
QString StatementAt(const QString& text, int position, int* statementStart)
{
    int start = 0, end = 0;
    statementTokens(tokenize(text), position, &start, &end, int(text.size()));
    if (statementStart)
        *statementStart = start;
    return text.mid(start, end - start);
}

CompletionList Completions(const QString& text, int position, CompletionCatalog* catalog)
{
    CompletionList result;
    // Clamped so that an out-of-range position counts as the nearest end of the text.
    position = qBound(0, position, int(text.size()));
    int wordStart = position;
    while (wordStart > 0 && isWordChar(text.at(wordStart - 1)))
        --wordStart;
    result.typed = text.mid(wordStart, position - wordStart);

    // "x." or "schema.table." before the typed part.
    QString qualifier;
    // Walks back over dotted parts. For "sales.Orders.na" with the position at the end, typed is
    // na and the qualifier grows from Orders to sales.Orders.
    int q = wordStart;
    while (q > 0 && text.at(q - 1) == u'.') {
        int partEnd = q - 1;
        int partStart = partEnd;
        QString part;
        // A quoted part: for "ab" in quotes followed by ".c", open is 0 and the part is ab. An
        // unmatched quote stops the walk, keeping the parts gathered so far.
        if (partStart > 0 && text.at(partStart - 1) == u'"') {
            const int open = int(text.lastIndexOf(u'"', partStart - 2));
            if (open < 0)
                break;
            part = text.mid(open + 1, partStart - 2 - open);
            partStart = open;
        } else {
            while (partStart > 0 && isWordChar(text.at(partStart - 1)))
                --partStart;
            part = text.mid(partStart, partEnd - partStart);
        }
        // An empty part, as in ".x" at the start of the text or "a..x", stops the walk.
        if (part.isEmpty())
            break;
        qualifier = qualifier.isEmpty() ? part : part + u'.' + qualifier;
        q = partStart;
    }
    // A number such as 3.5 is no qualified name.
    if (!qualifier.isEmpty() && qualifier.at(0).isDigit())
        return result;

    QStringList items;
    QSet<QString> seen;
    int start = 0, end = 0;
    const QList<TableRef> refs =
        tablesIn(statementTokens(tokenize(text), position, &start, &end, int(text.size())));

    if (!qualifier.isEmpty()) {
        // Without a catalog a qualified name gets nothing at all, not even keywords.
        if (!catalog)
            return result;
        QString table;
        // No break: when several references carry the alias, the last one wins.
        for (const TableRef& r : refs)
            if (!r.alias.isEmpty() && r.alias.compare(qualifier, Qt::CaseInsensitive) == 0)
                table = r.table;
        // Without a matching alias the qualifier itself is tried as a table name.
        const QString known = catalog->tableNamed(table.isEmpty() ? qualifier : table);
        if (!known.isEmpty()) {
            for (const QString& c : catalog->columns(known))
                addUnique(items, seen, c, result.typed);
        } else {
            // A schema: its tables.
            const QString prefix = qualifier + u'.';
            for (const QString& t : catalog->tables())
                if (t.startsWith(prefix, Qt::CaseInsensitive))
                    addUnique(items, seen, t.mid(prefix.size()), result.typed);
        }
    } else {
        if (catalog) {
            // tableNamed is empty for a table the catalog lacks, and columns("") returns nothing,
            // so unknown tables add no columns.
            for (const TableRef& r : refs)
                for (const QString& c : catalog->columns(catalog->tableNamed(r.table)))
                    addUnique(items, seen, c, result.typed);
            for (const QString& t : catalog->tables())
                addUnique(items, seen, t, result.typed);
        }
        for (const QString& k : SqlKeywords())
            addUnique(items, seen, k, result.typed);
    }
    // Sorted without regard to case; when that comparison ties, a plain comparison decides, so the
    // order does not depend on insertion.
    std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    result.items = items;
    return result;
}
