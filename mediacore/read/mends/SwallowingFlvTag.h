#pragma once

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVPacket;

namespace mediacore {

// An FLV tag whose stated size was damaged to more than the file holds (0xFFFFFF): the reader takes every byte to
// the file's end as that tag's data and marks it cut short, and a sound tag's parser splits it into a few hundred
// frames made up of the pictures and sound of every tag after it. Copied, they lasted seconds past the pictures
// (a 4 s copy of 8 s stated 9 s), and a join gave the clip their length. The ffmpeg program decodes nothing of
// them. A packet cut short by the file's end whose bytes hold further whole tags is such a tag: it and the pieces
// parsed out of it are left out.
class SwallowingFlvTag {
public:
    // For the file `context` reads, after it was opened or a seek.
    void reset(const AVFormatContext& context);
    // Whether `packet` is, or was parsed out of, such a tag.
    bool swallowed(const AVPacket& packet);

private:
    // Whether the tag at `tagPos` holds a further whole tag, with its size before it and after it, as every tag has.
    bool holdsWholeTags(int64_t tagPos) const;

    bool _flv = false;
    std::string _path;
    int64_t _tagPos = -1;   // where the first packet cut short starts (-1: none seen yet)
    bool _swallows = false; // whether that packet's tag holds further tags
    bool _inside = false;   // whether the packets read now come out of that tag
};

} // namespace mediacore
