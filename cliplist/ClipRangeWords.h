#pragma once

#include <QString>
#include <QtGlobal>

class SimpleData;

// What the joiner and the batch cutter say of a clip whose range is not what will be written: a range that holds
// nothing, or a removed range that leaves nothing. Times as the windows show them ("HH:MM:SS.CC"); each line starts
// with the clip's file name.
class ClipRangeWords {
public:
    // A clip that adds nothing to its job: its kept range holds nothing, or its removed range covers all of it.
    static QString addsNothingLine(const SimpleData& clip);
};
