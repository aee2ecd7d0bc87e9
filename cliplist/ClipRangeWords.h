#pragma once

#include <QString>
#include <QtGlobal>

class SimpleData;

// What the joiner and the batch cutter say of a clip whose range is not what will be written: a range that holds
// nothing, a removed range that leaves nothing, and a range Apply to all had to fit to a shorter file. Times as
// the windows show them ("HH:MM:SS.CC"); each line starts with the clip's file name.
class ClipRangeWords {
public:
    // A clip that adds nothing to its job: its kept range holds nothing, or its removed range covers all of it.
    static QString addsNothingLine(const SimpleData& clip);
    // A range Apply to all gave a clip instead of the one set (microseconds): the same length moved to end where
    // the file ends, or the whole file when it is shorter than the range.
    static QString fittedLine(const SimpleData& clip, qint64 startUs, qint64 stopUs);
};
