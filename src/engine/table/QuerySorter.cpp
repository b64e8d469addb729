/*
 * Keeps a table window's sort list as one comma-separated string. Add first drops the field's
 * earlier entry through Remove, then puts the name at the front or at the end. IndexFieldNames
 * hands out the same list with semicolons in place of commas.
 */
#include "QuerySorter.h"

namespace {

// Cuts one trailing " ASC" or " DESC", matched case-sensitively, so "NAME DESC" gives "NAME".
QString bareName(const QString& name)
{
    for (const QLatin1String suffix : {QLatin1String(" ASC"), QLatin1String(" DESC")})
        if (name.endsWith(suffix))
            return name.left(name.size() - suffix.size());
    return name;
}

}

QString TQuerySorter::Add(const QString& name, bool inFront)
{
    if (name.isEmpty())
        return list_;
    Remove(name);
    if (list_.isEmpty())
        list_ = name;
    else if (inFront)
        list_ = name + ',' + list_;
    else
        list_ += ',' + name;
    return list_;
}

void TQuerySorter::Remove(const QString& name)
{
    const QString bare = bareName(name);
    if (bare.isEmpty() || list_.isEmpty())
        return;
    // Walk the entries by their separators: a plain substring search would
    // take "ME" out of "NAME".
    qsizetype start = 0;
    while (start <= list_.size()) {
        qsizetype end = list_.indexOf(',', start);
        if (end < 0)
            end = list_.size();
        // Example: removing "B" from "A,B,C" matches at start 2, end 3 and removes two characters,
        // leaving "A,C". Removing "B" from "A,B" matches the last entry and takes the comma before
        // it, leaving "A".
        if (QStringView(list_).mid(start, end - start) == bare) {
            if (end < list_.size())
                list_.remove(start, end - start + 1);      // with the following ","
            else if (start > 0)
                list_.remove(start - 1, end - start + 1);  // the last: with the preceding ","
            else
                list_.clear();
            return;
        }
        start = end + 1;
    }
}

QString TQuerySorter::IndexFieldNames() const
{
    QString names = list_;
    names.replace(',', ';');
    return names;
}
