#pragma once

#include <QString>

// What an alert says when a job fails: a sentence in the user's words for the engine's code, never the bare code.
// The code and the engine's own text for it go to the log, where a report of the failure can find them.
class JobFailureMessage {
public:
    // The strings-table key of the sentence for an engine code (a negative AVERROR or a join's own code); any
    // code it has no closer sentence for, 0 included, gets the general one.
    static QString key(int code);

    // Logs the code with the engine's text for it, then gives the sentence the alert shows.
    static QString forAlert(int code);
};
