#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

namespace mediacore {

// Codec and container names: maps the names profiles use ("H264", "HEVC", "MPEG4", "VP9", "AAC", "MP3",
// "OPUS", "FLAC", "PCM", ... in any letter case, or FFmpeg encoder names such as "libx264") to encoders, picks
// the encoder we prefer for a codec, and knows which containers take which codecs.
class CodecCatalog {
public:
    struct Choice {
        bool copy = false;                // "copy": keep the stream's packets as they are
        const AVCodec* encoder = nullptr; // otherwise the encoder to use
    };

    // Resolves a name for a stream of `type`. False for an unknown name, a name without an encoder here, and a
    // codec of the other media type.
    static bool resolve(const std::string& name, AVMediaType type, Choice& choice);

    // The encoder we use for a codec: the library encoders of choice (libx264, libmp3lame, libopus, ...), else
    // FFmpeg's default encoder for it when that is neither hardware-bound nor experimental; nullptr when none.
    static const AVCodec* encoderFor(AVCodecID id);

    // The container an output path's extension names; nullptr when unknown. A .vob is written in the DVD form.
    static const AVOutputFormat* containerFor(const std::string& path);
    // The extension (no dot) an output written in its source's own form (Keep Original) takes after a source of
    // `extension`: the source's, but a Video CD's .dat (an MPEG program stream in CD sectors, which no writer makes)
    // is written as the program stream it holds, .mpg.
    static std::string keptExtension(const std::string& extension);
    // The kind of file a muxer writes, as the demuxer that reads it names it: muxers named after one use of a
    // container write that container (.ogv, .oga, .opus are Ogg; .m4v, .m4a are MP4; .vob and the disc forms are
    // MPEG program streams); other muxers' own names. "" for none.
    static std::string kind(const AVOutputFormat* container);
    // Whether a container can store a codec (containers that cannot tell are taken to accept it).
    static bool accepts(const AVOutputFormat* container, AVCodecID id);
    // A codec's common name, as its makers and players call it ("H.264", "WavPack", "DV", "AMR-NB").
    static std::string commonName(AVCodecID id);
    // "<common name> cannot be stored in a .<extension> file": why a stream does not go into the file the user named
    // `outputPath`, in the words the user chose it by.
    static std::string cannotStore(AVCodecID id, const std::string& outputPath);
    // The container's usual codec for a media type (AV_CODEC_ID_NONE for audio-only containers' video).
    static AVCodecID defaultCodec(const AVOutputFormat* container, AVMediaType type);
    // Whether a container stores a stream's display rotation (the MP4 family does; Matroska, WebM, AVI, MPEG-TS
    // and the rest here do not).
    static bool storesRotation(const AVOutputFormat* container);
    // Whether a container keeps packets timed before 0 and hides them from a player (an edit list: the MP4
    // family; granule positions: Ogg), rather than moving every stream later so that nothing starts before 0.
    static bool hidesLeadingPackets(const AVOutputFormat* container);
    // Whether it hides a stream's packets timed before 0 (a copy's priming frame of sound) from a player: as above,
    // but Ogg hides of Opus only the pre-skip its header states.
    static bool hidesLeadingPackets(const AVOutputFormat* container, const AVCodecParameters* stream);
    // Whether a container shows a track only up to where the pictures it times end, hiding a packet timed there with
    // no length of its own (an edit list: the MP4 family, fragmented files aside, whose edit lists run to the end).
    static bool hidesTrailingPackets(const AVOutputFormat* container);
    // Whether every packet of a codec's streams is a key frame (DV, Motion JPEG, ProRes, PCM): a copy can start on
    // any of them.
    static bool everyPacketKey(AVCodecID id);
    // Whether a container stores a picture's length as the step to the next picture in decoding order (the MP4
    // family): only the packet last in decoding order can make the stream end later than its pictures' steps.
    static bool timesByDecodingOrder(const AVOutputFormat* container);
    // Containers that hold sound only (mp3, m4a, wav, flac, ...), named by the output path's extension.
    static bool isAudioOnly(const std::string& path);
};

} // namespace mediacore
