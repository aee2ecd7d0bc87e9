/*
 * Queues copied sound packets until the caller writes them up to a time, either whole (takeUntil)
 * or cut there (takeCut), charging each packet to a size budget. hold moves a packet in and adds
 * to running totals of end time, bytes, packets and duration. Those totals are never reduced as
 * packets leave, so bytesBefore can extrapolate the size of sound not yet read. All times are
 * microseconds rescaled from the time base given at construction.
 */
#include "CopiedSoundHold.h"

#include "SoundCopyCut.h"
#include "write/Muxer.h"
#include "write/SizeBudget.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace mediacore {

CopiedSoundHold::CopiedSoundHold(const AVCodecParameters* parameters, AVRational timeBase)
    : _active(true), _pcm(SoundCopyCut::kindOf(parameters) == SoundCopyCut::Kind::Pcm),
      _blockAlign(SoundCopyCut::pcmFrameBytes(parameters)), _sampleRate(parameters->sample_rate),
      _frameSize(parameters->frame_size), _bitRate(parameters->bit_rate), _timeBase(timeBase) {}

int CopiedSoundHold::hold(AVPacket* packet) {
    PacketPtr held = makePacket();
    if (!held)
        return AVERROR(ENOMEM);
    av_packet_move_ref(held.get(), packet);
    _heldEndUs = std::max(_heldEndUs, endUs(*held));
    _heldBytes += held->size;
    ++_heldPackets;
    _heldUs += endUs(*held) - startUs(*held);
    _packets.push_back(std::move(held));
    return 0;
}

int64_t CopiedSoundHold::startUs(const AVPacket& packet) const {
    const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    // INT64_MIN marks a packet with neither pts nor dts; endUs passes it on, so takeUntil releases
    // such a packet at any untilUs.
    return time == AV_NOPTS_VALUE ? INT64_MIN : av_rescale_q(time, _timeBase, AV_TIME_BASE_Q);
}

int64_t CopiedSoundHold::endUs(const AVPacket& packet) const {
    const int64_t start = startUs(packet);
    // A negative duration counts as zero, so the end is never before the start.
    return start == INT64_MIN ? INT64_MIN
                              : start + av_rescale_q(std::max<int64_t>(packet.duration, 0), _timeBase, AV_TIME_BASE_Q);
}

PacketPtr CopiedSoundHold::takeUntil(int64_t untilUs) {
    if (_packets.empty() || endUs(*_packets.front()) > untilUs)
        return nullptr;
    PacketPtr packet = std::move(_packets.front());
    _packets.pop_front();
    return packet;
}

PacketPtr CopiedSoundHold::takeCut(int64_t untilUs) {
    while (!_packets.empty()) {
        PacketPtr packet = std::move(_packets.front());
        _packets.pop_front();
        const int64_t start = startUs(*packet), end = endUs(*packet);
        if (end <= untilUs)
            return packet;
        if (start >= untilUs)
            continue;
        // Example: 48000 Hz, 4-byte sample frames, untilUs 10000 µs past the start gives 480
        // samples, so a larger packet is cut to 1920 bytes with a matching duration.
        const int64_t samples = _pcm && _blockAlign > 0 && _sampleRate > 0
                                    ? av_rescale_q(untilUs - start, AV_TIME_BASE_Q, AVRational{1, _sampleRate})
                                    : 0;
        if (samples > 0 && samples * _blockAlign < packet->size) {
            packet->size = static_cast<int>(samples * _blockAlign);
            packet->duration = av_rescale_q(samples, AVRational{1, _sampleRate}, _timeBase);
            return packet;
        }
        // Example: a packet from 0 to 21333 µs with untilUs 12000 has its middle at 10666 and is
        // kept whole; past the middle it is dropped.
        if (!_pcm && start + (end - start) / 2 < untilUs)
            return packet;
    }
    return nullptr;
}

int CopiedSoundHold::write(Muxer& muxer, SizeBudget& budget, int output, int64_t untilUs, bool cut, int64_t& bytes,
                           int64_t& packets) {
    for (PacketPtr packet; (packet = cut ? takeCut(untilUs) : takeUntil(untilUs));) {
        // Returns 0, not an error: writing stops at the first packet the budget cannot take, and
        // that packet is not written.
        if (!budget.fits(packet->size, 1))
            return 0;
        budget.add(packet->size);
        bytes += packet->size;
        ++packets;
        if (int rc = muxer.write(packet.get(), output, _timeBase); rc < 0)
            return rc;
    }
    return 0;
}

int64_t CopiedSoundHold::bytesBefore(int64_t untilUs, int64_t& packets) const {
    int64_t bytes = 0;
    packets = 0;
    for (const PacketPtr& packet : _packets)
        if (startUs(*packet) < untilUs) {
            bytes += packet->size;
            ++packets;
        }
    // Example: 1000000 µs held in 16000 bytes and 50 packets, untilUs 500000 µs past the held end,
    // adds 8000+1 bytes and 25+1 packets; the +1 makes the estimate err high.
    if (_heldEndUs != INT64_MIN && untilUs > _heldEndUs && _heldUs > 0) {
        const int64_t still = untilUs - _heldEndUs;
        bytes += av_rescale(still, _heldBytes, _heldUs) + 1;
        packets += av_rescale(still, _heldPackets, _heldUs) + 1;
    } else if (_heldPackets == 0 && untilUs > 0 && _bitRate > 0) {
        // Nothing read yet (pictures stored ahead of their sound): at the rate the stream states, in frames of the
        // length it states (1024 samples where it states none).
        bytes += av_rescale(untilUs, _bitRate, 8 * AV_TIME_BASE) + 1;
        // Example: 128000 bit/s over 1000000 µs gives 16000+1 bytes; at 48000 Hz with 1024-sample
        // frames, 46.875 rounds to 47, plus 1, so 48 packets.
        if (_sampleRate > 0)
            packets +=
                av_rescale(untilUs, _sampleRate, int64_t(AV_TIME_BASE) * (_frameSize > 0 ? _frameSize : 1024)) + 1;
    }
    return bytes;
}

} // namespace mediacore
