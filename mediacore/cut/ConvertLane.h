#pragma once

#include "CopiedSoundHold.h"
#include "ExactCut.h"
#include "HeldSound.h"
#include "RangeCopy.h"
#include "base/FfmpegOwners.h"
#include "read/Decoder.h"
#include "stages/AudioFrameFormat.h"
#include "stages/FilterGraph.h"
#include "stages/VideoFrameFormat.h"
#include "write/Encoder.h"
#include "write/PictureSizeEstimate.h"

#include <cstdint>
#include <map>

namespace mediacore {

// One output stream of a conversion (ConvertPipeline) and everything between its source stream and the muxer.
struct ConvertLane {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    int source = -1; // source stream index
    int output = -1; // output stream index
    bool copy = false;
    Decoder decoder;
    ExactCut cut;
    FilterGraph graph;
    Encoder encoder;
    VideoFrameFormat videoFormat; // what the graph was built for
    AudioFrameFormat audioFormat;
    int64_t startTicks = 0; // the cut on the source stream's clock
    int64_t stopTicks = INT64_MAX;
    int64_t endPts = AV_NOPTS_VALUE; // end of the last frame given to the graph, on the graph's timeline
    bool done = false;               // past the cut's end: takes no more input
    RangeCopy copied;                // copy: which packets the range keeps, and their times
    bool phased = false;             // video: the first picture has been placed on the graph's timeline
    int64_t phaseTicks = 0;          // video: how far after the cut's start the first picture starts
    int64_t bytes = 0;               // written so far
    int64_t packets = 0;
    PictureSizeEstimate pictureSizes; // encoded video: the pictures written, for what those to come will take
    bool readInRange = false;         // a packet reaching into the cut was read (sound that ended before it never is)
    bool decodedAny = false;          // the decoder gave a frame
    bool keptInRange = false;         // audio: a decoded frame, or part of one, lay in the cut
    bool readPastRange = false;       // decoded audio: a packet starting well past the cut's end was read
    std::map<int64_t, int64_t> pictureDurations; // video: a picture's start -> how long it shows, as decoded (µs)
    std::map<int64_t, int64_t> copiedPictures;   // copied video under a size limit: each picture written, its start
                                                 // -> its length (source ticks; 0 when its packet states none)
    bool generated = false; // sound made inside the graph (music without main audio): pulled, never fed
    int64_t madeUs = 0;     // generated: end of the sound made so far (µs); INT64_MAX once the graph has ended
    int64_t decodedEnd = AV_NOPTS_VALUE; // video: the end of the last picture the decoder gave (stream ticks)
    int64_t encodedPts = AV_NOPTS_VALUE; // video: the start of the last picture given to the encoder (graph ticks)
    FramePtr waiting; // video: the last picture kept, until the next one or the range's end tells how long it shows
    HeldSound held;   // audio under a size limit: the sound not yet encoded
    CopiedSoundHold copiedHeld; // copied audio beside copied video under a size limit: the packets not yet written
    int64_t copiedLeadUs = 0;   // copied audio that starts with copied pictures before the cut (CopiedPictureLead):
                                // how long before the cut's start its times start (µs)
};

} // namespace mediacore
