/*
 * Builds the display pieces of the family schedule: a header panel, a strip of seven day tiles and
 * a card for one lesson. Each constructor lays out its widgets once from the values it is given,
 * so a new selection, answer or busy state shows only after the piece is built again. Clicks leave
 * through callbacks, as a date, an empty date or a request word, and nothing here stores the
 * choice. Fixed phrases pass through scheduleText(), dates through scheduleDateLocale() and nearly
 * all visible text through scheduleLabel(), which keeps language and styling the same across the
 * pieces.
 */
#include "app/screens/centre_schedule/schedule_components.h"

#include "app/features/centre_schedule/centre_schedule_copy.h"
#include "app/ui/tessaly_copy.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::centre_schedule {
namespace {

// QColor::fromRgba keeps the alpha of the packed value, which the plain QRgb constructor would
// ignore. Later calls to name() without a format write only red, green and blue.
const QColor kScheduleGold = QColor::fromRgba(arcade::space::kGold);
const QColor kScheduleMuted = QColor::fromRgba(arcade::space::kMuted);
const QColor kScheduleLilac(0xB9, 0xA7, 0xF5);
const QColor kScheduleGreen(0x3F, 0xB9, 0x6B);
const QColor kScheduleOrange(0xFF, 0x8A, 0x3D);
const QColor kScheduleDeepOrange(0xE6, 0x4A, 0x19);

} // namespace

QLabel* scheduleLabel(const QString& text, const QString& name, const QColor& colour, int size,
                      bool bold, QWidget* parent) {
    auto* label = new QLabel(parent);
    // With Qt's default automatic format, a room named "<b>Blue</b>" would be drawn as rich text
    // instead of being shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    // HexArgb puts alpha first, the order Qt style sheets read for eight digits, so opaque white
    // becomes #ffffffff. Bold maps to weight 700 and everything else to 400.
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                             .arg(colour.name(QColor::HexArgb))
                             .arg(size)
                             .arg(bold ? 700 : 400));
    return label;
}

// The pointer test must come first, because the copy lookup dereferences the context.
bool scheduleAfrikaans(const QWidget* context) {
    return context && ui::TessalyCopy::of(context).isAfrikaans();
}

// Both branches keep South Africa as the territory, so switching language changes only the
// language of the dates, not the region's conventions.
QLocale scheduleDateLocale(bool afrikaans) {
    return afrikaans ? QLocale(QLocale::Afrikaans, QLocale::SouthAfrica)
                     : QLocale(QLocale::English, QLocale::SouthAfrica);
}

QString scheduleText(const QString& english, bool afrikaans) {
    return centreScheduleText(english, afrikaans);
}

// The three texts are shown exactly as passed, without a copy lookup, so any translation has to
// happen before the call.
ParentScheduleHeader::ParentScheduleHeader(const QString& title, const QString& subtitle,
                                           const QString& description, QWidget* parent)
    : SpacePanel(24, std::nullopt, std::nullopt, parent) {
    setObjectName(QStringLiteral("ParentScheduleHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(
        scheduleLabel(title, QStringLiteral("scheduleTitle"), Qt::white, 26, true, this));
    column->addWidget(
        scheduleLabel(subtitle, QStringLiteral("scheduleSubtitle"), kScheduleGold, 16, true, this));
    column->addWidget(scheduleLabel(description, QStringLiteral("scheduleDescription"),
                                    kScheduleMuted, 14, false, this));
}

// Only the date follows the language flag. The unit goes in as given, so an Afrikaans label needs
// a unit that is already in Afrikaans.
QString ParentScheduleWeek::spokenLabel(QDate day, int count, const QString& unit, bool afrikaans) {
    return QStringLiteral("%1, %2 %3")
        .arg(scheduleDateLocale(afrikaans).toString(day, QStringLiteral("dddd d MMMM")))
        .arg(count)
        .arg(unit);
}

// The strip starts at whatever date weekStart holds and does not move it to a Monday. The language
// is read from the parent, so without a parent the strip is in English.
ParentScheduleWeek::ParentScheduleWeek(QDate weekStart, QDateTime today,
                                       std::optional<QDate> selectedDay, QMap<QString, int> counts,
                                       OnSelect onSelect, QString unit, QWidget* parent)
    : SpacePanel(16, std::nullopt, std::nullopt, parent) {
    setObjectName(QStringLiteral("ParentScheduleWeek"));
    const bool af = scheduleAfrikaans(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* heading = new QHBoxLayout;
    heading->addWidget(scheduleLabel(scheduleText(QStringLiteral("YOUR WEEK"), af),
                                     QStringLiteral("weekHeading"), kScheduleMuted, 12, true,
                                     this));
    heading->addStretch();
    // Offered whenever some day is selected, even one outside this week; in that case no tile is
    // marked, yet the selection can still be cleared.
    if (selectedDay) {
        auto* showWeek = new QPushButton(scheduleText(QStringLiteral("Show week"), af), this);
        showWeek->setObjectName(QStringLiteral("showWeek"));
        showWeek->setFlat(true);
        showWeek->setCursor(Qt::PointingHandCursor);
        showWeek->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent;"
                                               " border: none; font-weight: 700; }")
                                    .arg(kScheduleGold.name()));
        // The callback is captured by copy because it has to outlive this constructor. Calling an
        // empty std::function throws, hence the test before the call.
        connect(showWeek, &QPushButton::clicked, this, [onSelect] {
            if (onSelect)
                onSelect(std::nullopt);
        });
        heading->addWidget(showWeek);
    }
    column->addLayout(heading);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(6);
    const QDate todayDate = today.date();
    // Offsets 0 to 6 give seven days in a row: a start on 28 April runs to 4 May, since addDays
    // crosses the end of a month.
    for (int offset = 0; offset < 7; ++offset) {
        const QDate day = weekStart.addDays(offset);
        // The keys of counts must be written in the format dayIso() gives. A day without a
        // matching key counts as 0 and looks like a day without lessons.
        const QString iso = ParentCentreLesson::dayIso(day);
        const int count = counts.value(iso, 0);
        const bool selected = selectedDay && *selectedDay == day;
        auto* tile = new QPushButton(this);
        tile->setObjectName(QStringLiteral("calendar-day-") + iso);
        // Qt flips the checked state by itself on a click, but the colours below come from the
        // selected value fixed here. The look therefore follows the selection only once the strip
        // is rebuilt.
        tile->setCheckable(true);
        tile->setChecked(selected);
        tile->setAccessibleName(spokenLabel(day, count, unit, af));
        // Three short lines: weekday, day number and count, where a count of 0 becomes a dot. As
        // this says little when read aloud, the accessible name above carries the full sentence.
        tile->setText(QStringLiteral("%1\n%2\n%3")
                          .arg(scheduleDateLocale(af).toString(day, QStringLiteral("ddd")))
                          .arg(day.day())
                          .arg(count > 0 ? QString::number(count) : QStringLiteral("·")));
        // Fill marks the selected day and border marks today, independently, so today can be
        // selected and show both. In the eight-digit colours the first pair is alpha: 1A is 26 of
        // 255, about a tenth white.
        const QString fill = selected ? kScheduleLilac.name() : QStringLiteral("#1AFFFFFF");
        const QString border =
            day == todayDate ? kScheduleGold.name() : QStringLiteral("#33FFFFFF");
        tile->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; border: 2px solid %2; border-radius: 14px;"
                " color: %3; padding: 8px; }")
                .arg(fill, border,
                     // Dark ink on the lilac of the selected day.
                     selected    ? QColor::fromRgba(arcade::space::kInk).name()
                     : count > 0 ? kScheduleGold.name()
                                 : kScheduleMuted.name()));
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Each tile remembers whether it was selected when built. Clicking the selected day sends
        // an empty date and clears the choice; clicking another day sends that day.
        connect(tile, &QPushButton::clicked, this, [onSelect, day, selected] {
            if (!onSelect)
                return;
            if (selected)
                onSelect(std::nullopt);
            else
                onSelect(day);
        });
        // The same stretch for each tile, together with the expanding policy, shares the row's
        // width evenly.
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);
}

// State wins over place, so a cancelled home lesson reads "Cancelled", not "At home". The target
// is compared without regard to case, and any value other than "home", an empty one included,
// falls through to the centre. The English result also serves as the lookup text for
// scheduleText().
QString ParentCentreLessonCard::statusTag(const ParentCentreLesson& lesson) {
    if (lesson.cancelled())
        return QStringLiteral("Cancelled");
    if (lesson.completed())
        return QStringLiteral("Completed");
    if (lesson.target.toLower() == QLatin1String("home"))
        return QStringLiteral("At home");
    return QStringLiteral("At your centre");
}

// Rows without content are left out instead of being shown empty. The one now value decides both
// the today tag and whether an answer is still possible, so the two cannot disagree.
ParentCentreLessonCard::ParentCentreLessonCard(ParentCentreLesson lesson, QDateTime now, bool busy,
                                               OnRespond onRespond, QList<QWidget*> actions,
                                               QWidget* parent)
    : SpacePanel(20, std::nullopt, std::nullopt, parent) {
    setObjectName(QStringLiteral("ParentCentreLessonCard"));
    const bool af = scheduleAfrikaans(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);

    auto* tags = new QHBoxLayout;
    const QString tag = scheduleText(statusTag(lesson), af);
    tags->addWidget(scheduleLabel(tag, QStringLiteral("statusTag"),
                                  lesson.cancelled() ? kScheduleOrange : kScheduleMuted, 12, true,
                                  this));
    if (lesson.day == now.date())
        tags->addWidget(scheduleLabel(scheduleText(QStringLiteral("TODAY"), af),
                                      QStringLiteral("todayTag"), kScheduleGold, 12, true, this));
    tags->addStretch();
    column->addLayout(tags);

    column->addWidget(
        scheduleLabel(scheduleDateLocale(af).toString(lesson.day, QStringLiteral("dddd, d MMMM")),
                      QStringLiteral("lessonDate"), Qt::white, 14, false, this));
    column->addWidget(scheduleLabel(QStringLiteral("🕒 ") + lesson.displayTime(),
                                    QStringLiteral("lessonTime"), kScheduleGold, 22, true, this));
    if (!lesson.classSessionName.isEmpty())
        column->addWidget(scheduleLabel(lesson.classSessionName, QStringLiteral("className"),
                                        Qt::white, 15, true, this));
    if (!lesson.teachingSpaceName.isEmpty())
        column->addWidget(
            scheduleLabel(scheduleText(QStringLiteral("Room · "), af) + lesson.teachingSpaceName,
                          QStringLiteral("roomName"), kScheduleMuted, 14, false, this));
    // The test is on the translated text, so a lesson without a response label adds no row. Green
    // is kept for "attending"; other answers use gold.
    const QString response = scheduleText(lesson.responseLabel(), af);
    if (!response.isEmpty())
        column->addWidget(scheduleLabel(
            response, QStringLiteral("responseLabel"),
            lesson.selection() == QLatin1String("attending") ? kScheduleGreen : kScheduleGold, 14,
            true, this));

    // Both conditions matter: a card without a callback is read-only, even for a lesson that could
    // be answered. Since the callback is known to be set here, the click handlers below call it
    // without testing again.
    if (onRespond && lesson.canRespond(now)) {
        const QString standing = lesson.selection();
        column->addWidget(scheduleLabel(
            scheduleText(QStringLiteral("Let your centre know your plans for this lesson."), af),
            QStringLiteral("respondPrompt"), Qt::white, 14, false, this));
        auto* buttons = new QHBoxLayout;
        auto* attending = new QPushButton(
            QStringLiteral("✔ ") + scheduleText(QStringLiteral("Attending"), af), this);
        attending->setObjectName(QStringLiteral("attendingButton"));
        // The standing answer is disabled, so only a change can be sent: with "do_at_home"
        // standing, just Attending can be pressed. While busy, both buttons are off.
        attending->setEnabled(!busy && standing != QLatin1String("attending"));
        attending->setStyleSheet(
            standing == QLatin1String("attending")
                ? QStringLiteral("background: %1; color: white;").arg(kScheduleGreen.name())
                : QStringLiteral("background: %1; color: #211B40;").arg(kScheduleGold.name()));
        // The word sent is the same one selection() is compared with above. Changing it in one
        // place only would leave the chosen button unmarked.
        connect(attending, &QPushButton::clicked, this,
                [onRespond] { onRespond(QStringLiteral("attending")); });
        auto* home = new QPushButton(
            QStringLiteral("⌂ ") + scheduleText(QStringLiteral("Request home lesson"), af), this);
        home->setObjectName(QStringLiteral("homeLessonButton"));
        home->setEnabled(!busy && standing != QLatin1String("do_at_home"));
        home->setStyleSheet(
            standing == QLatin1String("do_at_home")
                ? QStringLiteral("background: %1; color: white;").arg(kScheduleDeepOrange.name())
                : QStringLiteral("background: transparent; color: white;"
                                 " border: 1px solid %1;")
                      .arg(kScheduleMuted.name()));
        connect(home, &QPushButton::clicked, this,
                [onRespond] { onRespond(QStringLiteral("do_at_home")); });
        buttons->addWidget(attending);
        buttons->addWidget(home);
        buttons->addStretch();
        column->addLayout(buttons);
        column->addWidget(scheduleLabel(
            scheduleText(QStringLiteral("A request lets your centre arrange the home lesson."), af),
            QStringLiteral("respondNote"), kScheduleMuted, 12, false, this));
    }

    if (!actions.isEmpty()) {
        auto* row = new QHBoxLayout;
        for (QWidget* action : actions) {
            // Reparenting makes the card the owner, so the action widgets are deleted with it. The
            // pointers must be non-null and must not be deleted elsewhere without leaving the
            // card.
            action->setParent(this);
            row->addWidget(action);
        }
        row->addStretch();
        column->addLayout(row);
    }

    if (busy) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("busyProgress"));
        // A range from 0 to 0 makes Qt draw a moving bar without a percentage, as the length of
        // the wait is unknown.
        progress->setRange(0, 0);
        progress->setMaximumHeight(3);
        progress->setTextVisible(false);
        column->addWidget(progress);
    }
}

} // namespace tessaly::centre_schedule
