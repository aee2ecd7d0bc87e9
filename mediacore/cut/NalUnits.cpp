/*
 * Splits H.264 and HEVC packets into NAL units, reads the stream's parameter sets, and classifies
 * or rebuilds packets from those units. open() must run first: it sets _hevc, _lengthSize (0 means
 * start-code form), _oneSubLayer and _parameterSets, which every other method reads. units() and
 * type() are the shared path: summarise, sameParameterSets, isCleanRandomAccess and
 * markSpliceStart walk the units they yield. build() makes new packets by writing prefixed units
 * around the source bytes; withParameterSets and fromStartCodes both go through it.
 */
#include "NalUnits.h"

#include <cstring>

namespace mediacore {

namespace {
// H.264 unit types.
constexpr int kAvcFirstSlice = 1;
constexpr int kAvcIdr = 5;
constexpr int kAvcSps = 7;
constexpr int kAvcPps = 8;
constexpr int kAvcSpsExtension = 13;
// HEVC unit types.
constexpr int kHevcRadlN = 6;
constexpr int kHevcRaslR = 9;
constexpr int kHevcLastSubLayerNonReference = 14;
constexpr int kHevcBlaWLp = 16;
constexpr int kHevcBlaNLp = 18;
constexpr int kHevcCra = 21;
constexpr int kHevcVps = 32;
constexpr int kHevcPps = 34;
constexpr int kHevcFirstSlice = 0;
constexpr int kHevcLastSlice = 31;

int read16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

// The units of start-code form (Annex B): each runs from after one start code (0 0 1, or 0 0 0 1) to the next;
// trailing zeros belong to the next code.
template <typename Add> void splitAtStartCodes(const uint8_t* data, size_t size, Add add) {
    // SIZE_MAX means no start code has been seen yet, so bytes before the first start code are
    // never added as a unit.
    size_t unitStart = SIZE_MAX;
    size_t i = 0;
    auto close = [&](size_t end) {
        // For 00 AA 00 00 00 01 41, the scan finds 00 00 01 at index 3, and the zero at index 2 is
        // dropped from the unit before it, so a four-byte code splits the same way as a three-byte
        // one.
        while (end > unitStart && data[end - 1] == 0)
            --end;
        if (unitStart != SIZE_MAX && end > unitStart)
            add(data + unitStart, end - unitStart);
    };
    // Stopping two bytes short keeps the three-byte test inside the buffer; the last unit is
    // closed at size after the loop.
    while (i + 2 < size) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            close(i);
            i += 3;
            unitStart = i;
        } else {
            ++i;
        }
    }
    close(size);
}

bool startsWithStartCode(const uint8_t* p, size_t size) {
    return (size >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1) ||
           (size >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1);
}

// Appends the units a record lists as `count` entries of (2-byte length, unit); false when the record is short.
bool readUnits(const uint8_t*& p, const uint8_t* end, int count, std::vector<std::vector<uint8_t>>& out) {
    // p is advanced through the reference, so the caller carries on right after the listed units.
    for (int i = 0; i < count; ++i) {
        if (end - p < 2)
            return false;
        const int size = read16(p);
        p += 2;
        // A length comes from two bytes, so a listed unit is at most 65535 bytes.
        if (end - p < size)
            return false;
        out.emplace_back(p, p + size);
        p += size;
    }
    return true;
}
} // namespace

bool NalUnits::open(const AVCodecParameters* stream) {
    _parameterSets.clear();
    const uint8_t* p = stream->extradata;
    const uint8_t* end = p + stream->extradata_size;
    // A reader of a stream in start-code form puts its parameter sets in extradata in that same
    // form; only units of parameter-set types are kept from it.
    if ((stream->codec_id == AV_CODEC_ID_H264 || stream->codec_id == AV_CODEC_ID_HEVC) && p &&
        startsWithStartCode(p, size_t(stream->extradata_size))) {
        _hevc = stream->codec_id == AV_CODEC_ID_HEVC;
        _oneSubLayer = false; // not stated outside a record: every HEVC picture is taken as referred to
        // A length size of 0 switches units(), build() and startCodes() to start-code form.
        _lengthSize = 0;
        splitAtStartCodes(p, size_t(stream->extradata_size), [&](const uint8_t* unit, size_t size) {
            if (isParameterSet(type(Unit{unit, size})))
                _parameterSets.emplace_back(unit, unit + size);
        });
        return !_parameterSets.empty();
    }
    if (stream->codec_id == AV_CODEC_ID_H264) {
        // avcC: version 1, profile, compatibility, level, length size, SPS count, SPSs, PPS count, PPSs.
        _hevc = false;
        // The record's first byte, its version, must be 1; the PPS count byte is checked
        // separately below.
        if (stream->extradata_size < 7 || p[0] != 1)
            return false;
        // The low two bits store the length size minus one, so 3 gives 4-byte lengths.
        _lengthSize = (p[4] & 3) + 1;
        const int spsCount = p[5] & 0x1f;
        p += 6;
        // The end check guards the read of the PPS count byte.
        if (!readUnits(p, end, spsCount, _parameterSets) || p >= end)
            return false;
        const int ppsCount = *p++;
        if (!readUnits(p, end, ppsCount, _parameterSets))
            return false;
    } else if (stream->codec_id == AV_CODEC_ID_HEVC) {
        // hvcC: 22 bytes of profile and format, then arrays of (type, count, units).
        _hevc = true;
        if (stream->extradata_size < 23 || p[0] != 1)
            return false;
        // Byte 21 holds the length size minus one in bits 0–1 and the temporal layer count in bits
        // 3–5.
        _lengthSize = (p[21] & 3) + 1;
        _oneSubLayer = ((p[21] >> 3) & 7) == 1;
        const int arrays = p[22];
        p += 23;
        for (int i = 0; i < arrays; ++i) {
            if (end - p < 3)
                return false;
            // Each array starts with one byte of type and flags, which is skipped, then a 2-byte
            // unit count.
            const int count = read16(p + 1);
            p += 3;
            if (!readUnits(p, end, count, _parameterSets))
                return false;
        }
    } else {
        return false;
    }
    return !_parameterSets.empty();
}

std::vector<NalUnits::Unit> NalUnits::units(const AVPacket* packet, bool& valid) const {
    std::vector<Unit> found;
    valid = true;
    const uint8_t* p = packet->data;
    const uint8_t* end = p + packet->size;
    // In start-code form a packet counts as valid only when it opens with a start code; unit sizes
    // are not checked.
    if (startCodes()) {
        valid = startsWithStartCode(p, size_t(packet->size));
        splitAtStartCodes(p, size_t(packet->size), [&](const uint8_t* unit, size_t size) {
            found.push_back(Unit{unit, size});
        });
        return found;
    }
    while (p < end) {
        if (end - p < _lengthSize) {
            valid = false;
            break;
        }
        size_t size = 0;
        // Lengths are big-endian: with 4-byte lengths, 00 00 01 2C gives 300.
        for (int i = 0; i < _lengthSize; ++i)
            size = (size << 8) | p[i];
        p += _lengthSize;
        // A zero length or one that runs past the packet stops the walk; the units found before it
        // are still returned.
        if (size == 0 || size > static_cast<size_t>(end - p)) {
            valid = false;
            break;
        }
        found.push_back(Unit{p, size});
        p += size;
    }
    return found;
}

int NalUnits::type(const Unit& unit) const {
    // Units are never empty here, so data[0] exists. For HEVC the type is bits 1–6, so a first
    // byte of 0x40 gives 32 (VPS); for H.264 it is the low five bits.
    return _hevc ? (unit.data[0] >> 1) & 0x3f : unit.data[0] & 0x1f;
}

bool NalUnits::isParameterSet(int unitType) const {
    return _hevc ? unitType >= kHevcVps && unitType <= kHevcPps
                 : unitType == kAvcSps || unitType == kAvcPps || unitType == kAvcSpsExtension;
}

NalUnits::Summary NalUnits::summarise(const AVPacket* packet) const {
    Summary summary;
    int slices = 0;
    int referenced = 0;
    for (const Unit& unit : units(packet, summary.valid)) {
        const int t = type(unit);
        if (isParameterSet(t))
            summary.parameterSets = true;
        if (!_hevc) {
            if (t == kAvcIdr)
                summary.decoderStart = true;
            // Types 1 to 5 are slices; nal_ref_idc, bits 5–6 of the first byte, is nonzero for a
            // picture others refer to.
            if (t >= kAvcFirstSlice && t <= kAvcIdr) {
                ++slices;
                referenced += (unit.data[0] & 0x60) != 0;
            }
        } else if (t >= kHevcFirstSlice && t <= kHevcLastSlice) {
            // Types 16 to 21 cover BLA, IDR and CRA.
            if (t >= kHevcBlaWLp && t <= kHevcCra)
                summary.decoderStart = true;
            // Types 6 to 9 are the RADL and RASL pairs.
            if (t >= kHevcRadlN && t <= kHevcRaslR)
                summary.leading = true;
            ++slices;
            // Types below 16 come in pairs, the even one the sub-layer non-reference picture.
            referenced += !(t <= kHevcLastSubLayerNonReference && t % 2 == 0 && _oneSubLayer);
        }
    }
    // A packet with no slices, or one whose lengths do not add up, is never reported as
    // unreferenced.
    summary.unreferenced = summary.valid && slices > 0 && referenced == 0;
    return summary;
}

bool NalUnits::sameParameterSets(const AVPacket* packet) const {
    bool valid = true;
    for (const Unit& unit : units(packet, valid)) {
        if (!isParameterSet(type(unit)))
            continue;
        bool known = false;
        for (const auto& set : _parameterSets)
            if (set.size() == unit.size && std::memcmp(set.data(), unit.data, unit.size) == 0)
                known = true;
        if (!known)
            return false;
    }
    // A packet whose lengths do not add up gives false even when every set it held matched.
    return valid;
}

PacketPtr NalUnits::build(const AVPacket* source, const std::vector<std::vector<uint8_t>>& before,
                          const std::vector<std::vector<uint8_t>>& after) const {
    // Start-code form: each unit after a four-byte start code.
    const int prefix = startCodes() ? 4 : _lengthSize;
    size_t extra = 0;
    for (const auto& unit : before)
        extra += prefix + unit.size();
    for (const auto& unit : after)
        extra += prefix + unit.size();
    PacketPtr packet = makePacket();
    // The new packet holds the source bytes plus each added unit with its prefix.
    if (!packet || av_new_packet(packet.get(), static_cast<int>(source->size + extra)) < 0 ||
        av_packet_copy_props(packet.get(), source) < 0)
        return nullptr;
    uint8_t* p = packet->data;
    auto put = [&](const uint8_t* data, size_t size) {
        if (startCodes()) {
            *p++ = 0;
            *p++ = 0;
            *p++ = 0;
            *p++ = 1;
        }
        // In start-code form _lengthSize is 0 and this loop writes nothing; otherwise it writes
        // the size big-endian.
        for (int i = _lengthSize - 1; i >= 0; --i)
            *p++ = static_cast<uint8_t>(size >> (8 * i));
        std::memcpy(p, data, size);
        p += size;
    };
    for (const auto& unit : before)
        put(unit.data(), unit.size());
    // fromStartCodes passes an empty source with null data, so the copy is skipped.
    if (source->size > 0) {
        std::memcpy(p, source->data, source->size);
        p += source->size;
    }
    for (const auto& unit : after)
        put(unit.data(), unit.size());
    return packet;
}

PacketPtr NalUnits::withParameterSets(const AVPacket* packet) const {
    return build(packet, _parameterSets, {});
}

PacketPtr NalUnits::fromStartCodes(const AVPacket* packet) const {
    // Already in start-code form: the result is a new reference to the same packet.
    if (startCodes()) {
        PacketPtr same = makePacket();
        if (!same || av_packet_ref(same.get(), packet) < 0)
            return nullptr;
        return same;
    }
    std::vector<std::vector<uint8_t>> found;
    splitAtStartCodes(packet->data, size_t(packet->size),
                      [&](const uint8_t* unit, size_t size) { found.emplace_back(unit, unit + size); });
    // A 1-byte length field holds at most 255 and a 2-byte field at most 65535.
    const size_t limit = _lengthSize >= 4 ? SIZE_MAX : (size_t{1} << (8 * _lengthSize)) - 1;
    for (const auto& unit : found)
        if (unit.size() > limit)
            return nullptr;
    AVPacket empty{};
    empty.data = nullptr;
    empty.size = 0;
    // build() copies properties from the empty packet, so the real timestamps and flags are copied
    // afterwards.
    PacketPtr out = build(&empty, found, {});
    if (out && av_packet_copy_props(out.get(), packet) < 0)
        return nullptr;
    return out;
}

bool NalUnits::isCleanRandomAccess(const AVPacket* packet) const {
    // CRA exists only in HEVC; the packet's validity is ignored, so a CRA unit found before a bad
    // length still counts.
    if (!_hevc)
        return false;
    bool valid = true;
    for (const Unit& unit : units(packet, valid))
        if (type(unit) == kHevcCra)
            return true;
    return false;
}

bool NalUnits::markSpliceStart(AVPacket* packet) const {
    if (!isCleanRandomAccess(packet))
        return true;
    // The packet's data may be shared, so it is made writable before the unit headers are changed
    // in place.
    if (av_packet_make_writable(packet) < 0)
        return false;
    bool valid = true;
    for (const Unit& unit : units(packet, valid))
        if (type(unit) == kHevcCra) {
            // First header byte: forbidden bit, six bits of type, the layer id's top bit.
            uint8_t* header = packet->data + (unit.data - packet->data);
            *header = static_cast<uint8_t>((*header & 0x81) | (kHevcBlaNLp << 1));
        }
    return true;
}

} // namespace mediacore
