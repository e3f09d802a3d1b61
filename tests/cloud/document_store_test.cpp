/*
 * Runs the document store against the test server: merging and overwriting, queries and paging,
 * path checks, offline reads, error codes, token refresh, transactions and cancellation. Documents
 * are often planted or inspected directly on the server, so that what the store sends and what it
 * reads are checked apart. Failures are compared by the code that codeOf takes from the exception.
 * Where the number of tries matters, the server's request log is counted, and that log runs on
 * through a test until clearRequests.
 */
#include "tests/cloud/document_store_fixture.h"

namespace tessaly::app::cloud::test {
namespace {

using tessaly::cloud::CloudFault;
using tessaly::cloud::Json;

TEST_F(DocumentStoreTest, MergeKeepsNestedFieldsAndReplacesArraysWhole) {
    server.putDocument(
        QStringLiteral("rooms/r1"),
        Json{{"a", {{"mapValue", {{"fields", {{"y", wireInt(2)}}}}}}},
             {"arr", {{"arrayValue", {{"values", Json::array({wireInt(1), wireInt(2)})}}}}},
             {"keep", wireText("stays")}});
    const DocumentRef ref = DocumentRef::at(QStringLiteral("rooms/r1"));
    // The stored document has a = {y: 2} and arr = [1, 2]. Merging a = {x: 1} gives {x: 1, y: 2},
    // while arr becomes [3], because an array is one value to a merge. The field keep is not named
    // in the write and stays.
    run(store->set(ref, FieldMap{{"a", FieldValue(FieldMap{{"x", 1}})}, {"arr", FieldArray{3}}},
                   SetMode::Merge));
    const auto snap = run(store->get(ref, ReadSource::Server));
    EXPECT_TRUE(snap.data == (FieldMap{{"a", FieldValue(FieldMap{{"x", 1}, {"y", 2}})},
                                       {"arr", FieldArray{3}},
                                       {"keep", "stays"}}))
        << fieldMapToJson(snap.data).dump();

    // Overwrite replaces the whole document.
    run(store->set(ref, FieldMap{{"only", true}}, SetMode::Overwrite));
    EXPECT_TRUE(run(store->get(ref, ReadSource::Server)).data == (FieldMap{{"only", true}}));
    run(store->remove(ref));
    // Reading a missing document is no error: the task succeeds and the snapshot says that nothing
    // is there.
    EXPECT_FALSE(run(store->get(ref, ReadSource::Server)).exists);
}

TEST_F(DocumentStoreTest, EqualityQueryAndCollectionRead) {
    // Odd numbers get c1 and even ones c2, so s1 and s3 match the filter below and s0, s2 and s4
    // do not.
    for (int i = 0; i < 5; ++i)
        server.putDocument(QStringLiteral("tenants/t1/students/s%1").arg(i),
                           Json{{"centreId", wireText(i % 2 ? "c1" : "c2")}, {"n", wireInt(i)}});
    // This one matches the filter too but lies under another tenant; it would make three hits if
    // the query reached beyond its own parent.
    server.putDocument(QStringLiteral("tenants/t2/students/x"), Json{{"centreId", wireText("c1")}});
    const CollectionRef students =
        DocumentRef::at(QStringLiteral("tenants/t1")).collection(QStringLiteral("students"));
    const auto hits = run(store->get(Query::whereEqual(students, QStringLiteral("centreId"), "c1"),
                                     ReadSource::Server));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits.docs[0].id(), QStringLiteral("s1"));
    EXPECT_EQ(hits.docs[1].id(), QStringLiteral("s3"));
    // Integer 1 and real 1.0 are equal to the filter.
    EXPECT_EQ(
        run(store->get(Query::whereEqual(students, QStringLiteral("n"), 1.0), ReadSource::Server))
            .size(),
        1);

    FirestoreOptions small = fastOptions();
    small.pageSize = 2; // three pages
    // Same account and same data, so only the page size differs: the five documents arrive as 2 +
    // 2 + 1 and must come back as one result.
    auto paged = makeStore(identity, small);
    EXPECT_EQ(run(paged->get(Query::all(students), ReadSource::Server)).size(), 5);
}

TEST_F(DocumentStoreTest, BadSegmentsAreRefusedBeforeAnythingIsSent) {
    // The first four lists have the right length for a document but one unusable segment: empty, a
    // dot, two dots, or text with a slash. The last has sound text but names a collection, since a
    // document path needs an even number of segments.
    const std::vector<QStringList> bad = {
        {QStringLiteral("rooms"), QString()},
        {QStringLiteral("rooms"), QStringLiteral(".")},
        {QStringLiteral("rooms"), QStringLiteral("..")},
        {QStringLiteral("rooms"), QStringLiteral("a/b")},
        {QStringLiteral("rooms")},
    };
    for (const auto& segments : bad) {
        SCOPED_TRACE(segments.join(u'|').toStdString());
        // Building a reference from bad segments does not throw. The error appears when the
        // reference is used, and so in the task of the call.
        const DocumentRef ref = DocumentRef::fromSegments(segments);
        EXPECT_EQ(codeOf(store->get(ref, ReadSource::Server)), QStringLiteral("invalid-argument"));
        EXPECT_EQ(codeOf(store->set(ref, FieldMap{{"a", 1}}, SetMode::Merge)),
                  QStringLiteral("invalid-argument"));
        EXPECT_EQ(codeOf(store->remove(ref)), QStringLiteral("invalid-argument"));
        // One more segment turns the first four into collection paths of three segments, which
        // still hold the bad one. The last becomes rooms/c, two segments, which is a document path
        // and no collection.
        const CollectionRef col =
            CollectionRef::fromSegments(segments + QStringList{QStringLiteral("c")});
        EXPECT_EQ(
            codeOf(store->get(Query::whereEqual(col, QStringLiteral("f"), 1), ReadSource::Server)),
            QStringLiteral("invalid-argument"));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // Any other text is a usable id: it is encoded, not interpreted.
    const DocumentRef odd =
        DocumentRef::fromSegments({QStringLiteral("rooms"), QStringLiteral("é x:1?#%")});
    run(store->set(odd, FieldMap{{"a", 1}}, SetMode::Merge));
    // The server is asked for the id in plain text, so the encoding used on the way there has been
    // undone exactly.
    EXPECT_TRUE(server.document(QStringLiteral("rooms/é x:1?#%")));
    EXPECT_TRUE(run(store->get(odd, ReadSource::Server)).exists);
}

TEST_F(DocumentStoreTest, DeniedPrefixIsPermissionDenied) {
    server.putDocument(QStringLiteral("tenants/t2/students/s"), Json{{"a", wireInt(1)}});
    server.denyPrefix(QStringLiteral("tenants/t2"));
    const DocumentRef ref = DocumentRef::at(QStringLiteral("tenants/t2/students/s"));
    EXPECT_EQ(codeOf(store->get(ref)), QStringLiteral("permission-denied"));
    EXPECT_EQ(codeOf(store->set(ref, FieldMap{{"a", 2}}, SetMode::Merge)),
              QStringLiteral("permission-denied"));
    // A whole collection and a filtered query are separate kinds of read, and the refusal has to
    // come through both under the same code.
    EXPECT_EQ(codeOf(store->get(Query::all(ref.parent()))), QStringLiteral("permission-denied"));
    EXPECT_EQ(codeOf(store->get(Query::whereEqual(ref.parent(), QStringLiteral("a"), 1))),
              QStringLiteral("permission-denied"));
}

// Builds up copies while the server is reachable, changes one document behind the store's back,
// then cuts the connection. What is read afterwards shows which copy was kept and for whom.
TEST_F(DocumentStoreTest, OfflineTheFallbackReadGivesTheLastCopy) {
    const DocumentRef seen = DocumentRef::at(QStringLiteral("rooms/seen"));
    const DocumentRef written = DocumentRef::at(QStringLiteral("rooms/written"));
    const DocumentRef never = DocumentRef::at(QStringLiteral("rooms/never"));
    server.putDocument(QStringLiteral("rooms/seen"),
                       Json{{"c", wireText("c1")}, {"n", wireInt(1)}});
    server.putDocument(QStringLiteral("rooms/never"), Json{{"c", wireText("c1")}});
    run(store->get(seen, ReadSource::Server));
    // Planted directly on the server, so the merge that follows writes to a document this store
    // has not read.
    server.putDocument(QStringLiteral("rooms/written"), Json{{"keep", wireInt(9)}});
    run(store->set(written, FieldMap{{"c", "c1"}, {"at", FieldValue::serverTimestamp()}},
                   SetMode::Merge));
    const Query q =
        Query::whereEqual(CollectionRef::at(QStringLiteral("rooms")), QStringLiteral("c"), "c1");
    const auto online = run(store->get(q, ReadSource::Server));
    ASSERT_EQ(online.size(), 3);
    // The server now holds n = 2 while the store last read n = 1, so the offline value tells a
    // kept copy from a fresh answer.
    server.putDocument(QStringLiteral("rooms/seen"),
                       Json{{"c", wireText("c1")}, {"n", wireInt(2)}});

    server.setReachable(false);
    // ReadSource::Server accepts no copy: it fails even though one is there.
    EXPECT_EQ(codeOf(store->get(seen, ReadSource::Server)), QStringLiteral("unavailable"));
    const auto cached = run(store->get(seen, ReadSource::ServerOrCache));
    EXPECT_TRUE(cached.fromCache);
    EXPECT_TRUE(cached.get(QStringLiteral("n")) == FieldValue(1));
    // A merge on a copy the device never read keeps only what it wrote, with the commit time.
    const auto mine = run(store->get(written, ReadSource::ServerOrCache));
    EXPECT_TRUE(mine.get(QStringLiteral("c")) == FieldValue("c1"));
    EXPECT_TRUE(mine.get(QStringLiteral("at")).asTimestamp());
    const auto list = run(store->get(q, ReadSource::ServerOrCache));
    EXPECT_TRUE(list.fromCache);
    EXPECT_EQ(list.size(), 3);

    // Another user's store gets none of it, and the first user's copies are gone once another
    // user was current.
    identity->uid = server.addAccount(QStringLiteral("b@example.org"), QStringLiteral("pw-123456"));
    // This read does two jobs: it shows that the second user gets no copy, and it lets the store
    // notice the change of user, which the next check relies on.
    EXPECT_EQ(codeOf(store->get(seen, ReadSource::ServerOrCache)), QStringLiteral("unavailable"));
    identity->uid = *server.userIdFor(QStringLiteral("a@example.org"));
    EXPECT_EQ(codeOf(store->get(seen, ReadSource::ServerOrCache)), QStringLiteral("unavailable"));
    identity->uid.clear();
    // With nobody signed in the answer is unauthenticated, not unavailable, although the server is
    // still out of reach.
    EXPECT_EQ(codeOf(store->get(seen, ReadSource::ServerOrCache)),
              QStringLiteral("unauthenticated"));
    Q_UNUSED(never);
}

TEST_F(DocumentStoreTest, SignOutLeavesTheCacheEmpty) {
    const DocumentRef ref = DocumentRef::at(QStringLiteral("rooms/a"));
    run(store->set(ref, FieldMap{{"a", 1}}, SetMode::Merge));
    // The write above leaves a copy that could answer an offline read, as the test before shows.
    // Clearing it before the server goes away makes the read fail instead.
    store->clearCache();
    server.setReachable(false);
    EXPECT_EQ(codeOf(store->get(ref)), QStringLiteral("unavailable"));
}

TEST_F(DocumentStoreTest, FailuresMapToOneCode) {
    // Each row pairs a fault the server plays with the code a caller must see. Four different
    // breakdowns share unavailable, while silence and an exhausted quota keep codes of their own.
    struct Case {
        const char* name;
        CloudFault fault;
        const char* code;
    } cases[] = {
        {"HTML 502", CloudFault::html(502), "unavailable"},
        {"cut body", CloudFault::cutBody(), "unavailable"},
        {"dropped", CloudFault::drop(), "unavailable"},
        {"no answer", CloudFault::hang(), "deadline-exceeded"},
        {"quota",
         CloudFault::error(429, QStringLiteral("RESOURCE_EXHAUSTED"), QStringLiteral("slow down")),
         "resource-exhausted"},
        {"unavailable", CloudFault::unavailable(), "unavailable"},
    };
    FirestoreOptions quick = fastOptions();
    // The row without an answer lasts until the timeout; 300 ms instead of the usual 2000 keeps it
    // short, and the other rows fail sooner.
    quick.requestTimeout = std::chrono::milliseconds(300);
    auto s = makeStore(identity, quick);
    server.putDocument(QStringLiteral("rooms/a"), Json{{"a", wireInt(1)}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The network layer sends a dropped GET once more by itself.
        server.failNext(QString(), QStringLiteral("rooms/a"), c.fault, 2);
        EXPECT_EQ(codeOf(s->get(DocumentRef::at(QStringLiteral("rooms/a")), ReadSource::Server)),
                  QLatin1String(c.code));
        // Two faults are queued for each row, but a row may use up only one. A leftover would
        // strike the next row and give it the wrong code.
        server.clearFaults();
    }
    server.setReachable(false);
    EXPECT_EQ(codeOf(s->get(DocumentRef::at(QStringLiteral("rooms/a")), ReadSource::Server)),
              QStringLiteral("unavailable"));
}

TEST_F(DocumentStoreTest, ExpiredTokenIsRefreshedOnce) {
    server.putDocument(QStringLiteral("rooms/a"), Json{{"a", wireInt(1)}});
    identity->expiredTokens = true;
    EXPECT_TRUE(
        run(store->get(DocumentRef::at(QStringLiteral("rooms/a")), ReadSource::Server)).exists);
    EXPECT_EQ(identity->refreshes, 1);
    // The first GET carries the expired token and is refused; the second carries the forced one
    // and succeeds. The caller sees only the success.
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("rooms/a")), 2);

    identity->alwaysExpired = true;
    // Starts the count afresh, so the 2 below belongs to the second read alone.
    server.clearRequests();
    EXPECT_EQ(codeOf(store->get(DocumentRef::at(QStringLiteral("rooms/a")), ReadSource::Server)),
              QStringLiteral("unauthenticated"));
    // The forced token is expired as well, and the store gives up after the second refusal instead
    // of refreshing for ever.
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("rooms/a")), 2);
}

TEST_F(DocumentStoreTest, RacedTransactionIsRetriedAndKeepsBothChanges) {
    const DocumentRef ref = DocumentRef::at(QStringLiteral("counters/c"));
    server.putDocument(QStringLiteral("counters/c"), Json{{"n", wireInt(0)}});
    auto otherIdentity = std::make_shared<ServerIdentity>(server);
    otherIdentity->uid =
        server.addAccount(QStringLiteral("other@example.org"), QStringLiteral("pw-123456"));
    auto other = makeStore(otherIdentity);

    int attempts = 0;
    // The body runs again from its start after a conflict, so whatever it does outside the
    // transaction happens once per attempt, as attempts shows.
    run(store->runTransaction([&](DocumentTransaction& tx) -> QCoro::Task<void> {
        ++attempts;
        auto read = tx.get(ref);
        const DocumentSnapshot snap = co_await std::move(read);
        if (attempts == 1) {
            // Written between this transaction's read and its commit, through another store, so
            // that the first commit conflicts. Only the first attempt does this; a race in each
            // attempt would use up the retries.
            auto race = other->set(ref, FieldMap{{"other", "b"}}, SetMode::Merge);
            co_await std::move(race);
        }
        tx.set(ref, FieldMap{{"n", *snap.get(QStringLiteral("n")).asInteger() + 1}},
               SetMode::Merge);
    }));
    EXPECT_EQ(attempts, 2);
    const auto snap = run(store->get(ref, ReadSource::Server));
    // Attempt 1 reads n = 0 and its commit is turned down. Attempt 2 reads n = 0 again, now next
    // to the other store's field, and writes 1. A result of 2 would mean that both attempts had
    // been applied.
    EXPECT_TRUE(snap.get(QStringLiteral("n")) == FieldValue(1));
    EXPECT_TRUE(snap.get(QStringLiteral("other")) == FieldValue("b"));
}

TEST_F(DocumentStoreTest, FiveConflictsInARowFailAborted) {
    const DocumentRef ref = DocumentRef::at(QStringLiteral("counters/c"));
    // Exactly five commits are made to fail, so a sixth attempt would go through; the result
    // aborted and the count of five together fix the limit.
    server.failNext(QStringLiteral("POST"), QStringLiteral(":commit"), CloudFault::aborted(), 5);
    int attempts = 0;
    EXPECT_EQ(codeOf(store->runTransaction([&](DocumentTransaction& tx) -> QCoro::Task<void> {
                  ++attempts;
                  auto read = tx.get(ref);
                  co_await std::move(read);
                  tx.set(ref, FieldMap{{"n", 1}}, SetMode::Merge);
              })),
              QStringLiteral("aborted"));
    EXPECT_EQ(attempts, 5);
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral(":commit")), 5);
    EXPECT_FALSE(server.document(QStringLiteral("counters/c")));

    // A body that fails rolls back and writes nothing; its own error reaches the caller.
    EXPECT_THROW(run(store->runTransaction([&](DocumentTransaction& tx) -> QCoro::Task<void> {
                     // The write is only held for the commit, and the throw below comes before
                     // that, so the server does not receive it.
                     tx.set(ref, FieldMap{{"n", 2}}, SetMode::Merge);
                     throw std::runtime_error("Account changed");
                     // Control does not get here, but the keyword makes the lambda a coroutine, so
                     // its exception travels in the returned task.
                     co_return;
                 })),
                 std::runtime_error);
    // The log still covers the whole test, so this one rollback belongs to the failing body and
    // the five aborted attempts sent none.
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral(":rollback")), 1);
    EXPECT_FALSE(server.document(QStringLiteral("counters/c")));
}

TEST_F(DocumentStoreTest, ARequestOutlivingItsStoreEndsCancelled) {
    server.failNext(QString(), QStringLiteral("rooms/a"), CloudFault::hang());
    auto task = store->get(DocumentRef::at(QStringLiteral("rooms/a")), ReadSource::Server);
    // Lets the request get under way, so that the store is destroyed with an answer still
    // outstanding.
    tessaly::test::pump(50);
    store.reset();
    // The task outlives the store and still has to end. It ends as cancelled, long before the 2000
    // ms timeout, which would give deadline-exceeded.
    EXPECT_EQ(codeOf(std::move(task)), QStringLiteral("cancelled"));
}

} // namespace
} // namespace tessaly::app::cloud::test
