#pragma once

// Where a Matroska (or WebM) file keeps its times, found by walking its EBML elements: each cluster's Timecode and
// each block's time (a signed 16-bit count of the cluster's ticks, after the block's track number). Tests damage
// those bytes to make the shapes damaged files come in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace matroskalayout {

struct ClusterTime {
    size_t at = 0;   // the value's first byte
    size_t size = 0; // the value's bytes (big-endian, unsigned)
};

struct BlockTime {
    size_t at = 0; // the 16-bit relative time's first byte
    int track = 0;
    bool key = false;   // a SimpleBlock flagged a key frame
    size_t element = 0; // the first byte of the block's element in its cluster (its BlockGroup's, where it has one)
};

struct Layout {
    std::vector<ClusterTime> clusters;
    std::vector<size_t> clusterStarts;     // each cluster element's first byte
    std::vector<ClusterTime> cueTimes;     // each cue's time (CueTime)
    std::vector<ClusterTime> cuePositions; // each cue's cluster position (CueClusterPosition)
    std::vector<BlockTime> blocks;         // in file order
};

namespace detail {

// A variable-length integer at `at`: its bytes (0 when none fits) and its value, the length marker kept for IDs and
// taken off for sizes. A size of all ones is unknown (~0).
inline size_t readNumber(const std::string& bytes, size_t at, bool keepMarker, uint64_t& value) {
    if (at >= bytes.size())
        return 0;
    const auto first = static_cast<unsigned char>(bytes[at]);
    size_t length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1))))
        ++length;
    if (length > 8 || at + length > bytes.size())
        return 0;
    value = keepMarker ? first : first & (0xff >> length);
    bool allOnes = value == (0xffu >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        value = (value << 8) | byte;
        allOnes = allOnes && byte == 0xff;
    }
    if (!keepMarker && allOnes)
        value = ~0ULL;
    return length;
}

constexpr uint64_t kSegment = 0x18538067, kCluster = 0x1F43B675, kClusterTime = 0xE7, kSimpleBlock = 0xA3,
                   kBlockGroup = 0xA0, kBlock = 0xA1, kCues = 0x1C53BB6B, kCuePoint = 0xBB, kCueTime = 0xB3,
                   kCueTrackPositions = 0xB7, kCueClusterPosition = 0xF1;

inline void walk(const std::string& bytes, size_t from, size_t to, Layout& layout, size_t group = std::string::npos) {
    for (size_t at = from; at < to;) {
        uint64_t id = 0, size = 0;
        const size_t idLength = readNumber(bytes, at, true, id);
        const size_t sizeLength = idLength ? readNumber(bytes, at + idLength, false, size) : 0;
        if (!sizeLength)
            return;
        const size_t body = at + idLength + sizeLength;
        // An element of unknown size (a live recording's segment or cluster) runs to its parent's end.
        const size_t end = size == ~0ULL || size > to - body ? to : body + size;
        if (id == kSegment || id == kCluster || id == kBlockGroup || id == kCues || id == kCuePoint ||
            id == kCueTrackPositions) {
            if (id == kCluster)
                layout.clusterStarts.push_back(at);
            walk(bytes, body, end, layout, id == kBlockGroup ? at : std::string::npos);
            if (size == ~0ULL)
                return;
        } else if (id == kClusterTime) {
            layout.clusters.push_back({body, end - body});
        } else if (id == kCueTime) {
            layout.cueTimes.push_back({body, end - body});
        } else if (id == kCueClusterPosition) {
            layout.cuePositions.push_back({body, end - body});
        } else if (id == kSimpleBlock || id == kBlock) {
            uint64_t track = 0;
            const size_t trackLength = readNumber(bytes, body, false, track);
            if (trackLength && body + trackLength + 3 <= end)
                layout.blocks.push_back({body + trackLength, static_cast<int>(track),
                                         id == kSimpleBlock && (bytes[body + trackLength + 2] & 0x80),
                                         group != std::string::npos ? group : at});
        }
        at = end;
    }
}

} // namespace detail

inline Layout read(const std::string& bytes) {
    Layout layout;
    // The EBML header, then the segment.
    detail::walk(bytes, 0, bytes.size(), layout);
    return layout;
}

inline int16_t blockTime(const std::string& bytes, const BlockTime& block) {
    return static_cast<int16_t>((static_cast<unsigned char>(bytes[block.at]) << 8) |
                                static_cast<unsigned char>(bytes[block.at + 1]));
}

inline void setBlockTime(std::string& bytes, const BlockTime& block, int16_t ticks) {
    bytes[block.at] = static_cast<char>((static_cast<uint16_t>(ticks) >> 8) & 0xff);
    bytes[block.at + 1] = static_cast<char>(static_cast<uint16_t>(ticks) & 0xff);
}

// The value of a cluster's Timecode (big-endian, unsigned).
inline uint64_t clusterTime(const std::string& bytes, const ClusterTime& cluster) {
    uint64_t value = 0;
    for (size_t i = 0; i < cluster.size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[cluster.at + i]);
    return value;
}

// Bytes `from` to `to` (not included, at least 9 of them) made one Void element, which readers pass over: what they
// held is gone, and every element around them stays where it was.
inline void voidOut(std::string& bytes, size_t from, size_t to) {
    std::string element(to - from, '\0');
    element[0] = '\xEC';
    element[1] = '\x01'; // a size of 8 bytes
    const uint64_t size = to - from - 9;
    for (size_t i = 0; i < 7; ++i)
        element[8 - i] = static_cast<char>((size >> (8 * i)) & 0xff);
    bytes.replace(from, to - from, element);
}

// Every tenth block (the 5th, 15th, ...) timed at an extreme of its cluster: +32767 and -32767 ticks by turns; the
// number of blocks changed.
inline int extremeBlockTimes(std::string& bytes) {
    const Layout layout = read(bytes);
    int changed = 0;
    for (size_t i = 5; i < layout.blocks.size(); i += 10, ++changed)
        setBlockTime(bytes, layout.blocks[i], changed % 2 ? -32767 : 32767);
    return changed;
}

// The Timecode of the middle cluster set to all ones (its size kept); whether there was one.
inline bool middleClusterTimeAllOnes(std::string& bytes) {
    const Layout layout = read(bytes);
    if (layout.clusters.size() < 3)
        return false;
    const ClusterTime& middle = layout.clusters[layout.clusters.size() / 2];
    bytes.replace(middle.at, middle.size, std::string(middle.size, '\xff'));
    return true;
}

// Every cluster's Timecode set to `byte` in each of its bytes (0: every cluster at the file's start; 0xff: each at
// the most its size holds); the number of clusters.
inline int everyClusterTime(std::string& bytes, char byte) {
    const Layout layout = read(bytes);
    for (const ClusterTime& cluster : layout.clusters)
        bytes.replace(cluster.at, cluster.size, std::string(cluster.size, byte));
    return static_cast<int>(layout.clusters.size());
}

// Each of `values` (cue times or positions) set to `byte` in each of its bytes; how many there are.
inline int fillEach(std::string& bytes, const std::vector<ClusterTime>& values, char byte) {
    for (const ClusterTime& value : values)
        bytes.replace(value.at, value.size, std::string(value.size, byte));
    return static_cast<int>(values.size());
}

} // namespace matroskalayout
