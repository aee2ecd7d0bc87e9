/*
 * Builds the crop mode's panel: a read-only description, the turned picture's size, width and
 * height fields, a keep-aspect check button, top and left offset fields, a note line and a reset
 * button. Small helpers make the labels, the one-pixel separators and the number fields that sit
 * on a background picture. The input controls start disabled and the panel starts hidden. The
 * panel holds and places its controls but gives them no actions; the crop editor sets their
 * delegates and mouse-down actions.
 */
#include "CropPanel.h"

#include "ControlFont.h"
#include "LQTextField.h"
#include "LabelField.h"
#include "MOQButton.h"
#include "ResourceBundle.h"
#include "ViewFrame.h"

#include <QTextEdit>

namespace {

// Creates a label with the 13-point system font in black, aligned to its top plus the given
// horizontal alignment. It returns the label so that a caller can keep the ones it rewrites later.
LabelField* label(QWidget* parent, const ViewRect& frame, const QString& text,
                  Qt::Alignment alignment = Qt::AlignLeft) {
    auto* l = new LabelField(parent);
    l->setStringValue(text);
    l->setFont(ControlFont::system(13));
    l->setTextColor(Qt::black);
    l->setAlignment(alignment | Qt::AlignTop);
    ViewFrame::setFrame(l, frame);
    return l;
}

void separator(QWidget* parent, const ViewRect& frame) {
    // The line's pointer is not kept: callers pass a height of 1, so the blank picture draws a
    // thin rule.
    auto* line = new MOQImageView(frame, parent);
    line->setNormalBackGroundImage(ResourceBundle::imageWithfileName("Resources/blankBkg.bmp"));
}

// A number field on the text-field picture, filling its background.
LQTextField* numberField(QWidget* parent, const ViewRect& background) {
    auto* back = new MOQImageView(background, parent);
    back->setNormalBackGroundImage(ResourceBundle::imageWithfileName("Resources/trim_textfield.png"));
    // The field is a child of its background picture at (0, 0), as wide as the picture and 20
    // high, which is the height every caller gives the background.
    auto* field = new LQTextField({0, 0, background.width, 20}, back);
    field->setIntegerValue(0);
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    field->setFont(ControlFont::system(13));
    // No colour of its own: the palette greys its digits while it is disabled (no file), as the other modes' fields.
    field->setStyleSheet("background: transparent;");
    // Starts disabled; the editor's enableEdit turns all four fields on and off with the rest of
    // the window.
    field->setEnabled(false);
    return field;
}

} // namespace

CropPanel::CropPanel(const ViewRect& frame, QWidget* parent) : MOQImageView(frame, parent) {
    // The rows are placed at H minus an offset, so their spacing from the description holds for
    // any panel height.
    const double W = frame.width, H = frame.height;

    descriptionView = new QTextEdit(this);
    descriptionView->setPlainText(ResourceBundle::localizedStringForKey("descripationLabelstringValue"));
    descriptionView->setReadOnly(true);
    descriptionView->setFrameShape(QFrame::NoFrame);
    descriptionView->setFont(ControlFont::system(13));
    descriptionView->setStyleSheet("background: transparent; color: black;");
    descriptionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ViewFrame::setFrame(descriptionView, {5, H - 60, W - 10, 55});
    separator(this, {5, H - 61, W - 10, 1});

    label(this, {5, H - 85, 100, 20}, ResourceBundle::localizedStringForKey("original_ratioLabel_string"));
    // Full width and centred; it shows "0 x 0" until cropReadOut writes the turned picture's size.
    _original_SizeLabel = label(this, {0, H - 105, W, 20}, QString::asprintf("%.f x %.f", 0.0, 0.0), Qt::AlignHCenter);

    label(this, {5, H - 128, W - 10, 20}, ResourceBundle::localizedStringForKey("crop_Area_SizeLabel_string"));
    // With W = 230: fieldWidth is 70, the width field spans 30 to 100, the "x" label 100 to 130
    // and the height field 130 to 200, so the label exactly fills the gap.
    const double fieldWidth = (W - 90) / 2;
    _cropWidthField = numberField(this, {30, H - 157, fieldWidth, 20});
    const ViewRect heightBack{W / 2 + 15, H - 157, fieldWidth, 20};
    label(this, {heightBack.x - 30, heightBack.y, 30, 20}, "x", Qt::AlignHCenter);
    _cropHeightField = numberField(this, heightBack);

    // A check-style button: the selected image shows the tick, and keepAspectAction flips its
    // selection.
    _keepAspectBtn = new MOQButton({5, H - 185, 180, 23}, this);
    _keepAspectBtn->setContentTitle("  " + ResourceBundle::localizedStringForKey("KeepAspectRatiostring"));
    _keepAspectBtn->setContentImagePosition(1);
    _keepAspectBtn->setNormalImage(ResourceBundle::imageWithfileName("Resources/checkNoFiles.png"));
    _keepAspectBtn->setSelectedImage(ResourceBundle::imageWithfileName("Resources/checkFiles.png"));
    _keepAspectBtn->setFont(ControlFont::system(13));
    _keepAspectBtn->setContentColor(Qt::black);
    _keepAspectBtn->setBordered(false);
    _keepAspectBtn->setSelected(false);
    _keepAspectBtn->setEnabled(false);

    separator(this, {5, H - 206, W - 10, 1});
    label(this, {5, H - 236, 180, 20}, ResourceBundle::localizedStringForKey("positionLabelstringValue"));
    label(this, {20, H - 261, 50, 20}, ResourceBundle::localizedStringForKey("topLabelstringValue"));
    label(this, {20, H - 286, 50, 20}, ResourceBundle::localizedStringForKey("leftMarginLabelstringValue"));
    _cropTopField = numberField(this, {70, H - 261, 80, 20});
    _cropLeftField = numberField(this, {70, H - 286, 80, 20});
    // Empty until a typed number shows as another; 48 high and word-wrapped so that two joined
    // notes fit.
    _cropFieldNote = label(this, {5, H - 340, W - 10, 48}, QString());
    _cropFieldNote->setWordWrap(true);
    _cropFieldNote->setFont(ControlFont::system(12));

    // Centred along the edge across from the description, 60 wide.
    _edit_cropCancelBtn = new MOQButton({(W - 60) / 2, 5, 60, 30}, this);
    _edit_cropCancelBtn->setContentTitle(ResourceBundle::localizedStringForKey("ResetBtnTitle"));
    _edit_cropCancelBtn->setFont(ControlFont::system(13));
    _edit_cropCancelBtn->setContentColor(Qt::black);
    _edit_cropCancelBtn->setBordered(true);
    _edit_cropCancelBtn->setCornerRadius(5);
    _edit_cropCancelBtn->setBordColor(QColor(33, 176, 235));
    _edit_cropCancelBtn->setNormalBackgroundImage(ResourceBundle::imageWithfileName("About/btnOK_Normal.bmp"));
    _edit_cropCancelBtn->setOnBackgroundImage(ResourceBundle::imageWithfileName("About/btnOK_On.bmp"));
    _edit_cropCancelBtn->setDownBackgroundImage(ResourceBundle::imageWithfileName("About/btnOK_Down.bmp"));
    _edit_cropCancelBtn->setDisAbleBackgroundImage(ResourceBundle::imageWithfileName("About/btnOK_Disable.bmp"));
    _edit_cropCancelBtn->setEnabled(false);

    // Hidden on creation; initCropView shows it inside the mode's host.
    hide();
}
