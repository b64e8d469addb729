// Signed form-text files: the signature check over the file's lines, and
// the component description read, written and read again.
#include "FuzzSupport.h"
#include "db/DbError.h"
#include "lang/FormText.h"
#include "lang/Signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    QList<QByteArray> lines = Signature::SplitLines(bytes);
    (void)Signature::Verify(lines);
    Signature::Sign(lines);
    FUZZ_CHECK(Signature::Verify(lines));

    const QString text = CodePage::decodeFileText(bytes);
    QStringList textLines = CodePage::splitLines(text);
    (void)FormText::WithHeader(textLines, QStringLiteral("btOk"), QStringLiteral("QPushButton"));

    FormText::Object object;
    try {
        object = FormText::Parse(text);
    } catch (const DbError&) {
        return 0;
    }
    // What the writer makes of a description reads back as the same
    // description: written again it gives the same text.
    const QString written = FormText::Write(object);
    FormText::Object again;
    try {
        again = FormText::Parse(written);
    } catch (const DbError& e) {
        std::fprintf(stderr, "written text does not read back: %s\n%s\n", e.what(), qPrintable(written));
        std::abort();
    }
    FUZZ_CHECK(FormText::Write(again) == written);
    return 0;
}
