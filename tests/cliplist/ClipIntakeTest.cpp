#include "ClipIntake.h"

#include "Dispatch.h"
#include "MediaRefusal.h"
#include "SimpleData.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <gtest/gtest.h>

#include <vector>

namespace {

QString fileName(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}

} // namespace

// Each usable file is handed over alone as soon as it is probed, in the order chosen; after the last, the files
// that could not be used are named once, each with why.
TEST(ClipIntake, EachUsableFileArrivesAloneInTheOrderChosenThenTheUnusableAreNamed) {
    const std::string first = MediaFixtures::mp4();
    const std::string second = MediaFixtures::noAudio();
    const QString broken = QString::fromStdString(MediaFixtures::freshDir("intake")) + "/broken.mp4";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a media file");
    file.close();

    QObject context;
    QStringList events;
    ClipIntake::probe(
        {QString::fromStdString(first), broken, QString::fromStdString(second)}, &context,
        [&events](const std::shared_ptr<SimpleData>& clip) {
            events << QStringLiteral("clip %1 %2x%3")
                          .arg(clip->name())
                          .arg(clip->sourceData()->width())
                          .arg(clip->sourceData()->height());
        },
        [&events](const QStringList& rejected) { events << "done " + rejected.join(','); });
    ASSERT_TRUE(Dispatch::runUntil([&] { return !events.isEmpty() && events.back().startsWith("done"); }, 60000))
        << events.join('|').toStdString();
    EXPECT_EQ(events, (QStringList{"clip " + fileName(first) + " 320x240", "clip " + fileName(second) + " 320x240",
                                   "done broken.mp4: " + MediaRefusal::text(MediaRefusal::Reason::NotMedia)}));
}
