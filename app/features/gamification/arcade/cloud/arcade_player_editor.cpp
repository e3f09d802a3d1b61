/*
 * Holds the state of a form for one explorer and turns it into calls on the cloud service or the
 * device's store. With no player record, save creates a player through the cloud service; with a
 * record, save and remove act on the row its id names. The selected picture, the picked flag and
 * the map of owned pictures link the steps: loadOwnedAvatars fills the map, pickAvatar sets the
 * other two, and save reads all three to choose between storing a picture in the row and wearing a
 * cosmetic. loadOwnedAvatars therefore has to finish before save can recognise an owned look.
 */
#include "app/features/gamification/arcade/cloud/arcade_player_editor.h"

#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/gamification/arcade/cloud/arcade_player_store.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/utils/avatar_assets.h"

#include <QDateTime>
#include <QUuid>

namespace tessaly::arcade {

namespace {

const QString kEditorSlugPrefix = QStringLiteral("arcade_player:");
const QString kProfileAvatar = QStringLiteral("avatar_profile");

} // namespace

ArcadePlayerEditor::ArcadePlayerEditor(ArcadePlayerEditorServices services, qint64 parentId,
                                       std::optional<ArcadePlayerRecord> player, QObject* parent)
    : QObject(parent), services_(services), parentId_(parentId), player_(std::move(player)),
      localId_(QUuid::createUuid().toString(QUuid::WithoutBraces)), choices_{kDefaultAvatar},
      selected_(kDefaultAvatar) {
    if (!services_.cloud || !services_.players)
        throw TessalyException(QStringLiteral("The explorer editor needs all its services."));
    // A blank stored avatar leaves the default picture selected. Otherwise the resolved asset path
    // is kept, not the stored text.
    if (player_ && !player_->avatar.trimmed().isEmpty())
        selected_ = utils::resolveStudentAvatarAsset(player_->avatar.trimmed());
}

QString ArcadePlayerEditor::initialName() const {
    return player_ ? player_->screenName : QString();
}

QString ArcadePlayerEditor::initialLanguage() const {
    // The match is exact, so a stored "english" or an empty language opens the form on "English",
    // the first entry.
    if (player_ && kLanguages.contains(player_->language))
        return player_->language;
    return kLanguages.first();
}

std::optional<int> ArcadePlayerEditor::initialGrade() const {
    return player_ ? gradeOf(player_->gradeText) : std::nullopt;
}

// The picture is taken as given, without a check against the tiles. The flag records a deliberate
// choice: it stops a later loadOwnedAvatars from replacing the selection, and it makes save change
// what is worn.
void ArcadePlayerEditor::pickAvatar(const QString& picture) {
    selected_ = picture;
    picked_ = true;
    emit choicesChanged();
}

std::optional<QString> ArcadePlayerEditor::nameProblem(const QString& name) {
    if (name.trimmed().isEmpty())
        return kChooseName;
    return std::nullopt;
}

std::optional<QString> ArcadePlayerEditor::gradeProblem(std::optional<int> grade) {
    // An empty grade is refused like one out of range; 0 and 12 are both accepted.
    if (!grade || *grade < 0 || *grade > 12)
        return kChooseGrade;
    return std::nullopt;
}

// Wraps the text in a one-column row so that ArcadeProfile's own reading of a grade decides here
// too.
std::optional<int> ArcadePlayerEditor::gradeOf(const QString& text) {
    Json row = Json::object();
    row["school_grade"] = json::toStd(text);
    return ArcadeProfile::schoolGrade(row);
}

// The cut to the limit comes first, then the first character after each run of white space is
// raised and the others stay as typed. Only white space starts a word: "anna-marie o'neil" becomes
// "Anna-marie O'neil".
QString ArcadePlayerEditor::capitalised(const QString& name) {
    QString out = name.left(kNameLimit);
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

// Id 7 gives "arcade_player:7"; without an id the slug is empty, so callers check the id before
// using it.
QString ArcadePlayerEditor::slug() const {
    return player_ && player_->id ? kEditorSlugPrefix + QString::number(*player_->id) : QString();
}

QCoro::Task<void> ArcadePlayerEditor::loadOwnedAvatars() {
    if (!player_ || !player_->id)
        co_return;
    // Optional so that the wallet can be filled inside the try block and still be read after it.
    std::optional<DodarAderur> wallet;
    try {
        auto read = services_.players->readLooks(slug());
        wallet = co_await std::move(read);
    } catch (...) {
        // Only the default picture is offered; the row's own stays selected.
        co_return;
    }
    for (const ArcadeCosmetic& item : wallet->catalogue()) {
        // The default picture is everyone's: choosing it stores the picture itself.
        if (item.kind != CosmeticKind::avatar || !item.assetPath || item.assetPath->isEmpty() ||
            *item.assetPath == kDefaultAvatar || retiredAvatar(item) || !wallet->owns(item))
            continue;
        // When two owned items share a picture, the later id replaces the earlier one in the map,
        // while the tile is added once.
        owned_.insert(*item.assetPath, item.id);
        if (!choices_.contains(*item.assetPath))
            choices_.append(*item.assetPath);
    }
    // The form stays usable while the wallet is read, so a picture picked meanwhile wins over the
    // worn one.
    if (!picked_) {
        const ArcadeCosmetic worn = wallet->selected(CosmeticKind::avatar);
        if (worn.assetPath && !worn.assetPath->isEmpty())
            selected_ = *worn.assetPath;
    }
    // Sent even when no tile was added, because the selection may have moved to the worn look.
    emit choicesChanged();
}

QCoro::Task<void> ArcadePlayerEditor::save(QString name, std::optional<int> grade,
                                           QString language) {
    const QString trimmed = name.trimmed();
    if (!player_) {
        Json profile = Json::object();
        profile["nickname"] = json::toStd(trimmed);
        profile["avatar"] = json::toStd(selected_);
        profile["language"] = json::toStd(language);
        // A missing grade is sent as JSON null, and a present one as a number; the edit below
        // stores it as text instead.
        profile["schoolGrade"] = grade ? Json(*grade) : Json();
        auto create = services_.cloud->createPersonalPlayer(localId_, parentId_, profile);
        co_await std::move(create);
        co_return;
    }
    // A record without an id names no row, so the edit ends here with nothing written and no
    // error.
    if (!player_->id)
        co_return;
    const qint64 id = *player_->id;
    const qint64 parent = parentId_;
    // An owned look stays on the cosmetic; the row keeps the avatar it had.
    const bool ownedLook = owned_.contains(selected_);
    ArcadePlayerProfileChange change;
    change.screenName = trimmed;
    change.avatar = ownedLook ? player_->avatar : selected_;
    change.language = language;
    // Left unset without a grade, which the store writes as null to clear the column.
    if (grade)
        change.schoolGrade = QString::number(*grade);
    change.updatedAt = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    auto update = services_.players->updateProfile(id, parent, std::move(change));
    co_await std::move(update);
    // Without a pick the worn look is left alone. Picking an owned picture wears its cosmetic id;
    // picking another, such as the default, has already put the path in the row, so
    // "avatar_profile" is worn to show it. This runs after the row's update, so a failed update
    // changes no look.
    if (picked_) {
        auto wear = services_.players->wear(slug(), owned_.value(selected_, kProfileAvatar));
        co_await std::move(wear);
    }
}

QCoro::Task<void> ArcadePlayerEditor::remove() {
    if (!player_ || !player_->id)
        co_return;
    const qint64 id = *player_->id;
    const qint64 parent = parentId_;
    const QString playerSlug = slug();
    auto readBinding = services_.cloud->cloudDatabase().arcadeCloudBinding(playerSlug);
    const std::optional<ArcadeCloudBinding> binding = co_await std::move(readBinding);
    // A cloud binding is enough to count the player as online. Only without one is the service
    // asked whether there is an online account.
    bool online = binding.has_value();
    if (!online) {
        auto session = services_.cloud->hasOnlineAccount();
        online = co_await std::move(session);
    }
    // An online player goes from the service first; a failure there keeps it here too.
    if (online) {
        auto remote = services_.cloud->deletePlayer(playerSlug);
        co_await std::move(remote);
    }
    auto local = services_.players->deletePlayer(id, parent);
    co_await std::move(local);
}

} // namespace tessaly::arcade
