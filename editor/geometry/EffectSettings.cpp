/*
 * Carries the effect panel's values to the preview player and to conversion jobs. Both the export
 * and changesLevel scale the sound through soundLevel, so the export's level matches the check for
 * whether anything changes.
 */
#include "EffectSettings.h"

#include "LQMoviePlayer.h"

#include <algorithm>

bool EffectSettings::toggle(std::vector<int>& ids, int id) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    const bool added = found == ids.end();
    if (added)
        ids.push_back(id);
    else
        ids.erase(found);
    // Sorting after each change keeps the ids ascending.
    std::sort(ids.begin(), ids.end());
    return added;
}

void EffectSettings::applyTo(LQMoviePlayer& player) const {
    player.SetVolume(volume);
    player.SetBCS(brightness, contrast, saturation);
    // Clearing first drops effects removed since the last call.
    player.ClearImageEffect();
    for (int id : effectIds)
        player.AddImageEffect(id);
}

int EffectSettings::applyPictureTo(CONVERT_HANDLE job) const {
    for (int id : effectIds)
        if (int rc = apiMediaConvertAddImageEffect(job, id); rc <= 0)
            return rc;
    return apiMediaConvertAdjustBCS(job, brightness, contrast, saturation);
}

namespace {

double soundLevel(double mainLevel, double volume) {
    // Level 0.8 with gain 1.5 gives 1.2; a gain of 3 counts as 2.
    return std::clamp(mainLevel, 0.0, 1.0) * std::clamp(volume, 0.0, 2.0);
}

} // namespace

int EffectSettings::applyLevelTo(CONVERT_HANDLE job, double mainLevel) const {
    return apiMediaConvertSetMaineAudioVolume(job, soundLevel(mainLevel, volume));
}

bool EffectSettings::changesPicture() const {
    return !effectIds.empty() || brightness != 0 || contrast != 0 || saturation != 0;
}

bool EffectSettings::changesLevel(double mainLevel) const {
    // Compared exactly: level 1 with gain 1 counts as unchanged.
    return soundLevel(mainLevel, volume) != 1.0;
}
