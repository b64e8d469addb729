// Text import files, both layouts, read as the import reads them: the line
// reader over a file, the directive and header lines, the TAB columns or
// "name: value" lines, the escapes and every kind of value.
#include "FuzzSupport.h"
#include "import/TextValues.h"
#include "text/Escapes.h"
#include "text/LineReader.h"
#include "text/Numbers.h"
#include "db/DbError.h"

#include <QRegularExpression>
#include <QSet>

namespace {

void readValue(const QString& raw)
{
    const QString value = raw.contains(QLatin1Char('\\')) ? Escapes::decode(raw) : raw;
    const auto n = TextValues::integerOf(value);
    // A plain integer that fits is taken as it stands.
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]{1,18}$"));
    if (integer.match(value).hasMatch()) {
        const qlonglong direct = value.toLongLong();
        if (!n || *n != direct) {
            std::fprintf(stderr, "integer [%s] read as %s\n", qPrintable(value),
                         n ? qPrintable(QString::number(*n)) : "nothing");
            std::abort();
        }
    }
    (void)TextValues::doubleOf(value);
    try {
        (void)ParseNumberText(value);
    } catch (const DbError&) {
    }
    (void)TextValues::dateOf(value);
    (void)TextValues::timeOf(value);
    (void)TextValues::dateTimeOf(value);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const QString file = Fuzz::scratchFile("import.txt");
    // The first byte picks the layout and the encoding; the rest is the file.
    const uint8_t mode = data[0];
    Fuzz::writeFile(file, Fuzz::bytes(data + 1, size - 1));
    LineReader reader;
    reader.setEncoding(TextEncoding((mode >> 1) % 3));
    if (!reader.open(file))
        return 0;
    const bool groups = mode & 1;
    QString line;
    QString header;
    while (header.isEmpty() && reader.next(line))
        header = line.trimmed();
    const QStringList items = DirectiveItems(header);
    if (!items.isEmpty())
        while (reader.next(line) && (header = line.trimmed()).isEmpty()) {
        }
    const QStringList names = UniqueHeaderNames(header.split(QLatin1Char('\t')));
    // Every name but the last is there once, whatever the letter case.
    QSet<QString> seen;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        FUZZ_CHECK(!names.at(i).isEmpty());
        const QString folded = names.at(i).toCaseFolded();
        FUZZ_CHECK(!seen.contains(folded));
        seen.insert(folded);
    }
    while (reader.next(line)) {
        if (groups) {
            QString name, value;
            if (TextValues::splitGroupLine(line, name, value))
                readValue(value);
        } else {
            for (const QString& value : line.split(QLatin1Char('\t')))
                readValue(value);
        }
    }
    return 0;
}
