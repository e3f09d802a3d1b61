#include "app/screens/report_cards/report_management_workspace.h"

#include "app/api/api_errors.h"
#include "app/core/errors.h"
#include "app/features/family_school_records/school_paths.h"
#include "app/features/report_cards/report_workspace_copy.h"
#include "app/screens/report_cards/lesson_history_screen.h"
#include "app/screens/report_cards/report_batch_controls.h"
#include "app/screens/report_cards/report_review_dialog.h"
#include "app/screens/support/copy_lookup.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/outside_text.h"
#include "app/ui/text_label.h"
#include "app/ui/theme.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/pdf_printing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::report_cards {
namespace {

QCoro::Task<bool> reviewInDialog(QPointer<QWidget> over, ReportReviewRequest request) {
    ReportReviewInputs in;
    in.student = request.student;
    in.type = request.type;
    in.service = request.service;
    in.record = request.record;
    in.saved = request.saved;
    in.term = request.term;
    in.year = request.year;
    in.selectedEvaluationSlug = request.selectedEvaluationSlug;
    in.pending = request.pending;
    in.position = request.position;
    in.check = request.check;
    in.replace = request.replace;
    in.cacheSources = request.cacheSources;
    in.submit = request.submit;
    if (!over)
        co_return false;
    auto showing = showReportReviewDialog(over.data(), std::move(in));
    const std::optional<bool> done = co_await std::move(showing);
    co_return done == std::optional<bool>(true);
}

QPushButton* workspaceButton(const QString& text, const char* name, QWidget* parent) {
    // "View & Edit" shows its "&" rather than a shortcut. A page of cards paints dozens of
    // these alike: each face is drawn once and copied.
    auto* b = new institution::KeptFacePushButton(QString(text).replace(u'&', QStringLiteral("&&")),
                                                  parent);
    b->setObjectName(QString::fromLatin1(name));
    // The dark surface restyles the workspace's own buttons, not the status controls.
    b->setProperty("workspaceControl", true);
    return b;
}

// Plain texts: a label keeps their measures and shapes them once for every height it is asked.
QLabel* plainLabel(QWidget* parent) {
    auto* l = new ui::TextLabel(QString(), parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* workspaceLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* l = plainLabel(parent);
    l->setText(text);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

// The dark surface of the non-classic look, in the palette's colours.
QString darkSurfaceSheet(const shared::DashboardPalette& p) {
    const auto c = [](const QColor& colour) { return colour.name(QColor::HexArgb); };
    const QColor surface = p.pageTop;
    const QColor field = shared::compositeOver(p.inputFill, p.inputFill.alphaF(), surface);
    const QColor chip = shared::compositeOver(p.chipSurface, p.chipSurface.alphaF(), surface);
    return QStringLiteral(
               "#workspace-surface { background: %1; border: 1px solid %2; border-radius: 18px; }"
               // No background for the labels and boxes: a transparent one is still a fill
               // for each of them on every paint.
               "#workspace-surface QLabel, #workspace-surface QCheckBox { color: %3; }"
               "#workspace-surface QLabel[tessalyRole=\"muted\"] { color: %4; }"
               "#workspace-surface QLineEdit, #workspace-surface QComboBox { background: %5;"
               " color: %3; border: 1px solid %6; border-radius: 8px; padding: 4px 8px; }"
               "#workspace-surface QComboBox QAbstractItemView { background: %1; color: %3;"
               " selection-background-color: %7; }"
               "#workspace-surface QPushButton[workspaceControl=\"true\"],"
               " #workspace-surface QToolButton { background: %7; color: %8;"
               " border: 1px solid %2; border-radius: 10px; padding: 5px 12px; }"
               "#workspace-surface QPushButton[workspaceControl=\"true\"]:disabled,"
               " #workspace-surface QToolButton:disabled { color: %9; }"
               "#workspace-surface QFrame[workspaceCard=\"true\"] { background: %10;"
               " border: 1px solid %2; border-radius: 12px; }"
               // The platform's box is dark on dark: one of the palette's own.
               "#workspace-surface QCheckBox::indicator { width: 16px; height: 16px;"
               " border: 1px solid %4; border-radius: 4px; background: %5; }"
               "#workspace-surface QCheckBox::indicator:checked { background: %11;"
               " border-color: %11; }"
               "#workspace-surface QCheckBox::indicator:disabled { border-color: %9; }")
        .arg(c(surface), c(p.panelBorder), c(p.textPrimary), c(p.textSecondary), c(field),
             c(p.inputBorder), c(chip), c(p.chipForeground()), c(p.textMuted))
        .arg(c(shared::compositeOver(p.cardSurface, p.cardSurface.alphaF(), surface)), c(p.accent));
}

} // namespace

QCoro::Task<bool> printWorkspaceReport(QPointer<QWidget> over, QByteArray pdf, QString jobName,
                                       std::function<bool()> stillCurrent) {
    auto print = widgets::printPdfWithDialog(std::move(pdf), std::move(jobName), over,
                                             std::move(stillCurrent));
    const widgets::PdfPrintAnswer answer = co_await std::move(print);
    // A failing printer is a failure, never "printing completed".
    if (answer == widgets::PdfPrintAnswer::Failed)
        throw TessalyException(QStringLiteral("The report could not be printed."));
    co_return answer == widgets::PdfPrintAnswer::Printed;
}

ReportManagementWorkspace::ReportManagementWorkspace(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    setObjectName(QStringLiteral("ReportManagementWorkspace"));
    ui::opensInLanguage(this, in_.languageCode);
    const QPointer<QWidget> self(this);
    ReportWorkspaceHooks hooks = in_.hooks;
    if (!hooks.review)
        hooks.review = [self](ReportReviewRequest r) { return reviewInDialog(self, std::move(r)); };
    if (!hooks.print)
        hooks.print = [self](QByteArray pdf, QString job, std::function<bool()> still) {
            return printWorkspaceReport(self, std::move(pdf), std::move(job), std::move(still));
        };
    state_ = new ReportWorkspace(in_.learners, in_.service, std::move(hooks), this);
    state_->setAfrikaans(support::CopyLookup::afrikaansFor(this));
    connect(state_, &ReportWorkspace::changed, this, &ReportManagementWorkspace::rebuild);
    connect(state_, &ReportWorkspace::openReportCard, this, [this](const ReportStudent& l) {
        if (in_.openReportCard)
            in_.openReportCard(l);
    });
    connect(state_, &ReportWorkspace::openAssessments, this, [this](const ReportStudent& l) {
        if (in_.openAssessments)
            in_.openAssessments(l);
    });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);
    surface_ = new QWidget(this);
    surface_->setObjectName(QStringLiteral("workspace-surface"));
    surface_->setAttribute(Qt::WA_StyledBackground);
    root->addWidget(surface_);
    sectionsHolder_ = new QVBoxLayout;
    sectionsHolder_->setContentsMargins(16, 0, 16, 12);
    root->addLayout(sectionsHolder_);
    root->addStretch(1);
    auto* column = new QVBoxLayout(surface_);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    title_ = workspaceLabel({}, QStringLiteral("workspace-title"), this);
    ui::setTextSize(title_, 16);
    column->addWidget(title_);
    intro_ = workspaceLabel({}, QStringLiteral("workspace-intro"), this);
    ui::setRole(intro_, "muted");
    column->addWidget(intro_);

    auto* filters = new QHBoxLayout;
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("workspace-type"));
    for (ManagedReportType t : managedReportTypes())
        type_->addItem(QString(), int(t));
    type_->setCurrentIndex(type_->findData(int(ManagedReportType::reading)));
    connect(type_, &QComboBox::activated, this, [this](int index) {
        state_->setType(ManagedReportType(type_->itemData(index).toInt()));
    });
    filters->addWidget(type_);
    term_ = new QLineEdit(this);
    term_->setObjectName(QStringLiteral("workspace-term"));
    connect(term_, &QLineEdit::textEdited, state_, &ReportWorkspace::setTermText);
    filters->addWidget(term_);
    year_ = new QLineEdit(this);
    year_->setObjectName(QStringLiteral("workspace-year"));
    year_->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(year_, &QLineEdit::textEdited, state_, &ReportWorkspace::setYearText);
    filters->addWidget(year_);
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("workspace-find"));
    find_->setClearButtonEnabled(true);
    find_->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                     QLineEdit::LeadingPosition);
    connect(find_, &QLineEdit::textChanged, state_, &ReportWorkspace::setSearch);
    filters->addWidget(find_, 1);
    refresh_ = new QToolButton(this);
    refresh_->setObjectName(QStringLiteral("workspace-refresh"));
    refresh_->setText(QStringLiteral("\u21bb"));
    connect(refresh_, &QToolButton::clicked, state_, &ReportWorkspace::refresh);
    filters->addWidget(refresh_);
    column->addLayout(filters);

    bodyHolder_ = new QVBoxLayout;
    bodyHolder_->setContentsMargins(0, 0, 0, 0);
    bodyHolder_->setSpacing(8);
    column->addLayout(bodyHolder_);
    cardsHost_ = new QWidget(surface_);
    cardsLayout_ = new QVBoxLayout(cardsHost_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(8);
    bodyHolder_->addWidget(cardsHost_);

    // The surface's sheet goes on before the cards are made, so they are styled once.
    applyLook();
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        state_->setAfrikaans(copy.isAfrikaans());
        rebuild();
        rebuildSections();
    });
    state_->start();
}

void ReportManagementWorkspace::showEvent(QShowEvent* event) {
    // Placed under a dashboard look only now, perhaps.
    applyLook();
    QWidget::showEvent(event);
}

void ReportManagementWorkspace::applyLook() {
    const shared::DashboardLook look = shared::DashboardViewScope::of(this);
    const bool dark = look.mode != shared::DashboardViewMode::classic;
    if (lookApplied_ && dark == dark_)
        return;
    lookApplied_ = true;
    dark_ = dark;
    surface_->setStyleSheet(dark ? darkSurfaceSheet(*look.palette) : QString());
    // The section toggles sit outside the surface; they take the same look.
    rebuildSections();
}

ReportManagementWorkspace::~ReportManagementWorkspace() {
    state_->close();
}

QString ReportManagementWorkspace::t(const char* key) const {
    return state_->text(key);
}

void ReportManagementWorkspace::refreshHeader() {
    const bool running = state_->running();
    title_->setText(t("title"));
    intro_->setText(t("intro"));
    for (int i = 0; i < type_->count(); ++i)
        type_->setItemText(i, state_->typeText(ManagedReportType(type_->itemData(i).toInt())));
    type_->setCurrentIndex(type_->findData(int(state_->type())));
    type_->setToolTip(t("type"));
    type_->setEnabled(!running);
    term_->setPlaceholderText(t("term.hint"));
    term_->setToolTip(t("term"));
    term_->setEnabled(!running);
    year_->setPlaceholderText(t("year.hint"));
    year_->setToolTip(t("year"));
    year_->setEnabled(!running);
    find_->setPlaceholderText(t("find"));
    refresh_->setToolTip(t("refresh"));
    refresh_->setEnabled(!running);
}

void ReportManagementWorkspace::rebuild() {
    refreshHeader();
    for (QWidget* old : {body_.data(), pager_.data()})
        if (old) {
            old->hide();
            old->deleteLater(); // a control of it may be calling in
        }
    pager_ = nullptr;
    auto* body = new QWidget(surface_);
    body_ = body;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    ReportWorkspace* s = state_;
    const bool running = s->running();

    if (s->loading()) {
        auto* bar = new QProgressBar(body);
        bar->setObjectName(QStringLiteral("workspace-loading"));
        bar->setRange(0, 0);
        v->addWidget(bar);
    }
    if (s->message())
        v->addWidget(workspaceLabel(*s->message(), QStringLiteral("report-message"), body));
    if (!s->loading() && !s->staffAccess())
        v->addWidget(workspaceLabel(t("noAccess"), QStringLiteral("workspace-no-access"), body));

    if (s->savedFolder() || (running && s->batchAction() == ReportWorkspaceAction::generate)) {
        auto* row = new QHBoxLayout;
        if (s->savedFolder()) {
            auto* there = workspaceButton(t("takeMeThere"), "workspace-take-me-there", body);
            connect(there, &QPushButton::clicked, s, &ReportWorkspace::takeMeThere);
            row->addWidget(there);
        }
        if (running && s->batchAction() == ReportWorkspaceAction::generate) {
            auto* stop = workspaceButton(s->stopRequested() ? t("stopping") : t("stop"),
                                         "workspace-stop", body);
            stop->setEnabled(!s->stopRequested());
            connect(stop, &QPushButton::clicked, s, &ReportWorkspace::requestStop);
            row->addWidget(stop);
        }
        row->addStretch(1);
        v->addLayout(row);
    }

    if (s->staffAccess()) {
        auto* row = new QHBoxLayout;
        auto* all = workspaceButton(t("selectAll"), "workspace-select-all", body);
        all->setEnabled(!running);
        connect(all, &QPushButton::clicked, s, &ReportWorkspace::selectAll);
        row->addWidget(all);
        auto* ready = workspaceButton(t("selectReady"), "workspace-select-ready", body);
        ready->setEnabled(!running);
        connect(ready, &QPushButton::clicked, s, &ReportWorkspace::selectReady);
        row->addWidget(ready);
        if (!s->selected().isEmpty()) {
            row->addWidget(workspaceLabel(QString::number(s->selected().size()) + t("selected"),
                                          QStringLiteral("workspace-count"), body));
            auto* view = workspaceButton(t("viewEdit"), "workspace-view-edit", body);
            view->setEnabled(!running && !s->reviewing());
            connect(view, &QPushButton::clicked, s, &ReportWorkspace::reviewSelected);
            row->addWidget(view);
            const bool batchable = !running && s->inFlight().isEmpty();
            const std::pair<const char*, ReportWorkspaceAction> actions[] = {
                {"workspace-generate", ReportWorkspaceAction::generate},
                {"workspace-print", ReportWorkspaceAction::print},
                {"workspace-share", ReportWorkspaceAction::share}};
            for (const auto& [name, action] : actions) {
                auto* b = workspaceButton(s->actionText(action), name, body);
                b->setEnabled(batchable);
                const ReportWorkspaceAction a = action;
                connect(b, &QPushButton::clicked, s, [s, a] { s->runBatch(a); });
                row->addWidget(b);
            }
            auto* clear = workspaceButton(t("clear"), "workspace-clear", body);
            clear->setEnabled(!running);
            connect(clear, &QPushButton::clicked, s, &ReportWorkspace::clearSelection);
            row->addWidget(clear);
        }
        row->addStretch(1);
        v->addLayout(row);
    }
    if (!s->selected().isEmpty()) {
        auto* note = workspaceLabel(t("note"), QStringLiteral("workspace-note"), body);
        ui::setRole(note, "muted");
        v->addWidget(note);
    }
    if (s->results()) {
        auto* results = new ReportBatchResults(*s->results(), body);
        results->setObjectName(QStringLiteral("workspace-results"));
        v->addWidget(results);
    }
    if (running) {
        auto* bar = new QProgressBar(body);
        bar->setObjectName(QStringLiteral("workspace-running"));
        bar->setRange(0, 0);
        v->addWidget(bar);
    }
    const QList<ReportStudent> shown = s->shown();
    if (!s->loading() && shown.isEmpty())
        v->addWidget(workspaceLabel(t("noMatch"), QStringLiteral("workspace-no-match"), body));
    // Nothing above the cards takes no room, not even the spacing.
    if (v->count() == 0)
        body->hide();
    bodyHolder_->insertWidget(0, body);
    rebuildCards();
    if (shown.size() > ReportWorkspace::kPageSize) {
        auto* holder = new QWidget(surface_);
        pager_ = holder;
        auto* pager = new QHBoxLayout(holder);
        pager->setContentsMargins(0, 0, 0, 0);
        auto* previous = workspaceButton(t("previous"), "workspace-previous", holder);
        previous->setEnabled(s->page() > 0);
        connect(previous, &QPushButton::clicked, s, [s] { s->setPage(s->page() - 1); });
        pager->addWidget(previous);
        pager->addWidget(workspaceLabel(
            t("pageOf").arg(QString::number(s->page() + 1), QString::number(s->pageCount())),
            QStringLiteral("workspace-page"), holder));
        auto* next = workspaceButton(t("next"), "workspace-next", holder);
        next->setEnabled(qsizetype(s->page()) * ReportWorkspace::kPageSize +
                             ReportWorkspace::kPageSize <
                         shown.size());
        connect(next, &QPushButton::clicked, s, [s] { s->setPage(s->page() + 1); });
        pager->addWidget(next);
        pager->addStretch(1);
        bodyHolder_->addWidget(holder);
    }
}

void ReportManagementWorkspace::rebuildCards() {
    const QList<ReportStudent> page = state_->pageLearners();
    while (cards_.size() > page.size()) {
        const std::shared_ptr<Card> gone = cards_.takeLast();
        gone->frame->hide();
        cardsLayout_->removeWidget(gone->frame);
        gone->frame->deleteLater();
    }
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (i < cards_.size()) {
            fillCard(*cards_[i], page[i]);
            continue;
        }
        cards_.append(makeCard(page[i]));
        cardsLayout_->addWidget(cards_.last()->frame);
    }
    if (cardsHost_->isHidden() != page.isEmpty())
        cardsHost_->setVisible(!page.isEmpty());
}

void ReportManagementWorkspace::rebuildSections() {
    // Below the surface, so the library and the history keep their own look; built only while
    // open, and not again for every change of the workspace.
    if (sections_) {
        sections_->hide();
        sections_->deleteLater();
    }
    if (!in_.libraryPanel && !in_.assessmentHistory)
        return;
    auto* sections = new QWidget(this);
    sections_ = sections;
    auto* sv = new QVBoxLayout(sections);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(8);
    const auto section = [this, sections, sv](const char* key, const char* name, bool& open,
                                              const std::function<QWidget*(QWidget*)>& build) {
        if (!build)
            return;
        auto* toggle = new QToolButton(sections);
        toggle->setObjectName(QString::fromLatin1(name));
        // "&" is shown, not taken for a shortcut.
        toggle->setText((open ? QStringLiteral("\u25be ") : QStringLiteral("\u25b8 ")) +
                        t(key).replace(u'&', QStringLiteral("&&")));
        toggle->setCheckable(true);
        toggle->setChecked(open);
        if (dark_) {
            const shared::DashboardPalette& p = shared::DashboardViewScope::paletteOf(this);
            toggle->setStyleSheet(
                QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3;"
                               " border-radius: 10px; padding: 6px 12px; }")
                    .arg(shared::compositeOver(p.chipSurface, p.chipSurface.alphaF(), p.pageTop)
                             .name(QColor::HexArgb),
                         p.chipForeground().name(QColor::HexArgb),
                         p.panelBorder.name(QColor::HexArgb)));
        }
        bool* flag = &open;
        connect(toggle, &QToolButton::clicked, this, [this, flag] {
            *flag = !*flag;
            rebuildSections();
        });
        sv->addWidget(toggle, 0, Qt::AlignLeft);
        if (open)
            sv->addWidget(build(sections));
    };
    section("library", "workspace-library", libraryOpen_, in_.libraryPanel);
    section("history", "workspace-history", historyOpen_, in_.assessmentHistory);
    sectionsHolder_->addWidget(sections);
}

std::shared_ptr<ReportManagementWorkspace::Card>
ReportManagementWorkspace::makeCard(const ReportStudent& learner) {
    ReportWorkspace* s = state_;
    // Held by the list and by its widgets' handlers, so a press queued before it went is safe.
    auto card = std::make_shared<Card>();
    card->learner = learner;
    auto* frame = new QFrame(cardsHost_);
    card->frame = frame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setProperty("workspaceCard", true);
    auto* v = new QVBoxLayout(frame);
    auto* top = new QHBoxLayout;
    card->box = new QCheckBox(frame);
    // A press acts for the learner the card shows at the time.
    connect(card->box, &QCheckBox::toggled, s,
            [s, card](bool on) { s->setSelected(card->learner.slug(), on); });
    top->addWidget(card->box);
    card->badge = new QLabel(frame);
    card->badge->setObjectName(QStringLiteral("workspace-badge"));
    card->badge->setAlignment(Qt::AlignCenter);
    card->badge->setFixedSize(32, 32);
    card->badge->setStyleSheet(QStringLiteral("border-radius:16px;background:palette(midlight);"));
    top->addWidget(card->badge);
    // The learner's name comes from outside: two lines at most, cut inside a word when it must be.
    auto* name = new ui::TextLabel(ui::TextLabel::Outside{2}, frame);
    name->setTextFormat(Qt::PlainText);
    card->name = name;
    ui::setTextSize(card->name, 14);
    top->addWidget(card->name, 1);
    v->addLayout(top);

    card->line = plainLabel(frame);
    card->line->setWordWrap(true);
    v->addWidget(card->line);

    auto* buttons = new QHBoxLayout;
    const bool openable = s->staffAccess() && !s->running() && !s->learnerInFlight(learner);
    for (ManagedReportType type : managedReportTypes()) {
        auto* button = new ReportStatusButton(
            type, s->ready(learner, type), openable, s->busy(learner, type),
            [s, card, type] { s->open(card->learner, type); }, frame);
        card->statuses.append(button);
        buttons->addWidget(button);
    }
    v->addLayout(buttons);

    auto* links = new QHBoxLayout;
    card->assessments = workspaceButton(t("assessments"), "workspace-assessments", frame);
    connect(card->assessments, &QPushButton::clicked, s,
            [s, card] { emit s->openAssessments(card->learner); });
    links->addWidget(card->assessments);
    card->school = workspaceButton(t("school"), "workspace-school", frame);
    connect(card->school, &QPushButton::clicked, this,
            [this, card] { openSchoolReports(card->learner); });
    links->addWidget(card->school);
    card->history = new LessonHistoryAction(
        learner.slug(), learner.name(), !s->running(),
        [s, card] { emit s->openReportCard(card->learner); }, frame);
    card->history->setObjectName(QStringLiteral("workspace-lesson-history"));
    links->addWidget(card->history);
    links->addStretch(1);
    v->addLayout(links);
    fillCard(*card, learner);
    return card;
}

void ReportManagementWorkspace::fillCard(Card& card, const ReportStudent& learner) {
    ReportWorkspace* s = state_;
    const bool running = s->running();
    const QString& slug = learner.slug();
    card.learner = learner;
    const auto setText = [](QLabel* label, const QString& text) {
        if (label->text() != text)
            label->setText(text);
    };
    card.frame->setObjectName(QStringLiteral("workspace-card-") + slug);
    card.box->setObjectName(QStringLiteral("workspace-select-") + slug);
    {
        // The box shows the selection; only a press changes it.
        const QSignalBlocker quiet(card.box);
        card.box->setChecked(s->selected().contains(slug));
    }
    card.box->setEnabled(s->staffAccess() && !running);
    const QString trimmed = learner.name().trimmed();
    setText(card.badge, trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper());
    setText(card.name, ui::isolatedOutsideText(trimmed));

    const bool evaluationReady = s->ready(learner, ManagedReportType::evaluation);
    card.line->setObjectName(QStringLiteral("selected-evaluation-") + slug);
    setText(card.line, (s->selection(learner) && evaluationReady ? QStringLiteral("\u2714 ")
                                                                 : QStringLiteral("\u2139 ")) +
                           s->evaluationLine(learner));

    const bool openable = s->staffAccess() && !running && !s->learnerInFlight(learner);
    for (ReportStatusButton* button : card.statuses) {
        const ManagedReportType type = button->type();
        button->setState(s->ready(learner, type), openable, s->busy(learner, type));
        button->setObjectName(QStringLiteral("report-status-") + slug + u'-' + wireValue(type));
    }
    // A card made before the page joined its language scope takes the language here.
    card.assessments->setText(t("assessments"));
    card.assessments->setEnabled(!running);
    card.school->setText(t("school"));
    card.school->setEnabled(!running);
    card.history->setStudent(slug, learner.name());
    card.history->setEnabled(!running);
}

void ReportManagementWorkspace::openSchoolReports(const ReportStudent& learner) {
    QString records;
    try {
        records = family::schoolStaffPath(learner.slug());
    } catch (const api::InvalidRequestException&) {
        return; // no learner's records to read under such a slug
    }
    if (app::Navigator* navigator = app::Navigator::of(this))
        navigator->pushScreen(QStringLiteral("SchoolProgressScreen"),
                              {{QStringLiteral("studentName"), learner.name()},
                               {QStringLiteral("recordsPath"), records},
                               {QStringLiteral("language"), QStringLiteral("en")},
                               {QStringLiteral("staffView"), true}});
}

} // namespace tessaly::report_cards
