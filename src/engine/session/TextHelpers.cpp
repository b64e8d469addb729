// Small text helpers of the session services: table references, list
// splitting, prefix lookup, file sizes and SQL string literals.
#include "ZelUtil.h"

#include "db/DbError.h"

#include <QFile>

BdeTableName ParseBDETableName(const QString& name)
{
    if (name.isEmpty())
        throw DbError(QStringLiteral("Missing table name for \"ParseBDETableName\" function."));
    QString rest = name;
    if (rest.startsWith(u':'))
        rest.remove(0, 1);
    BdeTableName result;
    const qsizetype colon = rest.indexOf(u':');
    if (colon >= 0) {
        result.alias = rest.left(colon);
        result.table = rest.mid(colon + 1, 255);
    } else {
        result.table = rest;
    }
    return result;
}

QString SplitFirst(QString& text, const QString& separator)
{
    // An empty separator occurs nowhere; otherwise a caller splitting until
    // the text is empty would never get there.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    QString head;
    if (at < 0) {
        head = text.trimmed();
        text.clear();
    } else {
        head = text.left(at).trimmed();
        text = text.mid(at + separator.size()).trimmed();
    }
    return head;
}

int BestPrefixMatch(const QStringList& list, const QString& key)
{
    const QString k = key.toUpper();
    int best = 0;
    qsizetype bestLength = 0;
    for (int i = 0; i < list.size(); ++i) {
        const QString item = list.at(i).toUpper();
        const qsizetype limit = qMin(item.size(), k.size());
        qsizetype n = 0;
        while (n < limit && item.at(n) == k.at(n))
            ++n;
        // Strictly longer only, so the first of equally good items wins.
        if (n > bestLength) {
            bestLength = n;
            best = i;
        }
    }
    return best;
}

qint64 FileSizeOf(const QString& fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

QString QuotedSql(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("''"));
    return u'\'' + quoted + u'\'';
}
