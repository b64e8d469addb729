#include "ConsoleProgress.h"

#include "Console.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <algorithm>

namespace {
// Redraws at most this often; a repaint per row would cost more than the row.
constexpr qint64 kRedrawMs = 100;

bool placeholder(const QString& text) { return text.isEmpty() || text == QLatin1String("..."); }

QString grouped(qint64 n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}
}

ConsoleProgress::ConsoleProgress(bool terminal) : terminal_(terminal) {}

QString ConsoleProgress::title() const
{
    QString t = placeholder(label_) ? caption_ : label_;
    if (t.isEmpty())
        t = Msg(54); // the progress window's own caption
    if (!placeholder(info_))
        t += QStringLiteral(" (") + info_ + QLatin1Char(')');
    return Console::toConsoleLines(t).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

QString ConsoleProgress::line(const QString& title, qint64 done, qint64 elapsedMs, int maximum)
{
    QString s = title + QStringLiteral(": ") + FormatMsg(Msg(Msgs::ProgressRows), {grouped(done)});
    if (elapsedMs > 0)
        s += QStringLiteral(", ") + FormatMsg(Msg(Msgs::ProgressRate), {grouped(done * 1000 / elapsedMs)});
    if (maximum > 0) {
        const qint64 percent = std::clamp<qint64>(done * 100 / maximum, 0, 100);
        s += QStringLiteral(", ") + QString::number(percent) + QLatin1Char('%');
    }
    return s;
}

void ConsoleProgress::draw(bool force)
{
    if (!terminal_ || !visible_)
        return;
    const qint64 now = clock_.elapsed();
    if (!force && lastDrawMs_ >= 0 && now - lastDrawMs_ < kRedrawMs)
        return;
    lastDrawMs_ = now;
    const QString text = line(title(), done_, now, maximum_);
    // Blanks wipe what a longer earlier line left behind.
    const int pad = qMax(0, lastWidth_ - int(text.size()));
    lastWidth_ = int(text.size());
    Console::err(QLatin1Char('\r') + text + QString(pad, QLatin1Char(' ')));
}

void ConsoleProgress::setProgress(int value)
{
    done_ = value;
    draw(maximum_ > 0 && value >= maximum_);
}

void ConsoleProgress::show()
{
    visible_ = true;
    done_ = 0;
    clock_.start();
    lastDrawMs_ = -1;
    draw(true);
}

// Clears the line, so what follows on standard error starts on a clean one,
// and forgets the texts and the maximum, as the window resets its labels.
void ConsoleProgress::hide()
{
    if (terminal_ && visible_ && lastWidth_ > 0)
        Console::err(QLatin1Char('\r') + QString(lastWidth_, QLatin1Char(' ')) + QLatin1Char('\r'));
    visible_ = false;
    lastWidth_ = 0;
    caption_.clear();
    label_.clear();
    info_.clear();
    maximum_ = 0;
}
