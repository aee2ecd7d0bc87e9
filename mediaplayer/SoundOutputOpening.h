#pragma once

#include "stages/FilterGraphBuilder.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AudioOutput;
class AudioSampleBuffer;

// The player's sound output, opened on a thread of its own: connecting to the sound server and making a stream on
// it waits for the server's answers (milliseconds, up to seconds from a server slow to answer), which the main
// thread must not. A decoding thread asks for the output's format before it decodes sound, waiting for the opening
// if need be; the main thread is told once the opening has ended and takes the output then.
//
// Shared by the player and its decoding threads. The sample buffer the output reads from is kept as long as the
// output may read it. An output nobody took is released on the main thread, where it lives.
class SoundOutputOpening {
public:
    // Starts opening an output that plays `buffer`. `onEnded` runs on the main thread once the opening has ended,
    // with or without an output (there is no sound server); an output it does not take is then released.
    static std::shared_ptr<SoundOutputOpening> start(std::shared_ptr<AudioSampleBuffer> buffer,
                                                     std::function<void()> onEnded);
    ~SoundOutputOpening();
    SoundOutputOpening(const SoundOutputOpening&) = delete;
    SoundOutputOpening& operator=(const SoundOutputOpening&) = delete;

    // From any thread: waits until the opening has ended; the format of the sound the output plays, nothing without
    // an output.
    std::optional<mediacore::AudioTarget> format();
    // Main thread, once the opening has ended: the output, null when none was made or it was taken already.
    std::unique_ptr<AudioOutput> take();

private:
    explicit SoundOutputOpening(std::shared_ptr<AudioSampleBuffer> buffer);
    void open();

    const std::shared_ptr<AudioSampleBuffer> _buffer; // before _output: outlives it
    std::mutex _mutex;
    std::condition_variable _endedChanged;
    bool _ended = false;
    std::optional<mediacore::AudioTarget> _format;
    std::unique_ptr<AudioOutput> _output;
};
