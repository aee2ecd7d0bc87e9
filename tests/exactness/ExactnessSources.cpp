#include "ExactnessSources.h"

#include "support/MediaFixtures.h"
#include "support/MultiTrackClip.h"
#include "support/PictureNumbers.h"
#include "support/SoftTelecine.h"

#include <map>
#include <mutex>

namespace {

// Sound of `seconds` at 48 kHz: the second input of most sources.
std::string tone(double seconds) {
    return " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds) + " ";
}

std::string numbered(const std::string& rate, double seconds) {
    return PictureNumbers::videoSource(rate, seconds);
}

// The numbered source with a filter added after the bars (setpts and the like).
std::string numberedThrough(const std::string& rate, double seconds, const std::string& filter) {
    std::string args = numbered(rate, seconds);
    args.insert(args.size() - 1, "," + filter); // inside the closing quote
    return args;
}

const std::string kH264 = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p ";

// A 2 s numbered source at 25 fps with its tone, written with the given codecs.
std::string twoSeconds(const std::string& codecs) {
    return numbered("25", 2.0) + tone(2.0) + " " + codecs;
}

// A size split's limit for the small files two thirds of which (9-16 KB) leave a piece no room past its header and
// what the engine keeps back for the container's end: a limit below that is refused before anything is written.
const long long kSmallSplit = 24 * 1024;

std::vector<ExactnessSource> makeSources() {
    const double s = 3.0;
    const double t = 2.0; // the later sources: shorter, to keep the table's time
    return {
        {"Start0", "H.264 + AAC .mp4 starting at 0", "exact_start0.mp4",
         numbered("25", s) + tone(s) + kH264 + "-g 25 -c:a aac -shortest", ""},
        {"Mkv021", "H.264 + AAC .mkv, video at 0.021 s", "exact_mkv021.mkv",
         numbered("25", s) + tone(s) + " -c:v libx264 -preset ultrafast -g 25 -c:a aac", ""},
        {"VideoLate", "H.264 .mkv, video 0.3 s after the sound", "exact_late.mkv",
         "-itsoffset 0.3 " + numbered("25", s) + tone(s + 0.3) + kH264 + "-g 25 -c:a aac -map 0:v -map 1:a", ""},
        {"Start1234", "H.264 + AAC transport stream, video at 1.234 s", "exact_start1234.ts",
         numbered("25", s) + tone(s) + kH264 +
             "-g 25 -c:a aac -shortest -muxdelay 0 -muxpreload 0 -output_ts_offset 1.234",
         ""},
        {"Variable", "H.264 .mp4, steps of 0.055 and 0.025 s", "exact_variable.mp4",
         numberedThrough("25", s, "settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2))/TB'") + tone(s) + kH264 +
             "-g 25 -c:a aac -fps_mode passthrough -shortest",
         ""},
        {"Hevc", "HEVC + AAC .mkv, video at 0.021 s", "exact_hevc.mkv",
         numbered("25", s) + tone(s) +
             " -c:v libx265 -preset ultrafast -x265-params log-level=error -g 25 -pix_fmt yuv420p -c:a aac",
         ""},
        {"Vp9Opus", "VP9 + Opus .webm", "exact_vp9.webm",
         numbered("25", s) + tone(s) + " -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 25 -c:a libopus", ""},
        {"ProgramStream", "MPEG-2 program stream from 0.54 s", "exact_ps.mpg",
         numbered("25", s) + tone(s) + " -c:v mpeg2video -g 12 -q:v 4 -c:a mp2 -f vob", ""},
        {"TransportBFrames", "H.264 transport stream, B-frames, key every second", "exact_bframes.ts",
         numbered("25", s) + tone(s) + " -c:v libx264 -preset veryfast -bf 2 -g 25 -pix_fmt yuv420p -c:a aac", ""},
        {"OneKey", "H.264 .mp4 with one key frame", "exact_onekey.mp4",
         numbered("25", s) + tone(s) + kH264 + "-g 1000 -c:a aac -shortest", ""},
        {"Slideshow", "0.2 fps slideshow .mp4", "exact_slideshow.mp4",
         numbered("1/5", 20) + tone(20) + kH264 + "-g 1 -c:a aac -shortest", ""},
        {"EditList", "cut with -ss 6.5 -c copy into .mp4 (edit list)", "exact_editlist.mp4", "-ss 6.5 -i {} -c copy",
         "EditListLong"},
        {"Mpeg4Avi", "MPEG-4 Part 2 with B-frames + MP3 .avi, last picture untimed", "exact_mpeg4.avi",
         numbered("25", t) + tone(t) + " -c:v mpeg4 -vtag XVID -bf 2 -q:v 4 -g 50 -c:a libmp3lame", ""},
        // Shaped like a phone's clip whose sound ran 7.5 s and its pictures from 1.5 s to 11.5 s.
        {"SoundLeads", "H.264 + AAC .mp4, sound 0-1.5 s, pictures 0.32-2.32 s", "exact_soundleads.mp4",
         "-itsoffset 0.32 " + numbered("25", t) + tone(1.5) + kH264 +
             "-g 25 -c:a aac -map 0:v -map 1:a -fps_mode:v passthrough",
         ""},
        {"OpenGop", "open-GOP 59.94 fps H.264 .mkv, key every 30 pictures", "exact_opengop.mkv",
         numbered("60000/1001", t) + tone(t) +
             " -c:v libx264 -preset veryfast -pix_fmt yuv420p "
             "-x264-params open-gop=1:keyint=30:min-keyint=30:scenecut=0 -c:a aac",
         ""},
        {"Film2398", "23.976 fps H.264 with B-frames .mp4", "exact_film2398.mp4",
         numbered("24000/1001", t) + tone(t) + " -c:v libx264 -preset veryfast -bf 3 -g 24 -pix_fmt yuv420p -c:a aac",
         ""},
        // 2^33 ticks of 90 kHz are 95443.717 s: the timestamps wrap 1 s into the clip.
        {"TransportWrap", "H.264 + AAC transport stream, timestamps wrap 1 s in", "exact_wrap.ts",
         numbered("25", t) + tone(t) + kH264 +
             "-g 25 -c:a aac -shortest -muxdelay 0 -muxpreload 0 -output_ts_offset 95442.7",
         ""},
        {"RotatedMov", "H.264 + AAC .mov shown turned 90 degrees (portrait)", "exact_rotated.mov",
         "-i {} -map 0 -c copy -metadata:s:v:0 rotate=90", "RotatedPlain"},
        {"Interlaced", "interlaced H.264 (top field first) .mkv", "exact_interlaced.mkv",
         numbered("25", t) + tone(t) +
             " -c:v libx264 -preset veryfast -flags +ildct+ilme -x264-params tff=1 -field_order tt -pix_fmt yuv420p "
             "-g 25 -c:a aac",
         ""},
        {"Vp8Variable", "VP8 + Opus .webm, steps of 0.055 and 0.025 s", "exact_vp8opus.webm",
         numberedThrough("25", t, "settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2))/TB'") + tone(t) +
             " -c:v libvpx -deadline realtime -cpu-used 8 -g 25 -c:a libopus -fps_mode passthrough -shortest",
         ""},
        {"Hevc10", "10-bit HEVC with B-frames + AAC .mp4", "exact_hevc10.mp4",
         numbered("25", t) + tone(t) +
             " -c:v libx265 -preset ultrafast -x265-params log-level=error:bframes=3 -pix_fmt yuv420p10le -g 25 "
             "-tag:v hvc1 -c:a aac -shortest",
         ""},
        // FLV keeps MP3 at 44.1, 22.05 or 11.025 kHz only.
        {"FlvSorenson", "Sorenson (flv1) + MP3 .flv", "exact_sorenson.flv",
         twoSeconds("-c:v flv1 -q:v 3 -g 25 -c:a libmp3lame -ar 44100"), "", kSmallSplit},
        {"FlvBFrames", "H.264 with B-frames + AAC .flv", "exact_bframes.flv",
         twoSeconds("-c:v libx264 -preset veryfast -bf 2 -g 25 -pix_fmt yuv420p -c:a aac -ar 44100"), "", kSmallSplit},
        // H.263 knows a few sizes only: CIF, with square pixels as the file states them.
        {"H263Cif", "H.263 CIF 15 fps + AAC .3gp", "exact_h263.3gp",
         numberedThrough("15", t, "scale=352:288,setsar=1") + tone(t) + " -c:v h263 -q:v 4 -g 15 -c:a aac", ""},
        {"Wmv2", "WMV2 + WMA2 .wmv", "exact_wmv2.wmv", twoSeconds("-c:v wmv2 -q:v 4 -g 25 -c:a wmav2 -ar 44100"), ""},
        {"MjpegAvi", "Motion JPEG + PCM .avi", "exact_mjpeg.avi",
         twoSeconds("-c:v mjpeg -q:v 3 -pix_fmt yuvj420p -c:a pcm_s16le"), ""},
        {"ProRes", "ProRes 422 HQ 10-bit + 24-bit PCM .mov", "exact_prores.mov",
         twoSeconds("-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le"), ""},
        {"Mpeg1", "MPEG-1 with B-frames, key every 15 + MP2 .mpg", "exact_mpeg1.mpg",
         twoSeconds("-c:v mpeg1video -bf 2 -g 15 -q:v 4 -c:a mp2 -f mpeg"), ""},
        // DV fixes the frame (720x576 at 25 fps, pixels 16:15 wide for 4:3) and the sound (stereo 16-bit 48 kHz).
        {"DvPal", "DV PAL 720x576, pixels 16:15 .dv", "exact_dvpal.dv",
         numberedThrough("25", t, "scale=720:576,setsar=16/15") + tone(t) +
             " -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv",
         ""},
        {"H264422", "H.264 4:2:2 10-bit, key every 50 + AC-3 5.1 .mkv", "exact_h264422.mkv",
         twoSeconds("-c:v libx264 -preset veryfast -pix_fmt yuv422p10le -g 50 -c:a ac3 -ac 6"), ""},
        {"TheoraOgv", "Theora + Vorbis .ogv", "exact_theora.ogv",
         twoSeconds("-c:v libtheora -q:v 7 -g 25 -c:a libvorbis"), "", kSmallSplit},
        {"DivX3", "DivX 3 (MS MPEG-4 v3) + MP3 .avi", "exact_divx3.avi",
         twoSeconds("-c:v msmpeg4 -vtag DIV3 -q:v 4 -c:a libmp3lame"), ""},
        {"HevcPhone", "HEVC + AAC .mov turned 90 degrees, started by an edit list, a timecode track",
         "exact_hevcphone.mov", "-ss 0.5 -i {} -map 0 -c copy -metadata:s:v:0 rotate=90", "HevcPhonePlain"},
        // A screen recording: four pictures 1/60 s apart, then a gap of four.
        {"VariableMkv", "H.264 + AAC .mkv, four pictures at 60 fps then a gap", "exact_variable.mkv",
         numberedThrough("60", 1.2, "settb=1/1000,setpts='(floor(N/4)*7+mod(N\\,4))/60/TB'") + tone(2.1) + kH264 +
             "-fps_mode passthrough -g 60 -c:a aac -shortest",
         ""},
        {"Av1Opus", "AV1 + Opus .webm", "exact_av1.webm",
         twoSeconds("-c:v libaom-av1 -cpu-used 8 -row-mt 1 -b:v 300k -g 25 -c:a libopus"), ""},
        {"Mpeg4OneKey", "MPEG-4 Part 2 quarter-pel with B-frames, one key picture + AAC .mp4", "exact_mpeg4onekey.mp4",
         twoSeconds("-c:v mpeg4 -flags +qpel -bf 2 -g 1000 -q:v 4 -c:a aac"), ""},
        {"Pcm96Mov", "H.264 + 96 kHz 24-bit PCM .mov", "exact_pcm96.mov",
         numbered("25", t) + " -f lavfi -i sine=frequency=440:sample_rate=96000:duration=2 " + kH264 +
             "-g 25 -c:a pcm_s24le",
         ""},
        {"Flac96Mkv", "H.264 + 96 kHz 24-bit FLAC .mkv", "exact_flac96.mkv",
         numbered("25", t) + " -f lavfi -i sine=frequency=440:sample_rate=96000:duration=2 " + kH264 +
             "-g 25 -c:a flac -sample_fmt s32 -bits_per_raw_sample 24",
         ""},
        // What a browser's recorder writes: no length, no cues.
        {"LiveWebm", "VP8 + Opus .webm written live (no length, no cues)", "exact_live.webm",
         twoSeconds("-c:v libvpx -deadline realtime -cpu-used 8 -g 25 -c:a libopus -live 1 -f webm"), ""},
        // DNxHR takes pictures from 256x120 on.
        {"DnxhdMxf", "DNxHR LB 4:2:2 + PCM .mxf", "exact_dnxhd.mxf",
         PictureNumbers::videoSource("25", t, 384, 192) + tone(t) +
             " -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s16le",
         ""},
        // Shaped like a 1080i recording kept as DNxHD: its fields coded apart, which only the older DNxHD forms of
        // fixed sizes and bit rates do (the numbered pictures drawn small and scaled up, bars whole).
        {"DnxhdInterlaced", "1080i DNxHD 120 4:2:2, top field first + PCM .mxf", "exact_dnxhd1080i.mxf",
         numberedThrough("25", t, "scale=1920:1080:flags=neighbor,setfield=tff") + tone(t) +
             " -c:v dnxhd -b:v 120M -flags +ildct -pix_fmt yuv422p -c:a pcm_s16le",
         "", 0, false, true},
        {"DvdVob", "MPEG-2 720x576 16:9, key every 12 + AC-3 .vob (DVD form)", "exact_dvd.vob",
         PictureNumbers::videoSource("25", t, 720, 576) + tone(t) +
             " -c:v mpeg2video -aspect 16:9 -g 12 -b:v 4M -c:a ac3 -f dvd",
         ""},
        {"IpodM4v", "H.264 + AAC .m4v (iPod form)", "exact_ipod.m4v", twoSeconds(kH264 + "-g 25 -c:a aac -f ipod"), ""},
        {"H264Opus", "H.264 + Opus .mkv", "exact_h264opus.mkv", twoSeconds(kH264 + "-g 25 -c:a libopus"), ""},
        // Shaped like a DVB recording: the 33-bit clock of 90 kHz (95443.717 s) wraps 1 s in, groups of 12 open.
        {"DvbWrap", "interlaced MPEG-2 with B-frames + MP2 .ts, constant mux rate, clock wrapping 1 s in",
         "exact_dvb.ts",
         twoSeconds("-c:v mpeg2video -b:v 1M -flags +ildct+ilme -top 1 -bf 2 -g 12 -c:a mp2 -b:a 128k -muxrate 2M "
                    "-output_ts_offset 95442.0"),
         ""},
        {"HdvAspect", "MPEG-2 with B-frames, pixels 4:3 wide + MP2 .m2t", "exact_hdv.m2t",
         numberedThrough("25", t, "setsar=4/3") + tone(t) +
             " -c:v mpeg2video -b:v 1M -bf 2 -g 12 -c:a mp2 -b:a 128k -f mpegts",
         ""},
        {"Avchd", "interlaced H.264 with B-frames + AC-3 .mts (M2TS)", "exact_avchd.mts",
         twoSeconds("-c:v libx264 -preset veryfast -flags +ildct+ilme -x264-params tff=1 -bf 2 -g 12 -pix_fmt yuv420p "
                    "-c:a ac3 -f mpegts -mpegts_m2ts_mode 1"),
         ""},
        {"AviBFrames", "H.264 with B-frames, key every 50 + MP3 .avi", "exact_bframes.avi",
         twoSeconds("-c:v libx264 -preset veryfast -bf 2 -g 50 -pix_fmt yuv420p -c:a libmp3lame"), ""},
        // Shaped like an IP camera's recording: pictures 20-34 and 55-59 skipped, an empty chunk in the place of each,
        // while the sound runs on.
        {"CameraGaps", "Motion JPEG 10 fps + mu-law .avi skipping pictures 20-34 and 55-59 (empty chunks)",
         "exact_cameragaps.avi",
         numbered("10", 7) + " -f lavfi -i sine=frequency=440:sample_rate=8000:duration=7 " +
             "-vf \"select='not(between(n\\,20\\,34)+between(n\\,55\\,59))'\" -fps_mode passthrough "
             "-c:v mjpeg -q:v 3 -c:a pcm_mulaw -ac 1",
         ""},
        {"MultiTrack", "H.264 .mkv with AAC and AC-3 5.1 tracks, SRT subtitles and two chapters",
         "exact_multitrack.mkv", MultiTrackClip::ffmpegArgs(t), "", 0, true},
        // Film as DVDs carry it: 48 pictures coded once each, shown over 2.002 s at 29.97 by 3:2 pull-down flags.
        {"SoftTelecine", "MPEG-2 film 720x480 soft-telecined to 29.97 (pull-down flags), B-frames + AC-3 .vob",
         "exact_telecine.vob",
         "-fflags +genpts -i {}" + tone(2.002) + " -map 0:v -map 1:a -c:v copy -c:a ac3 -shortest -f dvd",
         "FilmPulledDown"},
        // Sound copied in its own codec, cut at the sample: PCM of three kinds and two lossless codecs, three of them
        // without pictures.
        {"MulawWav", "8 kHz mu-law .wav, sound only", "exact_mulaw.wav", risingTone(8000, t) + " -c:a pcm_mulaw", "", 0,
         false, false, nullptr, true},
        {"AlacM4a", "44.1 kHz ALAC .m4a, sound only", "exact_alac.m4a", risingTone(44100, t) + " -c:a alac", "", 0,
         false, false, nullptr, true},
        {"S24Aiff", "48 kHz 24-bit stereo .aiff, sound only", "exact_s24.aiff",
         risingTone(48000, t) + " -ac 2 -c:a pcm_s24be", "", 0, false, false, nullptr, true},
        {"FlacFfv1Mkv", "FFV1 161x91 + 44.1 kHz FLAC .mkv", "exact_ffv1flac.mkv",
         PictureNumbers::videoSource("25", t, 161, 91) + risingTone(44100, t) +
             " -c:v ffv1 -pix_fmt yuv444p -g 25 -c:a flac -shortest",
         "", 0, false, false, nullptr, true},
        {"CinepakAvi", "Cinepak + 22.05 kHz 8-bit PCM .avi", "exact_cinepak.avi",
         numbered("25", t) + risingTone(22050, t) + " -c:v cinepak -g 12 -c:a pcm_u8 -shortest", "", 0, false, false,
         nullptr, true},
    };
}

// The files some sources are made from, not sources of the table themselves: the long clip the edit-list source
// is cut from, and the clip the rotated one is copied from (the ffmpeg program keeps a rotation only on a copy).
const std::vector<ExactnessSource>& madeFromSources() {
    static const std::vector<ExactnessSource> sources = {
        {"EditListLong", "", "exact_editlist_long.mp4",
         numbered("25", 10) + tone(10) + kH264 + "-g 50 -c:a aac -shortest", ""},
        {"RotatedPlain", "", "exact_rotated_plain.mov",
         numbered("25", 2) + tone(2) + kH264 + "-g 25 -c:a aac -shortest", ""},
        {"HevcPhonePlain", "", "exact_hevcphone_plain.mov",
         numbered("30", 2.5) + tone(2.5) +
             " -c:v libx265 -preset ultrafast -x265-params log-level=error:keyint=30:min-keyint=30 -pix_fmt yuv420p "
             "-tag:v hvc1 -c:a aac -shortest -timecode 01:00:00:00",
         ""},
        {"FilmPulledDown", "", "exact_film_plain.m2v",
         PictureNumbers::videoSource("24000/1001", 2.0, 720, 480) +
             " -c:v mpeg2video -b:v 4M -g 12 -bf 2 -aspect 4:3 -f mpeg2video",
         "", 0, false, false,
         [](const std::string& made) { return SoftTelecine::pullDown(made, "exact_film_pulldown.m2v"); }},
    };
    return sources;
}

} // namespace

std::string risingTone(int rate, double seconds) {
    // Its pitch 200 Hz + 150 Hz a second: well inside what 8 kHz holds.
    return " -f lavfi -i \"aevalsrc='0.5*sin(2*PI*(200+75*t)*t)':s=" + std::to_string(rate) +
           ":d=" + std::to_string(seconds) + "\" ";
}

std::string ExactnessSource::path() const {
    static std::mutex lock;
    static std::map<std::string, std::string> made;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (const auto it = made.find(name); it != made.end())
            return it->second;
    }
    std::string args = ffmpegArgs;
    if (!madeFrom.empty()) {
        std::string from;
        for (const ExactnessSource& source : madeFromSources())
            if (source.name == madeFrom)
                from = source.path();
        if (from.empty())
            return "";
        args.replace(args.find("{}"), 2, MediaFixtures::quote(from));
    }
    std::string result = MediaFixtures::make(fileName, args);
    if (edited && !result.empty())
        result = edited(result);
    std::lock_guard<std::mutex> guard(lock);
    made[name] = result;
    return result;
}

const std::vector<ExactnessSource>& exactnessSources() {
    static const std::vector<ExactnessSource> sources = makeSources();
    return sources;
}

const ExactnessSource* exactnessSource(const std::string& name) {
    for (const ExactnessSource& source : exactnessSources())
        if (source.name == name)
            return &source;
    return nullptr;
}
