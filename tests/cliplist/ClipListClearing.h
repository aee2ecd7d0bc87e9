#pragma once

#include "ClipWindowDriver.h"

#include "ClipListPanel.h"
#include "ResourceBundle.h"

#include <gtest/gtest.h>

// Clear in a window that lists clips, driven with `count` (two or more) clips listed: it asks first, naming how
// many clips go; Cancel keeps every clip; with one clip left the question speaks of that one; "Clear List" empties
// the list.
template <typename Controller> void expectClearAsksFirst(ClipWindowDriver<Controller>& w, int count) {
    ASSERT_GE(count, 2);
    ASSERT_EQ(w.controller.fileList()->size(), count);
    const QString all = ResourceBundle::localizedStringForKey("ClipListClearQuestion").arg(count);
    const QString one = ResourceBundle::localizedStringForKey("ClipListClearQuestionOne");
    const QStringList buttons = {ResourceBundle::localizedStringForKey("EasyCutClearButton"),
                                 ResourceBundle::localizedStringForKey("CancelBtn")};
    ClipListPanel* list = w.controller.listPanel();

    struct Case {
        int answer;
        int clipsBefore;
        QString question;
        int clipsAfter;
    };
    for (const Case& c : {Case{1, count, all, count}, Case{1, 1, one, 1}, Case{0, 1, one, 0}}) {
        while (int(w.controller.fileList()->size()) > c.clipsBefore)
            w.click(list->removeBtn());
        ASSERT_EQ(w.controller.fileList()->size(), c.clipsBefore);
        w.questions.clear();
        w.answer = c.answer;
        w.click(list->clearBtn());
        ASSERT_EQ(w.questions.size(), 1u) << "Clear asks once with " << c.clipsBefore << " clips";
        EXPECT_EQ(w.questions.front().informativeText, c.question);
        EXPECT_EQ(w.questions.front().buttons, buttons);
        EXPECT_EQ(w.controller.fileList()->size(), c.clipsAfter);
        EXPECT_EQ(w.controller.fileListTableView()->isVisible(), c.clipsAfter > 0);
    }
    w.answer = 0;
    EXPECT_TRUE(w.controller.listPanel()->emailIconView()->isVisible());
}
