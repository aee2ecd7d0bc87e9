/*
 * Reads a media file's picture numbers and, where possible, its sound. Files with both a video and
 * an audio stream are decoded once by the library for both outputs; any other file, or a failed
 * joint decode, falls back to PictureNumbers::read. When LibraryProbe enables checking, each joint
 * decode is compared with the ffmpeg program's output for the same options. sounds() later reuses
 * the decoded sound or builds Sounds from the path.
 */
#include "FileReadings.h"

#include "ProbeCache.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// Returns the file's raw bytes, or an empty string when it cannot be opened.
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
    const LibraryDecode::Pictures pictures = PictureNumbers::libraryOutput(turnBack);
    const LibraryDecode::Sound sound = Sounds::libraryOutput();
    std::string bars;
    // One decode fills both the bar bytes and _sound; read is false on failure.
    const bool read = LibraryDecode::decode(_path, &pictures, &bars, &sound, &_sound);
    if (LibraryProbe::checkAgainstPrograms())
        checkAgainstTheProgram(turnBack, read, bars);
    if (read) {
        _numbers = PictureNumbers::fromBarBytes(bars);
        _soundDecoded = true;
    } else {
        // Discards any partial sound so a failed read leaves _sound empty.
        _sound.clear();
    }
    return _soundDecoded;
}

void FileReadings::checkAgainstTheProgram(const std::string& turnBack, bool read, const std::string& bars) const {
    // Shared by every instance, so each check gets its own stem, such as "0.gray" then "1.gray".
    static const std::string folder = MediaFixtures::freshDir("exact-readings");
    static std::atomic<int> serial{0};
    const std::string stem = folder + "/" + std::to_string(serial++);
    const std::string barsFile = stem + ".gray", soundFile = stem + ".s16le";
    int status = -1;
    captureOutput("ffmpeg -v error -nostdin -y " + PictureNumbers::readInputOptions(turnBack) + "-i " +
                      MediaFixtures::quote(_path) + " " + PictureNumbers::readOutputOptions(turnBack) + " " +
                      MediaFixtures::quote(barsFile) + " " + Sounds::decodeOptions() + " " +
                      MediaFixtures::quote(soundFile) + " 2>/dev/null",
                  &status);
    // The outputs are compared only when both sides succeeded.
    EXPECT_EQ(read, status == 0) << "the library and the ffmpeg program differ on whether " << _path << " reads";
    if (read && status == 0) {
        EXPECT_TRUE(bars == contentsOf(barsFile)) << "the library's bars of " << _path << " differ from the program's";
        EXPECT_TRUE(_sound == contentsOf(soundFile))
            << "the library's sound of " << _path << " differs from the program's";
    }
    // The error_code overload keeps a missing file from throwing.
    std::error_code error;
    std::filesystem::remove(barsFile, error);
    std::filesystem::remove(soundFile, error);
}

Sounds FileReadings::sounds() const {
    // Without a joint decode, Sounds reads the file itself.
    return _soundDecoded ? Sounds(Sounds::packetLength(_path), _sound) : Sounds(_path);
}
