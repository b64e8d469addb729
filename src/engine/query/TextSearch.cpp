/*
 * Finds text in an editor's contents. SearchText settles the caret, using the whole text without
 * esoFromCaret and clamping it to the text. It then hands off to a plain or a regular-expression
 * search, and each steps through candidate occurrences until one passes the whole-word test.
 * FindInTarget drives this for a SearchTarget. It first steps past a selection that already equals
 * the text, then searches from the caret, and either selects the hit or shows a not-found box.
 */
#include "TextSearch.h"

#include "session/Prompter.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"

#include <QRegularExpression>

namespace {

bool isWordChar(const QString& text, int i)
{
    // Positions outside the text are no word characters, so the start and end of the text count as
    // word boundaries.
    if (i < 0 || i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c.isLetterOrNumber() || c == u'_';
}

bool wholeWord(const QString& text, int start, int end)
{
    return !isWordChar(text, start - 1) && !isWordChar(text, end);
}

SearchHit hit(int start, int end) { return SearchHit{true, start, end}; }

SearchHit searchPlain(const QString& text, const QString& what, quint16 options, int caret)
{
    const Qt::CaseSensitivity cs = (options & esoCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool words = options & esoWholeWords;
    const int len = int(what.size());
    if (options & esoBackwards) {
        // The last occurrence that ends at or before the caret.
        int from = caret - len;
        while (from >= 0) {
            const int at = int(text.lastIndexOf(what, from, cs));
            if (at < 0)
                break;
            if (!words || wholeWord(text, at, at + len))
                return hit(at, at + len);
            from = at - 1;
        }
        return {};
    }
    int from = caret;
    while (from <= text.size()) {
        const int at = int(text.indexOf(what, from, cs));
        if (at < 0)
            break;
        if (!words || wholeWord(text, at, at + len))
            return hit(at, at + len);
        // Advancing by one rather than by len lets overlapping occurrences be tried when one fails
        // the whole-word test.
        from = at + 1;
    }
    return {};
}

SearchHit searchRegExp(const QString& text, const QString& what, quint16 options, int caret)
{
    // MultilineOption makes "^" and "$" match at each line's start and end, not only at the ends
    // of the text.
    QRegularExpression::PatternOptions po = QRegularExpression::MultilineOption;
    if (!(options & esoCaseSensitive))
        po |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression re(what, po);
    if (!re.isValid())
        return {};
    const bool words = options & esoWholeWords;
    if (options & esoBackwards) {
        // The last match that ends at or before the caret, among the
        // matches forward searches would step through: each one starts
        // where the one before it ended.
        SearchHit best;
        int from = 0;
        while (from <= caret) {
            const QRegularExpressionMatch m = re.match(text, from);
            if (!m.hasMatch())
                break;
            const int s = int(m.capturedStart());
            const int e = int(m.capturedEnd());
            if (s >= caret)
                break;
            // Only a non-empty match that ends at or before the caret is kept, and the scan goes
            // on from its end. An empty match, one running past the caret or one failing the
            // whole-word test is retried one character later.
            if (e <= caret && e > s && (!words || wholeWord(text, s, e))) {
                best = hit(s, e);
                from = e;
            } else {
                from = s + 1;
            }
        }
        return best;
    }
    int from = caret;
    while (from <= text.size()) {
        const QRegularExpressionMatch m = re.match(text, from);
        if (!m.hasMatch())
            break;
        const int s = int(m.capturedStart());
        const int e = int(m.capturedEnd());
        // An empty match or a failed whole-word test moves the start one past the match start, so
        // the search cannot stall at one place.
        if (e > s && (!words || wholeWord(text, s, e)))
            return hit(s, e);
        from = s + 1;
    }
    return {};
}

}

SearchHit SearchText(const QString& text, const QString& what, quint16 options, int caret)
{
    if (what.isEmpty())
        return {};
    if (!(options & esoFromCaret))
        caret = (options & esoBackwards) ? int(text.size()) : 0;
    caret = qBound(0, caret, int(text.size()));
    return (options & esoRegExp) ? searchRegExp(text, what, options, caret)
                                 : searchPlain(text, what, options, caret);
}

QString NotFoundMessage(const QString& what)
{
    return FormatMsg(Msg(Msgs::NotFound), {what});
}

bool FindInTarget(SearchTarget& target, const QString& what, quint16 options)
{
    const bool backwards = options & esoBackwards;
    if (!(options & esoRegExp)) {
        const Qt::CaseSensitivity cs = (options & esoCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const QString selected = target.selectedText();
        if (!selected.isEmpty() && selected.compare(what, cs) == 0) {
            // One character into the selection: a forward search then starts
            // past the occurrence's start. A backward search needs the caret
            // at the start itself, or a one-character text would be found
            // where it stands, again and again.
            const int start = target.selectionStart();
            target.setCaret(backwards ? start : start + 1);
        }
    }
    const SearchHit found = SearchText(target.text(), what, options | esoFromCaret, target.caret());
    if (!found.found) {
        // The plain box of the program: its title as caption, OK, no icon.
        MessageBox(NotFoundMessage(what), QStringLiteral("Quarlo"), Mb::Ok);
        return false;
    }
    // For a plain search this equals found.end, since the occurrence has the length of what; a
    // regular-expression match has its own length.
    const int end = (options & esoRegExp) ? found.end : found.start + int(what.size());
    if (backwards)
        target.select(end, found.start);
    else
        target.select(found.start, end);
    return true;
}
