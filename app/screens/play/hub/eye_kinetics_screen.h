#pragma once

#include "app/core/owned_task.h"
#include "app/data/oog_kinetika_generator.h"
#include "app/features/play/hub/zave_dovudu_state.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QStackedLayout;

namespace tessaly {
class Preferences;
}

namespace tessaly::play {

// The eyes section of a lesson: one week of the eye-kinetics year programme as a table (or
// cards on narrow windows), a week picker kept for the device, and "Complete a round", which
// writes the section's result row, settles the section with the opener and closes with true.
// The back arrow closes it with no result.
class EyeKineticsScreen : public QWidget {
    Q_OBJECT
public:
    using ResultWriter = std::function<QCoro::Task<void>(QStringList types, QVariantMap row)>;
    using ProgrammeLoader = std::function<QCoro::Task<data::OogKinetikaGenerator>()>;
    struct Deps {
        std::shared_ptr<Preferences> preferences;
        ResultWriter writeResult;
        ProgrammeLoader loadProgramme;
        std::function<QDateTime()> now; // local time
    };
    static inline const QString kWeekKey = QStringLiteral("eye_kinetics_selected_week");
    static inline const QString kDateKey = QStringLiteral("eye_kinetics_selected_date");

    // `arguments` is the route's map, read once; `onCompleted` settles the section.
    EyeKineticsScreen(Deps deps, QVariantMap arguments,
                      std::optional<SectionCompletion> onCompleted, QWidget* parent = nullptr);

    // The ISO 8601 week of a date (1..53).
    static int isoWeekNumber(const QDate& date);
    // The Monday of a programme week in the year of `today`, at local midnight.
    static QDateTime alignDateToWeek(int week, const QDate& today);

    bool loading() const { return loading_; }
    bool completing() const { return completing_; }
    bool switchingWeek() const { return switching_; }
    std::optional<QString> errorText() const { return error_; }
    int week() const { return week_; }
    const QDateTime& selectedDate() const { return selectedDate_; }
    const std::optional<data::OogKinetikaWeekView>& plan() const { return plan_; }
    QString studentSlug() const { return slug_; }
    QPushButton* completeButton() const { return complete_; }
    QComboBox* weekPicker() const { return weekPicker_; }
    // The body shown now: "loading", "error", "table" or "cards".
    QString bodyKind() const;

    async::OwnedTask loadInitial();
    async::OwnedTask setWeek(int week);
    async::OwnedTask completeRound();
    void showInfoSheet();
    // Back to the lesson without a result; not while a round is being settled.
    void leave();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildBody();
    QWidget* buildHeroCard();
    QWidget* buildExercisesSection(const QList<data::OogKinetikaRow>& rows);
    void showNotice(const QString& text);
    QCoro::Task<data::OogKinetikaGenerator> generator();

    Deps deps_;
    std::optional<SectionCompletion> onCompleted_;
    QString slug_;
    std::optional<QString> story_;
    QString storyLabel_;
    QString sessionId_;
    bool loading_ = true;
    bool completing_ = false;
    bool switching_ = false;
    std::optional<QString> error_;
    QDateTime selectedDate_;
    int week_ = 1;
    std::optional<data::OogKinetikaGenerator> generator_;
    std::optional<data::OogKinetikaWeekView> plan_;
    bool wide_ = false;
    QStackedLayout* bodyStack_ = nullptr;
    QWidget* body_ = nullptr;
    QPushButton* complete_ = nullptr;
    QComboBox* weekPicker_ = nullptr;
};

} // namespace tessaly::play
