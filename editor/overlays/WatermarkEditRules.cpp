#include "WatermarkEditRules.h"

#include "ShownTime.h"

#include <algorithm>
#include <cmath>

WatermarkEditRules::Parts WatermarkEditRules::parts(float t) {
    // Rounded as every other time field: a time typed as 1.15 lies just below it in single precision.
    const ShownTime::Parts shown = ShownTime::split(double(t));
    Parts p;
    p.hours = int(std::min<long long>(shown.hours, 1000000));
    p.minutes = int(shown.minutes);
    p.seconds = int(shown.seconds);
    p.hundredths = int(shown.hundredths);
    return p;
}

float WatermarkEditRules::seconds(const Parts& p) {
    return static_cast<float>(p.hours * 3600.0 + p.minutes * 60.0 + p.seconds + p.hundredths / 100.0);
}

float WatermarkEditRules::value(const WaterParam& w, Time which) {
    switch (which) {
    case Time::Start:
        return w.startTime();
    case Time::Duration:
        return w.duration();
    case Time::ClipStart:
        return w.fileStartTime();
    case Time::ClipEnd:
        return w.fileEndTime();
    }
    return 0;
}

QString WatermarkEditRules::applyTime(WaterParam& w, Time which, float t, double D) {
    if (t < 0)
        return QStringLiteral("watermarkTimeNegative");
    switch (which) {
    case Time::Start:
        if (t > D)
            return QStringLiteral("watermarkStartBeyondVideo");
        if (t > D - w.duration())
            w.setDuration(static_cast<float>(D - t));
        w.setStartTime(t);
        return {};
    case Time::Duration:
        if (t > D - w.startTime())
            return QStringLiteral("watermarkDurationBeyondVideo");
        w.setDuration(t);
        return {};
    case Time::ClipStart:
        if (t > w.fileDuration())
            return QStringLiteral("watermarkClipBeyondFile");
        if (t >= w.fileEndTime())
            return QStringLiteral("watermarkClipStartAfterEnd");
        w.setFileStartTime(t);
        return {};
    case Time::ClipEnd:
        if (t > w.fileDuration())
            return QStringLiteral("watermarkClipBeyondFile");
        if (t <= w.fileStartTime())
            return QStringLiteral("watermarkClipEndBeforeStart");
        w.setFileEndTime(t);
        return {};
    }
    return {};
}

ViewRect WatermarkEditRules::sized(const ViewRect& box, bool width, double v, const ViewSize& overlay, double aspect) {
    ViewRect r = box;
    if (aspect > 0) {
        // Both sides follow the one typed; a box too big for the picture is made smaller as a whole.
        r.width = std::min({width ? v : v * aspect, overlay.width, overlay.height * aspect});
        r.height = r.width / aspect;
    } else if (width) {
        r.width = std::min(overlay.width, v);
    } else {
        r.height = std::min(overlay.height, v);
    }
    // A box reaching past the picture's right or top side is moved back in, never past its left or bottom side.
    r.x = std::max(0.0, std::min(overlay.width - r.width, r.x));
    r.y = std::max(0.0, std::min(overlay.height - r.height, r.y));
    return r;
}

QString WatermarkEditRules::checkAlph(double alph) {
    if (!(alph >= 0 && alph <= 100))
        return QStringLiteral("watermarkAlphOutOfRange");
    return {};
}
