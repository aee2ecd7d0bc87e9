// Inputs and outputs are files and only files: names that FFmpeg would read as URLs, and playlists that would
// pull other files in, are not followed.

#include "libMediaCore.h"
#include "mediacore/EditTestSupport.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;
using enginetest::convert;
using enginetest::filesIn;
using enginetest::Job;

namespace {

// Runs `body` with `dir` as the working folder, so relative names resolve there.
template <typename Body> void inFolder(const std::string& dir, Body body) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    body();
    fs::current_path(before);
}

// Notes every open and read of the files it watches until asked.
class FileWatch {
public:
    FileWatch() : _fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FileWatch() { ::close(_fd); }
    bool watch(const std::string& path) {
        return _fd >= 0 && ::inotify_add_watch(_fd, path.c_str(), IN_OPEN | IN_ACCESS) >= 0;
    }
    // Whether any watched file was opened or read since the last call.
    bool touched() {
        alignas(inotify_event) char events[4096];
        bool any = false;
        while (::read(_fd, events, sizeof events) > 0)
            any = true;
        return any;
    }

private:
    int _fd;
};

// Standard input read from `path` until the object goes away.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string& path) : _saved(::dup(0)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        _ok = _saved >= 0 && fd >= 0 && ::dup2(fd, 0) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    ~StandardInputFrom() {
        if (_saved >= 0) {
            ::dup2(_saved, 0);
            ::close(_saved);
        }
    }
    bool ok() const { return _ok; }

private:
    int _saved;
    bool _ok = false;
};

} // namespace

// A file named "pipe:0.mp4" given by a relative name is that file, not standard input; an output named
// "pipe:1.mp4" is a file of that name, not standard output.
TEST(FileOnly, NamesThatLookLikeUrlsAreFiles) {
    const std::string dir = MediaFixtures::freshDir("fileonly-url");
    fs::copy_file(MediaFixtures::mp4(), dir + "/pipe:0.mp4");
    inFolder(dir, [] {
        Job job;
        EXPECT_GT(apiMediaConvertSetInputMedia(job.h, "pipe:0.mp4"), 0);
        EXPECT_NEAR(static_cast<double>(apiMediaConvertGetDuration(job.h)), 2e6, 1e5);
        EXPECT_GT(apiMediaConvertSetOutputPath(job.h, "pipe:1.mp4"), 0);
        EXPECT_GT(apiMediaConvertStart(job.h), 0);
    });
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"pipe:0.mp4", "pipe:1.mp4"}));
    const FfprobeResult probe = ffprobe(dir + "/pipe:1.mp4");
    ASSERT_TRUE(probe.ok);
    EXPECT_NEAR(probe.duration, 2.0, 0.1);
}

// A playlist (concat list, HLS) saved under a media name is not opened: it would read other files of its folder.
TEST(FileOnly, PlaylistsNamedAsMediaAreRefused) {
    const std::string dir = MediaFixtures::freshDir("fileonly-playlist");
    fs::copy_file(MediaFixtures::mp4(), dir + "/other.mp4");
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"concat.mp4", "ffconcat version 1.0\nfile other.mp4\nfile other.mp4\n"},
        {"hls.mp4", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                    "#EXTINF:2.0,\nother.mp4\n#EXT-X-ENDLIST\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        std::ofstream(path) << c.text;
        Job job;
        EXPECT_LE(apiMediaConvertSetInputMedia(job.h, path.c_str()), 0) << c.name;
        MEDIA_HANDLE media = MediaOpen(path.c_str());
        EXPECT_EQ(media, nullptr) << c.name;
        if (media)
            MediaClose(media);
        JOIN_HANDLE join = apiMediaJoinCreate();
        EXPECT_EQ(apiMediaJoinAddMediaClip(join, path.c_str(), 0, 0), nullptr) << c.name;
        apiMediaJoinClose(join);
    }
}

// The files a job's filter graph reads by itself (music, a watermark video, subtitles) are opened as files too: a
// relative name that FFmpeg would read as a URL neither joins other files of the folder nor reads standard input.
// The music is heard, and neither the canary file nor standard input is touched.
TEST(FileOnly, FilesTheFilterGraphReadsAreFiles) {
    const std::string dir = MediaFixtures::freshDir("fileonly-graph");
    fs::copy_file(edits::music(), dir + "/canary.mp3");
    fs::copy_file(edits::grey(), dir + "/standard-input.mp4");
    const struct {
        const char* name;
        std::string source;
        std::function<int(CONVERT_HANDLE, const char*)> add;
    } cases[] = {
        {"concat:canary.mp3|canary.mp3", edits::music(),
         [](CONVERT_HANDLE h, const char* name) {
             return apiMediaConvertAddDubbingMusic(h, name, 0, 2'000'000, 0, 2'000'000, 0, 0, 1.0);
         }},
        {"pipe:0.mp3", edits::music(),
         [](CONVERT_HANDLE h, const char* name) {
             return apiMediaConvertAddDubbingMusic(h, name, 0, 2'000'000, 0, 2'000'000, 0, 0, 1.0);
         }},
        {"pipe:0.wm.mp4", edits::watermarkVideo(),
         [](CONVERT_HANDLE h, const char* name) {
             VIDEO_WATERMARK_PARAM w{};
             std::snprintf(w.path, sizeof w.path, "%s", name);
             w.rect = {0, 0, 64, 48};
             w.end_time = 2'000'000;
             w.file_end_time = 2'000'000;
             return apiMediaConvertAddVideoWatermark(h, w);
         }},
        {"pipe:0.srt", MediaFixtures::srt(),
         [](CONVERT_HANDLE h, const char* name) {
             SUBTITLE_PARAM s{};
             std::snprintf(s.path, sizeof s.path, "%s", name);
             s.position = -1;
             return apiMediaConvertSetSubtitle(h, s);
         }},
    };
    FileWatch watch;
    ASSERT_TRUE(watch.watch(dir + "/canary.mp3"));
    ASSERT_TRUE(watch.watch(dir + "/standard-input.mp4"));
    StandardInputFrom input(dir + "/standard-input.mp4");
    ASSERT_TRUE(input.ok());
    int index = 0;
    for (const auto& c : cases) {
        fs::copy_file(c.source, dir + "/" + c.name);
        const std::string output = "out" + std::to_string(index++) + ".mp4";
        watch.touched();
        inFolder(dir, [&] {
            EXPECT_GT(convert(edits::grey(), output, [&](CONVERT_HANDLE h) { EXPECT_GT(c.add(h, c.name), 0); }), 0)
                << c.name;
        });
        EXPECT_FALSE(watch.touched()) << c.name;
        ASSERT_TRUE(ffprobe(dir + "/" + output).ok) << c.name;
        if (std::string(c.name).find(".mp3") != std::string::npos) {
            EXPECT_GT(edits::bandLevel(dir + "/" + output, 1000, 0.5, 1.0), -40) << c.name;
        }
    }
}
