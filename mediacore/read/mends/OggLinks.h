#pragma once

#include <string>

namespace mediacore {

// The links of an Ogg file: recordings written one after the other into one file (a streaming recorder's, or files
// joined end to end), each beginning with pages that open its logical streams. FFmpeg's Ogg reader reads on into
// a later link, but each link's times start again from 0 and the file's length is the last link's alone, so a
// reader that believed them would end the file with its first link, or cut a range out of the wrong one.
//
// Reads the pages' headers only (27 bytes and the lacing table a page), stepping over their bodies.
class OggLinks {
public:
    // How many links the file holds: 1 for a plain Ogg file, more for a chained one; 0 when the file cannot be
    // read or does not start with an Ogg page. A damaged page ends the count where it stands.
    static int count(const std::string& path);
};

} // namespace mediacore
