/*
 * Makes clips whose pictures show their own numbers, and reads the numbers back. videoSource gives
 * the ffmpeg program a source whose picture N draws N's bits as twelve bars. read decodes a file
 * in the process through LibraryDecode with the chain from libraryOutput, which scales each
 * picture to twelve grey bytes. When checking is on, it compares those bytes with the ffmpeg
 * program's run using readInputOptions and readOutputOptions, so the two builders must keep the
 * same chain. fromBarBytes and fromBars, or fromPixels for a BGRA snapshot, turn bar levels into
 * numbers; times gives each picture's time.
 */
#include "support/PictureNumbers.h"
#include "support/Ffprobe.h"
#include "support/LibraryDecode.h"
#include "support/LibraryProbe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace PictureNumbers {

namespace {
constexpr int kBars = 12;
} // namespace

std::string videoSource(const std::string& rate, double seconds, int width, int height) {
    std::ostringstream args;
    // Bar index is floor(X*12/W), and a bar is luma 235 when that bit of N is set, else 16. For
    // N=5, bars 0, 1 and 2 give floor(5/1)=5 (odd, 235), floor(5/2)=2 (even, 16) and floor(5/4)=1
    // (odd, 235).
    args << "-f lavfi -i \"color=black:size=" << width << "x" << height << ":rate=" << rate << ":duration=" << seconds
         << ",format=yuv420p,geq=lum='if(mod(floor(N/pow(2,floor(X*" << kBars << "/W))),2),235,16)':cb=128:cr=128\"";
    return args.str();
}

std::vector<int> read(const std::string& path, const std::string& turnBack) {
    std::string bars;
    const LibraryDecode::Pictures pictures = libraryOutput(turnBack);
    LibraryDecode::decode(path, &pictures, &bars, nullptr, nullptr);
    if (LibraryProbe::checkAgainstPrograms()) {
        const std::string program =
            captureOutput("ffmpeg -v error -nostdin " + readInputOptions(turnBack) + "-i " +
                          MediaFixtures::quote(path) + " " + readOutputOptions(turnBack) + " - 2>/dev/null");
        // Compares the readable summaries first, so a mismatch shows which numbers differ before
        // the bare byte comparison.
        EXPECT_EQ(describe(fromBarBytes(bars)), describe(fromBarBytes(program)))
            << "the library's pictures of " << path << " differ from the ffmpeg program's";
        EXPECT_TRUE(bars == program) << "the library's bars of " << path << " differ from the ffmpeg program's";
    }
    return fromBarBytes(bars);
}

LibraryDecode::Pictures libraryOutput(const std::string& turnBack) {
    LibraryDecode::Pictures pictures;
    pictures.chain =
        (turnBack.empty() ? std::string() : turnBack + ",") + "scale=" + std::to_string(kBars) + ":1:flags=area";
    pictures.pixelFormat = "gray";
    pictures.turnedAsShown = !turnBack.empty();
    return pictures;
}

std::string readInputOptions(const std::string& turnBack) {
    // With no turnBack, the program's default autorotation is turned off so the bars are read as
    // stored. With one, autorotation stays on and the given filter turns the picture back.
    return turnBack.empty() ? "-noautorotate " : "";
}

std::string readOutputOptions(const std::string& turnBack) {
    // Each bar averaged to one grey pixel: twelve bytes a picture.
    return "-map 0:v:0 -fps_mode passthrough -vf " + (turnBack.empty() ? std::string() : turnBack + ",") +
           "scale=" + std::to_string(kBars) + ":1:flags=area -pix_fmt gray -f rawvideo";
}

std::vector<int> fromBarBytes(const std::string& raw) {
    std::vector<int> numbers;
    // Reads whole twelve-byte pictures only, so a shorter tail is ignored.
    for (size_t at = 0; at + kBars <= raw.size(); at += kBars) {
        int levels[kBars];
        for (int bit = 0; bit < kBars; ++bit)
            levels[bit] = static_cast<unsigned char>(raw[at + bit]);
        numbers.push_back(fromBars(levels));
    }
    return numbers;
}

int fromBars(const int* levels) {
    int n = 0;
    for (int bit = 0; bit < kBars; ++bit) {
        // Above 170 reads as white and 80 or below as black. A grey level in between means blurred
        // or unreadable bars, so the whole picture reads as -1.
        if (levels[bit] > 170)
            n |= 1 << bit;
        else if (levels[bit] > 80)
            return -1;
    }
    return n;
}

int fromPixels(const std::vector<uint8_t>& bgra, int width, int height) {
    if (width < kBars || height <= 0 || bgra.size() < size_t(width) * height * 4)
        return -1;
    // The middle half of each bar, away from the edges a scaler blurs.
    int levels[kBars];
    for (int bit = 0; bit < kBars; ++bit) {
        // Takes the bar's middle half. At width 192, bar 0 spans x 0-15 and is sampled over x
        // 4-11. When the bars are so narrow that from equals to, std::max keeps one column, so
        // count is never zero.
        const int from = (4 * bit + 1) * width / (4 * kBars), to = (4 * bit + 3) * width / (4 * kBars);
        long sum = 0, count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = from; x < std::max(to, from + 1); ++x, ++count) {
                const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
                // Grey is the plain mean of B, G and R; alpha is ignored.
                sum += (p[0] + p[1] + p[2]) / 3;
            }
        levels[bit] = int(sum / count);
    }
    return fromBars(levels);
}

namespace {
// The program's reading that LibraryProbe::frameTimes takes in the test's process (each picture's time, or N/A
// where the decoder cannot time it); run only to check that reader.
std::vector<std::string> programTimes(const std::string& path) {
    const std::string key = "frame|best_effort_timestamp_time=";
    const std::string out =
        captureOutput("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time -of "
                      "compact " +
                      MediaFixtures::quote(path) + " 2>/dev/null");
    std::vector<std::string> result;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, key.size(), key) == 0)
            result.push_back(line.substr(key.size(), line.find('|', key.size()) - key.size()));
    return result;
}
} // namespace

std::vector<double> times(const std::string& path) {
    // The decoder cannot time a picture it flushes at the end of some streams (NaN, the program's N/A): it follows
    // the one before by the last step.
    const std::vector<double> read = LibraryProbe::frameTimes(path, "v:0");
    if (LibraryProbe::checkAgainstPrograms()) {
        std::vector<std::string> mine;
        for (double t : read) {
            char text[64];
            // Six decimals, with NaN written as N/A, so both lists compare as text.
            std::snprintf(text, sizeof text, "%f", t);
            mine.push_back(std::isnan(t) ? std::string("N/A") : std::string(text));
        }
        const std::vector<std::string> program = programTimes(path);
        EXPECT_EQ(mine, program) << "the library's picture times of " << path << " differ from ffprobe's";
    }
    std::vector<double> result;
    for (double t : read) {
        if (!std::isnan(t))
            result.push_back(t);
        else if (result.size() >= 2)
            result.push_back(2 * result.back() - result[result.size() - 2]);
        else
            result.push_back(result.empty() ? 0.0 : result.back());
    }
    return result;
}

std::vector<int> range(int first, int last) {
    std::vector<int> numbers;
    // Inclusive of last; first greater than last gives an empty list.
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

std::string describe(const std::vector<int>& numbers) {
    std::ostringstream text;
    text << numbers.size() << " pictures:";
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        // Extends the run while each number is one more than the last: {3,4,5,9} gives "4
        // pictures: 3-5 9".
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        text << ' ' << numbers[i];
        if (j > i)
            text << '-' << numbers[j];
        i = j + 1;
    }
    return text.str();
}

} // namespace PictureNumbers
