/*
 * Checks that AudioTrackTitle::title labels a track from an AudioStreamInfo filled through its
 * setters and a track number. The label is "Track n", then codec, channel layout, sample rate in
 * kHz and language name, each only when known. A non-empty title comes first, with the details in
 * brackets after it.
 */
#include "AudioTrackTitle.h"

#include "AudioStreamInfo.h"

#include <gtest/gtest.h>

TEST(AudioTrackTitle, NamesNumberCodecChannelsRateAndLanguageWhereKnown) {
    struct Case {
        const char* codec;
        int channels;
        int rate;
        const char* language;
        const char* title;
        int number;
        const char* expected;
    };
    // "und" and an empty language add nothing, an unknown code such as "qaa" is shown as given,
    // and an empty codec with no channels or rate leaves only the number, and the title if there
    // is one.
    const Case cases[] = {
        {"aac", 2, 48000, "eng", "", 1, "Track 1: AAC, stereo, 48 kHz, English"},
        {"aac", 1, 44100, "und", "", 2, "Track 2: AAC, mono, 44.1 kHz"},
        {"ac3", 6, 48000, "de", "", 3, "Track 3: AC3, 5.1, 48 kHz, German"},
        {"pcm_s16le", 4, 22050, "", "", 1, "Track 1: PCM, 4 channels, 22.05 kHz"},
        {"opus", 8, 48000, "fre", "Commentary", 2, "Track 2: Commentary (Opus, 7.1, 48 kHz, French)"},
        {"mp3", 2, 32000, "qaa", "", 1, "Track 1: MP3, stereo, 32 kHz, qaa"}, // an unknown code as it is
        {"", 0, 0, "", "", 4, "Track 4"},
        {"", 0, 0, "", "Director", 5, "Track 5: Director"},
    };
    for (const Case& c : cases) {
        AudioStreamInfo track;
        track.setCodec(c.codec);
        track.setChannel(c.channels);
        track.setSample(c.rate);
        track.setLang(c.language);
        track.setTitle(c.title);
        EXPECT_EQ(AudioTrackTitle::title(track, c.number).toStdString(), c.expected);
    }
}
