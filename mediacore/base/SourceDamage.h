#pragma once

namespace mediacore {

// Failures that name what is damaged in a source, so a window can say which part of the file to blame. They stay
// clear of FFmpeg's AVERROR codes and of the join's own (JoinError.h).
enum SourceDamage : int {
    kSoundHeaderDamaged = -30101, // a sound stream's header states what no sound holds (no channels, 1 Hz ...)
    kTimingDamaged = -30102,      // the file's timing cannot be believed (its whole content within a few µs)
};

// The text of such a failure for the log; nullptr for any other code.
inline const char* sourceDamageText(int code) {
    switch (code) {
    case kSoundHeaderDamaged:
        return "the sound's header is damaged";
    case kTimingDamaged:
        return "the file's timing is damaged";
    default:
        return nullptr;
    }
}

} // namespace mediacore
