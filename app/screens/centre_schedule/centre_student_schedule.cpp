/*
 * Lists one learner's lessons from a state object and shows that one widget in either of two
 * frames: a modal layer whose closing a coroutine awaits, or a page pushed by name. Both frames
 * use the same card, which measures the view to choose its own height, and a placer that measures
 * again when the content's layout changes. A refresh press or a new slug goes to the state, the
 * state signals a change, and the view then reads the state afresh and replaces its list. A
 * language change ends in the same rebuild, because texts are looked up by their English wording
 * each time.
 */
#include "app/screens/centre_schedule/centre_student_schedule.h"

#include "app/core/detach.h"
#include "app/features/centre_schedule/centre_schedule_repository.h"
#include "app/features/centre_schedule/centre_student_schedule_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/theme.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/modal_layer.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::centre_schedule {

namespace {

constexpr int kSheetMaxWidth = 700;
constexpr int kSheetEdge = 16;
constexpr double kSheetMaxHeight = 0.85;
const QColor kBarrier(9, 15, 35, 150);

// Plain text format shows names, rooms and messages literally: a class called "<b>Maths</b>" keeps
// its tags on screen. Word wrap makes the label's height depend on its width, which the card's
// placement has to take into account.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(name);
    return label;
}

// The pixmap holds 40 x 40 pixels at a ratio of 2, so the drawing below works in 20 x 20 units.
// The circle runs from 2 to 18 and its pen of 2 reaches from 1 to 19, so the edge is not clipped.
QPixmap clockPixmap(const QColor& colour) {
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(20, 20) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before the painter opens on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawEllipse(QRectF(2, 2, 16, 16));
    p.drawLine(QPointF(10, 10), QPointF(10, 5.5));
    p.drawLine(QPointF(10, 10), QPointF(13.5, 11.5));
    return pixmap;
}

// Weekday names follow the interface language and not the system's locale; the territory is the
// same for both languages.
QLocale interfaceLocale(bool afrikaans) {
    return afrikaans ? QLocale(QLocale::Afrikaans, QLocale::SouthAfrica)
                     : QLocale(QLocale::English, QLocale::SouthAfrica);
}

QWidget* lessonRow(const ParentCentreLesson& lesson, bool afrikaans, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("centre-student-schedule-lesson"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("centre-student-schedule-clock"));
    const QColor colour = lesson.classSessionColour.value_or(QColor::fromRgba(ui::colors::primary));
    icon->setPixmap(clockPixmap(colour));
    // A pixmap cannot be asked which colour it was drawn with, so the name, such as "#112233", is
    // kept beside it.
    icon->setProperty("clockColour", colour.name());
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The pattern gives the full weekday name, so a Monday lesson reads "Monday", a middle dot and
    // the lesson's own time text.
    const QString when = interfaceLocale(afrikaans).toString(lesson.day, QStringLiteral("dddd")) +
                         QStringLiteral(" \u00b7 ") + lesson.displayTime();
    QLabel* whenLabel = plainLabel(when, row, QStringLiteral("centre-student-schedule-when"));
    ui::setTextSize(whenLabel, 11, true);
    texts->addWidget(whenLabel);
    const QString className =
        lesson.classSessionName.isEmpty()
            ? centreStudentScheduleText(QStringLiteral("Scheduled session"), afrikaans)
            : lesson.classSessionName;
    texts->addWidget(plainLabel(className, row, QStringLiteral("centre-student-schedule-class")));
    if (!lesson.teachingSpaceName.isEmpty()) {
        QLabel* room = plainLabel(lesson.teachingSpaceName, row,
                                  QStringLiteral("centre-student-schedule-room"));
        ui::setRole(room, "muted");
        texts->addWidget(room);
    }
    line->addLayout(texts, 1);
    return row;
}

// The dialog's card: the title row, then the sheet in a scrolling area with padding 20.
class ScheduleSheet : public QFrame {
public:
    // The view passes into the card's ownership through the chain inner_, scroll_, card. The card
    // does not close itself: it runs the function it was given, and the frame around it decides
    // what closing means.
    ScheduleSheet(CentreStudentSchedule* view, std::function<void()> close, QWidget* parent)
        : QFrame(parent), view_(view) {
        setObjectName(QStringLiteral("centre-student-schedule-sheet"));
        // The selector names this one object, so the background and rounded corners do not spread
        // to the widgets inside.
        setStyleSheet(QStringLiteral("#centre-student-schedule-sheet { background: white; "
                                     "border-radius: 16px; }"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 12, 8, 8);
        column->setSpacing(0);
        header_ = new QWidget(this);
        auto* top = new QHBoxLayout(header_);
        top->setContentsMargins(20, 0, 0, 0);
        title_ = plainLabel(QString(), header_, QStringLiteral("centre-student-schedule-heading"));
        ui::setRole(title_, "title");
        top->addWidget(title_, 1);
        close_ = new QToolButton(header_);
        close_->setObjectName(QStringLiteral("centre-student-schedule-close"));
        close_->setIcon(ui::glyphIcon(QStringLiteral("\u2715"), 18));
        close_->setAutoRaise(true);
        close_->setCursor(Qt::PointingHandCursor);
        // Inside the lambda, close is the captured function and not QWidget::close(), so a press
        // runs the frame's action instead of merely hiding the card.
        connect(close_, &QToolButton::clicked, this, [close = std::move(close)] { close(); });
        top->addWidget(close_, 0, Qt::AlignTop);
        column->addWidget(header_);
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("centre-student-schedule-scroll"));
        scroll_->setFrameShape(QFrame::NoFrame);
        // The inner widget follows the viewport's width, so with the sideways bar off long texts
        // wrap instead of running out of view.
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        inner_ = new QWidget;
        inner_->setObjectName(QStringLiteral("centre-student-schedule-padding"));
        inner_->setStyleSheet(QStringLiteral("#centre-student-schedule-padding { background: "
                                             "white; }"));
        auto* padding = new QVBoxLayout(inner_);
        padding->setContentsMargins(20, 20, 20, 20);
        view->setParent(inner_);
        padding->addWidget(view);
        // The stretch takes up spare height, which keeps the view at the top when the card is
        // taller than its content.
        padding->addStretch(1);
        scroll_->setWidget(inner_);
        column->addWidget(scroll_, 1);
        // This covers the card's own heading and tooltip; the view binds its texts to the language
        // itself.
        ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
            title_->setText(
                centreStudentScheduleText(QStringLiteral("Weekly schedule"), copy.isAfrikaans()));
            close_->setToolTip(
                centreStudentScheduleText(QStringLiteral("Close schedule"), copy.isAfrikaans()));
        });
    }

    // At most 700 wide and 85 % of the area high, 16 from its edges, centred; no higher than
    // its content needs.
    QRect placeIn(const QRect& area) const {
        // An area 1000 wide gives 700, and one 400 wide gives 368, which is 400 less the two edges
        // of 16. The lower bound of 160 is applied last and wins over the edges.
        const int w = std::max(160, std::min(kSheetMaxWidth, area.width() - 2 * kSheetEdge));
        // 48 is what lies beside the view: its padding of 20 on each side and the card's right
        // margin of 8. A change to those margins must be made here too, or the wrapped height is
        // measured for the wrong width.
        const int contentWidth = w - 48;
        const int viewHeight = view_->hasHeightForWidth() ? view_->heightForWidth(contentWidth)
                                                          : view_->sizeHint().height();
        // 40 is the view's padding above and below. 24 covers the card's margins of 12 and 8 and
        // leaves 4 to spare.
        const int wanted = header_->sizeHint().height() + viewHeight + 40 + 24;
        // For an area 800 high the share gives 680 and the edges 768, so the share decides. Below
        // about 213 the edges become the tighter limit: at 200 they give 168 against 170.
        const int most =
            std::min(int(area.height() * kSheetMaxHeight), area.height() - 2 * kSheetEdge);
        const int h = std::max(120, std::min(wanted, most));
        return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    }

    QWidget* watched() const { return inner_; }

private:
    CentreStudentSchedule* view_;
    QWidget* header_;
    QLabel* title_;
    QToolButton* close_;
    QScrollArea* scroll_;
    QWidget* inner_;
};

// Keeps the card placed when the sheet's content grows or shrinks (a schedule loaded).
class SheetPlacer : public QObject {
public:
    // Both frames use this object, each with its own way of placing. The filter sits on the widget
    // around the view, which gets a layout request when the view's size needs change.
    SheetPlacer(ScheduleSheet* sheet, std::function<void()> place, QObject* parent)
        : QObject(parent), place_(std::move(place)) {
        sheet->watched()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter runs before the widget itself handles the event, so measuring now would use the
        // old layout. The zero timer waits until the request has been processed, and with this
        // object as its context it is dropped if the placer goes first.
        if (event->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, [this] { place_(); });
        // The event is passed on, since the watched widget still has to lay itself out.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> place_;
};

// The card in a modal layer. Its close button finishes the layer without a value; the coroutine
// further down waits on the layer's state. The guarded pointer makes a late call do nothing once
// the layer is gone.
class ScheduleSheetLayer : public support::ModalLayer {
public:
    ScheduleSheetLayer(QWidget* page, CentreStudentSchedule* view) : ModalLayer(page, options()) {
        QPointer<ScheduleSheetLayer> self(this);
        sheet_ = new ScheduleSheet(
            view,
            [self] {
                if (self)
                    self->finish(std::nullopt);
            },
            this);
        new SheetPlacer(
            sheet_, [this] { placeContent(); }, this);
    }

protected:
    void placeContent() override { sheet_->setGeometry(sheet_->placeIn(rect())); }
    // Tells a point on the card from one on the barrier, where a press may dismiss the layer.
    bool onContent(const QPoint& point) const override {
        return sheet_->geometry().contains(point);
    }

private:
    // Static, because the result is handed to the base constructor before this object's own
    // members exist.
    static support::ModalLayerOptions options() {
        support::ModalLayerOptions o;
        o.barrier = kBarrier;
        o.barrierDismisses = true;
        o.escapeDismisses = true;
        return o;
    }
    ScheduleSheet* sheet_ = nullptr;
};

// The sheet pushed by name: a page of its own over a dimmed picture of the page it was opened
// from (the stack shows one page at a time), left by its close button.
class ScheduleSheetPage : public QWidget {
public:
    ScheduleSheetPage(CentreStudentSchedule* view, QPixmap behind) : behind_(std::move(behind)) {
        setObjectName(QStringLiteral("CentreStudentSchedule"));
        QPointer<ScheduleSheetPage> self(this);
        sheet_ = new ScheduleSheet(
            view,
            [self] {
                if (!self)
                    return;
                // The navigator is looked up at the press, since the page is not on a stack yet
                // while it is being built.
                if (app::Navigator* nav = app::Navigator::of(self))
                    nav->pop();
            },
            this);
        // The card is moved only when the layout applies its result. It takes the rectangle from
        // placeIn and does not fill the page.
        auto* placing = new widgets::ArrangedLayout(
            this,
            [this](const QRect& area, bool apply) {
                if (apply)
                    sheet_->setGeometry(sheet_->placeIn(area));
                return 0;
            },
            0, false);
        placing->addWidget(sheet_);
        new SheetPlacer(
            sheet_,
            [placing] {
                // The page keeps its size when the content changes, so no resize would place the
                // card again. An activation does nothing on a layout that still counts as valid,
                // hence the invalidation first.
                placing->invalidate();
                placing->activate();
            },
            this);
    }

protected:
    // The order matters: the plain background fills whatever the picture does not cover, after the
    // window has grown or when there is no picture, and the barrier colour then dims both.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(ui::colors::background));
        if (!behind_.isNull())
            p.drawPixmap(QPoint(0, 0), behind_); // as it was: a resize crops it, never stretches it
        p.fillRect(rect(), kBarrier);
    }

private:
    QPixmap behind_;
    ScheduleSheet* sheet_ = nullptr;
};

} // namespace

CentreStudentSchedule::CentreStudentSchedule(QString studentSlug, QString studentName,
                                             CentreStudentScheduleOptions options, QWidget* parent)
    : QWidget(parent), name_(std::move(studentName)) {
    setObjectName(QStringLiteral("centre-student-schedule"));
    state_ = new CentreStudentScheduleState(std::move(studentSlug), std::move(options), this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    changed_ = plainLabel(QString(), this, QStringLiteral("centre-student-schedule-changed"));
    column_->addWidget(changed_);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    title_ = plainLabel(QString(), body_, QStringLiteral("centre-student-schedule-name"));
    ui::setRole(title_, "title");
    body->addWidget(title_);
    body->addSpacing(2); // with the spacing, a gap of 8 below the name
    intro_ = plainLabel(QString(), body_, QStringLiteral("centre-student-schedule-intro"));
    ui::setRole(intro_, "muted");
    body->addWidget(intro_);
    refresh_ = new QPushButton(body_);
    refresh_->setObjectName(QStringLiteral("centre-student-schedule-refresh"));
    refresh_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh_->setFlat(true);
    refresh_->setCursor(Qt::PointingHandCursor);
    body->addWidget(refresh_, 0, Qt::AlignLeft);
    progress_ = new QProgressBar(body_);
    progress_->setObjectName(QStringLiteral("centre-student-schedule-progress"));
    // An empty range turns the bar into Qt's busy indicator, as the progress of a load is not
    // known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(4);
    body->addWidget(progress_);
    column_->addWidget(body_);

    // A click handler cannot await the load, so it is detached under a name. The result comes back
    // through the state's change signal.
    connect(refresh_, &QPushButton::clicked, this,
            [this] { async::detach(QStringLiteral("centre.student_schedule"), state_->load()); });
    connect(state_, &CentreStudentScheduleState::changed, this, &CentreStudentSchedule::rebuild);
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { rebuild(); });
    // Last, because starting may signal a change at once and rebuild() uses the widgets made
    // above.
    state_->start();
}

// The English text is itself the lookup key, so rewording a text at its call also changes the key
// it is found by.
QString CentreStudentSchedule::t(const QString& english) const {
    return centreStudentScheduleText(english, ui::TessalyCopy::of(this).isAfrikaans());
}

// The name is stored before the slug, so a rebuild set off by the slug already shows the new name.
// Setting the title directly covers a new name with an unchanged slug, where no rebuild need
// follow.
void CentreStudentSchedule::setStudent(QString studentSlug, QString studentName) {
    name_ = std::move(studentName);
    title_->setText(name_);
    state_->setStudentSlug(std::move(studentSlug));
}

// Brings the whole view in line with the state. The labels, button and bar are kept and updated;
// the list is thrown away and made anew, so no row has to be matched with an earlier one.
void CentreStudentSchedule::rebuild() {
    const bool afrikaans = ui::TessalyCopy::of(this).isAfrikaans();
    const CentreStudentScheduleState& s = *state_;
    // Nothing in the list sends the signals that rebuild it, so it goes at once.
    delete lessons_;
    // The branch below can return without making a new list. The next rebuild then deletes a null
    // pointer, which does nothing, and not the same list twice.
    lessons_ = nullptr;
    // Once the state no longer counts as current, the notice replaces the body. The lessons are
    // deleted by now, not just hidden.
    if (!s.current()) {
        changed_->setText(t(CentreStudentScheduleState::kAccountChanged));
        changed_->show();
        body_->hide();
        return;
    }
    changed_->hide();
    body_->show();
    title_->setText(name_);
    intro_->setText(t(QStringLiteral("Your centre\u2019s class times. Times are local to your "
                                     "centre.")));
    refresh_->setText(t(QStringLiteral("Refresh schedule")));
    // Disabled during a load, so the button cannot start a second one beside it.
    refresh_->setEnabled(!s.loading());
    progress_->setVisible(s.loading());

    lessons_ = new QWidget(body_);
    lessons_->setObjectName(QStringLiteral("centre-student-schedule-lessons"));
    auto* list = new QVBoxLayout(lessons_);
    list->setContentsMargins(0, 4, 0, 0);
    list->setSpacing(4);
    // The message, the saved-copy line and the lessons are tested separately, so an error can
    // stand above lessons that are still held.
    if (s.message()) {
        QLabel* message = plainLabel(t(*s.message()), lessons_,
                                     QStringLiteral("centre-student-schedule-message"));
        message->setStyleSheet(
            QStringLiteral("color: %1;").arg(QColor::fromRgba(ui::colors::error).name()));
        list->addWidget(message);
    }
    if (s.showingSavedCopy()) {
        QLabel* saved = plainLabel(t(QStringLiteral("Saved schedule \u00b7 last available on this "
                                                    "device")),
                                   lessons_, QStringLiteral("centre-student-schedule-saved"));
        ui::setRole(saved, "muted");
        list->addWidget(saved);
    }
    // Without a schedule nothing is said about classes; the empty text appears only for a schedule
    // that is there and has no items.
    if (s.schedule()) {
        if (s.schedule()->items.isEmpty())
            list->addWidget(plainLabel(t(QStringLiteral("No classes scheduled.")), lessons_,
                                       QStringLiteral("centre-student-schedule-empty")));
        for (const ParentCentreLesson& lesson : s.schedule()->items)
            list->addWidget(lessonRow(lesson, afrikaans, lessons_));
    }
    body_->layout()->addWidget(lessons_);
    // A child made under a parent that is already visible starts hidden, so it is shown
    // explicitly.
    lessons_->show();
}

// The name, repository and slug are taken by value and moved into the view. The context is a plain
// pointer and is used only before the wait, so it need not outlive the opening of the layer.
QCoro::Task<void>
showCentreStudentSchedule(QWidget* context, QString studentName,
                          std::shared_ptr<ParentCentreScheduleRepository> repository,
                          QString studentSlug) {
    CentreStudentScheduleOptions options;
    options.repository = std::move(repository);
    // Made without a parent; the card inside the layer adopts it on the next line.
    auto* view = new CentreStudentSchedule(std::move(studentSlug), std::move(studentName),
                                           std::move(options));
    auto* layer = new ScheduleSheetLayer(context, view);
    // The layer lies over the window, outside the language scope.
    ui::opensInLanguage(layer, ui::TessalyCopy::of(context).code());
    layer->open();
    auto closed = support::ModalLayer::wait(layer->state());
    co_await std::move(closed);
}

namespace {

QWidget* buildScheduleScreen(const ui::ScreenContext& c, const QVariantMap& o) {
    CentreStudentScheduleOptions options;
    // A repository in the arguments comes first. A missing key and a key holding null both end at
    // the service's repository.
    if (o.contains(QString::fromLatin1(kCentreStudentScheduleRepository.name)))
        options.repository = ui::screenArgument(o, kCentreStudentScheduleRepository);
    if (!options.repository)
        options.repository = c.service(kCentreStudentScheduleServices)->repository();
    const bool afrikaans = c.languageCode() == u"af";
    // Trimmed before the test, so a name of blanks also becomes the translated "Student".
    QString name = o.value(QStringLiteral("studentName")).toString().trimmed();
    if (name.isEmpty())
        name = centreStudentScheduleText(QStringLiteral("Student"), afrikaans);
    auto* view =
        new CentreStudentSchedule(o.value(QStringLiteral("studentSlug")).toString().trimmed(),
                                  std::move(name), std::move(options));
    // Taken here because the page below is still the current one while the new page is being
    // built. Without a navigator or a page the picture stays null and only the plain background is
    // dimmed.
    QPixmap behind;
    if (app::Navigator* nav = c.navigator ? c.navigator->navigator() : nullptr)
        if (QWidget* below = nav->currentPage())
            behind = below->grab();
    auto* page = new ScheduleSheetPage(view, std::move(behind));
    ui::opensInLanguage(page, c.languageCode());
    return page;
}

} // namespace

void registerCentreStudentScheduleScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("CentreStudentSchedule"), buildScheduleScreen);
}

} // namespace tessaly::centre_schedule
