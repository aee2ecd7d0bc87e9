#pragma once

// Shared by the tests of damaged and odd sources: what the ffprobe program counts in an output, a guard against
// runaway jobs, and damage done to a transport stream.

#include "libMediaCore.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace faulttest {

// The pictures the ffprobe program decodes from the first video stream.
inline long long countedFrames(const std::string& path) {
    const std::string out = captureOutput("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                          "stream=nb_read_frames -of csv=p=0 " +
                                          MediaFixtures::quote(path));
    return std::atoll(out.c_str());
}

// Seconds of sound the ffmpeg program decodes from the first audio stream (its samples over its rate).
inline double decodedSoundSeconds(const std::string& path) {
    return double(ffmpegMonoSound(path, 8000).size()) / 2.0 / 8000.0;
}

// Runs `start`; a job still running after a generous while is stopped with `stop`, so a runaway job fails its test
// instead of hanging it. Start's result.
template <typename Start, typename Stop> int startGuarded(Start start, Stop stop) {
    std::mutex lock;
    std::condition_variable changed;
    bool finished = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> held(lock);
        if (!changed.wait_for(held, std::chrono::seconds(120), [&] { return finished; }))
            stop();
    });
    const int rc = start();
    {
        std::lock_guard<std::mutex> held(lock);
        finished = true;
    }
    changed.notify_all();
    guard.join();
    return rc;
}

inline int convertGuarded(CONVERT_HANDLE job) {
    return startGuarded([job] { return apiMediaConvertStart(job); }, [job] { apiMediaConvertStop(job); });
}

inline int joinGuarded(JOIN_HANDLE job) {
    return startGuarded([job] { return apiMediaJoinStart(job); }, [job] { apiMediaJoinStop(job); });
}

// Sets the PTS and DTS of every PES header in the MPEG transport stream `bytes` to random values (33 bits each,
// marker bits kept), as damage would; the number of headers rewritten.
inline int randomisePesTimestamps(std::string& bytes, uint64_t seed) {
    std::mt19937_64 random(seed);
    const auto put = [&](size_t at, uint64_t ts, int marker) {
        bytes[at] = static_cast<char>((marker << 4) | (((ts >> 30) & 7) << 1) | 1);
        bytes[at + 1] = static_cast<char>((ts >> 22) & 0xff);
        bytes[at + 2] = static_cast<char>((((ts >> 15) & 0x7f) << 1) | 1);
        bytes[at + 3] = static_cast<char>((ts >> 7) & 0xff);
        bytes[at + 4] = static_cast<char>(((ts & 0x7f) << 1) | 1);
    };
    int rewritten = 0;
    for (size_t p = 0; p + 188 <= bytes.size(); p += 188) {
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
        if (byte(p) != 0x47 || !(byte(p + 1) & 0x40))
            continue;
        const int adaptation = (byte(p + 3) >> 4) & 3;
        size_t at = p + 4 + (adaptation == 3 ? 1 + byte(p + 4) : 0);
        if ((adaptation != 1 && adaptation != 3) || at + 19 > bytes.size() ||
            bytes.compare(at, 3, std::string("\0\0\1", 3)) != 0)
            continue;
        const int flags = byte(at + 7) >> 6;
        if (!(flags & 2))
            continue;
        put(at + 9, random() & ((1ULL << 33) - 1), flags == 2 ? 2 : 3);
        if (flags == 3)
            put(at + 14, random() & ((1ULL << 33) - 1), 1);
        ++rewritten;
    }
    return rewritten;
}

// Gives every audio and video tag of the FLV file `bytes` the timestamp (ms) `restamp` makes of its own; the number
// of tags changed.
template <typename Restamp> int restampFlvTags(std::string& bytes, Restamp restamp) {
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])); };
    int changed = 0;
    // The header (9 bytes) and the first previous-tag size (4); each tag: type, size (3), timestamp (3, then its high
    // byte), stream id (3), data, previous-tag size (4).
    for (size_t at = 13; at + 11 <= bytes.size();) {
        const size_t size = (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
        if (byte(at) == 8 || byte(at) == 9) {
            const uint32_t old = (byte(at + 7) << 24) | (byte(at + 4) << 16) | (byte(at + 5) << 8) | byte(at + 6);
            const uint32_t now = restamp(old);
            bytes[at + 4] = static_cast<char>((now >> 16) & 0xff);
            bytes[at + 5] = static_cast<char>((now >> 8) & 0xff);
            bytes[at + 6] = static_cast<char>(now & 0xff);
            bytes[at + 7] = static_cast<char>((now >> 24) & 0xff);
            changed += now != old;
        }
        at += 11 + size + 4;
    }
    return changed;
}

inline int zeroFlvTimestamps(std::string& bytes) {
    return restampFlvTags(bytes, [](uint32_t) { return 0u; });
}

// Sets every step of every MP4/MOV sample table's time-to-sample box (stts) to 0; the number of entries changed.
inline int zeroSampleSteps(std::string& bytes) {
    const auto word = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) | (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    int changed = 0;
    // After the box's name: version and flags (4), the entry count (4), then (sample count, step) pairs.
    for (size_t at = bytes.find("stts"); at != std::string::npos && at + 12 <= bytes.size();
         at = bytes.find("stts", at + 4)) {
        const uint32_t entries = word(at + 8);
        for (uint32_t i = 0; i < entries && at + 20 + 8 * i <= bytes.size(); ++i, ++changed)
            bytes.replace(at + 16 + 8 * i, 4, std::string(4, '\0'));
    }
    return changed;
}

// The checksum of the Ogg page `page` (its checksum field taken as 0).
inline uint32_t oggPageChecksum(const std::string& page) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int k = 0; k < 8; ++k)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : static_cast<unsigned char>(page[i]);
        crc = (crc << 8) ^ table[((crc >> 24) & 0xff) ^ byte];
    }
    return crc;
}

inline std::string littleEndian(uint64_t value, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// Sets the granule position of every Ogg page of `bytes` that states one to 0, each page's checksum made anew; the
// number of pages changed.
inline int zeroOggGranules(std::string& bytes) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    int changed = 0;
    for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        const size_t segments = byte(at + 26);
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            length += byte(at + 27 + i);
        if (at + length > bytes.size())
            break;
        // Header pages (flag 2: the stream's first) and pages on which no packet ends (granule -1) keep theirs.
        if (!(byte(at + 5) & 2) && bytes.compare(at + 6, 8, std::string(8, '\xff')) != 0) {
            bytes.replace(at + 6, 8, std::string(8, '\0'));
            ++changed;
        }
        bytes.replace(at + 22, 4, littleEndian(oggPageChecksum(bytes.substr(at, length)), 4));
        at += length;
    }
    return changed;
}

// An Ogg page of granule 0 of stream `serial` whose segments are `lacing` (at most 255 of them) and `body`;
// `flags` 2 on a stream's first page, 4 on its last.
inline std::string oggPage(uint32_t serial, uint32_t sequence, int flags, const std::string& lacing,
                           const std::string& body) {
    std::string page = std::string("OggS") + '\0' + static_cast<char>(flags) + std::string(8, '\0') +
                       littleEndian(serial, 4) + littleEndian(sequence, 4) + std::string(4, '\0');
    page += static_cast<char>(lacing.size());
    page += lacing + body;
    page.replace(22, 4, littleEndian(oggPageChecksum(page), 4));
    return page;
}

// An Ogg page of granule 0 holding the one packet `packet` of stream `serial`.
inline std::string oggPage(uint32_t serial, uint32_t sequence, int flags, const std::string& packet) {
    return oggPage(serial, sequence, flags,
                   std::string(packet.size() / 255, '\xff') + static_cast<char>(packet.size() % 255), packet);
}

// Puts the packets of each stream of the Ogg file `bytes` after its first two pages (its headers, as the ffmpeg
// program writes them) on pages of `packetsPerPage` packets, as writers that fill their pages do (the ffmpeg
// program's hold a key picture alone and the 11 pictures after it), every granule 0. Each page stands where its
// first packet's did; with `lastOpenedFirst` the first page of packets of the stream opened last (the sound) comes
// before all others. The number of pages written; 0 when a packet spans pages (not regrouped).
inline int regroupOggPackets(std::string& bytes, int packetsPerPage, bool lastOpenedFirst = false) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    struct Open {
        size_t slot = 0; // where the page stands among those written
        uint32_t sequence = 0;
        int pages = 0, packets = 0;
        std::string lacing, body;
    };
    std::vector<std::pair<uint32_t, Open>> streams;
    std::vector<std::string> pages;
    const auto finish = [&](uint32_t serial, Open& open, int flags) {
        pages[open.slot] = oggPage(serial, open.sequence++, flags, open.lacing, open.body);
        open.packets = 0;
        open.lacing.clear();
        open.body.clear();
    };
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        const size_t segments = byte(at + 26);
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            length += byte(at + 27 + i);
        if (at + length > bytes.size() || (byte(at + 5) & 1) || (segments > 0 && byte(at + 26 + segments) == 255))
            return 0;
        const uint32_t serial = static_cast<uint32_t>(byte(at + 14)) | static_cast<uint32_t>(byte(at + 15)) << 8 |
                                static_cast<uint32_t>(byte(at + 16)) << 16 | static_cast<uint32_t>(byte(at + 17)) << 24;
        auto found = std::find_if(streams.begin(), streams.end(), [&](const auto& s) { return s.first == serial; });
        if (found == streams.end())
            found = streams.insert(streams.end(), {serial, Open{}});
        Open& open = found->second;
        if (open.pages++ < 2) {
            pages.push_back(bytes.substr(at, length));
            ++open.sequence;
            at += length;
            continue;
        }
        const bool ends = byte(at + 5) & 4;
        for (size_t i = 0, body = at + 27 + segments; i < segments; body += byte(at + 27 + i), ++i) {
            if (open.lacing.empty()) {
                open.slot = pages.size();
                pages.emplace_back();
            }
            if (open.lacing.size() == 255)
                return 0;
            open.lacing += static_cast<char>(byte(at + 27 + i));
            open.body += bytes.substr(body, byte(at + 27 + i));
            // A page is written when it holds its packets, when the next might not fit, or at the stream's end.
            if (byte(at + 27 + i) < 255 &&
                (++open.packets == packetsPerPage || open.lacing.size() > 200 || (ends && i + 1 == segments)))
                finish(serial, open, ends && i + 1 == segments ? 4 : 0);
        }
        at += length;
    }
    for (auto& [serial, open] : streams)
        if (!open.lacing.empty())
            finish(serial, open, 4);
    const size_t headers = 2 * streams.size();
    if (lastOpenedFirst && !streams.empty() && pages.size() > headers) {
        const std::string serial = littleEndian(streams.back().first, 4);
        auto first = std::find_if(pages.begin() + static_cast<std::ptrdiff_t>(headers), pages.end(),
                                  [&](const std::string& page) { return page.compare(14, 4, serial) == 0; });
        if (first != pages.end())
            std::rotate(pages.begin() + static_cast<std::ptrdiff_t>(headers), first, first + 1);
    }
    bytes.clear();
    for (const std::string& page : pages)
        bytes += page;
    return static_cast<int>(pages.size());
}

// Puts a skeleton stream ahead of the streams of the Ogg file `bytes`, as other muxers write one: its head first,
// after the other streams' first pages a bone for the first of them (pictures of 25 a second, granules shifted by
// 6 bits) that states its start at granule `start`, then the skeleton's end. Whether the file's first page was found.
inline bool addOggSkeleton(std::string& bytes, uint64_t start) {
    if (bytes.size() < 27 || bytes.compare(0, 4, "OggS") != 0)
        return false;
    const std::string firstSerial = bytes.substr(14, 4);
    // Head: version 4.0, presentation and base times 0/1000, no time of day, segment length and data offset unknown.
    const std::string head = std::string("fishead", 8) + littleEndian(4, 2) + littleEndian(0, 2) + littleEndian(0, 8) +
                             littleEndian(1000, 8) + littleEndian(0, 8) + littleEndian(1000, 8) +
                             std::string(20, '\0') + littleEndian(0, 8) + littleEndian(0, 8);
    // Bone: where its message fields start, the stream, its 3 header packets, its granule rate, start, preroll and
    // shift.
    const std::string bone = std::string("fisbone", 8) + littleEndian(44, 4) + firstSerial + littleEndian(3, 4) +
                             littleEndian(25, 8) + littleEndian(1, 8) + littleEndian(start, 8) + littleEndian(0, 4) +
                             static_cast<char>(6) + std::string(3, '\0') + "Content-Type: video/theora\r\n";
    constexpr uint32_t kSerial = 0x5eed;
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0 && (bytes[at + 5] & 2)) {
        size_t length = 27 + static_cast<unsigned char>(bytes[at + 26]);
        for (size_t i = 0; i < static_cast<unsigned char>(bytes[at + 26]); ++i)
            length += static_cast<unsigned char>(bytes[at + 27 + i]);
        at += length;
    }
    bytes.insert(at, oggPage(kSerial, 1, 0, bone) + oggPage(kSerial, 2, 4, std::string()));
    bytes.insert(0, oggPage(kSerial, 0, 2, head));
    return true;
}

// Where an ASF file's data packets lie: all of one size, `count` of them from `first` on (as its header states).
struct AsfPackets {
    size_t first = 0;
    size_t size = 0;
    size_t count = 0;
    bool found() const { return size > 0 && count > 0; }
    size_t at(size_t packet) const { return first + packet * size; }
};

inline AsfPackets asfPackets(const std::string& bytes) {
    const auto littleEndian = [&bytes](size_t at, int size) {
        uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    // The file properties object (its GUID as stored) states the packet size 92 bytes after its GUID; the data
    // object states its packet count 40 bytes after its GUID, and its packets start 50 bytes after it.
    const std::string properties("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
    const std::string data("\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    const size_t props = bytes.find(properties), at = bytes.find(data);
    AsfPackets packets;
    if (props == std::string::npos || at == std::string::npos || at + 50 > bytes.size())
        return packets;
    packets.first = at + 50;
    packets.size = littleEndian(props + 92, 4);
    packets.count = littleEndian(at + 40, 8);
    if (packets.count > (bytes.size() - packets.first) / std::max<size_t>(packets.size, 1))
        packets = AsfPackets{};
    return packets;
}

// Data packets `a` and `b` of an ASF file exchanged; false where it has no such packets.
inline bool swapAsfPackets(std::string& bytes, size_t a, size_t b) {
    const AsfPackets packets = asfPackets(bytes);
    if (!packets.found() || a == b || a >= packets.count || b >= packets.count)
        return false;
    const std::string kept = bytes.substr(packets.at(a), packets.size);
    bytes.replace(packets.at(a), packets.size, bytes, packets.at(b), packets.size);
    bytes.replace(packets.at(b), packets.size, kept);
    return true;
}

// `clean` with `damage` done to its bytes, under `name` in the fixture folder (written under a temporary name and
// renamed, as the fixtures are); "" when `damage` found nothing to damage.
inline std::string damagedCopy(const std::string& clean, const std::string& name,
                               const std::function<bool(std::string&)>& damage) {
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || !damage(bytes))
        return "";
    const std::string damaged = MediaFixtures::dir() + "/" + name;
    const std::string part = damaged + "." + std::to_string(::getpid()) + ".tmp";
    std::ofstream(part, std::ios::binary) << bytes;
    std::rename(part.c_str(), damaged.c_str());
    return damaged;
}

#ifdef ENGINE_JOB_RUNNER
// What engine_job_runner (see there for `arguments`) did with one job in a process of its own, whose temporary
// folder is `temporary`, with `environment` ("NAME=value ...") in front of it. A job that crashes or never ends
// (killed after a generous while) fails its test without taking the test program with it.
struct IsolatedRun {
    bool ended = false; // the runner ran the job to its end and printed Start's result
    int start = 0;      // Start's result
    std::string log;    // what the engine wrote to stderr
    std::string out;    // what the runner printed
};

inline IsolatedRun runIsolated(const std::vector<std::string>& arguments, const std::string& temporary,
                               const std::string& environment = std::string()) {
    std::string command = "env TMPDIR=" + MediaFixtures::quote(temporary) + " " + environment + " timeout -s KILL 90 " +
                          MediaFixtures::quote(ENGINE_JOB_RUNNER);
    for (const std::string& argument : arguments)
        command += " " + MediaFixtures::quote(argument);
    const std::string logFile = MediaFixtures::freshDir("damaged-log") + "/stderr.txt";
    int status = -1;
    const std::string out = captureOutput(command + " 2>" + MediaFixtures::quote(logFile), &status);
    IsolatedRun run;
    run.log = captureOutput("cat " + MediaFixtures::quote(logFile));
    run.out = out;
    run.ended = status == 0 && !out.empty();
    run.start = std::atoi(out.c_str());
    return run;
}
#endif

} // namespace faulttest
