/*
 * Converts segment times in seconds to four display parts or texts and back. It checks a typed
 * start or end against the other end and the file's duration, and moves a time by a fixed step
 * within bounds. The check functions return a Checked value whose accepted flag, times and message
 * keys the caller acts on. emptyRangeMessage picks the words for a range that the checks left
 * empty.
 */
#include "SegmentTimes.h"

#include "ResourceBundle.h"

#include <algorithm>
#include <cmath>

SegmentTimes::Parts SegmentTimes::split(float t) {
    return ShownTime::split(double(t));
}

std::array<QString, 4> SegmentTimes::fieldTexts(float t) {
    const Parts p = split(t);
    // A negative part prints as 00. %02lld only pads, so 100 hours or more keeps every digit.
    auto two = [](long long v) { return QString::asprintf("%02lld", std::max(0LL, v)); };
    return {two(p.hours), two(p.minutes), two(p.seconds), two(p.hundredths)};
}

float SegmentTimes::read(long long hours, long long minutes, long long seconds, long long hundredths) {
    // Sums in long long before one conversion, so carries need no normalising: 1 h, 75 min, 0 s
    // and 50 hundredths gives 3600 + 4500 = 8100, plus 0.5, which is 8100.5.
    const double whole = double(hours * 3600 + minutes * 60 + seconds);
    return float(whole + double(hundredths) / 100.0);
}

SegmentTimes::Checked SegmentTimes::checkStart(float start, float end, float duration) {
    Checked c;
    c.start = start;
    c.end = end;
    // The refused result still holds the typed start. accepted = false tells the caller to store
    // nothing.
    if (start < 0) {
        c.accepted = false;
        c.messageKeys << QStringLiteral("showmessageTime4");
        return c;
    }
    // The duration picks the key. Start 130, end 100, duration 120 gives EasyCutStartPastFileEnd
    // and a start of 100.
    if (start > end) {
        c.messageKeys << (start > duration ? QStringLiteral("EasyCutStartPastFileEnd")
                                           : QStringLiteral("showmessageTime1"));
        c.start = std::max(0.0f, end);
    }
    return c;
}

SegmentTimes::Checked SegmentTimes::checkEnd(float start, float end, float duration) {
    Checked c;
    c.start = start;
    c.end = end;
    // The end is clamped first, so the start comparison below sees the clamped end.
    if (end > duration) {
        c.messageKeys << QStringLiteral("showmessageTime2");
        c.end = duration;
    }
    // Start 130, end 150, duration 120 adds both keys and gives end = min(130, 120) = 120.
    if (start > end) {
        c.messageKeys << QStringLiteral("showmessageTime3");
        c.end = std::min(start, duration);
    }
    // The final clamps pull a start lying past a shorter duration down to the end: in the case
    // above, start 130 becomes 120.
    c.end = std::max(0.0f, c.end);
    c.start = std::min(std::max(0.0f, c.start), c.end);
    return c;
}

QString SegmentTimes::emptyRangeMessage(float start, float end, float duration) {
    // Compares the start with the duration rather than the end, so a start brought back to the
    // file's end takes the past-the-file words.
    if (holdsNothing(start, duration))
        return ResourceBundle::localizedStringForKey(QStringLiteral("EasyCutRangePastFileEnd"))
            .arg(ShownTime::text(start), ShownTime::text(end), ShownTime::text(duration));
    return ResourceBundle::localizedStringForKey(QStringLiteral("EasyCutEmptyRange"))
        .arg(ShownTime::text(start), ShownTime::text(end));
}

float SegmentTimes::nudge(double from, bool forward, double low, double high) {
    const double moved = forward ? from + kNudgeStep : from - kNudgeStep;
    // The moved value is clamped in double and only then narrowed: stepping back from 5.0 with low
    // = 5.0 stays at 5.0.
    return float(std::min(std::max(moved, low), high));
}
