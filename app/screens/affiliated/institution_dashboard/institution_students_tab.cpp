/*
 * Shows the institution's learners as a searchable list of tiles, each drawn over a soft pane and
 * carrying a row of action buttons. Changes in the learners, loading state, attendance, controller
 * or language all end in one queued rebuild, which waits while the tab is hidden. A rebuild takes
 * a snapshot of rows, presence and wording, then either hands the rows to the present panel or
 * retires that panel and makes a new one. Tiles are made on demand from the snapshot and looked up
 * by a signature of their contents, so an unchanged tile moves between builds instead of being
 * made again. The build counter ties this together: it marks which tiles the current build has
 * placed and how old unused tiles and retired panels are.
 */
#include "app/screens/affiliated/institution_dashboard/institution_students_tab.h"

#include "app/core/detach.h"
#include "app/features/affiliated/institution_dashboard/dashboard/lesson_start.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_day_copy.h"
#include "app/screens/affiliated/institution_dashboard/roster_pill_parts.h"
#include "app/ui/language_scope.h"
#include "app/widgets/institution_student_action_pill.h"

#include <QDataStream>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::institution {

namespace {

constexpr int kCardBlur = 8; // how far the pane's soft edge reaches beyond the tile

// The blurred pane of a card of that size in that look, made once: a rounded fill drawn small
// and scaled up smoothly, which softens its edge like a backdrop blur.
QPixmap studentCardPane(const QSize& size, const shared::DashboardPalette& palette, bool classic) {
    const QString key = QStringLiteral("student-tile-pane|%1x%2|%3|%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(classic ? 1 : 0)
                            .arg(palette.cardSurface.rgba());
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    // An empty size still gives a one-pixel image, so the painter below has something to draw on.
    const int w = std::max(1, size.width());
    const int h = std::max(1, size.height());
    const int scale = 4;
    // Rounded up, so no dimension falls to zero: a width of 301 gives (301 + 3) / 4 = 76 small
    // pixels.
    QImage small((w + scale - 1) / scale, (h + scale - 1) / scale,
                 QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is scaled.
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        QColor glow = classic ? palette.panelBorder : QColor(255, 255, 255);
        glow.setAlphaF(classic ? 0.35 : 0.16);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        // In small pixels: 8 / 4 = 2, which becomes about 8 pixels again once scaled up. The
        // corner radius is divided in the same way, 18 / 4 = 4.5.
        const qreal inset = qreal(kCardBlur) / scale;
        p.drawRoundedRect(
            QRectF(inset, inset, small.width() - 2 * inset, small.height() - 2 * inset),
            18.0 / scale, 18.0 / scale);
    }
    // The enlargement itself makes the blur, through smooth interpolation. The aspect ratio is
    // ignored because each side was rounded up separately, and the result must match the card
    // exactly.
    out = QPixmap::fromImage(small.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, out);
    return out;
}

QWidget* orb(const QColor& colour, const QString& icon, const QString& tooltip, const QString& name,
             std::function<void()> onPressed) {
    InstitutionActionOrb* button = InstitutionStudentActionPill::buildActionOrb(
        colour, icon, std::move(onPressed), tooltip, 42, 21);
    button->setObjectName(name);
    // The button's face is just a symbol, so assistive technology gets the tooltip's words as its
    // name.
    button->setAccessibleName(tooltip);
    return button;
}

// Its argument by value: the panel that asked may be built again while it waits.
QCoro::Task<void> refreshStudents(QPointer<LearnersTab> learners) {
    // The panel keeps the callback that leads here, so the learners tab may be gone by the time it
    // is called.
    if (!learners)
        co_return;
    auto refresh = learners->refreshStudentsByFranchise(true);
    co_await std::move(refresh);
}

} // namespace

StudentTileCard::StudentTileCard(QWidget* tile, QWidget* parent) : QWidget(parent), tile_(tile) {
    setObjectName(QStringLiteral("student-tile-card"));
    auto* box = new QVBoxLayout(this);
    // Half the blur, 4 pixels on each side, leaves a rim around the tile in which the pane's edge
    // shows.
    box->setContentsMargins(kCardBlur / 2, kCardBlur / 2, kCardBlur / 2, kCardBlur / 2);
    box->addWidget(tile_);
}

void StudentTileCard::paintEvent(QPaintEvent*) {
    // Read at each paint, so a new look needs a repaint and no new card. The pane itself comes
    // from the pixmap cache when the size and look were drawn before.
    const shared::DashboardLook look = shared::DashboardViewScope::of(this);
    QPainter p(this);
    p.drawPixmap(
        0, 0,
        studentCardPane(size(), *look.palette, look.mode == shared::DashboardViewMode::classic));
}

InstitutionStudentsTab::InstitutionStudentsTab(
    InstitutionDashboardController& controller,
    std::shared_ptr<const widgets::LearnerComponentServices> learners, StudentsTourKeys keys,
    QWidget* parent)
    : QWidget(parent), controller_(controller), learners_(std::move(learners)),
      keys_(std::move(keys)), field_(new QLineEdit(this)), scroll_(new ListScrollController(this)) {
    setObjectName(QStringLiteral("institution-students-tab"));
    // The field is made once and kept hidden until a rebuild puts it in a panel, so its text and
    // cursor do not depend on the life of one panel.
    field_->hide();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (LearnersTab* tab = controller_.learnersTab()) {
        // The listeners are stored with the learners tab and not with this widget, hence the
        // guarded pointer in each of them.
        QPointer<InstitutionStudentsTab> self(this);
        screens::InstitutionStudentsProviders& cells = tab->cells();
        filteredListener_ = cells.listenFilteredStudents([self] {
            if (self)
                self->scheduleRebuild();
        });
        loadingListener_ = cells.studentsLoading().listen([self] {
            if (self)
                self->scheduleRebuild();
        });
        connect(tab, &LearnersTab::attendanceChanged, this, [this] { scheduleRebuild(); });
    }
    connect(&controller_, &InstitutionDashboardController::changed, this,
            [this] { scheduleRebuild(); });
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { scheduleRebuild(); });
}

// Plain listeners are not removed by Qt as connections are, so they are taken back here. The
// controller is held by reference and must still exist at this point.
InstitutionStudentsTab::~InstitutionStudentsTab() {
    if (LearnersTab* tab = controller_.learnersTab()) {
        if (filteredListener_ >= 0)
            tab->cells().unlistenFilteredStudents(filteredListener_);
        if (loadingListener_ >= 0)
            tab->cells().studentsLoading().unlisten(loadingListener_);
    }
}

// Gathers a burst of changes into one rebuild: three signals in the same turn of the event loop
// set the flag three times but start one timer. While hidden, the flag alone is set and showEvent
// acts on it.
void InstitutionStudentsTab::scheduleRebuild() {
    dirty_ = true;
    if (queued_ || !isVisible())
        return;
    queued_ = true;
    QPointer<InstitutionStudentsTab> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the rebuild, so a change reported while it runs can queue another.
        self->queued_ = false;
        // Checked again because a show event may have rebuilt already, or the tab may have been
        // hidden since. In the latter case the flag stays set for the next show.
        if (self->dirty_ && self->isVisible())
            self->rebuild();
    });
}

void InstitutionStudentsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Built at once and not through the timer, so the tab does not appear with outdated contents
    // first.
    if (dirty_)
        rebuild();
}

void InstitutionStudentsTab::rebuild() {
    // Cleared first, so that a change arriving during the build marks the tab dirty again instead
    // of being wiped at the end.
    dirty_ = false;
    // Must rise before any tile is asked for: buildTile compares this number with a kept tile's
    // last use to tell whether the tile is already placed.
    ++builds_;
    LearnersTab* tab = controller_.learnersTab();
    const InstitutionDashboardState& s = controller_.state();
    afrikaans_ = support::CopyLookup::afrikaansFor(this);
    const support::CopyLookup copy = dayCopy(afrikaans_);
    words_.levelNotSet = copy.text("day.summary.levelNotSet");
    words_.story = copy.text("day.summary.story");
    words_.speed = copy.text("day.summary.speed");
    words_.notSet = copy.text("day.summary.notSet");
    words_.wpm = copy.text("day.summary.wpm");
    words_.number = copy.text("day.summary.number");
    words_.scheduled = copy.text("day.summary.scheduled");

    // Rows, presence and words are stored as members because the item builder reads them later,
    // when the list asks for a tile.
    rows_ = learners::shownLearners(controller_);
    presence_ = tab ? tab->livePresence() : LivePresence{};
    // A load that reset the search empties the field too.
    const QString query = tab ? tab->searchText() : QString();
    // Set only on a difference, since setting the text moves the cursor and would disturb someone
    // typing.
    if (field_->text() != query) {
        field_->setText(query);
        field_->setCursorPosition(int(query.size()));
    }

    // Only the first tile of this build carries the tour's keys.
    for (const onboarding::TargetKey* key :
         {&keys_.tile, &keys_.dashboard, &keys_.evaluate, &keys_.remove, &keys_.play})
        key->bind(nullptr);
    // Only the learners changed (a search, a load): the panel stays, its list starts again.
    const bool loading = tab ? tab->loading() : false;
    // The order matters: setStudents runs only if loading, notice and admin view are as the panel
    // was built with. If it returns false, the full build below follows.
    if (panel_ && loading == builtLoading_ && s.studentsNotice == builtNotice_ &&
        s.showFranchiseAdminView == builtAdmin_ && panel_->setStudents(rows_)) {
        dropUnusedTiles();
        emit rebuilt();
        return;
    }
    builtLoading_ = loading;
    builtNotice_ = s.studentsNotice;
    builtAdmin_ = s.showFranchiseAdminView;

    // Focus and cursor are read before the field is moved and hidden, because hiding it takes the
    // focus away.
    const bool typing = field_->hasFocus();
    const int cursor = field_->cursorPosition();
    // The field outlives the panel it sits in.
    field_->setParent(this);
    field_->hide();
    if (panel_)
        retirePanel();

    InstitutionStudentsPanel::Inputs in;
    in.scrollController = scroll_;
    in.searchField = field_;
    QPointer<LearnersTab> learners(tab);
    in.onSearchChanged = [learners](const QString& text) {
        if (learners)
            learners->filterStudents(text);
    };
    in.onRefresh = [learners] { return refreshStudents(learners); };
    in.students = rows_;
    in.loading = loading;
    in.message = s.studentsNotice;
    in.admin = s.showFranchiseAdminView;
    in.listKey = keys_.records;
    in.searchKey = keys_.search;
    // The index is looked up in rows_ at the time of the call, so rows_ has to match the students
    // given to the panel.
    in.itemBuilder = [this](int index) { return buildTile(index); };
    auto* panel = new InstitutionStudentsPanel(std::move(in), this);
    panel->setObjectName(QStringLiteral("institution-students-panel"));
    layout()->addWidget(panel);
    panel_ = panel;
    // Undoes the explicit hide above, which would otherwise keep the field invisible inside its
    // new panel.
    field_->show();
    if (typing) {
        field_->setFocus();
        field_->setCursorPosition(cursor);
    }
    emit rebuilt();
}

// Builds the button row and hands the widgets the tour points at back through targets, so the card
// can bind them again when it is reused. The ticket button is not among them.
QWidget* InstitutionStudentsTab::buildActions(const StudentTileModel& tile,
                                              StudentTileCard::TourTargets& targets) {
    const support::CopyLookup copy = dayCopy(afrikaans_);
    auto* actions = new QWidget;
    actions->setObjectName(QStringLiteral("student-tile-actions"));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    InstitutionDashboardController* c = &controller_;
    QPointer<InstitutionDashboardController> alive(c);
    // The buttons keep their own copy of the learner, so they do not depend on rows_, which the
    // next rebuild replaces. This is also why the tile's signature includes the whole row.
    const db::LearnerRow learner = tile.learner;
    const QString key = tile.key;

    QWidget* dashboard =
        orb(QColor::fromRgba(0xFF5AB0F7), QStringLiteral("▦"), copy.text("day.action.dashboard"),
            QStringLiteral("student-action-dashboard"), [alive, learner] {
                if (alive && alive->learnersTab())
                    async::detach(QStringLiteral("students.dashboard"),
                                  alive->learnersTab()->openDashboard(learner));
            });
    QWidget* evaluate =
        orb(QColor::fromRgba(0xFF7C3AED), QStringLiteral("☑"), copy.text("day.action.evaluate"),
            QStringLiteral("student-action-evaluate"), [alive, learner] {
                // The evaluation, like the lesson start below, takes the learner as its row.
                if (alive)
                    async::detach(QStringLiteral("students.evaluate"),
                                  startEvaluationForStudent(alive, learner.toRow()));
            });
    QWidget* remove =
        orb(QColor::fromRgba(0xFFFF5252), QStringLiteral("🗑"), copy.text("day.action.delete"),
            QStringLiteral("student-action-delete"), [alive, learner] {
                if (alive && alive->learnersTab())
                    async::detach(QStringLiteral("students.delete"),
                                  alive->learnersTab()->deleteStudent(learner));
            });
    QWidget* play =
        orb(QColor::fromRgba(0xFF6C63FF), QStringLiteral("▶"), copy.text("day.action.play"),
            QStringLiteral("student-action-play"), [alive, key, learner] {
                if (alive && alive->lessons())
                    async::detach(QStringLiteral("students.play"),
                                  alive->lessons()->startLessonForStudent(key, learner.toRow()));
            });
    for (QWidget* w : {dashboard, evaluate, remove, play})
        row->addWidget(w);
    if (studentHasTicket(learner))
        row->addWidget(new StudentTicketAction(learner));
    // Filled by position, so this order must follow the fields of the struct.
    targets = {actions, dashboard, evaluate, remove, play};
    return actions;
}

// Equal bytes mean that an old tile may stand in for a new one. Whatever a tile newly shows or
// captures must be added here, or a reused tile would keep its earlier value.
QByteArray InstitutionStudentsTab::tileSignature(const StudentTileModel& t) {
    // Everything the tile shows and its actions carry, in the look it is drawn in.
    const shared::DashboardLook look = shared::DashboardViewScope::of(this);
    QByteArray out;
    QDataStream d(&out, QIODevice::WriteOnly);
    // The avatar's presence is written beside its text, which tells a missing avatar from an empty
    // one. The colours belong here because the subtitle's style sheet is fixed when the tile is
    // built.
    d << t.learner.toRow() << t.key << t.name << t.avatar.value_or(QString())
      << t.avatar.has_value() << t.subtitle << t.homeLessons << t.online << t.attendance.has_value()
      << afrikaans_ << int(look.mode) << look.palette->textSecondary.rgba()
      << look.palette->cardSurface.rgba();
    if (t.attendance)
        d << t.attendance->requestType << t.attendance->status << t.attendance->updatedAt;
    return out;
}

// Runs after the panel took a new list in place, so that tiles filtered out by a search do not
// pile up.
void InstitutionStudentsTab::dropUnusedTiles() {
    // Builds a hidden tile of the shown list is kept without being placed again.
    constexpr int kKeepFor = 3;
    for (auto it = kept_.begin(); it != kept_.end();) {
        StudentTileCard* card = it->card.data();
        // With a limit of 3, a tile last used in build 5 survives build 8 and goes in build 9.
        // Tiles inside retired panels are passed over, as they are deleted with their panel.
        if (card && builds_ - it->usedInBuild > kKeepFor && panel_ && panel_->isAncestorOf(card)) {
            // The widget goes once control is back in the event loop, but its entry is erased
            // below at once, so no later build can pick it up.
            card->deleteLater();
            card = nullptr;
        }
        it = card ? std::next(it) : kept_.erase(it);
    }
}

// Needs a current panel. It hides and silences that panel but keeps it alive for a while, since
// its tiles are still its children and the coming build may want them.
void InstitutionStudentsTab::retirePanel() {
    // Builds a retired panel is kept: its tiles may be taken again by a later build.
    constexpr int kKeepFor = 3;
    InstitutionStudentsPanel* old = panel_.data();
    old->hide();
    // It hears nothing more: no search text, no jump of the list.
    QObject::disconnect(field_, nullptr, old, nullptr);
    if (LazyWidgetList* list = old->list())
        QObject::disconnect(scroll_, nullptr, list, nullptr);
    retired_.push_back({old, builds_});
    // The oldest panel is in front, so the loop can stop at the first one young enough. A panel
    // retired in build 5 is deleted when another is retired in build 9 or later; one already
    // destroyed elsewhere is just removed from the queue.
    while (!retired_.empty() &&
           (builds_ - retired_.front().build > kKeepFor || !retired_.front().panel)) {
        delete retired_.front().panel.data();
        retired_.pop_front();
    }
    // Deleting a panel also deletes the tiles still in it, which leaves null pointers in the map.
    // The sweep therefore comes after the loop.
    for (auto it = kept_.begin(); it != kept_.end();)
        it = it->card ? std::next(it) : kept_.erase(it);
}

// Returns a kept card if one matches, otherwise a new card without a parent, which the list has to
// place. An index outside the rows gives null.
QWidget* InstitutionStudentsTab::buildTile(int index) {
    if (index < 0 || index >= rows_.size())
        return nullptr;
    LearnersTab* tab = controller_.learnersTab();
    StudentTileModel t;
    if (tab)
        t = tab->tile(rows_[index], presence_, words_);
    else
        t = learners::plainTile(rows_[index], words_);
    const QByteArray signature = tileSignature(t);
    const auto bindTourKeys = [this, index](StudentTileCard* card) {
        // The tour points at the first tile alone. Reused cards need this too, because rebuild
        // unbound the keys beforehand.
        if (index != 0)
            return;
        StudentTileCard::TourTargets& k = card->tourTargets();
        keys_.tile.bind(k.actions);
        keys_.dashboard.bind(k.dashboard);
        keys_.evaluate.bind(k.evaluate);
        keys_.remove.bind(k.remove);
        keys_.play.bind(k.play);
    };
    // A tile shown before with the same contents and not yet placed by this build: hidden in
    // the list, or in a retired panel, whence the list's layout moves it.
    if (auto it = kept_.find(signature);
        it != kept_.end() && it->card && it->usedInBuild != builds_) {
        // Marks the card as taken for this build. If two rows have the same signature, the second
        // one finds the mark and gets a card of its own, as a widget can sit in one place only.
        it->usedInBuild = builds_;
        StudentTileCard* card = it->card.data();
        card->show();
        bindTourKeys(card);
        return card;
    }
    auto* details = new QWidget;
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* subtitle = new QLabel(t.subtitle, details);
    subtitle->setObjectName(QStringLiteral("student-tile-subtitle"));
    subtitle->setWordWrap(true);
    const shared::DashboardPalette& palette = shared::DashboardViewScope::paletteOf(this);
    subtitle->setStyleSheet(
        QStringLiteral("color: %1;").arg(palette.textSecondary.name(QColor::HexArgb)));
    column->addWidget(subtitle);
    // The badge line is left out when it would be empty, so it adds no spacing under the subtitle.
    if (t.homeLessons || t.attendance) {
        auto* badges = new QWidget(details);
        auto* line = new QHBoxLayout(badges);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        if (t.homeLessons)
            line->addWidget(roster_pill::homeLessonEligibilityBadge(afrikaans_, 10));
        if (t.attendance)
            line->addWidget(roster_pill::guardianScheduleRequestBadge(*t.attendance, afrikaans_));
        line->addStretch(1);
        column->addWidget(badges);
    }
    StudentTileCard::TourTargets targets;
    QWidget* actions = buildActions(t, targets);
    // The services are dereferenced here, so the tab must have been given a non-null pointer.
    auto* tile = new InstitutionStudentListTile(*learners_, t.key, t.name, t.avatar, t.online,
                                                details, actions);
    tile->setObjectName(QStringLiteral("student-tile-") + t.key);
    auto* card = new StudentTileCard(tile);
    card->tourTargets() = targets;
    ++tilesBuilt_;
    // Replaces any entry with the same signature: of two identical tiles in one build, the later
    // is the one found again, while the earlier stays with its panel.
    kept_.insert(signature, {card, builds_});
    bindTourKeys(card);
    return card;
}

} // namespace tessaly::institution
