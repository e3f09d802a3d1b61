#pragma once

#include "app/core/screen_keys.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::arcade {

class ArcadeCloudService;
class ArcadePlayerStore;

// A family player's arcade_players row as the explorer editor reads it.
struct ArcadePlayerRecord {
    // Only an integer id names a row the editor may change.
    std::optional<qint64> id;
    QString screenName;
    QString avatar; // as stored; empty for none
    QString language;
    // "school_grade", else "grade", as text.
    QString gradeText;
};

// What the explorer editor works through: the arcade cloud service (a new player, the cloud's
// side of a deletion) and the player's row and looks on the device. Both are required.
struct ArcadePlayerEditorServices {
    ArcadeCloudService* cloud = nullptr;
    std::shared_ptr<const ArcadePlayerStore> players;
};
inline constexpr ui::ScreenServiceKey<ArcadePlayerEditorServices> kArcadePlayerEditorServices{
    "arcade_player_editor"};

// A parent's explorer: a new personal player made on the service first (under a local id made
// once, so a retried creation finds the row it made), or an existing one edited on the device
// with its change queued for the cloud, or deleted (on the service first when it is online).
class ArcadePlayerEditor : public QObject {
    Q_OBJECT
public:
    static inline const QString kDefaultAvatar = QStringLiteral("assets/images/lumarok/vessa.png");
    static constexpr int kNameLimit = 40;
    static inline const QString kChooseName = QStringLiteral("Choose a name for your explorer.");
    static inline const QString kChooseGrade = QStringLiteral("Choose your school grade.");
    static inline const QStringList kLanguages{QStringLiteral("English"),
                                               QStringLiteral("Afrikaans")};

    // Throws when a service is missing.
    ArcadePlayerEditor(ArcadePlayerEditorServices services, qint64 parentId,
                       std::optional<ArcadePlayerRecord> player, QObject* parent = nullptr);

    bool editing() const { return player_.has_value(); }
    const std::optional<ArcadePlayerRecord>& player() const { return player_; }
    qint64 parentId() const { return parentId_; }
    const QString& localId() const { return localId_; }
    // The opening values of the fields.
    QString initialName() const;
    QString initialLanguage() const;
    std::optional<int> initialGrade() const;

    // The avatar tiles: the default picture, then the player's owned avatars.
    const QStringList& avatarChoices() const { return choices_; }
    const QString& selectedAvatar() const { return selected_; }
    bool avatarPicked() const { return picked_; }
    void pickAvatar(const QString& picture);

    // The field messages; none for a valid value.
    static std::optional<QString> nameProblem(const QString& name);
    static std::optional<QString> gradeProblem(std::optional<int> grade);
    // The grade of a row's text: "4", "Grade 4", "gr 4", "graad R"...; none for anything else.
    static std::optional<int> gradeOf(const QString& text);
    // A name as typed, each word begun with a capital, at most kNameLimit characters.
    static QString capitalised(const QString& name);

    // The looks the player owns, offered as tiles; a failure leaves the default picture alone.
    QCoro::Task<void> loadOwnedAvatars();
    // Creates or edits; fails with the error to show after "Failed to save: ".
    QCoro::Task<void> save(QString name, std::optional<int> grade, QString language);
    // Deletes the player; fails with the error to show after "Failed to delete: ".
    QCoro::Task<void> remove();

signals:
    void choicesChanged();

private:
    QString slug() const;

    ArcadePlayerEditorServices services_;
    qint64 parentId_;
    std::optional<ArcadePlayerRecord> player_;
    QString localId_;
    QStringList choices_;
    QString selected_;
    bool picked_ = false;
    QHash<QString, QString> owned_; // picture -> cosmetic id
};

} // namespace tessaly::arcade
