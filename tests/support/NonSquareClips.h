#pragma once

#include "support/MediaFixtures.h"

#include <string>

// 2 s clips of flat grey whose pixels are not shown square, or whose bit stream and container disagree on their
// shape. Flat grey shows any black row or column a job adds at an edge.
namespace NonSquareClips {

// DV PAL in .dv: 720x576, pixel aspect 16:15 (shown 4:3), 25 fps, PCM 48 kHz stereo.
inline std::string dvPal() {
    return MediaFixtures::make("aspect_dv_pal_grey.dv", "-f lavfi -i color=c=0x909090:size=720x576:rate=25:duration=2 "
                                                        "-f lavfi -i sine=sample_rate=48000:duration=2 -c:v dvvideo "
                                                        "-s 720x576 -r 25 -pix_fmt yuv420p -c:a pcm_s16le -ar 48000 "
                                                        "-ac 2 -f dv");
}

// DV NTSC in .dv: 720x480, pixel aspect 8:9 (shown 4:3, narrower than its frame), 29.97 fps, PCM 48 kHz stereo.
inline std::string dvNtsc() {
    return MediaFixtures::make("aspect_dv_ntsc_grey.dv",
                               "-f lavfi -i color=c=0x909090:size=720x480:rate=30000/1001:duration=2 "
                               "-f lavfi -i sine=sample_rate=48000:duration=2 -c:v dvvideo -s 720x480 -r 30000/1001 "
                               "-pix_fmt yuv411p -c:a pcm_s16le -ar 48000 -ac 2 -f dv");
}

// H.263 CIF (352x288) in .3gp, 15 fps, AAC: the bit stream says 12:11, the container 1:1, which is what ffprobe
// reports and players show (11:9).
inline std::string h263Cif() {
    return MediaFixtures::make("aspect_h263_cif_grey.3gp",
                               "-f lavfi -i color=c=0x909090:size=352x288:rate=15:duration=2 "
                               "-f lavfi -i sine=sample_rate=44100:duration=2 -c:v h263 -c:a aac -ar 44100 -ac 1");
}

} // namespace NonSquareClips
