/*
 * Runs the open panel for media files and reduces its result to what a window needs. run() lists
 * the accepted extensions, allows several files and other types, and logs the chosen paths.
 * runForOne() keeps the first path and, when more were chosen, says in an informational alert
 * which were left out.
 */
#include "InputFilePanel.h"

#include "Alert.h"
#include "OpenPanel.h"
#include "ResourceBundle.h"
#include "ShellLog.h"

#include <QFileInfo>
#include <QWidget>

// Extensions are given without dots and in lower case; other types stay choosable because run()
// sets allowsOtherFileTypes.
QStringList InputFilePanel::allowedFileTypes() {
    return {QStringLiteral("mov"), QStringLiteral("qt"), QStringLiteral("mp4"), QStringLiteral("m4v"),
            QStringLiteral("flv"), QStringLiteral("ts"), QStringLiteral("m2ts"), QStringLiteral("mts"),
            QStringLiteral("mkv"), QStringLiteral("mka"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
            QStringLiteral("mpa"), QStringLiteral("m2v"), QStringLiteral("mpv"), QStringLiteral("dat"),
            QStringLiteral("avi"), QStringLiteral("divx"), QStringLiteral("3gp"), QStringLiteral("3g2"),
            QStringLiteral("vob"), QStringLiteral("mxf"), QStringLiteral("tp"), QStringLiteral("trp"),
            QStringLiteral("nut"), QStringLiteral("h261"), QStringLiteral("h264"), QStringLiteral("mod"),
            QStringLiteral("tod"), QStringLiteral("wmv"), QStringLiteral("mp3"), QStringLiteral("mp2"),
            QStringLiteral("m4a"), QStringLiteral("m4r"), QStringLiteral("flac"), QStringLiteral("wav"),
            QStringLiteral("wma"), QStringLiteral("ogg"), QStringLiteral("aac"), QStringLiteral("ac3"),
            // Further containers the engine reads, so that the media filter hides none of them.
            QStringLiteral("webm"), QStringLiteral("ogv"), QStringLiteral("oga"), QStringLiteral("opus"),
            QStringLiteral("f4v"), QStringLiteral("asf"), QStringLiteral("m2t"), QStringLiteral("mk3d"),
            QStringLiteral("3gpp"), QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("amr"),
            QStringLiteral("m4b"), QStringLiteral("rm"), QStringLiteral("rmvb"), QStringLiteral("wv"),
            // Camcorders' raw DV (.dif too), uncompressed and VP8/VP9 elementary files, and more sound files.
            QStringLiteral("dv"), QStringLiteral("dif"), QStringLiteral("y4m"), QStringLiteral("ivf"),
            QStringLiteral("m1v"), QStringLiteral("caf"), QStringLiteral("au"), QStringLiteral("w64")};
}

QStringList InputFilePanel::run(QWidget* parent) {
    OpenPanelOptions options;
    options.message = QString();
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.canCreateDirectories = false;
    // Several files may be chosen here for every caller; runForOne() handles the extra ones.
    options.allowsMultipleSelection = true;
    options.allowsOtherFileTypes = true;
    options.allowedFileTypes = allowedFileTypes();
    const QStringList paths = OpenPanel::run(options, parent);
    // Logged only when something was chosen, as one line of comma-separated paths.
    if (!paths.isEmpty())
        qCInfo(lcShell).noquote() << QStringLiteral("urls:(%1)").arg(paths.join(QStringLiteral(", ")));
    return paths;
}

QString InputFilePanel::runForOne(QWidget* parent) {
    const QStringList paths = run(parent);
    // Choosing a.mp4, b.mov and c.mkv opens a.mp4, and the alert lists b.mov and c.mkv on separate
    // lines, by file name only.
    if (paths.size() > 1) {
        // The panel lets several files be chosen (it is the same in every window); a window that opens one says
        // which it left out rather than dropping them without a word.
        QStringList others;
        for (const QString& path : paths.mid(1))
            others << QFileInfo(path).fileName();
        AlertRequest request;
        request.style = AlertRequest::Style::Informational;
        // Uses the title of the parent's top window, or stays empty when there is no parent.
        request.messageText = parent != nullptr ? parent->window()->windowTitle() : QString();
        request.informativeText = ResourceBundle::localizedStringForKey(QStringLiteral("OnlyOneFileOpenedString"))
                                      .arg(QFileInfo(paths.first()).fileName(), others.join(QLatin1Char('\n')));
        request.buttons = {ResourceBundle::localizedStringForKey(QStringLiteral("OKBtnTitle"))};
        // Shown before returning, so the first path reaches the window only after the alert
        // closes.
        Alert::run(request, parent);
    }
    // value(0) gives an empty string when nothing was chosen, where first() would need a non-empty
    // list.
    return paths.value(0);
}
