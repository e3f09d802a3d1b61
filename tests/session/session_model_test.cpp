/*
 * Checks how role texts, profiles and bootstrap answers turn into sessions and capabilities, and
 * how the session manager publishes the result. The first tests call mapping functions directly
 * with small hand-made inputs. The last two run a manager on a stub storage whose data and failure
 * flag can be switched between calls, and record its signals to check their order. A tenant
 * configuration handed over with a gateway session stays with the manager and narrows later
 * sessions too, while a rejected gate overrides both the gateway and the storage as sources.
 */
#include "app/session/app_session.h"
#include "app/session/session_manager.h"
#include "tests/auth/session_fixture.h"

using namespace tessaly;
using C = AppCapability;

namespace {

struct RoleCase {
    const char* text;
    UserRole role;
};

// Sets no tenant, centre or capabilities, so what the resolver answers depends on the role and the
// configuration alone.
AppSession sessionWithRole(UserRole role) {
    AppSession::Fields f;
    f.userId = QStringLiteral("u1");
    f.role = role;
    f.isAuthenticated = true;
    return AppSession(std::move(f));
}

// Dereferences the optional result directly, so the modules must be in a form that fromProfile
// accepts. An empty object is fine.
TenantConfig configWithModules(const Json& modules) {
    return *TenantConfig::fromProfile(Json{{"tenantConfig", {{"modules", modules}}}});
}

// Looks at its two fields when read() runs, so a test can change them after the manager was built.
// It starts as a readable, signed-out store.
class StubStorage : public SessionStorage {
public:
    QCoro::Task<SessionData> read() override {
        // Thrown inside a coroutine, so it reaches the caller when the task is awaited, in these
        // tests through initialize().
        if (fail)
            throw std::runtime_error("preferences unreadable");
        co_return data;
    }
    SessionData data = SessionData::signedOut();
    bool fail = false;
};

// The centre text fills franchiseId, from which the mapping derives tenant and centre. An empty
// guardian, the default, triggers the fallback to the user slug.
SessionData legacy(const char* role, const char* centre, const char* guardian = "") {
    SessionData d = SessionData::signedOut();
    d.isAuthenticated = true;
    d.role = QString::fromLatin1(role);
    d.franchiseId = QString::fromLatin1(centre);
    d.userSlug = QStringLiteral("user-slug");
    d.guardianId = QString::fromLatin1(guardian);
    d.displayName = QStringLiteral("Thandi");
    d.studentSlugs = {QStringLiteral("s1")};
    return d;
}

} // namespace

TEST(UserRoleMapping, LegacyRoleTexts) {
    // Case and surrounding blanks do not matter, as " ADMIN " and "Owner" show. Note that
    // "franchise_admin" is staff and not an administrator, and that unknown or empty texts end as
    // guest instead of failing.
    const RoleCase cases[] = {
        {"affiliated_parent", UserRole::affiliatedParent},
        {"public_parent", UserRole::parent},
        {"guardian", UserRole::parent},
        {"parent", UserRole::parent},
        {" ADMIN ", UserRole::institutionAdmin},
        {"admin", UserRole::institutionAdmin},
        {"institution_admin", UserRole::institutionAdmin},
        {"centre_admin", UserRole::institutionAdmin},
        {"tenant_admin", UserRole::institutionAdmin},
        {"Owner", UserRole::institutionAdmin},
        {"franchise_admin", UserRole::institutionStaff},
        {"institution", UserRole::institutionStaff},
        {"teacher", UserRole::institutionStaff},
        {"franchise", UserRole::institutionStaff},
        {"staff", UserRole::institutionStaff},
        {"super_admin", UserRole::superAdmin},
        {"superuser", UserRole::superAdmin},
        {"student", UserRole::guest},
        {"", UserRole::guest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userRoleFromLegacyText(QString::fromLatin1(c.text)), c.role)
            << '"' << c.text << '"';
}

TEST(CapabilityResolver, SetsPerRoleWithoutConfiguration) {
    const CapabilityResolver resolver;
    // No configuration means that nothing is switched off, so these are the full sets for each
    // role. Parents can book evaluations and staff cannot; staff get the roster, schedule and
    // notification rights instead.
    const struct {
        UserRole role;
        CapabilitySet expected;
    } cases[] = {
        {UserRole::guest, {C::viewPublicHub, C::playArcade}},
        {UserRole::parent,
         {C::viewPublicHub, C::playArcade, C::launchLessons, C::viewStudentReports,
          C::bookEvaluations, C::syncCloudIdentity}},
        {UserRole::affiliatedParent,
         {C::viewPublicHub, C::playArcade, C::launchLessons, C::viewStudentReports,
          C::bookEvaluations, C::syncCloudIdentity}},
        {UserRole::institutionStaff,
         {C::viewPublicHub, C::playArcade, C::launchLessons, C::viewStudentReports, C::manageRoster,
          C::manageInstitutionSchedule, C::manageInstitutionNotifications, C::syncCloudIdentity}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolver.resolve(sessionWithRole(c.role), std::nullopt), c.expected)
            << toString(c.role).toStdString();
    EXPECT_EQ(resolver.resolve(sessionWithRole(UserRole::institutionStaff), std::nullopt).size(),
              8);
    // Administrators are compared by size only. The super administrator has as many capabilities
    // as the institution administrator.
    EXPECT_EQ(resolver.resolve(sessionWithRole(UserRole::institutionAdmin), std::nullopt).size(),
              11);
    EXPECT_EQ(resolver.resolve(sessionWithRole(UserRole::superAdmin), std::nullopt).size(), 11);
}

TEST(CapabilityResolver, SwitchedOffModulesRemoveTheirCapabilities) {
    const CapabilityResolver resolver;
    const AppSession admin = sessionWithRole(UserRole::institutionAdmin);

    // An empty module list equals no configuration: a module that is not mentioned stays on.
    EXPECT_EQ(resolver.resolve(admin, configWithModules(Json::object())).size(), 11);
    const auto noLessons = resolver.resolve(admin, configWithModules({{"lessons", "0"}}));
    EXPECT_FALSE(noLessons.contains(C::launchLessons));
    // One module takes one capability here, 11 - 1 = 10.
    EXPECT_EQ(noLessons.size(), 10);

    // Mixes the key spellings (bare, snake case with "_enabled", camel case with "Enabled") and
    // the value types (boolean, number, text in capitals), all of which have to switch a module
    // off.
    const auto rest = resolver.resolve(admin, configWithModules({{"arcade_enabled", false},
                                                                 {"rosterEnabled", 0},
                                                                 {"evaluations", "FALSE"},
                                                                 {"notifications", "0"}}));
    // Four modules remove six capabilities, 11 - 6 = 5, so a module can govern more than one.
    EXPECT_EQ(rest, (CapabilitySet{C::viewPublicHub, C::launchLessons, C::syncCloudIdentity,
                                   C::manageTenantBranding, C::manageTenantUsers}));

    // Only "false" and "0" switch off; other texts, such as "no", leave the module on.
    EXPECT_TRUE(
        resolver.resolve(admin, configWithModules({{"lessons", "no"}})).contains(C::launchLessons));
}

TEST(TenantConfig, ReadsProfileAliasesAndColours) {
    // A configuration that is not an object yields no value at all instead of one filled with
    // defaults.
    EXPECT_FALSE(TenantConfig::fromProfile(Json{{"tenantConfig", "x"}}).has_value());
    const auto c = TenantConfig::fromProfile(Json{{"tenant_ids", {"", "t-2"}},
                                                  {"tenant_config",
                                                   {{"branding",
                                                     {{"primary_color", "#0f766e"},
                                                      {"secondaryColor", "xyz"},
                                                      {"logo_url", "https://logo"}}}}}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, u"Tessaly");
    // The empty first id is passed over, so the second becomes the active tenant.
    EXPECT_EQ(c->activeTenantId, u"t-2");
    // Six digits get an opaque alpha: 0f766e becomes FF0F766E.
    EXPECT_EQ(c->branding.primaryColor, 0xFF0F766Eu);
    // "xyz" is no colour, so the default takes its place and the rest of the branding is still
    // read.
    EXPECT_EQ(c->branding.secondaryColor, 0xFFF59E0Bu);
    EXPECT_EQ(c->branding.logoUrl, u"https://logo");
    // Five digits are read as a plain hexadecimal number, without the opaque alpha that six digits
    // receive.
    EXPECT_EQ(tenantColor(QStringLiteral("12345")), 0x00012345u);
    EXPECT_EQ(tenantColor(QStringLiteral("")), std::nullopt);
}

TEST(AppBootstrap, ReadsAliasesAndKeepsThePresenceOfCentreId) {
    const auto b = AppBootstrap::fromJson(Json::parse(R"({
        "tenant_id": 42, "centreId": null, "centres": [{"id": "c1"}, "junk"],
        "role": "parent", "uid": " g-1 ", "student_slugs": [" s1 ", "", null, 7],
        "linkedStudents": [{"slug": "s1"}, 3], "institutionAccess": {"accountType": "centre"}})"));
    // A numeric id is accepted and turned into text.
    EXPECT_EQ(b.tenantId, u"42");
    // The key is there but null. Keeping its presence apart from its value lets callers tell an
    // explicit "no centre" from an answer that never mentioned one, which the last check of this
    // test covers.
    EXPECT_TRUE(b.hasCentreId);
    EXPECT_FALSE(b.centreId.has_value());
    EXPECT_EQ(b.centres.size(), 1);
    EXPECT_EQ(b.guardianId, u"g-1");
    // " s1 " is trimmed, the empty text and the null are dropped, and the number 7 becomes "7".
    EXPECT_EQ(b.studentSlugs, (QStringList{QStringLiteral("s1"), QStringLiteral("7")}));
    EXPECT_EQ(b.linkedStudents.size(), 1);
    ASSERT_TRUE(b.institutionAccess);

    // A blank text behaves like null: present, but without a value.
    const auto blank = AppBootstrap::fromJson(Json{{"centreId", "  "}});
    EXPECT_TRUE(blank.hasCentreId);
    EXPECT_FALSE(blank.centreId);
    EXPECT_EQ(AppBootstrap::fromJson(Json{{"centreId", " c-9 "}}).centreId, u"c-9");
    EXPECT_FALSE(AppBootstrap::fromJson(Json::object()).hasCentreId);
}

TEST(LegacySessionMapping, CentreAndGuardian) {
    const AppSession blankCentre = SessionManager::mapLegacySession(legacy("parent", "  "));
    // Two blanks trim to nothing, so no tenant arises. The centre is nevertheless set, to an empty
    // text rather than to no value.
    EXPECT_TRUE(blankCentre.tenantIds().isEmpty());
    EXPECT_FALSE(blankCentre.activeTenantId());
    EXPECT_EQ(blankCentre.centreId(), u"");
    // No guardian was stored, so the user slug stands in for it.
    EXPECT_EQ(blankCentre.guardianId(), u"user-slug");

    const AppSession parent =
        SessionManager::mapLegacySession(legacy("guardian", " ctr ", " g-7 "));
    EXPECT_EQ(parent.tenantIds(), QStringList{QStringLiteral("ctr")});
    EXPECT_EQ(parent.activeTenantId(), u"ctr");
    EXPECT_EQ(parent.guardianId(), u"g-7");
    EXPECT_EQ(parent.email(), u"");
    ASSERT_TRUE(parent.bootstrap());
    // The bootstrap keeps the original role text, even though the session's role is derived from
    // it.
    EXPECT_EQ(parent.bootstrap()->role, u"guardian");
    EXPECT_EQ(parent.bootstrap()->tenantId, u"ctr");
    EXPECT_FALSE(parent.bootstrap()->hasCentreId);

    // Staff get no guardian, even when one is stored.
    EXPECT_FALSE(SessionManager::mapLegacySession(legacy("teacher", "ctr", "g-7")).guardianId());
}

class SessionManagerTest : public test::SessionTest {};

TEST_F(SessionManagerTest, TenantConfigurationOutlivesClearAndAppliesToLegacySessions) {
    auto storage = std::make_shared<StubStorage>();
    storage->data = legacy("teacher", "ctr");
    SessionManager manager(storage);
    QStringList events;
    // Both handlers append to the same list, which makes the order between the two signals
    // visible. They are connected before the first operation so that nothing is missed.
    QObject::connect(&manager, &SessionManager::changed,
                     [&] { events << QStringLiteral("changed"); });
    QObject::connect(&manager, &SessionManager::sessions, [&](const AppSession& s) {
        events << QStringLiteral("stream:") + toString(s.role());
    });

    AppSession::Fields f;
    f.userId = QStringLiteral("uid-1");
    f.role = UserRole::institutionStaff;
    f.isAuthenticated = true;
    manager.applyGatewaySession(AppSession(f), configWithModules({{"lessons", false}}));
    EXPECT_TRUE(manager.ready());
    // Staff would normally have this capability; the configuration passed along removes it.
    EXPECT_FALSE(manager.session().can(C::launchLessons));

    manager.clear();
    EXPECT_EQ(manager.session().role(), UserRole::guest);
    EXPECT_FALSE(manager.ready());
    // Clearing drops the session and the ready flag but keeps the configuration, which the storage
    // read below then meets.
    EXPECT_TRUE(manager.tenantConfig());

    test::runTask(manager.initialize());
    EXPECT_EQ(manager.session().role(), UserRole::institutionStaff);
    // A session from storage does not make the manager ready; the gateway session above did.
    EXPECT_FALSE(manager.ready());
    // The eight staff capabilities less lessons, which the kept configuration still switches off.
    EXPECT_EQ(manager.session().capabilities().size(), 7);
    // Each operation published once: listeners first, then the stream.
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("changed"), QStringLiteral("stream:institutionStaff"),
                           QStringLiteral("changed"), QStringLiteral("stream:guest"),
                           QStringLiteral("changed"), QStringLiteral("stream:institutionStaff")}));
}

TEST_F(SessionManagerTest, RejectedGateWinsAndFailedReadChangesNothing) {
    auto storage = std::make_shared<StubStorage>();
    SessionManager manager(storage);
    AppSession::Fields f;
    f.userId = QStringLiteral("uid-1");
    f.role = UserRole::parent;
    f.isAuthenticated = true;
    manager.applyGatewaySession(AppSession(f), std::nullopt);

    storage->fail = true;
    EXPECT_THROW(test::runTask(manager.initialize()), std::runtime_error);
    // The failed read left the gateway session in place instead of replacing it with a guest.
    EXPECT_EQ(manager.session().userId(), u"uid-1");

    // Reject the stored credential through the gate's own path.
    const QString token = test::accountToken("uid-1", "t1");
    // The gate gets a fixed token and a clean-up that does nothing, so the rejection arises
    // without touching the stub storage.
    TessalySessionAuth::resetInstanceForTests(
        {.tokenReader = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; },
         .sessionClearer = []() -> QCoro::Task<void> { co_return; }});
    test::runTask(TessalySessionAuth::instance().observe(401, token));
    ASSERT_TRUE(TessalySessionAuth::instance().isRejected());

    QList<UserRole> published;
    // Connected only now, so the list leaves out the earlier, accepted session.
    QObject::connect(&manager, &SessionManager::sessions,
                     [&](const AppSession& s) { published << s.role(); });
    // The same fields were accepted above; the rejected gate alone turns them into a guest.
    manager.applyGatewaySession(AppSession(f), std::nullopt);
    EXPECT_EQ(published, QList<UserRole>{UserRole::guest});
    EXPECT_FALSE(manager.ready());
    storage->fail = false;
    // Storage is readable again and holds a signed-in teacher, so the guest below can come only
    // from the gate.
    storage->data = legacy("teacher", "ctr");
    test::runTask(manager.initialize());
    EXPECT_EQ(manager.session().role(), UserRole::guest);
}
