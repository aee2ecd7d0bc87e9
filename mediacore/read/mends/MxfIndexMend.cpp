/*
 * Checks an MXF file's index against its essence, builds byte patches that rewrite stated offsets
 * and KLV lengths, and serves the file through an AVIOContext that lays those patches over what it
 * reads. find() gets the partitions from the random index pack or the footer's chain. It takes
 * each partition's first essence KLV and the index segments before it, and checks a sample of
 * stated offsets. When any of them misses a content package, it walks the essence for each edit
 * unit's true offset. openView() hands a View to the context, which only close() frees.
 */
#include "MxfIndexMend.h"

#include "base/EngineLog.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace mediacore {

namespace {

constexpr uint8_t kKeyPrefix[4] = {0x06, 0x0e, 0x2b, 0x34};
// Partition packs: byte 13 says header (2), body (3) or footer (4).
constexpr uint8_t kPartitionPrefix[13] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};
constexpr uint8_t kIndexSegment[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                       0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00};
// Bytes 8-11 of every generic container essence element and system item.
constexpr uint8_t kEssenceItem[4] = {0x0d, 0x01, 0x03, 0x01};
// The KLVs walked before a partition's essence (its metadata and index) or within it, at most: a bound for damage.
constexpr int kMostKlvs = 10'000'000;
// Indexed offsets checked before the essence is walked.
constexpr int64_t kCheckedEntries = 64;

// Reads `size` bytes as an unsigned big-endian number. Example: {0x01, 0x02} gives 258.
uint64_t bigEndian(const uint8_t* bytes, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return value;
}

class File {
public:
    explicit File(const std::string& path) : _file(std::fopen(path.c_str(), "rb")) {
        if (_file && fseeko(_file, 0, SEEK_END) == 0)
            _size = ftello(_file);
    }
    ~File() {
        if (_file)
            std::fclose(_file);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int64_t size() const { return _size; }
    bool read(int64_t at, void* out, int64_t count) {
        // Comparing at with _size - count keeps the range inside the file without forming at +
        // count.
        return _file && at >= 0 && count >= 0 && at <= _size - count && fseeko(_file, at, SEEK_SET) == 0 &&
               std::fread(out, 1, static_cast<size_t>(count), _file) == static_cast<size_t>(count);
    }

private:
    std::FILE* _file;
    int64_t _size = 0;
};

struct Klv {
    int64_t at = 0;
    uint8_t key[16] = {};
    int64_t valueAt = 0;
    int64_t length = 0;
    int64_t end() const { return valueAt + length; }
    bool essence() const { return std::memcmp(key + 8, kEssenceItem, sizeof kEssenceItem) == 0; }
    bool partition() const { return std::memcmp(key, kPartitionPrefix, sizeof kPartitionPrefix) == 0; }
};

// The KLV at `at`, when a key starts there and its value lies within the file.
bool klvAt(File& file, int64_t at, Klv& klv) {
    // Room for a 16-byte key, a length byte and up to 8 further length bytes.
    uint8_t head[25];
    // Near the file's end fewer bytes are read, but a key and one length byte are always needed.
    const int64_t count = std::min<int64_t>(sizeof head, file.size() - at);
    if (count < 17 || !file.read(at, head, count) || std::memcmp(head, kKeyPrefix, sizeof kKeyPrefix) != 0)
        return false;
    klv.at = at;
    std::memcpy(klv.key, head, 16);
    int lengthBytes = 1;
    uint64_t length = head[16];
    // BER long form: the low seven bits count the length bytes that follow. Example: 0x83 then 00
    // 01 00 gives length 256, with the value starting at at + 20.
    if (length & 0x80) {
        const int bytes = static_cast<int>(length & 0x7f);
        if (bytes == 0 || bytes > 8 || 17 + bytes > count)
            return false;
        length = bigEndian(head + 17, bytes);
        lengthBytes += bytes;
    }
    klv.valueAt = at + 16 + lengthBytes;
    // A value running past the file's end rejects the KLV, so every accepted KLV's end() lies
    // within the file.
    if (length > static_cast<uint64_t>(file.size() - klv.valueAt))
        return false;
    klv.length = static_cast<int64_t>(length);
    return true;
}

struct Partition {
    int64_t at = 0;
    int64_t previous = 0;
    int64_t footer = 0;
    uint32_t bodySid = 0;
    int64_t bodyOffset = 0;
    int64_t packEnd = 0;
    int64_t essenceAt = -1; // the first essence KLV
    int64_t essenceEnd = 0; // the next partition
};

bool partitionAt(File& file, int64_t at, Partition& partition) {
    Klv klv;
    uint8_t value[64];
    // Only partition packs whose value holds at least the 64 bytes read below are taken.
    if (!klvAt(file, at, klv) || !klv.partition() || klv.key[13] < 2 || klv.key[13] > 4 ||
        klv.length < static_cast<int64_t>(sizeof value) || !file.read(klv.valueAt, value, sizeof value))
        return false;
    partition.at = at;
    partition.previous = static_cast<int64_t>(bigEndian(value + 16, 8));
    partition.footer = static_cast<int64_t>(bigEndian(value + 24, 8));
    partition.bodyOffset = static_cast<int64_t>(bigEndian(value + 52, 8));
    partition.bodySid = static_cast<uint32_t>(bigEndian(value + 60, 4));
    partition.packEnd = klv.end();
    // A body offset with its top bit set reads as negative and rejects the pack.
    return partition.bodyOffset >= 0;
}

// Every partition, by the random index pack at the file's end, else back from the footer the header names.
std::vector<Partition> partitions(File& file) {
    std::vector<int64_t> offsets;
    uint8_t tail[4];
    // The last four bytes count back from the file's end to where the random index pack should
    // start.
    if (file.read(file.size() - 4, tail, 4)) {
        const int64_t ripAt = file.size() - static_cast<int64_t>(bigEndian(tail, 4));
        Klv rip;
        if (ripAt > 0 && klvAt(file, ripAt, rip) && rip.key[13] == 0x11 && rip.end() == file.size()) {
            // The value's last four bytes are left out, and each 12-byte pair holds an offset in
            // bytes 4-11. Example: a 40-byte value leaves 36 bytes, which is three pairs.
            std::vector<uint8_t> pairs(static_cast<size_t>(std::max<int64_t>(rip.length - 4, 0)));
            if (file.read(rip.valueAt, pairs.data(), static_cast<int64_t>(pairs.size())))
                for (size_t i = 0; i + 12 <= pairs.size(); i += 12)
                    offsets.push_back(static_cast<int64_t>(bigEndian(pairs.data() + i + 4, 8)));
        }
    }
    Partition header;
    // Without that pack, the chain runs back from the footer. Each pack must name an earlier one,
    // so the walk always moves toward the file's start and stops after a million partitions.
    if (offsets.empty() && partitionAt(file, 0, header) && header.footer > 0)
        for (int64_t at = header.footer; at > 0 && offsets.size() < 1'000'000;) {
            Partition p;
            if (!partitionAt(file, at, p) || p.previous >= at)
                return {};
            offsets.push_back(at);
            at = p.previous;
        }
    if (offsets.empty())
        return {};
    // The header at 0 is always included, and sorting and removing duplicates puts each partition
    // once in file order. A single unreadable partition drops them all.
    offsets.push_back(0);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<Partition> found;
    for (const int64_t at : offsets) {
        Partition p;
        if (!partitionAt(file, at, p))
            return {};
        found.push_back(p);
    }
    for (size_t i = 0; i < found.size(); ++i)
        found[i].essenceEnd = i + 1 < found.size() ? found[i + 1].at : file.size();
    return found;
}

struct Entry {
    int64_t unit;
    int64_t fieldAt; // where its stream offset lies in the file
    int64_t stated;
};

// The entries of the index segment `segment` for the body `bodySid`; false when it is damaged past reading.
bool readSegment(File& file, const Klv& segment, uint32_t bodySid, std::vector<Entry>& entries) {
    // The value is a run of local sets, each a 2-byte tag, a 2-byte size and that many bytes.
    std::vector<uint8_t> value(static_cast<size_t>(segment.length));
    if (!file.read(segment.valueAt, value.data(), segment.length))
        return false;
    int64_t start = 0;
    uint32_t sid = bodySid;
    size_t arrayAt = 0, arraySize = 0;
    for (size_t at = 0; at + 4 <= value.size();) {
        const auto tag = static_cast<uint16_t>(bigEndian(&value[at], 2));
        const auto size = static_cast<size_t>(bigEndian(&value[at + 2], 2));
        // A set running past the value marks the segment as damaged.
        if (at + 4 + size > value.size())
            return false;
        // Three tags are used: an 8-byte one gives the first edit unit, a 4-byte one the body SID
        // (bodySid when absent), and a third gives the entry array.
        if (tag == 0x3f0c && size == 8)
            start = static_cast<int64_t>(bigEndian(&value[at + 4], 8));
        else if (tag == 0x3f07 && size == 4)
            sid = static_cast<uint32_t>(bigEndian(&value[at + 4], 4));
        else if (tag == 0x3f0a) {
            arrayAt = at + 4;
            arraySize = size;
        }
        at += 4 + size;
    }
    // A segment for another body, or one without an entry array, adds nothing but does not fail.
    if (sid != bodySid || arraySize < 8 || start < 0)
        return true;
    const uint64_t count = bigEndian(&value[arrayAt], 4), length = bigEndian(&value[arrayAt + 4], 4);
    // The array opens with a 4-byte count and a 4-byte entry length. Each entry needs 11 bytes,
    // since its offset is read from bytes 3-10. Example: 3 entries of 11 bytes need 33 bytes after
    // the 8-byte head.
    if (length < 11 || count * length > arraySize - 8)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        // fieldAt is the file position of the offset, so a patch there overwrites just that field.
        const size_t at = arrayAt + 8 + i * length + 3;
        entries.push_back({start + static_cast<int64_t>(i), segment.valueAt + static_cast<int64_t>(at),
                           static_cast<int64_t>(bigEndian(&value[at], 8))});
    }
    return true;
}

class Essence {
public:
    Essence(File& file, std::vector<Partition> partitions) : _file(file), _partitions(std::move(partitions)) {}

    // Finds each partition's first essence KLV and the index entries of the one body that holds essence; false when
    // no such body, or more than one.
    bool read(std::vector<Entry>& entries) {
        // Segments are gathered from every partition and read only once the one body SID is known.
        std::vector<Klv> segments;
        for (Partition& p : _partitions) {
            Klv klv;
            int walked = 0;
            // The walk runs from the pack's end to the next partition and stops at the first
            // essence KLV, at an unreadable KLV, or after kMostKlvs.
            for (int64_t at = p.packEnd; at < p.essenceEnd && ++walked < kMostKlvs && klvAt(_file, at, klv);
                 at = klv.end()) {
                if (klv.essence()) {
                    p.essenceAt = at;
                    break;
                }
                if (std::memcmp(klv.key, kIndexSegment, sizeof kIndexSegment) == 0)
                    segments.push_back(klv);
            }
            // Partitions without essence, or with body SID 0, neither set nor contest the body.
            if (p.essenceAt < 0 || !p.bodySid)
                continue;
            if (_bodySid && _bodySid != p.bodySid)
                return false;
            _bodySid = p.bodySid;
            // The first essence KLV's key is taken as the key every content package starts with.
            if (_packageKey.empty()) {
                uint8_t key[16];
                if (!_file.read(p.essenceAt, key, 16))
                    return false;
                _packageKey.assign(key, key + 16);
            }
        }
        if (!_bodySid)
            return false;
        for (const Klv& segment : segments)
            if (!readSegment(_file, segment, _bodySid, entries))
                return false;
        return true;
    }

    // Whether a content package starts at the stream offset `offset`.
    bool packageAt(int64_t offset) {
        const Partition* p = partitionOf(offset);
        Klv klv;
        // A stream offset maps to a file position relative to its partition. Example: bodyOffset
        // 1000, essenceAt 5000 and offset 1200 give 5200.
        return p && klvAt(_file, p->essenceAt + (offset - p->bodyOffset), klv) &&
               std::equal(_packageKey.begin(), _packageKey.end(), klv.key);
    }

    // The stream offsets at which content packages start, in order, as far as the essence can be walked.
    std::vector<int64_t> packages() {
        std::vector<int64_t> found;
        int walked = 0;
        for (const Partition& p : _partitions) {
            if (p.bodySid != _bodySid || p.essenceAt < 0)
                continue;
            Klv klv;
            int64_t at = p.essenceAt;
            for (; at < p.essenceEnd && ++walked < kMostKlvs && klvAt(_file, at, klv); at = klv.end())
                if (std::equal(_packageKey.begin(), _packageKey.end(), klv.key))
                    found.push_back(p.bodyOffset + (at - p.essenceAt));
            // Later partitions are not walked once one stops short, so the offsets found stay one
            // per edit unit, in order, with none skipped.
            if (at < p.essenceEnd)
                break; // the essence cannot be walked past here
        }
        return found;
    }

private:
    // Takes the partition of this body with the largest body offset not past `offset`, then
    // requires `offset` to fall within that partition's essence.
    const Partition* partitionOf(int64_t offset) const {
        const Partition* found = nullptr;
        for (const Partition& p : _partitions)
            if (p.bodySid == _bodySid && p.essenceAt >= 0 && p.bodyOffset <= offset &&
                (!found || p.bodyOffset >= found->bodyOffset))
                found = &p;
        return found && offset - found->bodyOffset < found->essenceEnd - found->essenceAt ? found : nullptr;
    }

    File& _file;
    std::vector<Partition> _partitions;
    uint32_t _bodySid = 0;
    std::vector<uint8_t> _packageKey;
};

struct View {
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View() {
        if (file)
            std::fclose(file);
    }
    std::FILE* file = nullptr;
    int64_t size = 0;
    int64_t position = 0;
    std::vector<MxfIndexMend::Patch> patches;
};

int readView(void* opaque, uint8_t* buffer, int size) {
    auto* view = static_cast<View*>(opaque);
    // Seeks on every read, since the View's own position is what counts.
    if (fseeko(view->file, view->position, SEEK_SET) != 0)
        return AVERROR(EIO);
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(size), view->file);
    // No bytes read is an error when the stream reports one, else the end of the file.
    if (got == 0)
        return std::ferror(view->file) ? AVERROR(EIO) : AVERROR_EOF;
    const int64_t from = view->position, to = view->position + static_cast<int64_t>(got);
    // The patches lie apart, in order (see openView).
    auto patch = std::partition_point(view->patches.begin(), view->patches.end(), [&](const MxfIndexMend::Patch& p) {
        return p.at + static_cast<int64_t>(p.bytes.size()) <= from;
    });
    // Copies the overlap of each patch with the bytes read. Example: a read from 100 that gets 50
    // bytes, with a 16-byte patch at 140, replaces buffer bytes 40-49 with the patch's first 10
    // bytes.
    for (; patch != view->patches.end() && patch->at < to; ++patch) {
        const int64_t begin = std::max(from, patch->at);
        const int64_t end = std::min(to, patch->at + static_cast<int64_t>(patch->bytes.size()));
        if (begin < end)
            std::memcpy(buffer + (begin - from), patch->bytes.data() + (begin - patch->at),
                        static_cast<size_t>(end - begin));
    }
    view->position = to;
    return static_cast<int>(got);
}

int64_t seekView(void* opaque, int64_t offset, int whence) {
    auto* view = static_cast<View*>(opaque);
    // AVSEEK_FORCE is dropped, and AVSEEK_SIZE answers the file's size without moving.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return view->size;
    const int64_t base = whence == SEEK_CUR ? view->position : whence == SEEK_END ? view->size : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return AVERROR(EINVAL);
    // Keeps base + offset between 0 and INT64_MAX.
    if (offset < -base || offset > INT64_MAX - base)
        return AVERROR(EINVAL);
    view->position = base + offset;
    return view->position;
}

} // namespace

std::vector<MxfIndexMend::Patch> MxfIndexMend::find(const std::string& path) {
    File file(path);
    Partition header;
    if (!partitionAt(file, 0, header))
        return {};
    Essence essence(file, partitions(file));
    std::vector<Entry> entries;
    if (!essence.read(entries) || entries.empty())
        return {};
    const int64_t count = static_cast<int64_t>(entries.size());
    // Checks about kCheckedEntries spread entries. Example: 1000 entries give step 15, checking
    // entries 0, 15, … up to 990, then the last.
    const int64_t step = std::max<int64_t>(1, count / kCheckedEntries);
    bool agrees = true;
    for (int64_t i = 0; agrees && i < count; i += step)
        agrees = essence.packageAt(entries[static_cast<size_t>(i)].stated);
    // When every sampled offset and the last one land on a package, the index is taken as it
    // stands and no patches are made.
    if (agrees && essence.packageAt(entries.back().stated))
        return {};
    const std::vector<int64_t> packages = essence.packages();
    std::vector<Patch> patches;
    for (const Entry& entry : entries) {
        // Essence that cannot be walked to every indexed edit unit (clip-wrapped, or damaged itself) is read as it is.
        if (entry.unit >= static_cast<int64_t>(packages.size()))
            return {};
        const int64_t offset = packages[static_cast<size_t>(entry.unit)];
        if (offset == entry.stated)
            continue;
        std::string bytes(8, '\0');
        // Writes the true offset as 8 big-endian bytes, the width of the indexed field.
        for (int i = 0; i < 8; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint64_t>(offset) >> (56 - 8 * i)) & 0xff);
        patches.push_back({entry.fieldAt, bytes});
    }
    if (!patches.empty())
        EngineLog::note(path + ": " + std::to_string(patches.size()) + " of " + std::to_string(entries.size()) +
                        " MXF index entries place their edit unit where the essence has none; read where the "
                        "essence has them");
    return patches;
}

int64_t MxfIndexMend::swallowedKey(const uint8_t* data, int64_t size) {
    // Bytes 8-11 of the keys looked for: essence elements and system items, fill, and partition packs, index
    // segments and the other structural sets.
    static constexpr uint8_t kFamilies[3][4] = {
        {0x0d, 0x01, 0x03, 0x01}, {0x03, 0x01, 0x02, 0x10}, {0x0d, 0x01, 0x02, 0x01}};
    if (!data)
        return -1;
    // Returns the position of the first key prefix whose bytes 8-11 match a family and which has
    // at least 17 bytes from it, else -1.
    for (const uint8_t* at = data; size - (at - data) >= 17;) {
        const auto* found = static_cast<const uint8_t*>(
            memmem(at, static_cast<size_t>(size - (at - data)), kKeyPrefix, sizeof kKeyPrefix));
        if (!found || size - (found - data) < 17)
            return -1;
        for (const auto& family : kFamilies)
            if (std::memcmp(found + 8, family, sizeof family) == 0)
                return found - data;
        // Moving on by one byte still finds a prefix that starts inside the one just rejected.
        at = found + 1;
    }
    return -1;
}

std::optional<MxfIndexMend::Patch> MxfIndexMend::lengthPatch(const std::string& path, int64_t at, int64_t length) {
    File file(path);
    uint8_t head[17];
    if (length < 0 || !file.read(at, head, sizeof head) || std::memcmp(head, kKeyPrefix, sizeof kKeyPrefix) != 0)
        return std::nullopt;
    // Short form: one length byte at at + 16, which holds lengths only below 128.
    if (!(head[16] & 0x80))
        return length < 0x80 ? std::optional<Patch>(Patch{at + 16, std::string(1, static_cast<char>(length))})
                             : std::nullopt;
    const int bytes = head[16] & 0x7f;
    // Long form: the new length must fit the byte count the file already uses. Example: 0x83 with
    // length 70000 gives 01 11 70 at at + 17.
    if (bytes == 0 || bytes > 8 || (bytes < 8 && static_cast<uint64_t>(length) >> (8 * bytes) != 0))
        return std::nullopt;
    std::string value(static_cast<size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i)
        value[static_cast<size_t>(i)] =
            static_cast<char>((static_cast<uint64_t>(length) >> (8 * (bytes - 1 - i))) & 0xff);
    return Patch{at + 17, value};
}

AVIOContext* MxfIndexMend::openView(const std::string& path, std::vector<Patch> patches) {
    auto view = std::make_unique<View>();
    view->file = std::fopen(path.c_str(), "rb");
    if (!view->file)
        return nullptr;
    if (fseeko(view->file, 0, SEEK_END) == 0)
        view->size = ftello(view->file);
    view->patches = std::move(patches);
    // readView's binary search needs the patches ordered by position.
    std::sort(view->patches.begin(), view->patches.end(), [](const Patch& a, const Patch& b) { return a.at < b.at; });
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kBufferSize, 0, view.get(), &readView, nullptr, &seekView) : nullptr;
    if (!io) {
        av_free(buffer);
        return nullptr;
    }
    // From here the View is reached only through io->opaque.
    view.release(); // owned by the context from here (see close)
    return io;
}

void MxfIndexMend::close(AVIOContext* io) {
    if (!io)
        return;
    // Frees the context's current buffer, then the context, and the View goes when this function
    // returns.
    const std::unique_ptr<View> view(static_cast<View*>(io->opaque));
    av_freep(&io->buffer);
    avio_context_free(&io);
}

} // namespace mediacore
