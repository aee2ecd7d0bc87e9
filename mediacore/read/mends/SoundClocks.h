#pragma once

#include <string>

struct AVFormatContext;

namespace mediacore {

// Sound streams whose clock is not the one their samples are counted in, given the clock that counts them. A
// container times each packet of sound in ticks of the clock its header states; where damage changed that clock
// and not the ticks, every packet keeps its place among the others while the whole sound is squeezed or stretched:
// 10 s of sound within 0.92 s, or 3 s within 0.3 ms, which a conversion writes as no sound at all.
class SoundClocks {
public:
    // No recording has more samples a second; a stated rate above it is damage.
    static constexpr int kMostSamplesASecond = 768'000;

    // Mends the first `streams` streams of the opened and probed `context` (the file `path`, named in the log).
    static void mend(AVFormatContext& context, unsigned streams, const std::string& path);
};

} // namespace mediacore
