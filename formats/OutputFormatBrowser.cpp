/*
 * Builds and drives a format picker inside an owner's window: a bar of category tiles, a paged row
 * of profile icons for the chosen category with a settings button on the chosen icon, page arrows,
 * a collapse toggle and, in the Editor, a play/pause button. initTabbarView must run first, then
 * initfunctionView once _functionList is filled, then actionFunctionItem, which builds the profile
 * row through initFunctionItemView and rebuilds it on each later category pick. Category and
 * profile positions are 1-based and pages 0-based, and all three persist in user defaults under
 * keys kept apart for the Editor and Joiner variants. A picked profile goes to the owner's
 * OutputSelection, and the settings dialog and the collapse toggle report back to the owner.
 */
#include "OutputFormatBrowser.h"

#include "AutoresizingFilter.h"
#include "Dispatch.h"
#include "FormatBrowserLayout.h"
#include "FormatsLog.h"
#include "LQCustomButton.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "Modal.h"
#include "MouseMoveButton.h"
#include "OutputFormatOwner.h"
#include "ResourceBundle.h"
#include "SettingWindowController.h"
#include "SimpleData.h"
#include "UserDefaults.h"
#include "ViewFrame.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

// The %1 is replaced by the chosen profile's name when the collapse toggle shows the current
// target.
const QString OutputFormatBrowser::kTargetFormatText = QStringLiteral("Target Format: %1");

namespace {

using Layout = FormatBrowserLayout;
using Resize = AutoresizingFilter;

// Side length of the square settings button; its icon is drawn 4 smaller, so a 24 badge holds a 20
// icon.
constexpr double kSettingsBadge = 24; // an item's settings button

QImage image(const char* name) {
    return ResourceBundle::imageWithfileName(QString::fromLatin1(name));
}

// Every stored position is read from and written to this one shared store.
UserDefaults& store() {
    return UserDefaults::standardUserDefaults();
}

// A picture button without any frame of its own: the page arrows and an item's settings button.
void makePictureButton(QAbstractButton* button, const QImage& picture) {
    // Both arrows and settings buttons get an arrow-sized icon here; initFunctionItemView then
    // shrinks the settings icon to fit its badge.
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
    button->setIconSize(QSize(int(Layout::kArrowSize), int(Layout::kArrowSize)));
    // The style sheet strips the push button's frame and padding, so only the picture is drawn and
    // clicked.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    button->setCursor(Qt::PointingHandCursor);
}

} // namespace

OutputFormatBrowser::OutputFormatBrowser(Variant variant, OutputFormatOwner* owner, ProfileRoot root, QObject* parent)
    : QObject(parent), _variant(variant), _owner(owner), _root(std::move(root)) {
    // The height is read again on each call, so collapse decisions follow the current primary
    // screen; without one, 1080 is assumed.
    _screenHeight = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? double(screen->geometry().height()) : 1080.0;
    };
}

OutputFormatBrowser::~OutputFormatBrowser() = default;

// Returns 0 for null and for a widget with no "tag" property, since an invalid QVariant converts
// to 0; item tags start at 1, so 0 means none.
int OutputFormatBrowser::tagOf(const QWidget* view) {
    return view == nullptr ? 0 : view->property("tag").toInt();
}

// Searches only direct children, so a settings button is found on its own item and never inside a
// nested widget.
QAbstractButton* OutputFormatBrowser::settingsButtonOf(const MOQButton* item) {
    if (item == nullptr)
        return nullptr;
    for (QAbstractButton* child : item->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (tagOf(child) == kSettingsButtonTag)
            return child;
    return nullptr;
}

// False until initfunctionView creates the toggle; after that, the toggle's selected state is what
// marks the bar as collapsed.
bool OutputFormatBrowser::isCollapsed() const {
    return _showFunctionBtn && _showFunctionBtn->selected();
}

// The Editor flag goes into every key, so the Editor and the Joiner each keep their own stored
// category, page and profile.
QString OutputFormatBrowser::key(const QString& joinerKey) const {
    return Layout::positionKey(joinerKey, _variant == Variant::Editor);
}

qint64 OutputFormatBrowser::storedPage(const QString& category) const {
    return store().integerForKey(key(Layout::pageKey(category)));
}

// 1-based position of the shown category; a title missing from the list gives indexOf −1, so the
// result is 0.
qint64 OutputFormatBrowser::categoryPosition() const {
    return _functionList.indexOf(_functionItemTitle) + 1;
}

QString OutputFormatBrowser::profilePathFor(const QString& name) const {
    return _root.profilePath(_functionItemTitle, name);
}

// Must run before initfunctionView and initFunctionItemView, which size their views from
// _tabbarView's frame. In the Joiner the bar spans the host's full width at its top; in the Editor
// it is inset 4 on each side of the window and sits 50 down.
void OutputFormatBrowser::initTabbarView() {
    QWidget* host = _owner->formatHostView();
    const double windowWidth = ViewFrame::frame(_owner->formatOwnerWindow()).width;
    const ViewRect hostBounds = ViewFrame::bounds(host);

    _tabbarView = new MOQImageView(host);
    ViewFrame::setFrame(_tabbarView, _variant == Variant::Joiner
                                         ? ViewRect{0, 0, hostBounds.width, Layout::kTabbarHeight}
                                         : ViewRect{4, 50, windowWidth - 8, Layout::kTabbarHeight});
    Resize::attach(_tabbarView, Resize::MinXMargin | Resize::WidthSizable | Resize::MaxXMargin | Resize::MinYMargin |
                                    Resize::MaxYMargin);
    const ViewRect tabbar = ViewFrame::frame(_tabbarView);

    _tabbarbackView = new MOQImageView(_tabbarView);
    ViewFrame::setFrame(_tabbarbackView, {0, 0, tabbar.width, tabbar.height - Layout::kTopBarHeight});
    _tabbarbackView->setNormalBackGroundImage(image("Resources/WSCategoryBack.png"));
    Resize::attach(_tabbarbackView, Resize::WidthSizable | Resize::MaxYMargin);

    // Centres the arrows vertically: a bar H high with arrows A high puts them at (H − A) / 2.
    const double arrowY = (tabbar.height - Layout::kArrowSize) / 2;
    _left_move_item_Btn = new MouseMoveButton(_tabbarView);
    ViewFrame::setFrame(_left_move_item_Btn, {36, arrowY, Layout::kArrowSize, Layout::kArrowSize});
    // With this browser as delegate, mouseupEntered also reaches the arrows, besides their clicked
    // signal.
    _left_move_item_Btn->setMouseDelegate(this);
    makePictureButton(_left_move_item_Btn, image("Resources/left_nor.png"));
    connect(_left_move_item_Btn, &QPushButton::clicked, this, [this] { action_left_move_item_Btn(); });

    _right_move_item_Btn = new MouseMoveButton(_tabbarView);
    // The right arrow sits 64 from the bar's right edge in the Joiner and 44 in the Editor; on an
    // 800-wide bar that is x 736 or 756.
    const double rightX = tabbar.width - (_variant == Variant::Joiner ? 64 : 44);
    ViewFrame::setFrame(_right_move_item_Btn, {rightX, arrowY, Layout::kArrowSize, Layout::kArrowSize});
    _right_move_item_Btn->setMouseDelegate(this);
    makePictureButton(_right_move_item_Btn, image("Resources/right_nor.png"));
    connect(_right_move_item_Btn, &QPushButton::clicked, this, [this] { action_right_move_item_Btn(); });

    QWidget* playerBar = _owner->playerBottomView();
    // Only the Editor gets a play/pause button, and only when the owner has a player bar.
    if (_variant == Variant::Editor && playerBar != nullptr) {
        // A 31 × 31 button at the bar's left end, centred vertically: a 45-high bar puts it at y
        // 7.
        _playOrpauseBtn = new MOQButton(ViewRect{0, (ViewFrame::bounds(playerBar).height - 31) / 2, 31, 31}, playerBar);
        _playOrpauseBtn->setContentColor(Qt::black);
        _playOrpauseBtn->setContentTitle(QString());
        _playOrpauseBtn->setBordered(false);
        // Selected means playing: the button then offers pause, whatever started the playing.
        _playOrpauseBtn->setSelectedBackgroundImage(image("Cut/btnPause_Normal.png"));
        _playOrpauseBtn->setDisAbleBackgroundImage(image("Cut/btnPlay_On.png"));
        _playOrpauseBtn->setOnBackgroundImage(image("Cut/btnPlay_On.png"));
        _playOrpauseBtn->setDownBackgroundImage(image("Cut/btnPlay_Down.png"));
        _playOrpauseBtn->setNormalBackgroundImage(image("Cut/btnPlay_Normal.png"));
        // The owner pointer is copied so that the deferred action does not capture this browser.
        OutputFormatOwner* owner = _owner;
        _playOrpauseBtn->setMouseDownAction([owner](MOQButton* button) {
            // The press is handled later on the main queue, so the button is watched through a
            // QPointer and the owner is not called if the button is gone by then.
            QPointer<MOQButton> guard(button);
            Dispatch::main([owner, guard] {
                if (guard)
                    owner->action_playPauseBtn(guard);
            });
        });
    }
}

void OutputFormatBrowser::initfunctionView() {
    QWidget* host = _owner->formatHostView();
    const double windowWidth = ViewFrame::frame(_owner->formatOwnerWindow()).width;
    // The Joiner drops the fraction from the window width; the toggle's x is derived from this
    // value here and again after each collapse.
    _windowsWidth = _variant == Variant::Joiner ? std::trunc(windowWidth) : windowWidth;
    const double barSpace = _variant == Variant::Joiner ? ViewFrame::bounds(host).width : windowWidth;
    const ViewRect tabbar = ViewFrame::frame(_tabbarView);

    _functionView = new MOQImageView(_tabbarView);
    // Centres the category strip: with 1000 of bar space and a strip W wide, it starts at (1000 −
    // W) / 2.
    ViewFrame::setFrame(_functionView, {(barSpace - Layout::kFunctionViewWidth) / 2, 0, Layout::kFunctionViewWidth,
                                        Layout::kFunctionViewHeight});
    _function_Items.clear();
    const int count = int(_functionList.size());
    for (int i = 0; i < count; ++i) {
        // Each tile's index is its 1-based position, the same number categoryPosition returns and
        // kSelectFunListItemIndexKey stores, so a stored value picks the tile back out.
        auto* button = new LQCustomButton(
            ViewRect{Layout::categoryX(i, count), 1, Layout::kCategoryButtonWidth, Layout::kCategoryButtonHeight},
            _functionView);
        button->setNormalImage(QImage());
        button->setIndex(i + 1);
        button->setSelectedImage(QImage());
        button->setNormalBackImage(QImage());
        button->setSelectedBackImage(image("Resources/selImageView.png"));
        button->setHightideBackImage(image("Resources/selImageView.png"));
        // Unselected titles are light grey and selected titles white, both at 80% opacity.
        button->setNormalTitleColor(QColor::fromRgbF(207 / 255.0, 207 / 255.0, 207 / 255.0, 0.8));
        button->setSelectedTitleColor(QColor::fromRgbF(1, 1, 1, 0.8));
        button->setCellTextPosition(4);
        button->setFontsize(13);
        button->setTitle(_functionList.at(i));
        button->setSelected(false);
        button->setDelegate(this);
        _function_Items.append(button);
    }

    // The toggle is 280 wide and centred a little to the left: a 1000-wide window puts it at x
    // 355, 29 above the bar's bottom.
    _showFunctionBtn = new MOQButton(ViewRect{_windowsWidth / 2 - 145, tabbar.height - 29, 280, 30}, _tabbarView);
    _showFunctionBtn->setContentColor(QColor::fromRgbF(0, 0, 0, 1));
    _showFunctionBtn->setContentTitle(QString());
    _showFunctionBtn->setBordered(false);
    // One picture for all four states, so the toggle looks the same whether pressed or selected;
    // its selected flag carries only the collapsed state.
    for (const auto setter : {&MOQButton::setNormalBackgroundImage, &MOQButton::setOnBackgroundImage,
                              &MOQButton::setDownBackgroundImage, &MOQButton::setSelectedBackgroundImage})
        (_showFunctionBtn->*setter)(image("Resources/CategoryHead.png"));
    _showFunctionBtn->setSelected(false);
    QFont font = _showFunctionBtn->font();
    font.setPixelSize(14);
    _showFunctionBtn->setFont(font);
    _showFunctionBtn->setMouseDownAction([this](MOQButton*) { toggleCollapse(); });

    // The small arrow icon is made only on screens lower than kTallScreen, where toggleCollapse
    // can actually collapse the bar.
    if (_screenHeight() < Layout::kTallScreen) {
        // Placed 40 in from the toggle's right end and vertically at (30 − 10) / 2 + 3 = 13.
        _showFunctionIconView = new MOQImageView(ViewRect{280 - 40, (30 - 10) / 2.0 + 3, 8, 10}, _showFunctionBtn);
        _showFunctionIconView->setNormalBackGroundImage(
            image(_showFunctionBtn->selected() ? "Resources/Extend.png" : "Resources/shrink.png"));
    }
}

// Rebuilds the profile row for a 1-based category index, which is clamped into range: with five
// categories, 0 becomes 1 and 9 becomes 5. An empty list leaves the title empty and the row empty.
void OutputFormatBrowser::initFunctionItemView(qint64 categoryIndex) {
    if (_functionList.isEmpty()) {
        _functionItemTitle.clear();
    } else {
        const qint64 index = std::clamp<qint64>(categoryIndex, 1, _functionList.size());
        _functionItemTitle = _functionList.at(index - 1);
    }
    // The page is remembered per category; with no category, page 0 is used.
    _selectFunctionOfsetIndex = _functionItemTitle.isEmpty() ? 0 : storedPage(_functionItemTitle);
    _selectItemIndex = store().integerForKey(key(Layout::kSelectItemIndexKey));
    // With no stored profile, the first category falls back to its first profile, so the Joiner's
    // not-found case in restoreStoredPosition still opens on a profile.
    if (_selectItemIndex == 0 && !_functionList.isEmpty() && _functionItemTitle == _functionList.first())
        _selectItemIndex = 1;
    _functionItemChilds =
        _functionItemTitle.isEmpty() ? QStringList() : _root.getFunctionItemChildList(_functionItemTitle);
    const int count = int(_functionItemChilds.size());

    _functionItemBtn_Childs.clear();
    // The previous scroll area is deleted together with its document, icons and highlight before a
    // new one is built; the QPointer is cleared when that happens.
    delete _functionItemScrollview.data();
    const ViewRect tabbar = ViewFrame::frame(_tabbarView);
    _functionItemScrollview = new QScrollArea(_tabbarView);
    _functionItemScrollview->setFrameShape(QFrame::NoFrame);
    _functionItemScrollview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _functionItemScrollview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document is lower than the viewport and sits on its bottom edge.
    _functionItemScrollview->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The same grey is set on the area and on its viewport, so any space the document leaves
    // uncovered looks the same as the row.
    QPalette palette = _functionItemScrollview->palette();
    palette.setColor(QPalette::Window, QColor(134, 140, 147));
    _functionItemScrollview->setPalette(palette);
    _functionItemScrollview->setAutoFillBackground(true);
    _functionItemScrollview->viewport()->setPalette(palette);
    _functionItemScrollview->viewport()->setAutoFillBackground(true);
    ViewFrame::setFrame(_functionItemScrollview,
                        Layout::viewportFrame(tabbar.width, ViewFrame::frame(_functionView).height,
                                              ViewFrame::frame(_tabbarbackView).height));
    Resize::attach(_functionItemScrollview,
                   Resize::MinXMargin | Resize::MaxXMargin | Resize::MinYMargin | Resize::MaxYMargin);

    // 15 lower than the viewport; with bottom alignment the gap stays above the icons.
    const double documentHeight = Layout::kViewportHeight - 15;
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    _documentView = new QWidget;
    _documentView->resize(int(Layout::documentWidth(count)), int(documentHeight));
    // The highlight starts with an empty frame and is placed by chooseItem or actionFunctionItem.
    _itemSelectView = new MOQImageView(ViewRect{}, _documentView);
    _itemSelectView->setBordColor(QColor(160, 160, 160));
    _itemSelectView->setBorderWidth(1);
    qCDebug(lcFormats, "functionItemView.frame.size.width : %f", Layout::documentWidth(count));

    const bool joiner = _variant == Variant::Joiner;
    for (int i = 0; i < count; ++i) {
        const QString& name = _functionItemChilds.at(i);
        auto* item = new MOQButton(ViewRect{Layout::itemX(i), 0, Layout::kItemWidth, documentHeight}, _documentView);
        // 1-based tag: _selectItemIndex stores it, and _functionItemChilds.value(tag − 1) turns it
        // back into the profile name.
        item->setProperty("tag", i + 1);
        item->setBordered(false);
        item->setContentTitle(QString());
        // A mouse-down picks the profile; actionFunctionItemScrollChild decides whether it counts
        // as a restore or a new pick.
        item->setMouseDownAction([this](MOQButton* sender) { actionFunctionItemScrollChild(sender); });
        const QImage icon(_root.iconPath(_functionItemTitle, name));
        item->setNormalImage(icon);
        item->setDownImage(icon);
        item->setOnImage(icon);
        // The Joiner also shows the icon when disabled or selected, so turning items off does not
        // blank the row.
        if (joiner) {
            item->setDisAbleImage(icon);
            item->setSelectedImage(icon);
        }
        item->setToolTip(name);

        // One settings button per icon, found later through its tag; it stays hidden until its
        // icon is chosen.
        auto* settings = new QPushButton(item);
        // In the top corner, over the icon's border: the profile's name is written along the icon's foot.
        ViewFrame::setFrame(settings, {Layout::kItemWidth - kSettingsBadge, documentHeight - kSettingsBadge,
                                       kSettingsBadge, kSettingsBadge});
        settings->setCheckable(true);
        settings->setProperty("tag", kSettingsButtonTag);
        makePictureButton(settings, image("Resources/setingParam.png"));
        settings->setIconSize(QSize(int(kSettingsBadge) - 4, int(kSettingsBadge) - 4));
        settings->setToolTip(ResourceBundle::localizedStringForKey(QStringLiteral("ProfileSettingsTip")));
        settings->setHidden(true);
        // The button is passed along so actionEditsetting can find its icon, and from that the
        // profile name.
        connect(settings, &QPushButton::clicked, this, [this, settings] { actionEditsetting(settings); });
        _functionItemBtn_Childs.append(item);
    }
    // Lowered so the highlight is drawn behind the icons and does not cover them.
    _itemSelectView->lower();
    _functionItemScrollview->setWidget(_documentView);
    _functionItemScrollview->show();

    // Restore the stored profile when it belongs to this category.
    _selectFunListItemIndex = store().integerForKey(key(Layout::kSelectFunListItemIndexKey));
    // Restores only when a profile is stored and the stored category is the one just built. If no
    // tag matches, chooseItem gets null, the highlight gets an empty frame and the toggle's title
    // is cleared.
    if (_selectItemIndex != 0 && _selectFunListItemIndex == categoryIndex && !_functionItemTitle.isEmpty()) {
        MOQButton* stored = nullptr;
        for (MOQButton* item : std::as_const(_functionItemBtn_Childs))
            if (tagOf(item) == _selectItemIndex)
                stored = item;
        chooseItem(stored, true);
    }
}

void OutputFormatBrowser::restoreStoredPosition() {
    // The joiner reopens on the profile its stored titles were taken from, found by name: positions alone would
    // point at another profile once a category or profile is added before it.
    const QString stored = _owner->outputSelection().storedProfile();
    // The stored value has the form "category/profile": for "A/B", the category is "A" and the
    // profile is "B". Without a slash, the category is empty and nothing matches.
    const qsizetype slash = stored.indexOf(QLatin1Char('/'));
    const QString category = slash < 0 ? QString() : stored.first(slash);
    const qint64 categoryIndex = _functionList.indexOf(category) + 1;
    // The profile is looked up only when its category exists; a missing profile gives indexOf −1,
    // so the result is 0.
    const qint64 itemIndex =
        categoryIndex > 0 ? _root.getFunctionItemChildList(category).indexOf(stored.sliced(slash + 1)) + 1 : 0;
    // A miss falls back to category 1 with no profile; initFunctionItemView then picks that
    // category's first profile.
    _selectFunListItemIndex = itemIndex > 0 ? categoryIndex : 1;
    store().setInteger(_selectFunListItemIndex, key(Layout::kSelectFunListItemIndexKey));
    store().setInteger(itemIndex, key(Layout::kSelectItemIndexKey));
    // Stores the page holding the profile: with eight per page, profile 13 lands on page (13 − 1)
    // / 8 = 1.
    if (itemIndex > 0)
        store().setInteger((itemIndex - 1) / Layout::kItemsPerPage, key(Layout::pageKey(category)));
}

void OutputFormatBrowser::setArrow(MouseMoveButton* arrow, const char* picture, bool enabled) {
    arrow->setIcon(QIcon(QPixmap::fromImage(image(picture))));
    arrow->setEnabled(enabled);
}

// Sets both arrows from the current 0-based page: with 3 pages, page 0 enables only the right
// arrow and page 2 only the left. A page count of 0 disables both. The page is stored for the
// category, and the row is scrolled to it.
void OutputFormatBrowser::checkLeft_fight_btn_isDisable(qint64 pageCount) {
    const qint64 page = _selectFunctionOfsetIndex;
    const bool left = page > 0;
    const bool right = page + 1 < pageCount;
    setArrow(_left_move_item_Btn, left ? "Resources/left_nor.png" : "Resources/left_dis.png", left);
    setArrow(_right_move_item_Btn, right ? "Resources/right_nor.png" : "Resources/right_dis.png", right);
    if (!_functionItemTitle.isEmpty())
        store().setInteger(page, key(Layout::pageKey(_functionItemTitle)));
    if (_functionItemScrollview) {
        _functionItemScrollview->horizontalScrollBar()->setRange(
            0, std::max(0, _documentView->width() - int(FormatBrowserLayout::kViewportWidth)));
        _functionItemScrollview->horizontalScrollBar()->setValue(int(Layout::pageScrollX(page)));
    }
}

void OutputFormatBrowser::action_left_move_item_Btn() {
    // Starts from the stored page rather than the field and stops at page 0.
    _selectFunctionOfsetIndex = storedPage(_functionItemTitle);
    if (_selectFunctionOfsetIndex > 0)
        --_selectFunctionOfsetIndex;
    checkLeft_fight_btn_isDisable(Layout::pageCount(int(_functionItemChilds.size())));
}

void OutputFormatBrowser::action_right_move_item_Btn() {
    const int pages = Layout::pageCount(int(_functionItemChilds.size()));
    // Stops at the last page, pages − 1; with no pages the page stays unchanged.
    _selectFunctionOfsetIndex = storedPage(_functionItemTitle);
    if (_selectFunctionOfsetIndex + 1 < pages)
        ++_selectFunctionOfsetIndex;
    checkLeft_fight_btn_isDisable(pages);
}

// Delegate call from the arrows: in the Editor it pages just as a click does; in the Joiner it
// does nothing and paging is left to clicked.
void OutputFormatBrowser::mouseupEntered(MouseMoveButton* button) {
    if (_variant != Variant::Editor)
        return;
    if (button == _left_move_item_Btn)
        action_left_move_item_Btn();
    else if (button == _right_move_item_Btn)
        action_right_move_item_Btn();
}

void OutputFormatBrowser::actionMouseUpForCustomButtonBlock(LQCustomButton* button) {
    actionFunctionItem(button);
}

// A null button means the start-up restore; a tile means the user picked a category.
void OutputFormatBrowser::actionFunctionItem(LQCustomButton* button) {
    // Without categories the browser shows an empty row and stores nothing.
    if (_functionList.isEmpty() || _function_Items.isEmpty()) {
        // Builds an empty row, and a page count of 0 disables both arrows.
        initFunctionItemView(1);
        _selectFunctionOfsetIndex = 0;
        checkLeft_fight_btn_isDisable(0);
        return;
    }
    const bool userChoice = button != nullptr;
    LQCustomButton* chosen = button;
    if (userChoice) {
        // After this, profile clicks count as new picks rather than restores.
        _needRefreshlocalSettingsData = true;
    } else {
        if (_variant == Variant::Joiner) {
            restoreStoredPosition();
        } else {
            // The Editor always reopens on the first category, page 0 and profile 1, and stores
            // those.
            _functionItemTitle = _functionList.first();
            _selectFunctionOfsetIndex = 0;
            _selectItemIndex = 1;
            _selectFunListItemIndex = 1;
            store().setInteger(1, key(Layout::kSelectItemIndexKey));
            store().setInteger(0, key(Layout::pageKey(_functionItemTitle)));
            store().setInteger(1, key(Layout::kSelectFunListItemIndexKey));
        }
        // Finds the tile whose index matches the stored category; if none matches, nothing is
        // built.
        for (LQCustomButton* candidate : std::as_const(_function_Items)) {
            if (candidate->index() == _selectFunListItemIndex) {
                chosen = candidate;
                break;
            }
        }
        if (chosen == nullptr)
            return;
    }
    // Exactly one tile ends up selected, the one with the chosen index.
    for (LQCustomButton* candidate : std::as_const(_function_Items))
        candidate->setSelected(candidate->index() == chosen->index());

    initFunctionItemView(chosen->index());
    checkLeft_fight_btn_isDisable(Layout::pageCount(int(_functionItemChilds.size())));
    _selectFunListItemIndex = categoryPosition();
    // A user pick of a category other than the stored one leaves the new highlight with its empty
    // frame; only the stored category gets its profile highlighted again.
    if (userChoice && _selectFunListItemIndex != store().integerForKey(key(Layout::kSelectFunListItemIndexKey)))
        return;
    ViewFrame::setFrame(_itemSelectView,
                        Layout::highlightFrame(_selectItemIndex, ViewFrame::frame(_functionItemScrollview).height));
    _itemSelectView->setVisible(true);
}

void OutputFormatBrowser::actionFunctionItemScrollChild(MOQButton* item) {
    // A click counts as a restore only while no category has been picked and no chooseItem has yet
    // run, because both set the flag.
    chooseItem(item, !_needRefreshlocalSettingsData);
}

// Shows a profile as chosen, stores its position and hands it to the owner's selection. With
// restoring, the stored titles are kept. On a new pick, the Joiner clears the selection, and the
// Editor clears it only when some profile in the category is keep-original, resetting that
// category's stored page to 0.
void OutputFormatBrowser::chooseItem(MOQButton* item, bool restoring) {
    const int tag = tagOf(item);
    qCDebug(lcFormats, "actionItem:%ld", long(tag));

    OutputSelection& selection = _owner->outputSelection();
    if (restoring) {
        // Shown again rather than picked: the stored titles stay when they belong to the profile shown.
    } else if (_variant == Variant::Joiner) {
        selection.clear();
    } else if (std::any_of(_functionItemChilds.cbegin(), _functionItemChilds.cend(),
                           [this](const QString& name) { return _root.isKeepOriginal(name); })) {
        store().setInteger(0, key(Layout::pageKey(_functionItemTitle)));
        store().setInteger(0, key(Layout::kSelectItemIndexKey));
        selection.clear();
    }

    // A null item gets an empty highlight and tag 0.
    ViewFrame::setFrame(_itemSelectView, item != nullptr ? ViewFrame::frame(item) : ViewRect{});
    _itemSelectView->setVisible(true);
    _selectItemIndex = tag;
    _itemSelectView->setNormalBackGroundImage(image("Resources/selDVDItemBack.png"));
    _itemSelectView->update();
    store().setInteger(_selectItemIndex, key(Layout::kSelectItemIndexKey));
    _selectFunListItemIndex = categoryPosition();
    store().setInteger(_selectFunListItemIndex, key(Layout::kSelectFunListItemIndexKey));

    // Only the chosen icon shows its settings button; with a null item, all of them are hidden.
    for (MOQButton* candidate : std::as_const(_functionItemBtn_Childs))
        if (QAbstractButton* settings = settingsButtonOf(candidate))
            settings->setVisible(candidate == item);
    // value() returns an empty string out of range, so tag 0 reads as value(−1) and gives no name.
    const QString name = item != nullptr ? _functionItemChilds.value(tag - 1) : QString();
    _showFunctionBtn->setContentTitle(name.isEmpty() ? QString() : kTargetFormatText.arg(name));
    // What the bar shows is what a job writes: a profile shown again gets its own stored titles or is applied
    // afresh, and with none shown no title stays chosen.
    if (restoring)
        selection.restoreProfile(profilePathFor(name), _functionItemTitle, name, _root, _owner->outputClips());
    else if (!name.isEmpty())
        setViewChildesPf(profilePathFor(name));
    // Only a restore tells the owner here that the clips changed.
    if (restoring)
        _owner->outputClipsChanged();
    _needRefreshlocalSettingsData = true;
}

void OutputFormatBrowser::setViewChildesPf(const QString& profilePath) {
    _owner->outputSelection().setViewChildesPf(profilePath, _functionItemTitle, _root, _owner->outputClips());
}

// The button's parent is its icon; the icon's tag gives the profile name. A null sender gives tag
// 0, an empty name and an empty profile path.
void OutputFormatBrowser::actionEditsetting(QAbstractButton* sender) {
    const QWidget* item = sender != nullptr ? sender->parentWidget() : nullptr;
    const QString name = _functionItemChilds.value(tagOf(item) - 1);
    OutputSelection& selection = _owner->outputSelection();

    auto dialog = std::make_unique<SettingWindowController>();
    dialog->setJoinner(_variant == Variant::Joiner);
    // The audio category opens the dialog as type 2 with the audio height; every other category
    // opens as type 1 with the video height.
    dialog->setFileType(_functionItemTitle == ProfileRoot::kAudioCategory ? 2 : 1);
    const double width = selection.settingDialogWidth();
    const double height =
        dialog->fileType() == 2 ? SettingWindowController::kAudioHeight : SettingWindowController::kVideoHeight;
    const ViewRect owner = ViewFrame::frame(_owner->formatOwnerWindow());
    // Centres the dialog on the owner window, rounded through float: a window at x 100 and 1000
    // wide with a 600-wide dialog puts it at x 300.
    ViewFrame::setFrame(dialog->window(), {double(float(owner.x + (owner.width - width) / 2)),
                                           double(float(owner.y + (owner.height - height) / 2)), width, height});
    dialog->setPfPath(name.isEmpty() ? QString() : profilePathFor(name));
    OutputFormatOwner* target = _owner;
    // The callbacks capture the owner, not this browser; each applies the change to the selection
    // and then reports that the clips changed.
    dialog->setSelectSettingCallbackBlock([target](int changeBit) {
        target->outputSelection().applySettingChange(changeBit, target->outputClips());
        target->outputClipsChanged();
    });
    dialog->setSettingCallbackBlock([target] {
        target->outputSelection().applySettingDefaults(target->outputClips());
        target->outputClipsChanged();
    });
    dialog->displayViewChildes();
    // Blocks until the modal run ends; the dialog is destroyed when this method returns.
    Modal::runModalForWindow(dialog->window());
}

// Turns category tiles and profile icons on or off; settings buttons follow only when
// settingsButtonsToo is set.
void OutputFormatBrowser::setItemsEnabled(bool enabled, bool settingsButtonsToo) {
    for (LQCustomButton* button : std::as_const(_function_Items)) {
        button->setEnabled(enabled);
        button->setSelected(button->selected()); // a tile shows its enabled state at its next setSelected
    }
    for (MOQButton* item : std::as_const(_functionItemBtn_Childs)) {
        item->setEnabled(enabled);
        if (QAbstractButton* settings = settingsButtonOf(item); settings != nullptr && settingsButtonsToo)
            settings->setEnabled(enabled);
    }
}

void OutputFormatBrowser::setdefaultFormat(const SimpleData& clip) {
    _owner->outputSelection().setdefaultFormat(clip);
    // A clip that has a default format locks the picker; any other clip unlocks it.
    setItemsEnabled(!clip.defaultFormat(), true);
}

void OutputFormatBrowser::forgetClipFormat() {
    _owner->outputSelection().forgetClipFormat();
    setItemsEnabled(true, true);
}

void OutputFormatBrowser::enableEdit(bool enabled) {
    // Leaves the settings buttons as they are, unlike setdefaultFormat and forgetClipFormat.
    setItemsEnabled(enabled, false);
}

// Does nothing on screens taller than kTallScreen. Otherwise the work runs later on the main
// queue, guarded so it is skipped if the browser or its toggle is gone by then.
void OutputFormatBrowser::toggleCollapse() {
    if (_screenHeight() > Layout::kTallScreen)
        return;
    QPointer<OutputFormatBrowser> self(this);
    Dispatch::main([self] {
        if (!self || !self->_showFunctionBtn)
            return;
        QWidget* window = self->_owner->formatOwnerWindow();
        const ViewRect frame = ViewFrame::frame(window);
        // Flips the toggle: selected means collapsed.
        const bool collapsed = !self->_showFunctionBtn->selected();
        self->_showFunctionBtn->setSelected(collapsed);
        // Collapsing shrinks the window by kCollapseHeight, and expanding grows it back by the
        // same amount.
        const double change = collapsed ? -Layout::kCollapseHeight : Layout::kCollapseHeight;
        // The window keeps its lower-left corner and grows or shrinks at the top.
        ViewFrame::setFrame(window,
                            {double(float(frame.x)), double(float(frame.y)), frame.width, frame.height + change});
        if (self->_showFunctionIconView)
            self->_showFunctionIconView->setNormalBackGroundImage(
                image(collapsed ? "Resources/Extend.png" : "Resources/shrink.png"));
        // The Joiner lays out its own views; the Editor leaves resizing to the owner.
        if (self->_variant == Variant::Joiner)
            self->layoutAfterCollapse(collapsed, frame.width);
        else
            self->_owner->changesize();
    });
}

// Moves the Joiner's views after a collapse. The content view is pinned at y 54 and changes height
// like the window. The host moves to y −144 when collapsed and to y 6 when expanded, 150 apart.
void OutputFormatBrowser::layoutAfterCollapse(bool collapsed, double windowWidth) {
    const double change = collapsed ? -Layout::kCollapseHeight : Layout::kCollapseHeight;
    if (QWidget* content = _owner->contentBackgroundView()) {
        const ViewRect frame = ViewFrame::frame(content);
        ViewFrame::setFrame(content, {frame.x, 54, frame.width, frame.height + change});
    }
    QWidget* host = _owner->formatHostView();
    ViewRect hostFrame = ViewFrame::frame(host);
    hostFrame.y = collapsed ? -144 : 6;
    ViewFrame::setFrame(host, hostFrame);
    ViewFrame::setFrame(_tabbarView, {4, 0, windowWidth - 8, Layout::kTabbarHeight});
    const ViewRect tabbar = ViewFrame::frame(_tabbarView);
    ViewFrame::setFrame(_tabbarbackView, {0, 0, tabbar.width, tabbar.height - Layout::kTopBarHeight});
    // The toggle keeps the x derived from the width saved in initfunctionView, not from the width
    // passed in.
    ViewFrame::setFrame(_showFunctionBtn, {_windowsWidth / 2 - 145, tabbar.height - 29, 280, 30});
    ViewFrame::setFrame(_functionView, {(windowWidth - Layout::kFunctionViewWidth) / 2, 0, Layout::kFunctionViewWidth,
                                        Layout::kFunctionViewHeight});
    // Collapsing hides the category strip, profile row and both arrows; expanding shows them
    // again. Views already gone are skipped.
    for (QWidget* view :
         {static_cast<QWidget*>(_functionView.data()), static_cast<QWidget*>(_functionItemScrollview.data()),
          static_cast<QWidget*>(_left_move_item_Btn.data()), static_cast<QWidget*>(_right_move_item_Btn.data())})
        if (view != nullptr)
            view->setVisible(!collapsed);
}
