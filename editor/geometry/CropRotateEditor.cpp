/*
 * Keeps the crop, rotation and mirrors for the preview and the export. It holds a user angle and
 * two flip flags that are sent to the player, the crop as a rectangle in picture pixels
 * (_editVideoClipRect), its even margins (_convertCropSize), and an overlay (LQUICliper) on the
 * player's view. Every box the overlay reports goes through takeBox, which turns it into pixels,
 * then margins, then field texts, so the fields always show what the export cuts. Typed numbers go
 * the other way: CropGeometry gives a new rectangle and box, the overlay takes the box, and its
 * own box is read back through takeBox. Rotations and resets recompute _videoSize, tell the host
 * through cropPictureChanged, put the overlay back over the whole picture and clear the crop.
 */
#include "CropRotateEditor.h"

#include "AdjustPanel.h"
#include "CropPanel.h"
#include "CropRotateHost.h"
#include "LQMoviePlayer.h"
#include "LQTextField.h"
#include "LQUICliper.h"
#include "LabelField.h"
#include "Later.h"
#include "MOQButton.h"
#include "ResourceBundle.h"
#include "ViewFrame.h"

#include <QLoggingCategory>

namespace {
const QLoggingCategory& cropLog() {
    // A function-local static, so the category is built on first use.
    static const QLoggingCategory category("clipwright.crop");
    return category;
}

// A panel fills its mode's host, which the window shows and hides with the mode.
ViewRect panelFrame(QWidget* host) {
    return ViewFrame::bounds(host);
}
} // namespace

CropRotateEditor::CropRotateEditor(CropRotateHost& host, QObject* parent) : QObject(parent), _host(host) {}

CropRotateEditor::~CropRotateEditor() {
    // The overlay lives in the player's view; it goes with the panel group.
    delete _cliper.data();
}

CropPanel* CropRotateEditor::cropView() const {
    return _cropView;
}

AdjustPanel* CropRotateEditor::adjustView() const {
    return _adjustView;
}

LQUICliper* CropRotateEditor::cliper() const {
    return _cliper;
}

// ----- set-up -----

void CropRotateEditor::initCropView(QWidget* host) {
    _cropView = new CropPanel(panelFrame(host), host);
    _cropView->show();
    // All four fields report to this editor; controlTextShouldEndEditing tells them apart by
    // pointer.
    for (LQTextField* field :
         {_cropView->_cropWidthField, _cropView->_cropHeightField, _cropView->_cropTopField, _cropView->_cropLeftField})
        field->setDelegate(this);
    _cropView->_keepAspectBtn->setMouseDownAction(later(this, &CropRotateEditor::keepAspectAction));
    _cropView->_edit_cropCancelBtn->setMouseDownAction(later(this, &CropRotateEditor::resetCropAction));
}

void CropRotateEditor::initAdjustView(QWidget* host) {
    _adjustView = new AdjustPanel(panelFrame(host), host);
    _adjustView->show();
    _adjustView->_left_ratioBtn->setMouseDownAction(later(this, &CropRotateEditor::rotateLeftAction));
    _adjustView->_right_ratioBtn->setMouseDownAction(later(this, &CropRotateEditor::rotateRightAction));
    _adjustView->_horizontal_mirrorBtn->setMouseDownAction(later(this, &CropRotateEditor::mirrorLeftRightAction));
    _adjustView->_vertical_mirrorBtn->setMouseDownAction(later(this, &CropRotateEditor::mirrorTopBottomAction));
    // This button calls resetRotateTouchUp directly, and that goes through later itself, so all
    // five buttons reach their action through later.
    _adjustView->_resetRotateBtn->setMouseDownAction([this](MOQButton*) { resetRotateTouchUp(); });
}

void CropRotateEditor::enableEdit(bool enabled) {
    // Each panel is checked on its own, because either may be built without the other.
    if (_cropView) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 _cropView->_edit_cropCancelBtn, _cropView->_cropWidthField, _cropView->_cropHeightField,
                 _cropView->_cropTopField, _cropView->_cropLeftField, _cropView->_keepAspectBtn})
            control->setEnabled(enabled);
    }
    if (_adjustView) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 _adjustView->_left_ratioBtn, _adjustView->_right_ratioBtn, _adjustView->_vertical_mirrorBtn,
                 _adjustView->_horizontal_mirrorBtn, _adjustView->_resetRotateBtn})
            control->setEnabled(enabled);
    }
}

// ----- geometry state -----

ViewSize CropRotateEditor::sourceSize() const {
    return _host.cropSourceSize();
}

ViewRect CropRotateEditor::videoRect() const {
    QWidget* playerView = _host.cropPlayerView();
    const ViewRect bounds = playerView ? ViewFrame::bounds(playerView) : ViewRect{};
    if (!_host.cropPlayer())
        return bounds;
    // Example: a 1920 x 1080 picture with square pixels in player bounds of 800 x 600 gives a
    // centred 800 x 450 rectangle. The angle is the stream's own plus the user's, so a quarter
    // turn stretches the height.
    return CropGeometry::videoRectInside(
        CropGeometry::shownSize(_videoSize, _host.cropPixelAspect(), _host.cropSourceAngle() + _playerRotateAngle),
        bounds);
}

// Only stores the values; applyToPlayer sends them to the player, and _videoSize follows at the
// next initPlayerCliper.
void CropRotateEditor::setRotationState(int angle, int hFlip, int vFlip) {
    _playerRotateAngle = angle;
    _hFlip = hFlip;
    _vFlip = vFlip;
}

void CropRotateEditor::applyToPlayer(LQMoviePlayer& player) const {
    player.SetRotateAngle(_playerRotateAngle);
    player.SetHFlip(_hFlip);
    player.SetVFlip(_vFlip);
}

void CropRotateEditor::clearCrop() {
    _editVideoClipRect = wholePicture();
    // No margin on a picture of an even size; an odd size loses its last column or row, as the fields say.
    _convertCropSize = CropGeometry::evenMargins(_editVideoClipRect, _videoSize);
}

void CropRotateEditor::showFields(const ViewRect& clipRect) {
    if (!_cropView)
        return;
    // The texts come from the rectangle's even margins, not from the rectangle itself, so a box
    // 547.3 pixels wide shows as 548.
    const CropGeometry::Fields f = CropGeometry::fields(CropGeometry::evenMargins(clipRect, _videoSize), _videoSize);
    _cropView->_cropWidthField->setStringValue(f.width);
    _cropView->_cropHeightField->setStringValue(f.height);
    _cropView->_cropLeftField->setStringValue(f.left);
    _cropView->_cropTopField->setStringValue(f.top);
}

void CropRotateEditor::showWholePictureFields() {
    if (!_cropView)
        return;
    // The whole picture: margins 0, and the fields show its size with the top field counted from its height.
    showFields(wholePicture());
    // A null field counts as Kept, so this clears every tooltip and the note.
    sayWhyFieldMoved(nullptr, 0);
}

void CropRotateEditor::takeBox(const ViewRect& box) {
    if (!_cliper)
        return;
    // The notes are cleared first; controlTextShouldEndEditing writes its own notes after calling
    // this.
    sayWhyFieldMoved(nullptr, 0);
    _editVideoClipRect = CropGeometry::clipRectFromBox(box, _cliper->oFrame().size(), _videoSize);
    qCDebug(cropLog, "v_x: %f v_y: %f v_w: %f v_h: %f", _editVideoClipRect.x, _editVideoClipRect.y,
            _editVideoClipRect.width, _editVideoClipRect.height);
    _convertCropSize = CropGeometry::evenMargins(_editVideoClipRect, _videoSize);
    showFields(_editVideoClipRect);
}

void CropRotateEditor::resetOverlay(const ViewRect& rect, bool frame) {
    if (!_cliper)
        return;
    if (frame)
        _cliper->setFrameRect(rect);
    // Does not touch _editVideoClipRect; each caller clears the crop itself so the rectangle
    // matches the whole-picture box.
    _cliper->setClipRect(CropGeometry::boxFromClipRect(wholePicture(), _videoSize, rect.size()));
}

void CropRotateEditor::refreshIfPaused() {
    if (LQMoviePlayer* player = _host.cropPlayer(); player && !_host.cropPreviewPlaying())
        player->Refresh();
}

// sourceAngle is read from the host at the time of the call, while the other values are the
// editor's own.
CropRotateSettings CropRotateEditor::exportSettings() const {
    CropRotateSettings s;
    s.rotateAngle = _playerRotateAngle;
    s.hFlip = _hFlip;
    s.vFlip = _vFlip;
    s.clipRect = _editVideoClipRect;
    s.convertCropSize = _convertCropSize;
    s.sourceAngle = _host.cropSourceAngle();
    s.pictureSize = _videoSize;
    return s;
}

// ----- the overlay per file, the modes and the layout -----

void CropRotateEditor::initPlayerCliper() {
    const ViewSize source = sourceSize();
    // Without a source size the previous overlay and crop stay as they are.
    if (source.width <= 0 || source.height <= 0)
        return;
    // Uses the stored user angle, so a rotation set by setRotationState before this call shapes
    // the picture.
    _videoSize = CropGeometry::videoSizeFor(source, _playerRotateAngle);
    const ViewRect rect = videoRect();
    qCDebug(cropLog, "videoRect: %lf %lf %lf %lf", rect.x, rect.y, rect.width, rect.height);
    clearCrop();
    // The fields start over the whole picture with the overlay, Top and Left included.
    showWholePictureFields();
    // Any earlier overlay is deleted before the new one is made on the player's view; the new one
    // inherits the mode's visibility from _overlayShown.
    delete _cliper.data();
    _cliper = new LQUICliper(rect, _host.cropPlayerView());
    _cliper->setVideoSize(_videoSize);
    _cliper->setFrameRect(rect);
    _cliper->setDelegate(this);
    // false, because the frame was set just above.
    resetOverlay(rect, false);
    _cliper->setVisible(_overlayShown);
}

void CropRotateEditor::cropReadOut() {
    _overlayShown = true;
    if (_cliper) {
        _cliper->show();
        // Raised so the overlay draws above the player view's other children.
        _cliper->raise();
    }
    if (!_cropView)
        return;
    // The turned size: a 1920 x 1080 source at 90 degrees reads "1080 x 1920".
    const ViewSize source = CropGeometry::videoSizeFor(sourceSize(), _playerRotateAngle);
    _cropView->_original_SizeLabel->setStringValue(
        QString::asprintf("%d x %d", static_cast<int>(source.width), static_cast<int>(source.height)));
    showFields(_editVideoClipRect);
}

void CropRotateEditor::hideOverlay() {
    _overlayShown = false;
    if (_cliper)
        _cliper->hide();
}

void CropRotateEditor::commitCropFromOverlay() {
    if (_cliper)
        _cliper->setClipRect(_cliper->getclipRectFrame());
    showFields(_editVideoClipRect);
    if (_cliper)
        takeBox(_cliper->getclipRectFrame());
}

void CropRotateEditor::refitVideo() {
    const ViewSize source = sourceSize();
    if (source.width <= 0 || source.height <= 0)
        return;
    _videoSize = CropGeometry::videoSizeFor(source, _playerRotateAngle);
    if (!_cliper)
        return;
    const ViewRect rect = videoRect();
    // The box stays on the same part of the picture: the crop the user set survives the resize.
    const ViewRect box = CropGeometry::boxFromClipRect(_editVideoClipRect, _videoSize, rect.size());
    _cliper->setFrameRect(rect);
    _cliper->setVideoSize(_videoSize);
    _cliper->setClipRect(box);
    takeBox(_cliper->getclipRectFrame());
}

// ----- the crop panel -----

void CropRotateEditor::actionMovedForLQUICliperBlock(LQUICliper* overlay, const ViewRect& box) {
    // Reports from any overlay other than the current one, such as one replaced for an earlier
    // file, are ignored.
    if (overlay != _cliper)
        return;
    takeBox(box);
}

void CropRotateEditor::actionMoveEndForLQUICliperBlock(LQUICliper* overlay, const ViewRect& f) {
    if (overlay != _cliper)
        return;
    const ViewSize frame = _cliper->oFrame().size();
    // This report gives the box as fractions of the overlay's frame. In an 800 x 450 frame, (0.25,
    // 0, 0.5, 1) becomes (200, 0, 400, 450).
    takeBox({f.x * frame.width, f.y * frame.height, f.width * frame.width, f.height * frame.height});
}

bool CropRotateEditor::controlTextShouldEndEditing(LQTextField* field) {
    if (!_cropView)
        return true;
    // Without an overlay the frame is empty; the fields are then shown from the rectangle
    // directly.
    const ViewSize frame = _cliper ? _cliper->oFrame().size() : ViewSize{};
    CropGeometry::Typed typed;
    // The typed number is read before takeBox rewrites the field's text.
    const int typedValue = static_cast<int>(field->integerValue());
    if (field == _cropView->_cropWidthField || field == _cropView->_cropHeightField) {
        // Width and height are typed together: both fields are read, whichever one was edited.
        typed = CropGeometry::typedSize(_editVideoClipRect, _videoSize, frame,
                                        static_cast<double>(_cropView->_cropWidthField->integerValue()),
                                        static_cast<double>(_cropView->_cropHeightField->integerValue()));
    } else if (field == _cropView->_cropLeftField) {
        typed =
            CropGeometry::typedLeft(_editVideoClipRect, _videoSize, frame, static_cast<double>(field->integerValue()));
    } else if (field == _cropView->_cropTopField) {
        typed =
            CropGeometry::typedTop(_editVideoClipRect, _videoSize, frame, static_cast<double>(field->integerValue()));
    } else {
        return true;
    }
    const bool sizeTyped = field == _cropView->_cropWidthField || field == _cropView->_cropHeightField;
    // The margins are captured before the rectangle changes so that sayWhyMarginMoved can compare
    // against them.
    const int topBefore = static_cast<int>(_cropView->_cropTopField->integerValue());
    const int leftBefore = static_cast<int>(_cropView->_cropLeftField->integerValue());
    const double bottomBefore = _editVideoClipRect.y;
    _editVideoClipRect = typed.clipRect;
    if (_cliper) {
        // What the overlay shows, within its limits, is what the export crops.
        _cliper->setClipRect(typed.box);
        takeBox(_cliper->getclipRectFrame());
    } else {
        showFields(_editVideoClipRect);
    }
    sayWhyFieldMoved(field, typedValue);
    if (sizeTyped)
        sayWhyMarginMoved(topBefore, leftBefore, bottomBefore);
    // Always true: a number that doesn't fit is changed to one that does, never refused.
    return true;
}

void CropRotateEditor::sayWhyMarginMoved(int topBefore, int leftBefore, double bottomBefore) {
    // A typed size keeps the crop's lower-left corner (within the picture): a margin it moves says so, as a typed
    // margin that moves does.
    LQTextField* top = _cropView->_cropTopField;
    LQTextField* left = _cropView->_cropLeftField;
    QString note;
    // Only one margin gets a note, and the top is checked first. If the crop's bottom stayed where
    // it was, the top moved because the height changed; otherwise the crop was moved to stay
    // inside the picture.
    if (top->integerValue() != topBefore) {
        const QString key = _editVideoClipRect.y == bottomBefore ? QStringLiteral("cropTopKeepsBottomNote")
                                                                 : QStringLiteral("cropTopKeptInsideNote");
        note = ResourceBundle::localizedStringForKey(key).arg(topBefore).arg(top->integerValue());
        top->setToolTip(note);
    } else if (left->integerValue() != leftBefore) {
        note = ResourceBundle::localizedStringForKey(QStringLiteral("cropLeftKeptInsideNote"))
                   .arg(leftBefore)
                   .arg(left->integerValue());
        left->setToolTip(note);
    }
    if (note.isEmpty())
        return;
    const QString before = _cropView->_cropFieldNote->text();
    // Added after the typed field's own note, joined by a space.
    _cropView->_cropFieldNote->setStringValue(before.isEmpty() ? note : before + QLatin1Char(' ') + note);
}

void CropRotateEditor::sayWhyFieldMoved(LQTextField* field, int typed) {
    if (!_cropView)
        return;
    for (LQTextField* f :
         {_cropView->_cropWidthField, _cropView->_cropHeightField, _cropView->_cropLeftField, _cropView->_cropTopField})
        f->setToolTip(QString());
    // Examples: 547 typed as a width that shows 548 is MadeEven; 3000 typed into a 1920-wide
    // picture that shows 1920 is KeptInside.
    const CropGeometry::FieldChange change =
        field ? CropGeometry::fieldChange(typed, static_cast<int>(field->integerValue()))
              : CropGeometry::FieldChange::Kept;
    QString note;
    if (change != CropGeometry::FieldChange::Kept) {
        const QString key = change == CropGeometry::FieldChange::MadeEven ? QStringLiteral("cropFieldMadeEvenNote")
                                                                          : QStringLiteral("cropFieldKeptInsideNote");
        note = ResourceBundle::localizedStringForKey(key).arg(typed).arg(field->integerValue());
        field->setToolTip(note);
    }
    _cropView->_cropFieldNote->setStringValue(note);
}

void CropRotateEditor::keepAspectAction() {
    if (!_cropView)
        return;
    MOQButton* box = _cropView->_keepAspectBtn;
    // The selection flips first, so the branches below read the new state.
    box->setSelected(!box->selected());
    if (!_cliper)
        return;
    if (!box->selected()) {
        _cliper->setCropType(1);
        return;
    }
    // Turning keep-aspect on while the overlay is in another crop type clears the crop, tells the
    // host, and puts the box over the whole picture before the type changes.
    if (_cliper->crop_Type() != LQUICliperModel::KeepAspect) {
        const ViewRect rect = videoRect();
        qCDebug(cropLog, "videoRect: %lf %lf %lf %lf", rect.x, rect.y, rect.width, rect.height);
        _cliper->setFrameRect(rect);
        clearCrop();
        _cliper->setVideoSize(_videoSize);
        _host.cropPictureChanged(CropRotateHost::PictureChange::KeepAspect, rect, _videoSize);
        resetOverlay(rect, false);
        showWholePictureFields();
    }
    _cliper->setCropType(LQUICliperModel::KeepAspect);
}

void CropRotateEditor::resetCropAction() {
    if (_cropView)
        _cropView->_edit_cropCancelBtn->setSelected(false);
    // The rotation and both mirrors go back to none, in the player and in what the export reads.
    _playerRotateAngle = 0;
    _hFlip = 0;
    _vFlip = 0;
    if (LQMoviePlayer* player = _host.cropPlayer())
        applyToPlayer(*player);
    const ViewSize source = sourceSize();
    if (source.width > 0 && source.height > 0) {
        // The angle is now 0, so the picture is the source's size without swapping.
        _videoSize = source;
        const ViewRect rect = videoRect();
        qCDebug(cropLog, "videoRect: %lf %lf %lf %lf", rect.x, rect.y, rect.width, rect.height);
        clearCrop();
        if (_cliper) {
            _cliper->setFrameRect(rect);
            _cliper->setVideoSize(_videoSize);
        }
        _host.cropPictureChanged(CropRotateHost::PictureChange::CropReset, rect, _videoSize);
        resetOverlay(rect, false);
        showWholePictureFields();
    }
    refreshIfPaused();
}

// ----- the rotate panel -----

void CropRotateEditor::rotate(int angle, MOQButton* button) {
    if (button)
        button->setSelected(false);
    // The player gets the angle straight away; without a source size only Top and Left are set
    // back to "0".
    _playerRotateAngle = angle;
    if (LQMoviePlayer* player = _host.cropPlayer())
        player->SetRotateAngle(_playerRotateAngle);
    const ViewSize source = sourceSize();
    if (source.width > 0 && source.height > 0) {
        _videoSize = CropGeometry::videoSizeFor(source, _playerRotateAngle);
        const ViewRect rect = videoRect();
        // The overlay learns the new size before the host is told; with frame set to true its
        // frame also takes the new rectangle, since a quarter turn changes the rectangle's shape.
        if (_cliper)
            _cliper->setVideoSize(_videoSize);
        _host.cropPictureChanged(CropRotateHost::PictureChange::Rotation, rect, _videoSize);
        if (_cliper) {
            resetOverlay(rect, true);
            _cliper->setCropType(1);
        }
        // Any rotation drops the crop and the fields show the whole turned picture.
        clearCrop();
        showWholePictureFields();
    } else if (_cropView) {
        _cropView->_cropTopField->setStringValue("0");
        _cropView->_cropLeftField->setStringValue("0");
    }
    refreshIfPaused();
}

void CropRotateEditor::rotateRightAction() {
    // rotatedRight steps 0 or 360 to 90, 90 to 180, 180 to 270 and 270 to 0.
    rotate(CropGeometry::rotatedRight(_playerRotateAngle), _adjustView ? _adjustView->_right_ratioBtn : nullptr);
}

void CropRotateEditor::rotateLeftAction() {
    rotate(CropGeometry::rotatedLeft(_playerRotateAngle), _adjustView ? _adjustView->_left_ratioBtn : nullptr);
}

void CropRotateEditor::mirrorLeftRightAction() {
    if (_adjustView)
        _adjustView->_horizontal_mirrorBtn->setSelected(false);
    // The mirrors act on the picture before the rotation: on its side, left-right is the source's top-bottom.
    LQMoviePlayer* player = _host.cropPlayer();
    if (_playerRotateAngle == 90 || _playerRotateAngle == 270) {
        _vFlip = _vFlip == 0 ? 1 : 0;
        if (player)
            player->SetVFlip(_vFlip);
    } else {
        _hFlip = _hFlip == 0 ? 1 : 0;
        if (player)
            player->SetHFlip(_hFlip);
    }
    // The overlay's box stays where it is over the mirrored picture, and so does the crop.
    if (_cliper)
        takeBox(_cliper->getclipRectFrame());
    refreshIfPaused();
}

void CropRotateEditor::mirrorTopBottomAction() {
    if (_adjustView)
        _adjustView->_vertical_mirrorBtn->setSelected(false);
    LQMoviePlayer* player = _host.cropPlayer();
    // As with left-right: on its side, the picture's top-bottom is the source's left-right.
    if (_playerRotateAngle == 90 || _playerRotateAngle == 270) {
        _hFlip = _hFlip == 0 ? 1 : 0;
        if (player)
            player->SetHFlip(_hFlip);
    } else {
        _vFlip = _vFlip == 0 ? 1 : 0;
        if (player)
            player->SetVFlip(_vFlip);
    }
    refreshIfPaused();
}

void CropRotateEditor::resetRotateTouchUp() {
    // The reset itself runs through later, as the other buttons' actions do.
    later(this, [this] { resetRotate(); });
}

void CropRotateEditor::resetRotate() {
    _playerRotateAngle = 0;
    if (_adjustView)
        _adjustView->_horizontal_mirrorBtn->setSelected(false);
    _vFlip = 0;
    _hFlip = 0;
    LQMoviePlayer* player = _host.cropPlayer();
    // The player gets both flips and the angle as 0, matching the stored state.
    if (player) {
        player->SetVFlip(0);
        player->SetHFlip(0);
        player->SetRotateAngle(0);
    }
    const ViewSize source = sourceSize();
    if (source.width > 0 && source.height > 0) {
        _videoSize = source;
        const ViewRect rect = videoRect();
        if (_cliper)
            _cliper->setVideoSize(_videoSize);
        // The host hears RotationReset, and the overlay takes the unturned picture's rectangle
        // before the crop is cleared.
        _host.cropPictureChanged(CropRotateHost::PictureChange::RotationReset, rect, _videoSize);
        if (_cliper) {
            resetOverlay(rect, true);
            _cliper->setCropType(1);
        }
        clearCrop();
    }
    refreshIfPaused();
}
