#pragma once
#include <Qsci/qsciabstractapis.h>

#include <QObject>
#include <QPointer>

class CompletionCatalog;
class TSqlEditor;
struct CompletionList;

// Completion for an SQL editor: Ctrl+Space, and typing "." after a name,
// offer the table names and keywords, the columns of the tables the
// statement names, or after "x." the columns of the table (or alias) x,
// read through the catalog of the editor's database (once per connection).
// It is the editor lexer's API source too, so QScintilla's own completion
// calls offer the same names.
class TSqlCompletionApis : public QsciAbstractAPIs {
    Q_OBJECT
public:
    // Attaches completion to the editor, for the connection of that
    // database name (looked up at each request, so a re-connect is seen).
    static TSqlCompletionApis* Attach(TSqlEditor* editor, const QString& databaseName);
    static TSqlCompletionApis* Of(TSqlEditor* editor);

    void SetDatabaseName(const QString& databaseName) { databaseName_ = databaseName; }
    QString DatabaseName() const { return databaseName_; }

    // What fits at the editor's caret.
    CompletionList Candidates() const;
    // Shows them as the editor's completion list; false when none fit.
    bool Show();

    void updateAutoCompletionList(const QStringList& context, QStringList& list) override;
    QStringList callTips(const QStringList& context, int commas, QsciScintilla::CallTipsStyle style,
                         QList<int>& shifts) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSqlCompletionApis(TSqlEditor* editor, const QString& databaseName);
    CompletionCatalog* catalog() const;
    void charAdded(int ch);
    void selected(const char* selection, int position);

    TSqlEditor* editor_;
    QString databaseName_;
};
