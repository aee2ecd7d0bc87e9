#include "DnxhdProfile.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstdlib>
#include <initializer_list>

namespace mediacore {

namespace {

// The field-coded DNxHD forms FFmpeg's encoder opens (libavcodec's table, less the 1440x1080 form of 80 to 110
// Mbit/s, which it counts as experimental): for each size and sample depth, the rates in Mbit/s it takes for them. A
// form's data rate follows from its fixed frame size and the frame rate, so each is listed at the rates of 25 and 29.97
// frames a second: 1920x1080 8-bit 120/145 (606208 bytes a frame) and 185/220 (917504 bytes), 10-bit 185/220, 1440x1080
// 120/145.
struct FieldCodedForms {
    int width;
    int height;
    int depth;
    std::initializer_list<int> megabits;
};

const FieldCodedForms kFieldCoded[] = {
    {1920, 1080, 8, {120, 145, 185, 220}},
    {1920, 1080, 10, {185, 220}},
    {1440, 1080, 8, {120, 145}},
};

// DNxHD codes 4:2:2 in 8 or 10 bits with fields apart; 0 for any other pixel format.
int fieldCodedDepth(AVPixelFormat format) {
    if (format == AV_PIX_FMT_YUV422P)
        return 8;
    if (format == AV_PIX_FMT_YUV422P10LE)
        return 10;
    return 0;
}

const char* dnxhrProfile(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || descriptor->comp[0].depth <= 8)
        return "dnxhr_sq";
    return descriptor->log2_chroma_w == 0 ? "dnxhr_444" : "dnxhr_hqx";
}

} // namespace

DnxhdProfile::Choice DnxhdProfile::choose(int width, int height, AVPixelFormat format, bool interlaced,
                                          int64_t bitRate) {
    Choice choice;
    choice.profile = dnxhrProfile(format);
    const int depth = fieldCodedDepth(format);
    if (!interlaced || depth == 0)
        return choice;
    for (const FieldCodedForms& forms : kFieldCoded) {
        if (forms.width != width || forms.height != height || forms.depth != depth)
            continue;
        const auto off = [bitRate](int megabits) { return std::llabs(int64_t(megabits) * 1'000'000 - bitRate); };
        int chosen = 0;
        for (int megabits : forms.megabits)
            if (chosen == 0 || (bitRate > 0 ? off(megabits) < off(chosen) : megabits > chosen))
                chosen = megabits;
        choice.profile = "dnxhd";
        choice.bitRate = int64_t(chosen) * 1'000'000;
        choice.fieldCoded = true;
    }
    return choice;
}

} // namespace mediacore
