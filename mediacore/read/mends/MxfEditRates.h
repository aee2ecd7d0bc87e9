#pragma once

#include <string>

struct AVFormatContext;

namespace mediacore {

// MXF times a picture track in units of its edit rate, which its reader takes as the stream's time base. No picture
// track has more than StreamRecords::kMostFramesASecond edit units a second: at 2147483647 a second (a damaged rate)
// the 75 pictures of 3 s lasted 40 ms. The units still count the pictures, at the rate their codec states.
class MxfEditRates {
public:
    // Mends the first `streams` streams of the opened and probed `context` (the file `path`, named in the log).
    static void mend(AVFormatContext& context, unsigned streams, const std::string& path);
};

} // namespace mediacore
