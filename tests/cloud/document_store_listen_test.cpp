/*
 * Checks what a listener reports while documents change on the server, and what ends it. Callbacks
 * append to local variables while waitUntil and pump let time pass, so each step waits for the
 * expected number of reports before the next change is made. To show that a listener has stopped,
 * the tests count the requests the server received, not only the callbacks.
 */
#include "tests/cloud/document_store_fixture.h"

#include <QObject>

namespace tessaly::app::cloud::test {
namespace {

using tessaly::cloud::Json;
using tessaly::test::pump;
using tessaly::test::waitUntil;

QStringList ids(const QuerySnapshot& s) {
    QStringList out;
    for (const auto& d : s.docs)
        out.append(d.id());
    return out;
}

class DocumentStoreListen : public DocumentStoreTest {};

TEST_F(DocumentStoreListen, FollowsChangesSurvivesAnOutageAndStopsWhenCancelled) {
    server.putDocument(QStringLiteral("rooms/a"), Json{{"c", wireText("c1")}});
    server.putDocument(QStringLiteral("rooms/b"), Json{{"c", wireText("c2")}});
    // The writer has its own account and store, so its changes can reach the listening store only
    // through the server.
    auto otherIdentity = std::make_shared<ServerIdentity>(server);
    otherIdentity->uid =
        server.addAccount(QStringLiteral("other@example.org"), QStringLiteral("pw-123456"));
    auto other = makeStore(otherIdentity);

    QObject owner;
    std::vector<QStringList> seen;
    int errors = 0;
    const CollectionRef rooms = CollectionRef::at(QStringLiteral("rooms"));
    ListenerHandle h = store->listen(
        &owner, Query::whereEqual(rooms, QStringLiteral("c"), "c1"),
        [&](const QuerySnapshot& s) { seen.push_back(ids(s)); },
        [&](const CloudException&) { ++errors; });

    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.back(), QStringList{QStringLiteral("a")});

    run(other->set(rooms.doc(QStringLiteral("c")), FieldMap{{"c", "c1"}}, SetMode::Merge));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

    // The document still exists but no longer matches the filter, so it has to leave the result.
    run(other->set(rooms.doc(QStringLiteral("a")), FieldMap{{"c", "c2"}}, SetMode::Merge));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.back(), QStringList{QStringLiteral("c")});

    // Unchanged answers are not reported.
    pump(300);
    EXPECT_EQ(seen.size(), 3u);

    server.setReachable(false);
    // Several polls fail in this time; the listener must outlast them without calling the error
    // callback.
    pump(400);
    server.setReachable(true);
    run(other->set(rooms.doc(QStringLiteral("d")), FieldMap{{"c", "c1"}}, SetMode::Merge));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen.back(), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(errors, 0);

    EXPECT_TRUE(h.isActive());
    h.cancel();
    EXPECT_FALSE(h.isActive());
    // Lets a request already under way finish, so that the count taken next is final.
    pump(100);
    const int asked = server.count(QStringLiteral("POST"), QStringLiteral(":runQuery"));
    // This document matches the filter, so a listener still alive would report it.
    run(other->set(rooms.doc(QStringLiteral("e")), FieldMap{{"c", "c1"}}, SetMode::Merge));
    pump(300);
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral(":runQuery")), asked);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(DocumentStoreListen, EndsWithItsOwnerAndReportsARefusalOnce) {
    const DocumentRef ref = DocumentRef::at(QStringLiteral("rooms/a"));
    server.putDocument(QStringLiteral("rooms/a"), Json{{"n", wireInt(1)}});
    int reports = 0;
    auto owner = std::make_unique<QObject>();
    // The returned handle is dropped at once and reports still arrive: the owner, not the handle,
    // keeps this listener going.
    store->listenDocument(owner.get(), ref, [&](const DocumentSnapshot& d) {
        EXPECT_TRUE(d.exists);
        ++reports;
    });
    ASSERT_TRUE(waitUntil([&] { return reports == 1; }));
    owner.reset();
    pump(50);
    const int asked = server.count(QStringLiteral("GET"), QStringLiteral("rooms/a"));
    pump(300);
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("rooms/a")), asked);

    QObject second;
    QStringList codes;
    server.denyPrefix(QStringLiteral("rooms"));
    ListenerHandle h = store->listenDocument(
        &second, ref, [&](const DocumentSnapshot&) { ++reports; },
        [&](const CloudException& e) { codes.append(e.code()); });
    ASSERT_TRUE(waitUntil([&] { return !codes.isEmpty(); }));
    // Longer than the longest poll interval, so a second refusal would have time to show up.
    pump(200);
    EXPECT_EQ(codes, QStringList{QStringLiteral("permission-denied")});
    // Nobody called cancel: the refusal itself ended the listener.
    EXPECT_FALSE(h.isActive());
}

} // namespace
} // namespace tessaly::app::cloud::test
