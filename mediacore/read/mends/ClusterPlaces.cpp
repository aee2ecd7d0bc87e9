#include "ClusterPlaces.h"

#include "EbmlNumber.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace mediacore {

namespace {

constexpr uint64_t kEbml = 0x1A45DFA3;
constexpr uint64_t kSegment = 0x18538067;
constexpr uint64_t kCluster = 0x1F43B675;
constexpr uint64_t kClusterTime = 0xE7;
// Bytes read at a cluster's start: its ID and size, then its first elements (a CRC-32 may come before its time).
constexpr size_t kHeadBytes = 64;
// An element's ID and size take at most 12 bytes.
constexpr size_t kElementHeadBytes = 12;

// The EBML number at `at` of `bytes` (see readEbmlNumber); a size of all ones (unknown) reads as UINT64_MAX.
size_t readNumber(const std::string& bytes, size_t at, bool keepMarker, uint64_t& value) {
    if (at >= bytes.size())
        return 0;
    bool allOnes = false;
    const size_t length = readEbmlNumber(std::string_view(bytes).substr(at), keepMarker, value, &allOnes);
    if (length && !keepMarker && allOnes)
        value = UINT64_MAX;
    return length;
}

std::string bytesAt(std::ifstream& file, int64_t pos, size_t count) {
    std::string bytes(count, '\0');
    file.clear();
    file.seekg(pos);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, file.gcount())));
    return bytes;
}

// The element at `pos` of `file`: its ID, where its body starts and its size (UINT64_MAX: unknown); false when none
// can be read there.
bool elementAt(std::ifstream& file, int64_t pos, uint64_t& id, int64_t& body, uint64_t& size) {
    const std::string head = bytesAt(file, pos, kElementHeadBytes);
    const size_t idLength = readNumber(head, 0, true, id);
    const size_t sizeLength = idLength ? readNumber(head, idLength, false, size) : 0;
    body = pos + static_cast<int64_t>(idLength + sizeLength);
    return sizeLength > 0;
}

} // namespace

int64_t ClusterPlaces::timeAt(std::ifstream& file, int64_t pos) {
    const std::string head = bytesAt(file, pos, kHeadBytes);
    uint64_t id = 0, size = 0;
    size_t at = readNumber(head, 0, true, id);
    if (!at || id != kCluster)
        return -1;
    const size_t sizeLength = readNumber(head, at, false, size);
    if (!sizeLength)
        return -1;
    at += sizeLength;
    while (at < head.size()) {
        const size_t idLength = readNumber(head, at, true, id);
        const size_t length = idLength ? readNumber(head, at + idLength, false, size) : 0;
        if (!length || size == UINT64_MAX)
            return -1;
        const size_t body = at + idLength + length;
        if (id == kClusterTime) {
            if (size > 8 || body + size > head.size())
                return -1;
            int64_t time = 0;
            for (size_t i = 0; i < size; ++i)
                time = (time << 8) | static_cast<unsigned char>(head[body + i]);
            return time;
        }
        at = body + size;
    }
    return -1;
}

void ClusterPlaces::load(const std::string& path) {
    if (path == _path)
        return;
    _path = path;
    _clusters.clear();
    _anySetBack = false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    file.seekg(0, std::ios::end);
    const int64_t fileSize = file.tellg();
    uint64_t id = 0, size = 0;
    int64_t body = 0;
    // The EBML header, then the segment, whose elements are walked.
    if (!elementAt(file, 0, id, body, size) || id != kEbml || size == UINT64_MAX)
        return;
    const int64_t segment = body + static_cast<int64_t>(size);
    if (!elementAt(file, segment, id, body, size) || id != kSegment)
        return;
    const int64_t segmentEnd =
        size == UINT64_MAX ? fileSize : std::min<int64_t>(fileSize, body + static_cast<int64_t>(size));
    for (int64_t at = body; at < segmentEnd;) {
        int64_t elementBody = 0;
        if (!elementAt(file, at, id, elementBody, size) || size == UINT64_MAX ||
            size > static_cast<uint64_t>(segmentEnd - elementBody))
            break;
        const int64_t end = elementBody + static_cast<int64_t>(size);
        if (id == kCluster) {
            _clusters.push_back({at, end, timeAt(file, at)});
            _anySetBack = _anySetBack || setBack(static_cast<int>(_clusters.size()) - 1);
        }
        at = end;
    }
}

int ClusterPlaces::clusterAt(int64_t pos) const {
    // The last cluster starting at or before `pos`, when `pos` lies within it.
    const auto after = std::upper_bound(_clusters.begin(), _clusters.end(), pos,
                                        [](int64_t at, const Cluster& cluster) { return at < cluster.pos; });
    if (pos < 0 || after == _clusters.begin() || std::prev(after)->end <= pos)
        return -1;
    return static_cast<int>(std::prev(after) - _clusters.begin());
}

bool ClusterPlaces::setBack(int cluster) const {
    if (cluster <= 0 || cluster >= static_cast<int>(_clusters.size()))
        return false;
    const int64_t time = _clusters[cluster].time, before = _clusters[cluster - 1].time;
    return time >= 0 && before >= 0 && (time == before || time < before - kReorderedTicks);
}

} // namespace mediacore
