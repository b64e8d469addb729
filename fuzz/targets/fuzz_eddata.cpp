// The query windows' settings file "EdData.dat": read as a window reads it,
// its search history written back and read again by the next window.
#include "FuzzSupport.h"
#include "query/EdPersistent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString file = Fuzz::scratchFile("EdData.dat");
    Fuzz::writeFile(file, Fuzz::bytes(data, size));
    TEdPersistent window(file);
    QStringList history = window.ReadSection(QStringLiteral("FindHistory"));
    FUZZ_CHECK(history.size() <= 20);
    // The newest search goes first, as the window keeps it.
    const QStringList lines = window.Lines();
    QString search = lines.isEmpty() ? QStringLiteral("x") : lines.last();
    if (search.isEmpty() || !Fuzz::typeable(search))
        search = QStringLiteral("x");
    history.removeAll(search);
    history.prepend(search);
    window.WriteSection(QStringLiteral("FindHistory"), history);

    TEdPersistent next(file);
    QStringList kept;
    for (const QString& s : history.mid(0, 20))
        if (!s.isEmpty())
            kept << s;
    const QStringList read = next.ReadSection(QStringLiteral("FindHistory"));
    if (read != kept) {
        std::fprintf(stderr, "history written: [%s]\nread back: [%s]\n", qPrintable(kept.join(u'|')),
                     qPrintable(read.join(u'|')));
        std::abort();
    }
    return 0;
}
