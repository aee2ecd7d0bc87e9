// Renders the settings dialog (and the format browser) offscreen to PNG files for a person to look at:
//     formats_preview <output folder>
#include "FakeFormatOwner.h"
#include "LQTextField.h"
#include "OutputFormatBrowser.h"
#include "ResourceBundle.h"
#include "SettingWindowController.h"
#include "UserDefaults.h"
#include "ViewFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds the settings dialog for a family and a file type, loads a profile, lets `prepare` change
// controls, then shows the dialog and grabs it to folder/name.png. It prints that path so the
// person running it can find the file.
void saveDialog(const QString& folder, const QString& name, bool joinner, int fileType, const QString& profile,
                const std::function<void(SettingWindowController&)>& prepare = {}) {
    SettingWindowController dialog;
    dialog.setJoinner(joinner);
    dialog.setFileType(fileType);
    // File type 2 gets a 292-point window; the others get 480.
    ViewFrame::setFrame(dialog.window(), {100, 100, 360, fileType == 2 ? 292.0 : 480.0});
    dialog.setPfPath(ResourceBundle::pathForResource(profile));
    dialog.displayViewChildes();
    if (prepare)
        prepare(dialog);
    dialog.window()->show();
    // Lets the shown window lay out and paint before it is grabbed.
    QApplication::processEvents();
    dialog.window()->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    std::printf("%s\n", qPrintable(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

} // namespace

int main(int argc, char** argv) {
    // The platform must be set before QApplication is built, so windows render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With no argument, the images go to the working folder.
    const QString folder = app.arguments().value(1, QStringLiteral("."));
    QDir().mkpath(folder);
    // The defaults file lives in a temporary folder that is removed at exit, so stored choices
    // from earlier runs do not shape the images.
    QTemporaryDir store;
    UserDefaults::standardUserDefaults().useFile(store.filePath(QStringLiteral("defaults.ini")));

    saveDialog(folder, QStringLiteral("settings-editor-video"), false, 1,
               QStringLiteral("functionFolder/Video/mp4(H264).pf"));
    saveDialog(folder, QStringLiteral("settings-joiner-audio"), true, 2, QStringLiteral("pf_join/Audio/mp3.pf"));
    saveDialog(folder, QStringLiteral("settings-joiner-custom"), true, 1, QStringLiteral("pf_join/Video/mkv(HEVC).pf"),
               [](SettingWindowController& dialog) {
                   QComboBox* size = dialog.popUp(OutputProfile::FrameSize);
                   // Emitting activated with the index of "Custom" acts like a user's pick.
                   // findText gives -1 if the entry is missing.
                   emit size->activated(size->findText(QStringLiteral("Custom")));
                   QComboBox* rate = dialog.popUp(OutputProfile::VideoBitRate);
                   emit rate->activated(rate->findText(QStringLiteral("Custom")));
                   // A size the encoder rounds, to see the note that says so.
                   dialog.customWidth()->setText(QStringLiteral("641"));
                   dialog.customHeight()->setText(QStringLiteral("361"));
               });
    for (const bool joiner : {true, false}) {
        FakeFormatOwner owner(joiner ? OutputSelection::Family::Joiner : OutputSelection::Family::Editor);
        OutputFormatBrowser browser(joiner ? OutputFormatBrowser::Variant::Joiner
                                           : OutputFormatBrowser::Variant::Editor,
                                    &owner, ProfileRoot::forWindow(joiner));
        // A fixed 768-point screen makes the browser's collapse decision the same on every
        // machine.
        browser.setScreenHeightProvider([] { return 768.0; });
        browser.loadFunctionList();
        browser.initTabbarView();
        browser.initfunctionView();
        browser.actionFunctionItem(nullptr);
        // value(2) is the third item, or nullptr when there are fewer, in which case nothing is
        // clicked.
        MOQButton* item = browser.functionItemBtn_Childs().value(2);
        if (item != nullptr)
            item->mouseDownAction()(item);
        owner.window->show();
        QApplication::processEvents();
        const QString path =
            QDir(folder).filePath(joiner ? QStringLiteral("browser-joiner.png") : QStringLiteral("browser-editor.png"));
        owner.window->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
