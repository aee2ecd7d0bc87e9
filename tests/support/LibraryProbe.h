#pragma once

#include "support/Ffprobe.h"

#include <string>
#include <vector>

// What the ffprobe program reads of a file, read in the test's own process through FFmpeg's libraries, the way the
// program does it (the same opening options, stream information, decoders and timestamps, each time printed with
// the program's six decimals): the same independent reading without starting a program per file, which on a busy
// machine costs more than the reading. Nothing here uses the engine's code.
class LibraryProbe {
public:
    // `ffprobe -show_format -show_streams`.
    static FfprobeResult streams(const std::string& path);

    // One value per packet of the streams `selection` picks ("v:0", "a:0"), in file order, as
    // `ffprobe -select_streams <selection> -show_entries packet=<entry>` prints them: `entry` is "pts_time",
    // "dts_time" or "duration_time"; a value the program prints as N/A is left out. `limit` > 0 reads only that
    // many of the selected packets (`-read_intervals %+#<limit>`).
    static std::vector<double> packetTimes(const std::string& path, const std::string& selection,
                                           const std::string& entry, int limit = 0);

    // Every packet's stream and decoding time (NaN where the program prints N/A), in file order, as
    // `ffprobe -fflags nofillin -show_entries packet=codec_type,stream_index,dts_time` prints them: only the times
    // the file holds, none guessed for packets it leaves untimed.
    struct PacketStamp {
        std::string codecType;
        int streamIndex = 0;
        double dts = 0;
    };
    static std::vector<PacketStamp> decodingTimes(const std::string& path);

    // The best-effort timestamp (seconds) of each picture the decoder gives for the streams `selection` picks, as
    // `ffprobe -select_streams <selection> -show_entries frame=best_effort_timestamp_time` prints them; a picture
    // the program prints as N/A reads as NaN.
    static std::vector<double> frameTimes(const std::string& path, const std::string& selection);

    // The first picture stream's colours as `ffprobe -show_streams` prints them (pix_fmt, color_range,
    // color_transfer, color_primaries, color_space and the names of its side data), and the names of the side data
    // of its first picture as `ffprobe -show_frames` prints them ("Mastering display metadata", "Content light level
    // metadata"). `ok` false where the file or its pictures cannot be read.
    struct Colours {
        bool ok = false;
        std::string pixelFormat;
        std::string range;
        std::string transfer;
        std::string primaries;
        std::string matrix;
        std::vector<std::string> streamSideData;
        std::vector<std::string> frameSideData;
        bool has(const std::vector<std::string>& names, const std::string& name) const {
            for (const std::string& n : names)
                if (n == name)
                    return true;
            return false;
        }
    };
    static Colours colours(const std::string& path);

    // Whether readings are also taken with the programs and compared (CLIPWRIGHT_CHECK_LIBRARY_PROBE=1): a check of
    // this reader, not of the code under test.
    static bool checkAgainstPrograms();
};
