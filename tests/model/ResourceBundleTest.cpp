/*
 * Checks that ResourceBundle finds localized texts and bundled pictures under a bundle folder that
 * can be set, and that the shipped tables and pictures exist. The fixture builds a small bundle in
 * a temporary directory, points the static ResourceBundle at it and selects English. TearDown
 * resets both to empty strings, which selects the default bundle and language again.
 * ResourceBundle's path and language are shared by the whole process, so each test depends on that
 * reset or on setting them itself. The last two tests read the default bundle, chosen by passing
 * an empty path.
 */
#include "ResourceBundle.h"
#include "StringsTable.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Missing parent folders are made first because QFile::open does not create directories. A failed
// ASSERT_TRUE here leaves only this helper, so the calling test keeps running with the failure
// recorded.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A bundle of our own, so the test does not depend on the texts shipped.
class ResourceBundleTest : public ::testing::Test {
protected:
    // The zh-Hans table repeats Title, lacks OnlyEnglish and has a line that is not a key/value
    // pair. Lookups against it therefore test fallback to English and a table that still loads
    // with a malformed line in it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.filePath("en.lproj/Main.strings"), "\"Title\" = \"Clipwright\";\n\"OnlyEnglish\" = \"E\";\n");
        writeFile(dir.filePath("zh-Hans.lproj/Main.strings"), "\"Title\" = \"剪辑\";\nbroken line\n");
        // The 4x2 red BMP is a real picture with a known size. broken.png has an image extension
        // but holds text, so it must decode to nothing.
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QDir().mkpath(dir.filePath("Main"));
        ASSERT_TRUE(image.save(dir.filePath("Main/btnCrop_Normal.bmp"), "BMP"));
        writeFile(dir.filePath("Main/broken.png"), "not an image");
        ResourceBundle::setBundlePath(dir.path());
        ResourceBundle::setLanguage("en");
    }
    // Empty strings bring back the default bundle and language, so the shipped-resource tests and
    // other suites are not affected by this fixture.
    void TearDown() override {
        ResourceBundle::setBundlePath(QString());
        ResourceBundle::setLanguage(QString());
    }
    QTemporaryDir dir;
};

} // namespace

// A missing key comes back as the key itself, and the second argument plays no part when the key
// is found. Under zh-Hans, a key absent from that table is answered from the English one.
TEST_F(ResourceBundleTest, LooksUpTextsAndGivesTheKeyWhenMissing) {
    EXPECT_EQ(ResourceBundle::localizedStringForKey("Title"), "Clipwright");
    EXPECT_EQ(ResourceBundle::localizedStringForKey("NoSuchKey"), "NoSuchKey");
    EXPECT_EQ(ResourceBundle::localizedStringForKey("Title", "ignored"), "Clipwright");

    ResourceBundle::setLanguage("zh-Hans");
    EXPECT_EQ(ResourceBundle::localizedStringForKey("Title"), QString::fromUtf8("剪辑"));
    EXPECT_EQ(ResourceBundle::localizedStringForKey("OnlyEnglish"), "E") << "falls back to English";
    EXPECT_EQ(ResourceBundle::localizedStringForKey("NoSuchKey"), "NoSuchKey");
}

// Only a readable picture file gives an image. A missing name, undecodable content, a folder and
// an empty name each give a null QImage. pathForResource returns the full path inside the bundle,
// or an empty string when nothing is there.
TEST_F(ResourceBundleTest, LoadsImagesAndGivesNoneWhenMissing) {
    const QImage image = ResourceBundle::imageWithfileName("Main/btnCrop_Normal.bmp");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(4, 2));
    EXPECT_TRUE(ResourceBundle::imageWithfileName("Main/btnNothing_Normal.bmp").isNull());
    EXPECT_TRUE(ResourceBundle::imageWithfileName("Main/broken.png").isNull());
    EXPECT_TRUE(ResourceBundle::imageWithfileName("Main").isNull()) << "a folder is no image";
    EXPECT_TRUE(ResourceBundle::imageWithfileName("").isNull());
    EXPECT_EQ(ResourceBundle::pathForResource("Main/btnCrop_Normal.bmp"), dir.filePath("Main/btnCrop_Normal.bmp"));
    EXPECT_TRUE(ResourceBundle::pathForResource("Main/none.bmp").isEmpty());
}

// Equal cacheKeys show that both calls returned the same shared image data. After the path switch,
// the same relative name must yield the other bundle's blue 3x3 picture, not the cached red 4x2
// one. A file deleted after being decoded must then come back null.
TEST_F(ResourceBundleTest, AnImageIsReadOnceAndAnotherBundleReadsItsOwn) {
    const QImage first = ResourceBundle::imageWithfileName("Main/btnCrop_Normal.bmp");
    const QImage again = ResourceBundle::imageWithfileName("Main/btnCrop_Normal.bmp");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(again.cacheKey(), first.cacheKey()) << "the decoded picture is shared, not read again";

    // A picture of the same name in another bundle is that bundle's.
    QTemporaryDir other;
    QDir().mkpath(other.filePath("Main"));
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(other.filePath("Main/btnCrop_Normal.bmp"), "BMP"));
    ResourceBundle::setBundlePath(other.path());
    const QImage theirs = ResourceBundle::imageWithfileName("Main/btnCrop_Normal.bmp");
    EXPECT_EQ(theirs.size(), QSize(3, 3));
    EXPECT_EQ(theirs.pixelColor(1, 1), QColor(Qt::blue));
    // A picture removed from the bundle is none, read before or not.
    ASSERT_TRUE(QFile::remove(other.filePath("Main/btnCrop_Normal.bmp")));
    EXPECT_TRUE(ResourceBundle::imageWithfileName("Main/btnCrop_Normal.bmp").isNull());
}

// A bundle with no .lproj folder at all still answers each lookup, with the key.
TEST_F(ResourceBundleTest, AnEmptyBundleShowsKeys) {
    QTemporaryDir empty;
    ResourceBundle::setBundlePath(empty.path());
    EXPECT_EQ(ResourceBundle::localizedStringForKey("Ixy-de-Rz5.title"), "Ixy-de-Rz5.title");
}

// The shipped tables: both parse without a broken line and translate the same keys.
TEST(ShippedStrings, BothTablesAreCleanAndComplete) {
    // An empty path selects the default bundle, and bundlePath then reports its location.
    ResourceBundle::setBundlePath(QString());
    const QString bundle = ResourceBundle::bundlePath();
    // load fills these lists for input it skipped. Both must stay empty, and their sizes are
    // printed when they are not.
    QList<int> skippedEn, skippedZh;
    const StringsTable en = StringsTable::load(bundle + "/en.lproj/Main.strings", &skippedEn);
    const StringsTable zh = StringsTable::load(bundle + "/zh-Hans.lproj/Main.strings", &skippedZh);
    EXPECT_TRUE(skippedEn.isEmpty()) << skippedEn.size();
    EXPECT_TRUE(skippedZh.isEmpty()) << skippedZh.size();
    // Every listed key must be present in both tables, not just in one.
    for (const char* key : {"Ixy-de-Rz5.title", "Title", "supprotUrl", "homepageUrl", "email_address", "Crop_Title",
                            "OKBtnTitle", "viewController_normalDescLabelString"}) {
        EXPECT_TRUE(en.contains(key)) << key;
        EXPECT_TRUE(zh.contains(key)) << key;
    }
    EXPECT_EQ(en.value("Ixy-de-Rz5.title"), "Clipwright");
}

// The launcher's buttons and the other pictures the application asks for by name are shipped, in four looks where
// they have them, and the BMPs keep their transparent corners.
TEST(ShippedImages, ButtonsComeInFourLooks) {
    // 11 tools in 4 looks make 44 BMPs. Each must decode with an alpha channel, a fully
    // transparent top-left pixel and a fully opaque centre. ASSERT_FALSE ends the test at the
    // first missing picture.
    ResourceBundle::setBundlePath(QString());
    for (const char* tool : {"Crop", "Effect", "Subtitle", "Watermark", "Join", "EasyCut", "BatchCut", "AdvancedCut",
                             "Rotation", "Music", "Split"}) {
        for (const char* look : {"_Normal", "_On", "_Down", "_Disable"}) {
            const QString name = QStringLiteral("Main/btn%1%2.bmp").arg(tool, look);
            const QImage image = ResourceBundle::imageWithfileName(name);
            ASSERT_FALSE(image.isNull()) << name.toStdString();
            EXPECT_TRUE(image.hasAlphaChannel()) << name.toStdString();
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name.toStdString() << ": a rounded corner is transparent";
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255) << name.toStdString();
        }
    }
    // These pictures are checked only for being present and decodable.
    for (const char* name : {"Main/btnAbout_Normal.png", "Main/btnHomepage_Normal.png", "About/btnOK_Normal.bmp",
                             "About/btnOK_Disable.bmp", "Cut/musicIconB.png", "Resources/defaultMusicZoom.png",
                             "im/app_Icon.png", "SubFun/btnStart_Down.bmp", "Join/CheckBox_Checked.bmp"})
        EXPECT_FALSE(ResourceBundle::imageWithfileName(name).isNull()) << name;
}
