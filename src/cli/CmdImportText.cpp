#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "import/ImportTextFile.h"
#include "lang/LangUnit.h"
#include "text/Escapes.h"

// Imports a delimited text file into a table of the alias through the text
// import of the Import Data window. The table comes from --into, or from the
// file's directive line; without either the rows go to ImportData. Exit 1
// when the import failed or the file held no data.
int runImportText(CliContext& context, const CommandArgs& args)
{
    const QString file = context.absolutePath(args.value(1));
    TextImportSettings settings;
    settings.groupLayout = args.flag(QStringLiteral("--group-layout"));
    settings.groupDelimiter = args.option(QStringLiteral("--group-delimiter"));
    settings.inTransaction = !args.flag(QStringLiteral("--no-transaction"));
    context.connect(args.value(0));
    // The import's boxes and progress carry the caption of the Import Data
    // window, as the language file gives it.
    QString caption = Escapes::decode(Lang().File.value(QStringLiteral("TableMoveForm"), QStringLiteral("TableMoveForm")));
    if (caption.trimmed().isEmpty())
        caption = QStringLiteral("Import Data");
    const TextImportResult r = ImportText(caption, file,
                                          args.option(QStringLiteral("--into"), QStringLiteral("ImportData")),
                                          settings);
    Console::outLine(QStringLiteral("%1 imported, %2 rejected").arg(r.imported).arg(r.rejected));
    return r.failure.isEmpty() ? 0 : 1;
}
