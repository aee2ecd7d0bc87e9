// Runs one engine job in a process of its own, for tests that change the process around it (a read-fault shim
// loaded with LD_PRELOAD, a file size limit). Prints the job's Start result (a convert's and a join's followed by
// the progress the job reports after it); exits 0 when it ran.
//   engine_job_runner convert <input> <output> [<startUs> <stopUs> [<vcodec> [<acodec>]]]
//   engine_job_runner join <output> <input>...
//   engine_job_runner copyjoin <output> <startUs> <stopUs> <input>...   (each input's range, joined by copying)
//   engine_job_runner probe <input>   (prints the duration in µs, then each audio stream's rate and channels)
// CLIPWRIGHT_FILE_SIZE_LIMIT (bytes) limits the files the process writes; a write past it fails with EFBIG.

#include "libMediaCore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

int convert(int argc, char** argv) {
    if (argc < 4)
        return 2;
    CONVERT_HANDLE job = apiMediaConvertCreate();
    if (apiMediaConvertSetInputMedia(job, argv[2]) <= 0)
        return 3;
    if (argc >= 6 && (std::atoll(argv[4]) != 0 || std::atoll(argv[5]) != 0) &&
        apiMediaConvertSetCutTime(job, std::atoll(argv[4]), std::atoll(argv[5])) <= 0)
        return 3;
    if (argc >= 7 && *argv[6] && apiMediaConvertSetVcodec(job, argv[6]) <= 0)
        return 3;
    if (argc >= 8 && *argv[7] && apiMediaConvertSetAcodec(job, argv[7]) <= 0)
        return 3;
    if (apiMediaConvertSetOutputPath(job, argv[3]) <= 0)
        return 3;
    const int rc = apiMediaConvertStart(job);
    const double progress = apiMediaConvertGetProgress(job);
    apiMediaConvertClose(job);
    std::printf("%d %.1f\n", rc, progress);
    return 0;
}

int join(int argc, char** argv) {
    const bool copy = std::strcmp(argv[1], "copyjoin") == 0;
    const int first = copy ? 5 : 3;
    if (argc < first + 1)
        return 2;
    JOIN_HANDLE job = apiMediaJoinCreate();
    const int64_t start = copy ? std::atoll(argv[3]) : 0;
    const int64_t stop = copy ? std::atoll(argv[4]) : 0;
    for (int i = first; i < argc; ++i)
        if (!apiMediaJoinAddMediaClip(job, argv[i], start, stop))
            return 3;
    if (copy && (apiMediaJoinSetVideoCodec(job, "copy") <= 0 || apiMediaJoinSetAudioCodec(job, "copy") <= 0))
        return 3;
    if (apiMediaJoinSetOutputPath(job, argv[2]) <= 0)
        return 3;
    const int rc = apiMediaJoinStart(job);
    const double progress = apiMediaJoinGetProgress(job);
    apiMediaJoinClose(job);
    std::printf("%d %.1f\n", rc, progress);
    return 0;
}

int probe(int argc, char** argv) {
    if (argc < 3)
        return 2;
    CONVERT_HANDLE job = apiMediaConvertCreate();
    if (apiMediaConvertSetInputMedia(job, argv[2]) <= 0)
        return 3;
    int count = 0;
    if (apiMediaConvertGetAudioStreamInfo(job, &count, nullptr) <= 0)
        return 3;
    std::vector<AUDIO_STREAM_INFO> records(static_cast<size_t>(count));
    if (count > 0 && apiMediaConvertGetAudioStreamInfo(job, &count, records.data()) <= 0)
        return 3;
    std::printf("%lld", static_cast<long long>(apiMediaConvertGetDuration(job)));
    for (int i = 0; i < count; ++i)
        std::printf(" %s:%d:%d", records[static_cast<size_t>(i)].codec, records[static_cast<size_t>(i)].samplerate,
                    records[static_cast<size_t>(i)].channel);
    std::printf("\n");
    apiMediaConvertClose(job);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* limit = std::getenv("CLIPWRIGHT_FILE_SIZE_LIMIT")) {
        // The write past the limit fails with EFBIG instead of killing the process, as a full disk's would.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = static_cast<rlim_t>(std::atoll(limit));
        const rlimit value{bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &value) != 0)
            return 4;
    }
    if (argc >= 2 && std::strcmp(argv[1], "convert") == 0)
        return convert(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "join") == 0 || std::strcmp(argv[1], "copyjoin") == 0))
        return join(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "probe") == 0)
        return probe(argc, argv);
    return 2;
}
