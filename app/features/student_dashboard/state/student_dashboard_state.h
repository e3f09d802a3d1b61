#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::student_dashboard {

// A value that is still loading, has arrived or failed (the failure as its log text).
template <class T> struct AsyncValue {
    enum class Kind { loading, data, error };
    Kind kind = Kind::loading;
    T value{};
    QString error;

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T v) {
        AsyncValue a;
        a.kind = Kind::data;
        a.value = std::move(v);
        return a;
    }
    static AsyncValue failed(QString why) {
        AsyncValue a;
        a.kind = Kind::error;
        a.error = std::move(why);
        return a;
    }
    bool isLoading() const { return kind == Kind::loading; }
    bool hasData() const { return kind == Kind::data; }
    bool hasError() const { return kind == Kind::error; }
};

using ResultRows = QList<QVariantMap>;

// What the statistics panel condenses the newest results into; two inputs are equal when every
// field is (a NaN accuracy is never equal).
struct AdjustmentsInput {
    double comprehensionAccuracy = 0;
    double perceptSpellingAccuracy = 0;
    double spellingAccuracy = 0;
    bool perceptReadingByWpm = false;
    QString signature;

    bool operator==(const AdjustmentsInput& other) const {
        return comprehensionAccuracy == other.comprehensionAccuracy &&
               perceptSpellingAccuracy == other.perceptSpellingAccuracy &&
               spellingAccuracy == other.spellingAccuracy &&
               perceptReadingByWpm == other.perceptReadingByWpm && signature == other.signature;
    }
};
size_t qHash(const AdjustmentsInput& input, size_t seed = 0);

// The learner's lesson programme as the dashboard shows and edits it: an immutable value that
// the controller replaces as a whole.
struct StudentDashboardState {
    QVariantMap student;
    QString selectedLanguage = QStringLiteral("English");
    QString selectedLevel = QStringLiteral("1");
    std::optional<QString> selectedStory;
    std::optional<QString> selectedStoryLabel;
    std::optional<QString> selectedTxt;
    std::optional<QString> selectedSpl;
    std::optional<QString> selectedBgp;
    std::optional<QString> selectedPerceptReadingStory;
    std::optional<QString> selectedPerceptSpellingStory;
    std::optional<QString> selectedPerceptSpellingAdvStory;
    QString perceptCategory = QStringLiteral("letters");
    QString perceptGroup = QStringLiteral("1");
    QString selectedHangmanLevel = QStringLiteral("Primary School");
    QString selectedTicketMode = QStringLiteral("words");
    QString selectedTicketGroup = QStringLiteral("1");
    double ticketSpeedMs = 2000;
    int selectedReadingWpm = 0;
    int selectedPerceptWpm = 0;
    QString readingModeCode = QStringLiteral("full");
    QString readingModeLabel = QStringLiteral("Full");
    int spellingFlashSpeedMs = 2000;
    double perceptSpellingMs = 250;
    int advSpellingFlashSpeedMs = 50;
    bool isSaving = false;
    AsyncValue<ResultRows> results;
    bool testMode = false;
    std::optional<AdjustmentsInput> adjustmentsInput;
    AsyncValue<QVariantMap> adjustments;
    QMap<QString, QString> centreStoryLabels;
    QString settingsSource = QStringLiteral("none");
    std::optional<QString> settingsFirestorePath;
    bool localSettingsAvailable = false;
    bool firestoreSettingsAvailable = false;
    bool gatewaySettingsAvailable = false;
    std::optional<QString> settingsCloudFailureReason;

    // Never fails on missing or odd values; the row is copied.
    static StudentDashboardState fromStudent(const QVariantMap& row);

    // Each field given replaces the current one; an absent one keeps it. The failure reason is
    // emptied with clearSettingsCloudFailureReason, whatever reason comes with it.
    struct Changes {
        std::optional<QVariantMap> student;
        std::optional<QString> selectedLanguage, selectedLevel, selectedStory, selectedStoryLabel,
            selectedTxt, selectedSpl, selectedBgp, selectedPerceptReadingStory,
            selectedPerceptSpellingStory, selectedPerceptSpellingAdvStory, perceptCategory,
            perceptGroup, selectedHangmanLevel, selectedTicketMode, selectedTicketGroup;
        std::optional<double> ticketSpeedMs;
        std::optional<int> selectedReadingWpm, selectedPerceptWpm;
        std::optional<QString> readingModeCode, readingModeLabel;
        std::optional<int> spellingFlashSpeedMs;
        std::optional<double> perceptSpellingMs;
        std::optional<int> advSpellingFlashSpeedMs;
        std::optional<bool> isSaving;
        std::optional<AsyncValue<ResultRows>> results;
        std::optional<AdjustmentsInput> adjustmentsInput;
        std::optional<AsyncValue<QVariantMap>> adjustments;
        std::optional<QMap<QString, QString>> centreStoryLabels;
        std::optional<QString> settingsSource, settingsFirestorePath;
        std::optional<bool> localSettingsAvailable, firestoreSettingsAvailable,
            gatewaySettingsAvailable;
        std::optional<QString> settingsCloudFailureReason;
        bool clearSettingsCloudFailureReason = false;
    };
    StudentDashboardState copyWith(const Changes& changes) const;
};

// The rules that turn stored column values into what the dashboard offers.
namespace dashboard_rules {
// The value as text; none for a missing or null value.
std::optional<QString> textOf(const QVariant& value);
// "Afrikaans" for af, afrikaans or anything starting with afr; else "English".
QString normalizeLanguage(const QString& language);
// The learner's school grade as a level above 0, else "1".
QString gradeAsLevel(const QVariantMap& student);
// ML51, ML52 or ML53 (trimmed, any case); else ML51.
QString normalizePerceptReadingStory(const QVariant& value);
// "word", "line" or "full" by the lower-cased (untrimmed) start.
QString normalizeReadingMode(const QString& method);
QString normalizeTicketMode(const std::optional<QString>& mode);
// The first run of digits clamped to 1..6; "1" without a digit.
QString normalizeTicketGroup(const std::optional<QString>& group);
double normalizeTicketSpeed(const QVariant& value);
QString derivePerceptCategory(const std::optional<QString>& file);
QString derivePerceptGroup(const std::optional<QString>& file);
// "Word-for-word", "Line-by-line" or "Full", and back.
QString displayFromCode(const QString& code);
QString codeFromDisplay(const QString& label);
// A whole number of any value (reals rounded half away from zero); none when nothing parses.
std::optional<qint64> toInt(const QVariant& value);
} // namespace dashboard_rules

} // namespace tessaly::student_dashboard
