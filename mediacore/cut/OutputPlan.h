#pragma once

#include "base/ConvertSettings.h"
#include "stages/ColourKind.h"
#include "write/PictureForm.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace mediacore {

class Demuxer;

// What a conversion writes: the container and, per output stream, its source stream and either "copy" or the
// encoder with its parameters. Made from the settings and the source by make(), before anything is written.
//
// Defaults (a setting left at zero/empty): the source's codec where the container takes it and we have an
// encoder for it, else the container's usual codec; the source's (upright-edited) frame size, frame rate,
// channels and sample rate where the encoder takes them; about the source's bit rate.
struct OutputPlan {
    struct Video {
        int stream = -1; // source stream index; -1: no video in the output
        bool copy = false;
        const AVCodec* encoder = nullptr;
        int width = 0;
        int height = 0;
        AVRational frameRate{0, 1};
        // No rate was asked and the encoder and container take any picture times: every picture keeps its own time
        // (a variable rate stays variable) instead of being brought onto a grid of frameRate, which drops and repeats
        // pictures of a rate that varies.
        bool keepsPictureTimes = false;
        AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
        // The source's codec encoded again without a codec named (Keep Original): its pixel format, colour
        // description and, unless the picture is edited, its field order, as the source has them.
        PictureForm form;
        // The colours the pictures are written in. An HDR source (PQ or HLG) stays HDR where the codec holds 10-bit
        // HDR (HdrPixelFormat): its depth, colour tags, mastering display and light level kept. Elsewhere it is
        // tone-mapped and tagged BT.709.
        ColourKind colours = ColourKind::Standard;
        int64_t bitRate = 0; // bit/s, 0: the encoder's quality default
        // The container cannot store the source's display rotation: the pixels are turned upright instead.
        bool uprightPixels = false;
    };

    struct Audio {
        int stream = -1;        // source stream index; -1: no main audio in the output
        bool musicOnly = false; // no main audio but music: a track made inside the graph
        bool copy = false;
        const AVCodec* encoder = nullptr;
        int sampleRate = 0;
        int channels = 0;
        AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
        int64_t bitRate = 0;
    };

    const AVOutputFormat* container = nullptr;
    Video video;
    Audio audio;
    // The source's further sound, subtitle and attachment streams copied beside the main ones, and whether its
    // chapters go with the range (carriesFurther).
    std::vector<int> further;
    bool chapters = false;
    // Which way each stream goes and why, for the job's log.
    std::string route;

    // bitRates: bit/s by source stream index (StreamRecords::bitRates). 0 or a negative AVERROR, logged.
    // With `copyUnchanged`, a stream the settings leave as it is (no codec, bit rate or size limit set, no edit of
    // its kind, a codec the container takes) is copied rather than encoded again: always without a range, and with
    // one when every packet of the stream starts a picture or a sound on its own (MJPEG, ProRes, PCM), so the copy
    // is cut as exactly as an encode.
    static int make(const ConvertSettings& settings, const Demuxer& source, const std::vector<int64_t>& bitRates,
                    OutputPlan& plan, bool copyUnchanged = false);

    // Whether `container` writes the source's own kind of file (.m4v and .mov are MP4's kind, .ogv Ogg's).
    static bool sameKind(const Demuxer& source, const AVOutputFormat* container);
    // Whether a job carries the source's further tracks and chapters (FurtherTracks): when the output is the
    // source's kind of file and keeps its codecs (no codec but "copy" or bit rate named, no size limit).
    static bool carriesFurther(const ConvertSettings& settings, const Demuxer& source, const AVOutputFormat* container);
    // The streams such a job carries beside `video` and `mainAudio`: every further sound and subtitle track the
    // container holds; no further sound where the caller chose the sound track or left the sound out.
    static std::vector<int> furtherStreams(const ConvertSettings& settings, const Demuxer& source,
                                           const AVOutputFormat* container, int video, int mainAudio);

    // Whether the settings change the picture (size, rate, turn, crop, colour, effects, overlays) or the sound.
    static bool hasPictureEdits(const ConvertSettings& settings);
    static bool hasSoundEdits(const ConvertSettings& settings);
};

} // namespace mediacore
