#pragma once

#include "support/MediaFixtures.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// A DVD-like .vob (3 s of MPEG-2 at 25 fps, an AC-3 track at 440 Hz and a second track of LPCM) whose LPCM packets
// all state 28-bit samples, which no LPCM holds: its pictures and AC-3 track are whole. Made once, as MediaFixtures
// makes its files; "" when it cannot be made.
inline std::string dvdWithDamagedLpcm() {
    const std::string clean = MediaFixtures::make(
        "dvd_two_tracks.vob", "-f lavfi -i testsrc2=size=352x288:rate=25:duration=3 "
                              "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
                              "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=3 -map 0 -map 1 -map 2 "
                              "-c:v mpeg2video -b:v 2M -c:a:0 ac3 -c:a:1 pcm_s16be -ac 2 -f vob");
    if (clean.empty())
        return "";
    const std::string damaged = MediaFixtures::dir() + "/dvd_lpcm_28bit.vob";
    if (std::ifstream(damaged).good())
        return damaged;
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Private stream 1 packets: the PES header's data length at byte 8, then the substream number (0xA0 for the
    // first LPCM track), its frame count and pointer, and the 3 bytes of the LPCM header, whose second holds the
    // sample size in its top two bits.
    const std::string privateStream("\0\0\1\xbd", 4);
    int changed = 0;
    for (size_t at = bytes.find(privateStream); at != std::string::npos && at + 16 < bytes.size();
         at = bytes.find(privateStream, at + 4)) {
        const size_t payload = at + 9 + static_cast<unsigned char>(bytes[at + 8]);
        if (payload + 6 < bytes.size() && static_cast<unsigned char>(bytes[payload]) == 0xa0) {
            bytes[payload + 5] = static_cast<char>(0xff);
            ++changed;
        }
    }
    if (changed == 0)
        return "";
    // Written under a name of its own and renamed, so a parallel test never reads half of it.
    const std::string partial = damaged + ".part" + std::to_string(reinterpret_cast<uintptr_t>(&bytes));
    std::ofstream(partial, std::ios::binary) << bytes;
    return std::rename(partial.c_str(), damaged.c_str()) == 0 ? damaged : "";
}
