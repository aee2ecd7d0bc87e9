#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace mediacore {

// The clusters of a Matroska file as its bytes place them: where each starts and the time it states, read by
// walking the segment's elements (one small read a cluster, no block read). A cluster whose size is unknown (a live
// recording's) ends the walk: the clusters after it are not known.
class ClusterPlaces {
public:
    // The clusters of the file `path`; read again only for another file.
    void load(const std::string& path);
    // The cluster (its number) holding the byte `pos`; -1 when none known does.
    int clusterAt(int64_t pos) const;
    // The clusters known; where cluster `cluster` (a number below it) starts, and its last byte's next.
    int count() const { return static_cast<int>(_clusters.size()); }
    int64_t startOf(int cluster) const { return _clusters[static_cast<size_t>(cluster)].pos; }
    int64_t endOf(int cluster) const { return _clusters[static_cast<size_t>(cluster)].end; }
    // Whether cluster `cluster` states the time the one before it states, or one further before it than a muxer
    // places it: damage set it back (every cluster to 0, to the same all-ones value). A muxer that starts a cluster at
    // each key picture or every 0.1 s may time it by a reordered picture, a little before the one before it.
    bool setBack(int cluster) const;
    bool anySetBack() const { return _anySetBack; }

    // The time of the cluster starting at `pos` of `file` (the segment's ticks); -1 when none starts there or its
    // time is not among its first bytes.
    static int64_t timeAt(std::ifstream& file, int64_t pos);

    // How far a muxer's cluster may lie before the one before it, in ticks (a millisecond in nearly every file).
    static constexpr int64_t kReorderedTicks = 1000;

private:
    struct Cluster {
        int64_t pos;
        int64_t end; // its last byte's next
        int64_t time;
    };
    std::string _path;
    std::vector<Cluster> _clusters;
    bool _anySetBack = false;
};

} // namespace mediacore
