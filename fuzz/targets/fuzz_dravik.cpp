// Dravik scripts: each line classified and gathered as a run reads them.
#include "FuzzSupport.h"
#include "import/DravikLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = CodePage::splitLines(Fuzz::text(data, size));
    const int count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        switch (ClassifyDravikLine(lines.at(i))) {
        case DravikLineKind::Comment:
        case DravikLineKind::Blank:
            break;
        case DravikLineKind::Move: {
            const QString name = DravikTableName(lines.at(i));
            FUZZ_CHECK(name.size() <= 255);
            break;
        }
        case DravikLineKind::Statement: {
            int last = -1;
            const QString statement = DravikStatement(lines, i, last);
            FUZZ_CHECK(last >= i && last < count);
            i = last;
            break;
        }
        }
    }
    // A value whose lines end in ";;" stays inside its statement: the
    // statement is the whole script, the value's text in it unchanged.
    QString value = Fuzz::text(data, size);
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    QStringList script = CodePage::splitLines(QStringLiteral("INSERT INTO t VALUES ('") + value + QStringLiteral("');;"));
    int last = -1;
    const QString statement = DravikStatement(script, 0, last);
    FUZZ_CHECK(last == script.size() - 1);
    FUZZ_CHECK(statement == script.join(QStringLiteral("\r\n")).chopped(2));
    return 0;
}
