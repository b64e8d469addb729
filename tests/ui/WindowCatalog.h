#pragma once
// Every window class of the program, each made the way it can be made
// without a screen or a database: the translation tests walk them all, and
// the key list tool captures their own texts. A window added to the program
// is added here, or its texts are never checked.
#include "app/AboutUnit.h"
#include "app/AliasManagerUnit.h"
#include "app/QuarloUnit.h"
#include "app/SelectDbUnit.h"
#include "db/Alias.h"
#include "db/Connection.h"
#include "editor/EditorPropertiesDlg.h"
#include "editor/SqlEditor.h"
#include "export/ExportSetupUnit.h"
#include "import/ImportErrUnit1.h"
#include "import/ImportUnit.h"
#include "import/TableMoveUnit.h"
#include "lang/LangUnit.h"
#include "inspector/ObjectInspector.h"
#include "lang/LangFormUnit.h"
#include "lang/LexUnit.h"
#include "query/FindDlg.h"
#include "query/SqlQueryUnit.h"
#include "scripts/RunScripFilesUnit.h"
#include "scripts/ScriptListUnit.h"
#include "session/LoginUnit.h"
#include "session/MsgListUnit.h"
#include "session/MsgModalListUnit.h"
#include "session/ProgressUnit.h"
#include "structure/DDLUnit.h"
#include "structure/SQLScriptUnit.h"
#include "structure/ShowCyrTextUnit.h"
#include "table/DbTableUnit.h"
#include "table/EditMemoUnit.h"
#include "table/SynhroFieldUnit.h"

#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct WindowMaker {
    QString className;
    std::function<std::unique_ptr<QWidget>()> make;
};

// What the windows are made with: an open connection (the table windows
// list its tables) and an editor for the editor's settings box.
class WindowCatalog {
public:
    explicit WindowCatalog(Connection* database) : database_(database), editor_(std::make_unique<TSqlEditor>()) {}

    QList<WindowMaker> windows()
    {
        Connection* db = database_;
        TSqlEditor* editor = editor_.get();
        QWidget* anyWindow = editor;
        return {
            {"TQuarloForm", [] { return std::make_unique<TQuarloForm>(); }},
            {"TAboutBox", [] { return std::make_unique<TAboutBox>(); }},
            {"TSelectDbForm", [] { return std::make_unique<TSelectDbForm>(); }},
            {"TAliasManagerForm", [] { return std::make_unique<TAliasManagerForm>(); }},
            {"TAliasEditForm", [] { return std::make_unique<TAliasEditForm>(AliasDef{}, QString()); }},
            {"TLoginForm", [] { return std::make_unique<TLoginForm>(QStringLiteral("DEMO")); }},
            {"TMsgListForm", [] { return std::make_unique<TMsgListForm>(); }},
            {"TMsgModalListForm", [] { return std::make_unique<TMsgModalListForm>(); }},
            {"TProgressForm", [] { return std::make_unique<TProgressForm>(); }},
            {"TDbTableForm", [db] { return std::make_unique<TDbTableForm>(db); }},
            {"TEditMemoForm", [] { return std::make_unique<TEditMemoForm>(); }},
            {"TSynhroFieldForm", [db] { return std::make_unique<TSynhroFieldForm>(db); }},
            {"TSqlQueryForm", [] { return std::make_unique<TSqlQueryForm>(); }},
            {"TEdFindDlg", [] { return std::make_unique<TEdFindDlg>(); }},
            {"TEditorPropertiesDlg", [editor] { return std::make_unique<TEditorPropertiesDlg>(editor); }},
            {"TExportSetupForm", [] { return std::make_unique<TExportSetupForm>(); }},
            {"TTableMoveForm", [db] { return std::make_unique<TTableMoveForm>(db); }},
            {"TImportForm", [] { return std::make_unique<TImportForm>(); }},
            {"TImportErrForm1", [] { return std::make_unique<TImportErrForm1>(); }},
            {"TRunScripFilesForm", [] { return std::make_unique<TRunScripFilesForm>(); }},
            {"TScriptListForm", [this] { return std::unique_ptr<QWidget>(TScriptListForm::Create(main())); }},
            {"TDDLForm", [db] { return std::make_unique<TDDLForm>(db); }},
            {"TSQLScriptForm", [db] { return std::make_unique<TSQLScriptForm>(db); }},
            {"TShowCyrTextForm", [] { return std::make_unique<TShowCyrTextForm>(); }},
            {"TLangForm", [anyWindow] { return std::make_unique<TLangForm>(anyWindow, QStringLiteral("SqlEditor")); }},
            {"TLexForm", [] { return std::make_unique<TLexForm>(); }},
            {"TObjectInspectorForm", [] { return std::make_unique<TObjectInspectorForm>(); }},
        };
    }

private:
    // The main window a script list belongs to, made when first needed.
    TQuarloForm* main()
    {
        if (!main_)
            main_ = std::make_unique<TQuarloForm>();
        return main_.get();
    }

    Connection* database_;
    std::unique_ptr<TQuarloForm> main_;
    std::unique_ptr<TSqlEditor> editor_;
};

// Whether a captured key=value line of a window is one its language sections
// must translate: a caption, text, item or title holding a letter, or a hint
// that is not empty. Symbols ("...", ">>") stay as they are in every
// language.
inline bool NeedsTranslation(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString key = line.left(eq);
    if (key.compare(QLatin1String("Font.Name"), Qt::CaseInsensitive) == 0)
        return false;
    const QString value = line.mid(eq + 1);
    for (const QChar c : value)
        if (c.isLetter())
            return true;
    return false;
}

// Controls whose text is a value (a file's path, a font, a colour), not a
// caption: no language file translates them and the key list keeps their
// keys with an empty text, so it does not change with the machine.
inline bool IsDataText(const QString& section, const QString& key)
{
    static const QStringList data{
        QStringLiteral("AliasManagerForm.lbDetails"),   QStringLiteral("EditorPropertiesDlg.btFont"),
        QStringLiteral("EditorPropertiesDlg.btColour0"), QStringLiteral("EditorPropertiesDlg.btColour1"),
        QStringLiteral("EditorPropertiesDlg.btColour2"), QStringLiteral("EditorPropertiesDlg.btColour3"),
        QStringLiteral("EditorPropertiesDlg.btColour4"), QStringLiteral("EditorPropertiesDlg.btColour5"),
    };
    return data.contains(section + QLatin1Char('.') + key);
}

// A captured line as the key list holds it.
inline QString KeyListLine(const QString& section, const QString& line)
{
    const QString key = line.left(line.indexOf(QLatin1Char('=')));
    return IsDataText(section, key) ? key + QLatin1Char('=') : line;
}

// Capture mode as Ctrl and Shift at start-up switch it on, with a language
// file that translates nothing but names a character set: every window is
// then walked at its creation and its own texts are kept.
inline void StartCaptureLanguage()
{
    QFile f(LanguageFileName(QStringLiteral("Capture")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write("[Global]\r\nFont.Charset=0\r\n");
    f.close();
    StartLanguage(QStringLiteral("Capture"), true);
}

// Makes every window of the catalog once, in capture mode, and returns the
// names of the captured windows in a fixed order: each window's own name,
// then the windows it made itself, sorted.
inline QStringList CaptureAllWindows(Connection* database)
{
    StartCaptureLanguage();
    QStringList order;
    WindowCatalog catalog(database);
    for (const WindowMaker& w : catalog.windows()) {
        const QStringList before = Lang().Originals.keys();
        std::unique_ptr<QWidget> window = w.make();
        QStringList made;
        for (const QString& name : Lang().Originals.keys())
            if (!before.contains(name) && !order.contains(name) && name != window->objectName())
                made << name;
        made.sort();
        if (Lang().Originals.contains(window->objectName()) && !order.contains(window->objectName()))
            order << window->objectName();
        order << made;
    }
    return order;
}
