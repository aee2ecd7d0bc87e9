/*
 * Checks that EffectListFile turns property-list XML into name and id entries in file order,
 * dropping bad rows and yielding nothing for unreadable input, and that each bundled entry is
 * taken by the media engine. It also checks that EffectSettings::toggle keeps chosen ids ascending
 * and removes an id on its second choice. Last, it checks which settings count as changing the
 * picture or the sound level. The helpers build plist text so each case fits in one expression.
 */
#include "EffectListFile.h"
#include "EffectSettings.h"
#include "libMediaCore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Wraps a body in the XML declaration and a plist root; no DOCTYPE line is written.
QByteArray plist(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// The caller passes whole value elements, not bare text, so a case can give a wrongly typed id
// such as a string.
QByteArray dict(const QByteArray& name, const QByteArray& id) {
    return "<dict><key>EffectName</key>" + name + "<key>EffectId</key>" + id + "</dict>";
}

// The expected entries are listed in the order parse must return them.
struct ListCase {
    const char* what;
    QByteArray contents;
    QList<EffectListEntry> expected;
};

} // namespace

TEST(EffectListFile, ReadsRowsInFileOrderAndLeavesOutBrokenOnes) {
    // A bad row (wrongly typed id, missing name, id too large) is dropped alone while the rows
    // beside it stay; faults of the whole file (root not an array, not a plist, unclosed XML,
    // empty) give no rows.
    const std::vector<ListCase> cases = {
        {"two rows", plist("<array>" + dict("<string>Gray</string>", "<integer>1</integer>") +
                           dict("<string>Blur</string>", "<integer>4</integer>") + "</array>"),
         {{"Gray", 1}, {"Blur", 4}}},
        {"file order, not id order", plist("<array>" + dict("<string>B</string>", "<integer>9</integer>") +
                                           dict("<string>A</string>", "<integer>2</integer>") + "</array>"),
         {{"B", 9}, {"A", 2}}},
        {"keys in either order", plist("<array><dict><key>EffectId</key><integer>5</integer>"
                                       "<key>EffectName</key><string>Sharpen</string></dict></array>"),
         {{"Sharpen", 5}}},
        {"id as a string is left out", plist("<array>" + dict("<string>X</string>", "<string>3</string>") +
                                             dict("<string>Y</string>", "<integer>6</integer>") + "</array>"),
         {{"Y", 6}}},
        {"missing name is left out", plist("<array><dict><key>EffectId</key><integer>1</integer></dict></array>"),
         {}},
        {"id too large is left out", plist("<array>" + dict("<string>Z</string>", "<integer>99999999999</integer>") +
                                           "</array>"),
         {}},
        {"empty array", plist("<array/>"), {}},
        {"root is a dictionary", plist(dict("<string>Gray</string>", "<integer>1</integer>")), {}},
        {"not a property list", "Gray=1\n", {}},
        {"broken XML", plist("<array>" + dict("<string>Gray</string>", "<integer>1</integer>")), {}},
        {"empty file", "", {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole list is compared, so both the count and the order of entries matter.
        EXPECT_EQ(EffectListFile::parse(c.contents), c.expected);
    }
    // A path that cannot be read gives an empty list, as a broken file does.
    EXPECT_TRUE(EffectListFile::read("/nonexistent/EffectList.plist").isEmpty());
}

TEST(EffectListFile, EveryBundledEffectIsOneTheEngineTakes) {
    const QList<EffectListEntry> effects = EffectListFile::bundled();
    // At least three entries are required, so the loop below cannot pass with nothing to check.
    ASSERT_GE(effects.size(), 3);
    CONVERT_HANDLE job = apiMediaConvertCreate();
    ASSERT_NE(job, nullptr);
    for (const EffectListEntry& e : effects) {
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_FALSE(e.name.isEmpty());
        // A positive return is taken as the engine accepting the id; the one job serves every id
        // and is closed after.
        EXPECT_GT(apiMediaConvertAddImageEffect(job, e.id), 0);
    }
    apiMediaConvertClose(job);
}

TEST(EffectSettings, ChosenIdsStayAscendingAndAChoiceTwiceTakesItBack) {
    struct Step {
        int id;
        bool added;
        std::vector<int> after;
    };
    // Traced: 7 gives {7}; 3 goes before it, {3, 7}; 5 goes between; choosing 5 again removes it
    // and returns false.
    const std::vector<Step> steps = {
        {7, true, {7}}, {3, true, {3, 7}}, {5, true, {3, 5, 7}}, {5, false, {3, 7}}, {7, false, {3}},
        {1, true, {1, 3}}, {3, false, {1}}, {1, false, {}},
    };
    std::vector<int> ids;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(EffectSettings::toggle(ids, s.id), s.added);
        EXPECT_EQ(ids, s.after);
    }
}

TEST(EffectSettings, OnlyAnEffectOrAnAdjustmentChangesThePictureAndOnlyALevelOtherThanOneTheSound) {
    struct Case {
        const char* what;
        EffectSettings settings;
        double mainLevel;
        bool picture;
        bool level;
    };
    EffectSettings effect;
    effect.effectIds = {3};
    EffectSettings bright;
    bright.brightness = 10;
    EffectSettings contrast;
    contrast.contrast = -5;
    EffectSettings saturation;
    saturation.saturation = 1;
    EffectSettings louder;
    louder.volume = 1.5;
    EffectSettings louderByHalf; // 0.5 x 2 = 1
    louderByHalf.volume = 2.0;
    const Case cases[] = {
        {"untouched", EffectSettings(), 1.0, false, false},
        {"an effect", effect, 1.0, true, false},
        {"brightness", bright, 1.0, true, false},
        {"contrast", contrast, 1.0, true, false},
        {"saturation", saturation, 1.0, true, false},
        {"louder", louder, 1.0, false, true},
        {"the file's own sound muted", EffectSettings(), 0.0, false, true},
        {"a lower level made up by the gain", louderByHalf, 0.5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.settings.changesPicture(), c.picture);
        // From these cases, the level counts as changed when volume times the main level differs
        // from one: 1.5 x 1 and 1 x 0 change it, 2 x 0.5 does not.
        EXPECT_EQ(c.settings.changesLevel(c.mainLevel), c.level);
    }
}
