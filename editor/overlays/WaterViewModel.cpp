/*
 * Keeps the watermark box of an overlay and turns pointer events into changes of that box, with no
 * widget involved. Every change goes through setSides, which stores the four sides and rebuilds
 * _cliprect from them rounded to single precision, so later reads match what the float edge views
 * show. press picks a handle or Move from zone and records the grip offset in _left and _bottom.
 * drag, or mouseMove for scale type 2, then reshapes the box until release clears the handle, and
 * hover reports cursors only while no handle is held. getclipRect, the percent getters and
 * handleRects all read the same _cliprect for export, reporting and drawing.
 */
#include "WaterViewModel.h"

#include <algorithm>
#include <cmath>

namespace {
// Rounds a double through float and back, so values computed here have the same precision as the
// float edge views before they are compared or stored.
double single(double v) {
    return static_cast<double>(static_cast<float>(v));
}
} // namespace

// The box starts one point inside each edge: a 400 x 300 frame gives sides 1,1 to 399,299, so
// cliprect is {1, 1, 398, 298}.
WaterViewModel::WaterViewModel(const ViewRect& frame) : _oFrame(frame), _width(frame.width), _height(frame.height) {
    setSides(1, 1, frame.width - 1, frame.height - 1);
}

// Only the frame and the limits used for clamping change; the box keeps its points, even outside
// the new size, until the next setClipRect or drag.
void WaterViewModel::setFrameRect(const ViewRect& frame) {
    _oFrame = frame;
    _width = frame.width;
    _height = frame.height;
}

// Width and height are the rounded differences of the sides, so whatever the caller passes as x2
// and y2 decides the box's size directly; nothing here reorders or limits them.
void WaterViewModel::setSides(double x, double y, double x2, double y2) {
    _x = x;
    _y = y;
    _x2 = x2;
    _y2 = y2;
    _cliprect = {single(x), single(y), single(x2 - x), single(y2 - y)};
}

// With type 3 and an image, the box keeps its origin and height and its width becomes aspect ×
// height: a 200 x 100 image (aspect 2) in a box 50 high gets width 100. Other types only record
// the rule.
void WaterViewModel::setScale_Type(int type) {
    _scaleType = type;
    if (type == 3 && hasImage()) {
        const double h = single(_cliprect.height);
        const double w = single(aspect() * h);
        setSides(_cliprect.x, _cliprect.y, _cliprect.x + w, _cliprect.y + h);
    }
}

// Each side is clamped to between 10 points and the overlay's size, and the origin is not moved:
// width 5 becomes 10 and width 900 in a 640-wide overlay becomes 640. A box near the right or top
// side can still reach past the overlay, which is why callers shift x first.
void WaterViewModel::setClipRect(const ViewRect& rect) {
    const double h = std::max(10.0, std::min(rect.height, _height));
    const double w = std::max(10.0, std::min(rect.width, _width));
    setSides(rect.x, rect.y, rect.x + w, rect.y + h);
}

// One factor, video width / overlay width, scales both axes. With a 1920 video over a 480-point
// overlay the factor is 4, so {10, 20, 100, 50} becomes {40, 80, 400, 200}. A zero-width frame
// gives factor 0 and an all-zero rect.
ViewRect WaterViewModel::getclipRect() const {
    const float factor = _oFrame.width > 0 ? static_cast<float>(_videoSize.width / _oFrame.width) : 0.0f;
    return {static_cast<float>(_cliprect.x) * factor, static_cast<float>(_cliprect.y) * factor,
            static_cast<float>(_cliprect.width) * factor, static_cast<float>(_cliprect.height) * factor};
}

// Fractions of the overlay: box {64, 36, 128, 72} in a 640 x 360 overlay gives {0.1, 0.1, 0.2,
// 0.2}. An empty overlay gives an empty rect rather than a division by zero.
ViewRect WaterViewModel::getPercentImageClipRect() const {
    if (_width <= 0 || _height <= 0)
        return {};
    return {_cliprect.x / _width, _cliprect.y / _height, _cliprect.width / _width, _cliprect.height / _height};
}

ViewRect WaterViewModel::getPercentTextClipRect() const {
    // The text box is the box of the last text-mode redraw, which is the box on screen.
    return getPercentImageClipRect();
}

// A box is changed only if some side is bigger than the overlay and it is relatively taller. Then
// its height becomes the overlay's and its width keeps its aspect. Overlay 640 x 360 and r 300 x
// 600: 2 > 0.5625, so the result is {x, y, 180, 360}. A box that is too big but wide is returned
// unchanged and left to setClipRect's clamping.
ViewRect WaterViewModel::getCheckClipRect(const ViewRect& r) const {
    if ((r.width > _width || r.height > _height) && r.width > 0 && r.height / r.width > _height / _width)
        return {r.x, r.y, single(_height / r.height * r.width), single(_height)};
    return r;
}

WaterViewModel::Bands WaterViewModel::bands() const {
    // 20 points either side of a vertical side and 10 of a horizontal one; in a box under 80 x 40 points the
    // bands narrow to a quarter of its width and height, so that its middle half is left to move it by.
    return {std::min(20.0, _cliprect.width / 4), std::min(10.0, _cliprect.height / 4)};
}

// The bands reach both inside and outside each side, and y2 is the top because y grows upward, so
// a point near (x, y2) is TopLeft. Along a side away from the corners, only a window of ±halfX or
// ±halfY around the midpoint is a handle. Box {0, 0, 200, 100} has bands 20 and 10: (5, 50) is
// LeftMiddle, since 40 < 50 < 60, but (5, 70) gives -1. A point inside the box and outside every
// band is Move; anything else is -2.
int WaterViewModel::zone(const ViewPoint& p) const {
    const double x = _cliprect.x, y = _cliprect.y, w = _cliprect.width, h = _cliprect.height;
    const double x2 = x + w, y2 = y + h;
    const Bands b = bands();
    const double halfX = std::min(10.0, b.x), halfY = b.y; // half the middle handles' zones
    const bool midY = y + h / 2 - halfY < p.y && p.y < y + h / 2 + halfY;
    const bool midX = x + w / 2 - halfX < p.x && p.x < x + w / 2 + halfX;
    if (std::fabs(p.x - x) < b.x) {
        if (std::fabs(p.y - y2) < b.y)
            return TopLeft;
        if (std::fabs(p.y - y) < b.y)
            return BottomLeft;
        return midY ? LeftMiddle : -1;
    }
    if (std::fabs(p.x - x2) < b.x) {
        if (std::fabs(p.y - y2) < b.y)
            return TopRight;
        if (std::fabs(p.y - y) < b.y)
            return BottomRight;
        return midY ? RightMiddle : -1;
    }
    if (std::fabs(p.y - y) < b.y)
        return midX ? BottomMiddle : -1;
    if (std::fabs(p.y - y2) < b.y)
        return midX ? TopMiddle : -1;
    if (x < p.x && p.x < x2 && y < p.y && p.y < y2)
        return Move;
    return -2;
}

// Returns accepted = false while disabled. In text mode any point grabs the whole box as Move. In
// image mode a -2 returns at once without choosing a handle, and a -1 chooses none but still picks
// a cursor. The grip offset is recorded only for Move.
WaterViewModel::PressResult WaterViewModel::press(const ViewPoint& p) {
    if (!_enabled)
        return {};
    _touchBeginPoint = p;
    _isTouchPointInClipRect = _cliprect.contains(p);
    if (!imageMode()) {
        _moveTouchPoint = Move;
        _left = static_cast<float>(p.x - _cliprect.x);
        _bottom = static_cast<float>(p.y - _cliprect.y);
    } else {
        // The point is rounded like the sides, so a press exactly on an edge compares equal to it.
        const int code = zone({single(p.x), single(p.y)});
        if (code == -2)
            return {true, Cursor::Unchanged};
        if (code >= 0)
            _moveTouchPoint = code;
        if (code == Move) {
            _left = static_cast<float>(p.x - _cliprect.x);
            _bottom = static_cast<float>(p.y - _cliprect.y);
        }
    }
    if (!_hasContent)
        return {true, Cursor::Unchanged};
    // A press on the outer half of a side band hits a handle but still shows the arrow, because it
    // lies outside the box.
    if (!_isTouchPointInClipRect)
        return {true, Cursor::Arrow};
    if (_moveTouchPoint == LeftMiddle || _moveTouchPoint == RightMiddle)
        return {true, Cursor::ResizeLeftRight};
    if (_moveTouchPoint == TopMiddle || _moveTouchPoint == BottomMiddle)
        return {true, Cursor::ResizeUpDown};
    return {true, Cursor::ClosedHand};
}

// Recomputes _isTouchPointInClipRect on every call, even while a handle is held; drag reads that
// flag. Cursors change only with content and while no drag is in progress.
WaterViewModel::Cursor WaterViewModel::hover(const ViewPoint& p) {
    _isTouchPointInClipRect = _cliprect.contains(p);
    if (!_hasContent || _moveTouchPoint != None)
        return Cursor::Unchanged;
    if (!_isTouchPointInClipRect)
        return Cursor::Arrow;
    if (!imageMode())
        return Cursor::OpenHand;
    const int code = zone({single(p.x), single(p.y)});
    // With an aspect-locked image, drag ignores the middle handles, so no resize cursor is offered
    // for them. Corners show the left-right cursor in every mode.
    const bool inertMiddles = _scaleType == 3 && hasImage();
    switch (code) {
    case TopLeft:
    case TopRight:
    case BottomLeft:
    case BottomRight:
        return Cursor::ResizeLeftRight;
    case LeftMiddle:
    case RightMiddle:
        return inertMiddles ? Cursor::Unchanged : Cursor::ResizeLeftRight;
    case TopMiddle:
    case BottomMiddle:
        return inertMiddles ? Cursor::Unchanged : Cursor::ResizeUpDown;
    case Move:
        return Cursor::OpenHand;
    default:
        return Cursor::Unchanged;
    }
}

// The grip offset keeps the pointer at the same place inside the box, and the origin is clamped to
// between 0 and the overlay's size minus the box's, so the whole box stays inside and its size
// never changes. Overlay 640 wide, box 100 wide, pointer at 700 with _left 30: x 670 is clamped to
// 540.
void WaterViewModel::moveTo(const ViewPoint& p) {
    const double w = _cliprect.width, h = _cliprect.height;
    double x = p.x - _left;
    if (x < 0)
        x = 0;
    else if (x > _width - w)
        x = _width - w;
    double y = p.y - _bottom;
    if (y < 0)
        y = 0;
    else if (y > _height - h)
        y = _height - h;
    setSides(x, y, x + w, y + h);
}

// Acts only on a drag that began inside the box. The pointer is first clamped to the overlay, so a
// dragged side cannot leave it. Returns false when disabled, when the press began outside the box,
// or for an inert middle handle; otherwise it returns true.
bool WaterViewModel::drag(const ViewPoint& pointer) {
    if (!_enabled || !_isTouchPointInClipRect)
        return false;
    const ViewPoint p{std::max(0.0, std::min(pointer.x, _width)), std::max(0.0, std::min(pointer.y, _height))};
    if (_scaleType == 2)
        return mouseMove(p);
    double x = _x, y = _y, x2 = _x2, y2 = _y2;
    if (_moveTouchPoint == Move) {
        moveTo(p);
        return true;
    }
    // Text boxes only move; their size follows the text elsewhere.
    if (!imageMode())
        return true;
    // Free resizing: each dragged side follows the pointer but stays 10 points from the opposite
    // side (the left-middle handle keeps 40). TopRight with x = 100 and the pointer at x 105 gives
    // x2 = 110.
    if (_scaleType != 3 || !hasImage()) {
        switch (_moveTouchPoint) {
        case TopLeft:
            x = std::min(p.x, x2 - 10);
            y2 = std::max(p.y, y + 10);
            break;
        case TopRight:
            x2 = std::max(p.x, x + 10);
            y2 = std::max(p.y, y + 10);
            break;
        case BottomLeft:
            x = std::min(p.x, x2 - 10);
            y = std::min(p.y, y2 - 10);
            break;
        case BottomRight:
            x2 = std::max(p.x, x + 10);
            y = std::min(p.y, y2 - 10);
            break;
        case LeftMiddle:
            x = std::min(p.x, x2 - 40);
            break;
        case RightMiddle:
            x2 = std::max(p.x, x + 10);
            break;
        case TopMiddle:
            y2 = std::max(p.y, y + 10);
            break;
        case BottomMiddle:
            y = std::min(p.y, y2 - 10);
            break;
        default:
            return true;
        }
        setSides(x, y, x2, y2);
        return true;
    }
    // Aspect-locked corners take the width from the pointer and the height as width / aspect.
    // Where that height would pass the overlay's top or bottom, the height is capped and the width
    // recomputed from it. TopLeft with a = 2, x2 = 300, y = 0, pointer x 100 and _height 80: h
    // would be 100, so it is capped to 80 and x becomes 300 - 160 = 140.
    const double a = aspect();
    switch (_moveTouchPoint) {
    case TopLeft: {
        x = std::min(p.x, x2 - 10);
        double h = single((x2 - x) / a);
        if (y + h > _height) {
            // The top reaches the picture's: the width gives way rather than the aspect.
            h = single(_height - y);
            x = x2 - single(a * h);
        }
        y2 = y + h;
        break;
    }
    // Here the height is the smaller of the room above and width / aspect, and x2 is limited to x
    // + a·h. With x = y = 0, a = 2, _height 80 and the pointer at 300: h = min(80, 150) = 80, w =
    // 160, x2 = 160.
    case TopRight: {
        const double right = std::max(p.x, x + 10);
        const double h = single(std::min(_height - y, (right - x) / a));
        const double w = single(a * h);
        x2 = std::min(right, x + w);
        y2 = std::min(y + h, _height);
        break;
    }
    case BottomLeft: {
        x = std::min(p.x, x2 - 10);
        double h = single((x2 - x) / a);
        if (h > y2) {
            // The bottom reaches the picture's, as above.
            h = single(y2);
            x = x2 - single(a * h);
        }
        y = y2 - h;
        break;
    }
    // The room below the box is y2 itself, since the overlay's bottom is 0.
    case BottomRight: {
        const double right = std::max(p.x, x + 10);
        const double h = single(std::min(y2, (right - x) / a));
        const double w = single(a * h);
        x2 = std::min(right, x + w);
        y = y2 - h;
        break;
    }
    // Aspect-locked middle handles leave the box unchanged and ask for no redraw.
    case LeftMiddle:
    case RightMiddle:
    case TopMiddle:
    case BottomMiddle:
        return false;
    default:
        return true;
    }
    setSides(x, y, x2, y2);
    return true;
}

// Keeps the video's aspect v. The height comes from the pointer's distance to the side that stays
// fixed, the width is v × height, and the moving sides keep at least 10 points from the fixed ones
// where the code limits them. With v ≈ 1.778, BottomRight, y2 = 200 and the pointer at y 110: h =
// 90, w = 160, y = 110 and x2 = x + 160. A video with no height gives v = 0, so widths fall to the
// 10-point minimum. Middle handles do nothing.
bool WaterViewModel::mouseMove(const ViewPoint& p) {
    if (!_enabled)
        return false;
    const double v = _videoSize.height > 0 ? single(_videoSize.width / _videoSize.height) : 0;
    double x = _x, y = _y, x2 = _x2, y2 = _y2;
    switch (_moveTouchPoint) {
    case TopLeft: {
        const double h = single(p.y - y);
        const double w = single(v * h);
        y2 = std::min(_height, y + h);
        x = std::min(x2 - w, x2 - 10);
        break;
    }
    case TopRight: {
        const double h = single(p.y - y);
        const double w = single(v * h);
        y2 = std::max(y + 10, y + h);
        x2 = std::max(x + w, x + 10);
        break;
    }
    case BottomLeft: {
        const double h = single(y2 - p.y);
        const double w = single(v * h);
        y = std::min(y2 - h, y2 - 10);
        x = std::min(x2 - w, x2 - 10);
        break;
    }
    case BottomRight: {
        const double h = single(y2 - p.y);
        const double w = single(v * h);
        y = std::min(y2 - h, y2 - 10);
        x2 = std::max(x + w, x + 10);
        break;
    }
    case Move:
        moveTo(p);
        return true;
    default:
        return true;
    }
    setSides(x, y, x2, y2);
    return true;
}

// The cursor is an open hand if the last press or hover point was inside the box and an arrow
// otherwise. Clearing the handle lets hover change cursors again.
WaterViewModel::PressResult WaterViewModel::release() {
    if (!_enabled)
        return {};
    PressResult result{true, Cursor::Unchanged};
    if (_hasContent)
        result.cursor = _isTouchPointInClipRect ? Cursor::OpenHand : Cursor::Arrow;
    _moveTouchPoint = None;
    return result;
}

// The order is the four corners (bottom-left, top-left, top-right, bottom-right), then the left,
// right, top and bottom middles. The middles are left out for an aspect-locked image, whose middle
// handles are inert. A 30 x 20 box has bands 7.5 and 5, so its squares are 7.5 x 5.
std::vector<ViewRect> WaterViewModel::handleRects() const {
    const double x = _cliprect.x, y = _cliprect.y, w = _cliprect.width, h = _cliprect.height;
    const double x2 = x + w, y2 = y + h;
    // 10 points, and no more than the press zones inside the box, which leave a small box's middle half clear.
    const Bands b = bands();
    const double s = std::min(10.0, b.x), t = b.y; // width, height
    std::vector<ViewRect> rects = {{x, y, s, t}, {x, y2 - t, s, t}, {x2 - s, y2 - t, s, t}, {x2 - s, y, s, t}};
    if (!(_scaleType == 3 && hasImage())) {
        rects.push_back({x, y + h / 2 - t / 2, s, t});
        rects.push_back({x2 - s, y + h / 2 - t / 2, s, t});
        rects.push_back({x + w / 2 - s / 2, y2 - t, s, t});
        rects.push_back({x + w / 2 - s / 2, y, s, t});
    }
    return rects;
}
