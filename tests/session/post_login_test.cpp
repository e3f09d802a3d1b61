/*
 * Checks how the server's profile and bootstrap JSON become a role, a session and tenant settings,
 * and how a session then decides the first screen. The mapping tests feed small JSON objects and
 * pin which source wins when several hold a value. The routing tests skip the mapping and build
 * sessions directly through makeSession, so role, tenant and centre can be set independently. The
 * last test covers the matching of a student to a centre.
 */
#include "app/session/post_login.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::post_login;

namespace {

AppBootstrap boot(const Json& body) {
    return AppBootstrap::fromJson(body);
}

} // namespace

TEST(PostLoginMapping, RolesFromProfileAndBootstrap) {
    // Shared by the cases for institution accounts; it holds no uid, so no guardian can come from
    // it.
    const Json institution{{"institutionAccess", {{"accountType", "institution_user"}}}};
    struct Case {
        const char* name;
        Json profile;
        Json bootstrap;
        // The expected role. The profile's role text is matched without regard to case, as
        // Centre_Admin shows. A guardian id turns even a teacher into a parent, and an unmapped
        // role such as student ends as guest.
        UserRole role;
    } cases[] = {
        {"centre admin",
         {{"role", "Centre_Admin"}, {"guardianId", ""}},
         institution,
         UserRole::institutionAdmin},
        {"teacher",
         {{"role", "teacher"}, {"guardianId", ""}},
         institution,
         UserRole::institutionStaff},
        {"teacher with a guardian id",
         {{"role", "teacher"}, {"guardianId", "g1"}},
         institution,
         UserRole::parent},
        // Kept: the guardian text falls back to the bootstrap's uid.
        {"teacher with only a bootstrap uid",
         {{"role", "teacher"}},
         {{"uid", "u1"}, {"institutionAccess", {{"accountType", "institution_user"}}}},
         UserRole::parent},
        {"platform super admin beats parent",
         {{"role", "parent"}, {"platformRole", "super_admin"}},
         Json::object(),
         UserRole::superAdmin},
        {"parent with a centre between blanks",
         {{"role", "parent"}, {"activeCentreId", " c1 "}},
         Json::object(),
         UserRole::affiliatedParent},
        {"parent with an affiliated platform role",
         {{"role", "parent"}, {"platformRole", "affiliated_parent"}},
         Json::object(),
         UserRole::affiliatedParent},
        {"plain parent", {{"role", "parent"}}, Json::object(), UserRole::parent},
        {"student", {{"role", "student"}, {"guardianId", ""}}, Json::object(), UserRole::guest},
    };
    // Roles are compared as text so that a failure prints a readable name, with the case name
    // after it.
    for (const Case& c : cases)
        EXPECT_EQ(toString(mapRole(c.profile, boot(c.bootstrap))), toString(c.role)) << c.name;
}

TEST(PostLoginMapping, BootstrapCentreAndNames) {
    // A centreId key with null wins over every other source.
    EXPECT_EQ(bootstrapCentreId(boot({{"centreId", nullptr},
                                      {"institutionAccess", {{"centreId", "c9"}}},
                                      {"centres", {{{"id", "c8"}}}}})),
              "");
    // With no top-level centreId key the nested one is used, and blanks around it are trimmed.
    EXPECT_EQ(bootstrapCentreId(boot({{"institutionAccess", {{"centreId", " c9 "}}}})), "c9");
    // The first centre has neither an id nor a slug, so the search moves on to the second instead
    // of giving up.
    EXPECT_EQ(bootstrapCentreId(boot({{"centres", {{{"name", "x"}}, {{"franchiseSlug", "s1"}}}}})),
              "s1");
    EXPECT_EQ(
        bootstrapDisplayName(boot({{"centres", {{{"id", "c1"}, {"displayName", "Reading Hub"}}}}})),
        "Reading Hub");
    // With no centre to name, the tenant id itself serves as the display name.
    EXPECT_EQ(bootstrapDisplayName(boot({{"tenantId", "t1"}})), "t1");
    // First and last name together beat name, are trimmed and are joined by one space.
    EXPECT_EQ(readDisplayName({{"first_name", " Ann "}, {"lastName", "Lee"}, {"name", "x"}}),
              "Ann Lee");
    // A first name alone is not enough: guardianName is preferred to an incomplete pair.
    EXPECT_EQ(readDisplayName({{"first_name", "Ann"}, {"guardianName", "G"}}), "G");
}

TEST(PostLoginMapping, SessionFromAnEmptyProfileUsesTheBootstrap) {
    const AppSession s = mapMeToSession(
        Json::object(), boot({{"tenantId", " t1 "}, {"centreId", "c1"}, {"studentSlugs", {"a"}}}));
    // The list of tenants holds the trimmed id, whereas activeTenantId keeps the blanks as
    // received. Code that compares the two has to allow for that.
    EXPECT_EQ(s.tenantIds(), QStringList{"t1"});
    EXPECT_EQ(s.activeTenantId(), " t1 ");
    EXPECT_EQ(s.centreId(), "c1");
    // No name was supplied, so the centre id is shown, ahead of the tenant id.
    EXPECT_EQ(s.displayName(), "c1");
    EXPECT_EQ(s.studentSlugs(), QStringList{"a"});
    EXPECT_FALSE(s.guardianId());

    // Here the uid comes from the profile itself and becomes the guardian id; above there was no
    // uid in either source, so it stayed unset.
    const AppSession parent = mapMeToSession({{"role", "parent"}, {"uid", "u1"}}, boot({}));
    EXPECT_EQ(parent.guardianId(), "u1");
}

TEST(PostLoginMapping, TenantColoursAndModules) {
    // Wraps both parts in the nesting mapTenantConfig expects, so each check can supply just the
    // part it is about.
    auto config = [](const Json& branding, const Json& modules) {
        return mapTenantConfig({{"tenantConfig", {{"branding", branding}, {"modules", modules}}}});
    };
    EXPECT_EQ(config({{"primaryColor", "#0f766e"}}, Json::object())->branding.primaryColor,
              0xFF0F766Eu);
    // Six digits get an opaque alpha of FF put in front, but other lengths are read as plain hex:
    // 12345 becomes 0x00012345 with alpha 0. Text that is not hex falls back to the default
    // colour.
    EXPECT_EQ(config({{"primaryColor", "12345"}}, Json::object())->branding.primaryColor,
              0x00012345u);
    EXPECT_EQ(config({{"primaryColor", "xyz"}}, Json::object())->branding.primaryColor,
              0xFF0F766Eu);
    // The result of config is a temporary, so modules is taken as a copy, not a reference.
    const auto modules =
        config(Json::object(), {{"lessons", "no"}, {"arcade", "0"}, {"roster", "false"}})->modules;
    // Only 0 and false switch a module off here; no leaves it on, and so does a missing key, as
    // with evaluations.
    EXPECT_TRUE(modules.lessonsEnabled);
    EXPECT_FALSE(modules.arcadeEnabled);
    EXPECT_FALSE(modules.rosterEnabled);
    EXPECT_TRUE(modules.evaluationsEnabled);
    // Without a tenantConfig object there is no result at all, rather than one filled with
    // defaults.
    EXPECT_FALSE(mapTenantConfig(Json::object()));
}

namespace {

// Sessions made here are always authenticated, so the route depends on the other fields. An empty
// optional means the id is absent, which is not the same as an empty string.
AppSession makeSession(UserRole role, std::optional<QString> tenant, std::optional<QString> centre,
                       std::optional<AppBootstrap> bootstrap = std::nullopt, QString name = {}) {
    AppSession::Fields f;
    f.role = role;
    f.activeTenantId = tenant;
    f.centreId = centre;
    f.bootstrap = bootstrap;
    f.displayName = name;
    f.isAuthenticated = true;
    return AppSession(f);
}

} // namespace

TEST(PostLoginRouting, FirstScreenByRole) {
    using K = Destination::Kind;
    const auto slugOnly = boot({{"centres", {{{"franchiseSlug", "slug-1"}}}}});
    // The session has a tenant but no centre, and the slug from the bootstrap is used as the
    // franchise id in preference to t1.
    Destination staff = routeTarget(makeSession(UserRole::institutionStaff, "t1", {}, slugOnly));
    EXPECT_EQ(staff.kind, K::institutionDashboard);
    EXPECT_EQ(staff.franchiseId, "slug-1");

    // An institution role with neither tenant nor centre has no dashboard to open and goes to the
    // public home.
    EXPECT_EQ(routeTarget(makeSession(UserRole::institutionAdmin, {}, {})).kind, K::publicHome);
    EXPECT_EQ(routeTarget(makeSession(UserRole::superAdmin, "t1", {})).kind,
              K::institutionDashboard);
    // A tenant id does not help a guest: the role decides first.
    EXPECT_EQ(routeTarget(makeSession(UserRole::guest, "t1", {})).kind, K::publicHome);

    const Destination parent = routeTarget(makeSession(UserRole::parent, {}, {}));
    EXPECT_EQ(parent.kind, K::parentDashboard);
    // A parent needs no centre to reach the dashboard; the centre only adds the franchise id and,
    // for the affiliated role below, the card.
    EXPECT_FALSE(parent.parentFranchiseId);
    EXPECT_FALSE(parent.showAffiliationCard);
    const Destination affiliated = routeTarget(makeSession(UserRole::affiliatedParent, {}, "c-1"));
    EXPECT_EQ(affiliated.parentFranchiseId, "c-1");
    EXPECT_TRUE(affiliated.showAffiliationCard);

    // With every source of a name empty, a fixed word is returned instead of an empty string.
    EXPECT_EQ(resolveCentreDisplayName(makeSession(UserRole::institutionStaff, {}, {}), QString()),
              "Centre");
}

TEST(PostLoginRouting, OfflineFallbackUsesTheStoredCentre) {
    session::ActiveTenantContext stored;
    stored.centreId = QStringLiteral("c7");
    // The session carries no tenant or centre, so the franchise id can only come from the stored
    // context.
    const Destination staff =
        offlineTarget(makeSession(UserRole::institutionStaff, {}, {}), stored, false);
    EXPECT_EQ(staff.kind, Destination::Kind::institutionDashboard);
    EXPECT_EQ(staff.franchiseId, "c7");
    EXPECT_EQ(staff.franchiseName, "Center");
    const Destination parent = offlineTarget(makeSession(UserRole::parent, "t1", {}), stored, true);
    EXPECT_EQ(parent.kind, Destination::Kind::parentDashboard);
    // The session's own tenant wins over the stored centre c7.
    EXPECT_EQ(parent.parentFranchiseId, "t1");
    EXPECT_EQ(offlineTarget(makeSession(UserRole::guest, {}, {}), {}, false).kind,
              Destination::Kind::publicHome);
}

TEST(PostLoginRouting, AssessmentCentre) {
    const QSet<QString> aliases{QStringLiteral("slug-1")};
    // The centre is trimmed before comparison. Every id the student carries must be the centre or
    // one of its aliases: c-1 matches directly and slug-1 through the alias set.
    EXPECT_EQ(assessmentCentreForStudent(aliases, " c-1 ",
                                         {{"centreId", "c-1"}, {"franchiseSlug", "slug-1"}}),
              "c-1");
    // Two ids match, but c-2 belongs to neither set, and one foreign id is enough to refuse.
    EXPECT_FALSE(assessmentCentreForStudent(
        aliases, "c-1",
        {{"centreId", "c-1"}, {"franchiseSlug", "slug-1"}, {"franchiseId", "c-2"}}));
    // A student with no centre id at all is refused, not assumed to belong to the active centre.
    EXPECT_FALSE(assessmentCentreForStudent(aliases, "c-1", {{"name", "x"}}));
    // A blank centre yields nothing, whatever ids the student has.
    EXPECT_FALSE(assessmentCentreForStudent(aliases, " ", {{"centreId", "c-1"}}));
}
