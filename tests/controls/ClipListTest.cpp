/*
 * Tests for JoinnerCell, the row widget that shows one clip record, and for JoinnerTableView,
 * which builds one such row per record of a shared SimpleDataList. The clip helper makes records
 * with fixed lengths, sizes and cut ranges, so the expected label texts can be worked out by hand.
 * The ClipList fixture hosts a table in a window and records every report its closures make:
 * selections, default-format choices and transition choices. Some effects happen only on a later
 * turn of the event loop, so those tests wait with Dispatch::runUntil. Others flush deferred
 * deletes so that rows dropped by a reload are really gone before the rows are counted.
 */
#include "Dispatch.h"
#include "JoinnerCell.h"
#include "JoinnerTableView.h"
#include "LabelField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "NSProgressView.h"
#include "SimpleData.h"
#include "ViewFrame.h"
#include "WidgetHost.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <map>
#include <vector>

namespace {

// Every record is 3725.5 s long, shown as 01:02:05.50, and cut from 1 s to 4.5 s, a 3.5 s trim
// shown as 00:00:03.50. Its size of 12.34 reads back as 12.3MB. A width and height of 0 and 0 make
// a record without video.
std::shared_ptr<SimpleData> clip(const QString& name, int width = 640, int height = 360) {
    auto data = std::make_shared<SimpleData>();
    data->setPath("/media/" + name);
    data->setSelected(false);
    data->sourceData()->setWidth(width);
    data->sourceData()->setHeight(height);
    data->sourceData()->setDuration(3725.5f);
    data->sourceData()->setFileSize(12.34f);
    data->setCutTimeRange_start(1000000);
    data->setCutTimeRange_stop(4500000);
    return data;
}

// The frame values 38, 283 and 2 pin the row's layout for a 600 by 60 row, so any change to that
// layout has to update them.
TEST(JoinnerCell, ShowsTheClip) {
    JoinnerCell row(ViewRect{0, 0, 600, 60}, nullptr);
    row.setFileData(clip("holiday.mp4"));
    EXPECT_EQ(row.scrLabel()->text(), "holiday.mp4");
    EXPECT_EQ(row.sourceDurationLabel()->text(), "01:02:05.50");
    EXPECT_EQ(row.sourceFrameLabel()->text(), "640x360");
    EXPECT_EQ(row.sourceSizeLabel()->text(), "12.3MB");
    EXPECT_EQ(row.cuttedTimeLabel()->text(), "00:00:03.50");
    EXPECT_EQ(ViewFrame::frame(row.sourceLabel()).maxY(), 38) << "the line's top is where the layout puts it";
    EXPECT_EQ(ViewFrame::frame(row.sourceSizeLabel()).x, 283);
    EXPECT_EQ(ViewFrame::frame(row.effectBtn()).y, 2);
}

// Each label must be at least one font line tall. In ViewFrame's coordinates each label's y must
// be at or above the maxY of the label listed after it, so no two labels overlap.
TEST(JoinnerCell, LabelsShowWhatHangsBelowTheLineAndDoNotOverlap) {
    JoinnerCell row(ViewRect{0, 0, 600, 60}, nullptr);
    row.setFileData(clip("my_holiday_clip.mp4"));
    const std::vector<LabelField*> column = {row.scrLabel(), row.sourceLabel(), row.cuttedLabel()};
    for (LabelField* label : column)
        EXPECT_GE(label->height(), QFontMetrics(label->font()).height()) << label->text().toStdString();
    for (size_t i = 0; i + 1 < column.size(); ++i)
        EXPECT_GE(ViewFrame::frame(column[i]).y, ViewFrame::frame(column[i + 1]).maxY())
            << column[i]->text().toStdString();

    // A name of underscores alone: every one of them lies below the baseline and must still be drawn.
    row.scrLabel()->setText("________");
    // The label's own rendering is grabbed. A pixel counts as ink when it is both dark (gray below
    // 128) and mostly opaque (alpha above 128), so more than 10 such pixels means the underscores
    // were drawn and not clipped.
    const QImage shot = row.scrLabel()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128 && qAlpha(shot.pixel(x, y)) > 128)
                ++ink;
    EXPECT_GT(ink, 10) << "the underscores are drawn";
}

// The argument is in MB, and smaller units multiply by 1024. For example, 0.5 becomes 512.0KB, and
// 0.0005 × 1048576 = 524.288 becomes 524.3B.
TEST(JoinnerCell, SizeTexts) {
    EXPECT_EQ(JoinnerCell::sizeText(12.34f), "12.3MB");
    EXPECT_EQ(JoinnerCell::sizeText(0.5f), "512.0KB");
    EXPECT_EQ(JoinnerCell::sizeText(0.0005f), "524.3B");
    EXPECT_EQ(JoinnerCell::sizeText(1.0f), "1.0MB");
}

// Worked cases: 0.6 s to 1.4 s of a 2 s clip keeps 0.8 s, and inverted it writes 2 − 0.8 = 1.2 s.
// For the long clip, 3725.5 − 3.5 = 3722.0 s, shown as 01:02:02.00. A range of 0 to 2.5 s on a 2 s
// clip, inverted, would give −0.5 s and must show 0.
TEST(JoinnerCell, TrimmedIsWhatTheClipsJobWrites) {
    struct Case {
        float duration;
        qint64 start;
        qint64 stop;
        bool inverted;
        float trimmed;
        const char* shown;
    };
    // Keeping writes the range; removing it writes the rest of the file.
    const Case cases[] = {
        {2.0f, 600000, 1400000, false, 0.8f, "00:00:00.80"},
        {2.0f, 600000, 1400000, true, 1.2f, "00:00:01.20"},
        {3725.5f, 1000000, 4500000, true, 3722.0f, "01:02:02.00"},
        {2.0f, 0, 2000000, true, 0.0f, "00:00:00.00"},
        {2.0f, 0, 2500000, true, 0.0f, "00:00:00.00"}, // a range past a shorter probe: nothing, not below 0
    };
    // Each case gets a fresh record and a fresh row. The row's label is then checked against the
    // same value that trimmedSeconds returns.
    for (const Case& c : cases) {
        auto data = clip("range.mp4");
        data->sourceData()->setDuration(c.duration);
        data->setCutTimeRange_start(c.start);
        data->setCutTimeRange_stop(c.stop);
        data->setIsTrimFanxuan(c.inverted);
        EXPECT_NEAR(JoinnerCell::trimmedSeconds(*data), c.trimmed, 1e-4) << c.start << ".." << c.stop;
        JoinnerCell row(ViewRect{0, 0, 600, 60}, nullptr);
        row.setFileData(data);
        EXPECT_EQ(row.cuttedTimeLabel()->text(), c.shown) << c.start << ".." << c.stop << " inverted " << c.inverted;
    }
}

// A clip with no frame size counts as audio only, so the default-format check and the transition
// controls are hidden.
TEST(JoinnerCell, ClipWithoutVideoHidesCheckAndTransition) {
    JoinnerCell row(ViewRect{0, 0, 600, 60}, nullptr);
    row.setFileData(clip("song.mp3", 0, 0));
    EXPECT_TRUE(row.defaultoutputformat()->isHidden());
    EXPECT_TRUE(row.effectLabel()->isHidden());
    EXPECT_TRUE(row.effectBtn()->isHidden());
}

// The row is parented to a shown host window so that clicks reach it. Setting the data with the
// selected flag stores the selection silently. Each call to setSelected runs the closure, even
// when nothing changes. A click runs the mouse-down closure only when the row is unselected and
// enabled.
TEST(JoinnerCell, SelectionClosuresAndClicks) {
    WidgetHost host(700, 100);
    auto* row = new JoinnerCell(ViewRect{0, 0, 600, 60}, host.window());
    row->show();
    int downs = 0;
    int selections = 0;
    row->setMouseDownBlock([&downs](JoinnerCell*) { ++downs; });
    row->setSelectedBlock([&selections](JoinnerCell*) { ++selections; });
    auto data = clip("a.mp4");
    data->setSelected(true);
    row->setFileData(data);
    EXPECT_TRUE(row->selected());
    EXPECT_EQ(selections, 0) << "a record's selection is stored without the closure";
    WidgetHost::click(row, 300, 30);
    EXPECT_EQ(downs, 0) << "a click on a selected row runs nothing";
    row->setSelected(true);
    row->setSelected(true);
    EXPECT_EQ(selections, 2) << "every setSelected runs the closure";
    row->setSelected(false);
    row->setEnabele(false);
    WidgetHost::click(row, 300, 30);
    EXPECT_EQ(downs, 0);
    row->setEnabele(true);
    WidgetHost::click(row, 300, 30);
    EXPECT_EQ(downs, 1);
}

// A click on the check does not change the record straight away. The toggle and the report arrive
// on a later turn of the event loop, which runUntil pumps. A second click turns the flag and the
// check back off.
TEST(JoinnerCell, CheckTogglesTheClipsDefaultFormatOneTurnLater) {
    WidgetHost host(700, 100);
    auto* row = new JoinnerCell(ViewRect{0, 0, 600, 60}, host.window());
    row->show();
    auto data = clip("a.mp4");
    row->setFileData(data);
    int reports = 0;
    row->setSelecteddefaultFormatoutputBlock([&reports](JoinnerCell*) { ++reports; });
    const ViewRect check = ViewFrame::frame(row->defaultoutputformat());
    WidgetHost::click(row->defaultoutputformat(), check.width / 2, check.height / 2);
    EXPECT_FALSE(data->defaultFormat()) << "nothing happens inside the click";
    ASSERT_TRUE(Dispatch::runUntil([&] { return reports == 1; }, 2000));
    EXPECT_TRUE(data->defaultFormat());
    EXPECT_TRUE(row->defaultoutputformat()->selected());
    WidgetHost::click(row->defaultoutputformat(), check.width / 2, check.height / 2);
    ASSERT_TRUE(Dispatch::runUntil([&] { return reports == 2; }, 2000));
    EXPECT_FALSE(data->defaultFormat());
    EXPECT_FALSE(row->defaultoutputformat()->selected());
}

// The fixture has a 600 by 250 table with rows 60 high inside a 700 by 300 host, holding `count`
// records named clip0.mp4 onward. Each closure appends what it reports to the matching vector.
// reloadData builds the rows, and the first reload also reports row 0 as selected.
struct ClipList {
    explicit ClipList(int count) : host(700, 300) {
        items = std::make_shared<SimpleDataList>();
        for (int i = 0; i < count; ++i)
            items->append(clip(QString("clip%1.mp4").arg(i)));
        list = new JoinnerTableView(ViewRect{0, 0, 600, 250}, host.window());
        list->show();
        list->setItems(items);
        list->setRowHeight(60);
        list->setSelectItemBlock([this](const std::shared_ptr<SimpleData>& item) { selected.push_back(item); });
        list->setSelectDefaultOutputFormatBlock(
            [this](const std::shared_ptr<SimpleData>& item) { defaults.push_back(item); });
        list->setSelectTranstionEffectBlock([this](long long row, long long kind) {
            transitions.push_back({row, kind});
        });
        list->reloadData();
    }
    // The point (300, 30) is the middle of a 600-wide row that is 60 high.
    void clickRow(int i) {
        JoinnerCell* row = list->cells()[i];
        WidgetHost::click(row, 300, 30);
    }

    WidgetHost host;
    std::shared_ptr<SimpleDataList> items;
    JoinnerTableView* list;
    std::vector<std::shared_ptr<SimpleData>> selected;
    std::vector<std::shared_ptr<SimpleData>> defaults;
    std::vector<std::pair<long long, long long>> transitions;
};

// Rows sit 63 apart, which is 60 of height plus 3. ViewFrame's y counts up from the bottom of the
// 250-high view, so row 0 is at 250 − 63 = 187 and row 1 at 124. A transition belongs between a
// clip and the next one, so only the last row hides it.
TEST(JoinnerTableView, ReloadBuildsRowsTopDownAndSelectsRowZero) {
    ClipList l(3);
    ASSERT_EQ(l.list->cells().size(), 3);
    EXPECT_EQ(ViewFrame::frame(l.list->cells()[0]).y, 250 - 63);
    EXPECT_EQ(ViewFrame::frame(l.list->cells()[1]).y, 250 - 126);
    EXPECT_TRUE(l.list->cells()[0]->selected());
    EXPECT_EQ(l.selected, (std::vector<std::shared_ptr<SimpleData>>{l.items->at(0)}));
    EXPECT_FALSE(l.list->cells()[0]->effectBtn()->isHidden());
    EXPECT_FALSE(l.list->cells()[1]->effectBtn()->isHidden());
    EXPECT_TRUE(l.list->cells()[2]->effectBtn()->isHidden()) << "no transition after the last clip";
}

// With no rows, the scrolled content keeps the scroll view's own height of 250, and nothing is
// reported.
TEST(JoinnerTableView, EmptyListAndSingleClip) {
    ClipList empty(0);
    EXPECT_TRUE(empty.list->cells().isEmpty());
    EXPECT_EQ(empty.list->scrollContentView()->height(), 250) << "a document as tall as the scroll view";
    EXPECT_TRUE(empty.selected.empty());
    ClipList one(1);
    EXPECT_TRUE(one.list->cells()[0]->effectBtn()->isHidden());
}

// Only the selection closure is set here, so every row hides the default-format check and the
// transition controls.
TEST(JoinnerTableView, WithoutClosuresRowsHideCheckAndTransition) {
    WidgetHost host(700, 300);
    auto items = std::make_shared<SimpleDataList>(SimpleDataList{clip("a.mp4"), clip("b.mp4")});
    auto* list = new JoinnerTableView(ViewRect{0, 0, 600, 250}, host.window());
    list->setItems(items);
    list->setRowHeight(60);
    list->setSelectItemBlock([](const std::shared_ptr<SimpleData>&) {});
    list->reloadData();
    for (JoinnerCell* row : list->cells()) {
        EXPECT_TRUE(row->defaultoutputformat()->isHidden());
        EXPECT_TRUE(row->effectBtn()->isHidden());
        EXPECT_TRUE(row->effectLabel()->isHidden());
    }
}

// Clicking row 2 moves the selection from row 0 to row 2 and reports row 2's record. Clicking the
// already selected row reports nothing again.
TEST(JoinnerTableView, ClickSelectsAndReports) {
    ClipList l(3);
    l.clickRow(2);
    EXPECT_TRUE(l.list->cells()[2]->selected());
    EXPECT_FALSE(l.list->cells()[0]->selected());
    EXPECT_EQ(l.list->selectedRow(), 2);
    EXPECT_EQ(l.list->selectedItem(), l.items->at(2));
    EXPECT_EQ(l.selected.back(), l.items->at(2));
    const size_t reports = l.selected.size();
    l.clickRow(2);
    EXPECT_EQ(l.selected.size(), reports) << "a click on the selected row runs nothing";
}

// This is how an owner re-feeds the list: items, then the previous row, then reporting turned off,
// then reload. The old row stays selected with no report, and a later click still reports.
TEST(JoinnerTableView, RefeedKeepsTheRowWithoutReporting) {
    ClipList l(3);
    l.clickRow(1);
    l.selected.clear();
    const long long had = l.list->selectedRow();
    l.list->setItems(l.items);
    l.list->setSelectedRow(had);
    l.list->setDisabelSelectBlock(true);
    l.list->reloadData();
    EXPECT_TRUE(l.list->cells()[1]->selected());
    EXPECT_FALSE(l.list->cells()[0]->selected());
    EXPECT_TRUE(l.selected.empty());
    l.clickRow(2);
    EXPECT_EQ(l.selected, (std::vector<std::shared_ptr<SimpleData>>{l.items->at(2)}));
}

// The selection closure replaces the rows while the clicked row's click is still running. Flushing
// deferred deletes destroys any row dropped by the reload before the table is checked.
TEST(JoinnerTableView, OwnerMayReloadFromInsideASelection) {
    ClipList l(3);
    l.list->setSelectItemBlock([&l](const std::shared_ptr<SimpleData>& item) {
        l.selected.push_back(item);
        // A re-feed straight from the report: the clicked row is dropped while its click is running.
        const long long had = l.list->selectedRow();
        l.list->setItems(l.items);
        l.list->setSelectedRow(had);
        l.list->setDisabelSelectBlock(true);
        l.list->reloadData();
    });
    l.clickRow(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(l.list->cells().size(), 3);
    EXPECT_TRUE(l.list->cells()[2]->selected());
    EXPECT_EQ(l.selected.back(), l.items->at(2));
}

// What a reload keeps: the row widget of every clip still listed (at the clip's new place, with its new index), a new
// row for a new clip, none for a clip that went; every row shows its clip and the selected row alone is selected.
TEST(JoinnerTableView, ReloadKeepsTheRowsOfListedClipsAndPlacesThemAfresh) {
    struct Case {
        const char* name;
        std::function<void(SimpleDataList&)> change;
        long long selectedRow;
    };
    // This change is used in a case that also selects row 1.
    const auto added = [](SimpleDataList& items) { items.append(clip("new.mp4")); };
    const Case cases[] = {
        {"nothing changed", [](SimpleDataList&) {}, 2},
        {"a clip added at the end", added, 1},
        {"a clip added in front", [](SimpleDataList& items) { items.prepend(clip("first.mp4")); }, 3},
        {"the middle clip removed", [](SimpleDataList& items) { items.removeAt(1); }, 1},
        {"two clips swapped", [](SimpleDataList& items) { items.swapItemsAt(0, 1); }, 0},
        {"every clip removed", [](SimpleDataList& items) { items.clear(); }, 0},
    };
    // Each case starts from a new three-clip list. The map links each record's address to the row
    // widget that showed it before the change.
    for (const Case& c : cases) {
        ClipList l(3);
        std::map<const SimpleData*, JoinnerCell*> before;
        for (JoinnerCell* row : l.list->cells())
            before[row->fileData().get()] = row;
        c.change(*l.items);
        l.list->setSelectedRow(c.selectedRow);
        l.list->setDisabelSelectBlock(true);
        l.list->reloadData();
        // Flushing deferred deletes here lets the count of the content view's direct children show
        // that rows of removed records were destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QList<JoinnerCell*>& rows = l.list->cells();
        ASSERT_EQ(rows.size(), l.items->size()) << c.name;
        EXPECT_EQ(l.list->scrollContentView()->findChildren<JoinnerCell*>(Qt::FindDirectChildrenOnly).size(),
                  rows.size())
            << c.name << ": the rows of removed clips are gone";
        for (int i = 0; i < rows.size(); ++i) {
            const auto& item = l.items->at(i);
            EXPECT_EQ(rows[i]->fileData(), item) << c.name << " row " << i;
            EXPECT_EQ(rows[i]->index(), i) << c.name;
            EXPECT_EQ(rows[i]->scrLabel()->text(), QFileInfo(item->path()).fileName()) << c.name;
            // Rows stack down from the top of the content view, 63 apart, whatever the number of
            // records.
            EXPECT_EQ(ViewFrame::frame(rows[i]).y, l.list->scrollContentView()->height() - (i + 1) * 63.0) << c.name;
            EXPECT_EQ(rows[i]->selected(), i == c.selectedRow) << c.name << " row " << i;
            EXPECT_EQ(rows[i]->effectBtn()->isHidden(), i == rows.size() - 1) << c.name << " row " << i;
            // Only a record that was listed before the change has an old row, and that row must be
            // the same widget, now at its new index.
            const auto kept = before.find(item.get());
            if (kept != before.end()) {
                EXPECT_EQ(rows[i], kept->second) << c.name << ": the row of a listed clip is kept";
            }
        }
    }
}

// Row 1 is kept with a new stop of 3 s, so it shows 3 − 1 = 2 s. Its transition and tooltip follow
// the record. Its progress is hidden and reset to 0, as on a newly built row.
TEST(JoinnerTableView, AKeptRowShowsItsClipsNewRangeAndLosesItsProgress) {
    ClipList l(3);
    l.clickRow(1);
    l.list->showProgress(1);
    l.list->setExportProgress(0.5f);
    JoinnerCell* kept = l.list->cells()[1];
    l.items->at(1)->setCutTimeRange_stop(3000000);
    l.items->at(1)->setTransitionEffect(JoinnerCell::TransitionFade);
    const long long had = l.list->selectedRow();
    l.list->setItems(l.items);
    l.list->setSelectedRow(had);
    l.list->setDisabelSelectBlock(true);
    l.list->reloadData();
    ASSERT_EQ(l.list->cells()[1], kept);
    EXPECT_TRUE(kept->selected());
    EXPECT_EQ(kept->cuttedTimeLabel()->text(), "00:00:02.00");
    EXPECT_EQ(kept->effectBtn()->currentIndex(), JoinnerCell::TransitionFade);
    EXPECT_EQ(kept->effectBtn()->toolTip(), kept->effectBtn()->itemText(JoinnerCell::TransitionFade));
    EXPECT_TRUE(kept->progress()->isHidden()) << "as a newly built row";
    EXPECT_EQ(kept->progress()->progress(), 0.0f);
    EXPECT_EQ(l.list->cells()[0]->cuttedTimeLabel()->text(), "00:00:03.50") << "the rows around it as they were";
    EXPECT_EQ(l.list->cells()[2]->cuttedTimeLabel()->text(), "00:00:03.50");

    // Without the owner's closures a kept row has none either, as a new row would.
    l.list->setSelectDefaultOutputFormatBlock(nullptr);
    l.list->setSelectTranstionEffectBlock(nullptr);
    l.list->reloadData();
    ASSERT_EQ(l.list->cells()[1], kept);
    EXPECT_FALSE(kept->SelecteddefaultFormatoutputBlock());
    EXPECT_FALSE(kept->SelectedTransitionEffectBlock());
    EXPECT_TRUE(kept->defaultoutputformat()->isHidden());
    EXPECT_TRUE(kept->effectBtn()->isHidden());
    // And with them again, its controls come back.
    l.list->setSelectDefaultOutputFormatBlock([](const std::shared_ptr<SimpleData>&) {});
    l.list->setSelectTranstionEffectBlock([](long long, long long) {});
    l.list->reloadData();
    EXPECT_FALSE(kept->defaultoutputformat()->isHidden());
    EXPECT_FALSE(kept->effectBtn()->isHidden());
}

// After the first and last records swap places, each row must report the record now at its index.
// Choosing a transition on row 0 reports (0, 2) and stores 2 on record 0.
TEST(JoinnerTableView, AMovedRowAnswersForItsNewPlace) {
    ClipList l(3);
    l.items->swapItemsAt(0, 2);
    l.list->reloadData();
    l.selected.clear();
    l.clickRow(2);
    EXPECT_EQ(l.list->selectedRow(), 2);
    EXPECT_EQ(l.selected, (std::vector<std::shared_ptr<SimpleData>>{l.items->at(2)}));
    QComboBox* choice = l.list->cells()[0]->effectBtn();
    choice->setCurrentIndex(2);
    emit choice->activated(2);
    EXPECT_EQ(l.transitions.back(), (std::pair<long long, long long>{0, 2}));
    EXPECT_EQ(l.items->at(0)->transitionEffect(), 2);
}

// When the table's width changes from 600 to 500, reloadData builds new rows at the new width
// instead of keeping the old ones.
TEST(JoinnerTableView, RowsOfAnotherWidthAreBuiltAgain) {
    ClipList l(2);
    JoinnerCell* narrow = l.list->cells()[0];
    ViewFrame::setFrame(l.list, ViewRect{0, 0, 500, 250});
    l.list->reloadData();
    EXPECT_NE(l.list->cells()[0], narrow);
    EXPECT_EQ(l.list->cells()[0]->width(), 500);
}

// Only one record holds the default-format flag. Checking row 2 moves the flag from record 0,
// unchecks row 0 and reports record 2. Checking row 2 again clears the flag and leaves no record
// flagged.
TEST(JoinnerTableView, DefaultFormatIsKeptOnOneClip) {
    ClipList l(3);
    l.items->at(0)->setDefaultFormat(true);
    l.list->reloadData();
    JoinnerCell* row2 = l.list->cells()[2];
    const ViewRect check = ViewFrame::frame(row2->defaultoutputformat());
    WidgetHost::click(row2->defaultoutputformat(), check.width / 2, check.height / 2);
    ASSERT_TRUE(Dispatch::runUntil([&] { return l.defaults.size() == 1; }, 2000));
    EXPECT_EQ(l.defaults[0], l.items->at(2));
    EXPECT_TRUE(l.items->at(2)->defaultFormat());
    EXPECT_FALSE(l.items->at(0)->defaultFormat());
    EXPECT_FALSE(l.list->cells()[0]->defaultoutputformat()->selected());

    WidgetHost::click(row2->defaultoutputformat(), check.width / 2, check.height / 2);
    ASSERT_TRUE(Dispatch::runUntil([&] { return l.defaults.size() == 2; }, 2000));
    EXPECT_EQ(l.defaults[1], l.items->at(2));
    EXPECT_FALSE(l.items->at(2)->defaultFormat()) << "clearing the flagged clip leaves none";
}

// setCurrentIndex does not emit QComboBox::activated, which fires only on user interaction, so the
// test emits it by hand to run the row's handler.
TEST(JoinnerTableView, TransitionChoiceIsStoredAndReported) {
    ClipList l(3);
    QComboBox* choice = l.list->cells()[1]->effectBtn();
    choice->setCurrentIndex(3);
    emit choice->activated(3);
    EXPECT_EQ(l.items->at(1)->transitionEffect(), 3);
    ASSERT_FALSE(l.transitions.empty());
    EXPECT_EQ(l.transitions.back(), (std::pair<long long, long long>{1, 3}));
}

// showProgress shows the bar of the given row and selects it, while row 0 stays selected too. A
// value below 1 keeps the bar visible, and 1.0 hides it. hiddenProgress also hides it. Progress
// set while naming row 3 or 9, which don't exist in a three-row list, is ignored, and selectedRow
// keeps the 9 it was given.
TEST(JoinnerTableView, ExportProgress) {
    ClipList l(3);
    l.list->showProgress(2);
    NSProgressView* bar = l.list->cells()[2]->progress();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(l.list->cells()[2]->selected());
    EXPECT_TRUE(l.list->cells()[0]->selected()) << "the row selected before stays selected";
    l.list->setExportProgress(0.999f);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FLOAT_EQ(bar->progress(), 0.999f);
    l.list->setExportProgress(1.0f);
    EXPECT_TRUE(bar->isHidden());
    l.list->setExportProgress(0.5f);
    l.list->hiddenProgress(2);
    EXPECT_TRUE(bar->isHidden());
    l.list->showProgress(3);
    l.list->hiddenProgress(-1);
    l.list->setSelectedRow(9);
    l.list->setExportProgress(0.5f); // names no row: ignored
    EXPECT_EQ(l.list->selectedRow(), 9);
}

} // namespace
