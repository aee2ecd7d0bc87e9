#pragma once

#include "JobStep.h"
#include "SplitPlan.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class JobRunner;

// The jobs of a split: one conversion per piece, run one after another, each named "<name>-split<k>.<ext>" with
// the first free k from 1 in the output folder and keeping the source's container.
//
// By time, into equal parts and at manual points the pieces are the plan's (SplitPlan::pieces) that hold a
// picture, each picture in the piece its start time falls in; which those are is read from the file while the
// first piece's job is set up on its worker (PieceChain), not when Start is pressed. By size the plan
// is only an estimate: the bit rate is rarely even, so each piece is written up to the size limit from where the
// previous one really ended (the engine tells where the limit stopped it) to the end of the source, and the next
// piece is added to the run from there; no content is lost or written twice whatever the bit rate.
class SplitExport {
public:
    struct Source {
        QString path;
        QString name; // the file's name, extension included
        qint64 durationUs = 0;
    };

    // "holiday.mp4" -> "holiday-split"; "clip" -> "clip-split".
    static QString baseName(const QString& name);
    // The extension the pieces keep: the source name's ("" without one).
    static QString extension(const QString& name);

    // The pieces that hold a picture of the source (one starts in them; see mediacore::PictureRange): a piece in
    // which none starts (the end of a file whose last picture started before the last point, two points inside
    // one picture) is not written, its time going to the piece before (the one after at the start). The pieces
    // as given when the source cannot be read here.
    static std::vector<SplitPlan::Piece> picturePieces(const QString& path,
                                                       const std::vector<SplitPlan::Piece>& pieces);

    // Whether a piece of a split by size from fromUs to toUs moves the next piece's start on: a picture starts in
    // it, or it is sound before the first picture. One inside a picture the piece before already held would be
    // followed by pieces that hold that picture again and again. True when the file cannot be read here.
    static bool movesOn(const QString& path, qint64 fromUs, qint64 toUs);

    // A split's pieces make one result: a stopped split removes the pieces its run had already written.
    static void removeStoppedPieces(const QStringList& written);

    // The run of the plan's pieces: the first step's set-up (on the job's worker) reads the file for the pieces
    // that hold a picture (picturePieces) and cuts the first of them; once it is written, the steps of the
    // others are added to the runner.
    class PieceChain {
    public:
        PieceChain(Source source, std::vector<SplitPlan::Piece> planned, QString folder, JobRunner& runner);
        JobStep firstStep();
        // The pieces the run writes: the plan's count until the file has been read, then those that hold a
        // picture.
        qint64 pieceCount() const { return _pieceCount; }

    private:
        struct Reading;

        JobStep step(const SplitPlan::Piece& piece) const;

        Source _source;
        std::vector<SplitPlan::Piece> _planned;
        QString _folder;
        JobRunner& _runner;
        qint64 _pieceCount = 0;
    };

    // The size mode's run: starts() holds each piece's start as the run goes on (for the progress bar).
    class SizeChain {
    public:
        SizeChain(Source source, qint64 limitBytes, QString folder, JobRunner& runner);
        // The first piece's step; the others are added to the runner as the pieces end.
        JobStep firstStep();
        const std::vector<qint64>& starts() const { return _starts; }
        qint64 durationUs() const { return _source.durationUs; }

    private:
        // previousUs: the piece before's start (-1 for the first piece).
        JobStep step(qint64 startUs, qint64 previousUs);

        Source _source;
        qint64 _limitBytes = 0;
        QString _folder;
        JobRunner& _runner;
        std::vector<qint64> _starts;
    };
};
