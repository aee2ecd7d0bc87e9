#pragma once

#include <QString>
#include <QStringList>

// Why a file chosen to be opened cannot be used, said in the user's words: what the file itself shows (not there,
// a folder, not readable, empty) before what the engine found in it.
class MediaRefusal {
public:
    enum class Reason {
        None,
        Missing,          // no file at the path
        Folder,           // the path names a folder
        NoPermission,     // the file is there but this user may not read it
        Empty,            // no bytes
        NotMedia,         // the engine finds no video or sound in it (another kind of file, or a damaged one)
        NoPictureOrSound, // opened, but it holds neither a video nor a sound stream
        Unreadable,       // opened, but its streams cannot be read
    };

    // The reason for a file the engine refused to open: the file's own state where it explains the refusal, else
    // NotMedia.
    static Reason ofRefusedFile(const QString& path);
    static QString text(Reason reason);
    // "broken.mp4: it is not a video or sound file, or it is damaged".
    static QString line(const QString& path, Reason reason);
    // The alert: the localised "cannot be opened" heading (said of one file or of several) and one line per file.
    static QString alertText(const QStringList& lines);
};
