/*
 * Reads a media file's stream records through the engine and turns them into a SimpleData record,
 * either for the file list (probeList) or for the editor (probeEditor). probeList works from one
 * conversion job: it reads the duration and every audio and video record, copies the first of each
 * into both the source and the target records, and takes a boxed thumbnail from a separately
 * opened media handle. probeEditor works from a media handle for the main info and the snapshot,
 * fills only the source record, and lists every audio track through a short-lived conversion job.
 * Both handle types close themselves when they leave scope, so every early return releases them. A
 * refusal's reason goes back through the out-parameter of getVideoInfomation.
 */
#include "MediaProbe.h"

#include "PictureSize.h"
#include "ResourceBundle.h"

#include <QFileInfo>
#include <QPainter>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {
// A record's text field: its bytes up to the NUL as UTF-8; a null string when they are not valid UTF-8.
QString fieldText(const char* field, size_t size) {
    // strnlen stops at the field's size, so a field without a NUL is read to its end and no
    // further.
    size_t length = strnlen(field, size);
    // Stateless: each field is judged on its own bytes, and hasError afterwards tells that they
    // were not valid UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(field, static_cast<qsizetype>(length)));
    if (decoder.hasError())
        return QString();
    // An empty decode is turned into an empty, non-null string, so that a null result is left to
    // mean invalid bytes only.
    return text.isNull() ? QStringLiteral("") : text;
}

// N is the array's full declared size, taken from the record field's type, so the bound always
// matches the field.
template <size_t N> QString fieldText(const char (&field)[N]) {
    return fieldText(field, N);
}

void copyAudio(const AUDIO_STREAM_INFO& a, FileData& file) {
    file.setA_fmt(a.fmt);
    // Scaled down by 1000, e.g. 128000 becomes 128.
    file.setA_bitrate(a.bitrate / 1000);
    file.setA_exist(a.exist);
    file.setA_samplerate(a.samplerate);
    file.setA_index(a.index);
    file.setA_channel(a.channel);
    file.setA_codec(fieldText(a.codec));
    file.setA_title(fieldText(a.title));
    file.setA_lang(fieldText(a.lang));
    file.setA_apsect(fieldText(a.apsect));
}

void copyVideo(const VIDEO_STREAM_INFO& v, FileData& file) {
    file.setAngle(v.angle);
    file.setWidth(v.width);
    file.setHeight(v.height);
    file.setAspect(v.aspect);
    file.setBitrate(v.bitrate / 1000);
    // The fraction is dropped, not rounded: 29.97 gives 29.
    file.setFps(std::trunc(v.fps));
    file.setExist(v.exist);
    file.setIndex(v.index);
    file.setMetadata_vcodec(fieldText(v.vcodec));
    file.setMetadata_vcodecTag(fieldText(v.vcodecTag));
    file.setMetadata_lang(fieldText(v.lang));
    file.setMetadata_title(fieldText(v.title));
    file.setMetadata_apsect(fieldText(v.apsect));
}

void describeFile(const QString& path, float seconds, FileData& file) {
    file.setExtension(QFileInfo(path).suffix());
    file.setDuration(seconds);
    QFileInfo info(path);
    // In millions of bytes, e.g. 2,500,000 bytes gives 2.5; a file that no longer exists gives 0.
    file.setFileSize(info.exists() ? static_cast<float>(info.size() / 1'000'000.0) : 0.0f);
}

// A still frame of `width` x `height` from an open media handle; a null image when it cannot be made.
QImage snapshot(MEDIA_HANDLE media, int width, int height) {
    if (width <= 0 || height <= 0)
        return QImage();
    // The engine fills rows top first, bytes B, G, R, A premultiplied: the memory layout of this format on a
    // little-endian machine.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    std::vector<uint8_t> pixels;
    try {
        // Cast to size_t before multiplying, so the size is not computed in int; an allocation
        // that fails gives a null image instead of throwing.
        pixels.resize(static_cast<size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    // A picture the engine could not make is none, not the zeroed buffer (a black thumbnail).
    if (MediaSnapshot(media, 0, width, height, pixels.data(), 0) <= 0)
        return QImage();
    // Copied a row at a time through scanLine, so the image's own row stride is followed rather
    // than assumed equal to the engine's packed width * 4.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<size_t>(y) * width * 4,
                    static_cast<size_t>(width) * 4);
    return image;
}

// A kThumbWidth x kThumbHeight thumbnail: the upright picture in its own shape, centred, the rest transparent.
QImage boxedSnapshot(MEDIA_HANDLE media, const QSize& upright) {
    const QSize box(MediaProbe::kThumbWidth, MediaProbe::kThumbHeight);
    const QSize shown = PictureSize::fitted(upright, box);
    const QImage picture = snapshot(media, shown.width(), shown.height());
    // No picture, or one that already fills the whole box, is returned as it is, with no box
    // around it.
    if (picture.isNull() || shown == box)
        return picture;
    QImage boxed(box, QImage::Format_ARGB32_Premultiplied);
    if (boxed.isNull())
        return QImage();
    boxed.fill(Qt::transparent);
    QPainter painter(&boxed);
    // The offset is half of what is left over on each side, e.g. a picture 100 pixels narrower
    // than the box is drawn 50 in.
    painter.drawImage(QPoint((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2), picture);
    return boxed;
}

// Closes a conversion handle when the probe leaves, on every path.
struct ConvertHandle {
    // Created together with the struct; it is null when the engine cannot make a job, which every
    // caller checks.
    CONVERT_HANDLE h = apiMediaConvertCreate();
    ~ConvertHandle() {
        if (h)
            apiMediaConvertClose(h);
    }
};

// Starts empty because the caller opens it with a path; it is closed only if that open succeeded.
struct MediaHandle {
    MEDIA_HANDLE h = nullptr;
    ~MediaHandle() {
        if (h)
            MediaClose(h);
    }
};

// The two-call read of a job's stream records: nullptr when the engine refuses.
template <typename Record, typename Call> bool readRecords(CONVERT_HANDLE h, Call call, std::vector<Record>& records) {
    int count = 0;
    // The first call, with no buffer, asks only for the count; a non-positive return refuses the
    // read.
    if (call(h, &count, nullptr) <= 0)
        return false;
    // A negative count is taken as zero; zero records count as success, with an empty vector.
    records.assign(static_cast<size_t>(std::max(count, 0)), Record{});
    if (count <= 0)
        return true;
    return call(h, &count, records.data()) > 0;
}
} // namespace

std::shared_ptr<SimpleData> MediaProbe::getVideoInfomation(const QString& path, Variant variant,
                                                           MediaRefusal::Reason* why) {
    MediaRefusal::Reason reason = MediaRefusal::Reason::None;
    // The Editor variant goes to probeEditor; every other variant goes to probeList.
    std::shared_ptr<SimpleData> record =
        variant == Variant::Editor ? probeEditor(path, reason) : probeList(path, variant, reason);
    if (why)
        *why = record ? MediaRefusal::Reason::None : reason;
    return record;
}

std::shared_ptr<SimpleData> MediaProbe::probeList(const QString& path, Variant variant, MediaRefusal::Reason& why) {
    const QByteArray utf8 = path.toUtf8();
    ConvertHandle job;
    // Set up front so that every early return after this reports Unreadable unless a later step
    // replaces it.
    why = MediaRefusal::Reason::Unreadable;
    if (!job.h)
        return nullptr;
    if (apiMediaConvertSetInputMedia(job.h, utf8.constData()) <= 0) {
        why = MediaRefusal::ofRefusedFile(path);
        return nullptr;
    }
    const int64_t durationUs = apiMediaConvertGetDuration(job.h);

    auto data = std::make_shared<SimpleData>();
    data->setPath(path);
    data->setName(QFileInfo(path).fileName());
    // The target record starts out with the same file description as the source.
    for (const auto& file : {data->sourceData(), data->targetData()})
        describeFile(path, static_cast<float>(durationUs / 1'000'000.0), *file);
    // The cut's stop is the full duration, in µs.
    if (variant == Variant::TrimEndAndIcon)
        data->setCutTimeRange_stop(durationUs);

    std::vector<AUDIO_STREAM_INFO> audio;
    if (!readRecords(job.h, apiMediaConvertGetAudioStreamInfo, audio))
        return nullptr;
    // Only the first audio record is copied into the file records.
    if (!audio.empty())
        for (const auto& file : {data->sourceData(), data->targetData()})
            copyAudio(audio[0], *file);

    std::vector<VIDEO_STREAM_INFO> video;
    if (!readRecords(job.h, apiMediaConvertGetVideoStreamInfo, video))
        return nullptr;
    if (video.empty() && audio.empty()) {
        why = MediaRefusal::Reason::NoPictureOrSound;
        return nullptr;
    }
    if (video.empty()) {
        // A sound-only file gets the music icon only for TrimEndAndIcon; other variants get no
        // thumbnail.
        if (variant == Variant::TrimEndAndIcon)
            data->setThumbImage(ResourceBundle::imageWithfileName("Cut/musicIconB.png"));
        return data;
    }
    for (const auto& file : {data->sourceData(), data->targetData()})
        copyVideo(video[0], *file);

    MediaHandle media;
    media.h = MediaOpen(utf8.constData());
    // A media handle that fails to open, or a snapshot that fails, still returns the record, only
    // without a thumbnail.
    if (media.h && video[0].exist)
        data->setThumbImage(
            boxedSnapshot(media.h, PictureSize::upright(video[0].width, video[0].height, video[0].angle)));
    return data;
}

std::shared_ptr<SimpleData> MediaProbe::probeEditor(const QString& path, MediaRefusal::Reason& why) {
    const QByteArray utf8 = path.toUtf8();
    MediaHandle media;
    media.h = MediaOpen(utf8.constData());
    if (!media.h) {
        why = MediaRefusal::ofRefusedFile(path);
        return nullptr;
    }
    // Once the media opens, any later refusal is reported as Unreadable.
    why = MediaRefusal::Reason::Unreadable;
    AUDIO_STREAM_INFO audio{};
    VIDEO_STREAM_INFO video{};
    if (MediaGetInfo(media.h, &audio, &video) < 0)
        return nullptr;
    if (!video.exist && !audio.exist) {
        why = MediaRefusal::Reason::NoPictureOrSound;
        return nullptr;
    }
    // A stream said to exist but with no size, or with no channels or rate, refuses the file.
    if (video.exist && (video.width <= 0 || video.height <= 0))
        return nullptr;
    if (audio.exist && (audio.channel <= 0 || audio.samplerate <= 0))
        return nullptr;
    const int64_t durationUs = MediaGetDuration(media.h);

    // The target record is the output choice's, filled by the editor from the stored choices.
    auto data = std::make_shared<SimpleData>();
    data->setPath(path);
    data->setName(QFileInfo(path).fileName());
    FileData& source = *data->sourceData();
    describeFile(path, static_cast<float>(durationUs / 1'000'000.0), source);
    if (audio.exist)
        copyAudio(audio, source);
    if (video.exist)
        copyVideo(video, source);

    {
        // This job lives only inside the block and is closed before the snapshot is taken; a
        // failure here leaves the track list empty without refusing the file.
        ConvertHandle job;
        std::vector<AUDIO_STREAM_INFO> tracks;
        if (job.h && apiMediaConvertSetInputMedia(job.h, utf8.constData()) > 0 &&
            readRecords(job.h, apiMediaConvertGetAudioStreamInfo, tracks)) {
            for (const AUDIO_STREAM_INFO& record : tracks) {
                auto track = std::make_shared<AudioStreamInfo>();
                track->setChannel(record.channel);
                // The bitrate is kept as the engine gives it, unlike copyAudio, which divides it
                // by 1000.
                track->setBitrate(record.bitrate);
                track->setFmt(record.fmt);
                track->setExist(record.exist);
                track->setSample(record.samplerate);
                track->setIndex(record.index);
                track->setLang(fieldText(record.lang));
                track->setTitle(fieldText(record.title));
                track->setPsect(fieldText(record.apsect));
                track->setCodec(fieldText(record.codec));
                data->audioStreamInfos()->append(track);
            }
        }
    }

    if (video.exist) {
        // 180 pixels high, as wide as the upright picture's aspect asks.
        const QSize shown = PictureSize::upright(video.width, video.height, video.angle);
        // The width is the upright width scaled to kThumbHeight, e.g. 1920x1080 at 180 high gives
        // 1920 / 6 = 320; a very tall picture is clamped to at least 1.
        const int width = std::max(1, static_cast<int>(shown.width() / (shown.height() / double(kThumbHeight))));
        data->setThumbImage(snapshot(media.h, width, kThumbHeight));
    } else {
        data->setThumbImage(ResourceBundle::imageWithfileName("Resources/defaultMusicZoom.png"));
    }
    return data;
}
