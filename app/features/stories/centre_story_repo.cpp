#include "app/features/stories/centre_story_repo.h"

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

namespace tessaly::stories {

namespace {

// A path part from outside (franchise, level, slug) must name one folder or file.
bool isPlainPart(const QString& part) {
    return !part.isEmpty() && !part.contains(QStringLiteral("..")) &&
           !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\'));
}

std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString textOf(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

CentreStoryMeta metaFromJson(const Json& object) {
    CentreStoryMeta meta;
    const auto text = [&object](json::Keys keys) -> std::optional<QString> {
        if (const Json* v = json::find(object, keys))
            return textOf(*v);
        return std::nullopt;
    };
    meta.slug = text({"slug", "story_code"}).value_or(QString());
    meta.name = text({"name", "story_name"}).value_or(QString());
    meta.language = text({"language"}).value_or(meta.language);
    meta.level = text({"level"}).value_or(meta.level);
    const QDateTime updated =
        QDateTime::fromString(text({"updated_at"}).value_or(QString()), Qt::ISODateWithMs);
    meta.updatedAt = updated.isValid() ? updated : QDateTime::currentDateTime();
    if (const Json* words = json::find(object, {"spelling_words"}); words && words->is_array()) {
        for (const Json& word : *words) {
            const QString w = textOf(word);
            if (!w.trimmed().isEmpty())
                meta.spellingWords.append(w);
        }
    }
    return meta;
}

} // namespace

CentreStoryRepo::CentreStoryRepo(QString documentsFolder)
    : documents_(std::move(documentsFolder)) {}

QString CentreStoryRepo::root() const {
    return documents_.isEmpty() ? QString()
                                : QDir(documents_).filePath(QStringLiteral("CENTRE_STORIES"));
}

QString CentreStoryRepo::languageCode(const QString& language) {
    return language.trimmed().toLower().startsWith(QStringLiteral("afr")) ? QStringLiteral("AF")
                                                                          : QStringLiteral("EN");
}

std::optional<QString> CentreStoryRepo::storyDir(const QString& franchiseId,
                                                 const QString& language,
                                                 const QString& level) const {
    if (root().isEmpty() || !isPlainPart(franchiseId) || !isPlainPart(level))
        return std::nullopt;
    return QDir(root()).filePath(franchiseId + QLatin1Char('/') + languageCode(language) +
                                 QLatin1Char('/') + level);
}

QCoro::Task<std::optional<CentreStoryLoad>> CentreStoryRepo::loadStory(QString franchiseId,
                                                                       QString language,
                                                                       QString level,
                                                                       QString storySlug) const {
    const auto dir = storyDir(franchiseId, language, level);
    if (!dir || !isPlainPart(storySlug))
        co_return std::nullopt;
    const QDir folder(*dir);
    const QString jsonPath = folder.filePath(storySlug + QStringLiteral(".JSON"));
    const QString txtPath = folder.filePath(storySlug + QStringLiteral(".TXT"));
    const QString bgpPath = folder.filePath(storySlug + QStringLiteral(".BGP"));
    const QString splPath = folder.filePath(storySlug + QStringLiteral(".SPL"));
    if (!folder.exists() || !QFileInfo::exists(jsonPath) || !QFileInfo::exists(txtPath))
        co_return std::nullopt;

    const auto fail = [&storySlug](const QString& why) {
        debugLog(QStringLiteral("Failed to load centre story ") + storySlug + QStringLiteral(": ") +
                 why);
    };
    const auto metaText = readText(jsonPath);
    const auto decoded = metaText ? json::parse(metaText->toUtf8()) : std::nullopt;
    if (!decoded || !decoded->is_object()) {
        fail(QStringLiteral("the meta record is not a JSON object"));
        co_return std::nullopt;
    }
    const auto storyText = readText(txtPath);
    if (!storyText) {
        fail(QStringLiteral("the story text could not be read"));
        co_return std::nullopt;
    }
    CentreStoryLoad load;
    load.meta = metaFromJson(*decoded);
    load.txtPath = txtPath;
    load.bgpPath = bgpPath;
    load.storyText = *storyText;
    load.bgpContent = readText(bgpPath).value_or(QString());
    const bool splExists = QFileInfo::exists(splPath);
    if (!load.meta.spellingWords.isEmpty() || !splExists) {
        load.spellingWords = load.meta.spellingWords;
        if (!load.spellingWords.isEmpty() && !splExists) {
            QSaveFile out(splPath);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(load.spellingWords.join(QLatin1Char('\n')).toUtf8());
                if (!out.commit())
                    fail(QStringLiteral("the spelling list could not be written"));
            }
        }
    } else {
        for (const QString& line : readText(splPath).value_or(QString()).split(QLatin1Char('\n'))) {
            const QString word = line.trimmed();
            if (!word.isEmpty())
                load.spellingWords.append(word);
        }
    }
    if (QFileInfo::exists(splPath))
        load.splPath = splPath;
    co_return load;
}

QCoro::Task<QList<CentreStoryMeta>>
CentreStoryRepo::listStories(QString franchiseId, QString language, QString level) const {
    QList<CentreStoryMeta> found;
    const auto dir = storyDir(franchiseId, language, level);
    if (!dir || !QDir(*dir).exists())
        co_return found;
    const QDir folder(*dir);
    for (const QFileInfo& entry :
         folder.entryInfoList({QStringLiteral("*.JSON"), QStringLiteral("*.json")}, QDir::Files)) {
        const auto text = readText(entry.filePath());
        const auto decoded = text ? json::parse(text->toUtf8()) : std::nullopt;
        if (!decoded || !decoded->is_object())
            continue;
        CentreStoryMeta meta = metaFromJson(*decoded);
        if (meta.slug.trimmed().isEmpty())
            meta.slug = entry.completeBaseName();
        found.append(meta);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const CentreStoryMeta& a, const CentreStoryMeta& b) {
                         return a.updatedAt > b.updatedAt;
                     });
    QList<CentreStoryMeta> newest;
    QSet<QString> seen;
    for (const CentreStoryMeta& meta : found) {
        const QString key = meta.slug.toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        newest.append(meta);
    }
    co_return newest;
}

QCoro::Task<QMap<QString, QString>> CentreStoryRepo::listAllStoryLabels(QString franchiseId) const {
    QMap<QString, QString> labels;
    if (root().isEmpty() || !isPlainPart(franchiseId))
        co_return labels;
    const QDir centre(QDir(root()).filePath(franchiseId));
    if (!centre.exists())
        co_return labels;
    for (const QFileInfo& language :
         centre.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir languageDir(language.filePath());
        for (const QFileInfo& level :
             languageDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir levelDir(level.filePath());
            for (const QFileInfo& entry : levelDir.entryInfoList(QDir::Files, QDir::Name)) {
                if (!entry.fileName().endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
                    continue;
                const auto text = readText(entry.filePath());
                const auto decoded = text ? json::parse(text->toUtf8()) : std::nullopt;
                if (!decoded || !decoded->is_object()) {
                    debugLog(QStringLiteral("Failed to parse ") + entry.filePath() +
                             QStringLiteral(": not a JSON object"));
                    continue;
                }
                const CentreStoryMeta meta = metaFromJson(*decoded);
                const QString slug = meta.slug.trimmed();
                if (!slug.isEmpty())
                    labels.insert(slug, meta.name);
            }
        }
    }
    co_return labels;
}

QCoro::Task<QMap<QString, QString>> CentreStoryRepo::getStoryPaths(QString franchiseId,
                                                                   CentreStoryMeta meta) const {
    const auto dir = storyDir(franchiseId, meta.language, meta.level);
    if (!dir || !isPlainPart(meta.slug))
        throw TessalyException(QStringLiteral("Missing files for ") + meta.slug);
    const QDir folder(*dir);
    QMap<QString, QString> paths{
        {QStringLiteral("TXT"), folder.filePath(meta.slug + QStringLiteral(".TXT"))},
        {QStringLiteral("BGP"), folder.filePath(meta.slug + QStringLiteral(".BGP"))},
        {QStringLiteral("JSON"), folder.filePath(meta.slug + QStringLiteral(".JSON"))},
        {QStringLiteral("SPL"), folder.filePath(meta.slug + QStringLiteral(".SPL"))}};
    if (!QFileInfo::exists(paths.value(QStringLiteral("TXT"))) ||
        !QFileInfo::exists(paths.value(QStringLiteral("BGP")))) {
        // Only this device's files exist to restore from; without them the story is unusable.
        auto load = loadStory(franchiseId, meta.language, meta.level, meta.slug);
        const std::optional<CentreStoryLoad> loaded = co_await std::move(load);
        if (!loaded || !QFileInfo::exists(paths.value(QStringLiteral("TXT"))) ||
            !QFileInfo::exists(paths.value(QStringLiteral("BGP"))))
            throw TessalyException(QStringLiteral("Missing files for ") + meta.slug);
    }
    const QString spl = paths.value(QStringLiteral("SPL"));
    if (!QFileInfo::exists(spl)) {
        QStringList words = meta.spellingWords;
        if (words.isEmpty()) {
            const auto text = readText(paths.value(QStringLiteral("JSON")));
            const auto decoded = text ? json::parse(text->toUtf8()) : std::nullopt;
            if (decoded && decoded->is_object())
                words = metaFromJson(*decoded).spellingWords;
        }
        QSaveFile out(spl);
        if (!out.open(QIODevice::WriteOnly))
            throw TessalyException(QStringLiteral("Missing files for ") + meta.slug);
        out.write(words.join(QLatin1Char('\n')).toUtf8());
        if (!out.commit())
            throw TessalyException(QStringLiteral("Missing files for ") + meta.slug);
    }
    co_return paths;
}

} // namespace tessaly::stories
