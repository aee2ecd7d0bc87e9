#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class SimpleData;

// Adding clips to the joiner's or the batch cutter's list: every chosen file is probed on a background thread (a
// long or slow file never holds the window), and each usable record comes back on the main thread as soon as its
// file is probed, in the order chosen (so the list grows a row at a time), then a line for each file that could not
// be used: its name and why.
class ClipIntake {
public:
    using Arrived = std::function<void(const std::shared_ptr<SimpleData>& clip)>;
    using Done = std::function<void(const QStringList& rejected)>;

    // Probes `paths` off the main thread; on the main thread `arrived` runs for each usable file, then `done` once
    // after the last file; neither runs once `context` has gone.
    static void probe(const QStringList& paths, QObject* context, Arrived arrived, Done done);
    // The same on the calling thread (what the background task runs).
    static void probeNow(const QStringList& paths, QList<std::shared_ptr<SimpleData>>& added, QStringList& rejected);

    // The alert's text for unusable files: the localised "cannot be opened" heading, then the files' lines.
    static QString rejectedText(const QStringList& lines);
};
