/*
 * Turns the settings an export captured into the conversion job's setter calls. cropsPicture
 * decides whether any crop is sent; engineMargins turns the stored margins into even-sized ones
 * the engine takes, and croppedSize reports the picture those margins leave. apply sends the crop,
 * then the two mirrors (traded places for a sideways stream), then the summed angle, stopping at
 * the first failing call. contribution wraps apply around a copy, so later edits do not reach the
 * job.
 */
#include "CropRotateSettings.h"

#include "CropGeometry.h"
#include "MediaJob.h"

#include <algorithm>

namespace {

// A crop counts only with a non-zero clip rectangle and margins CropGeometry finds present; a
// whole-picture crop sends nothing.
bool cropsPicture(const CropRotateSettings& s) {
    return !s.clipRect.isZero() && CropGeometry::hasMargins(s.convertCropSize);
}

} // namespace

bool CropRotateSettings::changesNothing() const {
    return !cropsPicture(*this) && hFlip == 0 && vFlip == 0 && rotateAngle % 360 == 0 && sourceAngle % 360 == 0;
}

QSize CropRotateSettings::croppedSize() const {
    if (!cropsPicture(*this))
        return {};
    if (pictureSize.width > 0 && pictureSize.height > 0) {
        const RECT m = engineMargins();
        // With a known size, the size comes from the engine's margins, matching what the export
        // writes.
        return QSize(int(pictureSize.width) - m.left - m.right, int(pictureSize.height) - m.top - m.bottom);
    }
    return QSize(qRound(clipRect.width), qRound(clipRect.height));
}

RECT CropRotateSettings::engineMargins() const {
    RECT m = convertCropSize;
    // Rounds down to even: 5 becomes 4, and a negative margin such as -3 becomes -2, then 0.
    m.left = std::max(0, m.left - m.left % 2);
    m.top = std::max(0, m.top - m.top % 2);
    // The far margin gives up the pixel that would leave an odd size (for a picture of unknown size: an odd
    // margin), never going below none.
    auto farMargin = [](int margin, int whole, int near) {
        margin = std::max(0, margin);
        // Width 1920, left 4, right 3 leaves 1913, so right becomes 2; width 1919 leaves 1912 and
        // keeps 3.
        const int odd = whole > 0 ? (whole - near - margin) % 2 : margin % 2;
        return odd ? std::max(0, margin - 1) : margin;
    };
    m.right = farMargin(m.right, int(pictureSize.width), m.left);
    m.bottom = farMargin(m.bottom, int(pictureSize.height), m.top);
    return m;
}

int CropRotateSettings::apply(CONVERT_HANDLE job) const {
    int rc = 1;
    if (cropsPicture(*this)) {
        if ((rc = apiMediaConvertSetCropSize(job, engineMargins())) <= 0)
            return rc;
    }
    // Adding 180 folds negative angles: -90 gives 90, which counts as sideways.
    const bool sideways = ((sourceAngle % 180) + 180) % 180 == 90;
    const int h = sideways ? vFlip : hFlip;
    const int v = sideways ? hFlip : vFlip;
    if ((rc = apiMediaConvertHFlipStatus(job, h ? 1 : 0)) <= 0)
        return rc;
    if ((rc = apiMediaConvertVFlipStatus(job, v ? 1 : 0)) <= 0)
        return rc;
    // 270 plus 90 is sent as 360.
    return apiMediaConvertSetRotateAngle(job, rotateAngle + sourceAngle);
}

std::function<int(MediaJob&)> CropRotateSettings::contribution() const {
    const CropRotateSettings copy = *this;
    return [copy](MediaJob& job) { return copy.apply(static_cast<CONVERT_HANDLE>(job.handle())); };
}
