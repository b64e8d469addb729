// Database definition files: every line as the structure import reads it,
// and three fields made from the input written as a line and read back.
#include "FuzzSupport.h"
#include "structure/DdfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::text(data, size);
    for (const QString& line : CodePage::splitLines(text)) {
        (void)Ddf::SplitLine(line);
        Ddf::Line parsed;
        if (!Ddf::ParseLine(line, parsed))
            continue;
        Ddf::Line again;
        FUZZ_CHECK(Ddf::ParseLine(Ddf::JoinLine(parsed.object, parsed.name, parsed.definition), again));
        FUZZ_CHECK(again.object == parsed.object && again.name == parsed.name
                   && again.definition == parsed.definition);
    }
    // Whatever a definition holds (tabs, line ends, backslashes before
    // them), its line gives it back.
    const QList<QByteArray> fields = Fuzz::parts(data, size, '\x01');
    if (fields.size() == 3) {
        const QString object = QString::fromUtf8(fields.at(0));
        const QString name = QString::fromUtf8(fields.at(1));
        const QString definition = QString::fromUtf8(fields.at(2));
        const QString line = Ddf::JoinLine(object, name, definition);
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
        Ddf::Line parsed;
        FUZZ_CHECK(Ddf::ParseLine(line, parsed));
        FUZZ_CHECK(parsed.object == object && parsed.name == name && parsed.definition == definition);
    }
    return 0;
}
