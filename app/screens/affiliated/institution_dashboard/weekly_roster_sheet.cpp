/*
 * Builds the weekly roster preview as a modal sheet over a dashboard page and lets the user save
 * the generated week or export it as a PDF. The generator takes a copy of the timetable state,
 * awaits a preview made from it, and hands both to the sheet, which draws one column per day from
 * that data. Saving and exporting are coroutines started by the sheet's buttons; two flags keep
 * them from overlapping and setBusy turns the flags into what the buttons and rings show. The
 * sheet, page or dashboard may go during an await, so weak pointers are checked again after it.
 */
#include "app/screens/affiliated/institution_dashboard/weekly_roster_sheet.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/platform/reveal_file.h"
#include "app/core/user_errors.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/features/affiliated/timetable_models.h"
#include "app/ui/outside_text.h"
#include "app/ui/snack_bar.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::institution {

namespace {

constexpr int kWeekColumnWidth = 320;
// Used twice for a chip: as its fixed width and, less 46 pixels, as the room for the student's
// name, so both change together.
constexpr int kWeekChipWidth = 148;
const QColor kWeekSheetBackground(0x12, 0x16, 0x2B);
const QColor kWeekOpenSlot(0x4F, 0x46, 0xE5);
// The three fallback colours are handed to the colour parser beside a stored colour: for a class
// session, a special session and the teaching space that tints the PDF.
const QColor kWeekSessionFallback(0x5F, 0xBF, 0x3F);
const QColor kWeekSpecialFallback(0xEF, 0x6C, 0x00);
const QColor kWeekSpaceFallback(0x67, 0x3A, 0xB7);

QString weekHex(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Gives a colour in style sheet form with alpha as a fraction from 0 to 1, written with two
// decimals: white at 0.5 becomes rgba(255, 255, 255, 0.50). The plain placeholder formats in the C
// locale, so the decimal mark is a point whatever the user's language, as a style sheet needs.
QString weekRgba(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha, 0, 'f', 2);
}

QFont weekKidsFont(int pixels) {
    QFont f(QStringLiteral("Kids"));
    f.setPixelSize(pixels);
    return f;
}

// A label made without a parent is owned by nobody until it is added to a layout, which gives it
// to the layout's widget. Callers that leave the parent out must therefore add it to one.
QLabel* weekLabel(const QString& text, const QString& style, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(style);
    return l;
}

// A small turning ring while something runs.
class WeekBusyRing : public QWidget {
public:
    explicit WeekBusyRing(int size, QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(size, size);
        timer_.setInterval(60);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Twelve steps of 30 degrees at 60 ms make a full turn in about 720 ms; the remainder
            // keeps the angle in 0 to 330.
            angle_ = (angle_ + 30) % 360;
            update();
        });
        timer_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 220), 2.4, Qt::SolidLine, Qt::RoundCap));
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        // Qt counts arc angles in sixteenths of a degree and counter-clockwise, so the negated
        // start makes the ring turn clockwise. The span of 270 degrees leaves a quarter open,
        // without which no turning would be visible.
        p.drawArc(r, -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

// The centre badge in a round frame.
class WeekBadge : public QWidget {
public:
    // The widget is a square of twice the radius: 28 gives 56 by 56 pixels.
    WeekBadge(const QImage& badge, int radius, QWidget* parent = nullptr)
        : QWidget(parent), badge_(badge) {
        setFixedSize(radius * 2, radius * 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addEllipse(QRectF(rect()));
        // The clip must be set before the fill and the image, as it is what makes both of them
        // round. The image is stretched to the whole square.
        p.setClipPath(clip);
        p.fillRect(rect(), QColor(255, 255, 255, 30));
        // When the badge could not be loaded, the faint disc stays as a placeholder, so the header
        // keeps its layout.
        if (!badge_.isNull())
            p.drawImage(QRectF(rect()), badge_);
    }

private:
    QImage badge_;
};

// The dark panel, with the badge as a large faint mark behind everything.
class WeekPanel : public QWidget {
public:
    WeekPanel(const QImage& badge, QWidget* parent) : QWidget(parent), badge_(badge) {
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The shape reaches 24 pixels below the widget, which puts the rounded lower corners out
        // of sight: a panel 600 high gets a shape 624 high, still at full width where the panel
        // ends. Only the top corners look round.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 24, 24);
        p.fillPath(shape, kWeekSheetBackground);
        if (!badge_.isNull()) {
            // The mark is a square of three quarters of the shorter side, set in the lower right
            // corner: a panel of 1200 by 800 gets a mark of 600.
            const int side = std::min(width(), height()) * 3 / 4;
            p.setOpacity(0.05);
            p.drawImage(QRect(width() - side, height() - side, side, side), badge_);
        }
    }

private:
    QImage badge_;
};

// The header's close control, its cross drawn rather than taken from a font.
class WeekCloseButton : public QPushButton {
public:
    // Since paintEvent draws the whole control and never calls the base class, the button has no
    // text. The accessible name is what assistive tools can read instead.
    explicit WeekCloseButton(QWidget* parent) : QPushButton(parent) {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("×"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // As the style draws nothing here, the disabled look has to come from these alpha values:
        // 26 falls to 10 for the disc and 230 to 80 for the cross.
        p.setBrush(QColor(255, 255, 255, isEnabled() ? 26 : 10));
        p.drawEllipse(QRectF(rect()));
        p.setPen(
            QPen(QColor(255, 255, 255, isEnabled() ? 230 : 80), 2.2, Qt::SolidLine, Qt::RoundCap));
        // An inset of 12 on each side of the 36 pixel button leaves a cross 12 by 12 in the
        // middle.
        const QRectF r = QRectF(rect()).adjusted(12, 12, -12, -12);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }
};

// A file that is missing or unreadable gives a null image rather than an error; the badge and the
// panel both test for that before drawing.
QImage weekSheetBadge() {
    return QImage(QDir(utils::AssetManifestCache::bundleFolder())
                      .filePath(QStringLiteral("assets/images/centre_badge.png")));
}

// A path with a zero-width break after each separator, so a label may wrap it.
QString weekBreakable(const QString& path) {
    QString out;
    for (const QChar c : path) {
        out += c;
        if (c == u'/' || c == u'\\' || c == u'_')
            out += QChar(0x200B);
    }
    return out;
}

// The disabled rule uses the same fill at 0.35 opacity, so a button locked by setBusy fades
// without a second colour being passed in.
QString weekButtonStyle(const QColor& fill) {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                          "border-radius: 14px; padding: 12px 16px; font-weight: 600; }"
                          "QPushButton:disabled { background: %2; color: rgba(255,255,255,0.5); }")
        .arg(weekHex(fill), weekRgba(fill, 0.35));
}

// A dark dialog over the page with a title, a text and two actions.
class WeekSavedDialog : public support::ModalLayer {
public:
    // The answer is 1 for the reveal button and none for cancel. An empty path leaves out the path
    // line and with it the only label that wraps.
    WeekSavedDialog(QWidget* page, const QString& title, const QString& message,
                    const QString& cancel, const QString& reveal, const QString& path)
        : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 120), true, true}) {
        setObjectName(QStringLiteral("weekly-roster-saved-dialog"));
        box_ = new QWidget(this);
        box_->setObjectName(QStringLiteral("weekly-roster-saved-box"));
        box_->setStyleSheet(QStringLiteral("#weekly-roster-saved-box { background: #1E243D; "
                                           "border-radius: 20px; }"));
        auto* column = new QVBoxLayout(box_);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        column->addWidget(weekLabel(title, QStringLiteral("color: white; font-size: 20px; "
                                                          "font-weight: 700;")));
        column->addWidget(weekLabel(message, QStringLiteral("color: #CBD5E1; font-size: 14px;")));
        if (!path.isEmpty()) {
            // The text is set after the label is made because it carries invisible break
            // characters. The tooltip holds the path without them, in the platform's own
            // separators.
            auto* where = weekLabel(QString(), QStringLiteral("color: #E2E8F0; font-size: 13px; "
                                                              "font-family: monospace;"));
            where->setObjectName(QStringLiteral("weekly-roster-saved-path"));
            // A long folder breaks at its separators rather than running off the dialog.
            where->setWordWrap(true);
            where->setText(weekBreakable(QDir::toNativeSeparators(path)));
            where->setToolTip(QDir::toNativeSeparators(path));
            column->addWidget(where);
        }
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* no = new QPushButton(cancel, box_);
        no->setObjectName(QStringLiteral("weekly-roster-saved-cancel"));
        no->setStyleSheet(weekButtonStyle(QColor(0x47, 0x55, 0x69)));
        auto* yes = new QPushButton(reveal, box_);
        yes->setObjectName(QStringLiteral("weekly-roster-take-me-there"));
        yes->setStyleSheet(weekButtonStyle(QColor(0x4F, 0x46, 0xE5)));
        connect(no, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
        connect(yes, &QPushButton::clicked, this, [this] { finish(1); });
        row->addWidget(no);
        row->addWidget(yes);
        column->addLayout(row);
    }

protected:
    void placeContent() override {
        // Leaves 16 pixels on either side up to a limit of 520: a page 400 wide gives a box of
        // 368, one 1000 wide gives 520.
        const int w = std::min(width() - 32, 520);
        // The height depends on the width only when the wrapping path label is there. Without it
        // heightForWidth returns -1, and the size hint is used instead.
        const int h =
            box_->heightForWidth(w) > 0 ? box_->heightForWidth(w) : box_->sizeHint().height();
        box_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

private:
    QWidget* box_ = nullptr;
};

// The day headers in the dashboard's language; English without one.
dashboard::WeekdayNames shownWeekdays(const InstitutionDashboardController* d) {
    if (!d)
        return dashboard::englishWeekdayNames();
    return dashboard::weekdayNames([d](const QString& key) { return d->text(key); });
}

} // namespace

// The texts are taken by value because a coroutine's frame outlives the call: references to a
// caller's temporaries would dangle once it suspends.
QCoro::Task<std::optional<int>> showWeeklyRosterSavedDialog(QWidget* page, QString title,
                                                            QString message, QString cancel,
                                                            QString reveal, QString path) {
    auto* dialog = new WeekSavedDialog(page, title, message, cancel, reveal, path);
    // Fetched before the dialog opens, so the wait below rests on this state and not on the dialog
    // pointer, which is not used again after open.
    const auto state = dialog->state();
    dialog->open();
    std::optional<int> answer = co_await support::ModalLayer::wait(state);
    co_return answer;
}

WeeklyRosterSheet::WeeklyRosterSheet(QWidget* page,
                                     QPointer<InstitutionDashboardController> dashboard,
                                     InstitutionTimetableState state,
                                     week::WeeklyRosterPreview preview,
                                     WeeklyRosterSheetHooks hooks)
    : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 110), false, true}),
      dashboard_(std::move(dashboard)), state_(std::move(state)), preview_(std::move(preview)),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("weekly-roster-sheet"));
    // Runs last because it reads the dashboard, the state, the preview and the hooks, which the
    // initialiser list has just moved into place.
    build();
}

// Once the dashboard has gone the key itself is returned, so a label shows something like
// week.title instead of the call failing.
QString WeeklyRosterSheet::text(const char* key) const {
    return dashboard_ ? dashboard_->text(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// Shows the message in two places: on the dashboard's snack bar while that is mounted, and on the
// sheet's own notice host. The duration applies to the sheet's notice only.
void WeeklyRosterSheet::tell(const QString& message, int durationMs) {
    if (dashboard_ && dashboard_->mounted())
        dashboard_->showSnackBar(message);
    if (notices_)
        notices_->showNotice(message, durationMs);
}

void WeeklyRosterSheet::placeContent() {
    // The panel fills the width and leaves a strip of 16 pixels at the top: a layer 800 high gives
    // a panel 784 high. Before build has made the panel there is nothing to place.
    if (panel_)
        panel_->setGeometry(0, 16, width(), height() - 16);
}

bool WeeklyRosterSheet::onContent(const QPoint& point) const {
    // The strip above the panel counts as outside, and so does everything while there is no panel.
    return panel_ && panel_->geometry().contains(point);
}

void WeeklyRosterSheet::build() {
    const QImage badge = weekSheetBadge();
    panel_ = new WeekPanel(badge, this);
    panel_->setObjectName(QStringLiteral("weekly-roster-panel"));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    // Header: badge, the three lines, the saving ring and ×.
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new WeekBadge(badge, 28, panel_), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* brand = weekLabel(QStringLiteral("Vessa Dravek Reading Centre/Leessentrum"),
                            QStringLiteral("color: white;"), panel_);
    brand->setFont(weekKidsFont(28));
    lines->addWidget(brand);
    lines->addWidget(weekLabel(dashboard_ ? dashboard_->state().franchiseName : QString(),
                               QStringLiteral("color: #E2E8F0; font-size: 15px;"), panel_));
    const std::optional<contract::TeachingSpace> space =
        dashboard::rosterLinkedTeachingSpace(state_);
    // The week number follows the first day of the preview, not today, so a week prepared ahead
    // shows its own number. Today only stands in for an empty preview, where first() would have no
    // element to return.
    const QDate first = preview_.isEmpty() ? QDate::currentDate() : preview_.first().date;
    auto* weekLine =
        weekLabel(ui::isolatedOutsideText(space ? space->name : QString()) + text("week.monFri") +
                      text("week.weekPrefix") + QString::number(dashboard::weekOfYear(first)),
                  QStringLiteral("color: #94A3B8; font-size: 13px;"), panel_);
    weekLine->setObjectName(QStringLiteral("weekly-roster-week-line"));
    lines->addWidget(weekLine);
    header->addLayout(lines, 1);
    ring_ = new WeekBusyRing(22, panel_);
    ring_->setObjectName(QStringLiteral("weekly-roster-saving-ring"));
    // Both rings start hidden; setBusy shows the one whose flag is set.
    ring_->hide();
    header->addWidget(ring_, 0, Qt::AlignVCenter);
    closeX_ = new WeekCloseButton(panel_);
    closeX_->setObjectName(QStringLiteral("weekly-roster-x"));
    connect(closeX_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    header->addWidget(closeX_, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* title = weekLabel(text("week.title"), QStringLiteral("color: white;"), panel_);
    title->setFont(weekKidsFont(24));
    column->addWidget(title);
    auto* explain =
        weekLabel(text("week.explain"), QStringLiteral("color: #CBD5E1; font-size: 13px;"), panel_);
    explain->setWordWrap(true);
    column->addWidget(explain);

    // The five days side by side, scrolled sideways by the wheel too.
    auto* days = new QWidget;
    days->setObjectName(QStringLiteral("weekly-roster-days"));
    days->setStyleSheet(QStringLiteral("#weekly-roster-days { background: transparent; }"));
    auto* row = new QHBoxLayout(days);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The position in the preview becomes part of the card's object name. Top alignment lets each
    // card keep its own height instead of stretching to the tallest day.
    for (int i = 0; i < preview_.size(); ++i)
        row->addWidget(dayColumn(preview_[i], i), 0, Qt::AlignTop);
    row->addStretch(1);
    auto* sideways = new widgets::DesktopHorizontalScroll(days);
    sideways->setObjectName(QStringLiteral("weekly-roster-days-scroll"));
    sideways->setFrameShape(QFrame::NoFrame);
    // Lets the row of days grow to the width of the view, where the stretch at its end takes up
    // the spare room and keeps the days to the left.
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    sideways->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("weekly-roster-holder"));
    holder->setStyleSheet(QStringLiteral("#weekly-roster-holder { background: transparent; }"));
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(sideways);
    // The inner area never shows a vertical bar, so it must be at least as tall as the tallest day
    // or the lower cards would be out of reach. The outer area scrolls that height; the 18 pixels
    // are added on top of it.
    sideways->setMinimumHeight(days->sizeHint().height() + 18);
    auto* vertical = new QScrollArea(panel_);
    vertical->setObjectName(QStringLiteral("weekly-roster-scroll"));
    vertical->setFrameShape(QFrame::NoFrame);
    vertical->setWidgetResizable(true);
    vertical->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vertical->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    vertical->viewport()->setAutoFillBackground(false);
    // The outer scroll area takes ownership of the holder, and through it of the sideways area and
    // the days, all of which were made without a parent.
    vertical->setWidget(holder);
    column->addWidget(vertical, 1);

    // Close, Download PDF, Save Week: equal widths.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    close_ = new QPushButton(text("week.close"), panel_);
    close_->setObjectName(QStringLiteral("weekly-roster-close"));
    close_->setStyleSheet(weekButtonStyle(QColor(0x47, 0x55, 0x69)));
    connect(close_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    download_ = new QPushButton(QStringLiteral("⬇  ") + text("week.download"), panel_);
    download_->setObjectName(QStringLiteral("weekly-roster-download"));
    download_->setStyleSheet(weekButtonStyle(QColor(0x0E, 0x74, 0x90)));
    // A layout inside the button keeps the ring at its left edge. The button draws its caption
    // itself, so the two overlap unless setBusy replaces the icon with blanks.
    auto* downloadRow = new QHBoxLayout(download_);
    downloadRow->setContentsMargins(12, 0, 0, 0);
    downloadRing_ = new WeekBusyRing(18, download_);
    downloadRing_->setObjectName(QStringLiteral("weekly-roster-download-ring"));
    downloadRing_->hide();
    downloadRow->addWidget(downloadRing_, 0, Qt::AlignVCenter | Qt::AlignLeft);
    downloadRow->addStretch(1);
    // The two handlers start coroutines that go on after the click has returned, so they reach the
    // sheet through a weak pointer; each coroutine makes its own guard as well.
    QPointer<WeeklyRosterSheet> self(this);
    connect(download_, &QPushButton::clicked, this, [self] {
        if (self)
            async::detach(QStringLiteral("week.download"), self->downloadPdf());
    });
    save_ = new QPushButton(QStringLiteral("✨  ") + text("week.save"), panel_);
    save_->setObjectName(QStringLiteral("weekly-roster-save"));
    save_->setStyleSheet(weekButtonStyle(QColor(0x4F, 0x46, 0xE5)));
    connect(save_, &QPushButton::clicked, this, [self] {
        if (self)
            async::detach(QStringLiteral("week.save"), self->saveWeek());
    });
    for (QPushButton* b : {close_, download_, save_})
        buttons->addWidget(b, 1);
    column->addLayout(buttons);
    // Made at the end of build; until then tell finds it null and skips it. Having the panel as
    // parent puts its notices on the sheet, not on the page beneath.
    notices_ = new ui::SnackBarHost(panel_);
}

QWidget* WeeklyRosterSheet::dayColumn(const week::WeeklyRosterDayPreview& day, int index) {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("weekly-roster-day-%1").arg(index));
    card->setFixedWidth(kWeekColumnWidth);
    // The rule names the card's own id, so the background does not spread to the labels inside.
    // For index 2 the selector is #weekly-roster-day-2.
    card->setStyleSheet(QStringLiteral("#%1 { background: rgba(255,255,255,0.06); border-radius: "
                                       "18px; }")
                            .arg(card->objectName()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* title = weekLabel(dashboard::dayLabel(day.date, shownWeekdays(dashboard_)),
                            QStringLiteral("color: white; font-size: 16px; font-weight: 700;"));
    title->setObjectName(QStringLiteral("weekly-roster-day-title"));
    column->addWidget(title);
    auto* counts = weekLabel(QString::number(day.daySlots.size()) + text("week.slotsJoin") +
                                 QString::number(day.specials.size()) + text("week.specialsTail"),
                             QStringLiteral("color: #94A3B8; font-size: 12px;"));
    counts->setObjectName(QStringLiteral("weekly-roster-day-counts"));
    column->addWidget(counts);
    // The warning is added to the column and replaces nothing: any specials and slots the day
    // holds are still listed below it.
    if (day.unread) {
        auto* notice =
            weekLabel(text("week.unreadDay"),
                      QStringLiteral("color: #FDE68A; background: rgba(245,158,11,0.16); "
                                     "border: 1px solid rgba(245,158,11,0.55); "
                                     "border-radius: 14px; padding: 10px 12px; "
                                     "font-size: 13px;"));
        notice->setObjectName(QStringLiteral("weekly-roster-day-unread"));
        notice->setWordWrap(true);
        column->addWidget(notice);
    }
    // Specials come before the ordinary slots, each group in the order the preview gives, so the
    // column as a whole is not sorted by time.
    for (const dashboard::DaySpecialSession& special : day.specials)
        column->addWidget(specialCard(special));
    for (const week::WeeklyRosterSlotPreview& slot : day.daySlots)
        column->addWidget(slotCard(slot));
    column->addStretch(1);
    return card;
}

QWidget* WeeklyRosterSheet::specialCard(const dashboard::DaySpecialSession& special) {
    const QColor colour = affiliated::_parseColor(special.session.colour, kWeekSpecialFallback);
    const QColor ink = special.session.foreground();
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("weekly-roster-special"));
    // The session's colour serves twice, as a background at 0.22 opacity and as a solid border,
    // while the texts take the session's own foreground colour.
    card->setStyleSheet(QStringLiteral("#weekly-roster-special { background: %1; border: 1px solid "
                                       "%2; border-radius: 14px; }")
                            .arg(weekRgba(colour, 0.22), weekHex(colour)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    const QString inkStyle = QStringLiteral("color: %1;").arg(weekHex(ink));
    column->addWidget(weekLabel(QStringLiteral("✨ ") + special.session.title,
                                inkStyle + QStringLiteral(" font-weight: 700; font-size: 13px;")));
    column->addWidget(weekLabel(roster::rosterClockLabel(special.start) + QStringLiteral(" • ") +
                                    QString::number(special.session.durationMinutes) +
                                    text("week.minsTail"),
                                inkStyle + QStringLiteral(" font-size: 12px;")));
    return card;
}

QWidget* WeeklyRosterSheet::slotCard(const week::WeeklyRosterSlotPreview& slot) {
    // A slot without a session is an open one: it takes the fixed open colour here, the open slot
    // text as its title below, and no line with code, language and level.
    const QColor accent = slot.session
                              ? affiliated::_parseColor(slot.session->colour, kWeekSessionFallback)
                              : kWeekOpenSlot;
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("weekly-roster-slot"));
    card->setStyleSheet(QStringLiteral("#weekly-roster-slot { background: %1; border: 1px solid "
                                       "%2; border-radius: 14px; }")
                            .arg(weekRgba(accent, 0.16), weekRgba(accent, 0.55)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* pill = weekLabel(slot.label, QStringLiteral("color: white; background: %1; "
                                                      "border-radius: 9px; padding: 2px 8px; "
                                                      "font-weight: 700; font-size: 12px;")
                                           .arg(weekHex(accent)));
    top->addWidget(pill, 0);
    const QString name = slot.session ? slot.session->name : text("week.openSlot");
    auto* title = weekLabel(QString(), QStringLiteral("color: white; font-weight: 600; "
                                                      "font-size: 13px;"));
    title->setObjectName(QStringLiteral("weekly-roster-slot-title"));
    // The name is fitted to 200 pixels using the label's own font, so the style has to be set
    // before this measurement. The tooltip keeps the full name.
    title->setText(ui::outsideTextForWidth(name, title->fontMetrics(), 200));
    title->setToolTip(name);
    top->addWidget(title, 1);
    column->addLayout(top);
    if (slot.session)
        column->addWidget(weekLabel(slot.session->code + QStringLiteral(" • ") +
                                        slot.session->language + QStringLiteral(" • ") +
                                        slot.session->levelCode,
                                    QStringLiteral("color: #CBD5E1; font-size: 11px;")));
    if (slot.students.isEmpty()) {
        column->addWidget(
            weekLabel(text("week.noStudents"), QStringLiteral("color: #94A3B8; font-size: 12px;")));
        return card;
    }
    // Two chips to a line, wrapping.
    QHBoxLayout* line = nullptr;
    // An even index opens a new line, so the pointer is set before its first use. With three
    // students, 0 and 1 share a line and 2 opens another; being the last and alone there, it gets
    // a stretch that holds it to the left.
    for (int i = 0; i < slot.students.size(); ++i) {
        if (i % 2 == 0) {
            line = new QHBoxLayout;
            line->setSpacing(6);
            column->addLayout(line);
        }
        line->addWidget(studentChip(slot.students[i]));
        if (i % 2 == 0 && i + 1 == slot.students.size())
            line->addStretch(1);
    }
    return card;
}

QWidget* WeeklyRosterSheet::studentChip(const roster::RosterEntry& entry) {
    const db::LearnerRow& learner = entry.learner;
    // The avatar is looked up by slug, or by student number when the record has no slug.
    const QString id =
        db::LearnerRow::text(learner.slug.present ? learner.slug : learner.studentNumber);
    const std::optional<QString> avatar = learner.avatar.value;
    QString name;
    // The extra field is read only when the record has no name field at all. A name that is
    // present but blank skips it and ends as the word Student below.
    if (learner.name.present) {
        name = db::LearnerRow::text(learner.name);
    } else {
        // The name a back-end sent beside the record's own.
        const QVariant other = learner.extra.value(QStringLiteral("student_name"));
        if (other.isValid() && !other.isNull())
            name = other.toString();
    }
    name = name.trimmed();
    // Tested after trimming, so a name of spaces counts as none. It also guarantees a first letter
    // for the initial drawn when there are no learner services.
    if (name.isEmpty())
        name = QStringLiteral("Student");
    auto* chip = new QWidget;
    chip->setObjectName(QStringLiteral("weekly-roster-chip"));
    chip->setFixedWidth(kWeekChipWidth);
    chip->setStyleSheet(QStringLiteral("#weekly-roster-chip { background: rgba(255,255,255,0.10); "
                                       "border-radius: 15px; }"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 3, 8, 3);
    row->setSpacing(6);
    if (hooks_.learners) {
        row->addWidget(new widgets::PlayerAvatar(*hooks_.learners, id, avatar, name, 26, chip));
    } else {
        // Without the learner services (a sheet opened outside the dashboard) the initial.
        auto* initial = weekLabel(name.left(1).toUpper(),
                                  QStringLiteral("color: white; background: #6366F1; "
                                                 "border-radius: 13px; font-weight: 700;"),
                                  chip);
        initial->setFixedSize(26, 26);
        initial->setAlignment(Qt::AlignCenter);
        row->addWidget(initial);
    }
    auto* label = weekLabel(QString(), QStringLiteral("color: white; font-size: 12px;"), chip);
    // Of the 148 pixels, the margins of 4 and 8, the face of 26 and the gap of 6 take 44;
    // subtracting 46 leaves 102 for the name.
    label->setText(ui::outsideTextForWidth(name, label->fontMetrics(), kWeekChipWidth - 46));
    label->setToolTip(name);
    row->addWidget(label, 1);
    return chip;
}

// Has to be called after every change of saving_ or downloading_, since nothing else brings the
// widgets in line with them. Either flag disables all four buttons, so neither close button can
// end the sheet during a save or an export.
void WeeklyRosterSheet::setBusy() {
    const bool busy = saving_ || downloading_;
    for (QPushButton* b : {closeX_, close_, download_, save_})
        b->setEnabled(!busy);
    ring_->setVisible(saving_);
    // The ring stands in for the download icon while the file is made.
    downloadRing_->setVisible(downloading_);
    download_->setText((downloading_ ? QStringLiteral("    ") : QStringLiteral("⬇  ")) +
                       text("week.download"));
}

QCoro::Task<void> WeeklyRosterSheet::saveWeek() {
    // The disabled buttons already hold back a second click; this check also covers a call that
    // arrives by another way, so one save or export runs at a time.
    if (saving_ || downloading_)
        co_return;
    QPointer<WeeklyRosterSheet> self(this);
    saving_ = true;
    setBusy();
    // The messages arrive while the save is running, when the sheet may already have been
    // destroyed, so the callback tests its weak pointer each time.
    auto save = week::saveGeneratedWeek(dashboard_, state_, preview_, [self](const QString& m) {
        if (self)
            self->tell(m);
    });
    const bool closeNow = co_await std::move(save);
    // The coroutine's frame outlives the sheet, so no member may be touched after the await until
    // this check has passed.
    if (!self)
        co_return;
    saving_ = false;
    setBusy();
    // A false result leaves the sheet open with its buttons enabled again, so the user can read
    // the message and try once more.
    if (closeNow)
        finish(std::nullopt);
}

QCoro::Task<void> WeeklyRosterSheet::downloadPdf() {
    if (saving_ || downloading_)
        co_return;
    QPointer<WeeklyRosterSheet> self(this);
    QPointer<QWidget> page(parentWidget());
    // The dashboard, the page and later the reveal hook are copied into locals because the export
    // carries on, dialog included, even when the sheet is destroyed. The lambdas below capture
    // these copies and not the sheet.
    const QPointer<InstitutionDashboardController> d = dashboard_;
    const auto shown = [d] { return d && d->mounted(); };
    // Looks the host up at each use instead of keeping a pointer, because the page may be gone by
    // then.
    const auto snackHost = [page]() -> ui::SnackBarHost* {
        return page ? ui::SnackBarHost::of(page) : nullptr;
    };
    const auto dashText = [d](const char* key) {
        return d ? d->text(QString::fromLatin1(key)) : QString::fromLatin1(key);
    };
    downloading_ = true;
    setBusy();
    if (shown())
        if (ui::SnackBarHost* host = snackHost()) {
            host->clearNotices();
            // The minute is only an upper limit: the notice is cleared as soon as the export has
            // returned and its outcome is shown.
            host->showNotice(dashText("week.downloading"), 60000);
        }
    notices_->showNotice(dashText("week.downloading"), 60000);

    const std::optional<contract::TeachingSpace> space =
        dashboard::rosterLinkedTeachingSpace(state_);
    // Everything the export needs is gathered from the members here, before the first suspension;
    // after it the sheet may no longer exist.
    week::WeeklyRosterPdfInput input;
    input.preview = preview_;
    input.accent = affiliated::_parseColor(space ? space->colour : QString(), kWeekSpaceFallback);
    input.spaceName = space ? space->name : QString();
    input.franchiseName = d ? d->state().franchiseName : QString();
    input.now = d ? d->now() : QDateTime::currentDateTime();
    input.bundleFolder = hooks_.bundleFolder;
    input.weekdays = shownWeekdays(d);
    // A caller can supply its own folders through the hook; without one the standard export
    // folders are used.
    const week::ExportFolders folders =
        hooks_.folders ? hooks_.folders() : week::standardExportFolders();
    const auto reveal = hooks_.reveal;

    // One turn of the event loop first, so the ring and the notice show while the file is made.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    // The export below is an ordinary call that holds the event loop until it returns. Without
    // this pause the ring and notice would not be painted before it starts.
    co_await turn;

    std::optional<QString> path;
    std::exception_ptr failure;
    try {
        path = week::exportGeneratedWeekPdf(input, folders);
    } catch (...) {
        // Kept instead of handled on the spot, so that the sheet's progress notice is cleared
        // first for success and failure alike.
        failure = std::current_exception();
    }
    if (self)
        self->notices_->clearNotices();
    // Asking about the file needs a mounted dashboard but not the sheet. If the dashboard has
    // gone, the file stays where it was written and no dialog appears.
    if (path && shown()) {
        if (ui::SnackBarHost* host = snackHost())
            host->clearNotices();
        std::optional<int> answer;
        if (page) {
            auto dialog = showWeeklyRosterSavedDialog(
                page, dashText("week.savedTitle"), dashText("week.savedText"),
                dashText("week.savedCancel"), dashText("week.takeMeThere"), *path);
            answer = co_await std::move(dialog);
        }
        // Only the reveal button gives 1; cancelling, or having no page to ask on, leaves the
        // answer empty and the comparison false.
        if (answer == 1) {
            try {
                if (reveal) {
                    auto run = reveal(*path);
                    co_await std::move(run);
                } else {
                    auto run = platform::revealFile(*path);
                    co_await std::move(run);
                }
            } catch (...) {
                // A failure here concerns only showing the file, which has already been written,
                // so it gets its own message and not the export's.
                debugLog(QStringLiteral("Reveal exported file failed: ") +
                         logErrorText(std::current_exception()));
                // tell already writes to the dashboard's snack bar, so the direct call is only for
                // a sheet that has gone; doing both would show the message there twice.
                if (self)
                    self->tell(dashText("week.revealFailed"));
                else if (shown())
                    d->showSnackBar(dashText("week.revealFailed"));
            }
        }
    } else if (failure) {
        debugLog(QStringLiteral("Weekly roster PDF export failed: ") + logErrorText(failure));
        // Removes the long progress notice first, so that the failure message does not have to
        // compete with it.
        if (ui::SnackBarHost* host = shown() ? snackHost() : nullptr)
            host->clearNotices();
        const QString message = dashText("week.exportFailed") + userErrorText(failure);
        if (self)
            self->tell(message);
        else if (shown())
            d->showSnackBar(message);
    }
    // Reached after the dialog and the reveal have ended, so the sheet's buttons stay disabled all
    // that time. This also covers an export that returned neither a path nor an error.
    if (self) {
        downloading_ = false;
        setBusy();
    }
}

// Completes only when the sheet has closed, or at once when there is nothing to open. The hooks
// are taken by value and moved into the sheet, so the caller need not keep them.
QCoro::Task<void> openWeeklyRosterGenerator(QWidget* page,
                                            QPointer<InstitutionDashboardController> d,
                                            WeeklyRosterSheetHooks hooks) {
    if (!d || !page)
        co_return;
    const InstitutionTimetableState* now = d->timetableState();
    // A copy, because the controller's state may change during the awaits below. The preview is
    // built from the same copy the sheet later saves with, so the two agree; a missing timetable
    // counts as an empty one.
    const InstitutionTimetableState state = now ? *now : InstitutionTimetableState{};
    // Checked before the preview is built: the sheet's header and the PDF both take their details
    // from the linked space, so without one the user is told to link it first.
    if (!dashboard::rosterLinkedTeachingSpace(state)) {
        d->showSnackBar(d->text(QStringLiteral("week.linkSpace")));
        co_return;
    }
    QPointer<QWidget> pagePtr(page);
    auto build = week::buildWeeklyRosterPreview(d, state);
    std::optional<week::WeeklyRosterPreview> preview = co_await std::move(build);
    // Building the preview takes time, in which the page or the dashboard may go. In that case, or
    // when no preview came back, nothing is opened.
    if (!preview || !pagePtr || !d || !d->mounted())
        co_return;
    auto* sheet = new WeeklyRosterSheet(pagePtr, d, state, std::move(*preview), std::move(hooks));
    // Taken before open, as with the saved dialog, so that the wait does not depend on the sheet
    // still existing.
    const auto done = sheet->state();
    sheet->open();
    co_await support::ModalLayer::wait(done);
}

} // namespace tessaly::institution
