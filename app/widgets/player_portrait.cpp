/*
 * Draws learners' round portraits, badge chips and a name with title and honours as Qt widgets.
 * PortraitLook::of() turns a wallet, a picture path and a size into plain drawing values;
 * PlayerPortrait builds its child artwork from them and paints. PlayerAvatar and PlayerIdentity
 * load a wallet or honours by slug and hand the result to the portrait or to render(). Each load
 * runs detached with a QPointer to its widget and a number taken at the start, and its result is
 * dropped when the widget is gone or a later start has raised the number. Finished portrait faces
 * and badges are kept in QPixmapCache under keys made from the values they are drawn with.
 */
#include "app/widgets/player_portrait.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/http/http_transport.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/rewards_display.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/outside_text.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"
#include "app/utils/avatar_assets.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/arcade_player_watch.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/store_asset_image.h"

#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

namespace tessaly::widgets {

using arcade::CosmeticKind;
using arcade::DodarAderur;

namespace {

const QColor kBackdrop = QColor::fromRgba(0xFF403762);
const QColor kGold = QColor::fromRgba(0xFFFFD782);
const QColor kViolet = QColor::fromRgba(0xFFC4B0FF);
const QColor kLavender = QColor::fromRgba(0xFFBCA5FF);
const QColor kTitleClassic = QColor::fromRgba(0xFF67509D);
const QColor kTitleColourful = QColor::fromRgba(0xFFD8C5FF);

// The test is case-sensitive; loadPicture() reads a path that fails it as a file.
bool webAddress(const QString& path) {
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

// Margin on each side of the circle, in whole pixels: a glowing portrait of size 44 gets ceil(8.8)
// = 9, one without glow 0. rebuild() and circle() both take it from here, so the child artwork and
// the painted circle stay aligned.
int glowExtent(const PortraitLook& look, double size) {
    return look.glow ? int(std::ceil(0.2 * size)) : 0;
}

// The most lines a learner's name takes beside the portrait.
constexpr int kNameLines = 1;
// The widest a badge's title is, in average letters.
constexpr int kBadgeLetters = 28;

QString shownName(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Explorer") : trimmed;
}

// Strips the invisible direction marks U+2068 and U+2069 that isolate outside text, so titleLine()
// compares equal to the plain words. It works on its own copy; the label keeps its marks.
QString withoutIsolates(QString text) {
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

// Runs in the constructors before any child or load is made. Later code, such as rewards->guard()
// in the load() methods, uses the services without testing them again.
void require(const LearnerComponentServices& s) {
    if (!s.rewards || !s.artwork || !s.cloud || !s.transport)
        throw TessalyException(QStringLiteral("The learner components need all their services."));
}

// The learner's own picture from a web address: at most 2 MiB, no credentials.
QCoro::Task<QImage> fetchPicture(std::shared_ptr<http::HttpTransport> transport, QString url,
                                 int width) {
    http::HttpRequest request;
    request.path = url;
    request.responseType = http::ResponseType::Bytes;
    // Other success codes, such as 204 or 206, do not count as a picture.
    request.validateStatus = [](int status) { return status == 200; };
    // Anything thrown while sending or waiting passes through this coroutine to show() in
    // loadPicture(), which catches it and leaves the letter in place.
    auto send = async::withTimeout(transport->send(std::move(request)), std::chrono::seconds(12),
                                   QStringLiteral("avatar picture"));
    const http::HttpResponse response = co_await std::move(send);
    QImage image;
    // The order of the tests matters: an oversized body is never decoded and leaves the image
    // null, as does one that cannot be decoded. Only a wider picture is scaled, so with a width of
    // 88 a 1200-pixel picture shrinks to 88 and a 60-pixel one stays as it is.
    if (response.raw.size() <= arcade::StoreAssetCache::kFileLimit &&
        image.loadFromData(response.raw) && image.width() > width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    co_return image;
}

// A picture file decoded at a width, shared by every portrait that shows it: a list of learners
// shows the same few pictures many times over. The file's time and size are in the key, so a
// picture written again is decoded again.
QImage decodedPicture(const QString& path, int width) {
    // One cache for the whole process. QCache does no locking, so every caller has to be on the
    // same thread.
    static QCache<QString, QImage> decoded{16 * 1024}; // in KiB
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    // The path goes in last because each arg() call also replaces place markers inside text
    // already filled in; a file name containing %1 would otherwise swallow a later value.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(width)
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size())
                            .arg(file.absoluteFilePath());
    // The cache owns the object and may delete it at the next insert, so a copy is returned, never
    // the pointer. QImage shares its pixels, which makes the copy cheap.
    if (const QImage* hit = decoded.object(key))
        return *hit;
    QImage image = arcade::StoreAssetImage::decode(path, width);
    // A picture of 88 by 88 at 4 bytes a pixel costs 30976 / 1024 = 30 KiB. The minimum of 1 keeps
    // tiny pictures from counting as free and piling up without limit. A null image is not stored,
    // so a file that failed is tried again on the next call.
    if (!image.isNull())
        decoded.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

// Wraps the result in an optional, so that PlayerIdentity::load() can pass std::nullopt for "no
// honours" where the same value type is required.
QCoro::Task<std::optional<gamification::PlayerHonours>>
someHonours(QCoro::Task<gamification::PlayerHonours> read) {
    std::optional<gamification::PlayerHonours> honours = co_await std::move(read);
    co_return honours;
}

} // namespace

// Streak badges match by prefix, so STREAK_7 and STREAK_30 share an icon; the other codes must
// match whole. An unknown code gets the seal, so a new badge still shows something.
QString badgeIcon(const QString& code) {
    if (code == QLatin1String("FIRST_LESSON"))
        return QStringLiteral("➶"); // a rocket's flight
    if (code.startsWith(QLatin1String("STREAK_")))
        return QStringLiteral("♨"); // a flame
    if (code == QLatin1String("XP_1000"))
        return QStringLiteral("★");
    if (code == QLatin1String("PERFECT_COMP"))
        return QStringLiteral("▤"); // an open book
    if (code == QLatin1String("PERFECT_SPELLING"))
        return QStringLiteral("✓");
    if (code == QLatin1String("LEVEL_UP"))
        return QStringLiteral("⇈");
    return QStringLiteral("✔"); // a seal
}

// Works without widgets or loading: the same arguments give the same look, which rebuild() relies
// on when it compares the new picture path with the old one.
PortraitLook PortraitLook::of(const DodarAderur& wallet, const std::optional<QString>& avatar,
                              const QString& name, double size, const QColor& ring) {
    PortraitLook look;
    const QString own = avatar.value_or(QString()).trimmed();
    const auto cosmetic = wallet.selected(CosmeticKind::avatar);
    // The learner's own picture wins only while avatar_profile is selected without an "avatar"
    // entry among the equipped items, and only if there is one. Otherwise the cosmetic's artwork
    // is used, and a cosmetic without artwork falls back to the learner's picture again.
    // ownPicture records the choice, since it decides both how the picture is fetched and how it
    // is fitted.
    if (cosmetic.id == QLatin1String("avatar_profile") && !wallet.equipped().contains("avatar") &&
        !own.isEmpty()) {
        look.picture = utils::resolveStudentAvatarAsset(own);
        look.ownPicture = true;
    } else if (cosmetic.assetPath) {
        look.picture = *cosmetic.assetPath;
    } else {
        look.picture = utils::resolveStudentAvatarAsset(own);
        look.ownPicture = true;
    }
    const auto frame = wallet.selected(CosmeticKind::frame);
    const auto badge = wallet.selected(CosmeticKind::badge);
    look.ring = ring;
    if (frame.id == QLatin1String("frame_orbit") ||
        frame.id == QLatin1String("lumarok_star_explorer"))
        look.ring = kGold;
    else if (frame.id == QLatin1String("frame_nebula"))
        look.ring = kViolet;
    // The orbit frame turns the ring gold but has no glow. The glow matters beyond painting,
    // because it enlarges the whole widget through glowExtent().
    look.glow = frame.id == QLatin1String("frame_nebula") ||
                frame.id == QLatin1String("lumarok_star_explorer");
    // Small portraits get a thin ring whatever the frame, or little picture would be left: at size
    // 24 the ring of 1 leaves 22 across. At size 44 the classic frame leaves 40 and the others
    // leave 36.
    if (size < 32) {
        look.ringWidth = 1;
        look.innerMargin = 1;
    } else {
        look.ringWidth = frame.id == QLatin1String("frame_classic") ? 2 : 4;
        look.innerMargin = 3;
    }
    look.frameArtwork = frame.assetPath;
    look.badgeArtwork = badge.assetPath;
    if (badge.assetPath)
        look.badgeTooltip = QStringLiteral("Collectible badge: ") + badge.name;
    const QString trimmed = name.trimmed();
    // Painted when there is no picture, while one is loading and after one failed: " anna " gives
    // "A", a blank name "?".
    look.letter = trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
    look.accessibleName =
        trimmed.isEmpty() ? QStringLiteral("Player avatar") : name + QStringLiteral("’s avatar");
    return look;
}

PlayerPortrait::PlayerPortrait(const LearnerComponentServices& services, DodarAderur wallet,
                               std::optional<QString> avatar, QString name, double size,
                               QColor ring, QWidget* parent)
    : QWidget(parent), services_(services), wallet_(std::move(wallet)), avatar_(std::move(avatar)),
      name_(std::move(name)), size_(size), ringInput_(ring) {
    require(services_);
    setAttribute(Qt::WA_TranslucentBackground);
    rebuild();
}

// There is no test for an equal wallet, so each call rebuilds the artwork children. The picture
// survives as long as its path comes out the same.
void PlayerPortrait::setWallet(DodarAderur wallet) {
    wallet_ = std::move(wallet);
    rebuild();
}

void PlayerPortrait::setLearner(std::optional<QString> avatar, QString name) {
    if (avatar == avatar_ && name == name_)
        return;
    avatar_ = std::move(avatar);
    name_ = std::move(name);
    rebuild();
}

// Clearing the picture makes rebuild() load it again even though its path is unchanged; otherwise
// an image decoded for the old size would be stretched to the new one.
void PlayerPortrait::setSize(double size) {
    if (size == size_)
        return;
    size_ = size;
    picture_ = QImage();
    rebuild();
}

// The portrait inside the widget, past the glow margin: size 44 gives a square of 44 at (9, 9)
// with glow and at (0, 0) without.
QRectF PlayerPortrait::circle() const {
    const int pad = glowExtent(look_, size_);
    return {double(pad), double(pad), size_, size_};
}

// Brings the look, the widget's size and the artwork children in line with the inputs; each setter
// ends here. Size 44 with glow gives 44 + 2 * 9 = 62, plus 2 for the badge, so 64 a side.
void PlayerPortrait::rebuild() {
    // Both values must be read before look_ is replaced, since they decide below whether the
    // picture has to be loaded again.
    const QString before = look_.picture;
    const bool hadPicture = !picture_.isNull();
    look_ = PortraitLook::of(wallet_, avatar_, name_, size_, ringInput_);
    const int pad = glowExtent(look_, size_);
    const int side = int(std::ceil(size_)) + 2 * pad;
    setFixedSize(side + 2, side + 2); // the badge reaches 2 beyond the lower right
    setAccessibleName(look_.accessibleName);
    // The children are made for one artwork and one size, so they are replaced, not adjusted. The
    // pointers are cleared because the new look may need neither.
    delete frame_;
    frame_ = nullptr;
    delete badge_;
    badge_ = nullptr;
    if (look_.frameArtwork) {
        frame_ = new arcade::StoreAssetImage(services_.artwork, *look_.frameArtwork,
                                             arcade::ImageFit::contain, int(size_), int(size_),
                                             arcade::StoreAssetImage::emptyPlaceholder(), this);
        frame_->move(pad, pad);
        // Lets the mouse through to the portrait, which the frame would otherwise cover
        // completely.
        frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        frame_->show();
    }
    if (look_.badgeArtwork) {
        // At size 44 the badge is round(16.72) = 17 wide. Without glow it starts at 44 - 17 + 2 =
        // 29 and ends at 46, exactly the widget's edge. It is created after the frame and so lies
        // above it.
        const int b = int(std::round(0.38 * size_));
        badge_ = new arcade::StoreAssetImage(services_.artwork, *look_.badgeArtwork,
                                             arcade::ImageFit::contain, b, b,
                                             arcade::StoreAssetImage::iconPlaceholder(), this);
        badge_->move(pad + int(size_) - b + 2, pad + int(size_) - b + 2);
        badge_->setToolTip(look_.badgeTooltip);
        badge_->show();
    }
    // An unchanged path with a picture in hand keeps that picture, so a new wallet does not make
    // the face flicker. With none in hand, because it failed or is still on its way, every rebuild
    // starts the load again.
    if (look_.picture != before || !hadPicture)
        loadPicture();
    update();
}

void PlayerPortrait::loadPicture() {
    // Raised before any return, so a download still running for the former path is dropped even
    // when the new path is empty or a local file.
    const quint64 generation = ++generation_;
    picture_ = QImage();
    const QString path = look_.picture;
    // Twice the logical size, enough for a screen with two device pixels to each logical one: 88
    // for a portrait of 44.
    const int width = int(std::ceil(2 * size_));
    if (path.isEmpty())
        return;
    // Bundled and local files are decoded at once, without pictureChanged(); the update() at the
    // end of rebuild() paints them. Only the web path below emits the signal.
    if (path.startsWith(QLatin1String("assets/"))) {
        picture_ =
            decodedPicture(QDir(utils::AssetManifestCache::bundleFolder()).filePath(path), width);
        return;
    }
    if (!webAddress(path)) {
        picture_ = decodedPicture(path, width);
        return;
    }
    // The lambda captures nothing on purpose. Captures live in the lambda object, which is gone
    // once loadPicture() returns, while parameters are copied into the coroutine and last across
    // its waits.
    const auto show = [](QPointer<PlayerPortrait> self, quint64 generation,
                         QCoro::Task<QImage> fetch) -> QCoro::Task<void> {
        QImage image;
        try {
            image = co_await std::move(fetch);
        } catch (...) {
            // The letter stands in.
        }
        // The portrait may have been deleted or given another picture during the wait. The pointer
        // has to be tested first, as the second test reads through it.
        if (!self || self->generation_ != generation)
            co_return;
        // After a failure this is a null image: the letter stays, and pictureChanged() is emitted
        // all the same.
        self->picture_ = image;
        self->update();
        emit self->pictureChanged();
    };
    // The two kinds of web picture take different routes: the learner's own is downloaded directly
    // and not kept on disk here, a cosmetic's goes through the artwork cache.
    if (look_.ownPicture) {
        async::detach(QStringLiteral("avatar.picture"),
                      show(this, generation, fetchPicture(services_.transport, path, width)));
        return;
    }
    // A cosmetic's picture on the web comes only from the trusted store origin.
    const auto resolve = [](QPointer<arcade::StoreAssetCache> cache, QString artwork,
                            int width) -> QCoro::Task<QImage> {
        if (!cache)
            co_return QImage();
        auto find = cache->resolve(artwork);
        const std::optional<QString> file = co_await std::move(find);
        // The cache can be destroyed during the wait, so it is tested again before it is used.
        if (!file || !cache)
            co_return QImage();
        co_return cache->decoded(*file, width, &arcade::StoreAssetImage::decode);
    };
    async::detach(QStringLiteral("avatar.picture"),
                  show(this, generation, resolve(services_.artwork, path, width)));
}

void PlayerPortrait::paintEvent(QPaintEvent*) {
    // The ring, the glow and the scaled picture are drawn once for a look and size and copied
    // afterwards: a list paints dozens of portraits, and scaling a picture smoothly into a round
    // clip on every paint costs more than the rest of a row.
    const qreal ratio = devicePixelRatioF();
    // Whatever changes the drawing has to be part of this key, or a face painted for another state
    // is shown. Glow and own picture share one number: 0 neither, 1 glow, 2 own picture, 3 both.
    // The image's cacheKey() stands for its pixels, so a newly loaded picture gets a new entry.
    const QString key =
        QStringLiteral("player-portrait|%1x%2@%3|%4|%5|%6|%7|%8|%9|")
            .arg(width())
            .arg(height())
            .arg(ratio)
            .arg(size_)
            .arg(look_.ring.rgba64(), 0, 16)
            .arg(look_.ringWidth)
            .arg(int(look_.glow) + 2 * int(look_.ownPicture))
            .arg(picture_.isNull() ? QStringLiteral("-") : QString::number(picture_.cacheKey()))
            .arg(font().key()) +
        look_.letter;
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        // Sized in device pixels and rounded up, so 46 at a ratio of 1.25 gives 58. With the ratio
        // set on the pixmap, the drawing below can stay in logical units.
        kept = QPixmap(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
        kept.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, and the area outside the circle is never painted.
        kept.fill(Qt::transparent);
        QPainter p(&kept);
        // A painter on a pixmap does not take over the widget's font.
        p.setFont(font());
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF c = circle();
        if (look_.glow) {
            const double reach = 0.2 * size_;
            QRadialGradient glow(c.center(), size_ / 2 + reach);
            QColor inner = look_.ring;
            inner.setAlphaF(0.55);
            QColor outer = look_.ring;
            outer.setAlpha(0);
            // Puts the strongest colour at the portrait's edge: for size 44 that is 22 / 30.8,
            // about 0.71 of the radius, fading to nothing at 1.0. The part further in is covered
            // by the disc drawn next.
            glow.setColorAt(size_ / 2 / (size_ / 2 + reach), inner);
            glow.setColorAt(1.0, outer);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c.center(), size_ / 2 + reach, size_ / 2 + reach);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(look_.ring);
        // The ring is a full disc; the backdrop and picture, clipped to the smaller inner circle,
        // leave only its rim visible.
        p.drawEllipse(c);
        const double inset = look_.ringWidth;
        const QRectF inner = c.adjusted(inset, inset, -inset, -inset);
        QPainterPath clip;
        clip.addEllipse(inner);
        p.save();
        p.setClipPath(clip);
        p.fillRect(inner, kBackdrop);
        if (!picture_.isNull()) {
            // In an inner circle 36 across, a 200 by 100 picture of the learner's own becomes 72
            // by 36 and loses its sides, while a cosmetic's becomes 36 by 18 and stays whole, with
            // backdrop above and below.
            QSizeF size = picture_.size();
            size.scale(inner.size(),
                       look_.ownPicture ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
            p.drawImage(QRectF(inner.center().x() - size.width() / 2,
                               inner.center().y() - size.height() / 2, size.width(), size.height()),
                        picture_);
        } else {
            QFont font = p.font();
            font.setBold(true);
            font.setPixelSize(std::max(6, int(std::round(0.35 * size_))));
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(inner, Qt::AlignCenter, look_.letter);
        }
        p.restore();
        // Painting has to end before the pixmap is shared with the cache. If the cache does not
        // keep it, this paint still has its own copy.
        p.end();
        QPixmapCache::insert(key, kept);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, kept);
}

PlayerAvatar::PlayerAvatar(const LearnerComponentServices& services, QString slug,
                           std::optional<QString> avatar, QString name, double size,
                           QWidget* parent)
    : QWidget(parent), services_(services), slug_(std::move(slug)) {
    require(services_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    portrait_ = new PlayerPortrait(services_, DodarAderur::defaultAppearance(), std::move(avatar),
                                   std::move(name), size, QColor::fromRgba(kRing), this);
    layout->addWidget(portrait_);
    // A new session scope goes back to the default look at once, so a wallet loaded under the
    // former one does not stay up while the new load runs.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this, [this] {
        ++counter_;
        portrait_->setWallet(DodarAderur::defaultAppearance());
        load();
    });
    connect(&gamification::ProgressChanges::instance(), &gamification::ProgressChanges::changed,
            this, [this](const QString& changed) {
                // Trimmed as in load(), so both mean the same learner. The shown wallet stays
                // until the new one arrives.
                if (changed == slug_.trimmed())
                    load();
            });
    load();
}

void PlayerAvatar::setSlug(QString slug) {
    if (slug == slug_)
        return;
    slug_ = std::move(slug);
    ++counter_;
    portrait_->setWallet(DodarAderur::defaultAppearance());
    load();
}

// Unlike setSlug(), it resets and loads again even for the same slug.
void PlayerAvatar::setLearner(QString slug, std::optional<QString> avatar, QString name) {
    slug_ = std::move(slug);
    ++counter_;
    portrait_->setLearner(std::move(avatar), std::move(name));
    portrait_->setWallet(DodarAderur::defaultAppearance());
    load();
}

void PlayerAvatar::load() {
    // Taken before the test for an empty slug, so clearing the slug also drops a load that is
    // still running.
    const int mine = ++counter_;
    const QString slug = slug_.trimmed();
    if (slug.isEmpty()) {
        portrait_->setWallet(DodarAderur::defaultAppearance());
        return;
    }
    const auto run = [](QPointer<PlayerAvatar> self, int mine,
                        QCoro::Task<DodarAderur> load) -> QCoro::Task<void> {
        try {
            DodarAderur wallet = co_await std::move(load);
            if (!self || self->counter_ != mine)
                co_return;
            self->portrait_->setWallet(std::move(wallet));
            emit self->walletShown();
        } catch (...) {
            // The shown wallet stays.
        }
    };
    gamification::RewardsDisplayLoader* rewards = services_.rewards;
    // Captures the loader and the slug by value and not the widget, which may be deleted before
    // the load ends. The rewards loader itself is held as a bare pointer and has to outlive the
    // load.
    std::function<QCoro::Task<DodarAderur>()> loader = [rewards, slug] {
        return rewards->appearance(slug);
    };
    async::detach(QStringLiteral("avatar.load"),
                  run(this, mine,
                      gamification::loadRewardsPresentation<DodarAderur>(
                          loader, DodarAderur::unavailableWallet(), rewards->guard(),
                          slug == QLatin1String("arcade_guest"))));
}

HonourBadge::HonourBadge(QString label, QString tooltip, QString icon, bool highlighted,
                         QWidget* parent)
    : QWidget(parent), label_(std::move(label)), icon_(std::move(icon)), highlighted_(highlighted) {
    setToolTip(tooltip);
    setAccessibleName(label_);
    setAttribute(Qt::WA_TranslucentBackground);
}

void HonourBadge::setHonour(const QString& label, const QString& tooltip, const QString& icon,
                            bool highlighted) {
    // Compared apart from the rest, and before the early return: a "+3" chip can keep its label
    // while the badges it lists change. A tooltip needs no repaint.
    if (toolTip() != tooltip)
        setToolTip(tooltip);
    if (label == label_ && icon == icon_ && highlighted == highlighted_)
        return;
    // True for any other label, shorter ones too. Only the label affects sizeHint(), so a new icon
    // or highlight needs just a repaint.
    const bool wider = label != label_;
    label_ = label;
    icon_ = icon;
    highlighted_ = highlighted;
    setAccessibleName(label_);
    if (wider)
        updateGeometry();
    update();
}

// Must measure with the font paintEvent() draws with, bold at 0.85 of the size, or labels would be
// cut too early. The scaling needs a font set in points, as pointSizeF() is -1 for one set in
// pixels.
QSize HonourBadge::sizeHint() const {
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 0.85);
    const QFontMetrics metrics(bold);
    // A badge's title comes from the catalogue: a long one is cut, never widening the row.
    const int text =
        std::min(metrics.horizontalAdvance(label_), metrics.averageCharWidth() * kBadgeLetters);
    // A label 100 wide gives 142. paintEvent() starts the text at 30, after the icon, and leaves 6
    // at the end, so the label has 106 to itself.
    return {text + 16 + 6 + 20, std::max(26, metrics.height() + 10)};
}

void HonourBadge::paintEvent(QPaintEvent*) {
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    const QColor tint = highlighted_ ? kGold : kLavender;
    const QColor edge = palette.borderFor(tint, 0.4);
    const QColor fill = palette.surfaceFor(tint, 0.16);
    const QColor iconInk =
        palette.mode == shared::DashboardViewMode::classic ? kTitleClassic : tint;
    const QColor ink = palette.textPrimary;
    // Drawn once for a look, size and text and copied afterwards: shaping the label and the
    // icon's glyph on every paint is most of a row's paint, and a list repeats its badges.
    const qreal ratio = devicePixelRatioF();
    // The highlight enters through the colours it chooses, and so does the view mode. The label is
    // appended after the arg() calls, so a percent sign in it is not taken for a place marker.
    const QString key = QStringLiteral("honour-badge|%1x%2@%3|%4|%5|%6|%7|%8|")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(edge.rgba64(), 0, 16)
                            .arg(fill.rgba64(), 0, 16)
                            .arg(iconInk.rgba64(), 0, 16)
                            .arg(ink.rgba64(), 0, 16)
                            .arg(font().key()) +
                        icon_ + QLatin1Char('|') + label_;
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        kept = QPixmap(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
        kept.setDevicePixelRatio(ratio);
        kept.fill(Qt::transparent);
        QPainter p(&kept);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the one-pixel outline falls on whole pixels and is
        // not cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        QFont iconFont = font();
        iconFont.setPixelSize(16);
        p.setFont(iconFont);
        p.setPen(iconInk);
        p.drawText(QRectF(8, 0, 18, height()), Qt::AlignCenter, icon_);
        QFont bold = font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 0.85);
        p.setFont(bold);
        p.setPen(ink);
        ui::drawOutsideText(p, QRectF(30, 0, width() - 36, height()),
                            Qt::AlignVCenter | Qt::AlignLeft, label_);
        p.end();
        QPixmapCache::insert(key, kept);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, kept);
}

PlayerIdentity::PlayerIdentity(const LearnerComponentServices& services, QString slug, QString name,
                               bool compact, QWidget* parent)
    : QWidget(parent), services_(services), slug_(std::move(slug)), name_(std::move(name)),
      compact_(compact) {
    require(services_);
    // Not added to this widget's own layout: the watch receives it, and the layout holds the
    // watch.
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The name comes from outside: one line, cut where it must be, so rows keep their height.
    nameLabel_ = new ui::TextLabel(ui::TextLabel::Outside{kNameLines}, body_);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameLabel_->setObjectName(QStringLiteral("player-identity-name"));
    QFont big = nameLabel_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    nameLabel_->setFont(big);
    title_ = new ui::TextLabel(ui::TextLabel::Outside{1}, body_);
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName(QStringLiteral("player-identity-title"));
    badges_ = new QWidget(body_);
    flow_ = new FlowLayout(badges_, 6);
    column->addWidget(nameLabel_);
    column->addWidget(title_);
    column->addWidget(badges_);
    watch_ = new arcade::ArcadePlayerWatch(services_.cloud, slug_, body_, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(watch_);
    // The name does not depend on the language, so nothing is redrawn until there are honours to
    // translate.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        if (honours_)
            render();
    });
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this, [this] {
        ++counter_;
        honours_.reset();
        render();
        load();
    });
    connect(&gamification::ProgressChanges::instance(), &gamification::ProgressChanges::changed,
            this, [this](const QString& changed) {
                if (changed == slug_.trimmed())
                    load();
            });
    // Comes after all children exist, as render() uses them without testing. It shows the name at
    // once, with title and badges hidden until honours arrive.
    render();
    load();
}

void PlayerIdentity::setSlug(QString slug) {
    if (slug == slug_)
        return;
    slug_ = std::move(slug);
    ++counter_;
    // Clearing the honours before render() hides the former learner's title and badges during the
    // load.
    honours_.reset();
    watch_->setSlug(slug_);
    render();
    load();
}

void PlayerIdentity::setLearner(QString slug, QString name) {
    name_ = std::move(name);
    slug_ = std::move(slug);
    ++counter_;
    honours_.reset();
    watch_->setSlug(slug_);
    render();
    load();
}

QString PlayerIdentity::nameText() const {
    return shownName(name_);
}

QString PlayerIdentity::titleLine() const {
    // isHidden() tells whether the title itself was hidden, so this also works while the window is
    // not on screen. A hidden title may still hold an earlier learner's text, hence the empty
    // answer.
    return title_->isHidden() ? QString() : withoutIsolates(title_->text());
}

QStringList PlayerIdentity::badgeLabels() const {
    QStringList labels;
    if (badges_->isHidden())
        return labels; // the chips kept for the next honours
    // The row includes the rank chip in front and, when some badges are left out, the "+n" chip at
    // the end.
    for (int i = 0; i < flow_->count(); ++i)
        if (auto* badge = qobject_cast<HonourBadge*>(flow_->itemAt(i)->widget()))
            labels << badge->label();
    return labels;
}

void PlayerIdentity::load() {
    const int mine = ++counter_;
    const QString slug = slug_.trimmed();
    // Nothing needs clearing here, since setSlug() and setLearner() have already dropped the
    // honours and rendered. The raised counter still discards a load in progress.
    if (slug.isEmpty())
        return;
    using Value = std::optional<gamification::PlayerHonours>;
    const auto run = [](QPointer<PlayerIdentity> self, int mine,
                        QCoro::Task<Value> load) -> QCoro::Task<void> {
        try {
            Value honours = co_await std::move(load);
            if (!self || self->counter_ != mine)
                co_return;
            // The value may be empty; render() then hides title and badges, and honoursShown() is
            // emitted as well.
            self->honours_ = std::move(honours);
            self->render();
            emit self->honoursShown();
        } catch (...) {
            // What was shown stays.
        }
    };
    gamification::RewardsDisplayLoader* rewards = services_.rewards;
    std::function<QCoro::Task<Value>()> loader = [rewards, slug] {
        return someHonours(rewards->honours(slug));
    };
    async::detach(QStringLiteral("identity.load"), run(this, mine,
                                                       gamification::loadRewardsPresentation<Value>(
                                                           loader, std::nullopt, rewards->guard(),
                                                           slug == QLatin1String("arcade_guest"))));
}

void PlayerIdentity::render() {
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    const QString name = ui::isolatedOutsideText(shownName(name_));
    // An unchanged name is not set again, which spares the label and its layout the work on every
    // render.
    if (nameLabel_->text() != name)
        nameLabel_->setText(name);
    nameLabel_->setInk(palette.textPrimary);
    const bool show = honours_ && !honours_->summary().unavailable;
    title_->setVisible(show);
    badges_->setVisible(show);
    // The chips are filled in again in their places, for this learner or the next one the row
    // shows; only a longer or shorter row makes or deletes chips.
    if (!show)
        return;
    int filled = 0;
    const auto place = [&](const QString& label, const QString& tooltip, const QString& icon,
                           bool highlighted) {
        // itemAt() gives null past the end of the row, which is when a new chip is made. filled
        // moves on with each call, so the order of the place() calls is the order of the chips.
        QLayoutItem* item = flow_->itemAt(filled++);
        if (auto* badge = item ? qobject_cast<HonourBadge*>(item->widget()) : nullptr)
            badge->setHonour(label, tooltip, icon, highlighted);
        else
            flow_->addWidget(new HonourBadge(label, tooltip, icon, highlighted, badges_));
    };
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    const arcade::ArcadeCosmetic title = honours_->wallet().selected(arcade::CosmeticKind::title);
    title_->setText((af ? QStringLiteral("die ") : QStringLiteral("the ")) +
                    ui::isolatedOutsideText(arcade::ArcadeV3Copy(af).cosmeticName(title)));
    title_->setInk(palette.mode == shared::DashboardViewMode::classic ? kTitleClassic
                                                                      : kTitleColourful);
    const auto rank = honours_->summary().overallRank();
    place(rank.label(af),
          (af ? QStringLiteral("Algehele rang uit %1 XP oor tyd. %2 XP tot %3.")
              : QStringLiteral("Overall rank from %1 lifetime XP. %2 XP to %3."))
              .arg(honours_->summary().totalXp)
              .arg(rank.xpRemaining())
              .arg(rank.nextName(af)),
          QStringLiteral("✪"), true);
    const auto earned = honours_->badges();
    // With 5 earned badges a compact row shows the rank, two badges and "+3", whose tooltip lists
    // the other three, one to a line. With exactly two there is no extra chip.
    const int shown = compact_ ? std::min<int>(2, earned.size()) : earned.size();
    for (int i = 0; i < shown; ++i)
        place(earned[i].title, earned[i].description, badgeIcon(earned[i].code), false);
    if (shown < earned.size()) {
        QStringList hidden;
        for (int i = shown; i < earned.size(); ++i)
            hidden << earned[i].title + QStringLiteral(": ") + earned[i].description;
        place(QStringLiteral("+%1").arg(earned.size() - shown), hidden.join(QLatin1Char('\n')),
              QStringLiteral("✦"), false);
    }
    while (flow_->count() > filled) {
        // The index stays the same because later items move down: going from 5 chips to 3 takes
        // item 3 twice. takeAt() only detaches the item, so the chip and its layout item both have
        // to be deleted here.
        QLayoutItem* item = flow_->takeAt(filled);
        delete item->widget();
        delete item;
    }
    badges_->updateGeometry();
}

} // namespace tessaly::widgets
