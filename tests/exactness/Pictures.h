#pragma once

#include <QtGlobal>

#include <limits>
#include <string>
#include <vector>

// A source's pictures as the ffmpeg program reads them: each picture's number and its start on the tools' timeline
// (microseconds from the file's start time, the time the tools show as 0). Answers which pictures a range of that
// timeline holds: a picture belongs to the range its start falls in, so a range end inside a picture leaves that
// picture to the range after it, and a point on a picture's start gives the picture to the later piece.
class Pictures {
public:
    static constexpr qint64 kToTheEnd = std::numeric_limits<qint64>::max();

    // `numbers`: what PictureNumbers::read(path) gives (FileReadings).
    Pictures(const std::string& path, std::vector<int> numbers);

    // A file of sound alone has no pictures: its places are fractions of its length (ProbeCache's duration).
    bool ok() const { return soundOnly() || (!_numbers.empty() && _numbers.size() == _startsUs.size()); }
    bool soundOnly() const { return _soundOnlyUs > 0; }
    size_t count() const { return _numbers.size(); }
    const std::vector<int>& all() const { return _numbers; }

    // The numbers of the pictures starting in [startUs, endUs), in order.
    std::vector<int> in(qint64 startUs, qint64 endUs) const;

    // Where the first picture starting in [startUs, endUs) starts, or -1 when none does.
    qint64 firstStart(qint64 startUs, qint64 endUs) const;

    // Where the picture at `fraction` (0..1) of the count starts, and a point 0.4 of the way into it (of sound
    // alone: that fraction of its length, and a point 0.4 of a 25th of a second after it).
    qint64 on(double fraction) const;
    qint64 inside(double fraction) const;

    // The file's start time on its own timeline (seconds): the tools' 0. ProbeCache's reading.
    static double origin(const std::string& path);

private:
    size_t index(double fraction) const;

    std::vector<int> _numbers;
    std::vector<qint64> _startsUs;
    qint64 _soundOnlyUs = 0; // the length of a file without pictures
};
