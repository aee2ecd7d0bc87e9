#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AVIOContext;

namespace mediacore {

// An MXF index table gives each edit unit's place in the essence (its stream offset), and the MXF reader believes it
// over the essence: it seeks by it and counts the edit unit it stands in by it, so a damaged offset lands a seek
// on another picture and times the pictures read after it wrongly (a cut of pictures 29-59 held 1-15, whole-file
// reading kept). Where the index's offsets do not land where the essence's content packages start, the offsets
// the essence shows stand in for them: the file is read through a view of its bytes whose index says what its
// essence holds. Only frame-wrapped essence of one body is mended (each content package found by its first key); a
// file whose essence cannot be walked to every indexed edit unit is left as it is. The view also mends an essence
// KLV whose length runs past the KLVs after it, once reading finds one (see swallowedKey).
class MxfIndexMend {
public:
    // Where a byte view differs from the file: `bytes` in place of the file's at `at`.
    struct Patch {
        int64_t at;
        std::string bytes;
    };

    // The patches that give the MXF file `path` an index that agrees with its essence; none when it agrees already,
    // when the file is not MXF, or when its essence cannot be told. Reads the partition packs and index segments,
    // and the essence only where a few indexed offsets checked miss it.
    static std::vector<Patch> find(const std::string& path);

    // Where within the value `data` (`size` bytes) of an essence KLV the key of a further KLV of the essence or of
    // the file's structure starts: the KLV's length, damaged, runs past it and its value swallowed what follows (a
    // picture's KLV whose length said 16 MB gave the rest of the file as one packet). -1 when none does.
    static int64_t swallowedKey(const uint8_t* data, int64_t size);
    // The patch that gives the KLV whose key starts at `at` in the file `path` a value of `length` bytes, in as many
    // bytes as its length takes there; none when it does not fit them or no KLV starts there.
    static std::optional<Patch> lengthPatch(const std::string& path, int64_t at, int64_t length);

    // A reading context over the file `path` as the patches (apart from each other) change it, for a format context's custom I/O (which
    // closing the format context leaves open); null when the file cannot be opened. Freed by close().
    static AVIOContext* openView(const std::string& path, std::vector<Patch> patches);
    static void close(AVIOContext* view);
};

struct MxfViewCloser {
    void operator()(AVIOContext* view) const { MxfIndexMend::close(view); }
};
using MxfViewPtr = std::unique_ptr<AVIOContext, MxfViewCloser>;

} // namespace mediacore
