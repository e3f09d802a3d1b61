/*
 * Shows one week of an exercise programme, lets the user pick another week, and settles the lesson
 * section when a round is completed. The loading_, error_, switching_, completing_ and wide_
 * flags, with week_ and plan_, are the whole state: the coroutines and resizeEvent change them and
 * then call rebuild, which makes a new body from them. loadInitial fills the programme first, and
 * setWeek reuses it. completeRound stores a result row, calls the opener's completion, shows the
 * result dialog and then pops the page with true.
 */
#include "app/screens/play/hub/eye_kinetics_screen.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_dialog.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::play {

namespace {

// The first present key of a map as text.
QString firstText(const QVariantMap& map, std::initializer_list<const char*> keys) {
    // Key order is priority. A value that is present but empty still wins, so the later keys are
    // not tried; missing and null values are passed over.
    for (const char* key : keys) {
        const QVariant v = map.value(s(key));
        if (v.isValid() && !v.isNull())
            return v.toString();
    }
    return {};
}

QLabel* kineticsLabel(const QString& text, const QFont& font, const QString& colour,
                      QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setStyleSheet(s("color: %1; background: transparent;").arg(colour));
    return l;
}

QFrame* frosted(const char* name) {
    auto* panel = new QFrame;
    panel->setObjectName(s(name));
    // The selector names the panel's own id, so the border and tint do not spread to the labels
    // placed inside it.
    panel->setStyleSheet(s("#%1 { background: rgba(255, 255, 255, 31); border: 1px solid rgba(255,"
                           " 255, 255, 51); border-radius: 22px; }")
                             .arg(s(name)));
    return panel;
}

// The body's picture under a dark shade; the shade alone when the picture is missing.
class ShadedBackground : public QWidget {
public:
    explicit ShadedBackground(QWidget* parent = nullptr) : QWidget(parent) {
        picture_ = QPixmap(QDir(utils::AssetManifestCache::bundleFolder())
                               .filePath(QStringLiteral("assets/png/bg1.png")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!picture_.isNull()) {
            // The picture is scaled until it covers the widget, and the overflow is cropped evenly
            // by a negative offset. A 1000x500 picture in a 400x400 widget becomes 800x400 and is
            // drawn at x = -200.
            const QPixmap scaled =
                picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        } else {
            p.fillRect(rect(), LessonPalette::navy);
        }
        QLinearGradient shade(0, 0, 0, height());
        // Black at about 35% at the top, deepening to about 65% at the bottom, keeps white text
        // readable on a bright picture.
        shade.setColorAt(0, QColor(0, 0, 0, 89));
        shade.setColorAt(1, QColor(0, 0, 0, 166));
        p.fillRect(rect(), shade);
    }

private:
    QPixmap picture_;
};

} // namespace

EyeKineticsScreen::EyeKineticsScreen(Deps deps, QVariantMap a,
                                     std::optional<SectionCompletion> onCompleted, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), onCompleted_(std::move(onCompleted)) {
    // The other methods use these four without checking them again, and the constructor itself
    // calls now() further down. onCompleted_ is not required here; completeRound deals with its
    // absence.
    if (!deps_.preferences || !deps_.writeResult || !deps_.loadProgramme || !deps_.now)
        throw std::invalid_argument("EyeKineticsScreen needs its preferences, result writer, "
                                    "programme loader and clock");
    setObjectName(s("EyeKineticsScreen"));
    slug_ = firstText(a, {"student_slug", "studentSlug", "slug"});
    // The slug may also sit in a nested student map. If it is found in neither place it stays
    // empty, and completeRound then writes no result row.
    if (slug_.isEmpty())
        slug_ = firstText(a.value(s("student")).toMap(), {"slug"});
    // story_ stays unset when the key is missing or null, which is different from an empty story:
    // only the unset one gets the default name in completeRound.
    if (a.contains(s("story")) && !a.value(s("story")).isNull())
        story_ = a.value(s("story")).toString();
    storyLabel_ = firstText(a, {"storyLabel"});
    sessionId_ = firstText(a, {"session_id"});
    selectedDate_ = deps_.now();

    // Top bar: the way back to the lesson, the title and the info button.
    auto* info = new QToolButton;
    info->setObjectName(s("EyeKineticsInfo"));
    info->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    info->setToolTip(s("Eye Kinetics Info"));
    info->setAutoRaise(true);
    // A bare icon on the dark bar: the theme's framed tool button would make it a large box.
    info->setStyleSheet(s("QToolButton { border: none; background: transparent; padding: 4px; }"));
    connect(info, &QToolButton::clicked, this, &EyeKineticsScreen::showInfoSheet);
    // The callback is handed to the bar, so it holds a QPointer that turns null once the screen is
    // destroyed, instead of a bare pointer that would dangle.
    QPointer<EyeKineticsScreen> self(this);
    auto* top = LessonScaffold::backBar(
        s("Oogkinetika"), s("Back"),
        [self] {
            if (self)
                self->leave();
        },
        info);

    auto* background = new ShadedBackground;
    // The stack is the background's own layout, so each body page lies over the painted picture
    // and has to stay transparent to show it.
    bodyStack_ = new QStackedLayout(background);

    auto* bottom = new QWidget;
    bottom->setObjectName(s("EyeKineticsBottom"));
    bottom->setStyleSheet(
        s("#EyeKineticsBottom { background: %1; }").arg(LessonPalette::navy.name(QColor::HexRgb)));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 12, 16, 12);
    complete_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                s("Complete a round"), bottom);
    complete_->setObjectName(s("EyeKineticsComplete"));
    complete_->setMinimumHeight(52);
    complete_->setFont(lessonFont(s("Sen"), 16, 800));
    complete_->setStyleSheet(
        s("QPushButton { background: #5EE6B5; color: %1; border: none; border-radius: 16px;"
          " padding: 14px 16px; } QPushButton:disabled { background: #334155; color: #94A3B8; }")
            .arg(LessonPalette::navy.name(QColor::HexRgb)));
    connect(complete_, &QPushButton::clicked, this, [this] { ui::runOn(this, completeRound()); });
    bottomRow->addWidget(complete_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LessonScaffold(background, top, bottom));
    // rebuild uses complete_ and bodyStack_, so both must exist by now. loading_ starts true,
    // which makes the first body the busy bar.
    rebuild();
    ui::runOn(this, loadInitial());
}

// The Thursday of a week decides which year the week belongs to, and 4 January always lies in week
// 1, so the result counts weeks from that week's Thursday. When 1 January is a Friday, its
// Thursday is 31 December of the year before, and the result is 53.
int EyeKineticsScreen::isoWeekNumber(const QDate& date) {
    const QDate thursday = date.addDays(4 - date.dayOfWeek());
    const QDate fourth(thursday.year(), 1, 4);
    const QDate firstThursday = fourth.addDays(4 - fourth.dayOfWeek());
    return int(firstThursday.daysTo(thursday) / 7) + 1;
}

QDateTime EyeKineticsScreen::alignDateToWeek(int week, const QDate& today) {
    const QDate fourth(today.year(), 1, 4);
    // Steps back from 4 January to the Monday of week 1, then forward by whole weeks. If 4 January
    // is a Sunday, week 1 starts six days earlier, on 29 December of the previous year, and week 3
    // starts 14 days after that.
    const QDate monday = fourth.addDays(-(fourth.dayOfWeek() - 1)).addDays(qint64(week - 1) * 7);
    return QDateTime(monday, QTime(0, 0));
}

// Tests the flags in the same order as buildBody, so the name matches the page on show; a change
// in one needs the same change in the other.
QString EyeKineticsScreen::bodyKind() const {
    if (loading_)
        return s("loading");
    if (error_)
        return s("error");
    return wide_ ? s("table") : s("cards");
}

// Gives a copy of the programme already held, or loads it. It does not store what it loads;
// setWeek does that.
QCoro::Task<data::OogKinetikaGenerator> EyeKineticsScreen::generator() {
    if (generator_) {
        data::OogKinetikaGenerator loadedBefore = *generator_; // a co_returned member is moved from
        co_return loadedBefore;
    }
    auto load = deps_.loadProgramme();
    data::OogKinetikaGenerator loaded = co_await std::move(load);
    co_return loaded;
}

// Always asks the loader afresh, even if a programme is already held, so the retry button can use
// it to recover from a failure. The body shows the busy bar until the final rebuild.
async::OwnedTask EyeKineticsScreen::loadInitial() {
    loading_ = true;
    error_.reset();
    rebuild();
    try {
        const std::optional<qint64> storedWeek = deps_.preferences->getInt(kWeekKey);
        std::optional<QDateTime> storedDate;
        if (auto text = deps_.preferences->getString(kDateKey)) {
            const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODate);
            // Text that does not parse as an ISO date counts as no stored date, and the current
            // time is used.
            if (parsed.isValid())
                storedDate = parsed;
        }
        selectedDate_ = storedDate.value_or(deps_.now());
        auto load = deps_.loadProgramme();
        data::OogKinetikaGenerator loaded = co_await std::move(load);
        // A stored week takes precedence over the week of the selected date. The range matches the
        // picker's 52 entries: ISO week 53 becomes 52, and a stored 0 becomes 1.
        const int week = int(
            std::clamp<qint64>(storedWeek.value_or(isoWeekNumber(selectedDate_.date())), 1, 52));
        // The plan is made before generator_ takes over the loaded programme, because loaded is
        // moved from on the next line. If weekPlan throws, generator_, plan_ and week_ keep their
        // earlier values.
        data::OogKinetikaWeekView plan = loaded.weekPlan(week);
        generator_ = std::move(loaded);
        plan_ = std::move(plan);
        week_ = week;
        loading_ = false;
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(s("❌ Eye kinetics programme: ") + logErrorText(e));
        error_ = userErrorText(e);
        loading_ = false;
    }
    rebuild();
}

// The first rebuild disables the picker and shows the old week with a busy bar, since week_ has
// not changed yet. A failure sets error_, which replaces the whole page with the error text and a
// retry that runs loadInitial.
async::OwnedTask EyeKineticsScreen::setWeek(int week) {
    switching_ = true;
    error_.reset();
    rebuild();
    try {
        auto load = generator();
        data::OogKinetikaGenerator gen = co_await std::move(load);
        // Keeps the programme for later switches, so they need no further load.
        if (!generator_)
            generator_ = gen;
        data::OogKinetikaWeekView plan = gen.weekPlan(week);
        auto storeWeek = deps_.preferences->setInt(kWeekKey, week);
        co_await std::move(storeWeek);
        // The year comes from the clock, not from the date selected before. The text is written in
        // the same ISO format that loadInitial parses.
        const QDateTime monday = alignDateToWeek(week, deps_.now().date());
        auto storeDate = deps_.preferences->setString(kDateKey, monday.toString(Qt::ISODate));
        co_await std::move(storeDate);
        // The visible state changes only after the plan is made and both preferences are written,
        // so an exception before this point leaves week_, plan_ and selectedDate_ together on the
        // old week.
        selectedDate_ = monday;
        week_ = week;
        plan_ = std::move(plan);
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(s("❌ Eye kinetics week ") + QString::number(week) + s(": ") + logErrorText(e));
        error_ = userErrorText(e);
    }
    switching_ = false;
    rebuild();
}

async::OwnedTask EyeKineticsScreen::completeRound() {
    // The flag is tested and set before the first co_await, so a second click cannot start another
    // round while this one is suspended. It also makes leave() do nothing. Only a failed
    // completion clears it; after success the page is popped.
    if (completing_)
        co_return;
    completing_ = true;
    rebuild();
    const QString slug = slug_.trimmed();
    if (!slug.isEmpty()) {
        // The label comes first, then the story, then the fixed name. With no label and no story
        // argument, the row gets "eye_kinetics".
        const QString story =
            !storyLabel_.isEmpty() ? storyLabel_ : story_.value_or(s("eye_kinetics"));
        const QString session = sessionId_.trimmed();
        // A round has no questions, so the counts are 0 and the score is a fixed 1.0. A blank
        // session is stored as a null value, not as an empty string.
        const QVariantMap row{{s("student_slug"), slug},
                              {s("type"), s("eye_kinetics_done")},
                              {s("story"), story},
                              {s("date_taken"), deps_.now().toString(Qt::ISODate)},
                              {s("score"), 1.0},
                              {s("session_id"), session.isEmpty() ? QVariant() : QVariant(session)},
                              {s("total_questions"), 0},
                              {s("correct_answers"), 0}};
        try {
            auto write = deps_.writeResult({s("eye_kinetics_done")}, row);
            co_await std::move(write);
        } catch (...) {
            // A failed row is only logged, and the round goes on: whether the section counts as
            // completed depends on the callback below.
            debugLog(s("Failed to save eye_kinetics_done locally: ") +
                     logErrorText(std::current_exception()));
        }
    }
    std::optional<gamification::SectionRewardFeedback> feedback;
    try {
        // Both the optional and the callable inside it can be empty. The exception is caught just
        // below, so a missing callback ends in the same notice and retry as a failed one.
        if (!onCompleted_ || !*onCompleted_)
            throw TessalyException(s("The lesson gave no way to save this section."));
        auto settle = (*onCompleted_)();
        feedback = co_await std::move(settle);
    } catch (...) {
        debugLog(s("❌ Eye kinetics section: ") + logErrorText(std::current_exception()));
        // Cleared before rebuild, which reads it to enable the button again for the retry.
        completing_ = false;
        rebuild();
        showNotice(s("Section could not be saved. Please retry."));
        co_return;
    }
    // The week is copied, so the dialog's builder works from values and does not reach back into
    // the screen.
    const int week = week_;
    auto dialog = showLessonResultDialog(this, [feedback, week](std::function<void()> close) {
        LessonResultPanel::Inputs in;
        in.title = s("Eye Kinetics");
        in.headline = s("Eyes on the prize!");
        in.message = s("Your eye warm-up is complete. Ready for your next activity?");
        in.metricValue = s("Round complete");
        in.metricLabel = s("Week ") + QString::number(week);
        in.rewardFeedback = feedback;
        auto* back = LessonResultAction::closing(
            s("Back to lesson"), std::move(close),
            QApplication::style()->standardIcon(QStyle::SP_ArrowForward));
        back->setObjectName(s("BackToLesson"));
        in.actions = {back};
        return new LessonResultPanel(std::move(in));
    });
    co_await std::move(dialog);
    // Reached only once the dialog's task has finished. The true result tells the opener that the
    // section was completed; leave() pops without one.
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(true);
}

void EyeKineticsScreen::leave() {
    // A round being settled ends by closing the page itself, with its result.
    if (completing_)
        return;
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop();
}

void EyeKineticsScreen::showInfoSheet() {
    const QString intro = plan_ ? plan_->intro.trimmed() : QString();
    // No plan yet, or an intro of only spaces, means there is nothing to show, and the info button
    // does nothing.
    if (intro.isEmpty())
        return;
    LessonDialog::Options options;
    options.maxWidth = 620;
    auto* dialog = new LessonDialog(this, options);
    dialog->setObjectName(s("EyeKineticsInfoSheet"));
    auto* panel = new QFrame;
    panel->setObjectName(s("EyeKineticsInfoPanel"));
    panel->setStyleSheet(s("#EyeKineticsInfoPanel { background: #1E2446; border-radius: 22px; }"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(kineticsLabel(s("Eye Kinetics Info"), lessonFont(s("Kids"), 22), s("white")));
    column->addWidget(kineticsLabel(plan_->intro, lessonFont(s("Sen"), 15), s("white")));
    auto* done = new QPushButton(s("Klaar"), panel);
    done->setObjectName(s("EyeKineticsInfoDone"));
    done->setStyleSheet(s("QPushButton { background: transparent; color: #5EE6B5; border: none;"
                          " padding: 8px 12px; font-weight: 800; }"));
    // The button's handler holds the dialog weakly, so a click that arrives after the dialog is
    // gone does nothing.
    QPointer<LessonDialog> d(dialog);
    connect(done, &QPushButton::clicked, panel, [d] {
        if (d)
            d->close();
    });
    column->addWidget(done, 0, Qt::AlignRight);
    dialog->setContent(panel);
    dialog->open();
}

void EyeKineticsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = width() >= 760;
    // Rebuilds only when the width crosses the limit: 759 to 760 turns cards into the table, while
    // 800 to 900 only stretches the present layout. Rebuilding on each resize would also throw
    // away the scroll position.
    if (wide != wide_) {
        wide_ = wide;
        rebuild();
    }
}

void EyeKineticsScreen::showNotice(const QString& text) {
    if (ui::SnackBarHost* bar = ui::SnackBarHost::of(this))
        bar->showNotice(text, 4000);
    else
        debugLog(s("EyeKineticsScreen notice: ") + text);
}

// Makes a fresh body from the current flags and swaps it in. Code that changes a flag has to call
// this afterwards, or the screen keeps showing the old state.
void EyeKineticsScreen::rebuild() {
    complete_->setEnabled(!loading_ && !completing_);
    QWidget* next = buildBody();
    if (body_) {
        bodyStack_->removeWidget(body_);
        // deleteLater waits for the event loop, so a picker or retry button in the old body is not
        // destroyed while its own signal is still being handled.
        body_->deleteLater();
    }
    body_ = next;
    // Looked up again on each rebuild, because the old picker goes away with its body. The loading
    // and error pages have none, so weekPicker_ is then null.
    weekPicker_ = body_->findChild<QComboBox*>(s("EyeKineticsWeek"));
    bodyStack_->addWidget(body_);
    bodyStack_->setCurrentWidget(body_);
}

QWidget* EyeKineticsScreen::buildBody() {
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(page);
    if (loading_) {
        auto* busy = new QProgressBar(page);
        busy->setObjectName(s("EyeKineticsLoading"));
        // A range of 0 to 0 makes the bar show endless activity instead of a percentage.
        busy->setRange(0, 0);
        busy->setMaximumWidth(200);
        layout->addStretch();
        layout->addWidget(busy, 0, Qt::AlignCenter);
        layout->addStretch();
        return page;
    }
    if (error_) {
        layout->addStretch();
        for (const QString& text : {s("Kon nie die oogkinetika program laai nie."), *error_}) {
            auto* l = kineticsLabel(text, lessonFont(s("Sen"), 16, 700), s("white"), page);
            l->setAlignment(Qt::AlignCenter);
            layout->addWidget(l);
        }
        auto* retry = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                      s("Probeer weer"), page);
        retry->setObjectName(s("EyeKineticsRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { ui::runOn(this, loadInitial()); });
        layout->addWidget(retry, 0, Qt::AlignCenter);
        layout->addStretch();
        return page;
    }
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The viewport's child is made transparent too; otherwise the list's own background would
    // cover the shaded picture.
    scroll->setStyleSheet(s("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                            "background: transparent; }"));
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(buildHeroCard());
    const QList<data::OogKinetikaRow> rows = plan_ ? plan_->rows : QList<data::OogKinetikaRow>();
    // Narrow windows get nullptr for a week without rows, and the page then holds just the hero
    // card.
    if (QWidget* exercises = buildExercisesSection(rows))
        column->addWidget(exercises);
    column->addStretch();
    // The list already has its layout here, as QScrollArea requires before setWidget; the scroll
    // area then owns the list.
    scroll->setWidget(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return page;
}

QWidget* EyeKineticsScreen::buildHeroCard() {
    auto* card = frosted("EyeKineticsHero");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(
        kineticsLabel(s("Eye Kinetics"), lessonFont(s("Kids"), 26), s("white"), card));
    column->addWidget(kineticsLabel(s("Week ") + QString::number(week_),
                                    lessonFont(s("Sen"), 16, 700), s("#D6E6FF"), card));
    auto* pills = new QWidget(card);
    auto* flow = new FlowLayout(10, 8, Qt::AlignLeft, pills);
    const auto pill = [&](const QString& name, const QString& value) {
        auto* p =
            kineticsLabel(name + s(": ") + value, lessonFont(s("Sen"), 14, 700), s("white"), pills);
        // Undoes the wrapping set by kineticsLabel, so the flow layout moves whole pills to the
        // next line instead of breaking their text.
        p->setWordWrap(false);
        p->setObjectName(s("EyeKineticsPill"));
        p->setStyleSheet(s("color: white; background: rgba(255, 255, 255, 38); border-radius: 14px;"
                           " padding: 6px 12px;"));
        flow->addWidget(p);
    };
    pill(s("Week"), QString::number(week_));
    pill(s("Oefeninge"), QString::number(plan_ ? plan_->rows.size() : 0));
    column->addWidget(pills);
    auto* pickRow = new QHBoxLayout;
    weekPicker_ = new QComboBox(card);
    weekPicker_->setObjectName(s("EyeKineticsWeek"));
    for (int w = 1; w <= 52; ++w)
        weekPicker_->addItem(s("Week ") + QString::number(w), w);
    // Entry index is week minus one, so week 1 is index 0 and week 52 is index 51; the handler
    // below adds the one back.
    weekPicker_->setCurrentIndex(week_ - 1);
    weekPicker_->setEnabled(!switching_);
    // activated fires only when the user chooses an entry, so setting the index from code never
    // starts a switch. Choosing the current week again does run setWeek.
    connect(weekPicker_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0)
            ui::runOn(this, setWeek(index + 1));
    });
    pickRow->addWidget(weekPicker_);
    if (switching_) {
        auto* busy = new QProgressBar(card);
        busy->setRange(0, 0);
        busy->setFixedWidth(60);
        pickRow->addWidget(busy);
    }
    pickRow->addStretch();
    column->addLayout(pickRow);
    return card;
}

// The two layouts treat an empty week differently: cards return nullptr, while the table panel is
// still built and carries a message.
QWidget* EyeKineticsScreen::buildExercisesSection(const QList<data::OogKinetikaRow>& rows) {
    if (!wide_) {
        if (rows.isEmpty())
            return nullptr;
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        const QString navy = LessonPalette::navy.name(QColor::HexRgb);
        for (const data::OogKinetikaRow& row : rows) {
            auto* card = new QFrame(holder);
            card->setObjectName(s("EyeKineticsCard"));
            card->setStyleSheet(s("#EyeKineticsCard { background: white; border-radius: 18px; }"));
            auto* c = new QVBoxLayout(card);
            c->setContentsMargins(16, 14, 16, 14);
            c->setSpacing(6);
            c->addWidget(kineticsLabel(s("Oefening ") + QString::number(row.number),
                                       lessonFont(s("Kids"), 18), navy, card));
            c->addWidget(kineticsLabel(row.exercise, lessonFont(s("Sen"), 15, 700), navy, card));
            // Step, equipment and repetitions are left out when blank, so a card has no labels
            // without a value; the table keeps an empty cell instead to hold its columns.
            if (!row.step.trimmed().isEmpty())
                c->addWidget(kineticsLabel(row.step, lessonFont(s("Sen"), 14), s("#4A5578"), card));
            auto* facts = new QHBoxLayout;
            if (!row.equipment.trimmed().isEmpty())
                facts->addWidget(kineticsLabel(s("Apparaat: ") + row.equipment,
                                               lessonFont(s("Sen"), 13, 700), s("#4A5578"), card));
            if (!row.reps.trimmed().isEmpty())
                facts->addWidget(kineticsLabel(s("Herhalings: ") + row.reps,
                                               lessonFont(s("Sen"), 13, 700), s("#4A5578"), card));
            c->addLayout(facts);
            column->addWidget(card);
        }
        return holder;
    }
    auto* panel = frosted("EyeKineticsTable");
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(16, 16, 16, 16);
    if (rows.isEmpty()) {
        outer->addWidget(kineticsLabel(s("Geen program vir dié week nie."),
                                       lessonFont(s("Sen"), 15), s("white"), panel));
        return panel;
    }
    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // This inner area scrolls sideways only; up and down is left to the page's own scroll area,
    // helped by the minimum height set below.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(s("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                            "background: transparent; }"));
    auto* table = new QWidget;
    // 728 is the 760 limit of resizeEvent less 32. A 760 window leaves at most 696 inside the 16
    // px margins of page and panel, so the table scrolls sideways there instead of squeezing its
    // columns.
    table->setMinimumWidth(760 - 32);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    QStringList headings = plan_ ? plan_->headings : QStringList();
    if (headings.isEmpty())
        headings = {s("#"), s("Oefening"), s("Stap"), s("Apparaat"), s("Herhalings")};
    const auto cell = [&](const QString& text, int r, int c, bool heading) {
        auto* l = kineticsLabel(text, lessonFont(s("Sen"), heading ? 14 : 14, heading ? 800 : 400),
                                s("white"), table);
        // Replaces the label's style with cell borders; the last of the five columns, index 4,
        // gets no right border.
        l->setStyleSheet(s("color: white; padding: 8px; border-right: %1; border-bottom: 1px solid"
                           " rgba(255, 255, 255, 46);")
                             .arg(c < 4 ? s("1px solid rgba(255, 255, 255, 46)") : s("none")));
        grid->addWidget(l, r, c);
    };
    // Headings beyond the five data columns are dropped, and a shorter list leaves the remaining
    // heading cells empty.
    for (int c = 0; c < 5 && c < headings.size(); ++c)
        cell(headings.at(c), 0, c, true);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const data::OogKinetikaRow& row = rows.at(i);
        // Grid row 0 holds the headings, so the first exercise goes to row 1. The number shown
        // comes from the row's data, not from its position.
        const int r = int(i) + 1;
        cell(QString::number(row.number), r, 0, false);
        cell(row.exercise, r, 1, false);
        cell(row.step, r, 2, false);
        cell(row.equipment, r, 3, false);
        cell(row.reps, r, 4, false);
    }
    // The number and repetitions columns do not stretch, and the three between share the remaining
    // width 4:3:3. If the outer two stay at 60 and 120, a 728 wide table leaves 548, about 219,
    // 164 and 164.
    grid->setColumnMinimumWidth(0, 60);
    grid->setColumnMinimumWidth(4, 120);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 3);
    grid->setColumnStretch(4, 0);
    scroll->setWidget(table);
    // Taken after the cells are added, since the size hint depends on them; without it the inner
    // area could shrink and hide rows with no vertical bar to reach them.
    scroll->setMinimumHeight(table->sizeHint().height() + 4);
    outer->addWidget(scroll);
    return panel;
}

} // namespace tessaly::play
