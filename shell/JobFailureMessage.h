#pragma once

#include <QString>

// What an alert says when a job fails: a sentence in the user's words for the engine's code, never the bare code.
// The code and the engine's own text for it go to the log, where a report of the failure can find them.
class JobFailureMessage {
public:
    // Whether the window lets the user choose the output's format and codecs, or writes the source's own (the
    // batch cutter, the splitter, the easy cutter): a codec the output cannot hold is then no choice of the user's,
    // and the sentence does not ask for another.
    enum class OutputChoice { FormatOffered, SourcesFormat };

    // The strings-table key of the sentence for an engine code (a negative AVERROR or a join's own code); any
    // code it has no closer sentence for, 0 included, gets the general one.
    static QString key(int code, OutputChoice choice = OutputChoice::FormatOffered);

    // Logs the code with the engine's text for it, then gives the sentence the alert shows.
    static QString forAlert(int code, OutputChoice choice = OutputChoice::FormatOffered);
};
