#include "LacedSoundBlocks.h"

#include "EbmlNumber.h"

#include "base/EngineLog.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string_view>

namespace mediacore {

namespace {

constexpr uint64_t kSegmentId = 0x18538067, kClusterId = 0x1F43B675, kBlockGroupId = 0xA0, kBlockId = 0xA1,
                   kSimpleBlockId = 0xA3, kTracksId = 0x1654AE6B, kTrackEntryId = 0xAE, kTrackNumberId = 0xD7,
                   kTrackTypeId = 0x83;
constexpr uint64_t kSoundTrack = 2; // a TrackType
// Laced blocks of a track checked at most (about two minutes of AC-3): where they all fit, the track is laced
// as written.
constexpr int kMostLacedBlocks = 4096;

struct LacedTrack {
    int stream = -1;
    int unlaced = 0;
    int laced = 0;
    bool done = false;
    bool unfit = false;
};

} // namespace

bool LacedSoundBlocks::lacesFit(int lacing, std::string_view head, uint64_t size) {
    if (size < 1 || head.empty())
        return false;
    const uint64_t laces = static_cast<unsigned char>(head[0]) + 1;
    head.remove_prefix(1);
    uint64_t left = size - 1; // the bytes after the count
    uint64_t total = 0;       // the sizes read so far
    int64_t lace = 0;         // EBML: the size read last
    if (lacing == 2)
        return left % laces == 0;
    for (uint64_t n = 0; n + 1 < laces; ++n) {
        if (lacing == 1) {
            unsigned byte = 0;
            do {
                if (left <= total)
                    return false;
                if (head.empty())
                    return true;
                byte = static_cast<unsigned char>(head[0]);
                head.remove_prefix(1);
                total += byte;
                --left;
            } while (byte == 0xff);
            continue;
        }
        // EBML: the first size as a number, each further one as a signed difference from the one before.
        uint64_t value = 0;
        const size_t length = readEbmlNumber(head, false, value);
        if (length == 0) // a first byte of 0 is no number; else the number runs past the bytes read or the block
            return !(head.size() > 0 && head[0] == 0) && head.size() < left;
        if (length > left)
            return false;
        head.remove_prefix(length);
        left -= length;
        if (n == 0) {
            lace = static_cast<int64_t>(value);
        } else {
            const int64_t bias = (int64_t{1} << (7 * length - 1)) - 1;
            lace += static_cast<int64_t>(value) - bias;
        }
        if (lace < 0)
            return false;
        total += static_cast<uint64_t>(lace);
        if (total > left)
            return false;
    }
    return total <= left;
}

std::vector<int> LacedSoundBlocks::unreadable(const std::string& path, const AVFormatContext& context,
                                              const std::atomic<bool>* stop) {
    std::vector<int> found;
    if (!context.iformat || !std::string_view(context.iformat->name).starts_with("matroska,"))
        return found;
    // The demuxer makes a stream of each track in the order of the Tracks element: its n-th sound track is the n-th
    // sound stream. The blocks name their track by its number.
    std::vector<int> soundStreams;
    for (unsigned i = 0; i < context.nb_streams; ++i)
        if (context.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            soundStreams.push_back(static_cast<int>(i));
    if (soundStreams.empty())
        return found;
    struct Entry {
        uint64_t number = 0;
        uint64_t type = 0;
    };
    std::vector<Entry> entries;
    std::map<uint64_t, LacedTrack> tracks; // by track number, once the first cluster is reached
    std::ifstream in;
    in.rdbuf()->pubsetbuf(nullptr, 0); // element headers far apart: each read is one read of the file
    in.open(path, std::ios::binary);
    if (!in)
        return found;
    in.seekg(0, std::ios::end);
    const auto end = static_cast<uint64_t>(in.tellg());
    std::string bytes(kBlockHead, '\0');
    const auto readAt = [&](uint64_t at, size_t count) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(bytes.data(), static_cast<std::streamsize>(std::min<uint64_t>(count, end - at)));
        return std::string_view(bytes.data(), static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    };
    size_t open = soundStreams.size();
    bool mapped = false;
    // Once every track's first blocks are looked at, the rest of the file is sampled: the first sound blocks of each
    // cluster, the cluster's other blocks passed over by its size (damage to the blocks from some point on).
    bool sampling = false;
    uint64_t clusterEnd = 0; // the current cluster's end; 0 where its size is unknown
    size_t sampled = 0;      // sound blocks looked at in the current cluster while sampling
    const auto unfitFound = [&] {
        return std::any_of(tracks.begin(), tracks.end(), [](const auto& track) { return track.second.unfit; });
    };
    for (uint64_t at = 0; at < end;) {
        if (open == 0 && !sampling) {
            // A track found unfit is left out whatever the rest holds; else the rest of this cluster is passed over.
            if (unfitFound() || clusterEnd == 0)
                break;
            sampling = true;
            at = clusterEnd;
            continue;
        }
        if (stop && stop->load(std::memory_order_relaxed))
            return {};
        std::string_view head = readAt(at, 12);
        uint64_t id = 0, size = 0;
        bool unknown = false;
        const size_t idLength = readEbmlNumber(head, true, id);
        const size_t sizeLength = idLength ? readEbmlNumber(head.substr(idLength), false, size, &unknown) : 0;
        if (!sizeLength)
            break;
        const uint64_t body = at + idLength + sizeLength;
        // The segment, its clusters and their block groups are entered; an element of unknown size elsewhere ends
        // the walk.
        if (id == kSegmentId || id == kClusterId || id == kBlockGroupId || id == kTracksId || id == kTrackEntryId) {
            if (id == kTrackEntryId)
                entries.emplace_back();
            if (id == kClusterId) {
                clusterEnd = unknown || size > end - body ? 0 : body + size;
                sampled = 0;
            }
            if (id == kClusterId && !mapped) {
                mapped = true;
                size_t sound = 0;
                for (const Entry& entry : entries)
                    if (entry.type == kSoundTrack && sound < soundStreams.size())
                        tracks[entry.number].stream = soundStreams[sound++];
                // Tracks the demuxer made no stream of: which stream is which is not known.
                if (sound != soundStreams.size() || tracks.size() != sound)
                    return found;
            }
            at = body;
            continue;
        }
        if (unknown || size > end - body)
            break;
        at = body + size;
        if ((id == kTrackNumberId || id == kTrackTypeId) && !entries.empty() && size >= 1 && size <= 8) {
            std::string_view value = readAt(body, size);
            uint64_t number = 0;
            for (char byte : value)
                number = (number << 8) | static_cast<unsigned char>(byte);
            (id == kTrackNumberId ? entries.back().number : entries.back().type) = number;
        }
        if (id != kSimpleBlockId && id != kBlockId)
            continue;
        std::string_view block = readAt(body, std::min<uint64_t>(size, kBlockHead));
        uint64_t number = 0;
        const size_t numberLength = readEbmlNumber(block, false, number);
        auto track = tracks.find(number);
        if (!numberLength || track == tracks.end() || (track->second.done && !sampling) ||
            block.size() < numberLength + 3)
            continue;
        LacedTrack& t = track->second;
        const int lacing = (static_cast<unsigned char>(block[numberLength + 2]) >> 1) & 3;
        if (sampling) {
            if (lacing != 0 && !lacesFit(lacing, block.substr(numberLength + 3), size - numberLength - 3)) {
                t.unfit = true;
                break;
            }
            // Laces that fit in a track whose first blocks were not laced: its blocks are looked at one by one
            // again, as a laced track's are.
            if (lacing != 0 && t.laced == 0) {
                t.laced = 1;
                t.done = false;
                ++open;
                sampling = false;
                continue;
            }
            if (++sampled >= kSampledBlocks * tracks.size()) {
                if (clusterEnd == 0)
                    break;
                at = clusterEnd;
            }
            continue;
        }
        if (lacing == 0) {
            t.done = t.laced == 0 && ++t.unlaced >= kUnlacedBlocks;
        } else if (!lacesFit(lacing, block.substr(numberLength + 3), size - numberLength - 3)) {
            t.unfit = t.done = true;
        } else {
            t.done = ++t.laced >= kMostLacedBlocks;
        }
        if (t.done)
            --open;
    }
    for (const auto& [number, t] : tracks)
        if (t.unfit) {
            EngineLog::note(path + ": blocks of sound stream " + std::to_string(t.stream) +
                            " are laced by sizes that do not fit them: the file is read without it");
            found.push_back(t.stream);
        }
    return found;
}

} // namespace mediacore
