/*
 * Runs a private PulseAudio server and records its null sink through parec, all as child processes
 * of the test. spawn() forks and execs each program with an environment that environmentWith()
 * builds and output sent to a log or pipe, and end() stops it. PrivateSoundServer::start() brings
 * the server up and polls it with pactl until it answers. SoundRecorder::start() pipes parec's
 * stdout to a reader thread that appends whole floats to _samples and notes each piece's arrival
 * time; the query methods map between sample indices and steady-clock times under _mutex.
 */
#include "PrivateSoundServer.h"

#include "support/MediaFixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>

namespace {

// Declared here so the parent's environment can be read and copied before each exec.
extern "C" char** environ;

// The process environment with `extra` (NAME=value) put in place of any variable of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    // Each entry whose name matches the "NAME=" prefix of any item of `extra` is dropped, so for
    // example HOME=/tmp/a in `extra` replaces the inherited HOME rather than adding a second one.
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            result.push_back(entry);
    }
    // The replacements go at the end, in the order given.
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// The pointers point into `strings`, so that vector must stay alive and unresized until execve;
// the trailing nullptr ends the array as execve requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Starts `program` with `args` and `env`; stdout goes to `outFd` (or the log file), stderr to the log file. The
// child is killed when this process dies.
pid_t spawn(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
            const std::string& logPath, int outFd) {
    args.insert(args.begin(), program);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    // O_CLOEXEC keeps this descriptor out of other children; the dup2 copies made in the child are
    // not close-on-exec, so the program still inherits them as stdout and stderr.
    const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal is set only now, so if the parent died between fork and prctl the child
        // would be orphaned unnoticed; a changed parent id catches that case and the child quits.
        if (::getppid() != parent)
            ::_exit(127);
        // Standard input reads from /dev/null, so the child never waits on the terminal.
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(outFd >= 0 ? outFd : logFd, 1);
        ::dup2(logFd, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent keeps no copy of the log descriptor; the child holds its own copies.
    if (logFd >= 0)
        ::close(logFd);
    return pid;
}

// Asks politely first: SIGTERM, then up to 100 checks 20 ms apart (about two seconds) before
// SIGKILL and a blocking wait. Resetting pid to -1 makes later calls, such as stop() followed by
// the destructor, do nothing.
void end(pid_t& pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

// Empty PATH entries are skipped; with PATH unset it searches /usr/bin and /bin.
std::string PrivateSoundServer::findProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool PrivateSoundServer::start(std::string* error) {
    const std::string program = findProgram("pulseaudio");
    const std::string pactl = findProgram("pactl");
    if (program.empty() || pactl.empty()) {
        *error = "pulseaudio or pactl is not installed";
        return false;
    }
    // The same fresh folder holds the socket, the logs and the server's files, so address() and
    // the log paths depend on it being set before spawning.
    _folder = MediaFixtures::freshDir("clipwright-sound");
    // The server's runtime, state and cookie stay in the temporary folder.
    const std::vector<std::string> env =
        environmentWith({"XDG_RUNTIME_DIR=" + _folder, "PULSE_RUNTIME_PATH=" + _folder, "PULSE_STATE_PATH=" + _folder,
                         "HOME=" + _folder, "XDG_CONFIG_HOME=" + _folder});
    // The socket path given here matches address(), and the sink name matches monitorSource(); the
    // server's stderr goes to server.log.
    _pid = spawn(program,
                 {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--disallow-exit",
                  "--disable-shm", "--log-target=stderr", "--file=/dev/null",
                  "--load=module-null-sink sink_name=clipwright_null rate=48000 channels=2",
                  "--load=module-native-protocol-unix auth-anonymous=1 socket=" + _folder + "/native"},
                 env, _folder + "/server.log", -1);
    if (_pid <= 0) {
        *error = "could not start pulseaudio";
        return false;
    }
    // Clients are given the server's socket and a HOME inside the folder, so they do not reach a
    // user's own sound server.
    const std::vector<std::string> clientEnv = environmentWith({"PULSE_SERVER=" + address(), "HOME=" + _folder});
    // Up to 200 probes 50 ms apart, about ten seconds plus pactl's own time; success is pactl info
    // exiting with status 0.
    for (int attempt = 0; attempt < 200; ++attempt) {
        pid_t probe = spawn(pactl, {"info"}, clientEnv, _folder + "/pactl.log", -1);
        int status = 0;
        ::waitpid(probe, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        // If the server has already exited, waiting longer cannot help, so the loop stops and the
        // reaped pid is cleared.
        if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
            _pid = -1;
            break;
        }
        ::usleep(50000);
    }
    *error = "the sound server did not answer; its log is in " + _folder + "/server.log";
    return false;
}

void PrivateSoundServer::stop() {
    end(_pid);
}

// The server is ended before its folder is removed, since it still uses the socket and files
// there.
PrivateSoundServer::~PrivateSoundServer() {
    stop();
    if (!_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
}

SoundRecorder::SoundRecorder(const PrivateSoundServer& server, int sampleRate) : _server(server), _rate(sampleRate) {}

SoundRecorder::~SoundRecorder() {
    stop();
}

bool SoundRecorder::start(std::string* error) {
    const std::string parec = PrivateSoundServer::findProgram("parec");
    if (parec.empty()) {
        *error = "parec is not installed";
        return false;
    }
    int fds[2];
    // Close-on-exec keeps both pipe ends out of later children; in parec the write end is copied
    // onto stdout by dup2 and stays open there.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    const std::vector<std::string> env =
        environmentWith({"PULSE_SERVER=" + _server.address(), "HOME=" + _server.folder()});
    _pid = spawn(parec,
                 {"--device=" + _server.monitorSource(), "--format=float32le", "--rate=" + std::to_string(_rate),
                  "--channels=1", "--raw", "--latency-msec=5", "--process-time-msec=5"},
                 env, _server.folder() + "/parec.log", fds[1]);
    ::close(fds[1]);
    if (_pid <= 0) {
        ::close(fds[0]);
        *error = "could not start parec";
        return false;
    }
    // The reader thread takes the read end and closes it when done.
    _reader = std::thread([this, fd = fds[0]] { read(fd); });
    return true;
}

// Killing parec closes the pipe, so read() sees end-of-file and the thread can be joined; joining
// first would block for as long as parec runs.
void SoundRecorder::stop() {
    end(_pid);
    if (_reader.joinable())
        _reader.join();
}

void SoundRecorder::read(int fd) {
    // Reads arrive in arbitrary byte counts, so a trailing partial float stays in `pending` until
    // the next read completes it; for example 10 bytes keep 2 bytes back and append 2 samples.
    std::vector<char> chunk(1 << 14);
    std::vector<char> pending;
    while (true) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            break;
        }
        // The time is taken before locking, so it reflects when the bytes arrived rather than when
        // the lock was free.
        const Clock::time_point now = Clock::now();
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + got);
        const size_t whole = pending.size() / sizeof(float);
        std::lock_guard lock(_mutex);
        const size_t before = _samples.size();
        _samples.resize(before + whole);
        std::memcpy(_samples.data() + before, pending.data(), whole * sizeof(float));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(float)));
        // Pieces are recorded only when they add samples, so their `end` values strictly increase,
        // which the binary searches below rely on.
        if (whole > 0)
            _pieces.push_back(Piece{static_cast<int64_t>(_samples.size()), now});
    }
    ::close(fd);
}

std::vector<float> SoundRecorder::samples() const {
    std::lock_guard lock(_mutex);
    return _samples;
}

// Finds the first piece ending after `index`. At 48000 Hz, for a piece ending at 4800, index 4320
// has 480 samples after it, so its time is 10 ms before that piece arrived.
SoundRecorder::Clock::time_point SoundRecorder::timeOfSample(int64_t index) const {
    std::lock_guard lock(_mutex);
    auto piece =
        std::upper_bound(_pieces.begin(), _pieces.end(), index, [](int64_t i, const Piece& p) { return i < p.end; });
    // An index past every piece gets the last arrival, and an empty recording gets the clock's
    // epoch.
    if (piece == _pieces.end())
        return _pieces.empty() ? Clock::time_point{} : _pieces.back().arrived;
    return piece->arrived - std::chrono::microseconds((piece->end - index) * 1000000 / _rate);
}

bool SoundRecorder::receivedPromptly(int64_t index, Clock::duration tolerance) const {
    std::lock_guard lock(_mutex);
    auto piece =
        std::upper_bound(_pieces.begin(), _pieces.end(), index, [](int64_t i, const Piece& p) { return i < p.end; });
    if (piece == _pieces.end())
        return false;
    // How late a piece came for the samples it holds: its arrival less the time of its last sample on the recording's
    // own clock (the count of samples), from an arbitrary origin. The most prompt piece nearby sets the baseline.
    const auto lateness = [this](const Piece& p) {
        return p.arrived - std::chrono::microseconds(p.end * 1000000 / _rate);
    };
    // Two seconds expressed as a count of samples, compared against piece ends.
    const int64_t nearby = 2 * int64_t(_rate);
    Clock::time_point baseline = lateness(*piece);
    for (const Piece& other : _pieces)
        if (std::llabs(other.end - piece->end) <= nearby)
            baseline = std::min(baseline, lateness(other));
    return lateness(*piece) - baseline <= tolerance;
}

// Each piece is taken to cover the time just before its arrival, one sample-length per sample; a
// time falling in the silent gap before a piece gives that piece's first sample, and a time after
// every piece gives the sample count.
int64_t SoundRecorder::sampleAt(Clock::time_point when) const {
    std::lock_guard lock(_mutex);
    int64_t begin = 0;
    for (const Piece& piece : _pieces) {
        const Clock::time_point start =
            piece.arrived - std::chrono::microseconds((piece.end - begin) * 1000000 / _rate);
        if (when <= start)
            return begin;
        if (when < piece.arrived)
            return begin +
                   std::chrono::duration_cast<std::chrono::microseconds>(when - start).count() * _rate / 1000000;
        begin = piece.end;
    }
    return begin;
}
