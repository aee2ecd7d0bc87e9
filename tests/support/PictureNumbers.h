#pragma once

#include "support/LibraryDecode.h"

#include <cstdint>
#include <string>
#include <vector>

// Clips whose every picture carries its own number, and the reader that gets the numbers back with the ffmpeg
// program. A picture is twelve vertical bars, one bit each (bar 0 the lowest bit), white for 1 and black for 0:
// flat areas every codec keeps, so the numbers survive encoding, scaling down and cropping top or bottom.
namespace PictureNumbers {

// The ffmpeg program's input arguments of a numbered video source: `rate` pictures a second ("25", "30000/1001"),
// `seconds` long, `width` x `height` (the width a multiple of 12 keeps the bars equal). Picture n carries n.
std::string videoSource(const std::string& rate, double seconds, int width = 192, int height = 96);

// The numbers of the pictures the ffmpeg program decodes from the first video stream of `path`, in presentation
// order, each picture once as the file holds it (no picture repeated or dropped to fit a rate; edit lists
// applied as a player applies them). An unreadable bar pattern reads as -1; an unreadable file gives nothing.
// The bars are read as stored, whatever rotation the file asks a player to show them with; with `turnBack` (the
// ffmpeg program's filters, "transpose=clock"), they are read as a player shows them, turned back by that filter:
// how a file made from a turned clip is read whether it keeps the turn as a rotation or in its pixels.
std::vector<int> read(const std::string& path, const std::string& turnBack = std::string());

// read() in parts, for a run of the ffmpeg program that writes more than the bars: the options before the input,
// those of the bars' output (its file follows them), and the numbers that output's bytes read as.
std::string readInputOptions(const std::string& turnBack);
std::string readOutputOptions(const std::string& turnBack);
std::vector<int> fromBarBytes(const std::string& raw);
// The same bars' output for a reading in the test's own process (LibraryDecode).
LibraryDecode::Pictures libraryOutput(const std::string& turnBack);

// The number twelve bar levels (0-255 grey, bar 0 first) read as; -1 when a bar is neither white nor black.
int fromBars(const int* levels);
// The number a picture of B,G,R,A pixels (width x height, as a player's snapshot gives it) shows; -1 unreadable.
int fromPixels(const std::vector<uint8_t>& bgra, int width, int height);

// The presentation times (seconds, on the file's own timeline) of the pictures read() returns, in the same order
// (a picture the decoder cannot time follows the one before it by the same step).
std::vector<double> times(const std::string& path);

// `first`, first + 1, ..., last: what a clean range of pictures reads as.
std::vector<int> range(int first, int last);

// A short text for a failure message: runs of consecutive numbers as "a-b", the rest one by one.
std::string describe(const std::vector<int>& numbers);

} // namespace PictureNumbers
