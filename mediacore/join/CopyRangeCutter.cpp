#include "CopyRangeCutter.h"

#include <algorithm>

namespace mediacore {

namespace {
// Video this far past the piece's end without the sound reaching it: the sound has ended; stop reading.
constexpr int64_t kSoundWaitUs = 5'000'000;
// Sound this far before the start is not kept while the key frame that starts the piece is looked for.
constexpr int64_t kLongestGroupUs = 10'000'000;
} // namespace

CopyRangeCutter::CopyRangeCutter(int64_t startUs, int64_t stopUs, bool hasVideo, bool hasAudio)
    : _startUs(startUs), _stopUs(stopUs), _hasVideo(hasVideo), _hasAudio(hasAudio), _fromBeginning(startUs <= 0) {}

bool CopyRangeCutter::soundBefore(const Packet& p, int64_t limitUs) const {
    return _soundOverlapping ? p.ptsUs + p.durationUs <= limitUs : middle(p) < limitUs;
}

bool CopyRangeCutter::soundAfterStart(const Packet& p) const {
    return _fromBeginning || (_soundOverlapping ? p.ptsUs + p.durationUs > _pieceStartUs : middle(p) >= _pieceStartUs);
}

void CopyRangeCutter::push(uint64_t id, const Packet& packet, Decisions& out) {
    if (_phase == Phase::Done) {
        out.drop.push_back(id);
        return;
    }
    if (!_hasVideo) {
        if (packet.video)
            out.drop.push_back(id);
        else
            pushSoundOnly(id, packet, out);
        return;
    }
    if (packet.video)
        pushVideo(id, packet, out);
    else
        pushAudio(id, packet, out);
}

void CopyRangeCutter::pushSoundOnly(uint64_t id, const Packet& packet, Decisions& out) {
    int64_t mid = middle(packet);
    if (!_fromBeginning && mid < _startUs) {
        out.drop.push_back(id);
        return;
    }
    if (_stopUs != kToEnd && mid >= _stopUs) {
        out.drop.push_back(id);
        _phase = Phase::Done;
        return;
    }
    if (!_started)
        startPiece(packet.ptsUs);
    out.keep.push_back(id);
}

void CopyRangeCutter::startPiece(int64_t startUs) {
    _started = true;
    _pieceStartUs = startUs;
}

void CopyRangeCutter::pushVideo(uint64_t id, const Packet& packet, Decisions& out) {
    if (_phase == Phase::Ending) {
        out.drop.push_back(id);
        if (packet.ptsUs >= _pieceEndUs + kSoundWaitUs)
            _phase = Phase::Done;
        return;
    }
    if (!packet.key) {
        if (_haveGroup)
            _group.push_back({id, packet});
        else
            out.drop.push_back(id);
        return;
    }
    if (_phase == Phase::Running) {
        keyFrameWhileRunning(id, packet, out);
        return;
    }

    // Seeking: which key frame starts the piece?
    auto openGroup = [&](bool first) {
        _group.assign(1, Held{id, packet});
        _groupStartUs = packet.ptsUs;
        _haveGroup = true;
        _groupIsFirst = first;
    };
    auto run = [&](int64_t startUs) {
        startPiece(startUs);
        _phase = Phase::Running;
        _committedUs = _groupStartUs;
        releaseAudio(_committedUs, out);
    };
    if (_fromBeginning) {
        openGroup(true);
        run(std::min(packet.ptsUs, _earliestAudioUs));
    } else if (packet.ptsUs < _startUs) {
        dropGroup(out);
        openGroup(false);
    } else if (_haveGroup && _hasAudio && gapBetween(latestInGroup(), packet, _startUs)) {
        // The start lies where the file skips pictures, after the picture before has ended: the piece starts there,
        // with its sound, and its first picture keeps its place after the gap. A range wholly inside the gap holds
        // its sound and the picture on screen there, the last before the gap, where that one is a key picture.
        const bool inside = _stopUs != kToEnd && packet.ptsUs >= _stopUs;
        std::vector<Held> before;
        before.swap(_group);
        _haveGroup = false;
        for (const Held& held : before) {
            const bool onScreen = inside && held.packet.key && held.packet.ptsUs == latestOf(before).ptsUs;
            if (onScreen)
                _onScreen = held.id;
            (onScreen ? out.keep : out.drop).push_back(held.id);
        }
        openGroup(true);
        run(_startUs);
        if (inside) {
            dropGroup(out);
            _endsInGap = true;
            endAt(_stopUs, false, out);
        }
    } else {
        dropGroup(out);
        openGroup(true);
        run(packet.ptsUs);
    }
}

const CopyRangeCutter::Packet& CopyRangeCutter::latestInGroup() const {
    return latestOf(_group);
}

const CopyRangeCutter::Packet& CopyRangeCutter::latestOf(const std::vector<Held>& group) {
    auto latest = std::max_element(group.begin(), group.end(),
                                   [](const Held& a, const Held& b) { return a.packet.ptsUs < b.packet.ptsUs; });
    return latest->packet;
}

bool CopyRangeCutter::gapBetween(const Packet& before, const Packet& next, int64_t timeUs) {
    const int64_t length = before.durationUs;
    return length > 0 && before.ptsUs + length <= timeUs && 2 * (next.ptsUs - before.ptsUs) > 3 * length;
}

void CopyRangeCutter::keyFrameWhileRunning(uint64_t id, const Packet& packet, Decisions& out) {
    if (_stopUs == kToEnd || packet.ptsUs < _stopUs) {
        releaseGroup(out);
        _group.assign(1, Held{id, packet});
        _groupStartUs = packet.ptsUs;
        _haveGroup = true;
        _groupIsFirst = false;
        _committedUs = _groupStartUs;
        releaseAudio(_committedUs, out);
        return;
    }
    // The first key frame at or past the stop ends the piece; the open group starts before the stop. A stop where
    // the file skips pictures, after the last picture has ended, ends it there: the gap up to it is the piece's.
    out.drop.push_back(id);
    _endsInGap = _hasAudio && !_group.empty() && gapBetween(latestInGroup(), packet, _stopUs);
    endAt(_endsInGap ? _stopUs : packet.ptsUs, true, out);
}

void CopyRangeCutter::endAt(int64_t endUs, bool keepGroup, Decisions& out) {
    if (keepGroup)
        releaseGroup(out);
    else
        dropGroup(out);
    _pieceEndUs = endUs;
    releaseAudio(endUs, out);
    // Sound cut at the end by the caller: what starts before the end is the piece's.
    while (_soundOverlapping && !_audio.empty() && _audio.front().packet.ptsUs < endUs) {
        (soundAfterStart(_audio.front().packet) ? out.keep : out.drop).push_back(_audio.front().id);
        _audio.pop_front();
    }
    if (!_audio.empty() || !_hasAudio) {
        // Sound already read past the end: nothing later can belong to the piece.
        for (const Held& held : _audio)
            out.drop.push_back(held.id);
        _audio.clear();
        _phase = Phase::Done;
    } else {
        _phase = Phase::Ending;
    }
}

void CopyRangeCutter::pushAudio(uint64_t id, const Packet& packet, Decisions& out) {
    _earliestAudioUs = std::min(_earliestAudioUs, packet.ptsUs);
    switch (_phase) {
    case Phase::Seeking: {
        _audio.push_back({id, packet});
        if (_fromBeginning)
            return;
        // The piece cannot start before the candidate key frame. Without one yet, the candidate still to come lies
        // within a group of pictures before the start; groups longer than kLongestGroupUs lose a little sound.
        int64_t earliest = _haveGroup ? _groupStartUs : _startUs - kLongestGroupUs;
        while (!_audio.empty() && soundBefore(_audio.front().packet, earliest)) {
            out.drop.push_back(_audio.front().id);
            _audio.pop_front();
        }
        return;
    }
    case Phase::Running:
        _audio.push_back({id, packet});
        releaseAudio(_committedUs, out);
        return;
    case Phase::Ending:
        if (_soundOverlapping ? packet.ptsUs < _pieceEndUs : middle(packet) < _pieceEndUs) {
            if (soundAfterStart(packet))
                out.keep.push_back(id);
            else
                out.drop.push_back(id);
        } else {
            out.drop.push_back(id);
            _phase = Phase::Done;
        }
        return;
    case Phase::Done:
        out.drop.push_back(id);
        return;
    }
}

void CopyRangeCutter::releaseGroup(Decisions& out) {
    for (const Held& held : _group) {
        // Pictures shown before the piece's first key frame lean on the group before it.
        bool leading = _groupIsFirst && !held.packet.key && held.packet.ptsUs < _groupStartUs;
        (leading ? out.drop : out.keep).push_back(held.id);
    }
    _group.clear();
    _haveGroup = false;
}

void CopyRangeCutter::dropGroup(Decisions& out) {
    for (const Held& held : _group)
        out.drop.push_back(held.id);
    _group.clear();
    _haveGroup = false;
}

void CopyRangeCutter::releaseAudio(int64_t limitUs, Decisions& out) {
    while (!_audio.empty() && soundBefore(_audio.front().packet, limitUs)) {
        const Held& held = _audio.front();
        if (soundAfterStart(held.packet))
            out.keep.push_back(held.id);
        else
            out.drop.push_back(held.id);
        _audio.pop_front();
    }
}

void CopyRangeCutter::finish(int64_t fileEndUs, Decisions& out) {
    if (_phase == Phase::Seeking && _hasVideo) {
        if (!_haveGroup) {
            // No key frame at all: nothing can be copied.
            for (const Held& held : _audio)
                out.drop.push_back(held.id);
            _audio.clear();
            _phase = Phase::Done;
            return;
        }
        _groupIsFirst = true;
        startPiece(_fromBeginning ? std::min(_groupStartUs, _earliestAudioUs) : _groupStartUs);
        _phase = Phase::Running;
    }
    if (_phase == Phase::Running) {
        // The open group starts before the stop: the piece runs to the file's end and keeps all its sound, also
        // where it outlasts the picture.
        releaseGroup(out);
        _endsWithFile = true;
        _pieceEndUs = std::max(fileEndUs, _groupStartUs);
        releaseAudio(INT64_MAX, out);
    }
    for (const Held& held : _audio)
        out.drop.push_back(held.id);
    _audio.clear();
    _phase = Phase::Done;
}

} // namespace mediacore
