/*
 * Opens the sound output on a detached thread so the caller is not held up. A call to format()
 * blocks until the open has ended, either way, and take() hands the output over once. The thread's
 * copy of the shared pointer keeps the object alive. When the open ends, the thread posts to the
 * main thread, runs onEnded there, and then takes any output still unclaimed, so an unwanted
 * output is destroyed on the main thread.
 */
#include "SoundOutputOpening.h"

#include "AudioOutput.h"
#include "Dispatch.h"

#include <QCoreApplication>

#include <thread>

std::shared_ptr<SoundOutputOpening> SoundOutputOpening::start(std::shared_ptr<AudioSampleBuffer> buffer,
                                                              std::function<void()> onEnded) {
    std::shared_ptr<SoundOutputOpening> opening(new SoundOutputOpening(std::move(buffer)));
    std::thread([opening, onEnded = std::move(onEnded)] {
        opening->open();
        Dispatch::main([opening, onEnded] {
            if (onEnded)
                onEnded();
            // Left untaken by onEnded, the output is destroyed here as the lambda ends.
            std::unique_ptr<AudioOutput> untaken = opening->take();
        });
    }).detach();
    return opening;
}

SoundOutputOpening::SoundOutputOpening(std::shared_ptr<AudioSampleBuffer> buffer) : _buffer(std::move(buffer)) {}

SoundOutputOpening::~SoundOutputOpening() = default;

void SoundOutputOpening::open() {
    std::unique_ptr<AudioOutput> output = AudioOutput::open(*_buffer);
    // Its calls and its failure report belong to the main thread, as the player's do.
    if (output && QCoreApplication::instance())
        output->moveToThread(QCoreApplication::instance()->thread());
    {
        std::lock_guard lock(_mutex);
        if (output)
            _format = output->format();
        _output = std::move(output);
        _ended = true;
    }
    _endedChanged.notify_all();
}

std::optional<mediacore::AudioTarget> SoundOutputOpening::format() {
    std::unique_lock lock(_mutex);
    // A failed open still sets _ended, so this returns an empty format instead of waiting forever.
    _endedChanged.wait(lock, [this] { return _ended; });
    return _format;
}

std::unique_ptr<AudioOutput> SoundOutputOpening::take() {
    std::lock_guard lock(_mutex);
    // After the first call this yields null.
    return std::move(_output);
}
