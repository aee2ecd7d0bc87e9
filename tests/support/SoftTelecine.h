#pragma once

#include "support/MediaFixtures.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// Film on a DVD as most discs carry it: 23.976 progressive pictures a second, coded once each, with flags that
// have a player show them at 29.97 by a 3:2 pull-down (soft telecine). The ffmpeg program's MPEG-2 encoder writes
// no such flags, so they are set in its elementary stream's bits:
// - the sequence header's frame rate code becomes 4 (30000/1001) and the sequence extension's progressive_sequence
//   0, as the discs state them;
// - each picture coding extension keeps progressive_frame and takes, in display order (the picture header's
//   temporal reference counted from its group's start), the 2:3 pattern of top_field_first / repeat_first_field:
//   A 1/1 (three fields, top first), B 0/0 (two, bottom first), C 0/1 (three, bottom first), D 1/0 (two, top first).
// Decoders give each picture once with repeat_pict set on A and C, lasting 1.5 and 1 frames of 29.97 in turn.
namespace SoftTelecine {

// Writes `name` in the fixture folder (once): the MPEG-2 elementary stream at `plain` with the pull-down flags set;
// its path, or "" when `plain` holds no picture coding extension to flag.
inline std::string pullDown(const std::string& plain, const std::string& name) {
    const std::string edited = MediaFixtures::dir() + "/" + name;
    if (std::ifstream(edited).good())
        return edited;
    std::ifstream in(plain, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto byte = [&bytes](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const std::string startCode("\0\0\1", 3);
    int groupStart = 0, inGroup = 0, displayed = 0, flagged = 0;
    for (size_t at = bytes.find(startCode); at != std::string::npos && at + 8 < bytes.size();
         at = bytes.find(startCode, at + 3)) {
        switch (byte(at + 3)) {
        case 0xb3: // sequence header: 12 bits width, 12 height, 4 aspect, 4 frame rate code
            bytes[at + 7] = static_cast<char>((byte(at + 7) & 0xf0) | 4);
            break;
        case 0xb8: // group of pictures: temporal references start again
            groupStart += inGroup;
            inGroup = 0;
            break;
        case 0x00: // picture header: 10 bits temporal reference
            displayed = groupStart + ((byte(at + 4) << 2) | (byte(at + 5) >> 6));
            ++inGroup;
            break;
        case 0xb5: // extension: its identifier in the top 4 bits
            if (byte(at + 4) >> 4 == 1) {
                // sequence extension: 4 bits identifier, 8 profile and level, then progressive_sequence
                bytes[at + 5] = static_cast<char>(byte(at + 5) & ~0x08);
            } else if (byte(at + 4) >> 4 == 8) {
                // picture coding extension: its fourth byte holds top_field_first (bit 7) and
                // repeat_first_field (bit 1); progressive_frame (the fifth byte's bit 7) stays set
                static const bool topFirst[4] = {true, false, false, true}, repeat[4] = {true, false, true, false};
                const int phase = displayed % 4;
                bytes[at + 7] = static_cast<char>((byte(at + 7) & ~0x82) | (topFirst[phase] ? 0x80 : 0) |
                                                  (repeat[phase] ? 0x02 : 0));
                ++flagged;
            }
            break;
        default:
            break;
        }
    }
    if (flagged == 0)
        return "";
    // Written under a name of its own and renamed, so a parallel test never reads half of it.
    const std::string partial = edited + ".part" + std::to_string(reinterpret_cast<uintptr_t>(&bytes));
    std::ofstream(partial, std::ios::binary) << bytes;
    return std::rename(partial.c_str(), edited.c_str()) == 0 ? edited : "";
}

} // namespace SoftTelecine
