/*
 * Probes media files off the main thread and feeds the results back to it. probe runs probeNow on
 * one path at a time in the background, posts each accepted clip to arrived as soon as it is
 * probed, then posts done with every rejection line once all paths are probed. Both callbacks are
 * skipped if context has been destroyed.
 */
#include "ClipIntake.h"

#include "Dispatch.h"
#include "MediaProbe.h"
#include "MediaRefusal.h"
#include "SimpleData.h"

#include <QPointer>

// Appends to added and rejected without clearing them; each path adds exactly one entry to one of
// the two.
void ClipIntake::probeNow(const QStringList& paths, QList<std::shared_ptr<SimpleData>>& added, QStringList& rejected) {
    for (const QString& path : paths) {
        MediaRefusal::Reason why = MediaRefusal::Reason::None;
        std::shared_ptr<SimpleData> record =
            MediaProbe::getVideoInfomation(path, MediaProbe::Variant::TrimEndAndIcon, &why);
        if (record)
            added << record;
        else
            rejected << MediaRefusal::line(path, why);
    }
}

void ClipIntake::probe(const QStringList& paths, QObject* context, Arrived arrived, Done done) {
    QPointer<QObject> guard(context);
    Dispatch::background([paths, guard, arrived = std::move(arrived), done = std::move(done)] {
        QStringList rejected;
        for (const QString& path : paths) {
            // A fresh list per path lets each clip reach the main thread before the next file is
            // probed.
            QList<std::shared_ptr<SimpleData>> added;
            probeNow({path}, added, rejected);
            for (const std::shared_ptr<SimpleData>& clip : added)
                Dispatch::main([guard, arrived, clip] {
                    // guard turns null once context is destroyed, so a closed window gets no
                    // callback.
                    if (guard)
                        arrived(clip);
                });
        }
        // The main queue runs its work in the order given: this comes after every clip.
        Dispatch::main([guard, done, rejected] {
            if (guard)
                done(rejected);
        });
    });
}

QString ClipIntake::rejectedText(const QStringList& lines) {
    return MediaRefusal::alertText(lines);
}
