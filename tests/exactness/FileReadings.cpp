#include "FileReadings.h"

#include "ProbeCache.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool holds(const FfprobeResult& streams, const std::string& codecType) {
    for (const FfprobeStream& stream : streams.streams)
        if (stream.codecType == codecType)
            return true;
    return false;
}

} // namespace

FileReadings::FileReadings(const std::string& path, const std::string& turnBack) : _path(path) {
    // Any video stream, an attached picture too: the first is what "0:v:0" maps, whichever it is.
    if (!holds(streams(), "video") || !holds(streams(), "audio") || !readTogether(turnBack))
        _numbers = PictureNumbers::read(path, turnBack);
}

const FfprobeResult& FileReadings::streams() const {
    return ProbeCache::of(_path);
}

bool FileReadings::readTogether(const std::string& turnBack) {
    static const std::string folder = MediaFixtures::freshDir("exact-readings");
    static std::atomic<int> serial{0};
    const std::string stem = folder + "/" + std::to_string(serial++);
    const std::string bars = stem + ".gray", sound = stem + ".s16le";
    int status = -1;
    captureOutput("ffmpeg -v error -nostdin -y " + PictureNumbers::readInputOptions(turnBack) + "-i " +
                      MediaFixtures::quote(_path) + " " + PictureNumbers::readOutputOptions(turnBack) + " " +
                      MediaFixtures::quote(bars) + " " + Sounds::decodeOptions() + " " + MediaFixtures::quote(sound) +
                      " 2>/dev/null",
                  &status);
    if (status == 0) {
        _numbers = PictureNumbers::fromBarBytes(contentsOf(bars));
        _sound = contentsOf(sound);
        _soundDecoded = true;
    }
    std::error_code error;
    std::filesystem::remove(bars, error);
    std::filesystem::remove(sound, error);
    return _soundDecoded;
}

Sounds FileReadings::sounds() const {
    return _soundDecoded ? Sounds(Sounds::packetLength(_path), _sound) : Sounds(_path);
}
