#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// An INI file held in memory. Unlike QSettings it keeps the order of the
// sections and of the lines inside them, and it reads and writes values as
// they stand: no quoting, no escapes of its own, backslashes untouched.
// Section and key names compare without regard to letter case.
//
// Reading: a trimmed line "[name]" opens a section (a repeated section name
// continues the first one); a line beginning with ';' is a comment, kept for
// writing but invisible to reads; blank lines are dropped; any other line in
// a section is "key=value" split at its first '=' (the key trimmed, the value
// kept as it is) or, without '=', a line of its own that only
// sectionLines() shows. Lines before the first section are dropped, except
// comments.
// Files are read as the system reads text files (Windows-1251, or UTF-8 when
// the bytes are valid UTF-8 with non-ASCII characters) and written as
// Windows-1251 with CR LF line ends (UTF-8 when the text needs it).
class IniFile {
public:
    IniFile() = default;

    // Replaces the contents with the file's; a missing or unreadable file
    // leaves the object empty and returns false.
    bool load(const QString& fileName);
    void setText(const QString& text);
    QString text() const;
    // Writes the whole file; raises DbError naming the file when it fails.
    void save(const QString& fileName) const;
    void clear();

    QStringList sections() const;
    bool sectionExists(const QString& section) const;
    // Keys of the section in file order (lines without '=' left out).
    QStringList keys(const QString& section) const;
    // Every line of the section in file order: "key=value", or the line
    // itself when it has no '='. Comments are left out.
    QStringList sectionLines(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // The value of the first line with that key, else the default.
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;

    // Replaces the value of the first line with that key, else appends a
    // line; the section is created at the end when missing.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes every line with that key; an emptied section stays.
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);
    // Gives a section another name in its place, its lines and comments
    // kept; nothing when there is no such section.
    void renameSection(const QString& section, const QString& newName);
    // Replaces the section's lines by the given ones (parsed as in a file);
    // a new section is put at the end.
    void setSectionLines(const QString& section, const QStringList& lines);

private:
    struct Line {
        QString key;     // the whole line when it has no '=', or a comment
        QString value;
        bool hasValue = false;
        bool comment = false;
        QString text() const;
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };
    static Line parseLine(const QString& line);
    const Section* find(const QString& section) const;
    Section* find(const QString& section);
    Section& findOrAdd(const QString& section);

    QStringList preamble_;   // comments before the first section
    QList<Section> sections_;
};
