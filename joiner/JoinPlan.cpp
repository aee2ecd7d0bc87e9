/*
 * Turns the joiner's clip list into one engine join. make drops the clips that add nothing, picks
 * the container, reads the encoder values from the output titles (with a reference clip and the
 * custom values as fallbacks), decides between copy and encode, then lays the kept clips out as
 * parts with their transitions. configure replays that plan onto an engine join handle. jobStep
 * wraps a copy of the plan in a job, and encoded gives the encode variant of a copy plan for a
 * retry.
 */
#include "JoinPlan.h"

#include "ClipTimes.h"
#include "LeadingNumber.h"
#include "ShellLog.h"
#include "SimpleData.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace {

// The probe's duration is in seconds; truncated to microseconds, 12.5 s gives 12500000.
qint64 durationUs(const SimpleData& clip) {
    return qint64(double(clip.sourceData()->duration()) * 1000000.0);
}

QString trimmed(const std::optional<QString>& title) {
    return title ? title->trimmed() : QString();
}

// A side counts as video only when both dimensions are positive, and as audio when a_exist is set
// or a sample rate is known. Clips that differ in which sides they have never match. Codecs
// compare without case, while frame rate, size, sample rate and channels must be exactly equal.
bool sameShape(const SimpleData& a, const SimpleData& b) {
    const FileData& x = *a.sourceData();
    const FileData& y = *b.sourceData();
    const bool videoA = x.width() > 0 && x.height() > 0;
    const bool videoB = y.width() > 0 && y.height() > 0;
    const bool audioA = x.a_exist() != 0 || x.a_samplerate() > 0;
    const bool audioB = y.a_exist() != 0 || y.a_samplerate() > 0;
    if (videoA != videoB || audioA != audioB)
        return false;
    if (videoA && (x.metadata_vcodec().compare(y.metadata_vcodec(), Qt::CaseInsensitive) != 0 ||
                   x.width() != y.width() || x.height() != y.height() || x.fps() != y.fps()))
        return false;
    if (audioA && (x.a_codec().compare(y.a_codec(), Qt::CaseInsensitive) != 0 || x.a_samplerate() != y.a_samplerate() ||
                   x.a_channel() != y.a_channel()))
        return false;
    return true;
}

// The container of the first clip, the output's when none is chosen; where that clip has no pictures, the container
// of the first clip that has them, so a first clip's sound-only container (.mp3) does not drop the pictures of
// the clips after it.
QString ownContainer(const QList<std::shared_ptr<SimpleData>>& clips) {
    // Uses the same test for pictures as sameShape.
    const auto hasPictures = [](const std::shared_ptr<SimpleData>& clip) {
        return clip->sourceData()->width() > 0 && clip->sourceData()->height() > 0;
    };
    // The first element is dereferenced without a check; make only calls this with a non-empty
    // list. When no clip has pictures, the first clip's container stays.
    auto chosen = clips.cbegin();
    if (!hasPictures(*chosen)) {
        auto withPictures = std::find_if(clips.cbegin(), clips.cend(), hasPictures);
        if (withPictures != clips.cend())
            chosen = withPictures;
    }
    return (*chosen)->sourceData()->extension().trimmed();
}

} // namespace

bool JoinPlan::isUnset(const std::optional<QString>& title) {
    return !title || title->trimmed().isEmpty();
}

// Ranges are in microseconds. For a 20 s clip with range 5–8 s, kept is 3 s; inverted, it is 20 −
// 3 = 17 s.
double JoinPlan::keptSeconds(const SimpleData& clip) {
    const auto [start, stop] = ClipTimes::clampedRange(clip);
    if (clip.isTrimFanxuan())
        return double(clip.sourceData()->duration()) - double(stop - start) / 1000000.0;
    return double(stop - start) / 1000000.0;
}

// Unlike copyable, this test allows no slack: an inverted range must reach both ends exactly to
// remove everything.
bool JoinPlan::addsNothing(const SimpleData& clip) {
    if (!clip.isTrimFanxuan())
        return ClipTimes::holdsNothing(clip);
    // Cut out, the parts before and after the range are what it adds.
    const auto [start, stop] = ClipTimes::clampedRange(clip);
    return start <= 0 && stop >= durationUs(clip);
}

// Computed in float. Lengths 4.5 s and 9 s give 4.5 / 3 = 1.5 s, so 1500000. Lengths 1.2 s and 8 s
// give 0.4 s, so 0. Any length of 6 s or more gives 3 s. The negated comparison also yields 0 for
// NaN.
qint64 JoinPlan::transitionLengthUs(double seconds, double nextSeconds) {
    const float shorter = float(std::min(seconds, nextSeconds));
    const float length = shorter < 6.0f ? shorter / 3.0f : 3.0f;
    if (!(length > 0.5f))
        return 0;
    return qint64(double(length) * 1000000.0);
}

// Each set title is read for its leading number. For channels, only the text before "(Stereo)" is
// read.
JoinPlan::Encoder JoinPlan::encoderFrom(const OutputSelection& titles, const SimpleData* reference,
                                        const CustomValues& custom) {
    Encoder e;
    if (!isUnset(titles.abitateSelectTitle()))
        e.audioBitrate = LeadingNumber::integer(*titles.abitateSelectTitle());
    e.audioCodec = trimmed(titles.acodecSelectTitle());
    if (!isUnset(titles.achannelSelectTitle())) {
        QString channels = *titles.achannelSelectTitle();
        const int stereo = channels.indexOf(QStringLiteral("(Stereo)"));
        if (stereo >= 0)
            channels = channels.left(stereo);
        e.channels = LeadingNumber::integer(channels);
    }
    if (!isUnset(titles.asamplerateSelectTitle()))
        e.sampleRate = LeadingNumber::integer(*titles.asamplerateSelectTitle());
    e.videoCodec = trimmed(titles.vcodecSelectTitle());

    const std::optional<QString>& size = titles.resolutionSelectTitle();
    const bool customSize = !isUnset(size) && size->trimmed() == OutputSelection::kCustomTitle;
    if (!isUnset(size) && !customSize) {
        // The first and last pieces of a split at 'x' give the width and height.
        const QStringList parts = size->split(QLatin1Char('x'));
        e.width = LeadingNumber::integer(parts.first());
        e.height = LeadingNumber::integer(parts.last());
    } else {
        // With the size unset or custom, the first reference clip's target size is used, and each
        // custom dimension overrides it only when positive.
        if (reference) {
            e.width = reference->targetData()->width();
            e.height = reference->targetData()->height();
        }
        // The custom size applies with or without a clip whose format is the output's.
        if (customSize && custom.width > 0)
            e.width = custom.width;
        if (customSize && custom.height > 0)
            e.height = custom.height;
    }
    // A size missing either dimension is dropped whole, so configure never sends half a frame
    // size.
    if (e.width <= 0 || e.height <= 0)
        e.width = e.height = 0;

    if (!isUnset(titles.framerateSelectTitle()))
        e.fps = LeadingNumber::decimal(*titles.framerateSelectTitle());

    const std::optional<QString>& bitrate = titles.bitateSelectTitle();
    const bool customBitrate = !isUnset(bitrate) && bitrate->trimmed() == OutputSelection::kCustomTitle;
    // The video bit rate follows the same pattern as the size: a named value, or else the
    // reference's target bit rate, overridden by a positive custom rate.
    if (!isUnset(bitrate) && !customBitrate) {
        e.videoBitrate = LeadingNumber::integer(*bitrate);
    } else {
        e.videoBitrate = reference ? reference->targetData()->bitrate() : 0;
        if (customBitrate && custom.bitRate > 0)
            e.videoBitrate = custom.bitRate;
    }
    return e;
}

bool JoinPlan::copyable(const QList<std::shared_ptr<SimpleData>>& clips, const Encoder& e, const QString& extension) {
    // Any chosen encoder value rules out a copy.
    if (e.audioBitrate > 0 || !e.audioCodec.isEmpty() || e.channels > 0 || e.sampleRate > 0 ||
        !e.videoCodec.isEmpty() || e.width > 0 || e.height > 0 || e.fps > 0 || e.videoBitrate > 0)
        return false;
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const SimpleData& clip = *clips[i];
        if (clip.sourceData()->extension().compare(extension, Qt::CaseInsensitive) != 0)
            return false;
        // Volume must be exactly 1.0; any change needs decoding.
        if (clip.isTrimFanxuan() || clip.volume() != 1.0)
            return false;
        // The last clip's transition is ignored, since nothing follows it.
        if (i + 1 < clips.size() && clip.transitionEffect() > 0)
            return false;
        const auto [start, stop] = ClipTimes::clampedRange(clip);
        if (start > kWholeFileSlackUs || stop < durationUs(clip) - kWholeFileSlackUs)
            return false;
        if (!sameShape(*clips.first(), clip))
            return false;
    }
    return true;
}

// hasClips is set before the early return, so an empty plan still tells whether any clip was
// given.
JoinPlan JoinPlan::make(const QList<std::shared_ptr<SimpleData>>& clips, const OutputSelection& titles,
                        const CustomValues& custom, const QString& fallbackExtension) {
    JoinPlan plan;
    plan.hasClips = !clips.isEmpty();
    if (clips.isEmpty())
        return plan;
    QList<std::shared_ptr<SimpleData>> joined;
    for (qsizetype i = 0; i < clips.size(); ++i) {
        // leftOut holds positions in the caller's list, not in joined.
        if (addsNothing(*clips[i]))
            plan.leftOut << int(i);
        else
            joined << clips[i];
    }

    plan.extension = trimmed(titles.extNameSelectTitle());
    if (plan.extension.isEmpty())
        plan.extension = ownContainer(joined.isEmpty() ? clips : joined);
    if (plan.extension.isEmpty())
        plan.extension = fallbackExtension.trimmed();
    if (plan.extension.isEmpty())
        plan.extension = QStringLiteral("mp4");

    const SimpleData* reference = nullptr;
    // The reference is searched in the full list, so a left-out clip can still supply the size and
    // bit rate.
    for (const auto& clip : clips) {
        if (clip->defaultFormat()) {
            reference = clip.get();
            break;
        }
    }
    plan.encoder = encoderFrom(titles, reference, custom);
    // An empty joined list is never a copy.
    plan.copy = !joined.isEmpty() && copyable(joined, plan.encoder, plan.extension);
    if (plan.copy) {
        plan.encoder.videoCodec = QStringLiteral("copy");
        plan.encoder.audioCodec = QStringLiteral("copy");
    }

    for (qsizetype i = 0; i < joined.size(); ++i) {
        const SimpleData& clip = *joined[i];
        const bool last = i + 1 == joined.size();
        // Only a clip with a following joined clip carries a transition, so joined[i + 1] below
        // exists whenever kind > 0.
        const int kind = last ? 0 : clip.transitionEffect();
        const auto [start, stop] = ClipTimes::clampedRange(clip);
        const qint64 total = durationUs(clip);
        if (!clip.isTrimFanxuan()) {
            Part part{clip.path(), start, stop, clip.volume(), 0, 0, false};
            // For a copy, a range that is the whole file is the whole file.
            if (plan.copy && start <= kWholeFileSlackUs && stop >= total - kWholeFileSlackUs)
                part.startUs = part.stopUs = 0;
            if (kind > 0) {
                // Uses the next clip's kept length, which for an inverted next clip is what lies
                // outside its range.
                const qint64 length = transitionLengthUs(keptSeconds(clip), keptSeconds(*joined[i + 1]));
                if (length > 0) {
                    part.transition = kind;
                    part.transitionUs = length;
                }
            }
            plan.parts.push_back(part);
            continue;
        }
        // Inverted: what lies before and after the range, each only when it is not empty; the transition into the
        // next clip leaves from the last of them and lasts one second.
        std::vector<Part> pieces;
        if (start > 0)
            pieces.push_back(Part{clip.path(), 0, start, clip.volume(), 0, 0, true});
        if (stop < total)
            pieces.push_back(Part{clip.path(), stop, total, clip.volume(), 0, 0, true});
        if (!pieces.empty() && kind > 0) {
            pieces.back().transition = kind;
            pieces.back().transitionUs = 1000000;
        }
        plan.parts.insert(plan.parts.end(), pieces.begin(), pieces.end());
    }
    // Nothing follows the last part, whichever clip it came from.
    if (!plan.parts.empty()) {
        plan.parts.back().transition = 0;
        plan.parts.back().transitionUs = 0;
    }
    return plan;
}

// Returns at the first code ≤ 0. The audio bit rate is always sent, even 0. Every other value is
// sent only when set. The audio context goes out when either channels or sample rate is set, with
// the other passed as 0.
int JoinPlan::configure(JOIN_HANDLE handle) const {
    int rc = apiMediaJoinSetAudioBitrate(handle, encoder.audioBitrate);
    if (rc <= 0)
        return rc;
    if (!encoder.audioCodec.isEmpty() && (rc = apiMediaJoinSetAudioCodec(handle, encoder.audioCodec.toUtf8())) <= 0)
        return rc;
    if ((encoder.channels != 0 || encoder.sampleRate != 0) &&
        (rc = apiMediaJoinSetAudioEncodeContext(handle, encoder.channels, encoder.sampleRate)) <= 0)
        return rc;
    if (!encoder.videoCodec.isEmpty() && (rc = apiMediaJoinSetVideoCodec(handle, encoder.videoCodec.toUtf8())) <= 0)
        return rc;
    if (encoder.width > 0 && encoder.height > 0 &&
        (rc = apiMediaJoinSetVideoFrameSize(handle, encoder.width, encoder.height)) <= 0)
        return rc;
    if (encoder.fps > 0 && (rc = apiMediaJoinSetVideoFps(handle, encoder.fps)) <= 0)
        return rc;
    if (encoder.videoBitrate > 0 && (rc = apiMediaJoinSetVideoBitrate(handle, encoder.videoBitrate)) <= 0)
        return rc;
    for (const Part& part : parts) {
        // The UTF-8 bytes are held in a local so constData stays valid during the call.
        const QByteArray path = part.path.toUtf8();
        JOIN_CLIP_HANDLE clip = apiMediaJoinAddMediaClip(handle, path.constData(), part.startUs, part.stopUs);
        // A refused clip (gone, unreadable, a range outside it) fails the join's start with the engine's reason
        // for it, before anything is written; setters on the handle it did not give would only say "unknown clip".
        if (clip == nullptr) {
            qCWarning(lcShell).noquote() << QStringLiteral("clip not added: %1").arg(part.path);
            continue;
        }
        if (part.transition > 0) {
            rc = apiMediaJoinSetTransition(handle, clip, part.transition, part.transitionUs);
            // A failed transition is only logged for a kept clip, but it aborts the set-up for a
            // piece of an inverted clip.
            if (rc <= 0) {
                qCWarning(lcShell).noquote() << QStringLiteral("transition not added:%1").arg(rc);
                if (part.inverted)
                    return rc;
            }
        }
        // A failed volume always aborts the set-up.
        rc = apiMediaJoinSetAudioVolumn(handle, clip, part.volume);
        if (rc <= 0)
            return rc;
    }
    return 1;
}

JobStep JoinPlan::jobStep(const QString& folder, const QString& baseName) const {
    JobStep step;
    step.kind = MediaJob::Kind::Join;
    // The plan is copied into the closure, so the step stays usable after this object is gone.
    const JoinPlan plan = *this;
    step.configure = [plan](MediaJob& job) { return plan.configure(job.handle()); };
    step.output = {JobStep::Output::Naming::Unique, folder, baseName, extension, {}};
    return step;
}

// Only the codecs are cleared. A copy plan has no other encoder value set, and its parts and their
// whole-file (0, 0) ranges stay as they are.
JoinPlan JoinPlan::encoded() const {
    JoinPlan plan = *this;
    if (plan.copy) {
        plan.copy = false;
        plan.encoder.videoCodec.clear();
        plan.encoder.audioCodec.clear();
    }
    return plan;
}
