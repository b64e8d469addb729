/*
 * Looks up a value in a list in three passes, each more tolerant, and returns the first pass that
 * finds an entry. TolerantList builds the three forms of every entry once. indexOf builds the same
 * forms of the value step by step, and only when the previous pass failed.
 */
#include "Matching.h"

namespace {

QString plainForm(const QString& s) { return s.trimmed().toUpper(); }

QString blankForm(const QString& plain)
{
    QString s = plain;
    s.replace(QLatin1Char('-'), QLatin1Char(' '));
    return s;
}

bool isPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u' ' && u <= u'/') || (u >= u':' && u <= u'?') || (u >= u'[' && u <= u'^')
        || (u >= u'{' && u <= u'~');
}

QString bareForm(const QString& blanks)
{
    QString s;
    s.reserve(blanks.size());
    for (QChar c : blanks)
        if (!isPunctuation(c))
            s += c;
    return s;
}

}

TolerantList::TolerantList(const QStringList& entries)
{
    for (const QString& e : entries) {
        // The entry is compared as it stands (only the value is trimmed).
        const QString plain = e.toUpper();
        const QString blanks = blankForm(plain);
        plain_ << plain;
        blanks_ << blanks;
        bare_ << bareForm(blanks);
    }
}

int TolerantList::indexOf(const QString& value) const
{
    const QString plain = plainForm(value);
    // Example: entry "E MAIL" and value " e-mail": pass one compares "E-MAIL" and fails, and pass
    // two matches "E MAIL".
    int i = int(plain_.indexOf(plain));
    if (i >= 0)
        return i;
    const QString blanks = blankForm(plain);
    i = int(blanks_.indexOf(blanks));
    if (i >= 0)
        return i;
    return int(bare_.indexOf(bareForm(blanks)));
}

// Builds the three forms of the whole list on every call, so repeated lookups against one list
// should keep a TolerantList.
int MatchInList(const QString& value, const QStringList& list) { return TolerantList(list).indexOf(value); }
