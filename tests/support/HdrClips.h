#pragma once

#include "support/LibraryDecode.h"
#include "support/MediaFixtures.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Small HDR and standard clips of known light: two flat grey patches side by side, the left one dim and the right
// one bright, and how a file written from them reads back.
namespace HdrClips {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 25;
constexpr int kSeconds = 2;

// 10-bit limited-range luma of the PQ clip's patches: PQ's code values of 100 and 1000 cd/m2.
constexpr int kPq100 = 509;
constexpr int kPq1000 = 724;
// The HLG clip's: HLG's 50 % and 75 % signal (75 %: where HDR productions place standard white).
constexpr int kHlg50 = 502;
constexpr int kHlg75 = 721;
// The standard clip's, 8-bit limited range.
constexpr int kStandardDim = 60;
constexpr int kStandardBright = 180;

inline std::string patches(int dim, int bright, const std::string& format) {
    return "-f lavfi -i color=c=black:s=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
           ":r=" + std::to_string(kRate) + ":d=" + std::to_string(kSeconds) +
           " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(kSeconds) +
           " -vf \"format=" + format + ",geq=lum=if(lt(X\\,W/2)\\," + std::to_string(dim) + "\\," +
           std::to_string(bright) + "):cb=" + (format == "yuv420p" ? "128" : "512") +
           ":cr=" + (format == "yuv420p" ? "128" : "512") + "\" ";
}

// HDR10 as a phone records it: HEVC Main 10, PQ, BT.2020, its mastering display (1000 cd/m2) and light level
// (1000 / 400) with every key picture, in Matroska with AAC sound.
inline std::string pq() {
    return MediaFixtures::make(
        "hdr_pq_hevc10.mkv",
        patches(kPq100, kPq1000, "yuv420p10le") +
            "-c:v libx265 -x265-params \"log-level=error:keyint=25:master-display=G(13250,34500)B(7500,3000)"
            "R(34000,16000)WP(15635,16450)L(10000000,1):max-cll=1000,400\" -color_primaries bt2020 -color_trc "
            "smpte2084 -colorspace bt2020nc -color_range tv -c:a aac");
}

// HLG: HEVC Main 10, ARIB STD-B67, BT.2020, no mastering data, in Matroska.
inline std::string hlg() {
    return MediaFixtures::make("hdr_hlg_hevc10.mkv", patches(kHlg50, kHlg75, "yuv420p10le") +
                                                         "-c:v libx265 -x265-params log-level=error:keyint=25 "
                                                         "-color_primaries bt2020 -color_trc arib-std-b67 "
                                                         "-colorspace bt2020nc -color_range tv -c:a aac");
}

// Standard: H.264 8-bit, untagged as most files are, in MP4.
inline std::string standard() {
    return MediaFixtures::make("hdr_standard_h264.mp4",
                               patches(kStandardDim, kStandardBright, "yuv420p") + "-c:v libx264 -c:a aac");
}

// The mean of the 8x8 square in the middle of the dim (0) or the bright (1) patch of a picture of the clips' size,
// whose pixels are `step` bytes apart, green at byte 1 (RGB24 and BGRA alike): the patches are grey.
inline double patch(const uint8_t* pixels, int step, int which) {
    double sum = 0;
    const int x0 = (2 * which + 1) * kWidth / 4 - 4, y0 = kHeight / 2 - 4;
    for (int y = y0; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 8; ++x)
            sum += pixels[(y * kWidth + x) * step + 1];
    return sum / 64;
}

// The light of the dim and the bright patch in picture `picture` (0: the first) of `path` as the ffmpeg program
// decodes it into `gray` (8-bit, full range) or `gray10le` (10-bit, full range): the medians of the pixels below and
// above the middle between the darkest and the brightest, whichever way the picture is turned. {-1, -1} when it cannot
// be decoded.
inline std::pair<double, double> levels(const std::string& path, const std::string& format = "gray", int picture = 0) {
    LibraryDecode::Pictures pictures{"select=eq(n\\," + std::to_string(picture) + ")", format};
    std::string bytes;
    if (!LibraryDecode::decode(path, &pictures, &bytes, nullptr, nullptr) || bytes.empty())
        return {-1, -1};
    std::vector<int> values;
    if (format == "gray10le")
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            values.push_back(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    else
        for (char c : bytes)
            values.push_back(static_cast<unsigned char>(c));
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const int middle = (*low + *high) / 2;
    std::vector<int> dim, bright;
    for (int v : values)
        (v <= middle ? dim : bright).push_back(v);
    auto median = [](std::vector<int>& v) {
        if (v.empty())
            return -1.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return double(v[v.size() / 2]);
    };
    if (bright.empty())
        return {median(dim), median(dim)};
    return {median(dim), median(bright)};
}

// A 10-bit limited-range luma code as the full-range `gray10le` reading of it.
inline double fullRange10(double code) {
    return (code - 64) * 1023 / 876;
}

} // namespace HdrClips
