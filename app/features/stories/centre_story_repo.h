#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::stories {

// The meta record of a centre's own story, as far as its readers here use it.
struct CentreStoryMeta {
    QString slug;
    QString name;
    QString language = QStringLiteral("EN");
    QString level = QStringLiteral("1");
    QDateTime updatedAt;
    QStringList spellingWords;
};

// One centre story loaded from the device.
struct CentreStoryLoad {
    CentreStoryMeta meta;
    QString txtPath;
    QString bgpPath;
    QString storyText;
    QString bgpContent;
    std::optional<QString> splPath;
    QStringList spellingWords;
};

// The centre's own stories kept as files under the documents folder:
// CENTRE_STORIES/<franchise>/<EN|AF>/<level>/<slug>.{TXT,BGP,SPL,JSON}.
class CentreStoryRepo {
public:
    // `documentsFolder` is the user's documents folder in the product.
    explicit CentreStoryRepo(QString documentsFolder);

    // The folder every centre's stories lie under.
    QString root() const;
    // "AF" for a language beginning with "afr" (any case), else "EN".
    static QString languageCode(const QString& language);
    // The story folder of a language and level; none when a part could leave the root.
    std::optional<QString> storyDir(const QString& franchiseId, const QString& language,
                                    const QString& level) const;

    // The story on this device, or none. A story whose meta lists spelling words but has no SPL
    // file gets one written. Unreadable files are logged and give none.
    QCoro::Task<std::optional<CentreStoryLoad>> loadStory(QString franchiseId, QString language,
                                                          QString level, QString storySlug) const;
    // The meta records of the stories of a language and level on this device: one per slug in
    // capitals (the newest), newest first; none when the folder is missing. Unreadable records
    // are skipped.
    QCoro::Task<QList<CentreStoryMeta>> listStories(QString franchiseId, QString language,
                                                    QString level) const;
    // Slug to name of every story the centre has on this device, over all languages and levels.
    // Unreadable records are logged and skipped.
    QCoro::Task<QMap<QString, QString>> listAllStoryLabels(QString franchiseId) const;
    // The "TXT", "BGP", "JSON" and "SPL" paths of a listed story. A missing spelling list is
    // written from the record's words (empty without any); a missing text or question file fails
    // with "Missing files for " and the slug.
    QCoro::Task<QMap<QString, QString>> getStoryPaths(QString franchiseId,
                                                      CentreStoryMeta meta) const;

private:
    QString documents_;
};

} // namespace tessaly::stories
