/*
 * Checks the copy of dashboards and catch-ups kept on the device as JSON text in the preferences,
 * with one key per kind and alias. Saves write the same text under each alias; a dashboard load
 * takes the first readable entry, while a catch-up load merges the lists of the aliases. The tests
 * write raw texts into the preferences to bring about damaged or differing entries. Unlike the
 * cloud store, this cache reports a failed write to its caller.
 */
#include "tests/contract/contract_fixture.h"

namespace tessaly::contract::test {
namespace {

using LocalCacheTest = ContractTest;

DashboardSnapshotDto snapshotTitled(const QString& title) {
    DashboardSnapshotDto dto;
    dto.summary.title = title;
    return dto;
}

CatchupDto catchup(const QString& slug, const QString& student) {
    CatchupDto c;
    c.slug = slug;
    c.studentSlug = student;
    return c;
}

// A missing key reads as an empty string, so a test that needs to tell the two apart has to use
// containsKey.
QString prefText(Preferences& prefs, const QString& key) {
    return prefs.getString(key).value_or(QString());
}

TEST_F(LocalCacheTest, SnapshotIsWrittenUnderEveryAliasAndFoundByAny) {
    auto cache = localCache();
    run(cache->saveDashboardSnapshot(kCentre, "institution", snapshotTitled("Hall")));
    for (const QString& id : {kCentre, kTenant})
        EXPECT_FALSE(prefText(*prefs, "tessaly_institution_dashboard_" + id).isEmpty())
            << id.toStdString();
    const auto found = run(cache->loadDashboardSnapshot(kTenant, "institution"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->summary.title, "Hall");
    // The parent kind has its own key; "Parent" is not it.
    EXPECT_FALSE(run(cache->loadDashboardSnapshot(kCentre, "parent")));
    // The kind is compared with its case. "Parent" ends up under the institution key, where it
    // replaces "Hall" with "Upper", and no parent key appears.
    run(cache->saveDashboardSnapshot(kCentre, "Parent", snapshotTitled("Upper")));
    EXPECT_EQ(run(cache->loadDashboardSnapshot(kCentre, "institution"))->summary.title, "Upper");
    EXPECT_FALSE(prefs->containsKey("tessaly_parent_dashboard_" + kCentre));
}

// The three aliases hold a text that is not JSON, a JSON array where an object is needed, and a
// good snapshot. The load passes over the first two and returns the third, so one damaged entry
// does not hide a usable one.
TEST_F(LocalCacheTest, UnreadableEntriesArePassedOverAndKept) {
    auto cache = localCache();
    // "slug-x" resolves to the canonical centre first, then itself, then the session's tenant.
    run(prefs->setString("tessaly_institution_dashboard_" + kCentre, "{not json"));
    run(prefs->setString("tessaly_institution_dashboard_slug-x", "[1,2]"));
    run(prefs->setString("tessaly_institution_dashboard_" + kTenant,
                         QString::fromUtf8(json::dump(snapshotTitled("Tenant").toJson()))));
    const auto found = run(cache->loadDashboardSnapshot("slug-x", "institution"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->summary.title, "Tenant");
    EXPECT_EQ(prefText(*prefs, "tessaly_institution_dashboard_" + kCentre), "{not json")
        << "corrupt values are not repaired";
}

// Slugs are trimmed before they are compared, so the tenant's "a " meets the centre's "a". The
// later value wins at the earlier place and comes out with the trimmed slug, which gives a, b, c.
// The blank slug and the unreadable list add nothing.
TEST_F(LocalCacheTest, CatchupsAreMergedAcrossAliases) {
    auto cache = localCache();
    auto list = [](std::vector<CatchupDto> items) {
        Json out = Json::array();
        for (const auto& c : items)
            out.push_back(c.toJson());
        return QString::fromUtf8(json::dump(out));
    };
    run(prefs->setString("tessaly_catchups_" + kCentre,
                         list({catchup("a", "first"), catchup(" ", "blank"), catchup("b", "b")})));
    run(prefs->setString("tessaly_catchups_slug-x", "garbage"));
    run(prefs->setString("tessaly_catchups_" + kTenant,
                         list({catchup("c", "c"), catchup("a ", "later")})));
    std::vector<std::pair<QString, QString>> got;
    for (const auto& c : run(cache->loadCatchups("slug-x")))
        got.push_back({c.slug, c.studentSlug});
    EXPECT_EQ(got,
              (std::vector<std::pair<QString, QString>>{{"a", "later"}, {"b", "b"}, {"c", "c"}}));

    // A save replaces the whole list under both aliases without merging, so of the former entries
    // none is left and the load finds just "z".
    run(cache->saveCatchups(kCentre, {catchup("z", "zed")}));
    EXPECT_EQ(prefText(*prefs, "tessaly_catchups_" + kTenant),
              prefText(*prefs, "tessaly_catchups_" + kCentre));
    EXPECT_EQ(run(cache->loadCatchups(kTenant)).size(), 1u);
}

// With empty session ids and an empty centre id there is no alias, hence no key to write under.
// The key count guards against a key built from an empty id, which unrelated sessions would share.
TEST_F(LocalCacheTest, NoCentreWritesAndReadsNothing) {
    ids = {};
    auto cache = localCache();
    const int before = prefs->keys().size();
    run(cache->saveDashboardSnapshot("", "institution", snapshotTitled("X")));
    run(cache->saveCatchups("", {catchup("a", "a")}));
    EXPECT_EQ(prefs->keys().size(), before);
    EXPECT_FALSE(run(cache->loadDashboardSnapshot("", "institution")));
    EXPECT_TRUE(run(cache->loadCatchups("")).empty());
}

// A store whose writes fail, as a full disk would make them.
class RefusingPreferences : public Preferences {
public:
    std::optional<QVariant> value(const QString&) const override { return std::nullopt; }
    QStringList keys() const override { return {}; }
    // The failure is reported as a false result and not as an exception, so the cache has to look
    // at the result to notice it.
    QCoro::Task<bool> setValue(QString, QVariant) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return false; }
};

TEST_F(LocalCacheTest, AFailedWriteReachesTheCaller) {
    RefusingPreferences refusing;
    // The cache reaches the preferences through a reference, so refusing is declared first and
    // outlives it.
    TessalyLocalCache cache({[&]() -> Preferences& { return refusing; }, aliases()});
    EXPECT_THROW(run(cache.saveCatchups(kCentre, {catchup("a", "a")})), LocalCacheWriteError);
}

} // namespace
} // namespace tessaly::contract::test
