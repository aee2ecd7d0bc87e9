#pragma once

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Small clips made from PictureNumbers the way real files come: video starting at 0, after the sound, later in
// the file, at a variable rate, in program streams; and what a range of them must hold. Each is 4 s of 25
// pictures a second (100 pictures) unless said otherwise, made once per fixture folder.
namespace NumberedClips {

struct Clip {
    const char* name;
    const char* file; // the fixture's name, its extension the container
    std::string (*make)();
};

inline const char* sound() {
    return " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 ";
}

// The numbered source with more filters after it (the source expression ends in its closing quote).
inline std::string videoThen(const std::string& filters, const std::string& rate = "25", double seconds = 4) {
    std::string source = PictureNumbers::videoSource(rate, seconds);
    source.pop_back();
    return source + "," + filters + "\"";
}

inline std::string startAtZero() {
    return MediaFixtures::make("numbered_start0.mp4", PictureNumbers::videoSource("25", 4) + sound() +
                                                          "-c:v libx264 -preset ultrafast -c:a aac");
}
// The ffmpeg program's default Matroska output: the video starts a little after the sound (about 0.02 s).
inline std::string h264Matroska() {
    return MediaFixtures::make("numbered_h264.mkv", PictureNumbers::videoSource("25", 4) + sound() +
                                                        "-c:v libx264 -preset ultrafast -c:a aac");
}
inline std::string hevcMatroska() {
    return MediaFixtures::make("numbered_hevc.mkv", PictureNumbers::videoSource("25", 4) + sound() +
                                                        "-c:v libx265 -preset ultrafast "
                                                        "-x265-params log-level=error -c:a aac");
}
// The video 0.3 s after the sound.
inline std::string videoLate() {
    return MediaFixtures::make("numbered_late.mkv", "-itsoffset 0.3 " + PictureNumbers::videoSource("25", 4) + sound() +
                                                        "-c:v libx264 -preset ultrafast -c:a aac");
}
// Video alone, its first picture at 1.234 s.
inline std::string startLater() {
    return MediaFixtures::make("numbered_at1234.mkv", PictureNumbers::videoSource("25", 4) +
                                                          " -c:v libx264 -preset ultrafast -output_ts_offset 1.234");
}
// Steps of 25 to 65 ms between pictures, as phones write them.
inline std::string variableRate() {
    return MediaFixtures::make(
        "numbered_vfr.mp4", videoThen("settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2)+0.01*mod(floor(N/5)\\,2))/TB'") +
                                sound() +
                                "-fps_mode passthrough -enc_time_base -1 -c:v libx264 -preset ultrafast -c:a aac");
}
// An MPEG-2 program stream: the file starts at about 0.53 s, its video at 0.54 s.
inline std::string programStream() {
    return MediaFixtures::make("numbered_ps.mpg", PictureNumbers::videoSource("25", 4) + sound() +
                                                      "-c:v mpeg2video -q:v 4 -c:a mp2 -f mpeg");
}
// Shaped like a camcorder's or set-top recorder's .mpg: H.264 with B-frames, a key picture every 12, at a constant
// 3 Mbit/s (every picture larger than a pack of the program stream, so each is timed), MP2 sound.
inline std::string h264ProgramStream() {
    return MediaFixtures::make("numbered_h264_ps.mpg",
                               PictureNumbers::videoSource("25", 4) + sound() +
                                   "-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p -b:v 3M -minrate 3M"
                                   " -maxrate 3M -bufsize 1M -x264-params nal-hrd=cbr -c:a mp2 -f mpeg");
}
// H.264 in a program stream at a low rate (100 kbit/s, a key picture every 12, reordered pictures), sound of the
// codec `sound` at 48 kHz: most pictures are far smaller than a pack of the file, and the ffmpeg program's writer
// times only the first picture starting in each pack.
inline std::string lowRateH264ProgramStream(const std::string& sound) {
    return MediaFixtures::make("numbered_h264_ps_100k_" + sound + ".mpg",
                               PictureNumbers::videoSource("25", 4) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4"
                                   " -c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p -b:v 100k -c:a " +
                                   sound + " -f mpeg");
}
// Shaped like a DVB recording: interlaced MPEG-2 with B-frames, a key picture every 12 (open groups), MP2 sound,
// a constant mux rate, and the 33-bit clock (2^33 ticks of 90 kHz, 95443.717 s) wrapping 2 s in.
inline std::string dvbTransport() {
    return MediaFixtures::make("numbered_dvb.ts", PictureNumbers::videoSource("25", 4) + sound() +
                                                      "-c:v mpeg2video -b:v 1M -flags +ildct+ilme -top 1 -bf 2 -g 12 "
                                                      "-c:a mp2 -b:a 128k -muxrate 2M -output_ts_offset 95441.0");
}
// Shaped like an HDV recording: MPEG-2 with B-frames, a key picture every 12, pixels 4:3 wide, MP2 sound.
inline std::string hdvTransport() {
    return MediaFixtures::make("numbered_hdv.m2t", videoThen("setsar=4/3") + sound() +
                                                       "-c:v mpeg2video -b:v 1M -bf 2 -g 12 -c:a mp2 -b:a 128k "
                                                       "-f mpegts");
}
// Shaped like an AVCHD recording: interlaced H.264 (top field first) with B-frames and AC-3 sound in M2TS.
inline std::string avchdTransport() {
    return MediaFixtures::make("numbered_avchd.mts",
                               PictureNumbers::videoSource("25", 4) + sound() +
                                   "-c:v libx264 -preset veryfast -flags +ildct+ilme -x264-params tff=1 -bf 2 "
                                   "-g 12 -pix_fmt yuv420p -c:a ac3 -f mpegts -mpegts_m2ts_mode 1");
}
// H.264 with B-frames and a key picture every 50, MP3 sound, in AVI: the file times each picture by its place in
// decoding order, so the pictures start two pictures' length after their numbers.
inline std::string aviBFrames() {
    return MediaFixtures::make("numbered_bframes.avi", PictureNumbers::videoSource("25", 4) + sound() +
                                                           "-c:v libx264 -preset veryfast -bf 2 -g 50 "
                                                           "-pix_fmt yuv420p -c:a libmp3lame");
}
// One picture every 5 s, 20 s long (4 pictures).
inline std::string slideshow() {
    return MediaFixtures::make("numbered_slides.mp4",
                               PictureNumbers::videoSource("1/5", 20) + " -c:v libx264 -preset ultrafast");
}

// Where the file's timeline starts: what the tools show as 0.
inline double fileStart(const std::string& path) {
    return ffprobe(path).startTime;
}

// The start times of the source's pictures on its file's timeline, by picture number.
inline std::vector<double> pictureStarts(const std::string& path) {
    std::vector<double> starts = PictureNumbers::times(path);
    const double origin = fileStart(path);
    for (double& t : starts)
        t -= origin;
    return starts;
}

// The picture numbers a range [start, stop) of the file's timeline holds: those that start in it.
inline std::vector<int> picturesIn(const std::vector<double>& starts, double start, double stop) {
    std::vector<int> numbers;
    for (size_t n = 0; n < starts.size(); ++n)
        if (starts[n] >= start - 1e-7 && starts[n] < stop - 1e-7)
            numbers.push_back(int(n));
    return numbers;
}

// The numbers of the source's pictures that start in the ranges [from, to) of its timeline (seconds; a stop of 0:
// to the file's end), range after range: what a job that keeps those ranges holds.
inline std::vector<int> picturesOfRanges(const std::string& clip,
                                         const std::vector<std::pair<double, double>>& ranges) {
    const std::vector<double> starts = pictureStarts(clip);
    const std::vector<int> source = PictureNumbers::read(clip);
    std::vector<int> numbers;
    for (const auto& [from, to] : ranges)
        for (int index : picturesIn(starts, from, to > 0 ? to : 1e9))
            numbers.push_back(index < int(source.size()) ? source[size_t(index)] : -1);
    return numbers;
}

} // namespace NumberedClips
