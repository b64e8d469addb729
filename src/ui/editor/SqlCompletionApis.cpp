/*
 * Offers SQL completion in a TSqlEditor. The object is a child of the editor's lexer, which is how
 * Of finds it and Attach reuses it. Ctrl+Space, seen by the event filter, and a typed "." both
 * call Show. Show asks Completions for candidates from the editor's text, caret and the catalog
 * named by databaseName_, then opens Scintilla's list. When a name is picked, selected may replace
 * it with its quoted form. QScintilla's own completion requests go through
 * updateAutoCompletionList to the same candidates.
 */
#include "SqlCompletionApis.h"

#include "SqlEditor.h"

#include "query/SqlCompletion.h"

#include <Qsci/qscilexersql.h>

#include <QKeyEvent>

namespace {
using ulong_t = unsigned long;
// Names may hold blanks, so the list is cut at line feeds; '?' may be in a
// name too, so the type separator is a character no name holds.
constexpr char ListSeparator = '\n';
// The record separator control character, used between a name and its type marker.
constexpr char TypeSeparator = '\x1e';
}

// The lexer is the parent; the editor's key presses, added characters and list choices are routed
// here.
TSqlCompletionApis::TSqlCompletionApis(TSqlEditor* editor, const QString& databaseName)
    : QsciAbstractAPIs(editor->Lexer()), editor_(editor), databaseName_(databaseName)
{
    setObjectName(QStringLiteral("SqlCompletion"));
    editor->installEventFilter(this);
    connect(editor, &QsciScintillaBase::SCN_CHARADDED, this, &TSqlCompletionApis::charAdded);
    connect(editor, qOverload<const char*, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            &TSqlCompletionApis::selected);
    // Case-insensitive matching, and Scintilla sorts the list itself, so the candidates need not
    // arrive sorted.
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1L);
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, long(QsciScintillaBase::SC_ORDER_PERFORMSORT));
}

TSqlCompletionApis* TSqlCompletionApis::Attach(TSqlEditor* editor, const QString& databaseName)
{
    if (TSqlCompletionApis* existing = Of(editor)) {
        existing->SetDatabaseName(databaseName);
        return existing;
    }
    return new TSqlCompletionApis(editor, databaseName);
}

TSqlCompletionApis* TSqlCompletionApis::Of(TSqlEditor* editor)
{
    // Only direct children of the editor's lexer count, so one lexer has at most one completion
    // object.
    return editor ? editor->Lexer()->findChild<TSqlCompletionApis*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Looked up by name at each call, so a catalog replaced after a reconnect is used; it may be null.
CompletionCatalog* TSqlCompletionApis::catalog() const { return CompletionCatalog::forDatabase(databaseName_); }

CompletionList TSqlCompletionApis::Candidates() const
{
    return Completions(editor_->text(), editor_->CaretPos(), catalog());
}

bool TSqlCompletionApis::Show()
{
    const CompletionList list = Candidates();
    // With no candidates, a list still showing is closed.
    if (list.items.isEmpty()) {
        editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
        return false;
    }
    const QByteArray bytes = list.items.join(QChar::fromLatin1(ListSeparator)).toUtf8();
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, long(ListSeparator));
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSETTYPESEPARATOR, long(TypeSeparator));
    // The typed length is in UTF-8 bytes because Scintilla counts bytes: typed "ord" gives 3, "ä"
    // gives 2.
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, ulong_t(list.typed.toUtf8().size()), bytes.constData());
    return true;
}

void TSqlCompletionApis::updateAutoCompletionList(const QStringList& context, QStringList& list)
{
    // The context is ignored; the candidates come from the whole text and the caret.
    Q_UNUSED(context)
    list = Candidates().items;
}

QStringList TSqlCompletionApis::callTips(const QStringList&, int, QsciScintilla::CallTipsStyle, QList<int>&)
{
    // No call tips are offered.
    return {};
}

bool TSqlCompletionApis::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl with no other modifier; the event is consumed, so no space is typed.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier) {
            Show();
            return true;
        }
    }
    return QsciAbstractAPIs::eventFilter(watched, event);
}

void TSqlCompletionApis::charAdded(int ch)
{
    // A dot opens the list at once, for the columns of the name before it.
    if (ch == '.')
        Show();
}

// A name that must be quoted on the server (blanks, odd characters) is
// listed as it reads and written quoted when chosen.
void TSqlCompletionApis::selected(const char* selection, int position)
{
    const QString name = QString::fromUtf8(selection);
    // Keywords are inserted as listed, never quoted.
    if (SqlKeywords().contains(name))
        return;
    CompletionCatalog* c = catalog();
    const QString text = c ? c->quoted(name) : name;
    // When quoting changes nothing, Scintilla's own insertion is kept.
    if (text == name)
        return;
    // Cancels the list so Scintilla does not insert the plain name, then replaces the typed part,
    // from the byte position where the word starts up to the caret, with the quoted name.
    editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
    const long caret = editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const QByteArray bytes = text.toUtf8();
    editor_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, ulong_t(position), caret);
    editor_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, ulong_t(bytes.size()), bytes.constData());
    // The caret ends after the inserted text; position and size are both in bytes.
    editor_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, ulong_t(position + bytes.size()));
}
