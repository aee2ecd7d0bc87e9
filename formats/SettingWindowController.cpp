/*
 * The settings dialog builds a video panel (only for a video profile) and an audio panel, each
 * with four pop-ups, plus custom width, height and bit-rate fields beside the frame-size and video
 * bit-rate rows. setViewChildes remembers the stored values, reads each parameter's options from
 * the current profile file and fills the menus from the stored titles. Every pick or typed value
 * is written at once to the user-defaults store under the owner's keys and reported through a
 * callback with its change bit. OK keeps those writes; Cancel puts back the values remembered at
 * opening and reports each changed bit again so the owner re-reads them.
 */
#include "SettingWindowController.h"

#include "FormatsLog.h"
#include "LQTextField.h"
#include "MOQImageView.h"
#include "Modal.h"
#include "OutputCustomValues.h"
#include "ProfileReader.h"
#include "ProfileRoot.h"
#include "ProfileValueParser.h"
#include "ResourceBundle.h"
#include "SettingChangeMask.h"
#include "UserDefaults.h"
#include "ViewFrame.h"
#include "WindowKeys.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <utility>

namespace {

// The first non-empty option between the braces, trimmed; none when there is none.
std::optional<QString> firstOption(const QString& value) {
    // Example: for `x{"", "a" , b}` the text inside is `"", "a" , b`; the first option is empty
    // once its quotes are removed, so ` "a" ` is taken and gives `a`.
    const int open = value.indexOf(QLatin1Char('{'));
    if (open < 0)
        return std::nullopt;
    // The closing brace is searched only after the opening one; when it is missing, mid with -1
    // takes everything after the brace.
    const int close = value.indexOf(QLatin1Char('}'), open + 1);
    const QString inside = value.mid(open + 1, close < 0 ? -1 : close - open - 1);
    for (const QString& option : inside.split(QLatin1Char(','))) {
        QString title = option;
        title.remove(QLatin1Char('"'));
        title = title.trimmed();
        if (!title.isEmpty())
            return title;
    }
    return std::nullopt;
}

// Geometry in the window's coordinates with y counted from the bottom, as rowY does: the video
// panel at 256 sits above the audio panel at 56, and their captions are placed at 432 and 232.
constexpr double kPanelHeight = 178;
constexpr double kPanelX = 22;
constexpr double kVideoPanelY = 256;
constexpr double kAudioPanelY = 56;
constexpr double kPopUpX = 112;
constexpr double kPopUpWidth = 170;
constexpr double kRowHeight = 20;

// Rows of a panel from the bottom: 24, 60.67, 97.33 and 134 (the step is computed in single precision).
double rowY(int k) {
    // The float step, widened only after the multiplication, gives exactly the row positions
    // listed above; computing in double would change their last digits.
    const float step = (178.0f - 80.0f - 48.0f) / 3.0f + 20.0f;
    return 24.0 + static_cast<double>(static_cast<float>(k) * step);
}

// The row of each parameter inside its panel: codec at the top, bit rate at the bottom.
int rowOf(OutputProfile::Parameter parameter) {
    // Within a panel the parameters run codec, frame size or channels, rate, bit rate, so p % 4 is
    // the position and 3 - it the row: a codec (0 or 4) gets row 3 (y 134) and a bit rate (3 or 7)
    // row 0 (y 24).
    return 3 - (parameter % 4);
}

OutputSelection::Title titleOf(OutputProfile::Parameter parameter) {
    // Title has ExtName at 0 and then the eight parameters in the same order, so one is added:
    // parameter 0 (video codec) becomes VideoCodec, 1 becomes Resolution.
    return static_cast<OutputSelection::Title>(parameter + 1);
}

QString localized(const char* key) {
    return ResourceBundle::localizedStringForKey(QString::fromLatin1(key));
}

QLabel* makeLabel(QWidget* parent, const QString& text, int pixelSize, Qt::Alignment alignment, const ViewRect& frame) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize); // the sizes are in points, which are Qt's logical pixels
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    ViewFrame::setFrame(label, frame);
    return label;
}

QString integerText(qint64 value) {
    // Plain decimal with no digit grouping; the value is narrowed to int before formatting.
    return QString::asprintf("%d", static_cast<int>(value));
}

} // namespace

SettingWindowController::SettingWindowController() = default;

SettingWindowController::~SettingWindowController() {
    qCDebug(lcFormats, "%s", "-[SettingWindowController dealloc]");
}

// The dialog edits the same keys OutputSelection reads, chosen by whether it serves the joiner or
// the editor.
QString SettingWindowController::ownerKey(OutputProfile::Parameter parameter) const {
    return OutputSelection::storedKey(_joinner ? OutputSelection::Family::Joiner : OutputSelection::Family::Editor,
                                      titleOf(parameter));
}

QWidget* SettingWindowController::loadWindow() {
    QWidget* window = WindowController::loadWindow();
    // Every widget is parented to this view, which fills the window with no margins.
    _customView = new QWidget(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_customView);
    return window;
}

void SettingWindowController::windowDidLoad() {
    window()->setWindowTitle(localized(_joinner ? "Joinner_settingsTitle" : "Edit_settingsTitle"));
    makeLabel(_customView, localized("VideoLabelTitle"), 13, Qt::AlignLeft, {30, 432, 100, 20});
    makeLabel(_customView, localized("AudioLabelTitle"), 13, Qt::AlignLeft, {30, 232, 100, 20});

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The width is chosen from the stored keys because the pop-ups are not filled yet; either key
    // holding the custom title widens the dialog so the custom fields fit.
    const bool customSize = defaults.stringForKey(ownerKey(OutputProfile::FrameSize)) == OutputSelection::kCustomTitle;
    const bool customRate =
        defaults.stringForKey(ownerKey(OutputProfile::VideoBitRate)) == OutputSelection::kCustomTitle;
    const int width = customSize || customRate ? kWideWidth : kNarrowWidth;
    // Without a video panel the four video pop-ups and the custom fields stay null; fillMenus
    // skips null pop-ups, showsCustom reports false for them and showRounding returns early.
    if (isVideoProfile())
        buildPanel(true, width);
    buildPanel(false, width);

    _defaultBtn = new QPushButton(localized("DefaultBtnTitle"), _customView);
    ViewFrame::setFrame(_defaultBtn, {20, 20, 80, 23});
    connect(_defaultBtn, &QPushButton::clicked, this, [this] { actiondefaultBtn(); });
    _cancelBtn = new QPushButton(localized("CancelBtn"), _customView);
    connect(_cancelBtn, &QPushButton::clicked, this, [this] { cancelAction(); });
    _okBtn = new QPushButton(localized("OKBtnTitle"), _customView);
    _okBtn->setDefault(true);
    connect(_okBtn, &QPushButton::clicked, this, [this] { okAction(); });
    // Hidden until showRounding finds a typed size that sanitizing changed.
    _roundingNote = new QLabel(_customView);
    QFont font = _roundingNote->font();
    font.setPixelSize(11);
    _roundingNote->setFont(font);
    _roundingNote->setAlignment(Qt::AlignCenter);
    _roundingNote->setVisible(false);
    placeButtons(width);
    // The window's keys trigger the same OK and Cancel actions as the buttons.
    WindowKeys::answerWith(
        window(), [this] { okAction(); }, [this] { cancelAction(); });
}

void SettingWindowController::placeButtons(double width) {
    // OK and Cancel are placed from the right edge, and the note spans the gap between Default
    // (which ends at 100) and Cancel: at width 360 it runs from 104 and is 64 wide.
    ViewFrame::setFrame(_okBtn, {width - 100, 20, 80, 23});
    ViewFrame::setFrame(_cancelBtn, {width - 188, 20, 80, 23});
    ViewFrame::setFrame(_roundingNote, {104, 20, width - 296, 23});
}

// The eight parameter keys come first, then the custom width, height and bit rate;
// rememberStoredValues and cancelAction pair values with keys by index, so both must use this same
// order.
QStringList SettingWindowController::ownedKeys() const {
    QStringList keys;
    for (int p = 0; p < OutputProfile::ParameterCount; ++p)
        keys << ownerKey(static_cast<OutputProfile::Parameter>(p));
    keys << OutputCustomValues::kWidthKey << OutputCustomValues::kHeightKey << OutputCustomValues::kBitRateKey;
    return keys;
}

void SettingWindowController::rememberStoredValues() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    _storedAtOpening.clear();
    for (const QString& key : ownedKeys())
        _storedAtOpening << (defaults.hasKey(key) ? std::optional<QString>(defaults.stringForKey(key)) : std::nullopt);
    // The changed bits count only from this opening.
    _changedBits = 0;
}

void SettingWindowController::okAction() {
    // Every choice has already been stored by chooseItem or customValueChange, so OK only closes.
    close();
}

void SettingWindowController::cancelAction() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QStringList keys = ownedKeys();
    // Both sizes bound the loop: if nothing was remembered, nothing is restored.
    for (qsizetype i = 0; i < keys.size() && i < _storedAtOpening.size(); ++i) {
        if (_storedAtOpening.at(i))
            defaults.setString(*_storedAtOpening.at(i), keys.at(i));
        else
            defaults.removeObjectForKey(keys.at(i));
    }
    // The owner followed every change; it reads the parameters it followed once more.
    const int changed = std::exchange(_changedBits, 0);
    // Each changed bit from the video codec to the audio bit rate is reported on its own, in
    // order, after all keys are restored, so the owner reads the values as they were at opening.
    for (int bit = SettingChangeVideoCodec; bit <= SettingChangeAudioBitRate; bit <<= 1)
        if ((changed & bit) != 0 && _selectSettingCallbackBlock)
            _selectSettingCallbackBlock(bit);
    close();
}

void SettingWindowController::showRounding() {
    if (_roundingNote == nullptr || _customWidth == nullptr)
        return;
    // The note appears only when custom size is shown, both typed numbers are positive, and
    // sanitizing changed at least one of them; it then shows the sanitized width and height.
    const qint64 typedWidth = OutputCustomValues::fieldNumber(_customWidth->text());
    const qint64 typedHeight = OutputCustomValues::fieldNumber(_customHeight->text());
    const int width = OutputCustomValues::sanitizeFrameDimension(typedWidth);
    const int height = OutputCustomValues::sanitizeFrameDimension(typedHeight);
    const bool rounded = showsCustom(OutputProfile::FrameSize) && typedWidth > 0 && typedHeight > 0 &&
                         (width != typedWidth || height != typedHeight);
    _roundingNote->setText(
        rounded
            ? ResourceBundle::localizedStringForKey(QStringLiteral("CustomSizeRoundedString")).arg(width).arg(height)
            : QString());
    _roundingNote->setVisible(rounded);
}

void SettingWindowController::buildPanel(bool video, int width) {
    auto* panel = new MOQImageView(_customView);
    panel->setBackGroundColor(QColor(255, 255, 255, 48));
    panel->setBordColor(QColor(128, 128, 128));
    panel->setBorderWidth(1);
    panel->setCornerRadius(3);
    // The panel leaves a margin of kPanelX on each side: at width 360 it is 316 wide.
    ViewFrame::setFrame(panel, {kPanelX, video ? kVideoPanelY : kAudioPanelY, width - 2 * kPanelX, kPanelHeight});
    (video ? _videoBackView : _audioBackView) = panel;

    // Indexed by parameter number; both codec rows share one caption.
    static const std::array<const char*, 8> captions = {
        "CodecLabelTitle", "ResolutionLabel",         "Frame_RateLabelTitle",        "Bit_RateLabelTitle",
        "CodecLabelTitle", "audio_ChannelLabelTitle", "audio_Sample_RateLabelTitle", "audio_Bit_RateLabelTitle"};
    const int first = video ? OutputProfile::VideoCodec : OutputProfile::AudioCodec;
    for (int p = first; p < first + 4; ++p) {
        const auto parameter = static_cast<OutputProfile::Parameter>(p);
        const double y = rowY(rowOf(parameter));
        auto* popUp = new QComboBox(panel);
        ViewFrame::setFrame(popUp, {kPopUpX, y, kPopUpWidth, kRowHeight});
        // activated is emitted only for a user's pick, so filling or selecting items in code never
        // stores or reports a choice.
        connect(popUp, &QComboBox::activated, this, [this, parameter](int index) { chooseItem(parameter, index); });
        _popUps[p] = popUp;
        makeLabel(panel, localized(captions.at(p)), 12, Qt::AlignHCenter, {10, y, 100, kRowHeight});
    }
    if (video)
        buildCustomFields(panel, rowY(rowOf(OutputProfile::FrameSize)), rowY(rowOf(OutputProfile::VideoBitRate)));
}

void SettingWindowController::buildCustomFields(MOQImageView* panel, double frameSizeY, double bitRateY) {
    const auto makeField = [&](int tag, const ViewRect& frame) {
        auto* field = new LQTextField(panel);
        field->setEnabled(true);
        field->setProperty("tag", tag);
        field->setAlignment(Qt::AlignCenter);
        QFont font = field->font();
        font.setPixelSize(12);
        field->setFont(font);
        // Digits only: the custom values are whole pixels and kbit/s.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,%1}").arg(OutputCustomValues::kMaxFieldDigits)), field));
        ViewFrame::setFrame(field, frame);
        connect(field, &QLineEdit::textChanged, this, [this, field] { customValueChange(field); });
        return field;
    };
    // Width and height share the frame-size row with a star between them; the bit-rate field sits
    // alone on the bit-rate row.
    _customWidth = makeField(2000, {290, frameSizeY, 60, kRowHeight});
    _sp = makeLabel(panel, QStringLiteral("*"), 18, Qt::AlignHCenter, {350, frameSizeY, 15, kRowHeight});
    _customHeight = makeField(3000, {365, frameSizeY, 60, kRowHeight});
    _customVideoBit = makeField(4000, {290, bitRateY, 60, kRowHeight});

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const bool customSize = defaults.stringForKey(ownerKey(OutputProfile::FrameSize)) == OutputSelection::kCustomTitle;
    const bool customRate =
        defaults.stringForKey(ownerKey(OutputProfile::VideoBitRate)) == OutputSelection::kCustomTitle;
    // Filling the fields from the store must not report a change: the observation starts afterwards.
    const QSignalBlocker blockWidth(_customWidth);
    const QSignalBlocker blockHeight(_customHeight);
    const QSignalBlocker blockRate(_customVideoBit);
    // A field is filled only when its key holds the custom title and a stored value exists;
    // otherwise it stays empty.
    if (customSize) {
        if (defaults.hasKey(OutputCustomValues::kWidthKey))
            _customWidth->setText(integerText(OutputCustomValues::width()));
        if (defaults.hasKey(OutputCustomValues::kHeightKey))
            _customHeight->setText(integerText(OutputCustomValues::height()));
    }
    if (customRate && defaults.hasKey(OutputCustomValues::kBitRateKey))
        _customVideoBit->setText(integerText(OutputCustomValues::bitRate()));
    _customWidth->setVisible(customSize);
    _sp->setVisible(customSize);
    _customHeight->setVisible(customSize);
    _customVideoBit->setVisible(customRate);
}

bool SettingWindowController::windowShouldClose() {
    // Ends the modal session and always lets the window close.
    Modal::stopModal();
    return true;
}

QString SettingWindowController::profilePathOrFallback() const {
    if (!_pfPath.isEmpty())
        return _pfPath;
    // A profile outside the resources resolves to no path: the window's default profile stands in for it.
    return ProfileRoot::forWindow(_joinner).defaultProfilePath();
}

bool SettingWindowController::isKeepOriginalProfile() const {
    const QString path = profilePathOrFallback();
    if (path.isEmpty())
        return false;
    // The complete base name drops only the last suffix: a file `Keep.x.prof` is compared as
    // `Keep.x`.
    return ProfileRoot::keepOriginalNames().contains(QFileInfo(path).completeBaseName());
}

QByteArray SettingWindowController::readOptions() {
    QByteArray text;
    ProfileReader::readFile(profilePathOrFallback(), &text);
    for (int p = 0; p < OutputProfile::ParameterCount; ++p) {
        const auto parameter = static_cast<OutputProfile::Parameter>(p);
        const QString value = QString::fromUtf8(
            ProfileReader::valueInText(text, QByteArrayLiteral("Parameter"), OutputProfile::profileKey(parameter)));
        // A value whose options cannot be parsed gives the parameter an empty option list.
        _options[p] = ProfileValueParser::optionsWithoutBlanks(value).value_or(QStringList());
    }
    return text;
}

void SettingWindowController::displayViewChildes() {
    setViewChildes();
}

void SettingWindowController::setViewChildes() {
    window();
    rememberStoredValues();
    readOptions();
    const bool keepOriginal = isKeepOriginalProfile();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (int p = 0; p < OutputProfile::ParameterCount; ++p) {
        const auto parameter = static_cast<OutputProfile::Parameter>(p);
        // Titles are reset at every opening; a keep-original profile leaves all of them none, so
        // the menus show no stored choice.
        _titles[p] = std::nullopt;
        if (keepOriginal || !defaults.hasKey(ownerKey(parameter)))
            continue;
        const QString stored = defaults.stringForKey(ownerKey(parameter));
        // Video titles are used exactly as stored; audio titles pass through trimBlanks first.
        _titles[p] = OutputProfile::isVideoParameter(parameter) ? stored : ProfileValueParser::trimBlanks(stored);
    }
    fillMenus(SettingMenuRules::Moment::Opening);
    // Filling the menus does not touch the custom bit-rate field, so when the bit rate is custom
    // it is refreshed from the store, with signals blocked so the refresh is not reported as a
    // change.
    if (_customVideoBit != nullptr && _titles[OutputProfile::VideoBitRate] == OutputSelection::kCustomTitle) {
        const QSignalBlocker block(_customVideoBit);
        _customVideoBit->setText(integerText(OutputCustomValues::bitRate()));
    }
}

void SettingWindowController::fillMenus(SettingMenuRules::Moment moment) {
    SettingMenuRules::MenuContext context;
    context.joinner = _joinner;
    context.keepOriginalProfile = isKeepOriginalProfile();
    context.moment = moment;
    // The first keep-original name serves as the title of the keep-original choice, here and in
    // chooseItem.
    context.keepOriginalTitle = ProfileRoot::keepOriginalNames().first();
    for (int p = 0; p < OutputProfile::ParameterCount; ++p) {
        QComboBox* popUp = _popUps[p];
        if (popUp == nullptr)
            continue;
        const auto parameter = static_cast<OutputProfile::Parameter>(p);
        const QStringList items = SettingMenuRules::menuItems(parameter, _options[p], context);
        popUp->clear();
        popUp->addItems(items);
        // setCurrentIndex does not emit activated, so refilling never reports a choice.
        popUp->setCurrentIndex(SettingMenuRules::selectedIndex(parameter, items, _titles[p]));
    }
}

bool SettingWindowController::showsCustom(OutputProfile::Parameter parameter) const {
    const QComboBox* popUp = _popUps[parameter];
    return popUp != nullptr && popUp->currentText() == OutputSelection::kCustomTitle;
}

void SettingWindowController::chooseItem(OutputProfile::Parameter parameter, int index) {
    QComboBox* popUp = _popUps[parameter];
    // A stale or out-of-range index is ignored.
    if (popUp == nullptr || index < 0 || index >= popUp->count())
        return;
    popUp->setCurrentIndex(index);
    const QString title = popUp->itemText(index);
    // When storedChoice gives none, the key is removed, so the owner falls back to the source's
    // value for this parameter.
    const std::optional<QString> stored =
        SettingMenuRules::storedChoice(parameter, title, ProfileRoot::keepOriginalNames().first());
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (stored)
        defaults.setString(*stored, ownerKey(parameter));
    else
        defaults.removeObjectForKey(ownerKey(parameter));
    // Channels are logged by their menu title; the other parameters by what was stored.
    qCDebug(lcFormats).noquote()
        << QStringLiteral("items:%1").arg(parameter == OutputProfile::Channels ? title : stored.value_or(QString()));

    // The custom fields follow the pop-ups' current texts, so leaving Custom hides them again
    // without clearing them.
    if (parameter == OutputProfile::FrameSize || parameter == OutputProfile::VideoBitRate) {
        const bool customSize = showsCustom(OutputProfile::FrameSize);
        _customWidth->setVisible(customSize);
        _sp->setVisible(customSize);
        _customHeight->setVisible(customSize);
        _customVideoBit->setVisible(showsCustom(OutputProfile::VideoBitRate));
        if (_fileType == 1)
            resizeForCustomValues();
        showRounding();
    }
    // Reports 1 << parameter, so SettingChangeVideoCodec through SettingChangeAudioBitRate must
    // equal those shifts; cancelAction replays the same bits.
    _changedBits |= 1 << parameter;
    if (_selectSettingCallbackBlock)
        _selectSettingCallbackBlock(1 << parameter);
}

void SettingWindowController::resizeForCustomValues() {
    const int width =
        showsCustom(OutputProfile::FrameSize) || showsCustom(OutputProfile::VideoBitRate) ? kWideWidth : kNarrowWidth;
    // Widening from 360 to 480 moves x by -60, which keeps the centre in place; the height is
    // always set to kVideoHeight.
    const ViewRect old = ViewFrame::frame(window());
    // The centre stays where it was.
    ViewFrame::setFrame(window(), {old.x + (old.width - width) / 2, old.y + (old.height - kVideoHeight) / 2,
                                   double(width), double(kVideoHeight)});
    for (MOQImageView* panel : {_videoBackView, _audioBackView}) {
        if (panel == nullptr)
            continue;
        ViewRect frame = ViewFrame::frame(panel);
        // Only the panels' widths change; their positions and heights stay as they were.
        frame.width = width - 2 * kPanelX;
        ViewFrame::setFrame(panel, frame);
    }
    placeButtons(width);
}

void SettingWindowController::customValueChange(QLineEdit* field) {
    if (field == nullptr)
        return;
    if (field == _customVideoBit) {
        // The bit rate is stored on every edit of the field and reported at once.
        OutputCustomValues::setBitRate(OutputCustomValues::fieldNumber(field->text()));
        _changedBits |= SettingChangeVideoBitRate;
        if (_selectSettingCallbackBlock)
            _selectSettingCallbackBlock(SettingChangeVideoBitRate);
        return;
    }
    if (field == _customWidth || field == _customHeight) {
        // Both fields are read together, so editing either one stores the pair.
        OutputCustomValues::setFrameSize(OutputCustomValues::fieldNumber(_customWidth->text()),
                                         OutputCustomValues::fieldNumber(_customHeight->text()));
        showRounding();
        _changedBits |= SettingChangeResolution;
        if (_selectSettingCallbackBlock)
            _selectSettingCallbackBlock(SettingChangeResolution);
    }
}

void SettingWindowController::defaultSettings() {
    // The options are read again so Default uses the profile file as it is now.
    const QByteArray text = readOptions();
    const bool keepOriginal = isKeepOriginalProfile();
    for (int p = 0; p < OutputProfile::ParameterCount; ++p) {
        if (keepOriginal) {
            // An empty string, not none; actiondefaultBtn removes the key for both.
            _titles[p] = QString(QLatin1String(""));
            continue;
        }
        // The value's own default; a value with nothing before its options defaults to its first option, so
        // Default always puts back a choice of the profile.
        const auto parameter = static_cast<OutputProfile::Parameter>(p);
        const QString value = QString::fromUtf8(
            ProfileReader::valueInText(text, QByteArrayLiteral("Parameter"), OutputProfile::profileKey(parameter)));
        _titles[p] = ProfileValueParser::resultSelectItemTitleForContentStr(value);
        // A profile that names no frame size keeps the source's: a default never makes the picture larger.
        if (parameter == OutputProfile::FrameSize && (!_titles[p] || _titles[p]->isEmpty()))
            continue;
        if (!_titles[p] || _titles[p]->isEmpty())
            _titles[p] = firstOption(value);
    }
}

void SettingWindowController::actiondefaultBtn() {
    defaultSettings();
    // The menus are refilled from the default titles before the keys are written.
    fillMenus(SettingMenuRules::Moment::Default);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (int p = 0; p < OutputProfile::ParameterCount; ++p) {
        const auto parameter = static_cast<OutputProfile::Parameter>(p);
        // All eight, the video ones of an audio profile included: its file names them too.
        if (_titles[p] && !_titles[p]->isEmpty())
            defaults.setString(*_titles[p], ownerKey(parameter));
        else
            defaults.removeObjectForKey(ownerKey(parameter));
    }
    // All eight bits are marked, so a later Cancel restores and replays every parameter that
    // Default rewrote.
    _changedBits |= SettingChangeVideoCodec | SettingChangeResolution | SettingChangeFrameRate |
                    SettingChangeVideoBitRate | SettingChangeAudioCodec | SettingChangeChannels |
                    SettingChangeSampleRate | SettingChangeAudioBitRate;
    showRounding();
    // The owner gets one default callback instead of eight per-parameter reports.
    if (_settingCallbackBlock)
        _settingCallbackBlock();
}
