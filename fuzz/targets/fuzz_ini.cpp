// INI files (aliases, settings, language files): read, written, read again;
// a value set by the program survives the file.
#include "FuzzSupport.h"
#include "text/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // What load() does with a file's bytes.
    IniFile ini;
    ini.setText(CodePage::decodeFileText(Fuzz::bytes(data, size)));
    for (const QString& section : ini.sections()) {
        (void)ini.sectionLines(section);
        for (const QString& key : ini.keys(section))
            (void)ini.value(section, key);
    }
    // Written and read again, the file reads the same.
    const QString text = ini.text();
    IniFile again;
    again.setText(text);
    FUZZ_CHECK(again.text() == text);

    // A value the program sets (one line, any characters) reads back from
    // the saved file as it was set.
    QString value = Fuzz::text(data, size);
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!Fuzz::typeable(value))
        return 0;
    ini.setValue(QStringLiteral("Fuzz Section"), QStringLiteral("Value"), value);
    // The bytes save() writes, read as load() reads them.
    IniFile saved;
    saved.setText(CodePage::decodeFileText(CodePage::encodeFileText(ini.text())));
    if (saved.value(QStringLiteral("Fuzz Section"), QStringLiteral("Value")) != value) {
        std::fprintf(stderr, "set: [%s]\nread back: [%s]\n", qPrintable(value),
                     qPrintable(saved.value(QStringLiteral("Fuzz Section"), QStringLiteral("Value"))));
        std::abort();
    }
    return 0;
}
