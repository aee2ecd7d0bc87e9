/*
 * Opens the first file and then each later one in turn, comparing which kinds of stream each has
 * and the codec parameters of its first video and first audio stream with the first file's; the
 * first difference found ends the check with a reason naming both files.
 */
#include "CopyJoinCheck.h"

#include "StreamCopyJoin.h"
#include "base/EngineLog.h"
#include "read/Demuxer.h"

#include <memory>

namespace mediacore {

bool CopyJoinCheck::joinsByCopy(const std::vector<std::string>& paths, std::string& reason) {
    EngineLog::initialise();
    if (paths.empty()) {
        reason = "no files";
        return false;
    }
    // The first file stays open for the whole loop, since each later file is compared against it.
    Demuxer first;
    if (int rc = first.open(paths.front()); rc < 0) {
        reason = paths.front() + " cannot be opened: " + EngineLog::reason(rc);
        return false;
    }
    const int firstVideo = first.firstVideoStream();
    const int firstAudio = first.firstAudioStream();
    for (size_t i = 1; i < paths.size(); ++i) {
        Demuxer other;
        if (int rc = other.open(paths[i]); rc < 0) {
            reason = paths[i] + " cannot be opened: " + EngineLog::reason(rc);
            return false;
        }
        const int video = other.firstVideoStream();
        const int audio = other.firstAudioStream();
        std::string differs;
        // Only one difference is reported, video before audio; sameParameters writes its detail
        // into differs, which is then prefixed with the stream kind.
        if ((firstVideo < 0) != (video < 0))
            differs = firstVideo < 0 ? "video where the first has none" : "no video";
        else if ((firstAudio < 0) != (audio < 0))
            differs = firstAudio < 0 ? "audio where the first has none" : "no audio";
        else if (video >= 0 && !StreamCopyJoin::sameParameters(first.stream(firstVideo), other.stream(video), differs))
            differs = "video " + differs;
        else if (audio >= 0 && !StreamCopyJoin::sameParameters(first.stream(firstAudio), other.stream(audio), differs))
            differs = "audio " + differs;
        if (!differs.empty()) {
            reason = paths[i] + " differs from " + paths.front() + ": " + differs;
            return false;
        }
    }
    return true;
}

} // namespace mediacore
