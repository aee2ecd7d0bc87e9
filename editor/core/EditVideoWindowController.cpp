/*
 * Builds and runs the video edit window. It lays out a scrolling background view holding a strip
 * of seven editing-mode buttons, a source-file row, a player area, one side panel per mode and an
 * output row with the export controls. windowDidLoad creates these in a fixed order, locks editing
 * and enters the current mode. Mode changes go through enterMode, which calls one action per mode;
 * each action calls switchMode, which shows that mode's panel, selects its button and moves the
 * player's view between the normal host and the music host. changesize recomputes every frame from
 * EditorLayout on resize and full-screen changes, and refitVideo then realigns the crop and
 * watermark overlays to the picture. The remaining methods give the crop, watermark and music
 * editors the source size, aspect, angle and crop rectangle, and pass picture changes on to them.
 */
#include "EditVideoWindowController.h"

#include "ControlFont.h"
#include "CropGeometry.h"
#include "CropRotateEditor.h"
#include "Dispatch.h"
#include "EditExportRun.h"
#include "EffectEditor.h"
#include "HelpClass.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "MOQPosition.h"
#include "MakeLabel.h"
#include "MiddleElidedComboBox.h"
#include "MusicEditor.h"
#include "NSProgressView.h"
#include "OutputFormatBrowser.h"
#include "ResourceBundle.h"
#include "ShellLog.h"
#include "SubtitleEditor.h"
#include "TrimPanel.h"
#include "ViewFrame.h"
#include "WatermarkEditor.h"
#include "WatermarkPanel.h"
#include "WheelPassOn.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

// The design size. Every frame set while building is placed against it, and changesize later lays
// the views out again for the window's real size.
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 780;
// The same colour as the scroll area's style sheet in buildFrame, so the background, the strip and
// the scroller's edges match.
const QColor kBlue(33, 176, 235);

QString localized(const QString& key) {
    return ResourceBundle::localizedStringForKey(key);
}

QImage image(const QString& name) {
    return ResourceBundle::imageWithfileName(name);
}

// The tool strip, in strip order: mode, normal image, title key, the title's right inset.
struct ToolButtonDef {
    // One of the mode values that enterMode and switchMode dispatch on.
    qint64 type;
    // The picture for the normal state. The other state pictures are found by replacing "_Normal"
    // in this path.
    const char* image;
    const char* titleKey;
    // Passed as the last argument of the title's MOQPosition, which offsets each title to suit its
    // own picture.
    float rightInset;
};
// Index i is both the button's place in the strip and its slot in _toolButtons. toolButton and
// switchMode depend on these two arrays keeping the same order.
constexpr std::array<ToolButtonDef, 7> kToolButtons{{
    {ToolItemTypeTrim, "SubFun/btnCut_Normal.bmp", "tool_trimItemTitle", 20},
    {ToolItemTypeCrop, "SubFun/btnCrop_Normal.bmp", "tool_cropItemTitle", 20},
    {ToolItemTypeEffect, "SubFun/btnEffect_Normal.bmp", "tool_effectItemTitle", 20},
    {ToolItemTypeWatermark, "SubFun/btnWaterMark_Normal.bmp", "tool_watermarkItemTitle", 1},
    {ToolItemTypeSubtitle, "SubFun/btnSubtitle_Normal.bmp", "tool_subtitleItemTitle", 8},
    {ToolItemTypeRotate, "SubFun/btnRotation_Normal.bmp", "tool_rotateItemTitle", 25},
    {ToolItemTypeMusic, "SubFun/btnMusic_Normal.bmp", "tool_musicItemTitle", 1},
}};

// A linear search of the seven entries. enterMode uses it to send any value that is not a tool
// mode to the trim mode.
bool isToolType(qint64 type) {
    for (const ToolButtonDef& def : kToolButtons)
        if (def.type == type)
            return true;
    return false;
}

} // namespace

EditVideoWindowController::EditVideoWindowController(QObject* parent) : FeatureWindowController(parent) {}

EditVideoWindowController::EditVideoWindowController(MediaJobFactory& factory, QObject* parent)
    : FeatureWindowController(factory, parent) {}

// The delegates are cleared before the player is taken down, so neither view is left holding a
// delegate while the controller is being destroyed.
EditVideoWindowController::~EditVideoWindowController() {
    if (_progressSlider)
        _progressSlider->setDelegate(nullptr);
    if (_cutProgressView)
        _cutProgressView->setDelegate(nullptr);
    takeDownPlayer();
}

QString EditVideoWindowController::finishedMessageKey() const {
    return QStringLiteral("Editfinishedstring");
}

QString EditVideoWindowController::executableDirectory() {
    return QCoreApplication::applicationDirPath();
}

// ---- Loading the window ----

void EditVideoWindowController::windowDidLoad() {
    // setUpFrame runs first. Everything below uses window().
    setUpFrame();
    // Single-shot and precise. It fires once per arm, and on timeout it moves the slider only if
    // the preview is still playing.
    _sectionEndTimer = new QTimer(this);
    _sectionEndTimer->setSingleShot(true);
    _sectionEndTimer->setTimerType(Qt::PreciseTimer);
    connect(_sectionEndTimer, &QTimer::timeout, this, [this] {
        if (_isPlaying)
            changePlayerSlider();
    });
    // The failure callback may run after this controller is gone. The QPointer turns to null then,
    // and the callback does nothing.
    QPointer<EditVideoWindowController> failedSelf(this);
    jobRunner().failed = [failedSelf](int code) {
        if (failedSelf)
            failedSelf->exportFailed(code);
    };
    QWidget* content = window();
    // The window keeps its minimum where the screen has room for it; on a smaller screen it fits the screen and
    // its content scrolls.
    const ViewSize room = screenRoom();
    // The opening size is the 1000 x 780 design size fitted to the room left on the screen once
    // the window's frame is subtracted.
    const ViewSize opening = EditorLayout::fittedSize({double(kWindowWidth), double(kWindowHeight)}, room);
    content->resize(int(opening.width), int(opening.height));
    // The minimum comes from the default layout input (not collapsed), fitted to the same room.
    // changesize recomputes it later with the collapsed state.
    const ViewSize minimum = EditorLayout::fittedSize(EditorLayout::compute({}).minimumSize, room);
    content->setMinimumSize(int(minimum.width), int(minimum.height));

    // Full volume and neutral picture adjustments are the starting values before any file is
    // loaded.
    _volume = 1.0;
    _brightness = _contrast = _saturation = 0;

    // The frame must come first: the source row, the player area and the strip are all parented to
    // views that it creates.
    buildFrame();
    buildSourceRow();
    buildPlayerArea();

    // The format strip (its category bar and profile row) and the preview's play button.
    _browser = new OutputFormatBrowser(OutputFormatBrowser::Variant::Editor, this, ProfileRoot::forWindow(false), this);
    _browser->loadFunctionList();
    _browser->initTabbarView();
    _browser->initfunctionView();
    _browser->actionFunctionItem(nullptr);
    if (MOQButton* play = playOrpauseBtn())
        play->setToolTip(localized(QStringLiteral("playPauseToolTip")));
    // The tool strip, the panels and the output row are built after the player. enableEdit and
    // changesize then touch all of them, so they come last.
    initPlayer();

    buildToolStrip();
    buildPanels();
    buildOutputRow();
    // Editing starts locked. changesize(None) lays the views out for the opening size and refits
    // the video. enterMode then shows the remembered mode, or trim if that value is not a tool
    // mode.
    enableEdit(false);
    changesize(SizeChange::None);
    enterMode(_toolItemType);
}

void EditVideoWindowController::buildFrame() {
    QWidget* content = window();
    // Everything lies on the background view, which scrolls inside the window when the window is smaller than the
    // layout's minimum.
    _scroller = new QScrollArea(content);
    // With resizing off, the background keeps the size changesize gives it, and scroll bars appear
    // whenever that size is larger than the viewport.
    _scroller->setFrameShape(QFrame::NoFrame);
    _scroller->setWidgetResizable(false);
    _scroller->setStyleSheet(QStringLiteral("QScrollArea { background: rgb(33, 176, 235); }"));
    _scroller->setGeometry(content->rect());
    // Created without a parent. setWidget on the next line hands it to the scroll area, which then
    // owns it.
    _backGroundView = new MOQImageView(ViewRect{0, 0, double(kWindowWidth), double(kWindowHeight)}, nullptr);
    _scroller->setWidget(_backGroundView);
    // The views keep presses to themselves; the wheel scrolls the window wherever nothing under it scrolls.
    WheelPassOn::install(_scroller);
    auto* back = static_cast<MOQImageView*>(_backGroundView);
    back->setBackGroundColor(kBlue);
    back->setBordColor(kBlue);
    back->setCornerRadius(5);
    back->setBorderWidth(2);

    // Frames here count y upward from the bottom, as changesize's use of maxY for the top shows.
    // The white area spans y 236 to 748.
    _contentBackGroundView = new MOQImageView(ViewRect{4, 236, kWindowWidth - 8.0, 512}, _backGroundView);
    _contentBackGroundView->setBackGroundColor(Qt::white);
    _contentBackGroundView->setBordColor(Qt::white);
    _contentBackGroundView->setCornerRadius(5);
    _contentBackGroundView->setBorderWidth(2);

    _contentLeftView = new MOQImageView(ViewRect{8, 240, 240, 421}, _backGroundView);
    _contentLeftView->setBackGroundColor(QColor(245, 245, 245));
    _contentRightView = new MOQImageView(ViewRect{248, 240, kWindowWidth - 252.0, 421}, _backGroundView);
    _contentRightView->setBackGroundColor(Qt::white);

    // The tool strip runs along the top of the white content area, the source row under it.
    _funItemBackView = new MOQImageView(ViewRect{8, kWindowHeight - 90.0, kWindowWidth - 16.0, 54}, _backGroundView);
    _funItemBackView->setBackGroundColor(kBlue);
    _funItemBackView->setCornerRadius(0);
    _funItemBackView->setBorderWidth(0);
    _funItemContentView = new MOQImageView(ViewRect{0, 0, 667, 54}, _funItemBackView);
    // Our tab pictures are white glyphs: the strip stays blue so that they and their white titles can be read.
    _funItemContentView->setBackGroundColor(kBlue);
    _funItemContentView->setCornerRadius(0);
    _funItemContentView->setBorderWidth(0);
}

void EditVideoWindowController::buildToolStrip() {
    // Each button's frame is derived from its index and this height by
    // EditorLayout::toolButtonFrame.
    const double stripHeight = ViewFrame::frame(_funItemContentView).height;
    QPointer<EditVideoWindowController> self(this);
    for (size_t i = 0; i < kToolButtons.size(); ++i) {
        const ToolButtonDef& def = kToolButtons[i];
        auto* button = new MOQButton(EditorLayout::toolButtonFrame(int(i), stripHeight), _funItemContentView);
        const QString normal = QString::fromLatin1(def.image);
        button->setNormalImage(image(normal));
        // For example, "SubFun/btnCut_Normal.bmp" gives "SubFun/btnCut_On.bmp". The selected state
        // reuses the _Down picture.
        button->setOnImage(image(QString(normal).replace("_Normal", "_On")));
        button->setDownImage(image(QString(normal).replace("_Normal", "_Down")));
        button->setDisAbleImage(image(QString(normal).replace("_Normal", "_Disable")));
        button->setSelectedImage(image(QString(normal).replace("_Normal", "_Down")));
        button->setContentColor(Qt::white);
        button->setContentTitle(localized(QString::fromLatin1(def.titleKey)));
        button->setTitlePosition(std::make_shared<MOQPosition>(0, 0, 0, def.rightInset));
        button->setFont(ControlFont::system(12));
        button->setCornerRadius(1);
        button->setBorderWidth(0);
        button->setBordered(false);
        // Every tool button starts disabled. enableEdit turns them on only once a file is loaded
        // and no export is busy.
        button->setEnabled(false);
        const qint64 type = def.type;
        // The press is queued on the main queue. The mode type is captured by value, so each
        // button enters its own mode.
        button->setMouseDownAction([self, type](MOQButton*) {
            Dispatch::main([self, type] {
                if (self)
                    self->enterMode(type);
            });
        });
        _toolButtons[i] = button;
    }
}

void EditVideoWindowController::buildSourceRow() {
    // 780 - 120 = 660, the row just above the left column, whose top is 240 + 421 = 661.
    const double y = kWindowHeight - 120.0;
    _addfileButton = new MOQButton(ViewRect{8, y, 120, 28}, _backGroundView);
    _addfileButton->setBackGroundColor(QColor(90, 216, 238));
    _addfileButton->setContentColor(Qt::white);
    _addfileButton->setNormalBackgroundImage(image("About/btnAddFile_Normal.bmp"));
    _addfileButton->setOnBackgroundImage(image("About/btnAddFile_On.bmp"));
    _addfileButton->setDownBackgroundImage(image("About/btnAddFile_Down.bmp"));
    _addfileButton->setDisAbleBackgroundImage(image("About/btnAddFile_Disable.bmp"));
    _addfileButton->setContentTitle(localized(QStringLiteral("AddFileBtnTitle")));
    _addfileButton->setFont(ControlFont::system(13));
    _addfileButton->setCornerRadius(3);
    _addfileButton->setBorderWidth(2);
    _addfileButton->setBordered(false);
    QPointer<EditVideoWindowController> self(this);
    // The sender is wrapped in a QPointer, so a button deleted before the queued call runs reaches
    // addfileAction as null.
    _addfileButton->setMouseDownAction([self](MOQButton* button) {
        QPointer<MOQButton> sender(button);
        Dispatch::main([self, sender] {
            if (self)
                self->addfileAction(sender);
        });
    });

    // The placeholder text is kept as a property as well as shown, greyed by the style sheet
    // below, as the label's first text.
    _scrLabel = makeLabel(_backGroundView, ViewRect{136, y, 500, 28}, QString(), 12, kBlue.name());
    _scrLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _scrLabel->setProperty("placeholder", localized(QStringLiteral("scrlabelplaceholderString")));
    _scrLabel->setText(localized(QStringLiteral("scrlabelplaceholderString")));
    _scrLabel->setStyleSheet(QStringLiteral("color: rgb(150, 150, 150); background: transparent;"));

    _audioLabel = makeLabel(_backGroundView, ViewRect{kWindowWidth - 300.0, y, 60, 28},
                            localized(QStringLiteral("AudioLabelTitle")));
    _audioLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This same combo box is handed to the music editor in buildPanels.
    _audiochanelPopBtn = new MiddleElidedComboBox(_backGroundView);
    ViewFrame::setFrame(_audiochanelPopBtn, ViewRect{kWindowWidth - 232.0, y + 1, 220, 26});
    _audiochanelPopBtn->setFont(ControlFont::system(12));
    // The chosen track is read when the preview plays and when the export starts.
    connect(_audiochanelPopBtn, &QComboBox::activated, this,
            [](int) { qCInfo(lcShell, "%s", "-[EditVideoWindowController audioChanelPopAction:]"); });
}

void EditVideoWindowController::buildPlayerArea() {
    // The player area sits inside the right column, which starts at x 248, with a 5-point inset.
    _playerBackView = new MOQImageView(ViewRect{253, 240, kWindowWidth - 264.0, 415}, _backGroundView);
    _playerBackView->setBackGroundColor(Qt::white);
    const ViewRect back = ViewFrame::bounds(_playerBackView);
    // The picture starts 80 points up from the bottom, above the bottom bar at y 20 to 56. With
    // the design height of 415 it is 415 - 112 = 303 high.
    _playerView = new MOQImageView(ViewRect{0, 80, back.width, back.height - 112}, _playerBackView);
    _playerView->setBackGroundColor(Qt::black);
    _playerBottomView = new MOQImageView(ViewRect{10, 20, back.width - 20, 36}, _playerBackView);
    const ViewRect bar = ViewFrame::bounds(_playerBottomView);
    // (36 - 26) * 0.5 - 4 = 1, so the 26-point labels sit 1 point above the bar's bottom.
    const double labelY = (bar.height - 26) * 0.5 - 4;
    _currentTimeLabel = makeLabel(_playerBottomView, ViewRect{40, labelY, 80, 26}, QStringLiteral("00:00:00"), 13);
    _currentTimeLabel->setAlignment(Qt::AlignCenter);
    _totalTimeLabel =
        makeLabel(_playerBottomView, ViewRect{bar.width - 80, labelY, 80, 26}, QStringLiteral("00:00:00"), 13);
    _totalTimeLabel->setAlignment(Qt::AlignCenter);
}

// The host is inset by 5 on every side of the left column: 240 x 421 becomes 230 x 411 at (5, 5).
// It starts hidden, and switchMode shows only the current mode's host.
MOQImageView* EditVideoWindowController::makePanelHost() {
    const ViewRect left = ViewFrame::bounds(_contentLeftView);
    auto* host = new MOQImageView(ViewRect{5, 5, left.width - 10, left.height - 10}, _contentLeftView);
    host->setBackGroundColor(QColor(245, 245, 245));
    host->hide();
    return host;
}

void EditVideoWindowController::buildPanels() {
    // In the order the panels are set up: crop, trim, effect, watermark, subtitle, rotate, music.
    _cropView = makePanelHost();
    _crop = new CropRotateEditor(*this, this);
    _crop->initCropView(_cropView);
    _trimView = makePanelHost();
    _trimPanel = new TrimPanel(*this, this);
    _trimPanel->initTrimView(_trimView);
    // The trim panel becomes the range bar's delegate. The destructor clears this link.
    _cutProgressView->setDelegate(_trimPanel);
    QPointer<EditVideoWindowController> self(this);
    // The run starter reports false when the controller is gone, so a run requested after
    // destruction never starts.
    _exportRun = std::make_unique<EditExportRun>(
        [self](std::vector<JobStep> steps, JobRunner::FinishBlock finish) {
            return self && self->startRun(std::move(steps), std::move(finish));
        },
        [self](const QString& key) {
            if (self)
                self->showSimpleAlert(ResourceBundle::localizedStringForKey(key), 2);
        });
    _kxfxView = makePanelHost();
    _effects = new EffectEditor(*this, this);
    _effects->initEffectView(_kxfxView);
    // The watermark editor builds its own panel inside the left column. waterView hands that panel
    // to switchMode and changesize.
    _watermarks = new WatermarkEditor(*this, this);
    _watermarks->initWaterView(_contentLeftView);
    _captionView = makePanelHost();
    _subtitles = new SubtitleEditor(*this, this);
    _subtitles->initSubtitleView(_captionView);
    _adjustView = makePanelHost();
    // The rotate mode's panel is built by the crop editor, which handles both cropping and
    // rotation.
    _crop->initAdjustView(_adjustView);
    // The music hosts must exist before the music editor is initialised with them.
    initMusicHosts();
    _music = new MusicEditor(*this, this);
    _music->initMusicView(_musicContentView, _musicRightPlayerView, _musicRightBottomView, _toolMusicNofileView,
                          _audiochanelPopBtn);
    // Music starts with its preview hidden and its editing off. addmusicAction and enableEdit turn
    // editing on when a file and a music list exist.
    _music->hiddenMusicViewPlay(true);
    _music->enableMusicEdit(false);
}

void EditVideoWindowController::initMusicHosts() {
    // The music panel lies beside the left column; its right column takes the player's place in the music mode.
    const ViewRect left = ViewFrame::frame(_contentLeftView);
    // x 13 is the left column's x of 8 plus the same 5-point inset that makePanelHost uses.
    _musicContentView = new MOQImageView(ViewRect{13, left.y + 5, left.width - 10, left.height - 10}, _backGroundView);
    _musicContentView->setBackGroundColor(QColor(245, 245, 245));
    _musicContentView->hide();
    // It copies the player area's frame, so in the music mode it stands exactly where the hidden
    // player area was.
    _musicRightView = new MOQImageView(ViewFrame::frame(_playerBackView), _backGroundView);
    _musicRightView->setBackGroundColor(QColor(245, 245, 245));
    _musicRightView->hide();
    const ViewRect right = ViewFrame::bounds(_musicRightView);
    _musicRightPlayerView = new MOQImageView(ViewRect{14, 90, right.width - 26, right.height - 90}, _musicRightView);
    _musicRightPlayerView->setBackGroundColor(Qt::black);
    _musicRightBottomView = new MOQImageView(ViewRect{0, 0, right.width, 91}, _musicRightView);
    // It covers the whole right music view and starts hidden.
    _toolMusicNofileView = new MOQImageView(ViewRect{0, 0, right.width, right.height}, _musicRightView);
    _toolMusicNofileView->hide();
}

void EditVideoWindowController::buildOutputRow() {
    QWidget* back = _backGroundView;
    _outputPathPopUpBtn = installOutputPopUp(back, ViewRect{130, 14, 220, 26});
    // Beside the pop-up: shows the output folder in the file manager at once.
    _scrFolderBtn = new MOQButton(ViewRect{356, 15, 24, 24}, back);
    _scrFolderBtn->setNormalImage(image("SubFun/btnBrowse_Down.png"));
    _scrFolderBtn->setBordered(false);
    _scrFolderBtn->setToolTip(localized(QStringLiteral("OpenfileTitle")));
    QPointer<EditVideoWindowController> folderSelf(this);
    // Unlike the other buttons, this action runs at once instead of being queued on the main
    // queue.
    _scrFolderBtn->setMouseDownAction([folderSelf](MOQButton*) {
        if (folderSelf)
            folderSelf->openScrFolderAction();
    });
    _exprogressLabel = makeLabel(back, ViewRect{388, 14, 80, 26}, localized(QStringLiteral("progressLabelStringValue")),
                                 13, QStringLiteral("white"));
    // Width 1000 - 158 - 470 = 372, so the bar ends at x 842, 8 points before the Start button at
    // x 850.
    _exportProgressView = new NSProgressView(ViewRect{470, 23, kWindowWidth - 158.0 - 470, 8}, back);
    _startExportBtn = new MOQButton(ViewRect{kWindowWidth - 150.0, 6, 140, 40}, back);
    _startExportBtn->setNormalBackgroundImage(image("SubFun/btnStart_Normal.bmp"));
    _startExportBtn->setOnBackgroundImage(image("SubFun/btnStart_On.bmp"));
    _startExportBtn->setDownBackgroundImage(image("SubFun/btnStart_Down.bmp"));
    _startExportBtn->setSelectedBackgroundImage(image("SubFun/btnStart_Down.bmp"));
    _startExportBtn->setDisAbleBackgroundImage(image("SubFun/btnStart_Disable.bmp"));
    _startExportBtn->setFont(ControlFont::system(18));
    _startExportBtn->setContentColor(Qt::white);
    _startExportBtn->setBordered(false);
    _startExportBtn->setContentTitle(localized(QStringLiteral("StartExportTitle")));
    QPointer<EditVideoWindowController> self(this);
    _startExportBtn->setMouseDownAction([self](MOQButton* button) {
        QPointer<MOQButton> sender(button);
        Dispatch::main([self, sender] {
            if (self)
                self->startExportAction(sender);
        });
    });
}

void EditVideoWindowController::openScrFolderAction() {
    qCInfo(lcShell, "%s", "-[EditVideoWindowController openScrFolderAction:]");
    revealOutputFolder();
}

// ---- Modes ----

MOQButton* EditVideoWindowController::toolButton(qint64 type) const {
    // Relies on kToolButtons and _toolButtons sharing indices. Any value that is not a tool mode
    // gives null.
    for (size_t i = 0; i < kToolButtons.size(); ++i)
        if (kToolButtons[i].type == type)
            return _toolButtons[i];
    return nullptr;
}

QWidget* EditVideoWindowController::waterView() const {
    return _watermarks ? static_cast<QWidget*>(_watermarks->waterView()) : nullptr;
}

// Each mode maps to the panel hosted in the left column. The rotate mode uses the crop editor's
// adjust view, and the music mode uses the panel beside the column.
QWidget* EditVideoWindowController::panelForMode(qint64 type) const {
    switch (type) {
    case ToolItemTypeTrim:
        return _trimView;
    case ToolItemTypeRotate:
        return _adjustView;
    case ToolItemTypeCrop:
        return _cropView;
    case ToolItemTypeEffect:
        return _kxfxView;
    case ToolItemTypeWatermark:
        return waterView();
    case ToolItemTypeSubtitle:
        return _captionView;
    case ToolItemTypeMusic:
        return _musicContentView;
    default:
        return nullptr;
    }
}

void EditVideoWindowController::enterMode(qint64 type) {
    // Each branch passes its own strip button, and each action calls switchMode with its mode.
    switch (isToolType(type) ? type : ToolItemTypeTrim) {
    case ToolItemTypeRotate:
        rotateAction(toolButton(ToolItemTypeRotate));
        break;
    case ToolItemTypeCrop:
        cropAction(toolButton(ToolItemTypeCrop));
        break;
    case ToolItemTypeEffect:
        effectAction(toolButton(ToolItemTypeEffect));
        break;
    case ToolItemTypeWatermark:
        watermarkAction(toolButton(ToolItemTypeWatermark));
        break;
    case ToolItemTypeSubtitle:
        subtitleAction(toolButton(ToolItemTypeSubtitle));
        break;
    case ToolItemTypeMusic:
        addmusicAction(toolButton(ToolItemTypeMusic));
        break;
    default:
        cutAction(toolButton(ToolItemTypeTrim));
        break;
    }
}

void EditVideoWindowController::switchMode(qint64 type) {
    _toolItemType = type;
    // Only a move into or out of the music mode re-hosts the player and relays the window. For
    // example, crop to effect moves nothing, while effect to music moves the picture into the
    // music column.
    const bool toMusic = type == ToolItemTypeMusic && _oldToolItemType != ToolItemTypeMusic;
    const bool fromMusic = type != ToolItemTypeMusic && _oldToolItemType == ToolItemTypeMusic;
    if (toMusic || fromMusic) {
        movePlayerView();
        changesize(SizeChange::None);
    }
    // Updated only after the comparison above, so the next call compares against this mode.
    _oldToolItemType = type;

    QWidget* shown = panelForMode(type);
    // The trim panel's own view is toggled as well as its host.
    if (_trimPanel && _trimPanel->trimView())
        _trimPanel->trimView()->setVisible(type == ToolItemTypeTrim);
    // Every panel is hidden except the current one. A null panel, such as the watermark panel
    // before its editor exists, is skipped.
    for (qint64 mode : {ToolItemTypeTrim, ToolItemTypeRotate, ToolItemTypeCrop, ToolItemTypeEffect,
                        ToolItemTypeWatermark, ToolItemTypeSubtitle, ToolItemTypeMusic})
        if (QWidget* panel = panelForMode(mode))
            panel->setVisible(panel == shown);
    _musicRightView->setVisible(type == ToolItemTypeMusic);
    if (_watermarks && _watermarks->watermarkView())
        _watermarks->watermarkView()->setVisible(type == ToolItemTypeWatermark);
    if (_crop)
        _crop->hideOverlay(); // the crop mode shows it again
    // Exactly one strip button, the current mode's, ends up selected.
    for (size_t i = 0; i < kToolButtons.size(); ++i)
        _toolButtons[i]->setSelected(kToolButtons[i].type == type);

    // Trim shows the range bar and hides the slider and play button. Music hides the whole player
    // area but keeps the play button shown.
    if (type == ToolItemTypeMusic) {
        _playerBackView->hide();
    } else {
        _playerBackView->show();
        const bool trim = type == ToolItemTypeTrim;
        _progressSlider->setVisible(!trim);
        _cutProgressView->setVisible(trim);
        if (MOQButton* play = playOrpauseBtn())
            play->setVisible(!trim);
    }
    if (type == ToolItemTypeMusic)
        if (MOQButton* play = playOrpauseBtn())
            play->show();
}

void EditVideoWindowController::movePlayerView() {
    // Does nothing until the player has a view.
    if (!_lqPlayer || !_lqPlayer->view())
        return;
    QWidget* host = _toolItemType == ToolItemTypeMusic ? static_cast<QWidget*>(_musicRightPlayerView)
                                                       : static_cast<QWidget*>(_playerView);
    QWidget* view = _lqPlayer->view();
    // setParent hides a widget in Qt, so the view must be shown again after it is moved and
    // framed.
    view->setParent(host);
    _lqPlayer->setFrame(ViewFrame::bounds(host));
    ViewFrame::setFrame(view, ViewFrame::bounds(host));
    view->show();
}

void EditVideoWindowController::cutAction(MOQButton*) {
    switchMode(ToolItemTypeTrim);
    qCInfo(lcShell, "%s", "-[EditVideoWindowController cutAction:]");
}

void EditVideoWindowController::rotateAction(MOQButton*) {
    switchMode(ToolItemTypeRotate);
    // Leaving the crop for the rotation fixes the crop the box shows.
    _crop->commitCropFromOverlay();
    // While paused, the shown frame is not redrawn by playback, so the watermarks and the picture
    // are refreshed by hand.
    if (!_isPlaying) {
        if (_watermarks)
            _watermarks->refreshPlayerWaterMark(false);
        if (_lqPlayer)
            _lqPlayer->Refresh();
    }
}

void EditVideoWindowController::cropAction(MOQButton*) {
    switchMode(ToolItemTypeCrop);
    qCInfo(lcShell, "%s", "-[EditVideoWindowController cropAction:]");
    // Shows the crop values when entering the crop mode. switchMode has just hidden the overlay.
    _crop->cropReadOut();
}

void EditVideoWindowController::effectAction(MOQButton*) {
    switchMode(ToolItemTypeEffect);
    qCInfo(lcShell, "%s", "-[EditVideoWindowController effectAction:]");
}

void EditVideoWindowController::watermarkAction(MOQButton*) {
    switchMode(ToolItemTypeWatermark);
    qCInfo(lcShell, "%s", "-[EditVideoWindowController watermarkAction:]");
    if (_watermarks && _watermarks->watermarkView()) {
        LQWaterView* overlay = _watermarks->watermarkView();
        // The overlay goes onto the player view the first time it has no parent, so it moves with
        // the picture.
        if (!overlay->parentWidget() && _lqPlayer && _lqPlayer->view())
            overlay->setParent(_lqPlayer->view());
        overlay->show();
        overlay->raise();
        // The crop made in the crop mode is drawn over the picture here.
        _watermarks->showCropOutline();
    }
}

void EditVideoWindowController::subtitleAction(MOQButton*) {
    switchMode(ToolItemTypeSubtitle);
    qCInfo(lcShell, "%s", "-[EditVideoWindowController subtitleAction:]");
}

void EditVideoWindowController::addmusicAction(MOQButton*) {
    switchMode(ToolItemTypeMusic);
    // Music editing is turned on only with a loaded file, no running export and at least one music
    // entry.
    if (_music && _fileData && !isRunning())
        _music->enableMusicEdit(!_music->musicList().empty());
    qCInfo(lcShell, "%s", "-[EditVideoWindowController addmusicAction:]");
    // While an export runs the controls stay locked, whatever the mode.
    enableEdit(!isRunning());
}

// ---- Enabling the controls ----

void EditVideoWindowController::enableEdit(bool enabled) {
    // Nothing that changes the file or the edit may be used while an export works on them.
    const bool busy = isRunning() || _exportStarting;
    // For example, enabled true during an export gives false here, so every edit control below is
    // turned off.
    const bool e = enabled && !busy;
    if (_watermarks) {
        // In this order: the child views' switch turns the add and delete buttons on with any player.
        _watermarks->enableWaterChildView(e && !_watermarks->waterMarkList().isEmpty());
        _watermarks->waterEnAbeld(e);
    }
    _progressSlider->setDisable(!e);
    _cutProgressView->setDisable(!e);
    if (_trimPanel)
        _trimPanel->enableEdit(e);
    if (MOQButton* play = playOrpauseBtn())
        play->setEnabled(e);
    _audiochanelPopBtn->setEnabled(e);
    if (_crop)
        _crop->enableEdit(e);
    if (_music) {
        _music->enableEdit(e);
        _music->enableMusicEdit(e && !_music->musicList().empty());
    }
    if (_effects)
        _effects->enableEdit(e);
    if (_subtitles)
        _subtitles->enableEdit(e);
    // The add-file button depends only on whether an export is busy, not on the enabled argument.
    _addfileButton->setEnabled(!busy);
    for (MOQButton* button : _toolButtons)
        button->setEnabled(_fileData != nullptr && !busy);
    // Start can be pressed when idle (without a file it says why); while an export runs it is the Cancel and stays
    // as the run left it, and after a cancel it waits for the stopped job's worker to return.
    if (!busy)
        _startExportBtn->setEnabled(!jobRunner().isBusy());
    if (_fileData) {
        // The trim fields and the bar show the range again (a stop of 0 is the whole file).
        _trimPanel->setCutTimeRange(cutTimeRange_start(), cutTimeRange_stop());
        const double d = duration();
        if (d > 0)
            _cutProgressView->setLowerValueUpperValue(float((cutTimeRange_start() / 1e6) / d),
                                                      float((cutTimeRange_stop() / 1e6) / d));
        // Both knobs and the time show where the preview stands: an export leaves the picture where it was.
        const double now = currentTime();
        // A duration of zero puts both knobs at the start instead of dividing by zero.
        const float p = d > 0 ? float(now / d) : 0.0f;
        _progressSlider->setProgress(p);
        _cutProgressView->setProgress(p);
        _currentTimeLabel->setText(HelpClass::returnTimeToStr(float(now)));
    }
}

// ---- Layout ----

void EditVideoWindowController::changesize(SizeChange reason) {
    QWidget* w = window();
    if (reason == SizeChange::DidExitFullScreen)
        return; // the resize that follows lays the window out
    // The function row counts as collapsed while the browser's show-function button is selected.
    // This changes both the minimum and the layout.
    const bool collapsed = _browser && _browser->showFunctionBtn() && _browser->showFunctionBtn()->selected();
    const ViewRect window = ViewFrame::frame(w);
    EditorLayout::Input minimumInput;
    minimumInput.collapsed = collapsed;
    // The minimum is computed for the collapsed state alone, independent of the current window
    // size.
    const ViewSize minimum = EditorLayout::compute(minimumInput).minimumSize;
    const ViewSize fitted = EditorLayout::fittedSize(minimum, screenRoom());
    w->setMinimumSize(int(fitted.width), int(fitted.height));
    // Laid out for the window's size, or for the minimum inside the scrolling window.
    const ViewSize laidOut =
        EditorLayout::contentSize(window.size(), minimum, _scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const ViewRect frame{0, 0, laidOut.width, laidOut.height};
    // The scroller always fills the window. The background inside it takes the laid-out size and
    // scrolls if it is larger.
    _scroller->setGeometry(0, 0, int(window.width), int(window.height));
    _backGroundView->resize(int(frame.width), int(frame.height));
    EditorLayout::Input input;
    input.width = frame.width;
    input.height = frame.height;
    input.collapsed = collapsed;
    input.enteringFullScreen = reason == SizeChange::DidEnterFullScreen;
    input.backGroundWidth = frame.width;
    const EditorLayout::Frames f = EditorLayout::compute(input);

    ViewFrame::setFrame(_contentBackGroundView, f.contentBackGroundView);
    ViewFrame::setFrame(_contentLeftView, f.contentLeftView);
    ViewFrame::setFrame(_contentRightView, f.contentRightView);
    ViewFrame::setFrame(_musicRightView, f.musicRightView);
    ViewFrame::setFrame(_playerBackView, f.playerBackView);
    ViewFrame::setFrame(_playerView, f.playerView);
    ViewFrame::setFrame(_playerBottomView, f.playerBottomView);
    ViewFrame::setFrame(_musicRightPlayerView, f.musicRightPlayerView);
    ViewFrame::setFrame(_musicRightBottomView, f.musicRightBottomView);
    ViewFrame::setFrame(_toolMusicNofileView, f.toolMusicNofileView);
    for (QWidget* panel :
         {static_cast<QWidget*>(_trimView), static_cast<QWidget*>(_cropView), static_cast<QWidget*>(_adjustView),
          static_cast<QWidget*>(_kxfxView), waterView(), static_cast<QWidget*>(_captionView)})
        if (panel)
            ViewFrame::setFrame(panel, EditorLayout::toolPanelFrame(ViewFrame::frame(panel), f.contentLeftView));
    ViewFrame::setFrame(_musicContentView,
                        EditorLayout::musicPanelFrame(ViewFrame::frame(_musicContentView), f.contentLeftView));
    // The player view follows whichever host the current mode uses, the music column or the normal
    // player view.
    if (_lqPlayer && _lqPlayer->view()) {
        const ViewRect host =
            ViewFrame::bounds(_toolItemType == ToolItemTypeMusic ? static_cast<QWidget*>(_musicRightPlayerView)
                                                                 : static_cast<QWidget*>(_playerView));
        _lqPlayer->setFrame(host);
        ViewFrame::setFrame(_lqPlayer->view(), host);
    }
    _progressSlider->setFrame(f.progressSlider);
    _cutProgressView->setFrame(f.cutProgressView);
    if (MOQButton* play = playOrpauseBtn())
        ViewFrame::setFrame(play, f.playOrpauseBtn);
    ViewFrame::setFrame(_currentTimeLabel, f.currentTimeLabel);
    ViewFrame::setFrame(_totalTimeLabel, f.totalTimeLabel);
    if (_browser && _browser->tabbarView()) {
        ViewFrame::setFrame(_browser->tabbarView(), f.tabbarView);
        ViewFrame::setFrame(_browser->tabbarbackView(), f.tabbarbackView);
        ViewFrame::setFrame(_browser->showFunctionBtn(), f.showFunctionBtn);
        if (_browser->functionView())
            ViewFrame::setFrame(_browser->functionView(), f.functionView);
        if (_browser->functionItemScrollview())
            ViewFrame::setFrame(_browser->functionItemScrollview(), f.functionItemScrollview);
        ViewFrame::setFrame(_browser->left_move_item_Btn(), f.leftMoveItemBtn);
        ViewFrame::setFrame(_browser->right_move_item_Btn(), f.rightMoveItemBtn);
        for (QWidget* view : {static_cast<QWidget*>(_browser->functionView()),
                              static_cast<QWidget*>(_browser->functionItemScrollview()),
                              static_cast<QWidget*>(_browser->left_move_item_Btn()),
                              static_cast<QWidget*>(_browser->right_move_item_Btn())})
            if (view)
                view->setVisible(!f.functionRowHidden);
    }
    if (_exportProgressView) {
        _exportProgressView->setFrame(
            EditorLayout::exportProgressFrame(ViewFrame::frame(_exportProgressView), frame.width));
        // Kept 150 points from the right edge, matching the x of 850 that buildOutputRow uses at
        // the design width of 1000.
        ViewFrame::setFrame(_startExportBtn, ViewRect{frame.width - 150, 6, 140, 40});
    }
    // The strip and the source row hang from the top of the content area.
    const double top = f.contentBackGroundView.maxY();
    // With the design layout the top is 748, so the strip spans 690 to 744, 4 points under the
    // content area's top edge.
    ViewFrame::setFrame(_funItemBackView, ViewRect{8, top - 58, frame.width - 16, 54});
    // The file row fills the space between the left column and the tool strip without reaching into the strip.
    const double rowY = f.contentLeftView.maxY() + 1;
    ViewFrame::setFrame(_addfileButton, ViewRect{8, rowY, 120, 28});
    ViewFrame::setFrame(_scrLabel, ViewRect{136, rowY, frame.width - 460, 28});
    ViewFrame::setFrame(_audioLabel, ViewRect{frame.width - 300, rowY, 60, 28});
    ViewFrame::setFrame(_audiochanelPopBtn, ViewRect{frame.width - 232, rowY + 1, 220, 26});

    // The video is refitted only after these changes, once the player's host has its new size.
    if (reason == SizeChange::None || reason == SizeChange::Resize || reason == SizeChange::DidEnterFullScreen)
        refitVideo();
}

ViewSize EditVideoWindowController::screenRoom() const {
    // window() is not const, hence the cast.
    QWidget* w = const_cast<EditVideoWindowController*>(this)->window();
    // Falls back to the primary screen before the window is on a screen. With no screen at all,
    // the room is an empty size.
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize area = screen->availableGeometry().size();
    // The window manager's title bar and borders: as measured once the window has a frame, else a title bar's
    // usual height.
    QSize frame = w->frameGeometry().size() - w->geometry().size();
    if (frame.height() <= 0)
        frame = QSize(0, 32);
    return {double(area.width() - frame.width()), double(area.height() - frame.height())};
}

ViewRect EditVideoWindowController::videoRect() const {
    // The player's own view is used when it exists, otherwise the black host view.
    QWidget* host = _lqPlayer && _lqPlayer->view() ? _lqPlayer->view() : static_cast<QWidget*>(_playerView);
    // The overlays lie on the picture as the player shows it, at its display aspect.
    return WatermarkEditor::videoRectInside(
        CropGeometry::shownSize(_videoSize, cropPixelAspect(), cropSourceAngle() + playerRotateAngle()),
        ViewFrame::bounds(host));
}

void EditVideoWindowController::refitVideo() {
    // The crop box keeps its place on the picture, and the export keeps the crop it shows.
    if (_crop)
        _crop->refitVideo();
    // With no file the size is empty, and the overlays are framed against nothing.
    _videoSize = _fileData && _crop ? _crop->videoSize() : ViewSize{};
    if (_watermarks && _watermarks->watermarkView()) {
        _watermarks->setOverlayFrame(videoRect(), _videoSize);
        _watermarks->refreshPlayerWaterMark(false);
    }
}

bool EditVideoWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Resize and state changes are acted on only once the window is loaded and the slider and
    // export bar exist, because changesize uses them.
    if (isWindowLoaded() && watched == window() && _progressSlider && _exportProgressView) {
        if (event->type() == QEvent::Resize) {
            changesize(SizeChange::Resize);
        } else if (event->type() == QEvent::WindowStateChange) {
            auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool was = change->oldState() & Qt::WindowFullScreen;
            const bool is = window()->windowState() & Qt::WindowFullScreen;
            // Entering full screen lays out at once. Leaving it is handled by the resize that
            // follows, as changesize returns early for that reason.
            if (is && !was)
                changesize(SizeChange::DidEnterFullScreen);
            else if (was && !is)
                changesize(SizeChange::DidExitFullScreen);
        }
    }
    // The event always continues to the base filter, which lets it through or stops it.
    return FeatureWindowController::eventFilter(watched, event);
}

// ---- Hosts ----

MOQButton* EditVideoWindowController::playOrpauseBtn() const {
    return _browser ? _browser->playOrpauseBtn() : nullptr;
}

ClipList EditVideoWindowController::outputClips() {
    // The edit window exports at most one clip, the loaded file.
    return _fileData ? ClipList{_fileData} : ClipList{};
}

int EditVideoWindowController::playerRotateAngle() const {
    return _crop ? _crop->playerRotateAngle() : 0;
}

ViewSize EditVideoWindowController::cropSourceSize() const {
    if (!_fileData)
        return {};
    const FileData& source = *_fileData->sourceData();
    // The source's size turned by its stored angle, with no extra rotation added.
    return EditorLayout::videoSize(source.width(), source.height(), source.angle(), 0);
}

double EditVideoWindowController::cropPixelAspect() const {
    if (!_fileData)
        return 1.0;
    const FileData& source = *_fileData->sourceData();
    // The probe's display aspect is the stored frame's, before any rotation.
    if (source.aspect() > 0 && source.width() > 0 && source.height() > 0)
        return source.aspect() * source.height() / source.width();
    return 1.0;
}

int EditVideoWindowController::cropSourceAngle() const {
    return _fileData ? _fileData->sourceData()->angle() : 0;
}

void EditVideoWindowController::cropPictureChanged(PictureChange change, const ViewRect& rect, const ViewSize& size) {
    // Stored first, so videoRect and the overlays below use the new picture size.
    _videoSize = size;
    // A turn drops the subtitle, whose position is measured on the picture.
    if (_subtitles && (change == PictureChange::Rotation || change == PictureChange::RotationReset))
        _subtitles->clearForRotation();
    if (!_watermarks)
        return;
    if (change == PictureChange::RotationReset)
        _watermarks->emptyList();
    if (LQWaterView* overlay = _watermarks->watermarkView()) {
        _watermarks->setOverlayFrame(rect, size);
        // The overlay's image and text are cleared before the refresh redraws the list on the new
        // frame.
        overlay->setWaterMark(QImage());
        overlay->setWaterMarkString(QString());
    }
    // The watermarks are measured on the picture: lay them again on the new one.
    _watermarks->refreshPlayerWaterMark(false);
}

QWidget* EditVideoWindowController::watermarkPlayerView() const {
    return _lqPlayer ? _lqPlayer->view() : nullptr;
}

void EditVideoWindowController::watermarkAlert(const QString& key) {
    showSimpleAlert(localized(key), 2);
}

ViewRect EditVideoWindowController::watermarkCropRect() const {
    // An empty rectangle means no crop, either with no file or when the crop has no margins.
    if (!_crop || !_fileData)
        return {};
    const RECT m = _crop->convertCropSize();
    if (!CropGeometry::hasMargins(m))
        return {};
    const ViewSize picture = _crop->videoSize();
    // The rectangle is in picture coordinates with y counted from the bottom. For example, a 1920
    // x 1080 picture with margins of 100 left, 20 right, 50 top and 30 bottom gives {100, 30,
    // 1800, 1000}.
    return {double(m.left), double(m.bottom), picture.width - m.left - m.right, picture.height - m.top - m.bottom};
}

QWidget* EditVideoWindowController::watermarkWindow() const {
    // window() is not const, hence the cast.
    return const_cast<EditVideoWindowController*>(this)->window();
}

QWidget* EditVideoWindowController::playerBottomView() {
    return _playerBottomView;
}
