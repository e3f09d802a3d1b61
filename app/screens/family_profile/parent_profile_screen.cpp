/*
 * Shows the parent's profile as a scrolled column that is rebuilt whole whenever something
 * changes. Controller changes, session scope revisions and language changes all lead to render(),
 * which swaps in a new buildBody() but keeps the one portrait widget and the scroll offset. Taps
 * and pulls start coroutines on the controller, provided it is idle and the session scope noted at
 * construction still holds. After a load or a saved avatar the owner is told the picture through
 * onAvatarChanged. Once the scope has moved on, the body shrinks to a notice asking to reopen the
 * profile.
 */
#include "app/screens/family_profile/parent_profile_screen.h"

#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_profile/parent_profile_controller.h"
#include "app/features/family_profile/parent_profile_copy.h"
#include "app/features/family_profile/stable_parent_id.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/services/scope_changes.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/zovu_look.h"
#include "app/utils/avatar_assets.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/pull_to_refresh.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace tessaly::family {
namespace {

constexpr int kColumnWidth = 680;
constexpr int kTileSide = 76;
constexpr int kTileWidth = 96;
// The 30 below the picture side hold the label. In paintEvent() the picture spans y 2 to 78 and
// the label 84 to 104, which fits the height of 106; a change to one of these needs the others
// checked.
constexpr int kTileHeight = kTileSide + 30;
constexpr int kTileGap = 12;
constexpr int kCopiedMs = 4000;

QImage captainImage(const QString& asset) {
    // An empty name gives a null image, and so does a file that cannot be read. Both painters test
    // for null and then leave the plain dark shape.
    if (asset.isEmpty())
        return {};
    return QImage(QDir(utils::AssetManifestCache::bundleFolder()).filePath(asset));
}

QLabel* profileLabel(const QString& text, const char* name, const QString& style, QWidget* parent) {
    return bits::namedPlainLabel(text, QString::fromLatin1(name), style, parent);
}

QPushButton* profileButton(const QString& text, const char* name, bool filled, QWidget* parent) {
    return bits::pillButton(text, QString::fromLatin1(name), filled,
                            bits::PillLook{"#D4F787", "#59644A", 44, 18, 22, 20}, parent);
}

// The copy icon: two overlapping rounded sheets.
QIcon copyGlyph(const QColor& colour) {
    // 40 device pixels at ratio 2 make a drawing area of 20 by 20, which is the scale of the
    // coordinates below.
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 2.5, 10, 11), 2, 2);
    // The front sheet is filled with a solid dark colour so that it hides the part of the rear
    // sheet's outline that lies beneath it.
    p.setBrush(QColor(0x10, 0x14, 0x25));
    p.drawRoundedRect(QRectF(7, 6.5, 10, 11), 2, 2);
    return QIcon(pixmap);
}

// One captain: the rounded picture over its label, framed in lime while chosen.
class CaptainTile : public QAbstractButton {
public:
    // The picture is looked up through id_, not id, which has been moved from by then. This relies
    // on id_ being declared before picture_, since members are initialised in declaration order.
    CaptainTile(QString id, QString label, QString accessible, bool selected, QWidget* parent)
        : QAbstractButton(parent), id_(std::move(id)), label_(std::move(label)),
          picture_(captainImage(utils::parentAvatarAsset(id_))) {
        setObjectName(QStringLiteral("parent-profile-avatar-") + id_);
        // Has to come before setChecked(), which does nothing on a button that is not checkable.
        setCheckable(true);
        setChecked(selected);
        setAccessibleName(accessible);
        setText(label_);
        setToolTip(accessible);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kTileWidth, kTileHeight);
    }

    bool selected() const { return isChecked(); }
    const QString& id() const { return id_; }

protected:
    // A checkable button would otherwise flip its own state on a click. The click is still
    // signalled, but the lime frame stays where it is until render() builds new tiles from the
    // profile.
    void nextCheckState() override {} // chosen by the profile, not by the tap
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box((width() - kTileSide) / 2.0, 2, kTileSide, kTileSide);
        QPainterPath clip;
        clip.addRoundedRect(box, 18, 18);
        p.fillPath(clip, QColor(0x20, 0x28, 0x3D));
        if (!picture_.isNull()) {
            p.save();
            p.setClipPath(clip);
            // Scaled to cover the box in device pixels, then cropped to the middle. At ratio 1 a
            // 100 by 200 picture becomes 76 by 152, and the crop starts at y = (152 - 76) / 2 =
            // 38.
            const QImage scaled =
                picture_.scaled(box.size().toSize() * devicePixelRatioF(),
                                Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            QRectF source(0, 0, scaled.width(), scaled.height());
            const QSizeF want = box.size() * devicePixelRatioF();
            source = QRectF((scaled.width() - want.width()) / 2,
                            (scaled.height() - want.height()) / 2, want.width(), want.height());
            p.drawImage(box, scaled, source);
            p.restore();
        }
        // The chosen frame wins over the hover and focus outline. Both are inset by half their pen
        // width, so the stroke ends at the edge of the box and is not cut off.
        if (isChecked()) {
            p.setPen(QPen(QColor::fromRgba(zovu::kLime), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 17, 17);
        } else if (underMouse() || hasFocus()) {
            p.setPen(QPen(QColor::fromRgba(zovu::kOutline), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 18, 18);
        }
        QFont f = font();
        f.setBold(isChecked());
        p.setFont(f);
        p.setPen(QColor::fromRgba(isChecked() ? zovu::kLime : zovu::kText));
        p.drawText(QRectF(0, box.bottom() + 6, width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                   label_);
    }

private:
    QString id_;
    QString label_;
    QImage picture_;
};

// The six tiles in as many columns as fit (six, else three, else two).
class CaptainGrid : public QWidget {
public:
    explicit CaptainGrid(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag a parent layout would not ask heightForWidth(), and the grid would not
        // grow when its tiles wrap to more rows.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Only records the tile; it gets its place in the next resizeEvent(). Tiles should therefore
    // be added before the grid is laid out.
    void add(QWidget* tile) { tiles_.push_back(tile); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounds up to whole rows. Six tiles at width 400 fit three columns, so (6 + 3 - 1) / 3 =
        // 2 rows and a height of 2 * 106 + 12 = 224. With no tiles the result is 0 rows, and the
        // max() below keeps the gap from turning negative.
        const int rows = (int(tiles_.size()) + columnsFor(width) - 1) / columnsFor(width);
        return rows * kTileHeight + std::max(0, rows - 1) * kTileGap;
    }
    QSize sizeHint() const override { return {6 * kTileWidth + 5 * kTileGap, heightForWidth(600)}; }
    // The narrowest width asked for is two columns, 204. The height is left at 0 because it
    // depends on the width.
    QSize minimumSizeHint() const override { return {2 * kTileWidth + kTileGap, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int columns = columnsFor(width());
        const int used = columns * kTileWidth + (columns - 1) * kTileGap;
        // Centres the used columns, and stays at 0 when the grid is narrower than one tile. At
        // width 400 three columns use 312, so left is 44; the tile at index 4 falls in column 1 of
        // row 1 and moves to x = 44 + 108 = 152, y = 118.
        const int left = std::max(0, (width() - used) / 2);
        for (int i = 0; i < int(tiles_.size()); ++i)
            tiles_[i]->move(left + (i % columns) * (kTileWidth + kTileGap),
                            (i / columns) * (kTileHeight + kTileGap));
    }

private:
    static int columnsFor(int width) {
        // Tried from wide to narrow: six columns need 636, three need 312 and two need 204. Counts
        // such as four or five are left out, so six tiles fill their rows evenly.
        for (int columns : {6, 3, 2})
            if (columns * kTileWidth + (columns - 1) * kTileGap <= width)
                return columns;
        // Never 0, because callers divide by the result.
        return 1;
    }
    // In display order. The tiles belong to their Qt parent, not to this list.
    std::vector<QWidget*> tiles_;
};

} // namespace

// ---- CaptainPortrait -------------------------------------------------------------------------

CaptainPortrait::CaptainPortrait(int size, QWidget* parent)
    : QWidget(parent), size_(size), animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("parent-profile-portrait"));
    setFixedSize(size, size);
    // The animated value is the share of the new picture: 0 shows the old one, 1 the new one.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fade_ = v.toDouble();
        update();
    });
    // The old image is dropped once it can no longer be seen. A fade cut short by stop() does not
    // arrive here, so setPicture() puts both fields right itself.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        previous_ = QImage();
        fade_ = 1.0;
        update();
    });
}

CaptainPortrait::~CaptainPortrait() {
    // The animation is a child and is deleted only by the base destructor, after the images here
    // are gone. Stopping it first keeps it from ticking in between.
    animation_->stop();
}

void CaptainPortrait::setPicture(const QString& asset) {
    // buildBody() sets the picture on each rebuild. Without this test a rebuild with the same
    // avatar would load the file again and restart the fade.
    if (asset == asset_)
        return;
    // Read before asset_ is overwritten on the next line.
    const bool first = asset_.isEmpty();
    asset_ = asset;
    // Has to happen before the new image is loaded into current_. If a fade is still running, the
    // picture that was coming in becomes the one going out.
    previous_ = current_;
    current_ = captainImage(asset);
    setAccessibleName(asset);
    const int ms = ZovuLook::motion(this, 250);
    animation_->stop();
    // No fade for the very first picture, when the motion setting yields no duration, or when
    // there is no old image to fade from. The new one is then shown in full at once.
    if (first || ms <= 0 || previous_.isNull()) {
        previous_ = QImage();
        fade_ = 1.0;
        update();
        return;
    }
    // Set by hand so that a repaint before the first tick still shows the old picture and not a
    // flash of the new one.
    fade_ = 0.0;
    animation_->setDuration(ms);
    animation_->start();
}

void CaptainPortrait::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, size_, size_);
    QPainterPath circle;
    circle.addEllipse(box.adjusted(2, 2, -2, -2));
    // Stays visible when neither image could be loaded.
    p.fillPath(circle, QColor(0x20, 0x28, 0x3D));
    p.setClipPath(circle);
    const auto draw = [&](const QImage& image, double opacity) {
        if (image.isNull() || opacity <= 0)
            return;
        p.setOpacity(opacity);
        const QImage scaled =
            image.scaled(box.size().toSize() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                         Qt::SmoothTransformation);
        const QSizeF want = box.size() * devicePixelRatioF();
        p.drawImage(box, scaled,
                    QRectF((scaled.width() - want.width()) / 2,
                           (scaled.height() - want.height()) / 2, want.width(), want.height()));
    };
    // The old picture is drawn first and the new one over it: at fade_ 0.25 they get opacities
    // 0.75 and 0.25. After a fade previous_ is null and its call returns at once.
    draw(previous_, 1.0 - fade_);
    draw(current_, fade_);
    // The ring needs both resets. During a fade it would otherwise take the opacity of the last
    // picture, and the clip would cut its outer edge. Its 3 wide stroke also covers the rim of the
    // clipped picture, which is inset by 2.
    p.setOpacity(1.0);
    p.setClipping(false);
    p.setPen(QPen(QColor::fromRgba(zovu::kLavender), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
}

// ---- ParentProfileScreen ---------------------------------------------------------------------

ParentProfileScreen::ParentProfileScreen(ParentProfileInput input, const QString& languageCode,
                                         QWidget* parent)
    : QWidget(parent), input_(std::move(input)), revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("ParentProfileScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // The language comes first: afrikaans_ is read from it on the next line, and t() depends on
    // afrikaans_ for the texts built below.
    ui::opensInLanguage(this, languageCode);
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The family backdrop shows through the list.
    scroll_ = bits::backdropScroll(QStringLiteral("parent-profile-scroll"),
                                   QStringLiteral("parent-profile-body"));
    new widgets::PullToRefresh(this, scroll_, [this] { refresh(); });

    // Created once, outside any body, and hidden until buildBody() takes it in. It has to exist
    // before the first render().
    portrait_ = new CaptainPortrait(120, this);
    portrait_->hide();

    ZovuShellOptions shell;
    shell.title = t(QStringLiteral("Your parent profile"));
    shell.body = scroll_;
    shell.showBack = true;
    shell.maxContentWidth = kColumnWidth;
    layout->addWidget(new ZovuShell(std::move(shell), this));

    // This call also creates the controller.
    connect(&controller(), &ParentProfileController::changed, this, &ParentProfileScreen::render);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &ParentProfileScreen::render);
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        // The title sits in the shell, outside the body that render() replaces, so it is
        // translated separately.
        if (auto* title = findChild<QLabel*>(QStringLiteral("zovu-shell-title")))
            title->setText(t(QStringLiteral("Your parent profile")));
        render();
    });
    // Gives the screen a first body before the load has brought anything.
    render();
    ui::runOn(this, loadProfile());
}

ParentProfileScreen::~ParentProfileScreen() {
    // The scope object outlives this screen. Qt would cut the connection by itself, but only in
    // the base destructor, when the fields that render() uses are already gone.
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
    if (controller_) {
        // Disconnected before dispose(), so a change reported while it shuts down cannot start a
        // render() on a screen being destroyed. The controller itself is deleted as a child.
        disconnect(controller_, nullptr, this, nullptr);
        controller_->dispose();
    }
}

QString ParentProfileScreen::t(const QString& english) const {
    return parentProfileText(english, afrikaans_);
}

ParentProfileController& ParentProfileScreen::controller() {
    if (!controller_)
        controller_ = new ParentProfileController(input_.family, input_.repository, this);
    return *controller_;
}

const std::optional<AppSession>& ParentProfileScreen::session() {
    // The session is read once and then kept, even when there was none. The screen so goes on
    // describing the account it was opened for, in step with revision_.
    if (!sessionTaken_) {
        sessionTaken_ = true;
        if (SessionManager* manager = SessionRuntime::manager())
            session_ = manager->session();
    }
    return session_;
}

bool ParentProfileScreen::validSession() const {
    // Compares the scope noted at construction with the present one. Actions ask before they
    // start, and loadProfile() and saveAvatar() ask again after their await, since the account can
    // change while a request runs.
    return sessionScopeStillHolds(revision_, currentSessionScopeState());
}

QString ParentProfileScreen::shownParentId() {
    // The ID in the loaded profile comes first. Until there is one, the ID is derived from the
    // signed-in user, and without a user a sentence is shown in its place.
    if (const auto own = ParentProfileController::parentIdOf(controller().profile()))
        return *own;
    if (canCopyParentId())
        return stableParentId(session()->userId());
    return t(QStringLiteral("Sign in to view your ID"));
}

bool ParentProfileScreen::canCopyParentId() {
    // Depends on the session alone. When it is true, shownParentId() returns an ID and not the
    // sign-in sentence, so that sentence never reaches the clipboard.
    return session() && !session()->userId().isEmpty();
}

void ParentProfileScreen::copyParentId() {
    if (!canCopyParentId() || !validSession())
        return;
    const QString id = shownParentId();
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool copied = false;
    if (clipboard) {
        // setText() reports no result, so the text is read back to learn whether the copy worked.
        clipboard->setText(id);
        copied = clipboard->text() == id;
    }
    notice(copied ? QStringLiteral("Parent ID copied")
                  : QStringLiteral("Couldn\u2019t copy your parent ID. Please try again."));
}

void ParentProfileScreen::notice(const QString& english) {
    // Takes the English text and translates it here; callers must not pass it through t() first.
    // Without a host nothing is shown.
    if (auto* host = ui::SnackBarHost::of(this))
        host->showNotice(t(english), kCopiedMs);
}

void ParentProfileScreen::chooseAvatar(const QString& id) {
    // The tiles stay clickable while a request runs; a tap in that time is dropped, not queued.
    if (controller().busy() || !validSession())
        return;
    ui::runOn(this, saveAvatar(id));
}

void ParentProfileScreen::refresh() {
    // Shared by the pull gesture and the button of the failure panel.
    if (controller().busy() || !validSession())
        return;
    ui::runOn(this, loadProfile());
}

async::OwnedTask ParentProfileScreen::loadProfile() {
    auto load = controller().load();
    co_await std::move(load);
    // The scope is checked after the await, so a profile that arrives late is not reported under
    // another account.
    if (!validSession() || !controller().profile() || !input_.onAvatarChanged)
        co_return;
    // The stored avatar is reported after a load as well, not just after a choice, so the owner
    // follows what the profile holds.
    const QString asset =
        utils::parentAvatarAsset(ParentProfileController::avatarOf(controller().profile()));
    auto report = input_.onAvatarChanged(asset);
    co_await std::move(report);
}

async::OwnedTask ParentProfileScreen::saveAvatar(QString id) {
    // The id is a by-value parameter and lives in the coroutine's frame, independent of the tile
    // that was tapped, which a render() may delete during the save.
    auto save = controller().avatar(id);
    const bool saved = co_await std::move(save);
    // An avatar chosen under one account never reaches the dashboard of another.
    if (!saved || !validSession() || !input_.onAvatarChanged)
        co_return;
    auto report = input_.onAvatarChanged(utils::parentAvatarAsset(id));
    co_await std::move(report);
}

async::OwnedTask ParentProfileScreen::createFamily() {
    // Checks nothing itself: the button's handler tests busy and scope before starting it. What
    // comes of it is shown through the controller's changed signal.
    auto create = controller().createFamily();
    co_await std::move(create);
}

void ParentProfileScreen::render() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Read before the swap, which resets the scroll bar's range.
    const int offset = bar ? bar->value() : 0;
    // The portrait outlives the bodies, so a new avatar fades in over the old one.
    if (portrait_) {
        portrait_->hide();
        // Moves the portrait out of the old body, which would otherwise delete it as a child.
        portrait_->setParent(this);
    }
    // Taken out before setWidget(), which would delete the old body on the spot. This render() may
    // have been started by a click on a button inside that body, so it is only hidden now and
    // deleted later, from the event loop.
    QWidget* old = scroll_->takeWidget();
    QWidget* body = buildBody();
    scroll_->setWidget(body);
    body_ = body;
    if (old) {
        old->hide();
        old->deleteLater();
    }
    if (bar)
        QTimer::singleShot(0, bar, [bar, offset] { bar->setValue(offset); });
}

QWidget* ParentProfileScreen::heading(const QString& title, QWidget* parent) {
    return profileLabel(title, "parent-profile-heading",
                        QStringLiteral("color: #F5F6FF; font-size: 19px; font-weight: 800;"),
                        parent);
}

QWidget* ParentProfileScreen::panel(QWidget* content, std::optional<QColor> colour,
                                    const char* name, QWidget* parent) {
    // Without a colour of its own a panel is lavender.
    auto* box =
        new ZovuPanel(content, colour.value_or(QColor::fromRgba(zovu::kLavender)), 18, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QWidget* ParentProfileScreen::buildBody() {
    // Builds a complete new body from the present state of the controller and the session. The
    // header and the account are there whenever the scope holds; the other sections depend on that
    // state. Nothing in an old body is updated in place, so a new section needs no refresh code of
    // its own.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("parent-profile-body"));
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 32);
    column->setSpacing(14);

    // Returns before any account data is read into the body. The portrait stays hidden under the
    // screen, where render() put it.
    if (!validSession()) {
        column->addStretch(1);
        auto* changed = profileLabel(
            t(QStringLiteral("Your account changed. Reopen your profile.")),
            "parent-profile-account-changed",
            QStringLiteral("color: #F5F6FF; font-size: 17px; font-weight: 700;"), body);
        changed->setAlignment(Qt::AlignCenter);
        column->addWidget(changed);
        column->addStretch(1);
        return body;
    }

    ParentProfileController& c = controller();
    const QString muted = QStringLiteral("color: #BCC6D9; font-size: 14px;");

    // 1. The header: overline, portrait, name, line, parent ID and its caption.
    {
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        auto* overline = profileLabel(t(QStringLiteral("LUMAROK \u2022 MISSION CONTROL")),
                                      "parent-profile-overline",
                                      QStringLiteral("color: #9BDCFF; font-size: 12px; "
                                                     "font-weight: 800; letter-spacing: 2px;"),
                                      inner);
        overline->setAlignment(Qt::AlignHCenter);
        col->addWidget(overline);
        portrait_->setParent(inner);
        portrait_->setPicture(
            utils::parentAvatarAsset(ParentProfileController::avatarOf(c.profile())));
        // setParent() hides a widget, so it has to be shown again after each move.
        portrait_->show();
        col->addWidget(portrait_, 0, Qt::AlignHCenter);
        auto* name = profileLabel(input_.displayName, "parent-profile-name",
                                  QStringLiteral("color: #F5F6FF; font-size: 28px; "
                                                 "font-weight: 800;"),
                                  inner);
        name->setAlignment(Qt::AlignHCenter);
        col->addWidget(name);
        auto* line = profileLabel(t(QStringLiteral("Captain of your family\u2019s next adventure")),
                                  "parent-profile-tagline", muted, inner);
        line->setAlignment(Qt::AlignHCenter);
        col->addWidget(line);
        // A button reads "&" as a shortcut mark; the ID is shown as it is.
        auto* copy =
            new QPushButton(QString(shownParentId()).replace(u'&', QStringLiteral("&&")), inner);
        copy->setObjectName(QStringLiteral("parent-profile-copy-id"));
        copy->setIcon(copyGlyph(QColor::fromRgba(zovu::kLime)));
        copy->setAccessibleDescription(t(QStringLiteral("Copy your parent ID")));
        copy->setToolTip(t(QStringLiteral("Copy your parent ID")));
        // Disabled while the button shows the sign-in sentence in place of an ID.
        copy->setEnabled(canCopyParentId());
        copy->setCursor(Qt::PointingHandCursor);
        copy->setMinimumHeight(40);
        copy->setStyleSheet(QStringLiteral(
            "QPushButton { background: transparent; color: #D4F787; border: none; "
            "font-size: 17px; font-weight: 700; padding: 4px 12px; } "
            "QPushButton:hover { background: rgba(212, 247, 135, 0.10); border-radius: 12px; } "
            "QPushButton:disabled { color: #8A93A8; }"));
        connect(copy, &QPushButton::clicked, this, &ParentProfileScreen::copyParentId);
        col->addWidget(copy, 0, Qt::AlignHCenter);
        auto* caption =
            profileLabel(t(QStringLiteral("Your permanent parent ID")), "parent-profile-id-caption",
                         QStringLiteral("color: #BCC6D9; font-size: 12px;"), inner);
        caption->setAlignment(Qt::AlignHCenter);
        col->addWidget(caption);
        column->addWidget(panel(inner, std::nullopt, "parent-profile-header", body));
    }

    // 2. A request runs.
    if (c.busy()) {
        auto* progress = new QProgressBar(body);
        progress->setObjectName(QStringLiteral("parent-profile-progress"));
        // An empty range makes the bar run without a percentage, as the progress is not known.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        progress->setStyleSheet(
            QStringLiteral("QProgressBar { background: rgba(245, 246, 255, 0.12); border: none; "
                           "border-radius: 2px; } QProgressBar::chunk { background: #B6A0FF; }"));
        column->addWidget(progress);
    }

    // 3. The last failure with a way to try again.
    if (c.error()) {
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        // The controller's error is an English text and is translated here like the others.
        col->addWidget(profileLabel(t(*c.error()), "parent-profile-error",
                                    QStringLiteral("color: #FFBD9A; font-size: 15px;"), inner));
        auto* again =
            profileButton(t(QStringLiteral("Refresh")), "parent-profile-refresh", false, inner);
        // An earlier error can still be up while a new request runs; refresh() would ignore the
        // tap then.
        again->setEnabled(!c.busy());
        connect(again, &QPushButton::clicked, this, &ParentProfileScreen::refresh);
        col->addWidget(again, 0, Qt::AlignLeft);
        column->addWidget(
            panel(inner, QColor::fromRgba(zovu::kPeach), "parent-profile-failure", body));
    }

    // 4. The account.
    {
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        col->addWidget(heading(t(QStringLiteral("Your account")), inner));
        const std::optional<AppSession>& s = session();
        if (s && !s->email().isEmpty())
            col->addWidget(profileLabel(s->email(), "parent-profile-email",
                                        QStringLiteral("color: #F5F6FF; font-size: 15px;"), inner));
        // Without a session the count is shown as 0.
        const qsizetype worlds = s ? s->tenantIds().size() : 0;
        col->addWidget(
            profileLabel(QString::number(worlds) + t(QStringLiteral(" connected Learning Worlds")),
                         "parent-profile-worlds", muted, inner));
        if (c.family())
            col->addWidget(profileLabel(t(QStringLiteral("Family: ")) + c.family()->name,
                                        "parent-profile-family", muted, inner));
        col->addWidget(profileLabel(
            t(QStringLiteral("Follow your children\u2019s learning, practice and progress.")),
            "parent-profile-follow", muted, inner));
        column->addWidget(
            panel(inner, QColor::fromRgba(zovu::kSky), "parent-profile-account", body));
    }

    // 5. No family yet.
    if (!c.family() && !c.busy() && !c.error()) {
        // The offer waits until the controller is idle and without an error, so a family that is
        // still loading or failed to load is not taken for a missing one.
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        col->addWidget(heading(t(QStringLiteral("Start your family adventure")), inner));
        col->addWidget(profileLabel(
            t(QStringLiteral("Create your family to save an avatar and connect your players.")),
            "parent-profile-create-text", muted, inner));
        auto* create = profileButton(t(QStringLiteral("Create my family")), "parent-profile-create",
                                     true, inner);
        connect(create, &QPushButton::clicked, this, [this] {
            // Tested again at the tap, because the state may have changed since this body was
            // built.
            if (!controller().busy() && validSession())
                ui::runOn(this, createFamily());
        });
        col->addWidget(create, 0, Qt::AlignLeft);
        column->addWidget(
            panel(inner, QColor::fromRgba(zovu::kMint), "parent-profile-start", body));
    }

    // 6. The captains, once a profile is there.
    if (c.profile()) {
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        col->addWidget(heading(t(QStringLiteral("Choose your captain")), inner));
        col->addWidget(profileLabel(t(QStringLiteral("A little personality for your parent "
                                                     "profile.")),
                                    "parent-profile-captain-text", muted, inner));
        auto* grid = new CaptainGrid(inner);
        grid->setObjectName(QStringLiteral("parent-profile-avatars"));
        const QString current = ParentProfileController::avatarOf(c.profile());
        for (const QString& id : ParentProfileController::avatarIds()) {
            const QString label = utils::parentAvatarLabel(id);
            auto* tile = new CaptainTile(
                id, label, t(QStringLiteral("Choose ")) + label + t(QStringLiteral(" avatar")),
                id == current, grid);
            // The id is captured by value, as the loop's reference ends before a click can come.
            connect(tile, &QAbstractButton::clicked, this, [this, id] { chooseAvatar(id); });
            grid->add(tile);
        }
        col->addWidget(grid);
        column->addWidget(
            panel(inner, QColor::fromRgba(zovu::kLime), "parent-profile-captains", body));
    }
    // Takes up the spare height, so short content stays at the top.
    column->addStretch(1);
    return body;
}

} // namespace tessaly::family
