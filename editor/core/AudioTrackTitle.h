#pragma once

#include <QString>

class AudioStreamInfo;

// The audio-track pop-up's name of one sound track, so that two tracks of a file can be told apart: its number in
// the file's list, the stream's own title where it has one, then codec, channels, rate and language where known,
// e.g. "Track 1: AAC, stereo, 48 kHz, English".
class AudioTrackTitle {
public:
    // `number` counts from 1.
    static QString title(const AudioStreamInfo& track, int number);

    static QString codec(const QString& name);
    static QString channels(int count);
    static QString rate(int hertz);
    // The language's name from its ISO 639 code; empty for none or "und", the code itself when unknown.
    static QString language(const QString& code);
};
