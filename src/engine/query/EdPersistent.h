#pragma once
#include <QString>
#include <QStringList>

// A query window's copy of the small settings file "EdData.dat" in the
// program folder, and the search it remembers.
//
// The file is a sequence of sections: a header line "[name]", then its
// entries, one non-empty line each, up to an empty line or the end of the
// file. Only "[FindHistory]" is in use: the last search texts, newest
// first. Each window reads the file when it is created and writes its own
// copy back whole.
class TEdPersistent {
public:
    // The file in the program folder; read when it exists, else created
    // empty at once.
    TEdPersistent();
    explicit TEdPersistent(const QString& fileName);

    QString FileName() const { return fileName_; }
    // The file's lines as this copy holds them.
    const QStringList& Lines() const { return lines_; }

    // The entries of a section, at most `limit` (empty when the section is
    // missing). Also kept in Section().
    QStringList ReadSection(const QString& name, int limit = 20);
    const QStringList& Section() const { return section_; }
    // Replaces a section: it moves to the end of the file, holding the
    // non-empty strings among the first `limit` positions of the list, and
    // the file is saved.
    void WriteSection(const QString& name, const QStringList& strings, int limit = 20);
    // Writes the lines to the file; false when it could not be written.
    bool Save() const;

    // The last search of the window: text and option set.
    QString SearchText() const { return searchText_; }
    void SetSearchText(const QString& text) { searchText_ = text; }
    quint16 SearchOptions() const { return searchOptions_; }
    void SetSearchOptions(quint16 options) { searchOptions_ = options; }

private:
    void load();
    int headerIndex(const QString& name) const;

    QString fileName_;
    QStringList lines_;
    QStringList section_;
    QString searchText_;
    quint16 searchOptions_ = 0;
    // False when the file exists but could not be read: writing this copy
    // back would then replace contents it never saw.
    bool writable_ = true;
};
