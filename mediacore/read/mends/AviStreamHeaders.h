#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct AVFormatContext;

namespace mediacore {

// The stream headers (strh) of an AVI file as written, in stream order. The demuxer replaces a rate or scale of 0
// with the picture period (1/25 s when that is 0 too), which times sound by its blocks or frames at that period: a
// 44.1 kHz PCM track then lasts 1,764 times its length. Only the header's own values tell such a stream apart.
class AviStreamHeaders {
public:
    struct Header {
        std::string type; // "vids", "auds", ...
        uint32_t scale = 0;
        uint32_t rate = 0;
        uint32_t sampleSize = 0; // bytes a tick counts; 0: a chunk a tick
    };

    // The headers in `bytes`, the start of an AVI file; those its header list holds whole.
    static std::vector<Header> parse(std::string_view bytes);
    // The headers of the AVI file `path`; none when it cannot be read.
    static std::vector<Header> read(const std::string& path);

    // Gives the sound streams of the opened AVI `context` (the file `path`) whose stream header states no rate the
    // ticks their format shows, and the file the start and length those give.
    static void mendUnratedSound(AVFormatContext& context, const std::string& path);
};

} // namespace mediacore
