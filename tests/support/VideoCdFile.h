#pragma once

#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// A Video CD's .dat as a disc holds it: 3 s of numbered MPEG-1 pictures at 25 a second and MP2 sound, an MPEG program
// stream of 2324-byte packs, each pack the payload of one 2352-byte CD sector of the second mode (a 12-byte sync,
// a 4-byte address, an 8-byte subheader, the payload, a 4-byte check), the sectors the data of a RIFF "CDXA" file.
// Made once, as MediaFixtures makes its files; "" when it cannot be made.
inline std::string numberedVideoCd() {
    const std::string stream = MediaFixtures::make(
        "numbered_vcd_packs.mpg", PictureNumbers::videoSource("25", 3) +
                                      " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -c:v mpeg1video "
                                      "-q:v 4 -c:a mp2 -b:a 224k -packetsize 2324 -f vcd");
    if (stream.empty())
        return "";
    const std::string dat = MediaFixtures::dir() + "/AVSEQ01.DAT";
    if (std::ifstream(dat).good())
        return dat;
    std::ifstream in(stream, std::ios::binary);
    const std::string packs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kPayload = 2324;
    const auto le32 = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = char((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const auto bcd = [](int value) { return char(((value / 10) << 4) | (value % 10)); };
    std::string sectors;
    for (size_t at = 0, sector = 150; at < packs.size(); at += kPayload, ++sector) {
        std::string payload = packs.substr(at, kPayload);
        payload.resize(kPayload, '\0');
        const int minute = int(sector / 4500), second = int(sector / 75 % 60), frame = int(sector % 75);
        sectors += std::string("\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x00", 12);
        sectors += std::string{bcd(minute), bcd(second), bcd(frame), char(2)};
        // File 1, channel 1, a form 2 sector of real-time video data, twice.
        sectors += std::string("\x01\x01\x64\x0f\x01\x01\x64\x0f", 8);
        sectors += payload;
        sectors += std::string(4, '\0');
    }
    const std::string format = "fmt " + le32(16) + std::string(16, '\0');
    const std::string body = "CDXA" + format + "data" + le32(uint32_t(sectors.size())) + sectors;
    // Written under a name of its own and renamed, so a parallel test never reads half of it.
    const std::string partial = dat + ".part" + std::to_string(reinterpret_cast<uintptr_t>(&sectors));
    std::ofstream(partial, std::ios::binary) << "RIFF" << le32(uint32_t(body.size())) << body;
    return std::rename(partial.c_str(), dat.c_str()) == 0 ? dat : "";
}
