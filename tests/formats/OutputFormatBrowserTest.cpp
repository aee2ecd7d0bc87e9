/*
 * Tests the output format browser against a profile tree written into a temporary folder for each
 * test, with user defaults in a temporary store. The fixture writes the category list and
 * profiles. open() builds a browser in the owner's call order. Each test clicks categories, items,
 * arrows, the bar or a settings button, then checks frames, enabled states, stored keys, and what
 * the owner's selection and first clip receive. Joiner and editor keep separate position keys, the
 * editor's prefixed "Edit_", and several tests check that one does not disturb the other.
 */
#include "OutputFormatBrowser.h"
#include "FakeFormatOwner.h"
#include "FormatBrowserLayout.h"
#include "LQCustomButton.h"
#include "Modal.h"
#include "ResourceBundle.h"
#include "SettingChangeMask.h"
#include "SimpleData.h"
#include "TemporaryUserDefaults.h"
#include "TextFiles.h"
#include "UserDefaults.h"
#include "ViewFrame.h"

#include "Dispatch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Family = OutputSelection::Family;
using Variant = OutputFormatBrowser::Variant;
// The keep-original profile's file name, also passed to ProfileRoot as its list of keep-original
// names.
const QString kKeep = QStringLiteral("Keep Original");

UserDefaults& store() {
    return UserDefaults::standardUserDefaults();
}

QByteArray profileText(const QString& ext) {
    // A CRLF profile whose extension is `ext`, with one video and one audio codec choice, H264 and
    // AAC. The tests read a chosen profile by this extension.
    return TextFiles::crlf({"[Main]", qPrintable("ExtName=" + ext), "[Parameter]", R"v(vcodec="H264",{"H264"})v",
                            R"v(acodec="AAC",{"AAC"})v"});
}

// Categories: "Video" (the keep-original profile and p1 ... p8: nine, two pages), "Eight" (e1 ... e8), "Audio"
// (a1, a2), "Empty" (no folder).
class OutputFormatBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        // English, so titles such as "Target Format: p2" compare as written.
        ResourceBundle::setLanguage("en");
        // Categories are counted from 1 in the order of Type1 to Type4. "Empty" has no folder.
        TextFiles::write(rootPath() + "/pf.dat", TextFiles::crlf({"[frmFormat]", "Count=4", "Type1=Video",
                                                                  "Type2=Eight", "Type3=Audio", "Type4=Empty"}));
        // An empty ExtName: choosing this profile sets no extension, so the clip keeps its
        // source's.
        TextFiles::write(rootPath() + "/Video/Keep Original.pf", TextFiles::crlf({"[Main]", "ExtName="}));
        for (int i = 1; i <= 8; ++i) {
            TextFiles::write(rootPath() + QString("/Video/p%1.pf").arg(i), profileText(QString("p%1").arg(i)));
            TextFiles::write(rootPath() + QString("/Eight/e%1.pf").arg(i), profileText(QString("e%1").arg(i)));
        }
        TextFiles::write(rootPath() + "/Audio/a1.pf", profileText("a1"));
        TextFiles::write(rootPath() + "/Audio/a2.pf", profileText("a2"));
    }
    void TearDown() override {
        ResourceBundle::setLanguage(QString());
        Modal::resetProvider();
    }

    QString rootPath() const { return dir.filePath("root"); }

    // Builds a browser in the owner's order: category list, container, bar, automatic choice.
    std::unique_ptr<OutputFormatBrowser> open(FakeFormatOwner& owner, double screenHeight = 1080) {
        const Variant variant = owner.selection.family() == Family::Joiner ? Variant::Joiner : Variant::Editor;
        auto browser = std::make_unique<OutputFormatBrowser>(variant, &owner,
                                                             ProfileRoot(rootPath(), dir.filePath("Custom"), {kKeep}));
        // A fixed screen height makes the collapse decision independent of the machine's screen.
        browser->setScreenHeightProvider([screenHeight] { return screenHeight; });
        browser->loadFunctionList();
        browser->initTabbarView();
        browser->initfunctionView();
        // nullptr stands for the owner's automatic choice on opening: the stored choice, or the
        // first profile.
        browser->actionFunctionItem(nullptr);
        return browser;
    }

    static void clickCategory(OutputFormatBrowser& browser, int index) {
        // Categories are given from 1, like their stored indices.
        browser.actionMouseUpForCustomButtonBlock(browser.function_Items().at(index - 1));
    }
    static void clickItem(OutputFormatBrowser& browser, int tag) {
        // Items are given from 1. In Video, item 1 is Keep Original, so item n + 1 is profile pn.
        MOQButton* item = browser.functionItemBtn_Childs().at(tag - 1);
        item->mouseDownAction()(item);
    }
    static QList<bool> settingsShown(const OutputFormatBrowser& browser) {
        QList<bool> shown;
        // One flag per item: whether its settings button is visible.
        for (MOQButton* item : browser.functionItemBtn_Childs())
            shown << !OutputFormatBrowser::settingsButtonOf(item)->isHidden();
        return shown;
    }

    QTemporaryDir dir;
    TemporaryUserDefaults defaults;
};

} // namespace

TEST_F(OutputFormatBrowserTest, BuildsTheBarAndTheContainer) {
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    ASSERT_EQ(browser->function_Items().size(), 4);
    // Four 120-point items spread across the 700-point category view: (700 - 120) / 3 = 193.33
    // apart, the last ending at its right edge.
    const double xs[] = {0, 193.33333, 386.66666, 580};
    for (int i = 0; i < 4; ++i) {
        const ViewRect frame = ViewFrame::frame(browser->function_Items().at(i));
        EXPECT_NEAR(frame.x, xs[i], 0.001);
        EXPECT_EQ(frame.width, 120);
        EXPECT_EQ(browser->function_Items().at(i)->index(), i + 1);
    }
    // The category view is centred in the 908-point bar: (908 - 700) / 2 = 104. The arrows and the
    // scroll view keep equal margins of 36 and 59 on either side.
    EXPECT_EQ(ViewFrame::frame(browser->tabbarView()), (ViewRect{0, 0, 908, 180}));
    EXPECT_EQ(ViewFrame::frame(browser->tabbarbackView()), (ViewRect{0, 0, 908, 152}));
    EXPECT_EQ(ViewFrame::frame(browser->functionView()), (ViewRect{104, 0, 700, 28}));
    EXPECT_EQ(ViewFrame::frame(browser->showFunctionBtn()), (ViewRect{309, 151, 280, 30}));
    EXPECT_EQ(ViewFrame::frame(browser->left_move_item_Btn()), (ViewRect{36, 76, 28, 28}));
    EXPECT_EQ(ViewFrame::frame(browser->right_move_item_Btn()), (ViewRect{844, 76, 28, 28}));
    EXPECT_EQ(ViewFrame::frame(browser->functionItemScrollview()), (ViewRect{59, 35, 790, 110}));
    EXPECT_EQ(browser->showFunctionIconView(), nullptr); // a tall screen never collapses
    EXPECT_EQ(browser->playOrpauseBtn(), nullptr);
}

TEST_F(OutputFormatBrowserTest, NineProfilesMakeTwoPages) {
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    EXPECT_EQ(browser->functionItemTitle(), "Video");
    EXPECT_EQ(browser->functionItemChilds().value(0), kKeep);
    EXPECT_EQ(browser->documentView()->width(), 18000);
    // Items sit 100 points apart, so the ninth, at index 8, starts at 800: the first item of the
    // second page.
    EXPECT_EQ(ViewFrame::frame(browser->functionItemBtn_Childs().at(8)).x, 800);
    EXPECT_FALSE(browser->left_move_item_Btn()->isEnabled());
    EXPECT_TRUE(browser->right_move_item_Btn()->isEnabled());

    // Emitting clicked goes through the arrow's connection, as a click would.
    emit browser->right_move_item_Btn()->clicked();
    EXPECT_EQ(browser->selectFunctionOfsetIndex(), 1);
    EXPECT_EQ(browser->functionItemScrollview()->horizontalScrollBar()->value(), 800);
    EXPECT_TRUE(browser->left_move_item_Btn()->isEnabled());
    EXPECT_FALSE(browser->right_move_item_Btn()->isEnabled());
    // The joiner's page key is the category title followed by "_selectFunctionOfsetIndex", without
    // the editor's prefix.
    EXPECT_EQ(store().integerForKey("Video_selectFunctionOfsetIndex"), 1);
    // On the last page the right arrow does nothing: the page stays 1.
    browser->action_right_move_item_Btn();
    EXPECT_EQ(browser->selectFunctionOfsetIndex(), 1);
    browser->action_left_move_item_Btn();
    EXPECT_EQ(browser->functionItemScrollview()->horizontalScrollBar()->value(), 0);
}

TEST_F(OutputFormatBrowserTest, EightProfilesAndAnEmptyCategoryDisableBothArrows) {
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    // "Eight" fills exactly one page, and "Empty" has nothing, so neither can scroll.
    for (int category : {2, 4}) {
        clickCategory(*browser, category);
        EXPECT_FALSE(browser->left_move_item_Btn()->isEnabled()) << category;
        EXPECT_FALSE(browser->right_move_item_Btn()->isEnabled()) << category;
    }
    EXPECT_TRUE(browser->functionItemChilds().isEmpty());
    EXPECT_EQ(browser->documentView()->width(), 0);
    // The empty category stays selected as the last one clicked.
    EXPECT_TRUE(browser->function_Items().at(3)->selected());
}

TEST_F(OutputFormatBrowserTest, OtherCategoryShowsWithoutChoosingAndComingBackReapplies) {
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    // Item 3 in Video is p2.
    clickItem(*browser, 3);
    EXPECT_EQ(owner.selection.extNameSelectTitle(), QString("p2"));
    EXPECT_EQ(owner.clips[0]->targetData()->extension(), "p2");

    // Showing Audio chooses nothing. The selection mark has an empty frame, the choice stays p2,
    // and the stored category index stays 1.
    clickCategory(*browser, 3);
    EXPECT_EQ(browser->functionItemTitle(), "Audio");
    EXPECT_TRUE(ViewFrame::frame(browser->itemSelectView()).isEmpty());
    EXPECT_EQ(owner.selection.extNameSelectTitle(), QString("p2"));
    EXPECT_EQ(store().integerForKey("selectFunListItemIndex"), 1);

    // With the selection cleared, returning to Video must apply the stored item again, not just
    // show it.
    owner.selection.clear();
    clickCategory(*browser, 1);
    EXPECT_EQ(owner.selection.extNameSelectTitle(), QString("p2")); // applied again
    // The third item's frame, at 2 * 100.
    EXPECT_EQ(ViewFrame::frame(browser->itemSelectView()), (ViewRect{200, 0, 90, 95}));
    EXPECT_EQ(browser->showFunctionBtn()->contentTitle(), "Target Format: p2");
}

TEST_F(OutputFormatBrowserTest, JoinerReopensOnTheProfileItsStoredTitlesCameFrom) {
    // Chosen in the second category, then changed in the settings dialog; the editor's own position keys differ.
    store().setString("Eight/e3", OutputSelection::profileKey(Family::Joiner));
    store().setString("e3", "extNameSelectTitle");
    store().setString("HEVC", "vcodecSelectTitle");
    store().setInteger(1, "Edit_selectFunListItemIndex");
    store().setInteger(1, "Edit_selectItemIndex");
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    EXPECT_FALSE(browser->function_Items().at(0)->selected());
    EXPECT_TRUE(browser->function_Items().at(1)->selected());
    EXPECT_EQ(browser->functionItemTitle(), "Eight");
    // Eight has no Keep Original, so e3 is item 3, and its settings button is at index 2.
    EXPECT_EQ(browser->selectItemIndex(), 3);
    EXPECT_EQ(browser->showFunctionBtn()->contentTitle(), "Target Format: e3");
    EXPECT_EQ(settingsShown(*browser).indexOf(true), 2);
    EXPECT_EQ(owner.selection.extNameSelectTitle(), QString("e3"));
    EXPECT_EQ(owner.selection.vcodecSelectTitle(), QString("HEVC")); // the dialog's change is kept
    EXPECT_EQ(owner.clips[0]->targetData()->extension(), "e3");
    EXPECT_EQ(owner.clips[0]->targetData()->metadata_vcodec(), "HEVC");
    EXPECT_TRUE(browser->needRefreshlocalSettingsData());
}

TEST_F(OutputFormatBrowserTest, JoinerShowsWhatItWritesAfterReopening) {
    struct Case {
        int category;
        int item;
        QString extension; // what the reopened window writes, and the profile it shows
        int page;
    };
    // Item 9 in Video is p8, on page 1; categories 2 and 3 hold the other cases.
    for (const Case& c : {Case{1, 4, "p3", 0}, Case{1, 9, "p8", 1}, Case{2, 2, "e2", 0}, Case{3, 2, "a2", 0}}) {
        {
            FakeFormatOwner owner(Family::Joiner);
            auto browser = open(owner);
            clickCategory(*browser, c.category);
            clickItem(*browser, c.item);
            ASSERT_EQ(owner.selection.extNameSelectTitle(), c.extension);
        }
        // The editor resets its own position for a new file; the joiner's choice stays.
        {
            // An editor opened between the two joiners resets only its own keys.
            FakeFormatOwner editor(Family::Editor);
            auto browser = open(editor);
        }
        FakeFormatOwner owner(Family::Joiner);
        auto browser = open(owner);
        EXPECT_TRUE(browser->function_Items().at(c.category - 1)->selected()) << c.extension.toStdString();
        EXPECT_EQ(browser->selectItemIndex(), c.item) << c.extension.toStdString();
        EXPECT_EQ(browser->selectFunctionOfsetIndex(), c.page) << c.extension.toStdString();
        EXPECT_EQ(browser->showFunctionBtn()->contentTitle(), "Target Format: " + c.extension);
        EXPECT_EQ(owner.selection.extNameSelectTitle(), c.extension);
        EXPECT_EQ(owner.clips[0]->targetData()->extension(), c.extension);
    }
}

TEST_F(OutputFormatBrowserTest, JoinerFindsItsProfileByNameWhenTheCategoriesMove) {
    {
        FakeFormatOwner owner(Family::Joiner);
        auto browser = open(owner);
        clickCategory(*browser, 2);
        clickItem(*browser, 5);
    }
    // A user profile puts "Custom" first: every stored position would now point one category too far left.
    TextFiles::write(dir.filePath("Custom") + "/mine.pf", profileText("mine"));
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    // The user profile puts the custom category first, so Eight moves from index 2 to 3; the
    // stored name still finds it.
    ASSERT_EQ(browser->functionList().value(0), ProfileRoot::kCustomCategory);
    EXPECT_EQ(browser->functionItemTitle(), "Eight");
    EXPECT_EQ(browser->showFunctionBtn()->contentTitle(), "Target Format: e5");
    EXPECT_EQ(owner.selection.extNameSelectTitle(), QString("e5"));
}

TEST_F(OutputFormatBrowserTest, JoinerTitlesFromNoKnownProfileGiveWayToTheOneShown) {
    // Titles left by an older version (positions only) or by a profile since removed.
    for (const QString& stored : {QString(), QString("Video/gone")}) {
        store().setString(stored, OutputSelection::profileKey(Family::Joiner));
        store().setInteger(2, "selectFunListItemIndex");
        store().setInteger(3, "selectItemIndex");
        store().setString("mkv", "extNameSelectTitle");
        FakeFormatOwner owner(Family::Joiner);
        auto browser = open(owner);
        EXPECT_EQ(browser->functionItemTitle(), "Video");
        EXPECT_EQ(browser->showFunctionBtn()->contentTitle(), "Target Format: " + kKeep);
        // The stored extension title is removed along with the choice, so reopening shows Video's
        // Keep Original.
        EXPECT_FALSE(store().hasKey("extNameSelectTitle"));
        EXPECT_EQ(owner.selection.extNameSelectTitle(), std::nullopt);
        EXPECT_EQ(owner.clips[0]->targetData()->extension(), "mov"); // the source's: nothing chosen
    }
}

TEST_F(OutputFormatBrowserTest, EditorResetsForEveryNewFileAndAppliesProfileOne) {
    // Stored editor positions that are away from the defaults, to show they are overwritten.
    store().setInteger(3, "Edit_selectFunListItemIndex");
    store().setInteger(2, "Edit_selectItemIndex");
    store().setInteger(1, "Edit_Video_selectFunctionOfsetIndex");
    FakeFormatOwner owner(Family::Editor);
    auto browser = open(owner);
    EXPECT_EQ(browser->functionItemTitle(), "Video");
    EXPECT_EQ(browser->selectItemIndex(), 1);
    EXPECT_EQ(browser->selectFunctionOfsetIndex(), 0);
    // The editor stores its reset category back as 1.
    EXPECT_EQ(store().integerForKey("Edit_selectFunListItemIndex"), 1);
    EXPECT_FALSE(store().hasKey("selectFunListItemIndex")); // the joiner's position is its own
    ASSERT_NE(browser->playOrpauseBtn(), nullptr);
    // The editor's bar is placed and sized differently from the joiner's: it sits at 4, 50 and is
    // 900 wide, and its right arrow is at 856 rather than 844.
    EXPECT_EQ(ViewFrame::frame(browser->tabbarView()), (ViewRect{4, 50, 900, 180}));
    EXPECT_EQ(ViewFrame::frame(browser->right_move_item_Btn()).x, 856);

    clickItem(*browser, 4);
    EXPECT_EQ(owner.selection.extNameSelectTitle(), QString("p3"));
    browser->actionFunctionItem(nullptr); // a new file
    EXPECT_EQ(browser->selectItemIndex(), 1);
    // Profile 1 is the keep-original profile: every parameter title is cleared, the extension too.
    EXPECT_EQ(owner.selection.extNameSelectTitle(), std::nullopt);
    EXPECT_EQ(owner.selection.vcodecSelectTitle(), std::nullopt);
    EXPECT_EQ(owner.clips[0]->targetData()->extension(), "mov");

    MOQButton* play = browser->playOrpauseBtn();
    // Selected (playing), it shows the pause picture.
    EXPECT_EQ(play->selectedBackgroundImage(), ResourceBundle::imageWithfileName("Cut/btnPause_Normal.png"));
    EXPECT_FALSE(play->selectedBackgroundImage().isNull());
    play->mouseDownAction()(play);
    // The play-pause call arrives through the event loop: runUntil waits up to 2000 ms for the
    // owner's count to reach 1.
    EXPECT_TRUE(Dispatch::runUntil([&] { return owner.playPauseCalls == 1; }, 2000));
}

TEST_F(OutputFormatBrowserTest, EditorKeepsItsSelectionInCategoriesWithoutKeepOriginal) {
    FakeFormatOwner owner(Family::Editor);
    auto browser = open(owner);
    // Item 2 in Video is p1.
    clickItem(*browser, 2);
    EXPECT_EQ(owner.selection.extNameSelectTitle(), QString("p1"));
    // Moves to page 1, where item 9 is p8.
    emit browser->right_move_item_Btn()->clicked();
    clickItem(*browser, 9);
    EXPECT_EQ(store().integerForKey("Edit_Video_selectFunctionOfsetIndex"), 0); // stored page 0, the row stays
    EXPECT_EQ(browser->functionItemScrollview()->horizontalScrollBar()->value(), 800);

    clickCategory(*browser, 2);
    // A codec title set before the click, which choosing e1 replaces with that profile's H264.
    owner.selection.setTitle(OutputSelection::VideoCodec, QString("MPEG4"));
    clickItem(*browser, 1);
    EXPECT_EQ(owner.selection.extNameSelectTitle(), QString("e1"));
    EXPECT_EQ(store().integerForKey("Edit_selectFunListItemIndex"), 2);
    EXPECT_EQ(owner.selection.vcodecSelectTitle(), QString("H264"));
}

TEST_F(OutputFormatBrowserTest, OnlyTheChosenItemShowsItsSettingsButton) {
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    // After opening, the automatic choice shows the only settings button.
    EXPECT_EQ(settingsShown(*browser).count(true), 1);
    clickItem(*browser, 5);
    EXPECT_EQ(settingsShown(*browser).indexOf(true), 4);
    EXPECT_EQ(settingsShown(*browser).count(true), 1);
    // The selection mark covers the chosen item exactly.
    EXPECT_EQ(ViewFrame::frame(browser->itemSelectView()), ViewFrame::frame(browser->functionItemBtn_Childs().at(4)));
}

TEST_F(OutputFormatBrowserTest, RestoreBeyondTheRowAndPagesBeyondTheLast) {
    store().setInteger(1, "Edit_selectFunListItemIndex");
    store().setInteger(3, "Edit_Video_selectFunctionOfsetIndex");
    FakeFormatOwner owner(Family::Editor);
    auto browser = open(owner);
    clickCategory(*browser, 2);
    // Item 20 is beyond Eight's eight items. Clicking the category again reads the stored keys
    // afresh.
    store().setInteger(20, "Edit_selectItemIndex");
    store().setInteger(2, "Edit_selectFunListItemIndex");
    store().setString("mkv", "extName_SelectTitle");
    clickCategory(*browser, 2);
    EXPECT_EQ(browser->selectItemIndex(), 0);
    EXPECT_FALSE(store().hasKey("extName_SelectTitle")); // nothing is shown, so nothing stays chosen
    EXPECT_EQ(settingsShown(*browser).count(true), 0);
    EXPECT_EQ(browser->showFunctionBtn()->contentTitle(), QString());

    // Page 3 lies beyond Eight's only page. The left arrow stays enabled and steps from 3 to 2
    // without first clamping to the last page.
    store().setInteger(3, "Edit_Eight_selectFunctionOfsetIndex");
    clickCategory(*browser, 2);
    EXPECT_TRUE(browser->left_move_item_Btn()->isEnabled());
    EXPECT_FALSE(browser->right_move_item_Btn()->isEnabled());
    browser->action_left_move_item_Btn();
    EXPECT_EQ(browser->selectFunctionOfsetIndex(), 2);
}

TEST_F(OutputFormatBrowserTest, TheSettingsBadgeLeavesTheProfilesNameFree) {
    // The shipped icons are 80 x 80 points with the profile's name along their foot.
    QImage icon(80, 80, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    ASSERT_TRUE(icon.save(rootPath() + "/Video/p1.png"));
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    clickItem(*browser, 2);
    MOQButton* item = browser->functionItemBtn_Childs().at(1);
    QAbstractButton* settings = OutputFormatBrowser::settingsButtonOf(item);
    ASSERT_TRUE(settings->isVisibleTo(item));
    const ViewRect badge = ViewFrame::frame(settings);
    const ViewRect itemFrame = ViewFrame::frame(item);
    // The offset of a vertically centred 80-point icon in its item. With the item's 95-point
    // height, (95 - 80) / 2 = 7.5, so the badge must start at 47.5 or beyond.
    const double iconBottom = (itemFrame.height - icon.height()) / 2;
    EXPECT_GE(badge.y, iconBottom + icon.height() / 2.0) << "the badge stays off the icon's lower half";
    EXPECT_LE(badge.x + badge.width, itemFrame.width);
    EXPECT_LE(badge.y + badge.height, itemFrame.height);
    EXPECT_FALSE(settings->toolTip().isEmpty()) << "an icon-only button says what it does";
}

TEST_F(OutputFormatBrowserTest, CollapsesOnlyOnLowScreens) {
    struct Case {
        double screen;
        bool toggles;
        bool icon;
    };
    // Only screens of 780 points or less toggle; only those below 780 also get the icon view.
    for (const Case c : {Case{781, false, false}, Case{780, true, false}, Case{779, true, true}}) {
        FakeFormatOwner owner(Family::Joiner);
        auto browser = open(owner, c.screen);
        EXPECT_EQ(browser->showFunctionIconView() != nullptr, c.icon) << c.screen;
        const ViewRect before = ViewFrame::frame(owner.window.get());
        MOQButton* bar = browser->showFunctionBtn();
        bar->mouseDownAction()(bar);
        // The condition is never true, so this just runs events for 50 ms to let the animation
        // finish.
        Dispatch::runUntil([] { return false; }, 50);
        const ViewRect collapsed = ViewFrame::frame(owner.window.get());
        EXPECT_EQ(browser->isCollapsed(), c.toggles) << c.screen;
        // Collapsing takes 140 points off the window's height and keeps its top in place.
        EXPECT_EQ(collapsed.height, before.height - (c.toggles ? 140 : 0)) << c.screen;
        EXPECT_EQ(collapsed.y, before.y) << c.screen;
        if (!c.toggles)
            continue;
        // When collapsed, the host sits at -144 and the content at 54; expanding puts the host
        // back at 6.
        EXPECT_EQ(ViewFrame::frame(owner.host).y, -144);
        EXPECT_EQ(ViewFrame::frame(owner.content).y, 54);
        EXPECT_TRUE(browser->functionView()->isHidden());
        EXPECT_TRUE(browser->functionItemScrollview()->isHidden());
        bar->mouseDownAction()(bar);
        Dispatch::runUntil([] { return false; }, 50);
        // Expanding restores the window's frame exactly.
        EXPECT_EQ(ViewFrame::frame(owner.window.get()), before);
        EXPECT_EQ(ViewFrame::frame(owner.host).y, 6);
        EXPECT_FALSE(browser->functionView()->isHidden());
    }
}

TEST_F(OutputFormatBrowserTest, EditorCollapseAsksTheOwnerToLayOut) {
    FakeFormatOwner owner(Family::Editor);
    // A 700-point screen, low enough for the bar to toggle.
    auto browser = open(owner, 700);
    MOQButton* bar = browser->showFunctionBtn();
    bar->mouseDownAction()(bar);
    // The editor does not resize a window itself; it asks its owner, once, through the event loop.
    EXPECT_TRUE(Dispatch::runUntil([&] { return owner.changesizeCalls == 1; }, 2000));
}

TEST_F(OutputFormatBrowserTest, SingleAndNoCategories) {
    TextFiles::write(rootPath() + "/pf.dat", TextFiles::crlf({"[frmFormat]", "Count=1", "Type1=Audio"}));
    FakeFormatOwner owner(Family::Joiner);
    auto single = open(owner);
    ASSERT_EQ(single->function_Items().size(), 1);
    // A lone category is centred: (700 - 120) / 2 = 290.
    EXPECT_EQ(ViewFrame::frame(single->function_Items().first()).x, 290);
    EXPECT_EQ(single->functionItemChilds(), QStringList({"a1", "a2"}));

    TextFiles::write(rootPath() + "/pf.dat", TextFiles::crlf({"[frmFormat]", "Count=0"}));
    FakeFormatOwner emptyOwner(Family::Editor);
    // The stored index is set before opening with no categories. Neither arrow may write it, so it
    // stays 5.
    store().setInteger(5, "Edit_selectItemIndex");
    auto empty = open(emptyOwner);
    EXPECT_TRUE(empty->function_Items().isEmpty());
    EXPECT_TRUE(empty->functionItemChilds().isEmpty());
    EXPECT_FALSE(empty->left_move_item_Btn()->isEnabled());
    EXPECT_FALSE(empty->right_move_item_Btn()->isEnabled());
    empty->action_right_move_item_Btn();
    empty->action_left_move_item_Btn();
    EXPECT_EQ(store().integerForKey("Edit_selectItemIndex"), 5);
}

TEST_F(OutputFormatBrowserTest, ClipFormatAndEditLockDisableTheBrowser) {
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    SimpleData& clip = *owner.clips[0];
    // The clip's own format disables the category, the item and its settings button. The
    // selection's resolution title reads 640x480 afterwards and stays after the clip's format is
    // turned off.
    clip.setDefaultFormat(true);
    browser->setdefaultFormat(clip);
    EXPECT_EQ(owner.selection.resolutionSelectTitle(), QString("640x480"));
    EXPECT_FALSE(browser->function_Items().at(0)->isEnabled());
    EXPECT_FALSE(browser->functionItemBtn_Childs().at(0)->isEnabled());
    EXPECT_FALSE(OutputFormatBrowser::settingsButtonOf(browser->functionItemBtn_Childs().at(0))->isEnabled());
    clip.setDefaultFormat(false);
    browser->setdefaultFormat(clip);
    EXPECT_TRUE(browser->function_Items().at(0)->isEnabled());
    EXPECT_TRUE(OutputFormatBrowser::settingsButtonOf(browser->functionItemBtn_Childs().at(0))->isEnabled());
    EXPECT_EQ(owner.selection.resolutionSelectTitle(), QString("640x480"));

    // The edit lock disables the items but sets no force-disabled flag on the settings buttons.
    browser->enableEdit(false);
    EXPECT_FALSE(browser->functionItemBtn_Childs().at(3)->isEnabled());
    // The lock leaves the settings buttons' own flags alone (they follow their item while it is disabled).
    EXPECT_FALSE(OutputFormatBrowser::settingsButtonOf(browser->functionItemBtn_Childs().at(3))
                     ->testAttribute(Qt::WA_ForceDisabled));
    browser->enableEdit(true);
    EXPECT_TRUE(browser->function_Items().at(2)->isEnabled());
}

TEST_F(OutputFormatBrowserTest, SettingsButtonOpensTheDialogModallyAndFeedsChangesBack) {
    FakeFormatOwner owner(Family::Joiner);
    auto browser = open(owner);
    clickItem(*browser, 2);
    store().setString("Custom", "bitateSelectTitle");
    QSize dialogSize;
    // Stands in for running the dialog: it records the dialog's size, picks H264 in the first
    // combo box, and answers Stop. The second callback does nothing.
    Modal::setProvider(
        [&](QWidget* window) {
            dialogSize = window->size();
            QComboBox* codec = window->findChildren<QComboBox*>().value(0);
            EXPECT_NE(codec, nullptr);
            if (codec != nullptr)
                emit codec->activated(codec->findText("H264"));
            return Modal::kModalResponseStop;
        },
        [](int) {});
    QAbstractButton* settings = OutputFormatBrowser::settingsButtonOf(browser->functionItemBtn_Childs().at(1));
    const int changedBefore = owner.clipsChanged;
    emit settings->clicked();
    EXPECT_EQ(dialogSize, QSize(480, 480));
    // The dialog's change reaches the store, the owner's selection and the first clip's target
    // data.
    EXPECT_EQ(store().stringForKey("vcodecSelectTitle"), "H264");
    EXPECT_EQ(owner.selection.vcodecSelectTitle(), QString("H264"));
    EXPECT_EQ(owner.clips[0]->targetData()->metadata_vcodec(), "H264");
    // One clips-changed notification for the dialog's change.
    EXPECT_EQ(owner.clipsChanged, changedBefore + 1);
}
