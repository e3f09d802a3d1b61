/*
 * Shows a learner's report card as a scrolling page and runs the deletions, shared-report actions,
 * help guides and info editor started from it. Result, shared-report, learner and game updates are
 * stored in members and queue a rebuild, which makes a new column of panels from those members and
 * swaps it into the scroll area. Long lists are built in batches as the view scrolls, and scroll
 * positions are kept per learner and view. Longer work runs in coroutines that store their result
 * or invalidate a provider, and the next rebuild shows it.
 */
#include "app/screens/report_cards/report_card_screen.h"

#include "app/core/log.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/report_cards/report_card_info_save.h"
#include "app/onboarding/assistant_widget.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/screens/evaluation/evaluation_report_list.h"
#include "app/screens/evaluation/report_card_details_dialog.h"
#include "app/screens/gamification/arcade/lumarok_backdrop.h"
#include "app/screens/report_cards/lesson_history_screen.h"
#include "app/screens/report_cards/report_card_area_copy.h"
#include "app/screens/report_cards/report_panel_kit.h"
#include "app/screens/report_cards/report_review_dialog.h"
#include "app/screens/report_cards/shared_reports_section.h"
#include "app/screens/support/vessa_help.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/utils/avatar_assets.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/modal_layer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::report_card {

namespace {

using report_cards::PlaySession;
using shared::DashboardViewMode;

// QColor built from a plain 0xRRGGBB number ignores the top byte and is opaque, so neither
// constant needs an alpha part. Where a fainter shade is wanted, as for selected chips, the
// callers ask for it separately.
const QColor kRed(0xDC2626);
const QColor kAccentBlue(0x38BDF8);

// There is no default case: the school icon breaks out of the switch to the last return, and a
// value outside the listed ones would end there too, so a glyph is returned for every input.
QString reportIconGlyph(report_cards::ReportTypeIcon icon) {
    switch (icon) {
    case report_cards::ReportTypeIcon::eye:
        return QStringLiteral("👁");
    case report_cards::ReportTypeIcon::pen:
        return QStringLiteral("✎");
    case report_cards::ReportTypeIcon::book:
        return QStringLiteral("📖");
    case report_cards::ReportTypeIcon::spell:
        return QStringLiteral("✔");
    case report_cards::ReportTypeIcon::quiz:
        return QStringLiteral("❓");
    case report_cards::ReportTypeIcon::school:
        break;
    }
    return QStringLiteral("🏫");
}

// The extra style text is appended after the colour in the same rule list, so it must be plain
// declarations, each ended by a semicolon, in Latin-1. Word wrap is on for each label made here;
// callers that show a single glyph in a fixed spot turn it off again. An empty name is fine for
// labels that nothing looks up.
QLabel* reportLabel(const QString& text, const QString& name, const QColor& colour, QWidget* parent,
                    const char* extra = "") {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; %2").arg(reportCss(colour), QLatin1String(extra)));
    return l;
}

// A flat icon button in the panel's text colour, dimmed when disabled.
void reportFlatButton(QToolButton* b, const QColor& colour) {
    // The dimmed colour is the same hue at 45 percent opacity, so a disabled button follows
    // whatever palette colour the caller passed. The menu indicator is blanked because the session
    // card's menu button already shows its own three-dot glyph.
    QColor dim = colour;
    dim.setAlphaF(0.45f);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; color: %1;"
                       " font-size: 16px; padding: 2px 6px; }"
                       " QToolButton:hover { background: rgba(127, 127, 127, 0.18);"
                       " border-radius: 8px; }"
                       " QToolButton:disabled { color: %2; }"
                       " QToolButton::menu-indicator { image: none; }")
            .arg(reportCss(colour), reportCss(dim)));
}

// The page under the content: the classic gradient, or the space backdrop.
class ReportGradientPage : public QWidget {
public:
    ReportGradientPage(QColor top, QColor bottom, QWidget* parent = nullptr)
        : QWidget(parent), top_(top), bottom_(bottom) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, top_);
        g.setColorAt(1, bottom_);
        p.fillRect(rect(), g);
    }

private:
    QColor top_, bottom_;
};

// A sheet over the page, anchored at the bottom, at most 760 wide.
class ReportBottomSheet : public support::ModalLayer {
public:
    // The options are made by a lambda called on the spot because the base class takes them in its
    // constructor, before a body could set fields one by one. The content becomes a child of the
    // layer, which then owns it. A name the caller has already set is kept, since the style sheets
    // of the sheets select their frame by that name; otherwise a general one is given.
    ReportBottomSheet(QWidget* page, QWidget* content)
        : support::ModalLayer(page,
                              [] {
                                  support::ModalLayerOptions o;
                                  o.barrier = QColor(0, 0, 0, 90);
                                  o.barrierDismisses = true;
                                  o.escapeDismisses = true;
                                  return o;
                              }()),
          content_(content) {
        content_->setParent(this);
        content_->setObjectName(content_->objectName().isEmpty() ? QStringLiteral("report-sheet")
                                                                 : content_->objectName());
    }
    QWidget* content() const { return content_; }

protected:
    void placeContent() override {
        // The width is capped at 760 and the height at 85 percent of the page, with the sheet
        // centred and resting on the bottom edge. On a page 1000 by 800, content 300 high gets the
        // rectangle x 120, y 500, 760 by 300, and taller content stops at 680. Wrapped labels make
        // the height depend on the width, so heightForWidth is asked first and sizeHint is used
        // only when it gives no positive answer.
        const int w = std::min(760, width());
        const int h = std::min(content_->heightForWidth(w) > 0 ? content_->heightForWidth(w)
                                                               : content_->sizeHint().height(),
                               int(height() * 0.85));
        content_->setGeometry((width() - w) / 2, height() - h, w, h);
    }
    bool onContent(const QPoint& point) const override {
        return content_->geometry().contains(point);
    }

private:
    QWidget* content_;
};

// Turns a missing or null column into an empty string, so callers can test isEmpty() alone and
// need not tell the two apart from an empty text.
QString reportTextOf(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

// ---- the screen --------------------------------------------------------------------------------

ReportCardScreen::ReportCardScreen(std::shared_ptr<const ReportCardScreenServices> services,
                                   QString studentId, const QString& languageCode, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), studentId_(std::move(studentId)),
      scopeRevision_(SessionScopeChanges::revision()) {
    // These sources are used later without a further check, so a screen without them is refused
    // before any widget exists. The look, game summary, franchise, centre name, evaluation and
    // report services are optional, and each use of those is guarded where it happens.
    if (!services_ || !services_->providers || !services_->learner.openCache ||
        !services_->learner.localStudent || !services_->learner.cloudSettings ||
        !services_->deleteResult)
        throw std::invalid_argument("the report card needs its learner sources and providers");
    setObjectName(QStringLiteral("ReportCardScreen"));
    ui::opensInLanguage(this, languageCode);
    // text() picks its copy by this flag, and the assistant texts and the first page are read
    // further down in the constructor, so the flag has to be set before them.
    afrikaans_ = support::CopyLookup::afrikaansFor(this);

    const DashboardViewMode mode =
        services_->look ? services_->look->mode() : DashboardViewMode::colourful;
    // The holder stays for the life of the screen while the page inside it is replaced on a change
    // of look. The scope and the assistant therefore wrap the holder and not the page, and survive
    // the swap.
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    scope_ = new shared::DashboardViewScope(mode, holder);

    onboarding::VessaAssistantWidget::Options assistant;
    onboarding::VessaAreaSummary area;
    area.title = text("assistant.title");
    area.description = text("assistant.description");
    area.icon = QStringLiteral("📋");
    assistant.area = area;
    assistant.helpSubtitle = text("assistant.screen");
    for (const HelpGuide& g : helpGuides()) {
        support::VessaScreenHelpAction a;
        a.title = g.title;
        a.description = g.description;
        a.icon = g.icon;
        // The function is copied out because g refers into the temporary list returned by
        // helpGuides(), which is gone after the loop, while the action may be run much later.
        const auto run = g.run;
        a.action = [run](QWidget*) -> QCoro::Task<void> {
            run();
            co_return;
        };
        assistant.helpActions.push_back(a);
    }
    assistant.right = 20;
    assistant.bottom = 24;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new onboarding::VessaAssistantWidget(scope_, std::move(assistant), this));
    notices_ = new ui::SnackBarHost(this);

    // Builds the outer page: the bar with back and refresh, an empty scroll area and the
    // background behind them. It sets page_, scroll_ and refresh_ to new widgets but puts no
    // report content in, so a rebuild() has to follow each call. The lambda is copied into the
    // look handler below and so captures only this and the layout pointer, not constructor locals
    // by reference.
    const auto buildPage = [this, holderLayout] {
        if (page_) {
            // The old page is hidden at once and deleted from the event loop. Without the hide,
            // both pages would stand in the holder's layout until the deletion is carried out.
            page_->hide();
            page_->deleteLater();
        }
        const shared::DashboardPalette& p = dashboardPalette();
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(16, 8, 16, 0);
        auto* back = new QPushButton(QStringLiteral("← ") + text("back"), inner);
        back->setObjectName(QStringLiteral("page-back"));
        back->setProperty("flat", true);
        connect(back, &QPushButton::clicked, this, [this] {
            if (auto* n = app::Navigator::of(this))
                n->pop();
        });
        auto* title = reportLabel(text("title"), QStringLiteral("report-card-title"),
                                  reportTextColor(p), inner, "font-size: 20px; font-weight: 800;");
        title->setAlignment(Qt::AlignCenter);
        auto* refresh = new QToolButton(inner);
        refresh->setObjectName(QStringLiteral("report-card-refresh"));
        refresh->setText(QStringLiteral("⟳"));
        refresh->setToolTip(text("refresh"));
        refresh->setAccessibleName(text("refresh"));
        connect(refresh, &QToolButton::clicked, this, &ReportCardScreen::refreshReportCard);
        reportFlatButton(refresh, reportTextColor(p));
        // Kept as a member so that rebuild() can disable the button while a load is running; the
        // bar itself is not remade by rebuild().
        refresh_ = refresh;
        bar->addWidget(back);
        bar->addWidget(title, 1);
        bar->addWidget(refresh);
        column->addLayout(bar);
        scroll_ = new QScrollArea(inner);
        scroll_->setObjectName(QStringLiteral("report-card-scroll"));
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport,"
                                              " QScrollArea > #qt_scrollarea_viewport > QWidget"
                                              " { background: transparent; border: none; }"
                                              " QScrollBar:vertical { background: transparent;"
                                              " width: 8px; margin: 0; }"
                                              " QScrollBar::handle:vertical { background: %1;"
                                              " border-radius: 4px; min-height: 32px; }"
                                              " QScrollBar::add-line:vertical,"
                                              " QScrollBar::sub-line:vertical { height: 0px; }"
                                              " QScrollBar::add-page:vertical,"
                                              " QScrollBar::sub-page:vertical"
                                              " { background: transparent; }")
                                   .arg(reportCss(reportSecondaryTextColor(p))));
        // The viewport paints nothing of its own, so the gradient or backdrop behind the scroll
        // area stays visible between the panels.
        scroll_->viewport()->setAutoFillBackground(false);
        // With the bar always in place, the width left for the panels does not change when a batch
        // of cards makes the column taller than the view, so the wrapped labels are not laid out
        // anew for that reason.
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Remembers the position under the learner and the view, and asks for more cards near the
        // end. While restoring_ is set, the bar moves because the column is being swapped and not
        // because someone scrolled; storing those values would overwrite the place to return to.
        // With a maximum of 1000, reaching 600 builds the next batch.
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (restoring_)
                return;
            (*services_->remembered)[report_cards::reportScrollKey(studentId_, viewKey())] = value;
            if (value >= scroll_->verticalScrollBar()->maximum() - 400)
                extendLazyList();
        });
        column->addWidget(scroll_, 1);
        if (p.mode == DashboardViewMode::classic) {
            auto* page = new ReportGradientPage(p.pageTop, p.pageBottom);
            auto* l = new QVBoxLayout(page);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(inner);
            page_ = page;
        } else {
            page_ =
                new arcade::LumarokBackdrop(arcade::LumarokExpedition::all().first(), false, inner);
        }
        page_->setObjectName(QStringLiteral("report-card-page"));
        holderLayout->addWidget(page_);
        // The previous column belonged to the page that is now on its way out, so the pointer is
        // cleared until rebuild() sets a new one.
        column_ = nullptr;
    };
    buildPage();
    if (services_->look)
        connect(services_->look.get(), &shared::DashboardViewModeController::changed, this,
                [this, buildPage](DashboardViewMode m) {
                    // The order matters: buildPage() reads its colours through scope_, so the new
                    // palette goes in first, and rebuild() then fills the new, still empty scroll
                    // area in the same colours.
                    scope_->install(m, shared::DashboardPalette::forMode(m));
                    buildPage();
                    rebuild();
                });
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        // A call that does not change the language is ignored, so it costs no rebuild. A real
        // change is queued and joins any other rebuild already waiting.
        if (afrikaans_ == copy.isAfrikaans())
            return;
        afrikaans_ = copy.isAfrikaans();
        rebuildSoon();
    });
    // The first build runs with no data: refreshing() counts the missing sections as loading, so
    // the page opens with the loading status and a placeholder learner. The sources are attached
    // after that, when the column they update exists.
    rebuild();
    watchSources();
    ui::runOn(this, loadStudent());
}

ReportCardScreen::~ReportCardScreen() = default;

QString ReportCardScreen::text(const char* key) const {
    return reportCardCopy(afrikaans_).text(key);
}

QString ReportCardScreen::shown(const QString& english) const {
    return reportCardShown(english, afrikaans_);
}

const shared::DashboardPalette& ReportCardScreen::dashboardPalette() const {
    // Falls back to the colourful palette while there is no scope, so colour lookups work at any
    // stage.
    return scope_ ? scope_->palette() : shared::DashboardPalette::colourful();
}

QString ReportCardScreen::studentDisplayName() const {
    return report_cards::reportStudentDisplayName(studentRow(), studentId_);
}

// A section that has not arrived yet counts as loading, just like one that says so itself. Results
// and shared reports both have to be in before the page stops refreshing.
bool ReportCardScreen::refreshing() const {
    return !results_ || !shared_ || results_->loading || shared_->loading;
}

// True for a failed load of either section, or for a failure known before the current refresh. The
// last part keeps a known problem alive while the retry runs: the invalidated sections may already
// have dropped their failure flags, yet nothing has succeeded so far.
bool ReportCardScreen::issue() const {
    return (results_ && (results_->remoteFailed || results_->cacheFailed)) ||
           (shared_ && shared_->remoteFailed) || (staleIssue_ && refreshing());
}

// Attaches the screen to its data. The returned watch handles are kept in members because the
// callbacks capture this. The shared section is stored as it is, while results go through
// resultsArrived(), which derives rows and sessions from them. The game summary is optional, and
// its changes only trigger a rebuild, since gamesSection() reads the current value itself.
void ReportCardScreen::watchSources() {
    resultsWatch_ = services_->providers->watchReportCardResults(
        studentId_, [this](const report_cards::ResultsSection& s) { resultsArrived(s); });
    sharedWatch_ = services_->providers->watchSharedReportCards(
        studentId_, [this](const report_cards::ListSection& s) {
            shared_ = s;
            rebuildSoon();
        });
    if (services_->gameSummary) {
        game_ = services_->gameSummary(studentId_);
        if (game_)
            connect(game_.get(), &gamification::RewardsDisplayStateBase::changed, this,
                    &ReportCardScreen::rebuildSoon);
    }
    ui::runOn(this, streamLearner());
}

db::LearnerRow ReportCardScreen::learnerForHeader() const {
    if (student_)
        return *student_;
    db::LearnerRow placeholder;
    placeholder.slug = studentId_;
    placeholder.name = text("placeholder.name");
    return placeholder;
}

std::optional<QVariantMap> ReportCardScreen::studentRow() const {
    return student_ ? std::optional<QVariantMap>(student_->toRow()) : std::nullopt;
}

// Computed on first use and then kept, because the header and each result card ask for it during a
// rebuild. The value depends on rows_ and on the learner, so whoever changes either must reset
// metrics_, as resultsArrived(), learnerArrived() and loadStudent() do. The reference returned is
// valid only until the next reset.
const db::StudentResultMetrics& ReportCardScreen::metrics() const {
    if (!metrics_) {
        const QVariantMap learner = learnerForHeader().toRow();
        metrics_.emplace(rows_, reportTextOf(learner.value(QStringLiteral("slug"))), learner);
    }
    return *metrics_;
}

// Stores the section and derives from it the newest-first rows and the play sessions that the
// regions draw. The cached metrics are dropped as they were counted from the old rows.
void ReportCardScreen::resultsArrived(const report_cards::ResultsSection& section) {
    results_ = section;
    metrics_.reset();
    rows_ = report_cards::reportRowsNewestFirst(section.value);
    sessions_ = report_cards::groupReportCardResults(section.value);
    // Drops selected keys whose session no longer exists, so the delete count and the deletion
    // itself match what is listed. The order of selection is kept, and the break adds a key once
    // even if two sessions carried it. With A, B and C selected and only A and C in the new list,
    // A and C remain.
    QStringList kept;
    for (const QString& key : selected_)
        for (const PlaySession& s : sessions_)
            if (s.key == key) {
                kept << key;
                break;
            }
    selected_ = kept;
    rebuildSoon();
}

// Takes each learner row from the stream and replaces the one held, unlike loadStudent(), which
// fills in a row only when there is none yet.
void ReportCardScreen::learnerArrived(const QVariantMap& map) {
    metrics_.reset();
    student_ = db::LearnerRow::fromRow(map);
    rebuildSoon();
}

async::OwnedTask ReportCardScreen::streamLearner() {
    // Each start takes a new generation number, which makes earlier streams stale. If a refresh
    // starts stream 2 while stream 1 is still waiting, a row that stream 1 delivers late finds the
    // counter at 2, is dropped and answered with false. The callback holds a guarded pointer
    // because it can be called after the screen is gone.
    const int generation = ++learnerGeneration_;
    QPointer<ReportCardScreen> self(this);
    auto stream = report_cards::streamReportCardStudent(
        services_->learner, studentId_, [self, generation](const QVariantMap& map) {
            if (!self || self->learnerGeneration_ != generation)
                return false;
            self->learnerArrived(map);
            return true;
        });
    co_await std::move(stream);
}

async::OwnedTask ReportCardScreen::loadStudent() {
    // Reads the local learner row, then the franchise record named by it, then the session's
    // centre name. Nothing is stored until these reads are back, so an exception from one of them
    // is logged and leaves the members as they were.
    const QString id = studentId_;
    try {
        auto local = services_->learner.localStudent(id);
        std::optional<QVariantMap> row = co_await std::move(local);
        std::optional<QVariantMap> centre;
        // The franchise lookup needs the franchise_id column of the row, so without a local row it
        // is skipped and franchise_ ends up empty.
        if (row && services_->franchise) {
            auto find =
                services_->franchise(id, reportTextOf(row->value(QStringLiteral("franchise_id"))));
            centre = co_await std::move(find);
        }
        QString centreName;
        if (services_->sessionCentreName) {
            auto read = services_->sessionCentreName();
            centreName = co_await std::move(read);
        }
        if (id != studentId_)
            co_return;
        // The learner stream runs at the same time and may have delivered a row during the waits
        // above. That row is kept, and the local one only fills an empty place.
        if (!student_ && row) {
            student_ = db::LearnerRow::fromRow(*row);
            metrics_.reset();
        }
        franchise_ = centre;
        sessionCentreName_ = centreName.trimmed();
        rebuildSoon();
    } catch (...) {
        debugLog(QStringLiteral("[report-card] learner not loaded: ") +
                 logErrorText(std::current_exception()));
    }
}

void ReportCardScreen::refreshReportCard() {
    // Read before the invalidations, because these can replace the very sections that issue()
    // looks at. rebuild() clears the flag again once nothing is loading any more.
    staleIssue_ = issue();
    services_->providers->invalidateReportCardResults(studentId_);
    services_->providers->invalidateSharedReportCards(studentId_);
    // Starts a new learner stream as well, which takes over from the running one through the
    // generation counter.
    ui::runOn(this, streamLearner());
    if (game_)
        game_->invalidate();
}

// Switches the view by its key and drops the type filter for views that report_cards marks as
// clearing it. The rebuild is immediate, so a widget inside the column has to call this through a
// queued call; runGuide() calls it directly because it needs the new panels bound right away.
void ReportCardScreen::setSegment(const QString& viewKey) {
    if (report_cards::reportViewClearsFilter(viewKey))
        typeFilter_.reset();
    segment_ = report_cards::reportSegmentFor(viewKey);
    rebuild();
}

void ReportCardScreen::setTypeFilter(std::optional<QString> key) {
    // An empty optional means no filter. As in setSegment(), the column is replaced before the
    // call returns.
    typeFilter_ = std::move(key);
    rebuild();
}

void ReportCardScreen::toggleSession(const QString& key) {
    // selected_ holds session keys in the order they were picked and not indexes, so a selection
    // survives new results that shift the list.
    if (selected_.contains(key))
        selected_.removeAll(key);
    else
        selected_.append(key);
    rebuild();
}

void ReportCardScreen::selectAllSessions() {
    // Appends only the keys that are missing, so those already picked keep their place and no key
    // is listed twice.
    for (const PlaySession& s : sessions_)
        if (!selected_.contains(s.key))
            selected_.append(s.key);
    rebuild();
}

void ReportCardScreen::clearSessions() {
    selected_.clear();
    rebuild();
}

void ReportCardScreen::notice(const QString& message, int ms) {
    // An empty message shows nothing, which lets callers pass on the text of an outcome without
    // testing it first.
    if (!message.isEmpty())
        notices_->showNotice(message, ms);
}

// ---- building ----------------------------------------------------------------------------------

void ReportCardScreen::rebuildSoon() {
    // Many updates in one turn of the event loop lead to a single rebuild: the first call sets the
    // flag and starts the timer, the rest return here. If results, shared reports and the learner
    // all arrive together, the column is built once.
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild and not after it, so a request made while rebuild() is
        // running queues another pass and is not lost.
        rebuildQueued_ = false;
        rebuild();
    });
}

void ReportCardScreen::paintEvent(QPaintEvent*) {
    // The page below a pushed screen stays in place: nothing of it may show through.
    QPainter p(this);
    // The classic look uses the bottom colour of its gradient and the space look a fixed dark
    // blue, both opaque, so the area is covered even where the page has not painted yet.
    p.fillRect(rect(), dashboardPalette().mode == DashboardViewMode::classic
                           ? dashboardPalette().pageBottom
                           : QColor(0x0B1020));
}

void ReportCardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Packs the breakpoints into one number, so widths with the same layout compare equal: below
    // 480 gives 0, from 480 gives 1, from 600 gives 3 and from 700 gives 7. Going from 610 to 690
    // stays at 3 and costs nothing, while 690 to 710 changes 3 to 7 and queues a rebuild. These
    // limits must match the width tests in the building methods, or a card would keep an outdated
    // layout.
    const auto form = [](int w) { return (w >= 700) * 4 + (w >= 600) * 2 + (w >= 480); };
    if (form(event->size().width()) != form(builtWidth_))
        rebuildSoon();
}

void ReportCardScreen::rebuild() {
    // Makes the whole column anew from the members and swaps it in. Nothing in the old column is
    // updated in place, so state that must outlast a rebuild, such as the selection, the filter,
    // the fold state and the scroll position, lives in members or in the remembered map.
    if (!scroll_)
        return;
    // The width this build is made for; resizeEvent() compares later widths with it.
    builtWidth_ = width();
    // Set before the column is touched, because swapping the widget changes the scroll range and
    // moves the bar. It stays set until the timer in restoreScroll() has put the view back.
    restoring_ = true;
    // Once both sections are in, their own flags tell the truth, so the failure carried over from
    // before the refresh is no longer needed.
    if (!refreshing())
        staleIssue_ = false;
    const shared::DashboardPalette& p = dashboardPalette();
    if (refresh_)
        refresh_->setEnabled(!refreshing());
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("report-card-column"));
    column->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(column);
    outer->setContentsMargins(16, 8, 16, 0);
    auto* body = new QWidget(column);
    body->setMaximumWidth(1200);
    outer->addStretch(0);
    outer->addWidget(body, 1);
    outer->addStretch(0);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // These pointers lead into the old column. They are cleared before the regions run, since only
    // the region of the current view sets its own again, and a view without a lazy list must leave
    // lazy_ empty so that extendLazyList() does nothing.
    lazy_ = LazyList{};
    sharedPanel_ = nullptr;
    evaluationsPanel_ = nullptr;

    layout->addWidget(statusPanel(body));
    layout->addWidget(navigationCard(body));
    header_ = headerSummary(body);
    // Binds the key to the new header on each rebuild, as the widget it pointed to before is about
    // to be deleted.
    headerKey_.bind(header_);
    layout->addWidget(header_);
    // The three named views have a region of their own. All other keys show results, with the
    // dashboard limited to the latest few and the rest listing every row that passes the filter.
    const QString key = viewKey();
    if (key == u"shared")
        addSharedRegion(layout, body);
    else if (key == u"evaluations")
        addEvaluationsRegion(layout, body);
    else if (key == u"sessions")
        addSessionsRegion(layout, body);
    else
        addResultsRegion(layout, body, key == u"dashboard");
    layout->addSpacing(24);
    layout->addStretch(1);
    Q_UNUSED(p);

    // The old column has to be taken out first, since QScrollArea::setWidget() deletes the widget
    // it replaces at once. A rebuild can be started by a button inside that column, which would
    // then be destroyed in the middle of its own signal; deleteLater() waits until control is back
    // in the event loop.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(column);
    column_ = column;
    // Still a child of the viewport until it goes: hidden, it never shows through the panels.
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // The regions only describe their list in lazy_. The first batch of cards is made here, when
    // the new column is in the scroll area, and restoreScroll() then builds as many more as the
    // remembered position needs.
    extendLazyList();
    restoreScroll();
    emit rebuilt();
}

void ReportCardScreen::restoreScroll() {
    // Reads the position now but applies it one turn of the event loop later, when the new column
    // has been laid out and the bar knows its range. A view that was never scrolled starts at 0.
    const int wanted =
        services_->remembered->value(report_cards::reportScrollKey(studentId_, viewKey()), 0);
    QPointer<ReportCardScreen> self(this);
    QTimer::singleShot(0, this, [self, wanted] {
        if (!self || !self->scroll_)
            return;
        QScrollBar* bar = self->scroll_->verticalScrollBar();
        // Build the lazy list down to where the view was left.
        for (int guard = 0;
             bar->maximum() < wanted && self->lazy_.built < self->lazy_.count && guard < 200;
             ++guard) {
            self->extendLazyList();
            // Resizes the column and runs its layout straight away. Otherwise the maximum tested
            // by the loop would not grow until the event loop ran again, and the loop would build
            // more cards than needed.
            self->column_->adjustSize();
            self->scroll_->widget()->layout()->activate();
        }
        // setValue() clamps to the range, so on a page still short of its data the view stops
        // earlier. Because restoring_ is cleared only afterwards, the clamped value is not stored:
        // with 900 wanted and a maximum of 700 the view shows 700, but 900 is still remembered for
        // the rebuild that follows when the rows arrive.
        bar->setValue(wanted);
        self->restoring_ = false;
    });
}

void ReportCardScreen::extendLazyList() {
    // Does nothing for views without a lazy list and once all cards exist, so the scroll handler
    // can call it freely.
    if (!lazy_.layout || !lazy_.parent || lazy_.built >= lazy_.count)
        return;
    // Cards are built a screenful at a time, as the list nears the end of what is built.
    const int until = std::min(lazy_.count, lazy_.built + 20);
    for (; lazy_.built < until; ++lazy_.built)
        lazy_.layout->addWidget(lazy_.build(lazy_.built, lazy_.parent));
}

QWidget* ReportCardScreen::statusPanel(QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    // Turns the two flags into the icon and the choice of a retry button. The defaults below stand
    // for a finished load and are replaced for the other two icons.
    const report_cards::ReportLoadStatus status =
        report_cards::reportLoadStatus(refreshing(), issue());
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    QString glyph = QStringLiteral("✔");
    QString iconName = QStringLiteral("ready");
    QColor colour = QColor(0x22C55E);
    if (status.icon == report_cards::ReportLoadIcon::cloudOff) {
        glyph = QStringLiteral("☁✕");
        iconName = QStringLiteral("cloud-off");
        colour = QColor(0xF97316);
    } else if (status.icon == report_cards::ReportLoadIcon::sync) {
        glyph = QStringLiteral("⟳");
        iconName = QStringLiteral("sync");
        colour = kAccentBlue;
    }
    auto* icon =
        reportLabel(glyph, QStringLiteral("report-status-icon"), colour, row, "font-size: 16px;");
    icon->setWordWrap(false);
    // Holds the state as a plain word beside the glyph, so the icon shown can be told from the
    // widget without comparing symbols.
    icon->setProperty("icon", iconName);
    h->addWidget(icon);
    QString key = QStringLiteral("status.ready");
    // A running refresh is named first even if a failure is known, so the line says refreshing
    // during a retry; the icon and the button still follow reportLoadStatus(), which is given both
    // flags.
    if (refreshing())
        key = QStringLiteral("status.refreshing");
    else if (issue())
        key = QStringLiteral("status.issue");
    auto* line = reportLabel(text(key.toLatin1().constData()), QStringLiteral("report-status-text"),
                             reportTextColor(p), row);
    h->addWidget(line, 1);
    if (status.retry) {
        auto* retry = new QPushButton(text("retry"), row);
        retry->setObjectName(QStringLiteral("report-status-retry"));
        retry->setProperty("flat", true);
        connect(retry, &QPushButton::clicked, this, &ReportCardScreen::refreshReportCard);
        h->addWidget(retry);
    }
    auto* card = new ReportPanelCard(p, row, parent);
    card->setObjectName(QStringLiteral("report-load-status"));
    return card;
}

QWidget* ReportCardScreen::navigationCard(QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const int w = width();
    // The title and the history button share a row only from 700 pixels and with text that is not
    // much enlarged. The product is compared with 20: a scale factor of 1.4 gives 19.6 and still
    // fits, 1.5 gives 21 and moves the button below the views.
    const bool wide = w >= 700 && 14 * platform::textScaleFactor() < 20;
    auto* title = reportLabel(text("nav.title"), QStringLiteral("report-nav-title"),
                              reportTextColor(p), inner, "font-weight: 700; font-size: 15px;");
    auto* history =
        new report_cards::LessonHistoryAction(studentId_, studentDisplayName(), true, {}, inner);
    history->setObjectName(QStringLiteral("report-lesson-history"));
    // "&" in the label is a letter, not a shortcut mark.
    if (!history->text().contains(QStringLiteral("&&")))
        history->setText(history->text().replace(u'&', QStringLiteral("&&")));
    if (wide) {
        auto* row = new QHBoxLayout;
        row->addWidget(title, 1);
        row->addWidget(history);
        column->addLayout(row);
    } else {
        column->addWidget(title);
    }
    const QString current = viewKey();
    // From 480 pixels the views are chips, below that a drop-down list. A width of 0 means there
    // is no size yet and is treated as roomy; the resize that brings the real width compares with
    // 0 and rebuilds if the form differs.
    if (w >= 480 || w == 0) {
        auto* chips = new QWidget(inner);
        chips->setObjectName(QStringLiteral("report-view-chips"));
        auto* flow = new widgets::FlowLayout(8, 8, Qt::AlignLeft, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        // The glyphs are matched to reportViews() by position, so the order of that list decides
        // which view gets which, and it may hold no more entries than there are glyphs here.
        static const char* icons[] = {"▦", "📄", "📝", "⏱", "☰"};
        int i = 0;
        for (const report_cards::ReportView& v : report_cards::reportViews()) {
            // Copy keys are put together from the view key, so the view shared looks up
            // view.shared. A new view therefore needs a copy entry of that form.
            const QByteArray labelKey = "view." + v.key.toLatin1();
            auto* chip = new QPushButton(QString::fromUtf8(icons[i++]) + QStringLiteral("  ") +
                                             text(labelKey.constData()),
                                         chips);
            chip->setObjectName(QStringLiteral("report-view-") + v.key);
            const bool on = v.key == current;
            chip->setProperty("selected", on);
            chip->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                               " border-radius: 14px; padding: 6px 12px; font-weight: %4; }")
                    .arg(reportCss(on ? reportSoftSurface(p, kAccentBlue, 0.2, 0.3)
                                      : reportSoftSurface(p)),
                         reportCss(reportTextColor(p)),
                         reportCss(on ? kAccentBlue : reportPanelBorderColor(p)),
                         on ? QStringLiteral("800") : QStringLiteral("500")));
            const QString key = v.key;
            // Queued, so that the click has been fully handled before setSegment() replaces the
            // column this chip sits in. The key is copied because the loop variable is gone by
            // then.
            connect(chip, &QPushButton::clicked, this, [this, key] {
                QMetaObject::invokeMethod(
                    this, [this, key] { setSegment(key); }, Qt::QueuedConnection);
            });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    } else {
        auto* picker = new QComboBox(inner);
        picker->setObjectName(QStringLiteral("report-view-picker"));
        const shared::DashboardPalette& look = dashboardPalette();
        QColor popup = reportPanelColor(look);
        // The list pops up in a window of its own with no page behind it, so the panel colour,
        // which may be translucent, is made opaque to keep the entries readable.
        popup.setAlpha(255);
        picker->setStyleSheet(
            QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3;"
                           " border-radius: 10px; padding: 6px 12px; font-weight: 600; }"
                           " QComboBox QAbstractItemView { background: %4; color: %2; }")
                .arg(reportCss(reportSoftSurface(look)), reportCss(reportTextColor(look)),
                     reportCss(reportPanelBorderColor(look)), reportCss(popup)));
        for (const report_cards::ReportView& v : report_cards::reportViews()) {
            const QByteArray labelKey = "view." + v.key.toLatin1();
            picker->addItem(text(labelKey.constData()), v.key);
            // The current view is chosen while filling the list. The handler below listens to
            // activated, which QComboBox sends only for a choice made by the user, so preselecting
            // does not cause another rebuild.
            if (v.key == current)
                picker->setCurrentIndex(picker->count() - 1);
        }
        connect(picker, &QComboBox::activated, this, [this, picker](int index) {
            const QString key = picker->itemData(index).toString();
            QMetaObject::invokeMethod(
                this, [this, key] { setSegment(key); }, Qt::QueuedConnection);
        });
        column->addWidget(picker);
    }
    if (!wide)
        column->addWidget(history);
    // Reminds the reader that a type filter is still set, also in views that do not show the
    // filter pills.
    if (typeFilter_)
        column->addWidget(reportLabel(text("nav.filtered"), QStringLiteral("report-nav-filtered"),
                                      reportSecondaryTextColor(p), inner));
    auto* card = new ReportPanelCard(p, inner, parent);
    card->setObjectName(QStringLiteral("report-navigation"));
    card->setProperty("wide", wide);
    return card;
}

QWidget* ReportCardScreen::headerSummary(QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    // Uses the placeholder learner when none has been read, so the header keeps its shape and only
    // its texts change when the row arrives.
    const QVariantMap learner = learnerForHeader().toRow();
    const report_cards::ReportHeaderIdentity id = report_cards::reportHeaderIdentity(learner);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    // An empty avatar is passed on as no value at all, which leaves the choice of picture to
    // resolveStudentAvatarAsset().
    row->addWidget(new ReportStudentAvatarBadge(
        utils::resolveStudentAvatarAsset(id.avatar.isEmpty() ? std::nullopt
                                                             : std::optional<QString>(id.avatar)),
        64, inner));
    auto* nameColumn = new QVBoxLayout;
    nameColumn->addWidget(reportLabel(id.name, QStringLiteral("report-header-name"),
                                      reportTextColor(p), inner,
                                      "font-size: 24px; font-weight: 800;"));
    auto* pills = new QWidget(inner);
    pills->setObjectName(QStringLiteral("report-header-pills"));
    auto* flow = new widgets::FlowLayout(6, 6, Qt::AlignLeft, pills);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new ReportMetaPill(p, text("pill.level"), id.level, pills));
    flow->addWidget(new ReportMetaPill(p, text("pill.language"), id.language, pills));
    flow->addWidget(new ReportMetaPill(p, text("pill.student"), id.studentId, pills));
    // From 600 pixels the pills stand under the name beside the avatar; on narrower pages they get
    // a row of their own over the full width. The pills are created once and only placed
    // differently, and the property records which form was used.
    const bool beside = width() >= 600 || width() == 0;
    pills->setProperty("ownRow", !beside);
    if (beside)
        nameColumn->addWidget(pills);
    row->addLayout(nameColumn, 1);
    column->addLayout(row);
    if (!beside)
        column->addWidget(pills);

    // The key figures and the games are shown only in the segment named Both; the other views keep
    // just the name and pills, so their own content starts higher up.
    if (segment_ == u"Both") {
        QList<QWidget*> tiles;
        // One glyph per key figure, matched by position to the list from reportKeyFigures().
        // Changing the order or number of figures there means changing this row too.
        static const char* icons[] = {"✅", "🗂", "📅", "📖", "👁", "❓", "✔", "✎"};
        int i = 0;
        for (const report_cards::ReportKeyFigure& f :
             report_cards::reportKeyFigures(metrics(), rows_)) {
            std::optional<QString> sub;
            if (f.subLine)
                sub = shown(*f.subLine);
            tiles << new ReportKpiTile(p, shown(f.label), f.value, QString::fromUtf8(icons[i++]),
                                       sub);
        }
        auto* grid = new ReportMetricGrid(tiles, inner);
        grid->setObjectName(QStringLiteral("report-key-figures"));
        column->addWidget(grid);
        column->addWidget(gamesSection(inner));
    }
    auto* card = new ReportPanelCard(p, inner, parent);
    card->setObjectName(QStringLiteral("report-header"));
    return card;
}

QWidget* ReportCardScreen::gamesSection(QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("report-games"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // The fold state shares the remembered map with the scroll positions, as 0 for closed and 1
    // for open, closed when missing. The key has no learner id in it, so opening the section for
    // one learner leaves it open for the next one shown with the same map.
    const QString stateKey = QStringLiteral("report-game-rewards");
    const bool open = services_->remembered->value(stateKey, 0) != 0;
    auto* toggle = new QPushButton(
        (open ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + text("games.title"), box);
    toggle->setObjectName(QStringLiteral("report-games-toggle"));
    toggle->setProperty("flat", true);
    toggle->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700; border: none;"
                                         " text-align: left; background: transparent; }")
                              .arg(reportCss(reportTextColor(p))));
    // Writes the opposite of the state this button was drawn with. The rebuild makes a new button
    // holding the new state, so the captured value is right for each click.
    connect(toggle, &QPushButton::clicked, this, [this, stateKey, open] {
        (*services_->remembered)[stateKey] = open ? 0 : 1;
        rebuildSoon();
    });
    column->addWidget(toggle);
    if (open) {
        // Stays empty when there is no game source or its value has not arrived, and
        // reportGameFigures() is then given no figures. The tiles are made in either case, so the
        // section looks the same before and after the summary loads.
        std::optional<report_cards::ReportGameFigures> figures;
        if (game_ && game_->value()) {
            const gamification::StudentGameSummary& g = *game_->value();
            report_cards::ReportGameFigures f;
            f.rankLabel = g.overallRank().label();
            f.gamesPlayed = g.gamesPlayed;
            f.memoryLevel = g.memoryLevel;
            f.memoryLevelsCompleted = g.memoryLevelsWithBest;
            f.winStreak = g.streak;
            f.lessonXp = g.lessonXp;
            f.gameXp = g.gameXp;
            f.totalXp = g.totalXp;
            figures = f;
        }
        QList<QWidget*> tiles;
        for (const report_cards::ReportKeyFigure& f : report_cards::reportGameFigures(figures))
            tiles << new ReportKpiTile(p, shown(f.label), f.value, QStringLiteral("🎮"));
        auto* grid = new ReportMetricGrid(tiles, box);
        grid->setObjectName(QStringLiteral("report-game-figures"));
        column->addWidget(grid);
    }
    return box;
}

void ReportCardScreen::addResultsRegion(QVBoxLayout* column, QWidget* parent, bool overview) {
    const shared::DashboardPalette& p = dashboardPalette();
    column->addWidget(
        new ReportSectionTitle(p, text("section.results"), QStringLiteral("☰"), parent));
    // Filters rows_ into a list of its own, in the same newest-first order, and leaves rows_
    // whole, since the metrics and the empty text need the unfiltered rows.
    db::SqlRows shownRows;
    for (const QVariantMap& row : rows_)
        if (!typeFilter_ || report_cards::reportMatchesType(row, *typeFilter_))
            shownRows.append(row);

    auto* bar = new QWidget;
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->addWidget(reportLabel(text("filters.title"), QStringLiteral("report-filters-title"),
                                     reportTextColor(p), bar, "font-weight: 700;"));
    auto* pillScroll = new QScrollArea(bar);
    pillScroll->setFrameShape(QFrame::NoFrame);
    pillScroll->setWidgetResizable(true);
    pillScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thin handle in the text colour instead of the platform's light bar.
    QColor handle = reportSecondaryTextColor(p);
    handle.setAlphaF(0.45f);
    pillScroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; }"
                       " QScrollBar:horizontal { background: transparent; height: 6px;"
                       " margin: 2px 0 0 0; }"
                       " QScrollBar::handle:horizontal { background: %1; border-radius: 3px;"
                       " min-width: 24px; }"
                       " QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal"
                       " { width: 0px; }"
                       " QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal"
                       " { background: transparent; }")
            .arg(reportCss(handle)));
    auto* pills = new QWidget;
    auto* pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    // Adds one filter pill; an empty key stands for no filter and gets the name ending in clear.
    // The lambda captures by reference and is used only inside this method, while the click
    // handler within it copies the key, because it runs long after the method has returned.
    const auto addPill = [&](const QString& key, const QString& label, bool selected) {
        auto* pill = new QPushButton((selected ? QStringLiteral("✓ ") : QString()) + label, pills);
        pill->setObjectName(QStringLiteral("report-filter-") + (key.isEmpty() ? "clear" : key));
        pill->setProperty("selected", selected);
        pill->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px;"
                           " border: 1px solid %3; padding: 4px 10px; }")
                .arg(reportCss(selected ? reportSoftSurface(p, kAccentBlue, 0.25, 0.35)
                                        : reportSoftSurface(p)),
                     reportCss(reportTextColor(p)),
                     reportCss(selected ? kAccentBlue : reportPanelBorderColor(p))));
        connect(pill, &QPushButton::clicked, this, [this, key] {
            // Queued for the same reason as the view chips: setTypeFilter() rebuilds at once and
            // would take away the pill during its own click.
            QMetaObject::invokeMethod(
                this,
                [this, key] {
                    setTypeFilter(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
                },
                Qt::QueuedConnection);
        });
        pillRow->addWidget(pill);
    };
    addPill(QString(), text("filters.clear"), !typeFilter_);
    for (const report_cards::ReportTypeFilter& f : report_cards::reportTypeFilters()) {
        const QByteArray k = "filter." + f.key.toLatin1();
        // Compares the optional with the key directly, which is false when no filter is set, so
        // exactly the clear pill is marked then.
        addPill(f.key, text(k.constData()), typeFilter_ == f.key);
    }
    pillRow->addStretch(1);
    pillScroll->setWidget(pills);
    // The pills scroll sideways instead of wrapping, so the height is fixed to theirs plus 14,
    // which leaves room for the 6 pixel bar under them.
    pillScroll->setFixedHeight(pills->sizeHint().height() + 14);
    barColumn->addWidget(pillScroll);
    // The dashboard shows at most six rows after filtering: 40 matches give 6, and 4 matches give
    // 4. The same number goes into the line above the list and into the count of the lazy list, so
    // both agree.
    const int latest = std::min<int>(6, shownRows.size());
    if (overview)
        barColumn->addWidget(
            reportLabel(shown(report_cards::reportLatestLine(latest, shownRows.size())),
                        QStringLiteral("report-latest-line"), reportSecondaryTextColor(p), bar));
    auto* panel = new ReportPanelCard(p, bar, parent);
    panel->setObjectName(QStringLiteral("report-filter-bar"));
    column->addWidget(panel);

    // The text depends on whether there are no rows at all, none left by the filter, or none yet
    // because loading goes on. On this path lazy_ stays empty, so no cards are built.
    if (const auto empty =
            report_cards::reportResultsEmptyText(rows_.size(), shownRows.size(), refreshing())) {
        auto* e = new ReportEmptyPanel(p, shown(*empty), parent);
        e->setObjectName(QStringLiteral("report-results-empty"));
        column->addWidget(e);
        return;
    }
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("report-result-list"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    column->addWidget(list);
    // Describes the list without building a card; rebuild() makes the first batch through
    // extendLazyList(), and scrolling makes the rest.
    lazy_.layout = listLayout;
    lazy_.parent = list;
    lazy_.count = overview ? latest : int(shownRows.size());
    // The filtered rows are copied into the builder, which is cheap as Qt containers share their
    // data until written to. New results can replace rows_ before the next rebuild, and the
    // indexes must still fit the count set above.
    lazy_.build = [this, shownRows](int index, QWidget* into) {
        return resultCard(shownRows.at(index), into);
    };
}

QWidget* ReportCardScreen::resultCard(const QVariantMap& row, QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    const QString type = reportTextOf(row.value(QStringLiteral("type")));
    auto* inner = new QWidget;
    auto* h = new QHBoxLayout(inner);
    h->setContentsMargins(0, 0, 0, 0);
    // Below 480 pixels the icon and the value badge are left out, so the texts keep enough width;
    // a width of 0 counts as wide.
    const bool wide = width() >= 480 || width() == 0;
    if (wide) {
        auto* icon = reportLabel(reportIconGlyph(report_cards::reportIconForType(type)),
                                 QStringLiteral("report-result-icon"), reportTextColor(p), inner,
                                 "font-size: 20px;");
        icon->setWordWrap(false);
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        h->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* col = new QVBoxLayout;
    const QString story = reportTextOf(row.value(QStringLiteral("story")));
    // A row without a story gets the translated word Unknown. Stories are shown as stored, while
    // the type label goes through shown() for translation.
    col->addWidget(reportLabel(
        shown(report_cards::reportResultTypeLabel(type)) + QStringLiteral(" • ") +
            (story.isEmpty() ? shown(QStringLiteral("Unknown")) : story),
        QStringLiteral("report-result-title"), reportTextColor(p), inner, "font-weight: 700;"));
    for (const QString& line : report_cards::reportResultDetailLines(metrics(), row))
        col->addWidget(reportLabel(shown(line), QStringLiteral("report-result-line"),
                                   reportSecondaryTextColor(p), inner));
    h->addLayout(col, 1);
    if (wide)
        h->addWidget(new ReportValueBadge(p, shown(report_cards::reportResultTrailingLabel(row)),
                                          std::nullopt, std::nullopt, inner),
                     0, Qt::AlignTop);
    auto* del = new QToolButton(inner);
    del->setObjectName(QStringLiteral("report-result-delete"));
    del->setText(QStringLiteral("🗑"));
    del->setToolTip(text("dialog.delete"));
    reportFlatButton(del, kRed);
    // Rows that come from home tasks cannot be deleted here, so the button is off for them;
    // deleteResult() tests the same thing again before it acts.
    del->setEnabled(!report_cards::isHomeTaskRow(row));
    connect(del, &QToolButton::clicked, this, [this, row] { ui::runOn(this, deleteResult(row)); });
    h->addWidget(del, 0, Qt::AlignTop);
    auto* card = new ReportPanelCard(p, inner, parent);
    card->setObjectName(QStringLiteral("report-result-card"));
    return card;
}

void ReportCardScreen::addSessionsRegion(QVBoxLayout* column, QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    column->addWidget(
        new ReportSectionTitle(p, text("section.sessions"), QStringLiteral("⏱"), parent));
    auto* chips = new QWidget;
    auto* flow = new widgets::FlowLayout(8, 8, Qt::AlignLeft, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    // The chips get an empty function where they would have nothing to act on: select all without
    // sessions, clear and delete without a selection. Toggling a session rebuilds the column, so
    // the actions match the selection again after each change.
    auto* all = new ReportHeaderActionChip(
        p, QStringLiteral("☑"), text("sessions.selectAll"), kAccentBlue,
        sessions_.isEmpty() ? std::function<void()>() : [this] { selectAllSessions(); }, chips);
    all->setObjectName(QStringLiteral("report-sessions-select-all"));
    auto* clear = new ReportHeaderActionChip(
        p, QStringLiteral("✕"), text("sessions.clear"), QColor(255, 255, 255, 178),
        selected_.isEmpty() ? std::function<void()>() : [this] { clearSessions(); }, chips);
    clear->setObjectName(QStringLiteral("report-sessions-clear"));
    // The number of selected sessions is added only when there is one, so three selected give the
    // label followed by (3).
    QString deleteLabel = text("sessions.deleteSelected");
    if (!selected_.isEmpty())
        deleteLabel += QStringLiteral(" (") + QString::number(selected_.size()) + u')';
    auto* del = new ReportHeaderActionChip(
        p, QStringLiteral("🗑"), deleteLabel, kRed,
        selected_.isEmpty() ? std::function<void()>()
                            : [this] { ui::runOn(this, deleteSelectedSessions()); },
        chips);
    del->setObjectName(QStringLiteral("report-sessions-delete"));
    flow->addWidget(all);
    flow->addWidget(clear);
    flow->addWidget(del);
    column->addWidget(new ReportPanelCard(p, chips, parent));
    if (sessions_.isEmpty()) {
        auto* e = new ReportEmptyPanel(p, text("sessions.empty"), parent);
        e->setObjectName(QStringLiteral("report-sessions-empty"));
        column->addWidget(e);
        return;
    }
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("report-session-list"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    column->addWidget(list);
    lazy_.layout = listLayout;
    lazy_.parent = list;
    lazy_.count = int(sessions_.size());
    // A copy for the builder, for the same reason as in the results list: count, order and
    // numbering must stay together even if sessions_ is replaced before the next rebuild.
    const QList<PlaySession> sessions = sessions_;
    lazy_.build = [this, sessions](int index, QWidget* into) {
        // Numbers run backwards, with the first card carrying the highest: of five sessions, index
        // 0 is number 5 and index 4 is number 1.
        return sessionCard(sessions.at(index), int(sessions.size()) - index, into);
    };
}

QWidget* ReportCardScreen::sessionCard(const PlaySession& session, int number, QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    // An empty map is passed while no learner has been read, not the placeholder used by the
    // header, so the card is not given an invented name.
    const QVariantMap learner = studentRow().value_or(QVariantMap());
    const report_cards::PlaySessionCard card =
        report_cards::playSessionCard(session, number, learner);
    const bool selected = selected_.contains(session.key);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* circle = new QToolButton(inner);
    circle->setObjectName(QStringLiteral("report-session-select"));
    // A home task session shows a fixed mark instead of a selection circle, and its menu is
    // disabled further down, because its rows are read-only here.
    if (card.homeTask) {
        circle->setText(QStringLiteral("☁✓"));
        circle->setEnabled(false);
    } else {
        circle->setText(selected ? QStringLiteral("✔") : QStringLiteral("○"));
        const QString key = session.key;
        connect(circle, &QToolButton::clicked, this, [this, key] {
            // Queued because toggleSession() rebuilds at once and this button is part of the
            // column being replaced.
            QMetaObject::invokeMethod(
                this, [this, key] { toggleSession(key); }, Qt::QueuedConnection);
        });
    }
    reportFlatButton(circle, selected ? kAccentBlue : reportTextColor(p));
    head->addWidget(circle);
    head->addWidget(reportLabel(QStringLiteral("▶"), QString(), kAccentBlue, inner));
    auto* titles = new QVBoxLayout;
    titles->addWidget(reportLabel(shown(card.title), QStringLiteral("report-session-title"),
                                  reportTextColor(p), inner, "font-weight: 800; font-size: 15px;"));
    titles->addWidget(reportLabel(card.date, QStringLiteral("report-session-date"),
                                  reportSecondaryTextColor(p), inner));
    if (card.story)
        titles->addWidget(reportLabel(*card.story, QStringLiteral("report-session-story"),
                                      reportSecondaryTextColor(p), inner));
    head->addLayout(titles, 1);
    auto* menuButton = new QToolButton(inner);
    menuButton->setObjectName(QStringLiteral("report-session-menu"));
    menuButton->setText(QStringLiteral("⋮"));
    menuButton->setToolTip(text("session.actions"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    reportFlatButton(menuButton, reportTextColor(p));
    // The menu is a child of its button, so it goes with the card when the column is deleted.
    auto* menu = new QMenu(menuButton);
    QAction* deleteLesson =
        menu->addAction(QStringLiteral("🗑  ") + text("session.deleteLesson"));
    deleteLesson->setObjectName(QStringLiteral("report-session-delete-lesson"));
    // The rows are copied into the handler, so the lesson that is deleted is the one this card
    // shows, whatever sessions_ holds by then.
    const db::SqlRows rows = session.rows;
    connect(deleteLesson, &QAction::triggered, this,
            [this, rows] { ui::runOn(this, this->deleteLesson(rows)); });
    menuButton->setMenu(menu);
    menuButton->setEnabled(!card.homeTask);
    head->addWidget(menuButton, 0, Qt::AlignTop);
    column->addLayout(head);

    auto* pills = new QWidget(inner);
    auto* pillFlow = new widgets::FlowLayout(6, 6, Qt::AlignLeft, pills);
    pillFlow->setContentsMargins(0, 0, 0, 0);
    pillFlow->addWidget(new ReportMetaPill(p, text("pill.level"), card.level, pills));
    pillFlow->addWidget(new ReportMetaPill(p, text("pill.language"), card.language, pills));
    pillFlow->addWidget(new ReportMetaPill(p, text("session.id"), session.key, pills));
    if (card.homeTask) {
        auto* source =
            new ReportMetaPill(p, text("session.source"), text("session.homeTask"), pills);
        source->setObjectName(QStringLiteral("report-session-source"));
        pillFlow->addWidget(source);
    }
    column->addWidget(pills);

    // Chips come in runs of the same group, and a new heading with its own flow is started
    // whenever the group name changes. Two groups A, A, B give two headings; A, B, A would give
    // three. The flow is created only on such a change, so the first chip must carry a group name
    // that is not empty.
    QString group;
    widgets::FlowLayout* chipFlow = nullptr;
    for (const report_cards::SessionChip& chip : card.chips) {
        if (chip.group != group) {
            group = chip.group;
            column->addWidget(reportLabel(shown(group), QStringLiteral("report-session-group"),
                                          reportSecondaryTextColor(p), inner, "font-weight: 700;"));
            auto* chips = new QWidget(inner);
            chipFlow = new widgets::FlowLayout(6, 6, Qt::AlignLeft, chips);
            chipFlow->setContentsMargins(0, 0, 0, 0);
            column->addWidget(chips);
        }
        QWidget* chipsHolder = chipFlow->parentWidget();
        auto* b = new QPushButton(chipsHolder);
        b->setObjectName(QStringLiteral("report-session-chip"));
        // The properties keep the untranslated label and value, while the button text below is
        // translated and may end in a tick.
        b->setProperty("chipLabel", chip.label);
        b->setProperty("chipValue", chip.value);
        b->setText(shown(chip.label) + QStringLiteral("   ") + shown(chip.value) +
                   (chip.done ? QStringLiteral(" ✔") : QString()));
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid"
                                        " %3; border-radius: 12px; padding: 5px 10px;"
                                        " font-weight: 600; }")
                             .arg(reportCss(reportSoftSurface(p)), reportCss(reportTextColor(p)),
                                  reportCss(reportPanelBorderColor(p))));
        // Copied so the details sheet can be opened after the card data of this build is gone. The
        // filter key is passed along for the button in the sheet that opens the full results.
        const QString title = chip.detailsTitle;
        const db::SqlRows chipRows = chip.rows;
        const QString filter = chip.filterKey;
        connect(b, &QPushButton::clicked, this,
                [this, title, chipRows, filter] { showTypeDetails(title, chipRows, filter); });
        chipFlow->addWidget(b);
    }
    auto* panel = new ReportPanelCard(p, inner, parent);
    panel->setObjectName(QStringLiteral("report-session-card"));
    // Marks the panel with its session key, so a card can be matched to its session without
    // reading its texts.
    panel->setProperty("sessionKey", session.key);
    if (selected)
        panel->setHighlight(kAccentBlue);
    return panel;
}

void ReportCardScreen::addSharedRegion(QVBoxLayout* column, QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    column->addWidget(
        new ReportSectionTitle(p, text("section.shared"), QStringLiteral("📄"), parent));
    // Before the first section arrives, nothing may be managed and the list counts as being
    // checked. A failed remote load is passed on separately, so records that did arrive can be
    // shown together with an offline hint.
    const bool canManage = shared_ && shared_->value.canManage;
    const bool checking = !shared_ || shared_->loading;
    const bool offline = shared_ && shared_->remoteFailed;
    // Made once and handed to each new section. A change of selection causes a rebuild and with it
    // a new section widget, so a selection kept inside the widget would be lost with every tick.
    if (!sharedSelection_)
        sharedSelection_ = std::make_shared<SharedReportsSelection>();
    auto* inner = new SharedReportsSection(p, sharedReportsLinks(), sharedSelection_,
                                           shared_ ? shared_->value.records
                                                   : QList<report_cards::ReportCardRecord>{},
                                           canManage, checking, offline);
    auto* panel = new ReportPanelCard(p, inner, parent);
    panel->setObjectName(QStringLiteral("report-shared-panel"));
    sharedPanel_ = panel;
    // Gives the help guides their target. runGuide() switches to this view first, so that the
    // binding exists when it looks for the panel.
    sharedKey_.bind(panel);
    column->addWidget(panel);
}

std::shared_ptr<SharedReportsLinks> ReportCardScreen::sharedReportsLinks() {
    // Built on first use and then reused for each rebuild. The links are shared with the section
    // widgets, so the callbacks hold a guarded pointer to the screen and test it on each call
    // instead of relying on this.
    if (sharedLinks_)
        return sharedLinks_;
    auto l = std::make_shared<SharedReportsLinks>();
    QPointer<ReportCardScreen> self(this);
    l->over = this;
    l->slug = studentId_;
    l->repository = services_->providers->repository();
    l->files = services_->files;
    l->text = [self](const char* key) { return self ? self->text(key) : QString(); };
    l->notice = [self](const QString& message, int ms) {
        if (!self)
            return;
        // Here an empty message clears the notices on show, whereas notice() itself ignores empty
        // text, so the case has to be handled before passing it on.
        if (message.isEmpty())
            self->notices_->clearNotices();
        else
            self->notice(message, ms);
    };
    l->ask = [self](QString name, QString title, QString body, QString no,
                    QString yes) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto ask = evaluation::askEvaluationDialog(self, std::move(name), std::move(title),
                                                   std::move(body), std::move(no), std::move(yes));
        const std::optional<int> answer = co_await std::move(ask);
        // Only the answer 1 counts as yes. Any other number and a dialog closed without an answer,
        // which gives no value, both mean no.
        co_return answer == std::optional<int>(1);
    };
    const std::shared_ptr<report_cards::ReportCardProviders> providers = services_->providers;
    const QString slug = studentId_;
    // Captures the providers and the slug instead of the screen, so a change made by the shared
    // section still marks the list as outdated after the screen has closed.
    l->refresh = [providers, slug] { providers->invalidateSharedReportCards(slug); };
    l->selectionChanged = [self] {
        if (self)
            self->rebuildSoon();
    };
    l->updateInfo = [self] {
        if (self)
            ui::runOn(self, self->updateReportCardInfo());
    };
    l->preview = [self](QString title, QString fileName, QByteArray bytes,
                        std::function<void()> onDownload, std::function<void()> onShare) {
        if (!self)
            return;
        // The preview gets its own text and notice callbacks, each with the screen test, and is
        // shown as a child of the screen. The bytes and the two actions are moved in, as they are
        // not needed here again.
        auto* preview = new SharedReportPreview(
            std::move(title), std::move(fileName), std::move(bytes), std::move(onDownload),
            std::move(onShare),
            [self](const char* key) { return self ? self->text(key) : QString(); },
            [self](const QString& m, int ms) {
                if (self)
                    self->notice(m, ms);
            },
            self);
        preview->show();
    };
    l->generateReading = [self] {
        if (self)
            ui::runOn(self, self->generateReadingReport());
    };
    l->generateSkills = [self] {
        if (self)
            ui::runOn(self, self->generateSkillsTest());
    };
    // Set only when the report service is there. Without it the function stays empty, as does the
    // review link below, and the section can see from that what is on offer.
    if (services_->reports)
        l->generateFromCorvanta = [self] {
            if (self)
                ui::runOn(self, self->generateFromCorvanta());
        };
    if (services_->reports)
        l->review = [self](report_cards::ReportCardRecord record) {
            if (self)
                ui::runOn(self, self->reviewReport(std::move(record)));
        };
    sharedLinks_ = l;
    return l;
}

async::OwnedTask ReportCardScreen::reviewReport(report_cards::ReportCardRecord record) {
    // A second request is ignored while a review is open, so two dialogs cannot work on the same
    // record.
    if (reviewing_)
        co_return;
    // The record's type as stored, compared exactly; another type opens nothing.
    std::optional<report_cards::ManagedReportType> type;
    for (const report_cards::ManagedReportType t : report_cards::managedReportTypes())
        if (!type && record.reportType == report_cards::wireValue(t))
            type = t;
    if (!type)
        co_return;
    // The service is asked for before the dialog is opened, so a review that could not load or
    // store anything ends in a notice instead.
    if (!reportService()) {
        notice(text("shared.reviewFailed"));
        co_return;
    }
    report_cards::ReportReviewInputs in;
    in.type = *type;
    in.record = record;
    auto review = openReview(std::move(in));
    co_await std::move(review);
}

void ReportCardScreen::addEvaluationsRegion(QVBoxLayout* column, QWidget* parent) {
    const shared::DashboardPalette& p = dashboardPalette();
    column->addWidget(
        new ReportSectionTitle(p, text("section.evaluations"), QStringLiteral("📝"), parent));
    QWidget* inner = nullptr;
    // The list needs the evaluation services. If they are missing, a line of text takes its place,
    // and the panel is still made and bound so that the guide for this view finds its target.
    // Names are left out of the list because it holds one learner only.
    if (services_->evaluations) {
        evaluation::EvaluationReportList::Config config;
        config.studentId = studentId_;
        config.showStudentNames = false;
        inner = new evaluation::EvaluationReportList(services_->evaluations, config);
    } else {
        inner =
            reportLabel(text("evaluations.missing"), QStringLiteral("report-evaluations-missing"),
                        reportTextColor(p), nullptr);
    }
    auto* panel = new ReportPanelCard(p, inner, parent);
    panel->setObjectName(QStringLiteral("report-evaluations-panel"));
    evaluationsPanel_ = panel;
    evaluationsKey_.bind(panel);
    column->addWidget(panel);
}

// ---- the details sheet -------------------------------------------------------------------------

void ReportCardScreen::showTypeDetails(const QString& title, const db::SqlRows& rows,
                                       const QString& filterKey) {
    // The sheet is white in both looks, so it takes its text colours from the classic palette and
    // not from the current one, whose texts may be made for a dark page.
    const shared::DashboardPalette& light = shared::DashboardPalette::classic();
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("report-details-sheet"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("QFrame#report-details-sheet { background: white;"
                                          " border-top-left-radius: 18px;"
                                          " border-top-right-radius: 18px; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 10, 20, 16);
    auto* handle = new QFrame(content);
    handle->setFixedSize(44, 4);
    handle->setStyleSheet(QStringLiteral("background: #CBD5E1; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* head = new QHBoxLayout;
    head->addWidget(reportLabel(QStringLiteral("ℹ"), QString(), kAccentBlue, content));
    head->addWidget(reportLabel(shown(title), QStringLiteral("report-sheet-title"),
                                light.textPrimary, content, "font-weight: 800; font-size: 16px;"),
                    1);
    auto* close = new QToolButton(content);
    close->setObjectName(QStringLiteral("report-sheet-close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(text("sheet.close"));
    reportFlatButton(close, light.textPrimary);
    head->addWidget(close);
    column->addLayout(head);
    // Lists the rows behind the chip that was clicked, with a line between each two, or a short
    // text when the chip has none. All rows are built at once, as this is the content of one chip
    // and not the whole history.
    if (rows.isEmpty()) {
        column->addWidget(reportLabel(text("sheet.empty"), QStringLiteral("report-sheet-empty"),
                                      light.textSecondary, content));
    } else {
        for (int i = 0; i < rows.size(); ++i) {
            const QVariantMap& row = rows.at(i);
            if (i > 0) {
                auto* line = new QFrame(content);
                line->setFrameShape(QFrame::HLine);
                line->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
                column->addWidget(line);
            }
            const QString type = reportTextOf(row.value(QStringLiteral("type")));
            auto* r = new QHBoxLayout;
            r->addWidget(reportLabel(reportIconGlyph(report_cards::reportIconForType(type)),
                                     QString(), light.textPrimary, content));
            auto* texts = new QVBoxLayout;
            const QString story = reportTextOf(row.value(QStringLiteral("story")));
            texts->addWidget(reportLabel(story.isEmpty() ? shown(QStringLiteral("Unknown")) : story,
                                         QStringLiteral("report-sheet-row-story"),
                                         light.textPrimary, content, "font-weight: 700;"));
            texts->addWidget(reportLabel(shown(report_cards::reportResultTypeLabel(type)),
                                         QStringLiteral("report-sheet-row-type"),
                                         light.textSecondary, content));
            const QString date = reportTextOf(row.value(QStringLiteral("date_taken")));
            texts->addWidget(
                reportLabel(date.isEmpty() ? reportTextOf(row.value(QStringLiteral("date"))) : date,
                            QStringLiteral("report-sheet-row-date"), light.textSecondary, content));
            r->addLayout(texts, 1);
            r->addWidget(new ReportValueBadge(light,
                                              shown(report_cards::reportResultTrailingLabel(row)),
                                              std::nullopt, std::nullopt, content));
            column->addLayout(r);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Taken when the sheet opens: the button to clear the filter is made only if there is a filter
    // to clear.
    const bool filterWasActive = typeFilter_.has_value();
    QPushButton* clear = nullptr;
    if (filterWasActive) {
        clear = new QPushButton(text("sheet.clear"), content);
        clear->setObjectName(QStringLiteral("report-sheet-clear"));
        buttons->addWidget(clear);
    }
    auto* open = new QPushButton(text("sheet.open"), content);
    open->setObjectName(QStringLiteral("report-sheet-open"));
    buttons->addWidget(open);
    column->addLayout(buttons);

    auto* sheet = new ReportBottomSheet(this, content);
    sheet->setObjectName(QStringLiteral("report-details-layer"));
    // Finishing the sheet can lead to its deletion, so the handlers go through a guarded pointer,
    // and the connections on close and open also end with the sheet itself.
    QPointer<ReportBottomSheet> s(sheet);
    connect(close, &QToolButton::clicked, sheet, [s] {
        if (s)
            s->finish(std::nullopt);
    });
    connect(open, &QPushButton::clicked, sheet, [this, s, filterKey] {
        if (s)
            s->finish(1);
        // Sets the segment and the filter together and then queues one rebuild. Going through
        // setSegment() and setTypeFilter() would rebuild twice, and the first could clear the
        // filter. A chip without a filter key opens the list unfiltered.
        segment_ = QStringLiteral("All Results");
        typeFilter_ = filterKey.isEmpty() ? std::nullopt : std::optional<QString>(filterKey);
        rebuildSoon();
    });
    if (clear)
        connect(clear, &QPushButton::clicked, this, [this] {
            typeFilter_.reset();
            rebuildSoon();
        });
    sheet->open();
}

// ---- deletions ---------------------------------------------------------------------------------

QCoro::Task<bool> ReportCardScreen::confirm(QString name, QString title, QString body) {
    // Asks with the cancel and delete labels used by all deletions here. Like the link for the
    // shared section, it takes only 1 as yes, so dismissing the dialog never deletes anything.
    auto ask =
        evaluation::askEvaluationDialog(this, std::move(name), std::move(title), std::move(body),
                                        text("dialog.cancel"), text("dialog.delete"));
    const std::optional<int> answer = co_await std::move(ask);
    co_return answer == std::optional<int>(1);
}

async::OwnedTask ReportCardScreen::deleteResult(QVariantMap row) {
    // Tested again although the button is disabled for such rows, so the rule holds for any caller
    // of this method.
    if (report_cards::isHomeTaskRow(row))
        co_return;
    auto ask = confirm(QStringLiteral("report-delete-result"), text("deleteResult.title"),
                       text("deleteResult.text"));
    if (!co_await std::move(ask))
        co_return;
    // Goes through the same delete function as whole lessons, with a list of one row. The results
    // are invalidated whatever the outcome, so the list shows what is stored, and the notice then
    // tells how it went.
    auto remove = report_cards::deleteReportResultRows(studentId_, {row}, services_->deleteResult);
    const report_cards::ResultDeletion outcome = co_await std::move(remove);
    services_->providers->invalidateReportCardResults(studentId_);
    notice(shown(outcome.notice()));
}

namespace {

// One lesson's deletion, for the screen while it stands: the read-only notice for a home task,
// else the confirmation, the deletes and the reload.
QCoro::Task<void> reportDeleteLessonRows(QPointer<ReportCardScreen> screen,
                                         std::function<QCoro::Task<bool>()> ask,
                                         QString studentSlug, db::SqlRows rows,
                                         report_cards::ResultDeleter deleter,
                                         std::function<void(QString)> done) {
    // One home task row is enough to refuse the whole lesson, before a question is asked or a row
    // deleted, so a mixed lesson is not left half removed. The outcome is reported through done
    // with a fixed text that the caller recognises.
    if (std::any_of(rows.begin(), rows.end(), report_cards::isHomeTaskRow)) {
        done(report_cards::kHomeTaskReadOnly);
        co_return;
    }
    auto question = ask();
    const bool yes = co_await std::move(question);
    // The screen is tested after each wait. If it closes during the question nothing is deleted;
    // if it closes during the deletes, these are finished and only the report back is dropped.
    if (!screen || !yes)
        co_return;
    auto remove = report_cards::deleteReportResultRows(studentSlug, rows, deleter);
    const report_cards::ResultDeletion outcome = co_await std::move(remove);
    if (!screen)
        co_return;
    done(outcome.notice());
}

} // namespace

// Supplies the screen's side of a lesson deletion: the question, the slug, the delete function and
// what happens afterwards. Both the menu of a session card and the deletion of selected sessions
// come through here, so they follow the same rules.
QCoro::Task<void> ReportCardScreen::lessonDeletion(db::SqlRows rows) {
    QPointer<ReportCardScreen> self(this);
    return reportDeleteLessonRows(
        self,
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            auto a =
                self->confirm(QStringLiteral("report-delete-lesson"),
                              self->text("session.deleteLesson"), self->text("deleteLesson.text"));
            co_return co_await std::move(a);
        },
        studentId_, std::move(rows), services_->deleteResult,
        [self](QString message) {
            if (!self)
                return;
            // The message also tells the two outcomes apart. The read-only text means nothing was
            // touched, so it gets its translated notice and no reload; any other message follows a
            // real attempt, after which results and learner are read again.
            if (message == report_cards::kHomeTaskReadOnly) {
                self->notice(self->text("homeTask.readOnly"));
                return;
            }
            self->services_->providers->invalidateReportCardResults(self->studentId_);
            ui::runOn(self.data(), self->streamLearner());
            self->notice(self->shown(message));
        });
}

async::OwnedTask ReportCardScreen::deleteLesson(db::SqlRows rows) {
    auto run = lessonDeletion(std::move(rows));
    co_await std::move(run);
}

async::OwnedTask ReportCardScreen::deleteSelectedSessions() {
    // Copies the chosen sessions before asking. While the dialog is open new results may arrive
    // and replace sessions_ and trim selected_, but what is deleted must be what the question
    // counted. The order is the order of selection.
    QList<PlaySession> chosen;
    for (const QString& key : selected_)
        for (const PlaySession& s : sessions_)
            if (s.key == key)
                chosen.append(s);
    if (chosen.isEmpty())
        co_return;
    // One session has a sentence of its own; for more, the number is put into the text, so the
    // question names the count of sessions found and not just of keys held.
    const QString body = chosen.size() == 1 ? text("deleteSessions.one")
                                            : text("deleteSessions.many").arg(chosen.size());
    auto ask =
        confirm(QStringLiteral("report-delete-sessions"), text("deleteSessions.title"), body);
    if (!co_await std::move(ask))
        co_return;
    // The lessons are handled one after another through lessonDeletion(), so the home task test,
    // the question and the reload apply to each of them, and a refusal for one does not stop the
    // next.
    for (const PlaySession& s : chosen) {
        auto one = lessonDeletion(s.rows);
        co_await std::move(one);
    }
    // Cleared only when all lessons have been dealt with; the queued rebuild then also resets the
    // count on the delete chip.
    selected_.clear();
    rebuildSoon();
}

// ---- help guides -------------------------------------------------------------------------------

QList<ReportCardScreen::HelpGuide> ReportCardScreen::helpGuides() {
    // Names and icons belong together by index, and the index is all that is passed to runGuide().
    // The names must stand in the same order there, or a guide would start with the texts of
    // another.
    static const char* names[] = {"evaluations", "reading", "actions", "publish"};
    static const char* icons[] = {"📄", "📕", "👁", "⇪"};
    QList<HelpGuide> out;
    for (int i = 0; i < 4; ++i) {
        const QByteArray base = QByteArray("guide.") + names[i];
        HelpGuide g;
        g.title = text(QByteArray(base + ".title").constData());
        g.description = text(QByteArray(base + ".description").constData());
        g.icon = QString::fromUtf8(icons[i]);
        QPointer<ReportCardScreen> self(this);
        // Held by the assistant for later use, so it checks that the screen still exists before
        // starting the guide.
        g.run = [self, i] {
            if (self)
                ui::runOn(self.data(), self->runGuide(i));
        };
        out.append(g);
    }
    return out;
}

async::OwnedTask ReportCardScreen::runGuide(int index) {
    static const char* names[] = {"evaluations", "reading", "actions", "publish"};
    const QByteArray base = QByteArray("guide.") + names[index];
    // Only the first guide is about evaluations; indexes 1 to 3 all explain the shared reports
    // panel with different texts.
    const bool evaluations = index == 0;
    setSegment(evaluations ? QStringLiteral("evaluations") : QStringLiteral("shared"));
    // setSegment() has just rebuilt the column and bound the key to a new panel. The wait for the
    // next frame lets that panel be laid out before the coachmark looks for its place.
    auto frame = onboarding::nextFrame();
    co_await std::move(frame);
    onboarding::CoachmarkStep step;
    step.target = evaluations ? evaluationsKey_ : sharedKey_;
    step.title = text(QByteArray(base + ".step").constData());
    step.body = text(QByteArray(base + ".text").constData());
    // Shown in place of the step text if the target cannot be found.
    step.missingText = text("guide.missing");
    std::vector<onboarding::CoachmarkStep> steps{step};
    auto run = onboarding::CoachmarkRunner::runSequence(this, std::move(steps));
    co_await std::move(run);
}

// ---- the report card info editor ---------------------------------------------------------------

namespace {

// Gives a learner the same colour each time by adding up the UTF-16 units of the trimmed id and
// taking the remainder by six. For the id ab this is 97 + 98 = 195, remainder 3, so the fourth
// tone. An empty id gets the first. Changing the order or number of tones changes the colour of
// existing learners.
QColor reportInfoTone(const QString& studentId) {
    static const QRgb tones[] = {0xFF2563EB, 0xFF0F766E, 0xFF7C3AED,
                                 0xFFEA580C, 0xFFDB2777, 0xFF16A34A};
    const QString id = studentId.trimmed();
    if (id.isEmpty())
        return QColor::fromRgba(tones[0]);
    int sum = 0;
    for (const QChar c : id)
        sum += c.unicode();
    return QColor::fromRgba(tones[sum % 6]);
}

// The learner's merged results after their online refresh.
QCoro::Task<db::SqlRows> reportMergedResults(std::shared_ptr<report_cards::ReportCardProviders> p,
                                             QObject* owner, QString slug) {
    // Turns the callback style load into something that can be awaited. Each section that arrives
    // overwrites the last, and the gate opens when the load ends, so the rows returned are those
    // of the final section, or none if no section came. Both objects are shared with the
    // callbacks, which may outlive this frame.
    auto last = std::make_shared<db::SqlRows>();
    auto gate = std::make_shared<async::Gate>();
    p->loadReportCardResults(
        owner, slug, [last](const report_cards::ResultsSection& s) { *last = s.value; },
        [gate] { gate->open(); });
    auto wait = gate->wait();
    co_await std::move(wait);
    db::SqlRows rows = *last;
    co_return rows;
}

} // namespace

// Works out the reading progress for the learner of the given session, taken from the session and
// not from studentId_. It combines the merged results with the online level of the local row. A
// row that is missing or cannot be read is only logged, and the progress is then computed without
// an online level.
QCoro::Task<report_cards::ReadingReportProgress>
ReportCardScreen::reportCardProgress(evaluation::EvaluationSession session) {
    QPointer<ReportCardScreen> self(this);
    const QString id = session.studentId();
    auto merged = reportMergedResults(services_->providers, this, id);
    const db::SqlRows rows = co_await std::move(merged);
    std::optional<QVariantMap> row;
    // The wait above can outlast the screen, and services_ is a member, so the local row is read
    // only if the screen is still there.
    if (self) {
        try {
            auto local = services_->learner.localStudent(id);
            row = co_await std::move(local);
        } catch (...) {
            debugLog(QStringLiteral("[report-card] learner row unread: ") +
                     logErrorText(std::current_exception()));
        }
    }
    std::optional<int> online;
    if (row)
        online = report_cards::ReadingReportProgress::parseLevel(
            row->value(QStringLiteral("online_level")));
    co_return report_cards::ReadingReportProgress::fromResults(rows, online, id);
}

async::OwnedTask ReportCardScreen::updateReportCardInfo() {
    // Runs the info update in four steps: collect the sessions, let the user pick one, edit and
    // save its values, then make the report from the saved session. Each step ends the whole run
    // quietly when it yields nothing, and the screen is tested after each wait.
    if (!services_->evaluations || !services_->evaluations->evaluation) {
        notice(text("evaluations.missing"));
        co_return;
    }
    QPointer<ReportCardScreen> self(this);
    auto list = availableGeneratorSessions();
    const QList<evaluation::EvaluationSession> sessions = co_await std::move(list);
    if (!self)
        co_return;
    if (sessions.isEmpty()) {
        // A message left by the collecting step explains why there is nothing to pick; without
        // one, the general text is used.
        notice(generatorMessage_ ? shown(*generatorMessage_) : text("info.none"));
        co_return;
    }
    auto pick = pickEvaluation(sessions);
    const std::optional<evaluation::EvaluationSession> chosen = co_await std::move(pick);
    if (!self || !chosen)
        co_return;
    auto edit = editReportCardInfo(*chosen);
    const std::optional<evaluation::EvaluationSession> saved = co_await std::move(edit);
    if (!self || !saved)
        co_return;
    // The report prints the values as saved.
    auto generate = generateReadingReportFromSession(*saved, false);
    co_await std::move(generate);
}

QCoro::Task<std::optional<evaluation::EvaluationSession>>
ReportCardScreen::pickEvaluation(QList<evaluation::EvaluationSession> sessions) {
    // Sorted before the rows are made, because the sheet answers with an index and that index is
    // looked up in this same list after the wait.
    sessions = report_cards::generatorPickOrder(std::move(sessions));
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("report-info-picker"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("QFrame#report-info-picker { background: #111827;"
                                          " border-top-left-radius: 18px;"
                                          " border-top-right-radius: 18px; }"
                                          " QLabel { color: white; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(reportLabel(text("info.pick"), QStringLiteral("report-info-pick-title"),
                                  Qt::white, content, "font-weight: 800; font-size: 16px;"));
    column->addWidget(
        reportLabel(text("info.pickLine"), QString(), QColor(255, 255, 255, 190), content));
    auto* sheet = new ReportBottomSheet(this, content);
    QPointer<ReportBottomSheet> s(sheet);
    report_cards::GeneratorPickTexts pickTexts;
    pickTexts.synced = text("info.synced");
    pickTexts.basic = text("info.basic");
    pickTexts.scientific = text("info.scientific");
    pickTexts.missing = text("info.missing");
    for (int i = 0; i < sessions.size(); ++i) {
        const evaluation::EvaluationSession& e = sessions.at(i);
        // The source is looked up by the id of the evaluation to say where it comes from. The
        // pointer from find() is used only within this call and not kept in a handler.
        const report_cards::GeneratorPickRow pickRow = report_cards::generatorPickRow(
            e, generatorSources_.find(e.id()), studentId_, pickTexts);
        auto* row = new QPushButton(pickRow.title + u'\n' + pickRow.subtitle, content);
        row->setObjectName(QStringLiteral("report-info-pick-row"));
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: white;"
                                          " background: rgba(255,255,255,0.06); border: none;"
                                          " border-radius: 10px; padding: 8px 12px; }"));
        // The position in the sorted list is the answer. The close and barrier paths give no
        // value, so 0 is a real choice and must not be taken for a refusal.
        connect(row, &QPushButton::clicked, sheet, [s, i] {
            if (s)
                s->finish(i);
        });
        column->addWidget(row);
    }
    sheet->open();
    auto wait = support::ModalLayer::wait(sheet->state());
    const std::optional<int> answer = co_await std::move(wait);
    // Covers both a dismissed sheet and an index outside the list, so the access below is within
    // range.
    if (!answer || *answer < 0 || *answer >= sessions.size())
        co_return std::nullopt;
    std::optional<evaluation::EvaluationSession> out = sessions.at(*answer);
    co_return out;
}

QCoro::Task<std::optional<evaluation::EvaluationSession>>
ReportCardScreen::editReportCardInfo(evaluation::EvaluationSession session) {
    QPointer<ReportCardScreen> self(this);
    const QString id = session.studentId();
    std::optional<QVariantMap> row;
    try {
        auto local = services_->learner.localStudent(id);
        row = co_await std::move(local);
    } catch (...) {
        debugLog(QStringLiteral("[report-card] learner row unread: ") +
                 logErrorText(std::current_exception()));
    }
    if (!self)
        co_return std::nullopt;
    // A session without a name gets the one from the learner row, and if that is empty too, the
    // learner id, so the form and the saved session do not have a blank name.
    if (session.studentName().trimmed().isEmpty()) {
        const QString found =
            row ? reportTextOf(row->value(QStringLiteral("name"))).trimmed() : QString();
        session = session.copyWith({.studentName = found.isEmpty() ? id : found});
    }
    auto progress = reportCardProgress(session);
    const report_cards::ReadingReportProgress lessons = co_await std::move(progress);
    if (!self)
        co_return std::nullopt;
    const report_cards::ReadingReportInfo info(session, lessons, true);
    evaluation::ReportCardDetailsTexts texts = evaluation::initialReportCardTexts(info);
    const QColor tone = reportInfoTone(studentId_);
    const std::shared_ptr<const evaluation::EvaluationProviders> evaluations =
        services_->evaluations->evaluation;

    // Shows the form, saves what was typed, and leaves the loop through a return for each outcome
    // but a failed save. In that case the next round opens a new form with the same texts.
    while (true) {
        if (!self)
            co_return std::nullopt;
        // A new form in each round, since the former one was closed with its layer. It starts from
        // texts, which holds the first values at the start and the typed ones after a failed save.
        auto* form = new evaluation::ReportCardDetailsForm(info, texts, false, tone);
        if (auto* save = form->findChild<QPushButton*>(QStringLiteral("report-card-details-save")))
            // "&" in the label is a letter, not a shortcut mark.
            save->setText(QStringLiteral("☁  ") +
                          text("info.save").replace(u'&', QStringLiteral("&&")));
        auto* layer = new evaluation::EvaluationCardLayer(
            this, evaluation::evaluationDialogOptions(false), form, 760);
        QPointer<evaluation::EvaluationCardLayer> l(layer);
        // The texts must still be at hand when the wait is over and the form may be gone, so they
        // are copied into an object shared with the handler.
        auto typed = std::make_shared<evaluation::ReportCardDetailsTexts>(texts);
        // This connection has to come before the next one. Qt calls slots in the order they were
        // connected, so the texts are saved before the layer is finished and the wait resumes.
        connect(form, &evaluation::ReportCardDetailsForm::answered, form,
                [typed, form] { *typed = form->texts(); });
        connect(form, &evaluation::ReportCardDetailsForm::answered, layer, [l](bool yes) {
            if (l)
                l->finish(yes ? 1 : 0);
        });
        layer->open();
        auto wait = support::ModalLayer::wait(layer->state());
        const std::optional<int> answer = co_await std::move(wait);
        // Cancelling and dismissing both end the edit without saving; only 1 goes on.
        if (!self || answer != std::optional<int>(1))
            co_return std::nullopt;
        texts = *typed;
        // Built from the original session in each round and not from the result of a failed one,
        // with only the texts and the time taken anew.
        const evaluation::EvaluationSession toSave =
            evaluation::savedReportCardSession(session, texts, QDateTime::currentDateTime());
        report_cards::ReportCardInfoSaveLinks links;
        // The revision noted when the screen was built, not the current one. If the account scope
        // has changed since then, the numbers differ and the values are not saved under an account
        // they were not typed for. The check is a function, so saveReportCardInfo() can repeat it
        // between its steps.
        const int revision = scopeRevision_;
        links.scopeCurrent = [self, revision] {
            return self && revision == SessionScopeChanges::revision() &&
                   !SessionScopeChanges::credentialChangeInProgress() &&
                   !SessionScopeChanges::signedOut() &&
                   !SessionScopeChanges::protectedReturnPending();
        };
        links.learnerSlug = studentId_;
        // The handlers share ownership of the evaluation providers, so the database and the sync
        // service can be reached until the save ends, even if the screen closes meanwhile.
        links.saveLocal = [evaluations](evaluation::EvaluationSession s) -> QCoro::Task<void> {
            auto save = evaluations->localDb()->saveSession(std::move(s));
            co_await std::move(save);
        };
        links.queueForSync =
            [evaluations](
                evaluation::EvaluationSession s) -> QCoro::Task<evaluation::EvaluationSession> {
            auto queue = evaluations->syncService()->queueForSync(std::move(s));
            co_return co_await std::move(queue);
        };
        // Tells the save whether the picked session came from the remote source, looked up by the
        // id it was listed under.
        const bool synced = generatorSources_.remote(session.id());
        auto save = report_cards::saveReportCardInfo(toSave, synced, std::move(links));
        const report_cards::ReportCardInfoSaveOutcome outcome = co_await std::move(save);
        if (!self)
            co_return std::nullopt;
        switch (outcome.status) {
        case report_cards::ReportCardInfoSaveStatus::saved:
            co_return outcome.session;
        case report_cards::ReportCardInfoSaveStatus::keptForReport:
            // Only the listed source carries the values, until a report is made from them.
            if (const report_cards::ReportSource* was = generatorSources_.find(session.id());
                was && outcome.session) {
                report_cards::ReportSource kept = *was;
                kept.session = outcome.session;
                kept.synced = true;
                generatorSources_.put(session.id(), std::move(kept));
            }
            co_return outcome.session;
        case report_cards::ReportCardInfoSaveStatus::saveFailed:
            // The dialog opens again as typed.
            notice(text("info.saveFailed"), 6000);
            // Inside a switch, continue applies to the surrounding loop, so this starts the next
            // round, while break would leave only the switch.
            continue;
        case report_cards::ReportCardInfoSaveStatus::accountChanged:
            // A changed account and a changed learner end the edit without another try, since the
            // typed values no longer belong to what is open. The caller gets no session and so
            // makes no report.
            notice(text("info.accountChanged"), 6000);
            co_return std::nullopt;
        case report_cards::ReportCardInfoSaveStatus::learnerChanged:
            notice(text("info.learnerChanged"), 6000);
            co_return std::nullopt;
        }
    }
}

} // namespace tessaly::report_card
