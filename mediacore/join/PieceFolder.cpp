#include "PieceFolder.h"

#include "base/EngineLog.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mediacore {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPrefix = "clipwright-pieces-";
constexpr const char* kOwner = ".owner";

fs::path temporaryFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : base;
}

// Whether `path` still names the file open as `fd`.
bool stillNamed(const fs::path& path, int fd) {
    struct stat named {
    }, open{};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}
} // namespace

void PieceFolder::removeStale(const std::string& base) {
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        struct stat info {};
        if (name.rfind(kPrefix, 0) != 0 || ::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        const fs::path owner = it->path() / kOwner;
        const int fd = ::open(owner.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A live owner holds the lock; a dead one's was released with its process. The lock is held while the
        // folder goes, so its maker, had it just made it, takes another.
        std::error_code ignored;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(owner, fd))
            fs::remove_all(it->path(), ignored);
        ::close(fd);
    }
}

int PieceFolder::create() {
    if (!_path.empty())
        return 0;
    const fs::path base = temporaryFolder();
    removeStale(base.string());
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string pattern = (base / (std::string(kPrefix) + "XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            return EngineLog::failure("make piece folder", AVERROR(errno), base.string());
        const fs::path folder = name.data();
        const fs::path owner = folder / kOwner;
        const int fd = ::open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            return EngineLog::failure("make piece folder", AVERROR(error), owner.string());
        }
        // Another job's clean-up may have taken the folder between the owner file's creation and its lock (it
        // holds the lock, or has removed the folder): then another.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(owner, fd)) {
            ::close(fd);
            continue;
        }
        _owner = fd;
        _path = folder.string();
        return 0;
    }
    return EngineLog::failure("make piece folder", AVERROR(EEXIST), base.string());
}

PieceFolder::~PieceFolder() {
    if (!_path.empty()) {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    if (_owner >= 0)
        ::close(_owner);
}

} // namespace mediacore
