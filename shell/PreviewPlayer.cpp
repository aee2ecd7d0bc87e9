/*
 * Builds a preview player from what the record's probe already knows about the file, and gives
 * every window the same way to take the player down and to read its length and position.
 */
#include "PreviewPlayer.h"

#include "LQMoviePlayer.h"
#include "SimpleData.h"

#include <QWidget>

#include <cmath>

std::unique_ptr<LQMoviePlayer> PreviewPlayer::open(const SimpleData& record, const ViewRect& frame) {
    const FileData& source = *record.sourceData();
    LQMoviePlayer::KnownMedia known;
    // The length is scaled by a million and rounded to whole microseconds, so 1.5 becomes
    // 1,500,000.
    known.durationUs = std::llround(double(source.duration()) * 1e6);
    known.hasVideo = source.exist() != 0;
    // Every audio track where the probe listed them (the editor's), else the first one.
    for (const auto& track : *record.audioStreamInfos())
        known.audioStreams.push_back(track->index());
    // This adds the single stream only when the record listed no tracks.
    if (known.audioStreams.empty() && source.a_exist())
        known.audioStreams.push_back(source.a_index());
    return std::make_unique<LQMoviePlayer>(record.path(), frame, known);
}

void PreviewPlayer::takeDown(std::unique_ptr<LQMoviePlayer>& player) {
    if (!player)
        return;
    // The player is stopped and its picture hidden before the reset lets it go.
    player->stop();
    if (QWidget* view = player->view())
        view->hide();
    player.reset();
}

double PreviewPlayer::duration(const LQMoviePlayer* player) {
    return player ? player->duration().seconds() : 0.0;
}

double PreviewPlayer::currentTime(const LQMoviePlayer* player) {
    return player ? player->currentTime().seconds() : 0.0;
}
