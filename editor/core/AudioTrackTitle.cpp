/*
 * Builds a label for one audio stream from its number, its own title and up to four facts: codec,
 * channel layout, sample rate and language. Each fact helper returns an empty string when the
 * value is unknown, and empty facts are left out. Three strings-table patterns cover a name with
 * facts, only one of the two, or neither.
 */
#include "AudioTrackTitle.h"

#include "AudioStreamInfo.h"
#include "ResourceBundle.h"

#include <QLocale>
#include <QStringList>

QString AudioTrackTitle::title(const AudioStreamInfo& track, int number) {
    QStringList facts;
    // Facts keep this order and are joined with ", ". A track with only a codec and a language
    // shows just those two.
    for (const QString& fact : {codec(track.codec()), channels(track.channel()), rate(track.sample()),
                                language(track.lang())})
        if (!fact.isEmpty())
            facts.append(fact);
    const QString described = facts.join(QStringLiteral(", "));
    const QString name = track.title().trimmed();
    if (!name.isEmpty() && !described.isEmpty())
        return ResourceBundle::localizedStringForKey(QStringLiteral("audioTrackNamedTitle"))
            .arg(number)
            .arg(name, described);
    if (name.isEmpty() && described.isEmpty())
        return ResourceBundle::localizedStringForKey(QStringLiteral("audioTrackNumber")).arg(number);
    // Exactly one of the name and the facts is set here, and the name wins when present.
    return ResourceBundle::localizedStringForKey(QStringLiteral("audioTrackTitle"))
        .arg(number)
        .arg(name.isEmpty() ? described : name);
}

QString AudioTrackTitle::codec(const QString& name) {
    // The decoder's short name: "aac", "mp3", "pcm_s16le", "opus".
    const QString family = name.section(QLatin1Char('_'), 0, 0).trimmed();
    if (family.isEmpty())
        return {};
    // Only these two families get a single capital; every other family is upper-cased, so "aac"
    // becomes "AAC".
    if (family == QLatin1String("opus") || family == QLatin1String("vorbis"))
        return family.left(1).toUpper() + family.mid(1);
    return family.toUpper();
}

QString AudioTrackTitle::channels(int count) {
    if (count <= 0)
        return {};
    if (count == 1)
        return ResourceBundle::localizedStringForKey(QStringLiteral("audioTrackMono"));
    if (count == 2)
        return ResourceBundle::localizedStringForKey(QStringLiteral("audioTrackStereo"));
    // Six and eight channels are named by layout; any other count above two uses the counted
    // pattern.
    if (count == 6)
        return QStringLiteral("5.1");
    if (count == 8)
        return QStringLiteral("7.1");
    return ResourceBundle::localizedStringForKey(QStringLiteral("audioTrackChannels")).arg(count);
}

QString AudioTrackTitle::rate(int hertz) {
    if (hertz <= 0)
        return {};
    // 44100 reads 44.1, 48000 reads 48.
    return ResourceBundle::localizedStringForKey(QStringLiteral("audioTrackKilohertz"))
        .arg(QLocale::c().toString(hertz / 1000.0, 'g', 6));
}

QString AudioTrackTitle::language(const QString& code) {
    const QString c = code.trimmed().toLower();
    // In ISO 639, "und", "zxx" and "mis" mark an undetermined language, no linguistic content and
    // an uncoded language, so none of them names a language to show.
    if (c.isEmpty() || c == QLatin1String("und") || c == QLatin1String("zxx") || c == QLatin1String("mis"))
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(c, QLocale::AnyLanguageCode);
    // An unmatched code is shown as given, trimmed but in its original case.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return code.trimmed();
    return QLocale::languageToString(language);
}
