#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace mediacore {

// Chooses, packet by packet in file order, which packets of one clip a stream-copy join keeps.
//
// Copied video can start only at a key frame, and a piece that stops right before a key frame ends cleanly. So
// each end of a clip's range moves to the first key frame at or after it (or to the file's end): where every
// picture is a key frame, a picture belongs to the range its start time falls in, two ranges of one file never
// overlap, and whatever lies between them stays out. A piece is never empty: when no key frame lies in the
// range, the group of pictures from the next one is kept. Non-key pictures that follow the first
// key frame but show before it (an open group of pictures) need the previous group and are dropped. Sound is
// kept packet by packet where the middle of the packet lies in the piece (or, for a caller that cuts it at the
// sample, where the packet overlaps the piece); without video the range itself is cut that way. Where the file skips
// pictures (a camera's empty chunks) and an end of the range lies in the gap, after the picture before has ended, the
// piece starts or ends right there with its sound: the gap is time. A range from the file's start keeps everything
// before the first key frame's time as well (the encoder delay of compressed sound shows as packets a little before 0).
//
// Each packet the caller pushes ends up, exactly once, in `keep` (write it now, in that order) or in `drop`.
class CopyRangeCutter {
public:
    struct Packet {
        bool video = false;
        bool key = false;
        int64_t ptsUs = 0; // presentation time on the file's timeline
        int64_t durationUs = 0;
    };
    struct Decisions {
        std::vector<uint64_t> keep;
        std::vector<uint64_t> drop;
    };

    static constexpr int64_t kToEnd = INT64_MAX;

    // startUs <= 0: from the file's start; stopUs kToEnd: to its end.
    CopyRangeCutter(int64_t startUs, int64_t stopUs, bool hasVideo, bool hasAudio);

    // Sound the caller cuts at the piece's ends itself (PCM, cut at the sample): every packet that overlaps the
    // piece is kept, not only those whose middle lies in it, and one that reaches past the piece's end is kept once
    // that end is known (pieceEndUs()), so the caller can cut it there. Set before the first push.
    void keepSoundOverlapping() { _soundOverlapping = true; }

    void push(uint64_t id, const Packet& packet, Decisions& out);
    // The end of the file: fileEndUs is where the last video picture ends.
    void finish(int64_t fileEndUs, Decisions& out);

    // Nothing further will be kept: the caller may stop reading.
    bool done() const { return _phase == Phase::Done; }
    // Where the piece starts on the file's timeline; known once the first packet is kept.
    bool started() const { return _started; }
    int64_t pieceStartUs() const { return _pieceStartUs; }
    // Where the piece ends on the file's timeline once it has ended; kToEnd while it has not (or runs to the end).
    int64_t pieceEndUs() const { return _phase == Phase::Done || _phase == Phase::Ending ? _pieceEndUs : kToEnd; }
    // A range wholly inside a stretch where the file skips pictures holds no picture of its own: the one on screen
    // there, the last before the gap (a key picture), is kept instead, and the caller shows it from the piece's
    // start to its end. Its id; UINT64_MAX when there is none.
    uint64_t pictureOnScreen() const { return _onScreen; }
    // Whether the piece runs to the file's end (finish() found it running), all its sound kept.
    bool endsWithFile() const { return _endsWithFile; }
    // Whether the piece ended where the file skips pictures, after its last picture (or holds none).
    bool endsInGap() const { return _endsInGap; }

private:
    enum class Phase { Seeking, Running, Ending, Done };
    struct Held {
        uint64_t id;
        Packet packet;
    };

    static int64_t middle(const Packet& p) { return p.ptsUs + p.durationUs / 2; }
    // Whether a sound packet lies in the piece as far as `limitUs`, which the piece surely reaches; whether it lies
    // after the piece's start.
    bool soundBefore(const Packet& p, int64_t limitUs) const;
    bool soundAfterStart(const Packet& p) const;
    // Whether pictures are missing between `before` and `next` (a camera's file that skips them) and `before` has
    // ended by timeUs.
    static bool gapBetween(const Packet& before, const Packet& next, int64_t timeUs);
    // The open group's picture shown last (the group is not empty).
    const Packet& latestInGroup() const;
    static const Packet& latestOf(const std::vector<Held>& group);

    void pushVideo(uint64_t id, const Packet& packet, Decisions& out);
    void pushAudio(uint64_t id, const Packet& packet, Decisions& out);
    void pushSoundOnly(uint64_t id, const Packet& packet, Decisions& out);
    void startPiece(int64_t startUs);
    void keyFrameWhileRunning(uint64_t id, const Packet& packet, Decisions& out);
    void endAt(int64_t endUs, bool keepGroup, Decisions& out);
    void releaseGroup(Decisions& out);
    void dropGroup(Decisions& out);
    void releaseAudio(int64_t limitUs, Decisions& out);

    int64_t _startUs;
    int64_t _stopUs;
    bool _hasVideo;
    bool _hasAudio;
    bool _fromBeginning;
    Phase _phase = Phase::Seeking;

    std::vector<Held> _group; // video from the latest key frame: a start candidate, or a possible end
    int64_t _groupStartUs = 0;
    bool _haveGroup = false;
    bool _groupIsFirst = false; // the piece's first group: always kept
    std::deque<Held> _audio;    // sound waiting until the video shows how far the piece reaches

    bool _started = false;
    int64_t _pieceStartUs = 0;
    int64_t _committedUs = INT64_MIN; // the piece surely reaches this far (start of the open group)
    int64_t _pieceEndUs = kToEnd;
    int64_t _earliestAudioUs = INT64_MAX;
    bool _endsInGap = false;
    bool _soundOverlapping = false;
    bool _endsWithFile = false;
    uint64_t _onScreen = UINT64_MAX;
};

} // namespace mediacore
