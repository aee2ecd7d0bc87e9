#pragma once

#include <string>

namespace mediacore {

// A private folder in the temporary folder ("clipwright-pieces-XXXXXX") for a job's intermediate files, removed
// with everything in it when the object goes away.
//
// While it exists its owner file (".owner" inside) is held locked (flock). A process killed while it wrote
// leaves its folder with the lock released: the next folder made removes every such folder of this user's.
// Folders without an owner file (made by another part of the program, or still being made) are left alone.
class PieceFolder {
public:
    PieceFolder() = default;
    PieceFolder(const PieceFolder&) = delete;
    PieceFolder& operator=(const PieceFolder&) = delete;
    ~PieceFolder();

    // Makes the folder (once) after removing stale ones. 0 or a negative AVERROR.
    int create();
    // The folder's path, empty until create() succeeds.
    const std::string& path() const { return _path; }

    // Removes the piece folders in `base` whose owner has ended.
    static void removeStale(const std::string& base);

private:
    std::string _path;
    int _owner = -1; // the owner file, open and locked while the folder exists
};

} // namespace mediacore
