// What a job tells its caller besides its result: the log of a cut whose codecs are set.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <string>

// A cut that copies the streams as the settings ask says so, and does not first call itself encoded (before: "cut
// encoded: codecs or bit rates are set", then "video copied as asked; audio copied as asked").
TEST(JobReport, CopyCutIsNotLoggedAsEncoded) {
    const std::string dir = MediaFixtures::freshDir("report-copycut");
    testing::internal::CaptureStderr();
    const int rc = enginetest::convert(MediaFixtures::mp4(), dir + "/cut.mp4", [](CONVERT_HANDLE h) {
        EXPECT_GT(apiMediaConvertSetCutTime(h, 500'000, 1'500'000), 0);
        EXPECT_GT(apiMediaConvertSetVcodec(h, "copy"), 0);
        EXPECT_GT(apiMediaConvertSetAcodec(h, "copy"), 0);
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GT(rc, 0) << log;
    EXPECT_EQ(log.find("cut encoded"), std::string::npos) << log;
    EXPECT_NE(log.find("video copied as asked"), std::string::npos) << log;
    EXPECT_NE(log.find("audio copied as asked"), std::string::npos) << log;
}
