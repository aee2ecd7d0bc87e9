// The preview player's speed: real-time playback of 1080p30 with its dropped pictures, the CPU a paused player
// uses, and on 2 cores and on every core: exact seeks on files with ten and two seconds between key frames
// beside the ffmpeg program's accurate seek, and the wait for pictures while a slider is dragged; with --open, the
// main thread's time in opening a player on files of several kinds.
//
//   bench_player [folder] [--cores N] [--seeks | --drags | --open]
//       clips are made once in the folder (default: temp/clipwright-bench); playback is held to N CPUs
//       (default 2; 0 = all); --seeks: the seeks and drags only; --drags: the drags only; --open: the opening only
#include "BenchProcess.h"

#include "AudioOutput.h"
#include "AudioSampleBuffer.h"
#include "LQMoviePlayer.h"
#include "MediaTime.h"
#include "read/Demuxer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPlaySeconds = 20;
constexpr int kSeeks = 40;
constexpr int kPausedSeconds = 5;
constexpr int kOpens = 15;

// Runs the event loop, sleeping until events arrive, until `done` or the deadline. A 20 ms heartbeat keeps the
// deadline honest when nothing else happens; it costs next to nothing, so the paused figure stays the player's.
template <typename Done> bool runUntil(Done done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer heartbeat;
    heartbeat.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    runUntil([&] { return timer.elapsed() >= ms; }, ms + 100);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void holdToCores(int cores) {
    if (cores <= 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &set);
            ++taken;
        }
    sched_setaffinity(0, sizeof set, &set);
}

struct Host {
    QWidget window;
    std::unique_ptr<LQMoviePlayer> player;

    explicit Host(const std::string& path) {
        window.resize(960, 540);
        player = std::make_unique<LQMoviePlayer>(QString::fromStdString(path), ViewRect{0, 0, 960, 540});
        player->view()->setParent(&window);
        window.show();
        runUntil([&] { return !player->isSeeking(); }, 10000);
    }
};

void playback(const std::string& clip, const char* label, const std::function<void(LQMoviePlayer&)>& edits) {
    Host host(clip);
    LQMoviePlayer& player = *host.player;
    edits(player);
    player.Refresh();
    runUntil([&] { return !player.isSeeking(); }, 10000);
    const PlaybackStatistics before = player.statistics();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    player.play();
    runFor(kPlaySeconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    const double played = player.currentTime().seconds();
    const double cpu = cpuSeconds() - cpuBefore;
    player.pause();
    const uint64_t presented = player.statistics().presented - before.presented;
    const uint64_t dropped = player.statistics().dropped - before.dropped;
    std::printf("playback %-22s %5.2f s played in %5.2f s wall, %4llu shown, %3llu dropped (%.2f %%), CPU %.0f %%\n",
                label, played, elapsed, static_cast<unsigned long long>(presented),
                static_cast<unsigned long long>(dropped),
                presented + dropped ? 100.0 * dropped / double(presented + dropped) : 0.0, 100.0 * cpu / elapsed);
}

// The seek targets of one run: the same for the player and for the ffmpeg program.
std::vector<double> seekTargets(double duration) {
    std::mt19937 random(20261210);
    std::uniform_real_distribution<double> anywhere(0.0, duration);
    std::vector<double> targets;
    for (int i = 0; i < kSeeks; ++i)
        targets.push_back(anywhere(random));
    return targets;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * double(values.size())));
    return values[index];
}

// Pictures the player has shown as the answer to a seek (exact or on the way to it).
uint64_t seekPictures(const LQMoviePlayer& player) {
    return player.statistics().seekResults + player.statistics().seekPreviews;
}

void seekLatency(const std::string& clip, const char* label, const std::vector<double>& targets) {
    Host host(clip);
    LQMoviePlayer& player = *host.player;
    std::vector<double> latencies, cpuMs;
    for (double target : targets) {
        QElapsedTimer timer;
        const double cpuBefore = cpuSeconds();
        timer.start();
        player.seekTime(MediaTime::withSeconds(target, 1000000000));
        if (!runUntil([&] { return !player.isSeeking(); }, 10000)) {
            std::printf("seek to %.3f s: no picture after 10 s\n", target);
            continue;
        }
        latencies.push_back(timer.nsecsElapsed() / 1e6);
        cpuMs.push_back((cpuSeconds() - cpuBefore) * 1000.0);
        runFor(30); // the next seek comes when the picture has been looked at, as a user's would
    }
    if (latencies.empty())
        return;
    // The processor time a seek took (every thread of the process) does not grow with the machine's load as the
    // wait does: a change of it is the player's own.
    std::printf("exact seek %-26s %d random seeks: median %.1f ms, 90th percentile %.1f ms, max %.1f ms; CPU a "
                "seek: median %.1f ms, max %.1f ms\n",
                label, kSeeks, BenchProcess::median(latencies), percentile(latencies, 0.9),
                *std::max_element(latencies.begin(), latencies.end()), BenchProcess::median(cpuMs),
                *std::max_element(cpuMs.begin(), cpuMs.end()));
}

// The ffmpeg program's accurate seek to the same times (decode from the key frame before, drop up to the
// target): each run's wall time less that of a run taking the first frame (its start-up) made just before, so
// a machine busy with other work weighs on both alike.
void ffmpegAccurateSeek(const std::string& clip, const char* label, const std::vector<double>& targets) {
    auto timeAt = [&](double seconds) {
        char at[32];
        std::snprintf(at, sizeof at, "%.6f", seconds);
        return BenchProcess::run({"ffmpeg", "-nostdin", "-v", "error", "-ss", at, "-i", clip, "-frames:v", "1", "-an",
                                  "-f", "null", "-"})
                   .seconds *
               1000.0;
    };
    std::vector<double> startUps, seeks;
    for (double target : targets) {
        startUps.push_back(timeAt(0));
        seeks.push_back(std::max(0.0, timeAt(target) - startUps.back()));
    }
    const double startUp = BenchProcess::median(startUps);
    std::printf("ffmpeg accurate seek %-20s %d seeks (start-up %.1f ms subtracted): median %.1f ms, 90th "
                "percentile %.1f ms\n",
                label, int(seeks.size()), startUp, BenchProcess::median(seeks), percentile(seeks, 0.9));
}

// A slider dragged across the clip for 5 s, a move every 16 ms (a mouse's pace): for each move, how long until
// the view shows a picture asked for at or after it. Then how long the exact frame takes once the drag rests.
void drag(const std::string& clip, const char* label) {
    Host host(clip);
    LQMoviePlayer& player = *host.player;
    runFor(300); // the hand reaches the slider after the first picture has been seen
    const double duration = player.duration().seconds();
    constexpr int kDragMs = 5000, kMoveMs = 16;
    QElapsedTimer clock;
    const double cpuBefore = cpuSeconds();
    clock.start();
    std::vector<qint64> moves; // ns since the start, of the moves not yet answered
    double longest = 0;
    std::vector<double> waits;
    uint64_t shown = seekPictures(player);
    auto answer = [&] {
        if (seekPictures(player) == shown)
            return;
        shown = seekPictures(player);
        const qint64 now = clock.nsecsElapsed();
        for (qint64 at : moves) {
            waits.push_back((now - at) / 1e6);
            longest = std::max(longest, waits.back());
        }
        moves.clear();
    };
    int count = 0;
    double target = 0;
    for (qint64 next = 0; next <= kDragMs; next += kMoveMs) {
        runUntil(
            [&] {
                answer();
                return clock.elapsed() >= next;
            },
            kMoveMs * 4);
        target = duration * (0.05 + 0.9 * double(next) / kDragMs);
        moves.push_back(clock.nsecsElapsed());
        player.seekTime(MediaTime::withSeconds(target, 1000000000));
        ++count;
    }
    const qint64 rest = clock.nsecsElapsed();
    runUntil(
        [&] {
            answer();
            return !player.isSeeking();
        },
        10000);
    answer();
    const double exact = (clock.nsecsElapsed() - rest) / 1e6;
    for (qint64 at : moves) // moves never answered count up to now
        longest = std::max(longest, (clock.nsecsElapsed() - at) / 1e6);
    std::printf("drag %-32s %d moves in 5 s: longest wait for a picture %.1f ms (median %.1f ms); exact frame "
                "%.1f ms after the drag rests; CPU %.0f ms\n",
                label, count, longest, BenchProcess::median(waits), exact, (cpuSeconds() - cpuBefore) * 1000.0);
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The wall and own-CPU milliseconds of `work` on this thread, kOpens times, each followed by `after` (not timed):
// medians and the most wall time.
struct OpenCost {
    double wallMs = 0, cpuMs = 0, maxWallMs = 0;
};
OpenCost timed(const std::function<void()>& work, const std::function<void()>& after) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < kOpens; ++i) {
        QElapsedTimer timer;
        const double cpuBefore = threadCpuMs();
        timer.start();
        work();
        wall.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuBefore);
        after();
    }
    return {BenchProcess::median(wall), BenchProcess::median(cpu), *std::max_element(wall.begin(), wall.end())};
}

// What opening a player costs the main thread (its constructor), from the path alone (the player reads the
// container's header) and from what a window's probe of the file tells (it reads nothing), how long its first
// picture takes, and what the opening was made of before it moved off the main thread: the header, the sound
// output. Each player is let go once its first picture is shown, so no decoding thread weighs on the next.
void openCost(const std::string& clip, const char* label) {
    QWidget window;
    window.resize(960, 540);
    window.show();
    mediacore::Demuxer probe;
    if (probe.open(clip) < 0)
        return;
    const LQMoviePlayer::KnownMedia known{probe.durationUs(), probe.firstVideoStream() >= 0, probe.audioStreams()};
    std::unique_ptr<LQMoviePlayer> player;
    QElapsedTimer sinceOpen;
    std::vector<double> firstPicture;
    bool sound = false;
    auto letGo = [&] {
        player->view()->setParent(&window);
        runUntil([&] { return !player->isSeeking(); }, 10000);
        firstPicture.push_back(sinceOpen.nsecsElapsed() / 1e6);
        runUntil([&] { return !player->opensSoundOutput(); }, 10000);
        sound = player->hasSoundOutput();
        player.reset();
    };
    const OpenCost fromPath = timed(
        [&] {
            sinceOpen.start();
            player = std::make_unique<LQMoviePlayer>(QString::fromStdString(clip), ViewRect{0, 0, 960, 540});
        },
        letGo);
    const OpenCost fromProbe = timed(
        [&] {
            sinceOpen.start();
            player = std::make_unique<LQMoviePlayer>(QString::fromStdString(clip), ViewRect{0, 0, 960, 540}, known);
        },
        letGo);
    const OpenCost header = timed(
        [&] {
            mediacore::Demuxer demuxer;
            demuxer.openHeader(clip);
        },
        [] {});
    AudioSampleBuffer buffer;
    const OpenCost output = timed([&] { AudioOutput::open(buffer); }, [] {});
    std::printf("open %-20s from its path %5.2f ms (most %5.2f), from a probe %5.2f ms (most %5.2f); first picture "
                "after %6.1f ms; header alone %5.2f ms, sound output alone %5.2f ms (most %5.2f)%s\n",
                label, fromPath.wallMs, fromPath.maxWallMs, fromProbe.wallMs, fromProbe.maxWallMs,
                BenchProcess::median(firstPicture), header.wallMs, output.wallMs, output.maxWallMs,
                sound ? "" : " [no sound output]");
}

void pausedCpu(const std::string& clip) {
    // The benchmark's own event loop (its heartbeat), for reference.
    double before = cpuSeconds();
    runFor(kPausedSeconds * 1000);
    const double idle = cpuSeconds() - before;

    Host host(clip);
    LQMoviePlayer& player = *host.player;
    player.play();
    runFor(1000);
    player.pause();
    runFor(500); // the decoder fills its queue and stops
    before = cpuSeconds();
    runFor(kPausedSeconds * 1000);
    const double used = cpuSeconds() - before;
    std::printf("paused player: %.3f s CPU in %d s (%.2f %% of one core; the bare event loop: %.2f %%)\n", used,
                kPausedSeconds, 100.0 * used / kPausedSeconds, 100.0 * idle / kPausedSeconds);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string folder = (fs::temp_directory_path() / "clipwright-bench").string();
    int cores = 2;
    bool seeksOnly = false, dragsOnly = false, openOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cores") == 0 && i + 1 < argc)
            cores = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seeks") == 0)
            seeksOnly = true;
        else if (std::strcmp(argv[i], "--drags") == 0)
            seeksOnly = dragsOnly = true;
        else if (std::strcmp(argv[i], "--open") == 0)
            openOnly = true;
        else
            folder = argv[i];
    }
    fs::create_directories(folder);
    setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes
    const std::string playClip = folder + "/player_1080p30_25s.mp4";
    const std::string seekClip = folder + "/player_1080p30_gop10s.mp4";
    const std::string logo = folder + "/player_logo.png";
    const std::string source = "-f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i sine=frequency=440:"
                               "sample_rate=48000 -t 25 -c:v libx264 -preset veryfast -b:v 8M -pix_fmt yuv420p "
                               "-c:a aac -b:a 128k -shortest";
    if (!BenchProcess::makeOnce(playClip, source + " -g 60") ||
        !BenchProcess::makeOnce(seekClip, source + " -g 300 -keyint_min 300 -sc_threshold 0") ||
        !BenchProcess::makeOnce(logo, "-f lavfi -i testsrc2=size=320x180:rate=1 -frames:v 1")) {
        std::fprintf(stderr, "bench_player: could not make the clips in %s\n", folder.c_str());
        return 1;
    }
    cpu_set_t everyCore;
    sched_getaffinity(0, sizeof everyCore, &everyCore);
    holdToCores(cores);
    QApplication app(argc, argv);
    std::printf("bench_player: %s CPUs, view 960x540\n", cores > 0 ? std::to_string(cores).c_str() : "all");

    if (openOnly) {
        const std::string small = "-f lavfi -i testsrc2=size=1280x720:rate=25 -f lavfi -i sine=frequency=440:"
                                  "sample_rate=48000 -t 20 -shortest ";
        struct Kind {
            std::string path;
            std::string args;
            const char* label;
        };
        const std::vector<Kind> kinds = {
            {playClip, "", "H.264 .mp4 1080p"},
            {folder + "/player_open.mkv", small + "-c:v libx264 -preset veryfast -c:a aac", "H.264 .mkv 720p"},
            {folder + "/player_open.mpg", small + "-c:v mpeg2video -b:v 4M -c:a mp2 -f mpeg", "program stream .mpg"},
            {folder + "/player_open_silent.mp4",
             "-f lavfi -i testsrc2=size=1280x720:rate=25 -t 20 -c:v libx264 "
             "-preset veryfast",
             "no sound .mp4"},
        };
        for (const Kind& kind : kinds) {
            if (!kind.args.empty() && !BenchProcess::makeOnce(kind.path, kind.args)) {
                std::fprintf(stderr, "bench_player: could not make %s\n", kind.path.c_str());
                return 1;
            }
            openCost(kind.path, kind.label);
        }
        return 0;
    }

    if (!seeksOnly)
        playback(playClip, "1080p30", [](LQMoviePlayer&) {});
    if (!seeksOnly)
        playback(playClip, "1080p30 effect+watermark", [&](LQMoviePlayer& player) {
            player.AddImageEffect(1);
            IMAGE_WATERMARK_PARAM watermark{};
            MediaRecordSetText(watermark.path, sizeof watermark.path, logo.c_str());
            watermark.rect = RECT{1500, 60, 1820, 240};
            watermark.transparence = 30;
            watermark.start_time = 0;
            watermark.end_time = 60000000;
            player.AddImageWatermask(watermark);
        });
    if (!seeksOnly)
        pausedCpu(playClip);

    // Seeks and drags on 2 cores and on every core, beside the ffmpeg program's accurate seek.
    for (int seekCores : {2, 0}) {
        sched_setaffinity(0, sizeof everyCore, &everyCore);
        holdToCores(seekCores);
        const std::string on = seekCores > 0 ? std::to_string(seekCores) + " cores" : std::string("all cores");
        std::printf("-- seeks on %s\n", on.c_str());
        struct Clip {
            const std::string& path;
            const char* label;
        };
        for (const Clip& clip : {Clip{seekClip, "1080p, 10 s GOP"}, Clip{playClip, "1080p, 2 s GOP"}}) {
            const std::vector<double> targets = seekTargets(25.0);
            if (!dragsOnly) {
                seekLatency(clip.path, clip.label, targets);
                ffmpegAccurateSeek(clip.path, clip.label, targets);
            }
            drag(clip.path, clip.label);
        }
    }
    return 0;
}
