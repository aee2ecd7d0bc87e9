/*
 * Reads a file once with ffprobe and keeps the result in a map keyed by path, size and last write
 * time, so a rewritten file is read again. A static mutex guards the map across the whole lookup
 * and ffprobe call. Entries are never erased, so a returned reference stays valid.
 */
#include "ProbeCache.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

const FfprobeResult& ProbeCache::of(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The error_code overloads do not throw on a missing file: file_size gives uintmax_t(-1) and
    // last_write_time gives the minimum time, so a key still forms.
    const auto size = fs::file_size(path, error);
    const auto written = fs::last_write_time(path, error).time_since_epoch().count();
    using Key = std::tuple<std::string, std::uintmax_t, long long>;
    static std::mutex lock;
    static std::map<Key, FfprobeResult> readings;
    const Key key{path, size, written};
    std::lock_guard<std::mutex> guard(lock);
    auto it = readings.find(key);
    if (it == readings.end())
        it = readings.emplace(key, ffprobe(path)).first;
    return it->second;
}
