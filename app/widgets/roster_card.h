#pragma once

#include "app/features/affiliated/timetable_models.h"
#include "app/roster/roster_entry.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QScrollArea;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::widgets {

enum class RosterViewMode { day, session };
QString rosterViewModeText(RosterViewMode mode);

// What a learner pill carries while it is dragged: our own MIME type, {"slug", "from"} as JSON.
struct RosterDragPayload {
    QString slug;
    int from = -1;
};
inline const QString kRosterDragMime = QStringLiteral("application/x-tessaly-roster-learner");
QMimeData* rosterDragData(const QString& slug, int from);
// None for a payload that is not ours or not a JSON object; "from" is -1 unless it is an
// integer or a text that reads as one.
std::optional<RosterDragPayload> readRosterDrag(const QMimeData* data);
// Starts the drag of a learner pill (blocks until the drop, as QDrag does).
Qt::DropAction startRosterDrag(QWidget* pill, const QString& slug, int from);

// One row of the day view: a slot (with its index) or a special session.
struct RosterDisplayRow {
    std::optional<int> slotIndex;
    QDateTime start;
    qint64 durationMinutes = 0;
    std::optional<affiliated::TimetableSpecialSession> special;
};

std::optional<QDateTime> specialSessionStart(const QString& startTime, const QDate& baseDay);
QList<RosterDisplayRow>
buildDisplayRows(const QList<QDateTime>& starts, const std::function<qint64(int)>& slotMinutes,
                 const QList<affiliated::TimetableSpecialSession>& specials);
QString primaryDayLabel(const QString& dayLabel);
QString formatSessionLanguage(const QString& text);
QString formatSessionLevel(const QString& text);
// The first slot, the session slots are those with learners or a linked session (every slot
// when none has either); the shown one is the focus when it is one of them, else the first.
QList<int>
sessionSlotIndices(int slotCount, const QHash<int, QList<roster::RosterEntry>>& students,
                   const std::function<std::optional<contract::ClassSession>(int)>& sessionForSlot);
bool preferFastScrollEffects(bool lowPower, RosterViewMode view, int rowCount);
// True when a slot tile offers to take the dragged learner.
bool slotOffersDrop(const RosterDragPayload& payload, int slotIndex, int placed);

struct RosterCardInputs {
    QList<QDateTime> slotTimes; // the start of each slot of the day shown
    std::function<qint64(int)> slotMinutes;
    QList<affiliated::TimetableSpecialSession> specialSessions;
    QColor accentColour = QColor::fromRgba(0xFF673AB7);
    int slotCapacity = 10;
    int currentSlotIndex = -1;
    QHash<int, QList<roster::RosterEntry>> studentsBySlot;
    bool isLoading = false;
    QString dayLabel;
    bool isToday = false;
    std::function<QWidget*(const roster::RosterEntry& learner, int slotIndex)> buildStudentPill;
    bool selectionMode = false;
    int selectedCount = 0;
    std::function<void()> onPickDay, onToday, onPreviousDay, onNextDay;
    bool hasLinkedSpace = false;
    QColor spaceColour = QColor::fromRgba(0xFF673AB7);
    std::function<void()> onOpenSpaceLink;
    RosterViewMode viewMode = RosterViewMode::day;
    std::function<void(RosterViewMode)> onViewModeChanged;
    int sessionFocus = 0;
    std::function<void()> onPreviousSession, onNextSession, onFocusNow;
    std::function<QCoro::Task<void>(int)> onAddToSlot;
    std::function<QCoro::Task<void>(int)> onOpenSlotSession;
    std::function<void(const QString& slug, int from, int to)> onMoveStudent;
    std::function<void(const QString& slug, int from)> onRemoveStudent;
    std::function<void(int from, const QString&slug)> onCatchUpDrop, onHomeDrop;
    std::function<void()> onCatchUpSelected, onHomeSelected, onRemoveSelected;
    std::function<QColor(const QString&)> toneFromKey;
    std::function<std::optional<contract::ClassSession>(int)> sessionForSlot;
    QWidget* headerControls = nullptr;
    QWidget* headerCaption = nullptr;
    // The simplified look of the low-power UI.
    bool lowPower = false;
    // Where the day's slot list stands scrolled, kept by the dashboard across builds.
    int slotListScroll = 0;
    std::function<void(int)> onSlotListScrolled;
    // The card's own words in the user's language: given the English text (a format's text
    // before its arguments), the text to show. Absent, the card speaks English.
    std::function<QString(const QString&)> copy;
};

// A round bin that takes every learner dropped on it.
class RoundDropTarget : public QWidget {
    Q_OBJECT
public:
    RoundDropTarget(QString label, QString imageAssetPath, QColor color,
                    std::function<void(const RosterDragPayload&)> onAccept, bool lowPower,
                    QWidget* parent = nullptr);
    bool hovered() const { return hovered_; }
    // The name drawn under the bin.
    const QString& label() const { return label_; }
    // 0 at rest, 1 while something is dragged over it.
    double growth() const { return growth_; }
    void acceptDrop(const QMimeData* data);
    QSize sizeHint() const override { return {150, 168}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHovered(bool hovered);

    QString label_;
    QImage image_;
    QColor color_;
    std::function<void(const RosterDragPayload&)> onAccept_;
    bool lowPower_;
    bool hovered_ = false;
    double growth_ = 0;
    QVariantAnimation* animation_;
};

// The centre dashboard's view of one roster day. It keeps no state: every action goes back
// through the callbacks and the dashboard builds it again.
class RosterCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSlotFull = QStringLiteral("This slot is full.");
    explicit RosterCard(RosterCardInputs inputs, QWidget* parent = nullptr);

    const RosterCardInputs& inputs() const { return in_; }
    bool compact() const { return compact_; }
    QString notice() const;
    // The slot tile of the day view, or null: a row is built once it nears the visible area.
    QWidget* slotTile(int index) const;
    RoundDropTarget* bin(const QString& label) const;
    // Slot index of each day-view tile, and null for a special session card, in order.
    QList<std::optional<int>> dayRows() const;
    void showNotice(const QString& text);
    // A drop on a slot tile, as the tile gets it.
    void dropOnSlot(int index, const QMimeData* data);
    // The clock moved the current slot (-1 for none): the day view marks the two tiles
    // concerned in place. False when that is not enough (the session shown is one of them):
    // the card has to be built again.
    bool moveCurrentSlot(int index);
    // A dragged learner held near the day list's top or bottom edge scrolls the list until it
    // leaves the edge, is dropped, or the drag ends.
    void dragHeldOverList();
    void stopDragScroll();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Built before it was placed under a look's scope: built again in the scope's look.
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // The English text in the user's language (the inputs' copy).
    QString say(const QString& english) const;
    // The header block's least height: all of it, up to two thirds of the card.
    void fitTopArea();
    QWidget* buildHeader();
    QWidget* buildBins();
    QWidget* buildDayView();
    QWidget* buildSessionView();
    QWidget* buildSlotTile(int index);
    QWidget* buildSpecialCard(const RosterDisplayRow& row);
    QWidget* buildSessionTag(const contract::ClassSession& session);
    QString rangeLabel(int index, const QString& separator) const;
    QColor slotColour(int index) const;
    void awaitCallback(const std::function<QCoro::Task<void>(int)>& callback, int index,
                       const QString& what);

    RosterCardInputs in_;
    bool compact_ = false;
    std::optional<shared::DashboardViewMode> builtMode_;
    QWidget* content_ = nullptr;
    QVBoxLayout* root_ = nullptr;
    ui::SnackBarHost* notices_ = nullptr;
    QHash<int, QWidget*> tiles_;
    QHash<QString, RoundDropTarget*> bins_;
    QList<std::optional<int>> rows_;
    QPointer<QScrollArea> topArea_;
    int dragScrollStep() const;
    QPointer<QScrollArea> dayScroll_;
    QTimer* dragScrollTimer_ = nullptr;
};

} // namespace tessaly::widgets
