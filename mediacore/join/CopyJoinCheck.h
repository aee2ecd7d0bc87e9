#pragma once

#include <string>
#include <vector>

namespace mediacore {

// Whether files made one after another (pieces of one export) can follow one another in a "copy" join: each has the
// first file's kinds of stream, and its first video and first audio stream share the first file's codec
// parameters (StreamCopyJoin::sameParameters). Only the files' headers are read, nothing is decoded.
//
// A copy join of files that differ fails before it writes anything; a caller that would rather encode than fail
// asks here first and joins by encoding when the answer is no.
class CopyJoinCheck {
public:
    // True when they can; false, with a reason for the log, when they cannot or a file cannot be opened.
    static bool joinsByCopy(const std::vector<std::string>& paths, std::string& reason);
};

} // namespace mediacore
