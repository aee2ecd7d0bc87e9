#pragma once

#include "support/LibraryDecode.h"

#include <QtGlobal>

#include <string>
#include <utility>
#include <vector>

// A file's sound as the ffmpeg program decodes it from the first sound stream: the spans in which the sources' tone
// sounds, in microseconds on the tools' timeline (from the file's start time). The sound is placed by its
// timestamps (gaps filled with silence, as a player plays it) and read in steps of 2.5 ms, a full period of the
// 440 Hz tone, so a step is audible exactly when the tone plays in it.
class Sounds {
public:
    using Span = std::pair<qint64, qint64>;

    static constexpr qint64 kStepUs = 2500;

    explicit Sounds(const std::string& path);
    // From the parts the constructor above reads: the packets' length and the bytes the decoding writes.
    Sounds(qint64 packetUs, const std::string& decoded);

    // The longest of the first sound packets of the first sound stream, as ffprobe reads them (0 without sound).
    static qint64 packetLength(const std::string& path);
    // The ffmpeg program's options of an output of the sound as read here (its file follows them).
    static std::string decodeOptions();
    // The same output for a reading in the test's own process (LibraryDecode).
    static LibraryDecode::Sound libraryOutput();

    bool hasStream() const { return _packetUs > 0; }
    const std::vector<Span>& spans() const { return _spans; }

    // The longest of the first sound packets (0 without sound): how far an end may fall from where it should.
    qint64 packetUs() const { return _packetUs; }

    // How long the tone sounds within [startUs, endUs), and where it first sounds there (-1 when it does not).
    qint64 lengthIn(qint64 startUs, qint64 endUs) const;
    qint64 firstIn(qint64 startUs, qint64 endUs) const;

    qint64 length() const;
    qint64 first() const; // -1 when silent throughout

private:
    void takeSamples(const std::string& decoded); // mono s16le at kRate, from the file's start time

    std::vector<Span> _spans;
    qint64 _packetUs = 0;
};
