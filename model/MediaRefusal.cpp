#include "MediaRefusal.h"

#include "ResourceBundle.h"

#include <QFile>
#include <QFileInfo>

MediaRefusal::Reason MediaRefusal::ofRefusedFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Reason::Missing;
    if (info.isDir())
        return Reason::Folder;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Reason::NoPermission;
    if (file.size() == 0)
        return Reason::Empty;
    return Reason::NotMedia;
}

QString MediaRefusal::text(Reason reason) {
    const char* key = "fileRefusedUnreadable";
    switch (reason) {
    case Reason::Missing:
        key = "fileRefusedMissing";
        break;
    case Reason::Folder:
        key = "fileRefusedFolder";
        break;
    case Reason::NoPermission:
        key = "fileRefusedNoPermission";
        break;
    case Reason::Empty:
        key = "fileRefusedEmpty";
        break;
    case Reason::NotMedia:
        key = "fileRefusedNotMedia";
        break;
    case Reason::NoPictureOrSound:
        key = "fileRefusedNoStreams";
        break;
    case Reason::None:
    case Reason::Unreadable:
        break;
    }
    return ResourceBundle::localizedStringForKey(QString::fromLatin1(key));
}

QString MediaRefusal::line(const QString& path, Reason reason) {
    return QFileInfo(path).fileName() + QStringLiteral(": ") + text(reason);
}

QString MediaRefusal::alertText(const QStringList& lines) {
    const QString heading = lines.size() == 1 ? QStringLiteral("nonsupportfileOnestringValue")
                                              : QStringLiteral("nonsupportfilesstringValue");
    return ResourceBundle::localizedStringForKey(heading).trimmed() + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}
