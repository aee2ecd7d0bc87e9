#pragma once

#include "support/Ffprobe.h"

#include <string>

// A file's format and streams as ffprobe reads them (support's ffprobe()), read once a run: the table asks the
// source's tracks, shape and start time of every output it checks. A file written again is read again.
class ProbeCache {
public:
    static const FfprobeResult& of(const std::string& path);
};
