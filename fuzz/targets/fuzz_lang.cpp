// A language file as the program reads it at start-up: the INI reading,
// the global font settings, the message table and the messages' places.
#include "FuzzSupport.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // What loading the language file does with its bytes.
    LangData& lang = Lang();
    lang.File.setText(CodePage::decodeFileText(Fuzz::bytes(data, size)));
    LoadGlobalFont();
    LoadMessageTable();
    const QStringList& messages = State().Messages;
    FUZZ_CHECK(messages.size() >= MessageTableSize);
    const QStringList args{QStringLiteral("one"), QStringLiteral("2")};
    for (const QString& m : messages) {
        const QString filled = FormatMsg(m, args);
        // Every place takes at most one argument; nothing else grows.
        FUZZ_CHECK(filled.size() <= m.size() + 3 * args.size() * m.size());
    }
    // The sections and lines the editors show.
    for (const QString& section : lang.File.sections())
        for (const QString& key : lang.File.keys(section))
            (void)lang.File.value(section, key);
    return 0;
}
