#include "ClipRangeWords.h"

#include "ClipTimes.h"
#include "ResourceBundle.h"
#include "ShownTime.h"
#include "SimpleData.h"

namespace {

QString shown(qint64 us) {
    return ShownTime::text(double(us) / 1000000.0);
}

QString localized(const char* key) {
    return ResourceBundle::localizedStringForKey(QString::fromLatin1(key));
}

} // namespace

QString ClipRangeWords::addsNothingLine(const SimpleData& clip) {
    // The range as it was set (a typed start past the file's end shows as typed), not as it is clamped.
    const QString start = shown(clip.cutTimeRange_start());
    const QString stop = shown(clip.cutTimeRange_stop());
    if (clip.isTrimFanxuan())
        return localized("ClipRangeRemovesAllLine").arg(clip.name(), start, stop);
    return localized("ClipRangeHoldsNothingLine").arg(clip.name(), start, stop);
}

QString ClipRangeWords::fittedLine(const SimpleData& clip, qint64 startUs, qint64 stopUs) {
    const qint64 total = ClipTimes::microseconds(double(clip.sourceData()->duration()));
    const bool whole = startUs <= 0 && stopUs >= total;
    return localized(whole ? "ClipRangeWholeLine" : "ClipRangeMovedLine")
        .arg(clip.name(), shown(startUs), shown(stopUs));
}
