// The output's temporary file and the private piece folder: which leftovers a job removes, a folder renamed under a
// running job, and names as long as the file system takes.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using enginetest::convert;
using enginetest::filesIn;
using enginetest::Job;

namespace {

// Another process holding `path` open and locked, as a job in another process (or container) would, until the
// object goes away.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(_release) != 0)
            return;
        _child = ::fork();
        if (_child == 0) {
            ::close(ready[0]);
            ::close(_release[1]);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &locked, 1);
            char byte;
            (void)!::read(_release[0], &byte, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(_release[0]);
        char locked = 'n';
        _locked = ::read(ready[0], &locked, 1) == 1 && locked == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() {
        ::close(_release[1]);
        if (_child > 0)
            ::waitpid(_child, nullptr, 0);
    }
    bool locked() const { return _locked; }

private:
    pid_t _child = -1;
    int _release[2] = {-1, -1};
    bool _locked = false;
};

// Runs engine_job_runner with `arguments`, `TMPDIR` as its temporary folder, and kills it (-9) once `ready` holds;
// whether it was killed before it ended.
bool killRunnerWhen(const std::vector<std::string>& arguments, const std::string& temporary,
                    const std::function<bool()>& ready) {
    std::vector<std::string> words = {ENGINE_JOB_RUNNER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"TMPDIR=" + temporary};
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("TMPDIR=", 0) != 0)
            variables.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    bool killed = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (std::chrono::steady_clock::now() < limit && ::waitpid(child, &status, WNOHANG) == 0) {
        if (ready()) {
            killed = ::kill(child, SIGKILL) == 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!killed)
        ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return killed && WIFSIGNALED(status);
}

// Whether a file in `dir` whose name ends in `suffix` holds any bytes.
bool partWritten(const std::string& dir, const std::string& suffix) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            fs::is_regular_file(it->path(), ec) && fs::file_size(it->path(), ec) > 0)
            return true;
    }
    return false;
}

// Waits until `count` files have been made in `dir` since the object was made (at most two minutes).
class Creations {
public:
    explicit Creations(const std::string& dir) : _fd(::inotify_init1(IN_CLOEXEC)) {
        if (_fd >= 0)
            ::inotify_add_watch(_fd, dir.c_str(), IN_CREATE);
    }
    ~Creations() { ::close(_fd); }
    bool wait(int count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        alignas(inotify_event) char events[4096];
        while (_seen < count && std::chrono::steady_clock::now() < limit) {
            pollfd ready{_fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t size = ::read(_fd, events, sizeof events);
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                ++_seen;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return _seen >= count;
    }

private:
    int _fd;
    int _seen = 0;
};

// 10 s of 640x360 that takes a moment to encode, a key frame every second (a copy can start at each).
std::string tenSeconds() {
    return MediaFixtures::make("output_640x360_10s_g25.mp4", "-f lavfi -i testsrc2=size=640x360:rate=25:duration=10 "
                                                             "-f lavfi -i sine=frequency=440:duration=10 "
                                                             "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 "
                                                             "-c:a aac -shortest");
}

} // namespace

// A job removes the temporary files of ours that nobody holds (a killed writer's); one another process still
// writes (its lock held) stays, and so does every file not named as ours, or only named as ours (the user's own).
TEST(OutputFile, OnlyUnlockedTemporaryFilesOfOursAreRemoved) {
    const std::string dir = MediaFixtures::freshDir("output-stale");
    const std::string live = ".b.mp4.fedcba9876543210.clipwright-part";
    const std::vector<std::string> others = {".c.mp4.part",
                                             "notes.part",
                                             ".d.mp4.123-0123456789abcdef.part",
                                             "e.mp4.0123456789abcdef.clipwright-part",
                                             ".x.0123456789abcdef.clipwright-part",
                                             "holiday.mp4"};
    ASSERT_TRUE(killRunnerWhen({"convert", tenSeconds(), dir + "/killed.mp4", "0", "10000000", "mpeg4"},
                               MediaFixtures::freshDir("output-stale-temporary"),
                               [&] { return partWritten(dir, ".clipwright-part"); }));
    ASSERT_EQ(filesIn(dir).size(), 1u);
    for (const auto& name : others)
        std::ofstream(dir + "/" + name) << "x";
    std::ofstream(dir + "/" + live) << "x";
    LockHolder writer(dir + "/" + live);
    ASSERT_TRUE(writer.locked());
    ASSERT_GT(convert(MediaFixtures::mp4(), dir + "/out.mp4"), 0);
    std::vector<std::string> expected = others;
    expected.push_back(live);
    expected.push_back("out.mp4");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(dir), expected);
}

// A ranged copy join killed while it cuts its pieces leaves their folder; the next job that makes one removes it.
// A folder another job still holds stays, and so does one made by another part of the program (no owner file).
TEST(OutputFile, PieceFoldersOfKilledJobsAreRemoved) {
    const std::string temporary = MediaFixtures::freshDir("pieces-temporary");
    const std::string dir = MediaFixtures::freshDir("pieces-output");
    const std::string source = tenSeconds();
    const auto pieceFolders = [&] {
        std::vector<std::string> names;
        for (const std::string& name : filesIn(temporary))
            if (name.rfind("clipwright-pieces-", 0) == 0)
                names.push_back(name);
        return names;
    };
    ASSERT_TRUE(killRunnerWhen({"copyjoin", dir + "/killed.mp4", "1000000", "9000000", source, source}, temporary,
                               [&] { return partWritten(temporary, ".mov"); }));
    ASSERT_EQ(pieceFolders().size(), 1u);
    fs::create_directory(temporary + "/clipwright-pieces-other");
    fs::create_directory(temporary + "/clipwright-pieces-live");
    std::ofstream(temporary + "/clipwright-pieces-live/.owner") << "";
    LockHolder owner(temporary + "/clipwright-pieces-live/.owner");
    ASSERT_TRUE(owner.locked());

    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    JOIN_HANDLE join = apiMediaJoinCreate();
    EXPECT_NE(apiMediaJoinAddMediaClip(join, source.c_str(), 1'000'000, 3'000'000), nullptr);
    EXPECT_GT(apiMediaJoinSetVideoCodec(join, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetAudioCodec(join, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetOutputPath(join, (dir + "/out.mp4").c_str()), 0);
    EXPECT_GE(apiMediaJoinStart(join), 0);
    apiMediaJoinClose(join);
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");

    EXPECT_EQ(pieceFolders(), (std::vector<std::string>{"clipwright-pieces-live", "clipwright-pieces-other"}));
    EXPECT_NEAR(ffprobe(dir + "/out.mp4").duration, 2.0, 0.1);
}

// The output folder renamed while a job works: the output lands in the renamed folder, nothing is left beside it,
// whether the job opens its output at once or only after work of its own (decoding up to a cut, cutting pieces).
TEST(OutputFile, FolderRenamedWhileAJobRuns) {
    const std::string source = tenSeconds();
    const struct {
        const char* what;
        bool join;         // two ranges of the source joined, else the source converted
        const char* codec; // the video's
        int64_t cutStartUs, cutStopUs;
        double seconds; // the output's length
    } cases[] = {
        {"convert", false, "mpeg4", 0, 0, 10.0},
        {"exact cut", false, "mpeg4", 4'500'000, 9'500'000, 5.0},
        {"encoded join", true, "mpeg4", 0, 0, 8.0},
        {"ranged copy join", true, "copy", 0, 0, 8.0},
    };
    for (const auto& c : cases) {
        const std::string dir = MediaFixtures::freshDir("output-renamed");
        const std::string before = dir + "/before";
        const std::string after = dir + "/after";
        const std::string output = before + "/out.mp4";
        fs::create_directory(before);
        Job job;
        JOIN_HANDLE join = apiMediaJoinCreate();
        if (c.join) {
            ASSERT_NE(apiMediaJoinAddMediaClip(join, source.c_str(), 1'000'000, 5'000'000), nullptr);
            ASSERT_NE(apiMediaJoinAddMediaClip(join, source.c_str(), 5'500'000, 9'500'000), nullptr);
            ASSERT_GT(apiMediaJoinSetVideoCodec(join, c.codec), 0);
            if (std::string(c.codec) == "copy") {
                ASSERT_GT(apiMediaJoinSetAudioCodec(join, "copy"), 0);
            }
            ASSERT_GT(apiMediaJoinSetOutputPath(join, output.c_str()), 0);
        } else {
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
            if (c.cutStopUs > 0) {
                ASSERT_GT(apiMediaConvertSetCutTime(job.h, c.cutStartUs, c.cutStopUs), 0);
            }
            ASSERT_GT(apiMediaConvertSetVcodec(job.h, c.codec), 0);
            ASSERT_GT(apiMediaConvertSetOutputPath(job.h, output.c_str()), 0);
        }
        // As soon as the job has made its temporary file (after the probe that checks the folder can be written),
        // before it may have opened it to write.
        Creations made(before);
        std::atomic<bool> renamed{false};
        std::thread mover([&] {
            made.wait(2);
            fs::rename(before, after);
            renamed = true;
        });
        const int rc = c.join ? apiMediaJoinStart(join) : apiMediaConvertStart(job.h);
        mover.join();
        apiMediaJoinClose(join);
        ASSERT_TRUE(renamed) << c.what;
        EXPECT_GE(rc, c.join ? 0 : 1) << c.what;
        EXPECT_EQ(filesIn(after), std::vector<std::string>{"out.mp4"}) << c.what;
        const FfprobeResult probe = ffprobe(after + "/out.mp4");
        ASSERT_TRUE(probe.ok) << c.what;
        EXPECT_NEAR(probe.duration, c.seconds, 0.2) << c.what;
    }
}

// Any name the file system takes is taken, however much a temporary name would add to it; a longer one is
// refused when it is set.
TEST(OutputFile, NamesUpToTheFileSystemsLimit) {
    const std::string dir = MediaFixtures::freshDir("output-long");
    std::string chinese;
    for (int i = 0; i < 75; ++i)
        chinese += "\u89c6"; // three bytes each in UTF-8
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {std::string(251, 'a') + ".mp4", true},
        {std::string(227, 'b') + ".mkv", true},
        {chinese + ".mp4", true},
        {std::string(252, 'c') + ".mp4", false},
    };
    for (const auto& c : cases) {
        const std::string target = dir + "/" + c.name;
        Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, MediaFixtures::mp4().c_str()), 0);
        const int set = apiMediaConvertSetOutputPath(job.h, target.c_str());
        if (!c.taken) {
            EXPECT_LT(set, 0) << c.name.size();
            continue;
        }
        ASSERT_GT(set, 0) << c.name.size();
        EXPECT_GT(apiMediaConvertStart(job.h), 0) << c.name.size();
        EXPECT_TRUE(ffprobe(target).ok) << c.name.size();
    }
    std::vector<std::string> expected;
    for (const auto& c : cases)
        if (c.taken)
            expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(dir), expected);
}
