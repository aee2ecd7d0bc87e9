#include "PictureSize.h"

#include "ResourceBundle.h"

#include <algorithm>
#include <cmath>

QSize PictureSize::upright(int width, int height, int angle) {
    const bool quarterTurn = ((angle % 180) + 180) % 180 == 90;
    return quarterTurn ? QSize(height, width) : QSize(width, height);
}

QString PictureSize::uprightText(int width, int height, int angle) {
    if (width <= 0 || height <= 0)
        return ResourceBundle::localizedStringForKey(QStringLiteral("noPictureResolutionValue"));
    const QSize shown = upright(width, height, angle);
    return QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
}

QSize PictureSize::fitted(const QSize& picture, const QSize& box) {
    if (picture.width() <= 0 || picture.height() <= 0)
        return box;
    const double scale =
        std::min(double(box.width()) / double(picture.width()), double(box.height()) / double(picture.height()));
    return QSize(std::max(1, int(std::lround(picture.width() * scale))),
                 std::max(1, int(std::lround(picture.height() * scale))));
}
