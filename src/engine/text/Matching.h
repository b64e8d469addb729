#pragma once
#include <QString>
#include <QStringList>

// Tolerant lookup of a value in a list of valid values (a header's column
// names, a file of valid codes): the position of the first matching entry,
// or -1. Three passes over the whole list, the first that finds one decides:
//   1. the value trimmed equals the entry, letter case ignored (Cyrillic too);
//   2. as 1, with every "-" read as a blank in both;
//   3. as 2, with blanks and punctuation (blank to "/", ":" to "?", "[" to
//      "^", "{" to "~") removed from both.
int MatchInList(const QString& value, const QStringList& list);

// A list prepared once for many lookups (an import maps every field of a
// table against the same header): the three forms of each entry are made
// when the list is set, not on every lookup.
class TolerantList {
public:
    TolerantList() = default;
    explicit TolerantList(const QStringList& entries);
    int indexOf(const QString& value) const;
    qsizetype size() const { return plain_.size(); }

private:
    QStringList plain_;
    QStringList blanks_;
    QStringList bare_;
};
