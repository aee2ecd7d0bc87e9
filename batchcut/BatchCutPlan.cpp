/*
 * Turns one listed file's trim settings into the JobStep that writes it. jobStep first asks
 * addsNothing, then chooses either a conversion cut to keptRange or a stream-copied join of
 * invertedParts. It names the output from baseName and extension. All ranges are microseconds of
 * the source, compared with its duration using kEdgeSlackUs at each end. overallProgress and
 * failureLine serve the window while the batch runs and when it reports.
 */
#include "BatchCutPlan.h"

#include "ClipRangeWords.h"
#include "ClipTimes.h"
#include "JobFailureMessage.h"
#include "ResourceBundle.h"
#include "ShellLog.h"
#include "SimpleData.h"
#include "base/JoinError.h"
#include "libMediaCore.h"

#include <QByteArray>

#include <algorithm>

namespace {

// Scales duration() by a million into the microseconds the ranges use, truncating toward zero:
// 4.02 gives 4,020,000.
qint64 durationUs(const SimpleData& file) {
    return qint64(double(file.sourceData()->duration()) * 1000000.0);
}

} // namespace

QString BatchCutPlan::baseName(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot splits, so "a.b.mp4" gives "a.b"; a dot at index 0 is not taken as an
    // extension mark, so ".clip" stays whole.
    return dot > 0 ? name.left(dot) : name;
}

QString BatchCutPlan::extension(const SimpleData& file) {
    QString ext = file.targetData()->extension().trimmed();
    if (ext.isEmpty()) {
        // Without a target extension, the text after the name's last dot is used; a leading dot
        // alone or a trailing dot yields nothing and the result falls back to "mp4".
        const int dot = file.name().lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            ext = file.name().mid(dot + 1).trimmed();
    }
    return ext.isEmpty() ? QStringLiteral("mp4") : ext;
}

bool BatchCutPlan::addsNothing(const SimpleData& file) {
    // An inverted file adds nothing exactly when no part survives the slack: cutting 0.05 s to
    // 3.95 s of a 4 s file leaves a 50,000 µs head and tail, both under 100,000.
    if (file.isTrimFanxuan())
        return invertedParts(file).empty();
    // A stop of 0 is no range set: the whole file.
    return file.cutTimeRange_stop() != 0 && ClipTimes::holdsNothing(file);
}

BatchCutPlan::Range BatchCutPlan::keptRange(const SimpleData& file) {
    if (file.cutTimeRange_stop() == 0)
        return {0, 0};
    const auto [start, stop] = ClipTimes::clampedRange(file);
    const qint64 total = durationUs(file);
    // A range within the slack of both ends is treated as the whole file, so (0, 0) leaves the
    // conversion without a cut time: 0.08 s to 3.95 s of a 4 s file. A range with stop <= start
    // falls through unchanged.
    if (stop > start && start <= kEdgeSlackUs && stop >= total - kEdgeSlackUs)
        return {0, 0};
    return {start, stop};
}

std::vector<BatchCutPlan::Range> BatchCutPlan::invertedParts(const SimpleData& file) {
    const auto [start, stop] = ClipTimes::clampedRange(file);
    const qint64 total = durationUs(file);
    std::vector<Range> parts;
    if (stop <= start) // nothing is cut out: the file stays whole
        return {{0, total}};
    // Each end part is kept only when it is longer than the slack: cutting 1 s to 2 s of a 4 s
    // file gives (0, 1,000,000) and (2,000,000, 4,000,000).
    if (start > kEdgeSlackUs)
        parts.emplace_back(0, start);
    if (stop < total - kEdgeSlackUs)
        parts.emplace_back(stop, total);
    return parts;
}

JobStep BatchCutPlan::jobStep(const SimpleData& file, const QString& folder) {
    JobStep step;
    step.independent = true;
    step.output = {JobStep::Output::Naming::Unique, folder, baseName(file.name()), extension(file), {}};
    const QString path = file.path();
    if (addsNothing(file)) {
        // Nothing is written for it; the window names it with its range.
        step.kind = MediaJob::Kind::Join;
        // The hook configures nothing and returns kJoinNothingToWrite, so the step ends with that
        // code and failureLine can recognise it. path is captured by value because the hook is
        // stored in the returned step.
        step.configure = [path](MediaJob&) {
            qCInfo(lcShell).noquote() << QStringLiteral("nothing to write of %1: its range holds nothing").arg(path);
            return int(mediacore::kJoinNothingToWrite);
        };
        return step;
    }
    if (!file.isTrimFanxuan()) {
        step.kind = MediaJob::Kind::Conversion;
        step.inputPath = path;
        const Range range = keptRange(file);
        // A positive stop is the only sign of a cut; (0, 0) leaves configure unset, so no cut time
        // is given to the conversion.
        if (range.second > 0) {
            step.configure = [range](MediaJob& job) {
                return apiMediaConvertSetCutTime(job.handle(), range.first, range.second);
            };
        }
        return step;
    }
    step.kind = MediaJob::Kind::Join;
    const std::vector<Range> parts = invertedParts(file);
    // The UTF-8 buffer is held for the whole loop so every part's constData pointer stays valid
    // across the calls.
    step.configure = [path, parts](MediaJob& job) {
        const QByteArray utf8 = path.toUtf8();
        for (const Range& part : parts) {
            // A part that cannot be added is only logged, and the join goes on with the remaining
            // parts.
            if (apiMediaJoinAddMediaClip(job.handle(), utf8.constData(), part.first, part.second) == nullptr)
                qCInfo(lcShell).noquote()
                    << QStringLiteral("part not added: %1 %2-%3").arg(path).arg(part.first).arg(part.second);
        }
        // Both streams are copied rather than re-encoded. A result of 0 or less from the audio
        // setter becomes the hook's result, and the video codec is then not set.
        int rc = apiMediaJoinSetAudioCodec(job.handle(), "copy");
        if (rc <= 0)
            return rc;
        return apiMediaJoinSetVideoCodec(job.handle(), "copy");
    };
    return step;
}

float BatchCutPlan::overallProgress(int index, int count, double percent) {
    if (count <= 0)
        return 0;
    // Clamping keeps a stray reading outside 0 to 100 from moving the bar back or past the file.
    // File 2 of 4 at 50 % gives (2 + 0.5) / 4 = 0.625, and the last file at 100 % gives 1.0,
    // capped to 0.999.
    const double p = std::clamp(percent / 100.0, 0.0, 1.0);
    // Below 1 while the batch runs: only its successful end fills the bar.
    return float(std::min((double(index) + p) / double(count), 0.999));
}

QString BatchCutPlan::failureLine(const SimpleData& file, int code) {
    // The range wording is used only when the code is kJoinNothingToWrite and the file still adds
    // nothing; any other code, or a file whose range changed since, gets the generic line.
    if (code == mediacore::kJoinNothingToWrite && addsNothing(file))
        return ClipRangeWords::addsNothingLine(file);
    return failureLine(file.name(), code);
}

QString BatchCutPlan::failureLine(const QString& name, int code) {
    // The output keeps the file's container: there is no format to choose.
    const QString key = JobFailureMessage::key(code, JobFailureMessage::OutputChoice::SourcesFormat);
    // For example "take.mp4: " followed by the localized sentence found for that code's key.
    return QStringLiteral("%1: %2").arg(name, ResourceBundle::localizedStringForKey(key));
}
