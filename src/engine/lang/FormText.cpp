/*
 * Reads and writes form text: a nested "object … end" block holding name = value properties, child
 * objects, and values that are strings, numbers, identifiers, sets, lists, binary blocks and item
 * collections. Parse runs a Parser whose next() keeps one token of lookahead in tok_ while pos_
 * and line_ track the raw text; the recursive parseObject and parseValue build an Object tree, a
 * Nesting guard bounds the recursion, and each fault is a DbError naming a line. Write and
 * WriteValue turn the tree back into text, two spaces per level. HeaderLine and WithHeader set the
 * first line of a stored text.
 */
#include "FormText.h"

#include "Signature.h"
#include "db/DbError.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QLocale>

#include <cmath>

namespace FormText {

// Each factory sets the kind and the one member that kind uses; the others stay as a default Value
// has them.
Value Value::string(const QString& s)
{
    Value v;
    v.kind = String;
    v.text = s;
    return v;
}

Value Value::integerValue(qint64 i)
{
    Value v;
    v.kind = Integer;
    v.integer = i;
    return v;
}

Value Value::floatValue(double d)
{
    Value v;
    v.kind = Float;
    v.number = d;
    return v;
}

Value Value::ident(const QString& name)
{
    Value v;
    v.kind = Ident;
    v.text = name;
    return v;
}

Value Value::set(const QStringList& names)
{
    Value v;
    v.kind = Set;
    v.names = names;
    return v;
}

Value Value::list(std::vector<Value> items)
{
    Value v;
    v.kind = List;
    v.items = std::move(items);
    return v;
}

namespace {

// ---------------------------------------------------------------- reading

enum class Tok { End, Ident, String, Integer, Float, Symbol };

// line is the line the token starts on, taken after blanks are skipped; faults are reported there.
struct Token {
    Tok kind = Tok::End;
    QString text;     // identifier, symbol or string characters
    qint64 integer = 0;
    double number = 0;
    int line = 1;
};

// How deep objects, lists and collections may nest. Real form texts nest
// a few levels; a file nested deeper is damaged or hostile, and reading it
// further would exhaust the stack.
constexpr int kMaxNesting = 256;

class Parser {
public:
    // Reading the first token here means tok_ is filled before parseObject looks at it.
    explicit Parser(const QString& text) : s_(text) { next(); }

    Object parseObject()
    {
        // Every object counts one nesting level until it returns, and so does every value, so deep
        // child objects and deep lists share one limit.
        const Nesting nesting(*this);
        if (tok_.kind != Tok::Ident
            || !(is("object") || is("inherited") || is("inline")))
            fail(expected(QStringLiteral("object")));
        Object o;
        // Keywords match without case and are stored lower case, so "OBJECT" is written back as
        // "object".
        o.keyword = tok_.text.toLower();
        next();
        const QString first = expectIdent();
        // "Name: Class" gives both; a lone identifier is taken as the class with no name.
        if (isSymbol(':')) {
            next();
            o.name = first;
            o.className = expectIdent();
        } else {
            o.className = first;
        }
        // The index is checked but dropped, so writing the object leaves it out.
        if (isSymbol('[')) { // position index of inherited forms
            next();
            expectInteger();
            expectSymbol(']');
        }
        // Properties and child objects may come in any order but are kept in separate lists, so
        // Write puts all properties before the children.
        while (true) {
            if (tok_.kind == Tok::End)
                fail(expected(QStringLiteral("end")));
            if (tok_.kind == Tok::Ident && is("end")) {
                next();
                break;
            }
            if (tok_.kind == Tok::Ident && (is("object") || is("inherited") || is("inline"))) {
                o.children.push_back(parseObject());
                continue;
            }
            o.properties.push_back(parseProperty());
        }
        return o;
    }

    void expectEnd()
    {
        // Any token after the top object's end is refused.
        if (tok_.kind != Tok::End)
            fail(FormatMsg(Msg(Msgs::FormTextAfterEnd), {QStringLiteral("end")}));
    }

private:
    Property parseProperty()
    {
        Property p;
        // Identifiers may hold dots, so "Font.Size = 8" gives the single property name
        // "Font.Size".
        p.name = expectIdent();
        expectSymbol('=');
        p.value = parseValue();
        return p;
    }

    Value parseValue()
    {
        const Nesting nesting(*this);
        switch (tok_.kind) {
        case Tok::String: {
            // Tokens skip blanks and lines, so pieces may sit on separate lines: 'ab' + 'cd' gives
            // "abcd".
            QString text = tok_.text;
            next();
            // Long strings are written as pieces joined by '+'.
            while (isSymbol('+')) {
                next();
                if (tok_.kind != Tok::String)
                    fail(Msg(Msgs::FormTextStringExpected));
                text += tok_.text;
                next();
            }
            return Value::string(text);
        }
        case Tok::Integer: {
            const qint64 i = tok_.integer;
            next();
            return Value::integerValue(i);
        }
        case Tok::Float: {
            const double d = tok_.number;
            next();
            return Value::floatValue(d);
        }
        case Tok::Ident: {
            const QString name = tok_.text;
            next();
            return Value::ident(name);
        }
        // Symbols fall through to the checks below; End fails at once.
        case Tok::Symbol:
            break;
        case Tok::End:
            fail(Msg(Msgs::FormTextValueExpected));
        }
        // Signs are symbols of their own, so "-5" and "- 5" both read as -5; a sign before
        // anything but a number fails.
        if (isSymbol('-') || isSymbol('+')) {
            const bool negative = isSymbol('-');
            next();
            if (tok_.kind == Tok::Integer) {
                const qint64 i = tok_.integer;
                next();
                return Value::integerValue(negative ? -i : i);
            }
            if (tok_.kind == Tok::Float) {
                const double d = tok_.number;
                next();
                return Value::floatValue(negative ? -d : d);
            }
            fail(Msg(Msgs::FormTextNumberExpected));
        }
        if (isSymbol('[')) {
            next();
            QStringList names;
            // Commas separate names; a trailing comma as in "[a, b,]" is accepted, and "[]" gives
            // an empty set.
            while (!isSymbol(']')) {
                names << expectIdent();
                if (isSymbol(','))
                    next();
                else if (!isSymbol(']'))
                    fail(Msg(Msgs::FormTextCommaOrBracket));
            }
            next();
            return Value::set(names);
        }
        if (isSymbol('(')) {
            next();
            std::vector<Value> items;
            // Commas between list items are optional, so "(1 2 3)" and "(1, 2, 3)" read alike.
            while (!isSymbol(')')) {
                if (tok_.kind == Tok::End)
                    fail(expected(QStringLiteral(")")));
                items.push_back(parseValue());
                if (isSymbol(','))
                    next();
            }
            next();
            return Value::list(std::move(items));
        }
        if (isSymbol('{')) {
            return parseBinary();
        }
        if (isSymbol('<')) {
            next();
            Value v;
            v.kind = Value::Collection;
            while (!isSymbol('>')) {
                // Each item may carry an "[n]" index, which is checked and dropped; its properties
                // run to "end".
                if (tok_.kind == Tok::Ident && is("item")) {
                    next();
                    if (isSymbol('[')) {
                        next();
                        expectInteger();
                        expectSymbol(']');
                    }
                    std::vector<Property> item;
                    while (!(tok_.kind == Tok::Ident && is("end"))) {
                        if (tok_.kind == Tok::End)
                            fail(expected(QStringLiteral("end")));
                        item.push_back(parseProperty());
                    }
                    next();
                    v.collection.push_back(std::move(item));
                } else {
                    fail(expected(QStringLiteral("item")));
                }
            }
            next();
            return v;
        }
        // The symbol is none that begins a value.
        fail(Msg(Msgs::FormTextInvalidValue));
    }

    // Binary data: hexadecimal digits between braces, over any number of
    // lines. Read straight from the text: the digits are not tokens.
    Value parseBinary()
    {
        // On entry the '{' is the current token and pos_ stands just after it, since the tokenizer
        // reads nothing past tok_.
        QByteArray hex;
        const int startLine = tok_.line;
        while (pos_ < s_.size() && s_.at(pos_) != '}') {
            const QChar c = s_.at(pos_);
            if (c == '\n')
                ++line_;
            else if (QStringLiteral("0123456789abcdefABCDEF").contains(c))
                hex += char(c.toLatin1());
            else if (!c.isSpace())
                failAt(line_, Msg(Msgs::FormTextInvalidBinary));
            ++pos_;
        }
        // Text ending before '}' fails at the line where the block began.
        if (pos_ >= s_.size())
            failAt(startLine, expected(QStringLiteral("}")));
        // An odd digit count cannot make whole bytes.
        if (hex.size() % 2 != 0)
            failAt(startLine, Msg(Msgs::FormTextInvalidBinary));
        // Steps past '}' and then loads the next token, restoring the one-token lookahead.
        ++pos_;
        Value v;
        v.kind = Value::Binary;
        v.bytes = QByteArray::fromHex(hex);
        next();
        return v;
    }

    // Compares text only, without case; callers pair it with a check of the token kind.
    bool is(const char* word) const { return tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
    bool isSymbol(char c) const { return tok_.kind == Tok::Symbol && tok_.text == QLatin1Char(c); }

    QString expectIdent()
    {
        if (tok_.kind != Tok::Ident)
            fail(Msg(Msgs::FormTextIdentifierExpected));
        const QString t = tok_.text;
        next();
        return t;
    }

    void expectInteger()
    {
        if (tok_.kind != Tok::Integer)
            fail(Msg(Msgs::FormTextIntegerExpected));
        next();
    }

    void expectSymbol(char c)
    {
        if (!isSymbol(c))
            fail(expected(QString(QLatin1Char(c))));
        next();
    }

    // Counts one level of nesting for as long as it lives.
    struct Nesting {
        // depth_ rises before the check, so the 257th level fails; the destructor gives the level
        // back when its object or value is done.
        explicit Nesting(Parser& p) : parser(p)
        {
            if (++parser.depth_ > kMaxNesting)
                parser.fail(FormatMsg(Msg(Msgs::FormTextTooDeep), {QString::number(kMaxNesting)}));
        }
        ~Nesting() { --parser.depth_; }
        Parser& parser;
    };

    // The words of a fault come from the message table; the keyword or
    // symbol that is missing stays as a form text writes it.
    static QString expected(const QString& word) { return FormatMsg(Msg(Msgs::FormTextExpected), {word}); }

    // Faults point at the line of the current token, which may lie after the real mistake when
    // blank lines come between.
    [[noreturn]] void fail(const QString& what) const { failAt(tok_.line, what); }
    [[noreturn]] static void failAt(int line, const QString& what)
    {
        throw DbError(FormatMsg(Msg(Msgs::FormTextOnLine), {what, QString::number(line)}));
    }

    void skipBlanks()
    {
        // A newline is counted before it is skipped as space, keeping line_ right for the next
        // token.
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_);
            if (c == '\n')
                ++line_;
            if (!c.isSpace())
                break;
            ++pos_;
        }
    }

    void next()
    {
        skipBlanks();
        tok_ = Token{};
        tok_.line = line_;
        // At end of text tok_ stays End, which the loops waiting for "end", ")" or ">" check.
        if (pos_ >= s_.size())
            return;
        const QChar c = s_.at(pos_);
        // Identifiers start with a letter or '_' and go on with letters, digits, '_' and '.'.
        if (c.isLetter() || c == '_') {
            const qsizetype start = pos_;
            while (pos_ < s_.size() && (s_.at(pos_).isLetterOrNumber() || s_.at(pos_) == '_' || s_.at(pos_) == '.'))
                ++pos_;
            tok_.kind = Tok::Ident;
            tok_.text = s_.mid(start, pos_ - start);
            return;
        }
        if (c == '\'' || c == '#') {
            readString();
            return;
        }
        // '$' starts a hexadecimal integer; "$" with no digits, or a value beyond 64 bits, fails.
        if (c == '$') {
            ++pos_;
            const qsizetype start = pos_;
            while (pos_ < s_.size() && isHex(s_.at(pos_)))
                ++pos_;
            bool ok = false;
            tok_.integer = s_.mid(start, pos_ - start).toLongLong(&ok, 16);
            if (!ok)
                fail(Msg(Msgs::FormTextInvalidNumber));
            tok_.kind = Tok::Integer;
            return;
        }
        // A '.', 'e' or 'E' makes a float, with one sign allowed right after the exponent letter:
        // "1.5e-3" is a Float, "15" an Integer. Numbers carry no sign here; parseValue applies it.
        if (c.isDigit()) {
            const qsizetype start = pos_;
            bool isFloat = false;
            while (pos_ < s_.size()) {
                const QChar d = s_.at(pos_);
                if (d.isDigit()) {
                    ++pos_;
                } else if (d == '.' || d == 'e' || d == 'E') {
                    isFloat = true;
                    ++pos_;
                    if ((d == 'e' || d == 'E') && pos_ < s_.size() && (s_.at(pos_) == '-' || s_.at(pos_) == '+'))
                        ++pos_;
                } else {
                    break;
                }
            }
            const QString text = s_.mid(start, pos_ - start);
            bool ok = false;
            if (isFloat) {
                tok_.number = text.toDouble(&ok);
                tok_.kind = Tok::Float;
            } else {
                tok_.integer = text.toLongLong(&ok);
                tok_.kind = Tok::Integer;
            }
            // Text that only looks numeric, such as "1.2.3", fails to convert and is refused with
            // its text.
            if (!ok)
                fail(FormatMsg(Msg(Msgs::FormTextInvalidNumberText), {text}));
            return;
        }
        // Every other character is a one-character symbol.
        tok_.kind = Tok::Symbol;
        tok_.text = QString(c);
        ++pos_;
    }

    static bool isHex(QChar c)
    {
        return c.isDigit() || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // 'quoted' pieces and #code characters, written back to back.
    void readString()
    {
        QString out;
        // Quoted pieces and '#' codes join only with nothing between them: 'ab'#9'cd' gives "ab",
        // a tab and "cd"; the first other character ends the string.
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_);
            if (c == '\'') {
                ++pos_;
                while (true) {
                    // A quoted piece must close on its own line.
                    if (pos_ >= s_.size() || s_.at(pos_) == '\n')
                        fail(Msg(Msgs::FormTextUnterminatedString));
                    if (s_.at(pos_) == '\'') {
                        // Two quotes inside a piece stand for one.
                        if (pos_ + 1 < s_.size() && s_.at(pos_ + 1) == '\'') {
                            out += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += s_.at(pos_);
                    ++pos_;
                }
            } else if (c == '#') {
                ++pos_;
                const qsizetype start = pos_;
                bool hex = false;
                // '#$' takes the code in hexadecimal, '#' alone in decimal; codes above 0x10FFFF
                // are refused.
                if (pos_ < s_.size() && s_.at(pos_) == '$') {
                    hex = true;
                    ++pos_;
                }
                const qsizetype digits = pos_;
                while (pos_ < s_.size() && (hex ? isHex(s_.at(pos_)) : s_.at(pos_).isDigit()))
                    ++pos_;
                bool ok = false;
                const uint code = s_.mid(digits, pos_ - digits).toUInt(&ok, hex ? 16 : 10);
                if (!ok || code > 0x10FFFF)
                    fail(FormatMsg(Msg(Msgs::FormTextInvalidCharCode), {s_.mid(start, pos_ - start)}));
                // fromUcs4 turns the one code into one or two UTF-16 units.
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            } else {
                break;
            }
        }
        tok_.kind = Tok::String;
        tok_.text = out;
    }

    QString s_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int depth_ = 0;
    Token tok_;
};

// ---------------------------------------------------------------- writing

QString quoted(const QString& s)
{
    // Empty text still needs a quoted pair so it reads back as a string.
    if (s.isEmpty())
        return QStringLiteral("''");
    QString out;
    bool inQuotes = false;
    for (const QChar c : s) {
        // Characters below 32 leave the quotes and become '#' codes, the rest stay quoted with "'"
        // doubled: "a", newline, "b" becomes 'a'#10'b', which readString joins back.
        if (c.unicode() < 32) {
            if (inQuotes) {
                out += '\'';
                inQuotes = false;
            }
            out += '#' + QString::number(c.unicode());
        } else {
            if (!inQuotes) {
                out += '\'';
                inQuotes = true;
            }
            if (c == '\'')
                out += QLatin1String("''");
            else
                out += c;
        }
    }
    if (inQuotes)
        out += '\'';
    return out;
}

// Two spaces per level.
QString pad(int indent) { return QString(indent * 2, ' '); }

void writeObject(QString& out, const Object& o, int indent);

void writeProperties(QString& out, const std::vector<Property>& props, int indent)
{
    for (const Property& p : props)
        out += pad(indent) + p.name + QLatin1String(" = ") + WriteValue(p.value, indent) + '\n';
}

void writeObject(QString& out, const Object& o, int indent)
{
    // Keyword, optional "name: " and class, then properties one level in, then children, then
    // "end"; no "[n]" index is written.
    out += pad(indent) + o.keyword + ' ';
    if (!o.name.isEmpty())
        out += o.name + QLatin1String(": ");
    out += o.className + '\n';
    writeProperties(out, o.properties, indent + 1);
    for (const Object& child : o.children)
        writeObject(out, child, indent + 1);
    out += pad(indent) + QLatin1String("end\n");
}

}

QString WriteValue(const Value& v, int indent)
{
    switch (v.kind) {
    case Value::String:
        return quoted(v.text);
    case Value::Integer:
        return QString::number(v.integer);
    case Value::Float: {
        // The shortest text that reads back to the same double.
        QString t = QString::number(v.number, 'g', QLocale::FloatingPointShortest);
        // A float keeps a point so it reads back as a float.
        if (std::isfinite(v.number) && !t.contains('.') && !t.contains('e'))
            t += QLatin1String(".0");
        return t;
    }
    case Value::Ident:
        return v.text;
    case Value::Set:
        return '[' + v.names.join(QLatin1String(", ")) + ']';
    case Value::List: {
        // Short lists of numbers stay on one line; others get a line each.
        bool simple = v.items.size() <= 8;
        // An empty list counts as simple and is written "()".
        for (const Value& item : v.items)
            simple = simple && (item.kind == Value::Integer || item.kind == Value::Float);
        QStringList parts;
        // Items are written one level deeper so nested lists and binary blocks indent under their
        // line.
        for (const Value& item : v.items)
            parts << WriteValue(item, indent + 1);
        // Items joined by a blank need no commas, since the parser takes commas as optional.
        if (simple)
            return '(' + parts.join(' ') + ')';
        QString out = QStringLiteral("(");
        for (const QString& p : parts)
            out += '\n' + pad(indent + 1) + p;
        return out + ')';
    }
    case Value::Binary: {
        const QByteArray hex = v.bytes.toHex().toUpper();
        QString out = QStringLiteral("{");
        // 64 hex digits, that is 32 bytes, per line in upper case; no bytes give "{}".
        for (qsizetype i = 0; i < hex.size(); i += 64)
            out += '\n' + pad(indent + 1) + QString::fromLatin1(hex.mid(i, 64));
        return out + '}';
    }
    case Value::Collection: {
        QString out = QStringLiteral("<");
        for (const std::vector<Property>& item : v.collection) {
            // Each item's properties sit two levels in, and its "end" stands directly before the
            // next item or the '>'.
            out += '\n' + pad(indent + 1) + QLatin1String("item\n");
            writeProperties(out, item, indent + 2);
            out += pad(indent + 1) + QLatin1String("end");
        }
        return out + '>';
    }
    }
    // Reached only for a kind no case names.
    return {};
}

Object Parse(const QString& text)
{
    Parser p(text);
    Object o = p.parseObject();
    // The text must hold exactly one top object; anything after its end fails.
    p.expectEnd();
    return o;
}

QString Write(const Object& object)
{
    QString out;
    // The top object starts at indent 0.
    writeObject(out, object, 0);
    return out;
}

QString HeaderLine(const QString& name, const QString& className)
{
    // The same "object name: class" form parseObject reads.
    return QStringLiteral("object ") + name + QStringLiteral(": ") + className;
}

QStringList WithHeader(QStringList lines, const QString& name, const QString& className)
{
    // A trailing line starting with Signature::Marker is dropped before the header is set.
    if (!lines.isEmpty() && lines.last().startsWith(QLatin1String(Signature::Marker)))
        lines.removeLast();
    // Blank lines before the description are no part of it.
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    // Nothing left means no header line is added either.
    if (lines.isEmpty())
        return lines;
    // The header replaces the first remaining line rather than going in front of it.
    lines.first() = HeaderLine(name, className);
    return lines;
}

}
