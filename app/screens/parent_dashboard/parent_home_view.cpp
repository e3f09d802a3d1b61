/*
 * Translates the dashboard's state into the input of the family home: child cards, attention
 * items, the learning world and the account page. The free functions hold the rules for names,
 * keys, colours and notices and depend on their arguments alone; ParentHomeView applies them to
 * one controller, context and set of actions. input() gathers it all through children(),
 * attention() and worlds(), and childWorld() serves both the child cards and the per-learner
 * actions of the world. Stored callbacks copy what they need and do not capture the view, which is
 * made for one build and is gone when they run.
 */
#include "app/screens/parent_dashboard/parent_home_view.h"

#include "app/features/family_presentation/home_lesson.h"
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/parent_dashboard/parent_dashboard_controller.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/ui/outside_text.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/theme.h"

namespace tessaly::parent {

namespace {

constexpr QRgb kWorldSky = 0xFF9BDCFF;
// The home's child cards hold the portrait in a 64 square; its badge reaches 2 beyond the circle.
constexpr double kHomePortraitSize = 62;

// A usable name: not blank and not just one of the context's ids.
bool homeViewNameUsable(const QString& name, const std::optional<ParentTenantContext>& context) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Passes over a name that merely repeats an id: with centreId "c-12", the name " c-12 " is
    // trimmed, found equal and refused. Without a context there are no ids to compare with, and a
    // name that is not blank is enough.
    return !context || (trimmed != context->tenantId && trimmed != context->centreId);
}

} // namespace

// Filled by position, so the order here must follow the fields of the struct. Without a
// configuration the struct's own defaults decide which modules show.
ParentWorldModules parentWorldModules(const std::optional<TenantConfig>& config) {
    if (!config)
        return {};
    return {config->modules.lessonsEnabled, config->modules.rosterEnabled,
            config->modules.evaluationsEnabled};
}

// The number stays outside the translated text, which is why one and many are two separate
// phrases: 1 gives "1 child connected", 3 gives "3 children connected". Zero or less gets the
// sentence without a number.
QString providerStatusLine(int linkedStudents, bool afrikaans) {
    if (linkedStudents <= 0)
        return parentHomeText(QStringLiteral("Connected · No learners linked yet"), afrikaans);
    return QString::number(linkedStudents) + QLatin1Char(' ') +
           parentHomeText(linkedStudents == 1 ? QStringLiteral("child connected")
                                              : QStringLiteral("children connected"),
                          afrikaans);
}

// Tries the centre row's name, then the context's centre name, then its tenant name, and takes the
// first usable one. With a blank row name, a centre name equal to the centre id and the tenant
// name "North", the result is "North". A missing row name enters as an empty string and is
// filtered like a blank one.
QString parentLearningWorldName(const std::optional<DashboardCentre>& franchise,
                                const std::optional<ParentTenantContext>& context, bool afrikaans) {
    QStringList candidates;
    if (franchise)
        candidates << franchise->name().value_or(QString());
    if (context)
        candidates << context->centreName << context->tenantName;
    for (const QString& name : candidates)
        if (homeViewNameUsable(name, context))
            return name.trimmed();
    return parentHomeText(QStringLiteral("Your learning provider"), afrikaans);
}

// Each half falls back separately, so the key has two parts in all cases: "t1:c2" with both ids,
// "t1:linked" without a centre, "current:linked" without a context. childWorld() appends the
// learner's slug as a third part.
QString parentLearningWorldKey(const std::optional<ParentTenantContext>& context) {
    const QString tenant =
        context && !context->tenantId.isEmpty() ? context->tenantId : QStringLiteral("current");
    const QString centre =
        context && !context->centreId.isEmpty() ? context->centreId : QStringLiteral("linked");
    return tenant + QLatin1Char(':') + centre;
}

family::LearningProviderIdentity
parentLearningProvider(const std::optional<ParentTenantContext>& context,
                       const std::optional<TenantConfig>& config, const QString& worldName) {
    QString tenantId = context ? context->tenantId : QString();
    if (tenantId.isEmpty() && config)
        tenantId = config->activeTenantId;
    // The configuration may belong to another tenant than the context. Only when the ids agree may
    // it lend its name and logo: context "t1" with configuration "t2" keeps the context's tenant
    // name and gets no logo. When the id was itself taken from the configuration just above, the
    // two agree by construction.
    const bool ownConfig = config && !tenantId.isEmpty() && config->activeTenantId == tenantId;
    QString providerName = context ? context->tenantName : QString();
    if (providerName.isEmpty() && ownConfig)
        providerName = config->name;
    const QString logo = ownConfig ? config->branding.logoUrl : QString();
    return family::LearningProviderIdentity(tenantId, providerName, worldName, logo);
}

QColor parentWorldAccent(const std::optional<TenantConfig>& config) {
    const QColor sky = QColor::fromRgba(kWorldSky);
    if (!config)
        return sky;
    const QColor primary = QColor::fromRgba(config->branding.primaryColor);
    const double a = 0.35;
    return QColor::fromRgbF(float(primary.redF() * a + sky.redF() * (1 - a)),
                            float(primary.greenF() * a + sky.greenF() * (1 - a)),
                            float(primary.blueF() * a + sky.blueF() * (1 - a)));
}

// An error outranks the saved-players hint, so at most one notice shows. With an error, `ready`
// decides between "your last details are still here" and "there is nothing to show yet"; nullopt
// means no notice at all.
std::optional<QString> parentHomeNotice(bool hasError, bool ready, bool showingSavedPlayers,
                                        bool afrikaans) {
    if (!hasError) {
        if (showingSavedPlayers)
            return ui::TessalyCopy(afrikaans ? QStringLiteral("af") : QStringLiteral("en"))
                .text(QStringLiteral("provider.savedPlayers"));
        return std::nullopt;
    }
    return parentHomeText(
        ready ? QStringLiteral("Couldn’t refresh. Showing your last loaded details.")
              : QStringLiteral("Couldn’t load your family. Please try again."),
        afrikaans);
}

// The dashboard is held by reference and has to outlive the view, while context and actions are
// moved in and belong to it.
ParentHomeView::ParentHomeView(ParentDashboardController& dashboard, ParentHomeContext context,
                               ParentHomeActions actions)
    : dashboard_(dashboard), context_(std::move(context)), actions_(std::move(actions)) {}

QString ParentHomeView::text(const QString& english) const {
    return parentHomeText(english, context_.afrikaans);
}

// Having no tenant context counts as not connected. This gates the learning world and the home's
// schedule entry.
bool ParentHomeView::connected() const {
    const auto& context = dashboard_.tenantContext();
    return context && context->connected();
}

QString ParentHomeView::learningWorldName() const {
    return parentLearningWorldName(dashboard_.franchise(), dashboard_.tenantContext(),
                                   context_.afrikaans);
}

// A missing guardian row and a row without a name both arrive as nullopt; parentGreetingName then
// chooses between that and the context's display name.
QString ParentHomeView::greetingName() const {
    std::optional<QString> guardian;
    if (const auto& row = dashboard_.parentRow())
        guardian = row->name();
    const auto& context = dashboard_.tenantContext();
    return parentGreetingName(guardian, context ? context->parentDisplayName : std::nullopt);
}

// The module switch is tested before the dashboard is asked, so a tenant with lessons turned off
// gets no card even if tasks are loaded.
std::optional<family::HomeLessonCardInput> ParentHomeView::lessonCard(const FamilyChild& student) {
    if (!parentWorldModules(context_.tenantConfig).lessons)
        return std::nullopt;
    std::optional<family::HomeLessonCardInput> card = dashboard_.homeLessonCard(student);
    // A learner without a home lesson shows no card.
    if (!card)
        return std::nullopt;
    card->showingSaved = dashboard_.homeTasksFromCache();
    card->provider = parentLearningProvider(dashboard_.tenantContext(), context_.tenantConfig,
                                            learningWorldName());
    // Wrapped only when the action is set. A lambda around an empty std::function would itself
    // look callable and throw std::bad_function_call on the tap; left out, onPlay stays empty and
    // can be tested.
    if (actions_.launchStudentLesson) {
        const auto launch = actions_.launchStudentLesson;
        card->onPlay = [launch, student] { launch(student); };
    }
    return card;
}

// Builds one learner's page within the learning world. Names, links and icons are set along the
// way, but the status and the action titles stay blank until relabel runs at the end.
family::LearningWorld ParentHomeView::childWorld(const FamilyChild& student) {
    const QString slug = student.slug();
    const QString worldName = learningWorldName();
    // Kept as an optional beside the finished childName, because relabel must know whether the
    // name is real. A real name stays through a language switch, while the "Your child" fallback
    // has to be translated again.
    const std::optional<QString> givenName = student.name();
    const QString childName = givenName.value_or(text(QStringLiteral("Your child")));
    const ParentWorldModules modules = parentWorldModules(context_.tenantConfig);
    const family::LearningProviderIdentity provider =
        parentLearningProvider(dashboard_.tenantContext(), context_.tenantConfig, worldName);

    family::LearningWorld w;
    w.key = parentLearningWorldKey(dashboard_.tenantContext()) + QLatin1Char(':') + slug;
    w.name = worldName;
    w.playerName = childName;
    w.logoUrl = provider.logoUrl();
    if (context_.avatar) {
        const auto avatar = context_.avatar;
        w.avatar = [avatar, student] { return avatar(student, 52); };
    }
    w.provider = provider;
    w.needsAttention = dashboard_.providerNeedsAttention(slug);
    w.colour = parentWorldAccent(context_.tenantConfig);
    // Two forms of the same lesson: the card's data as of this build, and a factory for a view
    // that redraws itself, with a gap of 16 under it.
    if (modules.lessons) {
        w.lessonCard = lessonCard(student);
        if (context_.lessonCard) {
            const auto make = context_.lessonCard;
            w.lessonCardView = [make, student] { return make(student, 16); };
        }
    }
    // The report page is opened through a named route, so its arguments are plain values: the
    // slug, the name as worded in this build's language, and a flag limiting it to shared reports.
    if (modules.reports) {
        family::LearningWorldAction a;
        a.id = QStringLiteral("reports");
        a.icon = ui::glyphIcon(QStringLiteral("▤"), 22, w.colour);
        if (actions_.pushNamed) {
            const auto push = actions_.pushNamed;
            a.onOpen = [push, slug, childName] {
                push(QStringLiteral("/reportCard"), {{QStringLiteral("studentId"), slug},
                                                     {QStringLiteral("studentName"), childName},
                                                     {QStringLiteral("sharedOnly"), true}});
            };
        }
        w.actions.push_back(a);
    }
    if (modules.schedule) {
        family::LearningWorldAction a;
        a.id = QStringLiteral("schedule");
        a.icon = ui::glyphIcon(QStringLiteral("▦"), 22, w.colour);
        if (actions_.openStudentSchedule) {
            const auto open = actions_.openStudentSchedule;
            a.onOpen = [open, student] { open(student); };
        }
        w.actions.push_back(a);
    }
    // Invoices depend on no module switch, so this action is present for each connected learner
    // whatever the configuration says.
    family::LearningWorldAction invoices;
    invoices.id = QStringLiteral("invoices");
    invoices.icon = ui::glyphIcon(QStringLiteral("🧾"), 22, w.colour);
    if (actions_.openStudentInvoices) {
        const auto open = actions_.openStudentInvoices;
        invoices.onOpen = [open, student] { open(student); };
    }
    w.actions.push_back(invoices);

    // The world's page outlives this build: it writes these texts again on a language switch.
    const bool ready = !dashboard_.activeLessonsForStudent(slug).isEmpty();
    // Receives the world to write to as an argument and does not capture `w`, since the world is
    // copied and each copy must relabel itself. `ready` is fixed at this build, so a language
    // switch changes the wording of the status but not which status it is.
    w.relabel = [givenName, worldName, ready](family::LearningWorld& world,
                                              const QString& language) {
        const ui::TessalyCopy copy(language);
        const QString child =
            givenName.value_or(parentHomeText(QStringLiteral("Your child"), copy.isAfrikaans()));
        world.playerName = child;
        world.status = copy.text(ready ? QStringLiteral("provider.lessonReady")
                                       : QStringLiteral("provider.connected"));
        // Matches by action id, so an action added above also needs a branch here, or it is left
        // without title and subtitle.
        for (family::LearningWorldAction& a : world.actions) {
            if (a.id == u"reports") {
                a.title = copy.text(QStringLiteral("reports"));
                a.subtitle = copy.format(QStringLiteral("provider.progress"),
                                         {{QStringLiteral("player"), child}});
            } else if (a.id == u"schedule") {
                a.title = copy.text(QStringLiteral("schedule"));
                a.subtitle = copy.format(QStringLiteral("provider.times"),
                                         {{QStringLiteral("player"), child}});
            } else if (a.id == u"invoices") {
                a.title = copy.text(QStringLiteral("invoices"));
                a.subtitle = copy.format(QStringLiteral("provider.from"),
                                         {{QStringLiteral("provider"), worldName}});
            }
        }
    };
    // The first labelling uses the same function as later switches, so the two cannot drift apart.
    w.relabel(w, context_.afrikaans ? QStringLiteral("af") : QStringLiteral("en"));
    return w;
}

// Makes one card per child, students first and then arcade players, in the order the dashboard
// gives them. A student's subtitle is the provider's name; a player's is a fixed phrase.
QList<family::FamilyChildSummary> ParentHomeView::children() {
    QList<family::FamilyChildSummary> out;
    const QString worldName = learningWorldName();
    const auto openChild = actions_.openChild;
    // The returned function is set even when there is no openChild action; a tap then does
    // nothing. An empty action string opens the child without naming a section.
    const auto open = [openChild](const FamilyChild& child, const QString& action) {
        return std::function<void()>([openChild, child, action] {
            if (openChild)
                openChild(child, action);
        });
    };
    const QString unnamed = text(QStringLiteral("Your child"));
    // Captures by reference because it is used only inside this method. The portrait factory below
    // is stored in the result and therefore copies the child and the callback.
    const auto card = [&](const FamilyChild& child, const QString& subtitle) {
        family::FamilyChildSummary c = dashboard_.childSummary(child, subtitle, unnamed);
        if (context_.portrait) {
            const auto portrait = context_.portrait;
            c.portrait = [portrait, child] { return portrait(child, kHomePortraitSize); };
        }
        // Only students belong to the provider, so an arcade player's summary has no world.
        if (child.isStudent())
            c.world = childWorld(child);
        c.onOpen = open(child, QString());
        c.onExploreProgress = open(child, QStringLiteral("learning-plan"));
        c.onSchool = open(child, QStringLiteral("school"));
        return c;
    };
    for (const FamilyChild& student : dashboard_.students())
        out << card(student, worldName);
    for (const FamilyChild& player : dashboard_.arcadePlayers())
        out << card(player, text(QStringLiteral("Tessaly player")));
    return out;
}

// Lists inbox notices first and upcoming lessons after them, each in its source's order, without
// sorting the two together. The id prefixes "inbox:" and "schedule:" keep a notice and a lesson
// with equal keys apart.
QList<family::FamilyAttention> ParentHomeView::attention() {
    QList<family::FamilyAttention> out;
    const QString worldName = learningWorldName();
    const QColor tint = QColor::fromRgba(0xFFCCEFFF);
    for (const ParentNotice& notice : dashboard_.newNotices()) {
        const std::optional<FamilyChild> student = dashboard_.activityStudent(notice);
        // Lower-case "your child" here, because the name can end a sentence such as "New report
        // for your child".
        const QString childName =
            (student ? student->name() : std::nullopt).value_or(text(QStringLiteral("your child")));
        // Trimmed and lower-cased, so " Report " is still recognised as "report".
        const QString destination = notice.destination().trimmed().toLower();
        family::FamilyAttention a;
        if (destination == u"report") {
            a.title = text(QStringLiteral("New report for ")) + childName;
            a.icon = ui::glyphIcon(QStringLiteral("◔"), 24, tint);
            a.category = family::FamilyAttentionCategory::report;
        } else if (destination == u"invoice") {
            a.title = text(QStringLiteral("A shared invoice is available"));
            a.icon = ui::glyphIcon(QStringLiteral("🧾"), 24, tint);
            a.category = family::FamilyAttentionCategory::invoice;
        } else if (destination == u"schedule") {
            a.title = text(QStringLiteral("A schedule update for ")) + childName;
            a.icon = ui::glyphIcon(QStringLiteral("▦"), 24, tint);
            a.category = family::FamilyAttentionCategory::schedule;
        } else if (destination == u"lesson") {
            a.title = text(QStringLiteral("A home lesson for ")) + childName;
            a.icon = ui::glyphIcon(QStringLiteral("📖"), 24, tint);
            a.category = family::FamilyAttentionCategory::lesson;
        } else {
            // A notice with any other destination gets no attention item, as there is neither a
            // title nor a category for it.
            continue;
        }
        a.id = QStringLiteral("inbox:") + notice.id().value_or(QString());
        a.detail = childName;
        a.createdAt = notice.createdAt();
        a.unread = notice.unread();
        a.worldName = worldName;
        if (actions_.openAttention) {
            const auto open = actions_.openAttention;
            a.onOpen = [open, notice] { open(notice); };
        }
        out << a;
    }
    // Stays empty without a schedule source. The context's clock is used, not a new reading, so
    // the whole build works from a single moment.
    QList<UpcomingCentreLesson> lessons;
    if (DashboardHomeSchedule* schedule = dashboard_.homeSchedule())
        lessons = schedule->upcoming(context_.now);
    for (const UpcomingCentreLesson& lesson : lessons) {
        family::FamilyAttention a;
        a.id = QStringLiteral("schedule:") + lesson.key;
        a.title = lesson.title.value_or(text(QStringLiteral("Upcoming activity")));
        QStringList parts;
        // Each from outside: isolated, so a name never turns the description round.
        if (lesson.studentName)
            parts << ui::isolatedOutsideText(*lesson.studentName);
        if (!lesson.description.isEmpty())
            parts << ui::isolatedOutsideText(lesson.description);
        a.detail = parts.join(QStringLiteral(" · "));
        a.icon = ui::glyphIcon(QStringLiteral("📖"), 24, QColor::fromRgba(0xFFDBE5FF));
        a.startsAt = lesson.start;
        a.endsAt = lesson.end;
        a.timeLabel = lesson.timeLabel(context_.afrikaans);
        // A lesson carries no read state, so it does not show as unread.
        a.unread = false;
        a.category = family::FamilyAttentionCategory::schedule;
        a.worldName = worldName;
        if (actions_.openCalendar) {
            const auto open = actions_.openCalendar;
            // Day and learner are copied out, so the tap opens the calendar on that day for that
            // learner. Either may be absent, which leaves that choice open.
            const std::optional<QDate> day = lesson.day;
            const std::optional<QString> slug = lesson.studentSlug;
            a.onOpen = [open, day, slug] { open(day, slug); };
        }
        out << a;
    }
    return out;
}

// Returns one world or none, as the dashboard has a single tenant context. The vector begins with
// an action per learner, followed by the family schedule, the invoices and the provider details
// inside that one world.
std::vector<family::LearningWorld> ParentHomeView::worlds() {
    if (!connected())
        return {};
    const QList<FamilyChild>& students = dashboard_.students();
    const QString worldName = learningWorldName();
    const ParentWorldModules modules = parentWorldModules(context_.tenantConfig);
    const family::LearningProviderIdentity provider =
        parentLearningProvider(dashboard_.tenantContext(), context_.tenantConfig, worldName);
    family::LearningWorld w;
    w.key = parentLearningWorldKey(dashboard_.tenantContext());
    w.name = worldName;
    w.provider = provider;
    w.logoUrl = provider.logoUrl();
    // The overview world keeps the plain sky blue; the tenant's accent appears in the learners'
    // own worlds from childWorld().
    w.colour = QColor::fromRgba(kWorldSky);
    w.status = providerStatusLine(int(students.size()), context_.afrikaans);
    // One learner who needs attention is enough to mark the whole world, so with three learners a
    // single true sets the flag.
    for (const FamilyChild& student : students)
        if (dashboard_.providerNeedsAttention(student.slug()))
            w.needsAttention = true;
    for (const FamilyChild& student : students) {
        family::LearningWorldAction a;
        a.id = QStringLiteral("child:") + student.slug();
        a.title = student.name().value_or(text(QStringLiteral("Your child")));
        a.subtitle = text(QStringLiteral("Learning, reports & lesson times"));
        a.icon = ui::glyphIcon(QStringLiteral("☺"), 22, w.colour);
        if (context_.avatar) {
            const auto avatar = context_.avatar;
            a.avatar = [avatar, student] { return avatar(student, 52); };
        }
        if (actions_.openLearningWorld) {
            const auto open = actions_.openLearningWorld;
            // Built now, not on the tap, so the page opens with the state of this build. A later
            // rebuild supplies a new world through a new action.
            const family::LearningWorld world = childWorld(student);
            a.onOpen = [open, world] { open(world); };
        }
        w.actions.push_back(a);
    }
    if (modules.schedule) {
        family::LearningWorldAction a;
        a.id = QStringLiteral("schedule");
        a.title = text(QStringLiteral("Family schedule"));
        a.subtitle = text(QStringLiteral("Shared lesson times"));
        a.icon = ui::glyphIcon(QStringLiteral("▦"), 22, w.colour);
        if (actions_.openCalendar) {
            const auto open = actions_.openCalendar;
            // No day and no learner: the calendar opens for the whole family.
            a.onOpen = [open] { open(std::nullopt, std::nullopt); };
        }
        w.actions.push_back(a);
    }
    family::LearningWorldAction invoices;
    invoices.id = QStringLiteral("invoices");
    invoices.title = text(QStringLiteral("Provider invoices"));
    invoices.subtitle = text(QStringLiteral("From ")) + worldName;
    invoices.icon = ui::glyphIcon(QStringLiteral("🧾"), 22, w.colour);
    // Assigned directly since the signatures agree; an unset action simply leaves onOpen unset,
    // with no wrapper to guard.
    invoices.onOpen = actions_.openCentreInvoices;
    w.actions.push_back(invoices);
    family::LearningWorldAction details;
    details.id = QStringLiteral("details");
    details.title = text(QStringLiteral("Provider details & connections"));
    details.subtitle = text(QStringLiteral("Contacts, enrolment and existing options"));
    details.icon = ui::glyphIcon(QStringLiteral("ⓘ"), 22, w.colour);
    details.onOpen = actions_.openTenantDirectory;
    w.actions.push_back(details);
    return {w};
}

// The one entry point the screen uses for a rebuild. It reads the state and copies the actions;
// the account cards and headings are passed on as factories, so this method creates no widgets
// itself.
family::ParentFamilyHomeInput ParentHomeView::input() {
    family::ParentFamilyHomeInput in;
    in.guardianName = greetingName();
    in.children = children();
    in.attention = attention();
    in.updatesLoaded = dashboard_.homeInbox().loaded();
    in.updatesFailed = dashboard_.homeInbox().failed();
    in.unreadCount = dashboard_.unreadNotifications();
    in.onOpenUpdates = actions_.openUpdates;
    in.onOpenSettings = actions_.openSettings;
    in.onAddPlayer = actions_.addChild;
    in.worlds = worlds();
    in.onConnectWorld = actions_.openTenantDirectory;
    const ParentDashboardRefresh& refresh = dashboard_.refresh();
    in.notice = parentHomeNotice(bool(refresh.lastError()), refresh.ready(),
                                 dashboard_.showingSavedPlayers(), context_.afrikaans);
    // Before the first successful load these two exclude each other: no error means loading, an
    // error means failed. Once ready, both are false even after a failed refresh, so the players
    // stay on the page and only the notice tells of the error.
    in.playersLoading = !refresh.ready() && !refresh.lastError();
    in.playersFailed = !refresh.ready() && bool(refresh.lastError());
    in.onRetry = actions_.retry;
    in.onRefresh = actions_.refresh;
    // Left unset without a connected provider, even if the calendar action itself exists.
    if (connected() && actions_.openCalendar) {
        const auto open = actions_.openCalendar;
        in.onOpenSchedule = [open] { open(std::nullopt, std::nullopt); };
    }
    // Without a schedule source both flags keep the defaults of the input struct.
    if (DashboardHomeSchedule* schedule = dashboard_.homeSchedule()) {
        in.scheduleLoaded = schedule->loaded();
        in.scheduleFailed = schedule->failed();
    }
    in.onReportProblem = actions_.reportProblem;

    const auto card = context_.card;
    const bool af = context_.afrikaans;
    // Copies just the language flag, so the factories below can still translate after the view is
    // gone.
    const auto t = [af](const char* english) {
        return parentHomeText(QString::fromUtf8(english), af);
    };
    // Without a card factory the team extras and the account page both stay empty, the heading
    // included.
    if (card) {
        const auto family = actions_.openFamilyWorkspace;
        in.teamExtras.push_back([card, t, family] {
            return card(t("Player connections & devices"),
                        t("Manage existing family links and connected devices."),
                        QStringLiteral("parent-home-family-workspace"), family);
        });
        const auto heading = context_.heading;
        if (heading)
            in.youPage.push_back([heading, t] { return heading(t("Your account")); });
        // The order here is the order on the page. The keys are short forms; the glyph table of
        // the screen lists them with their prefix, so a new entry without a match there shows the
        // default arrow.
        const struct {
            const char* title;
            const char* subtitle;
            const char* key;
            std::function<void()> run;
        } cards[] = {
            {"Account & settings", "Your profile, preferences and sign out", "account-settings",
             actions_.openSettings},
            {"Add a child", "Create a player or connect a learner", "add-child", actions_.addChild},
            {"Your parent profile", "Your captain and parent ID", "parent-profile",
             actions_.openParentProfile},
            {"Connect to Learning Worlds",
             "Connect your first provider or explore more Learning Worlds", "learning-worlds",
             actions_.openTenantDirectory},
            {"How rewards work", "Razur, XP and achievements", "rewards-guide",
             actions_.openRewardsGuide},
        };
        for (const auto& entry : cards) {
            const QString title = t(entry.title);
            const QString subtitle = t(entry.subtitle);
            // "add-child" becomes "parent-home-add-child", used both for the object name and for
            // choosing the glyph.
            const QString key = QStringLiteral("parent-home-") + QString::fromLatin1(entry.key);
            // Copied out of the entry because the array is local and is gone by the time the
            // factory runs.
            const std::function<void()> run = entry.run;
            in.youPage.push_back(
                [card, title, subtitle, key, run] { return card(title, subtitle, key, run); });
        }
    }
    return in;
}

} // namespace tessaly::parent
