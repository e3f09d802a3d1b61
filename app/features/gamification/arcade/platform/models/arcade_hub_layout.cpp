/*
 * Holds the decisions about what the arcade shows: which presentation to open, which page comes
 * first, what the menu and the two navigation bars contain, and how titles and colours are picked.
 * The functions keep no state beyond constant tables, so their answers follow from the arguments
 * and the catalogues they look things up in. Several of them agree only by position: a bar's page
 * list, its selected index and its labels must be changed together.
 */
#include "app/features/gamification/arcade/platform/models/arcade_hub_layout.h"

#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"

namespace tessaly::arcade {

// The page's numeric value picks the name, so the table must follow the order of the enum; a page
// added there needs its name at the same position here.
QString arcadeEnumText(ArcadePlatformPage page) {
    static const char* const names[] = {
        "home",  "play",  "skillPacks", "readyForSchool", "adventures", "assess",
        "store", "stats", "skills",     "achievements",   "razur",      "support"};
    return QStringLiteral("ArcadePlatformPage.") + QString::fromLatin1(names[int(page)]);
}

// The first matching rule wins, so the order is the priority. Practice beats everything, and a kid
// library with a pack or check opens that content even when a family mission choice is set.
// Without a kid library, packOrCheck has no effect.
ArcadePresentation chooseArcadePresentation(const ArcadePresentationInputs& in) {
    if (in.practice)
        return in.kidLibrary ? ArcadePresentation::openingActivity
                             : ArcadePresentation::assignedPractice;
    if (in.kidLibrary && in.packOrCheck)
        return ArcadePresentation::openingContent;
    if (in.familyMissionChoice)
        return ArcadePresentation::missionChoice;
    if (in.kidLibrary || in.studentLibrary || in.libraryOnly)
        return ArcadePresentation::library;
    return ArcadePresentation::fullHub;
}

ArcadePlatformPage arcadeInitialPage(const std::optional<QString>& tab, bool kidLibrary) {
    // A missing tab is treated like an empty one and, like an unknown name, ends at home.
    const QString t = tab.value_or(QString());
    // The only tab whose page depends on the kind of library.
    if (t == u"games")
        return kidLibrary ? ArcadePlatformPage::play : ArcadePlatformPage::home;
    if (t == u"packs")
        return ArcadePlatformPage::skillPacks;
    if (t == u"checks")
        return ArcadePlatformPage::assess;
    if (t == u"stats")
        return ArcadePlatformPage::stats;
    if (t == u"store")
        return ArcadePlatformPage::store;
    return ArcadePlatformPage::home;
}

QList<QPair<QString, ArcadePlatformPage>> arcadeMenuEntries(bool restricted) {
    QList<QPair<QString, ArcadePlatformPage>> entries{
        {QStringLiteral("Ready for School"), ArcadePlatformPage::readyForSchool},
        {QStringLiteral("Adventures"), ArcadePlatformPage::adventures},
        {QStringLiteral("My Skills"), ArcadePlatformPage::skills},
        {QStringLiteral("Achievements"), ArcadePlatformPage::achievements},
        {QStringLiteral("My Razur"), ArcadePlatformPage::razur},
    };
    // Appended last, so the positions of the other entries are the same with and without it.
    if (!restricted)
        entries.append({QStringLiteral("For parents"), ArcadePlatformPage::support});
    return entries;
}

const QList<ArcadePlatformPage>& arcadeHubNavigationPages() {
    static const QList<ArcadePlatformPage> pages{
        ArcadePlatformPage::home, ArcadePlatformPage::play, ArcadePlatformPage::skillPacks,
        ArcadePlatformPage::assess, ArcadePlatformPage::stats};
    return pages;
}

// The numbers are positions in arcadeHubNavigationPages. Pages without a tab of their own select a
// related one: readyForSchool gives 2 like skillPacks, and skills and achievements give 4 like
// stats. The rest, such as store and razur, fall back to home at 0.
int arcadeHubNavigationIndex(ArcadePlatformPage page) {
    switch (page) {
    case ArcadePlatformPage::play:
        return 1;
    case ArcadePlatformPage::skillPacks:
    case ArcadePlatformPage::readyForSchool:
        return 2;
    case ArcadePlatformPage::assess:
        return 3;
    case ArcadePlatformPage::stats:
    case ArcadePlatformPage::skills:
    case ArcadePlatformPage::achievements:
        return 4;
    default:
        return 0;
    }
}

const QList<ArcadePlatformPage>& arcadeStudentNavigationPages() {
    static const QList<ArcadePlatformPage> pages{
        ArcadePlatformPage::play, ArcadePlatformPage::skillPacks, ArcadePlatformPage::assess,
        ArcadePlatformPage::stats, ArcadePlatformPage::store};
    return pages;
}

// Looks the position up in the list, so reordering the list needs no change here. A page outside
// the bar, such as skills, selects the first tab, play.
int arcadeStudentNavigationIndex(ArcadePlatformPage page) {
    const qsizetype at = arcadeStudentNavigationPages().indexOf(page);
    return at < 0 ? 0 : int(at);
}

// Labels must stay in the order of arcadeStudentNavigationPages, since they are matched to it only
// by position.
QStringList arcadeStudentNavigationLabels(const ArcadeV3Copy& copy) {
    const bool af = copy.afrikaans();
    return {copy.text(QStringLiteral("play")),
            af ? QStringLiteral("Vaardigheidspakke") : QStringLiteral("Skill Packs"),
            copy.text(QStringLiteral("checks")), copy.text(QStringLiteral("progress")),
            af ? QStringLiteral("Winkel") : QStringLiteral("Shop")};
}

QString arcadeLibraryTitle(ArcadePlatformPage page, bool studentLibrary, const ArcadeV3Copy& copy) {
    switch (page) {
    case ArcadePlatformPage::skillPacks:
        return copy.page(QStringLiteral("library.skillPacks"));
    case ArcadePlatformPage::assess:
        return copy.page(QStringLiteral("library.checks"));
    case ArcadePlatformPage::store:
        return copy.page(QStringLiteral("library.store"));
    case ArcadePlatformPage::razur:
        return copy.page(QStringLiteral("page.razur"));
    case ArcadePlatformPage::stats:
        return copy.page(QStringLiteral("library.stats"));
    default:
        // The kind of library matters only for pages without a title of their own above.
        return copy.page(studentLibrary ? QStringLiteral("library.arcade")
                                        : QStringLiteral("library.play"));
    }
}

QString arcadeOpeningContentTitle(const std::optional<QString>& packId,
                                  const std::optional<QString>& checkId, const ArcadeV3Copy& copy) {
    // A pack comes before a check, but an unknown pack id does not end the search: the check id is
    // tried next.
    if (packId)
        if (const SkillPackDefinition* pack = skillPackById(*packId))
            return copy.pack(*pack);
    if (checkId) {
        // The id may name either a check or a single game, and a check wins if both match. Its
        // title is returned as stored, while pack and game names go through copy.
        if (const ArcadeAssessmentDefinition* check = ArcadeAssessmentRepository::byId(*checkId))
            return check->title;
        if (const ArcadeGameDefinition* game = ArcadeGameRepository::byId(*checkId))
            return copy.game(*game);
    }
    return QStringLiteral("Your adventure");
}

quint32 arcadeCategoryColour(ArcadeCategory category) {
    static const quint32 colours[] = {0xFF8BE5C5, 0xFFFFD175, 0xFFD3B3FF, 0xFF91D2FF, 0xFFFFAD9C};
    // The remainder reuses the colours once categories outnumber them: position 5 gets the first
    // colour again.
    return colours[arcadeCategories().indexOf(category) % 5];
}

} // namespace tessaly::arcade
