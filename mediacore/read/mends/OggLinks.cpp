#include "OggLinks.h"

#include "OggPages.h"

namespace mediacore {

int OggLinks::count(const std::string& path) {
    int links = 0;
    // A link opens all its streams before any of them carries data: a page that opens a stream after a page that
    // did not starts a new link.
    bool openingLink = false;
    OggPages::walk(path, [&](const OggPages::Page& page) {
        const bool opens = page.flags & OggPages::kBeginsStream;
        if (opens && !openingLink)
            ++links;
        openingLink = opens;
        return true;
    });
    return links;
}

} // namespace mediacore
