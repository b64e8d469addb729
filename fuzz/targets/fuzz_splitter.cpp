// Script files cut into statements, and values written into statements the
// way SQLite and PostgreSQL scripts quote them, which must come back from
// the splitter exactly, whatever lines they hold ("GO", ";;", comments).
#include "FuzzSupport.h"
#include "scripts/ScriptSplitter.h"

namespace {

QString quoted(const QString& value, int form)
{
    QString v = value;
    switch (form) {
    case 0: // a string literal
        return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    case 1: // a quoted name
        return QLatin1Char('"') + v.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    case 2: // PostgreSQL's escaped string
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1String("E'") + v + QLatin1Char('\'');
    default: // PostgreSQL's dollar quotes
        return QLatin1String("$q$") + v + QLatin1String("$q$");
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::text(data, size);
    const QList<ScriptStatement> statements = SplitScript(text);
    for (const ScriptStatement& s : statements)
        FUZZ_CHECK(s.unclosed ? s.literalLine > 0 : true);

    // The same input as values: one statement per value, separated as the
    // exports separate them.
    const QList<QByteArray> values = Fuzz::parts(data, size, '\x01');
    QString script;
    QStringList expected;
    static const char* const separators[] = {"\r\nGO\r\n", "\n;;\n", "\r\n;;\r\n", "\ngo\n"};
    int k = 0;
    for (const QByteArray& raw : values) {
        const QString value = QString::fromUtf8(raw);
        const int form = k % 4;
        if (form == 3 && value.contains(QLatin1String("$q$")))
            continue;
        const QString statement = QStringLiteral("INSERT INTO t VALUES (") + quoted(value, form) + QLatin1Char(')');
        script += statement + QLatin1String(separators[k % 4]);
        expected << statement;
        ++k;
    }
    const QList<ScriptStatement> got = SplitScript(script);
    if (got.size() != expected.size()) {
        std::fprintf(stderr, "%lld statements for %lld values\n", qlonglong(got.size()), qlonglong(expected.size()));
        std::abort();
    }
    for (qsizetype i = 0; i < got.size(); ++i) {
        FUZZ_CHECK(!got.at(i).unclosed);
        FUZZ_CHECK(TrimControls(got.at(i).text) == expected.at(i));
    }
    return 0;
}
