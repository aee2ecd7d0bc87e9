#pragma once

#include "JoinSettings.h"
#include "PieceFolder.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct AVOutputFormat;

namespace mediacore {

class Demuxer;
struct ConvertSettings;

// Makes a stream-copy join keep exactly the range of each clip. A copy can only start at a key frame, so a clip
// with a range is first cut on its own with SmartCut (encoded edges, copied groups of pictures) into a private
// temporary folder, and the join then copies that piece whole. The pieces keep the source's stream record, so
// they still join by copy with the clips taken whole.
//
// Clips whose every picture is a key frame, and sound without pictures, are already cut exactly by the copy
// (CopyRangeCutter) and are left as they are. A ranged clip that SmartCut cannot cut (another codec, another
// container) makes the join an encoded one: it never writes a range it was not given. Unless its sound is one no
// encoder here writes and whose frames stand alone (AMR): its piece is then cut as a conversion of the range cuts it,
// the pictures encoded and the sound copied.
class ExactCopyPieces {
public:
    explicit ExactCopyPieces(const std::atomic<bool>& stop);
    ~ExactCopyPieces() = default; // the folder goes with the pieces in it
    ExactCopyPieces(const ExactCopyPieces&) = delete;
    ExactCopyPieces& operator=(const ExactCopyPieces&) = delete;

    // Returned by prepare() when a clip's range cannot be cut exactly by copying (reason() says why).
    static constexpr int kNeedsEncoding = 1;

    // Fills `cut` with `settings`, each ranged clip replaced by its exact piece taken whole. Progress runs from 0
    // to `progressShare` percent as the pieces are made. 0, kNeedsEncoding, AVERROR_EXIT when stopped, or another
    // negative AVERROR (logged).
    int prepare(const JoinSettings& settings, const AVOutputFormat* format, JoinSettings& cut,
                std::atomic<double>& progress, double progressShare);
    const std::string& reason() const { return _reason; }
    // How many clips were cut into pieces by the last prepare().
    int piecesMade() const { return _made; }

private:
    // Whether `clip` needs a piece; kNeedsEncoding when it needs one that cannot be made, else 0 or an error. With
    // `encodedPictures` the piece's pictures are encoded whole and its sound copied: a sound no encoder here writes,
    // whose frames stand alone, beside pictures SmartCut cannot cut.
    int needsPiece(const JoinClip& clip, const AVOutputFormat* format, bool& needed, bool& encodedPictures);
    // Whether the file holds pictures before its start time, which an edit list hides (a clip cut by copying
    // elsewhere): copied whole into a join they would play at the seam, so the clip is cut from its start.
    // 1 or 0, or a negative AVERROR.
    static int hidesLeadingPictures(Demuxer& input, int videoIndex);
    // `extension`: the join's output's (".3gp"), the kind of file a piece with encoded pictures is written in.
    int makePiece(const JoinClip& clip, bool encodedPictures, const std::string& extension, JoinClip& piece);
    int makeEncodedPiece(const JoinClip& clip, const ConvertSettings& settings, Demuxer& input,
                         const std::vector<int64_t>& bitRates, JoinClip& piece);
    // `piece` made the clip's stand-in: the piece's file at `path`, taken whole.
    void takePiece(const JoinClip& clip, const std::string& path, JoinClip& piece);

    const std::atomic<bool>& _stop;
    PieceFolder _folder;
    std::string _reason;
    int _made = 0;
};

} // namespace mediacore
