#include "SplitExport.h"

#include "JobRunner.h"
#include "ShellLog.h"
#include "libMediaCore.h"
#include "read/PictureRange.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <utility>

namespace {

JobStep conversion(const QString& path, const QString& name, const QString& folder) {
    JobStep step;
    step.kind = MediaJob::Kind::Conversion;
    step.inputPath = path;
    step.output = {
        JobStep::Output::Naming::Numbered, folder, SplitExport::baseName(name), SplitExport::extension(name), {}};
    return step;
}

int cutTo(MediaJob& job, qint64 start, qint64 stop) {
    qCInfo(lcShell).noquote() << QStringLiteral("export-->start:%1 stop:%2").arg(start).arg(stop);
    return apiMediaConvertSetCutTime(job.handle(), start, stop);
}

} // namespace

void SplitExport::removeStoppedPieces(const QStringList& written) {
    for (const QString& path : written) {
        if (path.isEmpty() || !QFile::exists(path))
            continue;
        if (QFile::remove(path))
            qCInfo(lcShell).noquote() << QStringLiteral("stopped split, piece removed: %1").arg(path);
        else
            qCInfo(lcShell).noquote() << QStringLiteral("stopped split, piece not removed: %1").arg(path);
    }
}

QString SplitExport::baseName(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral("-split");
}

QString SplitExport::extension(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

bool SplitExport::movesOn(const QString& path, qint64 fromUs, qint64 toUs) {
    if (toUs <= fromUs)
        return false;
    const std::vector<bool> holds =
        mediacore::PictureRange::picturesIn(path.toStdString(), {{fromUs, toUs}, {0, fromUs}});
    if (holds.size() != 2)
        return true;
    return holds[0] || !holds[1];
}

std::vector<SplitPlan::Piece> SplitExport::picturePieces(const QString& path,
                                                         const std::vector<SplitPlan::Piece>& pieces) {
    // The engine gives each piece the pictures that start in it; the last runs to the file's end.
    std::vector<mediacore::PictureRange::Range> ranges;
    for (const SplitPlan::Piece& piece : pieces)
        ranges.emplace_back(piece.startUs, &piece == &pieces.back() ? INT64_MAX : piece.stopUs);
    const std::vector<bool> holds = mediacore::PictureRange::picturesIn(path.toStdString(), ranges);
    if (holds.size() != pieces.size())
        return pieces; // unreadable here: the engine tells
    std::vector<SplitPlan::Piece> kept;
    qint64 carried = -1; // the start of pieces before the first picture: the first piece with one starts there
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!holds[i]) {
            if (!kept.empty())
                kept.back().stopUs = pieces[i].stopUs; // its sound goes with the piece before
            else if (carried < 0)
                carried = pieces[i].startUs;
            continue;
        }
        kept.push_back(pieces[i]);
        if (carried >= 0)
            kept.back().startUs = std::exchange(carried, -1);
    }
    // Each point on the start of the first picture after it: the same pictures, and a copy that starts there
    // starts on a picture whatever way it is cut.
    std::vector<mediacore::PictureRange::Range> keptRanges;
    for (const SplitPlan::Piece& piece : kept)
        keptRanges.emplace_back(piece.startUs, piece.stopUs);
    const std::vector<mediacore::PictureRange::Range> starts =
        mediacore::PictureRange::aligned(path.toStdString(), keptRanges);
    if (starts.size() == kept.size())
        for (size_t i = 1; i < kept.size(); ++i)
            kept[i - 1].stopUs = kept[i].startUs = starts[i].first;
    return kept;
}

// What the first step's set-up read, for its completion on the main thread.
struct SplitExport::PieceChain::Reading {
    std::mutex lock;
    std::vector<SplitPlan::Piece> pieces;
};

SplitExport::PieceChain::PieceChain(Source source, std::vector<SplitPlan::Piece> planned, QString folder,
                                    JobRunner& runner)
    : _source(std::move(source)), _planned(std::move(planned)), _folder(std::move(folder)), _runner(runner) {}

JobStep SplitExport::PieceChain::firstStep() {
    _pieceCount = qint64(_planned.size());
    JobStep first = conversion(_source.path, _source.name, _folder);
    auto reading = std::make_shared<Reading>();
    // Reading the file for the pictures takes a few milliseconds a point: it happens here, on the worker.
    first.configure = [reading, path = _source.path, planned = _planned](MediaJob& job) {
        std::vector<SplitPlan::Piece> pieces = picturePieces(path, planned);
        if (pieces.empty())
            return 0; // no picture starts in the file's timeline: nothing to write
        const SplitPlan::Piece piece = pieces.front();
        {
            std::lock_guard<std::mutex> guard(reading->lock);
            reading->pieces = std::move(pieces);
        }
        return cutTo(job, piece.startUs, piece.stopUs);
    };
    first.completed = [this, reading](MediaJob&) {
        std::vector<SplitPlan::Piece> pieces;
        {
            std::lock_guard<std::mutex> guard(reading->lock);
            pieces = reading->pieces;
        }
        _pieceCount = qint64(pieces.size());
        for (size_t i = 1; i < pieces.size(); ++i)
            _runner.appendStep(step(pieces[i]));
        return 1;
    };
    return first;
}

JobStep SplitExport::PieceChain::step(const SplitPlan::Piece& piece) const {
    JobStep step = conversion(_source.path, _source.name, _folder);
    step.configure = [piece](MediaJob& job) { return cutTo(job, piece.startUs, piece.stopUs); };
    return step;
}

SplitExport::SizeChain::SizeChain(Source source, qint64 limitBytes, QString folder, JobRunner& runner)
    : _source(std::move(source)), _limitBytes(limitBytes), _folder(std::move(folder)), _runner(runner) {}

JobStep SplitExport::SizeChain::firstStep() {
    _starts.clear();
    return step(0, -1);
}

JobStep SplitExport::SizeChain::step(qint64 startUs, qint64 previousUs) {
    _starts.push_back(startUs);
    JobStep step = conversion(_source.path, _source.name, _folder);
    const qint64 stop = _source.durationUs;
    const qint64 limit = _limitBytes;
    step.configure =
        [startUs, previousUs, stop, limit, path = _source.path](MediaJob& job) {
            // Read on the worker: a few milliseconds for the packets' times.
            if (previousUs >= 0 && !movesOn(path, previousUs, startUs)) {
                qCInfo(lcShell).noquote()
                    << QStringLiteral("split by size cannot go on: the piece from %1 us to %2 us holds no new picture")
                           .arg(previousUs)
                           .arg(startUs);
                return -1;
            }
            const int code = apiMediaConvertSetLimitFileSize(job.handle(), limit);
            if (code <= 0)
                return code;
            return cutTo(job, startUs, stop);
        };
    step.completed = [this, startUs](MediaJob& job) {
        const qint64 end = apiMediaConvertGetLimitedEnd(job.handle());
        if (end <= 0)
            return 1; // the piece reached the end of the source
        if (end <= startUs || qint64(_starts.size()) >= 2 * SplitPlan::kMaxPieces) {
            // Going on would loop or write a heap of files; stopping quietly would lose the rest.
            qCInfo(lcShell).noquote() << QStringLiteral("split by size cannot go on from %1 us").arg(end);
            return -1;
        }
        _runner.appendStep(this->step(end, startUs));
        return 1;
    };
    return step;
}
