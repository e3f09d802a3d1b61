#pragma once

#include "app/features/student_dashboard/state/student_dashboard_state.h"
#include "app/screens/student_dashboard/student_dashboard_lists.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace tessaly::screens {

class StudentDashboard;

// One choice of a station's list: the value it stands for and what it shows.
struct StationChoice {
    QString value;
    QString label;
    bool operator==(const StationChoice&) const = default;
};
struct StationChoices {
    QList<StationChoice> items;
    std::optional<QString> shown; // the value shown as chosen; none for an empty list
};

// "English" and "Afrikaans"; shown: the selected language's canonical form, else "English".
StationChoices languageChoices(const QString& selectedLanguage);
// The story keys in map order (unique), each shown as its "DISPLAY", else "LABEL", else the key.
StationChoices storyChoices(const StoryFileMap& stories, const std::optional<QString>& effective);
// The perceptual spelling lists of a category ("numbers": N…, else L…) and group (the second
// character), unique, in list order.
QStringList perceptSpellingChoices(const QStringList& lists, const QString& category,
                                   const QString& group);
// The sight-word lists sorted in plain text order and unique.
QStringList sightWordChoices(const QStringList& lists);
// The value shown as chosen among unique names: the one whose key equals the state's, else the
// first, else none.
std::optional<QString> shownOf(const QStringList& items, const std::optional<QString>& value);

// The settings of the dashboard's eight stations. Each body is built the first time its station
// opens; `sync` brings every built body in line with the dashboard state without rebuilding it.
class StudentDashboardStations : public QObject {
    Q_OBJECT
public:
    enum class Station {
        eyes,
        story,
        spelling,
        perceptReading,
        perceptSpelling,
        sight,
        hangman,
        ticket
    };

    explicit StudentDashboardStations(StudentDashboard& dashboard);
    ~StudentDashboardStations() override;

    // The station's settings (its quick runs go below them); owned by the caller.
    QWidget* buildBody(Station station);
    void sync();

private:
    struct Story;
    struct Spelling;
    struct PerceptReading;
    struct PerceptSpelling;
    struct Sight;
    struct Hangman;
    struct Ticket;

    QString text(const char* key) const;
    QWidget* buildStory();
    QWidget* buildSpelling();
    QWidget* buildPerceptReading();
    QWidget* buildPerceptSpelling();
    QWidget* buildSight();
    QWidget* buildHangman();
    QWidget* buildTicket();
    void syncStory();
    void syncPerceptReading();
    void syncPerceptSpelling();
    void syncSight();
    void syncHangman();
    void syncTicket();
    // Runs after this frame, while the dashboard is shown and no guide runs.
    void afterFrame(std::function<void()> step);

    StudentDashboard& dashboard_;
    std::unique_ptr<Story> story_;
    std::unique_ptr<Spelling> spelling_;
    std::unique_ptr<PerceptReading> perceptReading_;
    std::unique_ptr<PerceptSpelling> perceptSpelling_;
    std::unique_ptr<Sight> sight_;
    std::unique_ptr<Hangman> hangman_;
    std::unique_ptr<Ticket> ticket_;
};

} // namespace tessaly::screens
