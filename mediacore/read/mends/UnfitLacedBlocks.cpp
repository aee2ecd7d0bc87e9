#include "UnfitLacedBlocks.h"

#include "EbmlNumber.h"
#include "LacedSoundBlocks.h"

#include <algorithm>

namespace mediacore {

namespace {

constexpr uint64_t kClusterId = 0x1F43B675, kBlockGroupId = 0xA0, kBlockId = 0xA1, kSimpleBlockId = 0xA3;
// An element's ID and size take at most 12 bytes.
constexpr size_t kElementHead = 12;

} // namespace

void UnfitLacedBlocks::reset(const AVFormatContext& context, bool enabled, const std::string& path) {
    _context = &context;
    _enabled = enabled;
    if (path != _path) {
        _path = path;
        _readTracks.clear();
        _known.clear();
        _file.close();
    }
    _known.resize(context.nb_streams, false);
    _lastPos = -1;
    _lastUs = AV_NOPTS_VALUE;
    _lastEnd = -1;
}

std::string UnfitLacedBlocks::bytesAt(int64_t pos, size_t count) {
    if (!_file.is_open()) {
        _file.rdbuf()->pubsetbuf(nullptr, 0); // elements far apart: each read is one read of the file
        _file.open(_path, std::ios::binary);
    }
    std::string bytes(count, '\0');
    _file.clear();
    _file.seekg(pos);
    _file.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, _file.gcount())));
    return bytes;
}

uint64_t UnfitLacedBlocks::trackAt(int64_t pos) {
    uint64_t number = 0;
    return readEbmlNumber(bytesAt(pos, 8), false, number) ? number : 0;
}

UnfitLacedBlocks::Found UnfitLacedBlocks::passedOver(const AVPacket& packet) {
    Found found;
    const int index = packet.stream_index;
    if (!_enabled || packet.pos < 0 || index < 0 || index >= static_cast<int>(_known.size()))
        return found;
    if (!_known[index]) {
        _known[index] = true;
        if (const uint64_t number = trackAt(packet.pos))
            _readTracks.insert(number);
    }
    // A packet lying in a later cluster than the one read before it, further on than the elements between two
    // blocks take: the reading passed over what lies between.
    if (_lastPos >= 0 && packet.pos > _lastEnd + kBetweenBlocks) {
        _places.load(_path);
        const int from = _places.clusterAt(_lastPos), to = _places.clusterAt(packet.pos);
        for (int cluster = from; from >= 0 && cluster < to; ++cluster)
            lookAt(cluster, _lastPos, packet.pos, found.patches);
        found.readUpTo = _lastPos;
        found.readUpToUs = _lastUs;
    }
    if (packet.pos > _lastPos) {
        _lastPos = packet.pos;
        const int64_t time = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
        _lastUs =
            time == AV_NOPTS_VALUE ? _lastUs : av_rescale_q(time, _context->streams[index]->time_base, AV_TIME_BASE_Q);
    }
    _lastEnd = std::max(_lastEnd, packet.pos + packet.size);
    return found;
}

UnfitLacedBlocks::Found UnfitLacedBlocks::passedOverToEnd() {
    Found found;
    if (!_enabled || _lastPos < 0)
        return found;
    _places.load(_path);
    const int from = _places.clusterAt(_lastPos), last = _places.count() - 1;
    if (from < 0 || _places.endOf(last) <= _lastEnd + kBetweenBlocks)
        return found;
    for (int cluster = from; cluster <= last; ++cluster)
        lookAt(cluster, _lastPos, INT64_MAX, found.patches);
    found.readUpTo = _lastPos;
    found.readUpToUs = _lastUs;
    return found;
}

int64_t UnfitLacedBlocks::blockEnd(int64_t body, int64_t limit) {
    if (body < static_cast<int64_t>(kElementHead))
        return -1;
    // Its ID (one byte) and its size (1-8 bytes) lie right before it; a size that could be read with several
    // lengths is checked by the element after it.
    const std::string head = bytesAt(body - 9, 9);
    int64_t found = -1;
    for (size_t length = 1; length <= 8 && head.size() == 9; ++length) {
        const auto id = static_cast<unsigned char>(head[8 - length]);
        uint64_t size = 0;
        if ((id != kSimpleBlockId && id != kBlockId) ||
            readEbmlNumber(std::string_view(head).substr(9 - length), false, size) != length ||
            size > static_cast<uint64_t>(limit - body))
            continue;
        const int64_t end = body + static_cast<int64_t>(size);
        uint64_t nextId = 0, nextSize = 0;
        const std::string next = end < limit ? bytesAt(end, kElementHead) : std::string();
        const size_t nextIdLength = readEbmlNumber(next, true, nextId);
        if (end < limit &&
            (!nextIdLength || !readEbmlNumber(std::string_view(next).substr(nextIdLength), false, nextSize)))
            continue;
        if (found >= 0)
            return -1;
        found = end;
    }
    return found;
}

void UnfitLacedBlocks::lookAt(int cluster, int64_t after, int64_t before, std::vector<MxfIndexMend::Patch>& patches) {
    const int64_t end = std::min(_places.endOf(cluster), before);
    // In the cluster of the packet read last, from the end of its block where that is told (what lies before it was
    // read); else from the cluster's start.
    const int64_t resumed = _places.clusterAt(after) == cluster ? blockEnd(after, _places.endOf(cluster)) : -1;
    for (int64_t at = resumed >= 0 ? resumed : _places.startOf(cluster); at < end;) {
        const std::string head = bytesAt(at, kElementHead);
        uint64_t id = 0, size = 0;
        bool unknown = false;
        const size_t idLength = readEbmlNumber(head, true, id);
        const size_t sizeLength =
            idLength ? readEbmlNumber(std::string_view(head).substr(idLength), false, size, &unknown) : 0;
        if (!sizeLength)
            return;
        const int64_t body = at + static_cast<int64_t>(idLength + sizeLength);
        // The cluster and its block groups are entered; an element of unknown size within them ends the look.
        if (id == kClusterId || id == kBlockGroupId) {
            at = body;
            continue;
        }
        if (unknown || size > static_cast<uint64_t>(_places.endOf(cluster) - body))
            return;
        at = body + static_cast<int64_t>(size);
        if ((id != kSimpleBlockId && id != kBlockId) || body <= after || body >= before)
            continue;
        const std::string block =
            bytesAt(body, static_cast<size_t>(std::min<uint64_t>(size, LacedSoundBlocks::kBlockHead)));
        uint64_t number = 0;
        const size_t numberLength = readEbmlNumber(block, false, number);
        if (!numberLength || block.size() < numberLength + 3 || !_readTracks.count(number))
            continue;
        const auto flags = static_cast<unsigned char>(block[numberLength + 2]);
        const int lacing = (flags >> 1) & 3;
        if (lacing == 0 || LacedSoundBlocks::lacesFit(lacing, std::string_view(block).substr(numberLength + 3),
                                                      size - numberLength - 3))
            continue;
        patches.push_back(
            {body + static_cast<int64_t>(numberLength) + 2, std::string(1, static_cast<char>(flags & ~0x06))});
    }
}

} // namespace mediacore
