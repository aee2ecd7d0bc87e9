/*
 * Checks the hooks that let tests replace platform services: the open panel, alerts, the workspace
 * URL and reveal handlers, and the standard folder locations. Each hook is static, so a test
 * installs a lambda and then calls the matching reset, and later tests rely on that reset to get
 * the desktop behaviour back. The last test drives the real QFileDialog from a zero-delay timer
 * that fires once the dialog's modal loop is running.
 */
#include "Alert.h"
#include "OpenPanel.h"
#include "StandardFolders.h"
#include "Workspace.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The provider receives the options exactly as given, and whatever it returns becomes run's
// result, with an empty list meaning the panel was cancelled. Alert::run likewise returns the
// button index the provider gives, 1 here.
TEST(Seams, OpenPanelAndAlertAskTheReplacedProvider) {
    OpenPanelOptions seenOptions;
    OpenPanel::setProvider([&](const OpenPanelOptions& options, QWidget*) {
        seenOptions = options;
        return QStringList{"/tmp/a.mp4", "/tmp/b.mp4"};
    });
    OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.allowedFileTypes = {"mp4", "mov"};
    EXPECT_EQ(OpenPanel::run(options), (QStringList{"/tmp/a.mp4", "/tmp/b.mp4"}));
    EXPECT_EQ(seenOptions.allowedFileTypes, (QStringList{"mp4", "mov"}));
    OpenPanel::setProvider([](const OpenPanelOptions&, QWidget*) { return QStringList(); });
    EXPECT_TRUE(OpenPanel::run(options).isEmpty()) << "an empty list is a cancel";
    OpenPanel::resetProvider();

    AlertRequest seen;
    Alert::setProvider([&](const AlertRequest& request, QWidget*) {
        seen = request;
        return 1;
    });
    EXPECT_EQ(Alert::run(AlertRequest{AlertRequest::Style::Warning, "Joiner", "error:-5", {"OK", "Cancel"}}), 1);
    EXPECT_EQ(seen.informativeText, "error:-5");
    Alert::resetProvider();
}

// Replaced handlers see each call in order. After reset, the desktop handlers return false for an
// empty URL, an empty path, or a path whose folder does not exist.
TEST(Seams, WorkspaceHandlersAreReplaceable) {
    QStringList calls;
    Workspace::setOpenUrlHandler([&](const QUrl& url) {
        calls << url.toString();
        return true;
    });
    Workspace::setRevealHandler([&](const QString& path) {
        calls << "reveal " + path;
        return true;
    });
    EXPECT_TRUE(Workspace::openURL(QUrl("https://clipwright.example.org")));
    EXPECT_TRUE(Workspace::revealFile("/tmp/out"));
    EXPECT_EQ(calls, (QStringList{"https://clipwright.example.org", "reveal /tmp/out"}));
    Workspace::reset();

    // The desktop's own handlers refuse what cannot work, without asking anyone.
    EXPECT_FALSE(Workspace::openURL(QUrl()));
    EXPECT_FALSE(Workspace::revealFile(QString()));
    EXPECT_FALSE(Workspace::revealFile("/no/such/folder/anywhere/file.mp4"));
}

// With a test root set, each folder is the root plus a fixed name, passed through cleanPath.
// Clearing the root gives back a real, non-empty path with no trailing slash.
TEST(Seams, StandardFoldersCanBeMovedUnderATestRoot) {
    QTemporaryDir root;
    StandardFolders::setTestRoot(root.path());
    EXPECT_EQ(StandardFolders::movies(), QDir::cleanPath(root.path() + "/Movies"));
    EXPECT_EQ(StandardFolders::documents(), QDir::cleanPath(root.path() + "/Documents"));
    EXPECT_EQ(StandardFolders::desktop(), QDir::cleanPath(root.path() + "/Desktop"));
    StandardFolders::setTestRoot(QString());
    EXPECT_FALSE(StandardFolders::documents().isEmpty());
    EXPECT_FALSE(StandardFolders::documents().endsWith('/'));
}

// Three empty files are created, the third with an extension the mp4 filter hides.
// allowsOtherFileTypes is what lets a typed name outside the filter through.
TEST(Seams, TheFileDialogPassesOnEveryTypedNameEvenOnesItsFilterHides) {
    QTemporaryDir dir;
    for (const char* name : {"a.mp4", "b.mp4", "c.xyz"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OpenPanel::resetProvider();
    OpenPanelOptions options;
    options.directory = dir.path();
    options.allowsMultipleSelection = true;
    options.allowsOtherFileTypes = true;
    options.allowedFileTypes = {"mp4"};
    QString typedInto;
    QStringList listed;
    int selectedBefore = 0;
    // A zero-delay timer fires only once OpenPanel::run's modal dialog is spinning its own event
    // loop, so activeModalWidget is that dialog. If the named child widgets are not found, the
    // dialog is rejected and the expectations below fail instead of blocking.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* list = dialog->findChild<QListView*>("listView");
        if (edit != nullptr && list != nullptr) {
            // The folder listed first, as the user sees it: the filter lists the two mp4 files only.
            QDeadlineTimer deadline(10000);
            // The dialog's file model fills asynchronously. Events are pumped until both mp4 rows
            // appear or 10 s pass.
            while (list->model()->rowCount(list->rootIndex()) < 2 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
            // Both listed files chosen (the dialog selects them in its list), then a name the filter hides typed
            // after them.
            edit->setText("\"a.mp4\" \"b.mp4\"");
            // Putting quoted names into the edit makes the dialog select the matching rows, so two
            // selected rows are expected here.
            selectedBefore = int(list->selectionModel()->selectedRows().size());
            edit->setFocus();
            // end(false) moves the cursor to the end without selecting anything, so the key clicks
            // append rather than replace.
            edit->end(false);
            QTest::keyClicks(edit, " \"c.xyz\"");
            typedInto = edit->text();
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // Return normally accepts and closes the dialog. reject is only a guard so that run cannot
        // stay blocked.
        if (dialog->isVisible())
            dialog->reject();
    });
    const QStringList paths = OpenPanel::run(options);
    listed.sort(); // the dialog's model lists files as it finds them and sorts them a moment later
    EXPECT_EQ(listed, (QStringList{"a.mp4", "b.mp4"}));
    EXPECT_EQ(selectedBefore, 2);
    EXPECT_EQ(typedInto, "\"a.mp4\" \"b.mp4\" \"c.xyz\"");
    // c.xyz, hidden by the filter, must still be returned in typed order and as a full path inside
    // the folder.
    EXPECT_EQ(paths, (QStringList{dir.filePath("a.mp4"), dir.filePath("b.mp4"), dir.filePath("c.xyz")}));
}
