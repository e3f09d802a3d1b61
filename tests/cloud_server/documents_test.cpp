/*
 * Checks the document side of the cloud server: writes, preconditions, queries, transactions, path
 * rules, access control, injected faults and request records. The fixture signs in once, so the
 * wire carries a valid bearer token into each test. Writes mostly go through the wire as commits,
 * while putDocument seeds state directly and server.document reads it back without HTTP. The small
 * helpers at the top build typed values and query bodies, and names reduces a query answer to
 * short paths that can be compared. Within a test the steps share one server, so later checks
 * often rest on what earlier ones stored.
 */
#include "tests/cloud_server/wire.h"

#include <QTcpServer>
#include <QUrl>
#include <gtest/gtest.h>

namespace tessaly::cloud::test {
namespace {

// Integers travel as strings of digits, so integer(7) gives {"integerValue": "7"}, while a
// doubleValue holds a plain JSON number.
Json integer(int n) {
    return Json{{"integerValue", std::to_string(n)}};
}
Json text(const char* s) {
    return Json{{"stringValue", s}};
}
Json map(const Json& fields) {
    return Json{{"mapValue", Json{{"fields", fields}}}};
}
// The argument must already be a JSON array, since a single value is not wrapped here.
Json array(const Json& values) {
    return Json{{"arrayValue", Json{{"values", values}}}};
}

// The collection id is matched below the parent that the request path names, so the same body can
// be sent for the root or for a nested document.
Json equalityQuery(const char* collection, const char* field, const Json& value) {
    return Json{{"structuredQuery",
                 Json{{"from", Json::array({Json{{"collectionId", collection}}})},
                      {"where", Json{{"fieldFilter", Json{{"field", Json{{"fieldPath", field}}},
                                                          {"op", "EQUAL"},
                                                          {"value", value}}}}}}}};
}

// Keeps the last two segments of each full name, so a name ending in schools/s1/pupils/d becomes
// pupils/d. Items without a document, such as the lone readTime entry of a query with no hits, are
// skipped and leave the list empty.
QStringList names(const Json& queryAnswer) {
    QStringList out;
    for (const auto& item : queryAnswer) {
        if (item.contains("document"))
            out.append(QString::fromStdString(item["document"]["name"]).section(u'/', -2));
    }
    return out;
}

// The order in SetUp matters: signing in is itself a request, so the server has to listen first.
// If listening fails, the fatal check leaves SetUp and googletest does not run the test body.
class CloudDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        wire.signIn(QStringLiteral("docs@example.org"));
    }
    Json fields(const QString& path) {
        const Answer a = wire.documents("GET", u'/' + path);
        EXPECT_EQ(a.status, 200) << a.body.toStdString();
        // A document without a fields member reads as an empty object, so callers can compare or
        // index without a special case.
        return a.json().value("fields", Json::object());
    }
    // The parent needs its leading slash: "/schools/s1" becomes "/schools/s1:runQuery", and the
    // empty default queries from the documents root.
    Answer query(const Json& body, const QString& parent = {}) {
        return wire.documents("POST", parent + QStringLiteral(":runQuery"), body);
    }
    CloudServer server;
    Wire wire{server};
};

TEST_F(CloudDocuments, MaskedWriteMergesAndAFullWriteReplaces) {
    server.putDocument(QStringLiteral("rooms/r1"),
                       Json{{"a", map(Json{{"y", integer(2)}})},
                            {"arr", array(Json::array({integer(1), integer(2)}))},
                            {"other", text("stays")}});
    wire.update(
        QStringLiteral("rooms/r1"),
        Json{{"a", map(Json{{"x", integer(1)}})}, {"arr", array(Json::array({integer(3)}))}},
        {QStringLiteral("a.x"), QStringLiteral("arr")});
    // The mask path a.x reaches inside the map, so y stays beside the new x. The array is replaced
    // as a whole, so [1, 2] becomes [3], and other is kept because the mask does not name it.
    EXPECT_EQ(fields(QStringLiteral("rooms/r1")),
              (Json{{"a", map(Json{{"y", integer(2)}, {"x", integer(1)}})},
                    {"arr", array(Json::array({integer(3)}))},
                    {"other", text("stays")}}));

    // A masked field the write leaves out is removed; a quoted segment keeps its dot.
    wire.update(QStringLiteral("rooms/r1"), Json{{"b.c", integer(9)}},
                {QStringLiteral("other"), QStringLiteral("`b.c`")});
    const Json merged = fields(QStringLiteral("rooms/r1"));
    EXPECT_FALSE(merged.contains("other"));
    EXPECT_EQ(merged["b.c"], integer(9));
    EXPECT_TRUE(merged.contains("a"));

    // Without a mask the write is the whole new document, so a, arr and b.c all go.
    wire.update(QStringLiteral("rooms/r1"), Json{{"only", integer(1)}});
    EXPECT_EQ(fields(QStringLiteral("rooms/r1")), (Json{{"only", integer(1)}}));
}

TEST_F(CloudDocuments, PreconditionsDeletesAndVersionTimes) {
    const Json created = wire.update(QStringLiteral("rooms/p"), Json{{"n", integer(1)}});
    // The write that creates the document gives it its first update time, which the rows below use
    // as a precondition and which must later still be its createTime.
    const std::string firstTime = created["writeResults"][0]["updateTime"];
    const auto name = wire.name(QStringLiteral("rooms/p"));
    auto commitOne = [&](const Json& write) {
        return wire.documents("POST", QStringLiteral(":commit"),
                              Json{{"writes", Json::array({write})}});
    };
    struct Row {
        const char* label;
        Json precondition;
        int status;
    };
    // The order counts. The first two rows must fail and leave the document untouched, otherwise
    // firstTime would no longer be current for the third. That one succeeds and moves the update
    // time on, which the last row does not look at.
    const Row rows[] = {
        {"must not exist", Json{{"exists", false}}, 409},
        {"stale update time", Json{{"updateTime", "2001-01-01T00:00:00Z"}}, 400},
        {"current update time", Json{{"updateTime", firstTime}}, 200},
        {"must exist", Json{{"exists", true}}, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Json write =
            Json{{"update", Json{{"name", name}, {"fields", Json{{"n", integer(2)}}}}},
                 {"currentDocument", row.precondition}};
        EXPECT_EQ(commitOne(write).status, row.status);
    }
    const Json doc = server.document(QStringLiteral("rooms/p")).value();
    EXPECT_EQ(doc["createTime"], firstTime);
    // Compared as text, which works because timestamps written year first sort in time order.
    EXPECT_GT(doc["updateTime"].get<std::string>(), firstTime);

    EXPECT_EQ(commitOne(Json{{"delete", name}}).status, 200);
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/rooms/p")).status, 404);
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/rooms/p")).errorStatus(), "NOT_FOUND");
    // An update that demands an existing document gives 404 once it is deleted, unlike the 409 for
    // one that must not exist but does.
    const Json mustExist = Json{{"update", Json{{"name", name}, {"fields", Json::object()}}},
                                {"currentDocument", Json{{"exists", true}}}};
    EXPECT_EQ(commitOne(mustExist).status, 404);
}

TEST_F(CloudDocuments, AFailedWriteLeavesTheWholeCommitUnapplied) {
    // The valid write comes first on purpose: if writes were applied one by one, rooms/ok would
    // already be stored when the second fails its precondition.
    const Json writes =
        Json::array({Json{{"update", Json{{"name", wire.name(QStringLiteral("rooms/ok"))},
                                          {"fields", Json{{"n", integer(1)}}}}}},
                     Json{{"update", Json{{"name", wire.name(QStringLiteral("rooms/missing"))},
                                          {"fields", Json::object()}}},
                          {"currentDocument", Json{{"exists", true}}}}});
    EXPECT_EQ(wire.documents("POST", QStringLiteral(":commit"), Json{{"writes", writes}}).status,
              404);
    EXPECT_FALSE(server.document(QStringLiteral("rooms/ok")));
}

TEST_F(CloudDocuments, EqualityQueriesAndCollectionListing) {
    // The seeds differ in one respect each: b has another class, c holds its age as a real number,
    // m1 lies in a subcollection of c, and d is in a collection also called pupils but under a
    // school.
    server.putDocument(QStringLiteral("pupils/a"),
                       Json{{"class", text("7A")}, {"age", integer(12)}});
    server.putDocument(QStringLiteral("pupils/b"),
                       Json{{"class", text("7B")}, {"age", integer(12)}});
    server.putDocument(QStringLiteral("pupils/c"),
                       Json{{"class", text("7A")}, {"age", Json{{"doubleValue", 12.0}}}});
    server.putDocument(QStringLiteral("pupils/c/marks/m1"), Json{{"class", text("7A")}});
    server.putDocument(QStringLiteral("schools/s1/pupils/d"), Json{{"class", text("7A")}});

    // Both m1 and d have class 7A too, but a query from the root covers only the pupils collection
    // directly below it.
    EXPECT_EQ(names(query(equalityQuery("pupils", "class", text("7A"))).json()),
              (QStringList{QStringLiteral("pupils/a"), QStringLiteral("pupils/c")}));
    // Integer and real compare as numbers, as the service does.
    EXPECT_EQ(names(query(equalityQuery("pupils", "age", integer(12))).json()).size(), 3);
    // With schools/s1 as parent the same query finds d and none of the root pupils.
    EXPECT_EQ(
        names(query(equalityQuery("pupils", "class", text("7A")), QStringLiteral("/schools/s1"))
                  .json()),
        QStringList{QStringLiteral("pupils/d")});

    Json both = equalityQuery("pupils", "class", text("7A"));
    both["structuredQuery"]["where"] = Json{
        {"compositeFilter",
         Json{{"op", "AND"},
              {"filters", Json::array({both["structuredQuery"]["where"],
                                       Json{{"fieldFilter",
                                             Json{{"field", Json{{"fieldPath", "age"}}},
                                                  {"op", "EQUAL"},
                                                  {"value", Json{{"doubleValue", 12.0}}}}}}})}}}};
    both["structuredQuery"]["orderBy"] = Json::array(
        {Json{{"field", Json{{"fieldPath", "__name__"}}}, {"direction", "DESCENDING"}}});
    both["structuredQuery"]["limit"] = 1;
    EXPECT_EQ(names(query(both).json()), QStringList{QStringLiteral("pupils/a")});

    // A query without hits still answers with one item, which carries the read time and no
    // document.
    const Json none = query(equalityQuery("pupils", "class", text("9Z"))).json();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none[0].contains("document"));
    EXPECT_TRUE(none[0].contains("readTime"));

    // A query gives each document as a read of it does, also the version after a change.
    const auto firstHit = [&] {
        return query(equalityQuery("pupils", "class", text("7A"))).json()[0]["document"];
    };
    // Whole documents are compared, so the name and both times have to agree as well as the
    // fields.
    EXPECT_EQ(firstHit(), wire.documents("GET", QStringLiteral("/pupils/a")).json());
    wire.update(QStringLiteral("pupils/a"), Json{{"age", integer(13)}}, {QStringLiteral("age")});
    EXPECT_EQ(firstHit(), wire.documents("GET", QStringLiteral("/pupils/a")).json());
    EXPECT_EQ(firstHit()["fields"]["age"], integer(13));

    // A document that stops matching leaves the result.
    wire.update(QStringLiteral("pupils/a"), Json{{"class", text("8A")}}, {QStringLiteral("class")});
    EXPECT_EQ(names(query(equalityQuery("pupils", "class", text("7A"))).json()),
              QStringList{QStringLiteral("pupils/c")});

    // Three documents lie directly in the root collection, so a page size of 2 gives a and b, then
    // c alone. The token is percent-encoded because it goes into a query string, and its absence
    // from the second page marks the end of the listing.
    const Json page1 = wire.documents("GET", QStringLiteral("/pupils?pageSize=2")).json();
    ASSERT_EQ(page1["documents"].size(), 2u);
    const QString token = QString::fromStdString(page1["nextPageToken"]);
    const Json page2 = wire.documents("GET", QStringLiteral("/pupils?pageSize=2&pageToken=") +
                                                 QUrl::toPercentEncoding(token))
                           .json();
    ASSERT_EQ(page2["documents"].size(), 1u);
    EXPECT_FALSE(page2.contains("nextPageToken"));
    EXPECT_EQ(page2["documents"][0]["name"], wire.name(QStringLiteral("pupils/c")));
}

TEST_F(CloudDocuments, ATransactionRacedByAnotherCommitIsAborted) {
    server.putDocument(QStringLiteral("counters/c"), Json{{"n", integer(1)}});
    // Returns an empty string if the answer has no transaction, and uses EXPECT because a fatal
    // check cannot return from a lambda that yields a value.
    auto begin = [&] {
        const Answer a = wire.documents("POST", QStringLiteral(":beginTransaction"),
                                        Json{{"options", Json{{"readWrite", Json::object()}}}});
        EXPECT_EQ(a.status, 200);
        return a.json().value("transaction", "");
    };
    // Reading with the transaction id makes the document part of what the commit later checks for
    // changes.
    auto readIn = [&](const std::string& tx) {
        return wire.documents("GET", QStringLiteral("/counters/c?transaction=") +
                                         QUrl::toPercentEncoding(QString::fromStdString(tx)));
    };
    // The mask names only n, so the other field, added by the competing write, survives when this
    // is committed in the retry.
    const Json write2 =
        Json::array({Json{{"update", Json{{"name", wire.name(QStringLiteral("counters/c"))},
                                          {"fields", Json{{"n", integer(2)}}}}},
                          {"updateMask", Json{{"fieldPaths", Json::array({"n"})}}}}});
    const std::string tx = begin();
    ASSERT_EQ(readIn(tx).status, 200);
    // This commit stands outside the transaction and touches a different field. It still causes a
    // conflict, because the document is what is checked and not the single field.
    wire.update(QStringLiteral("counters/c"), Json{{"other", integer(7)}},
                {QStringLiteral("other")});

    const Answer lost = wire.documents("POST", QStringLiteral(":commit"),
                                       Json{{"writes", write2}, {"transaction", tx}});
    EXPECT_EQ(lost.status, 409);
    EXPECT_EQ(lost.errorStatus(), "ABORTED");
    // The aborted commit must leave no trace, so n is still 1 and not 2.
    EXPECT_EQ(fields(QStringLiteral("counters/c"))["n"], integer(1));

    // The retry reads the new version and commits; both changes stay.
    const Answer retry =
        wire.documents("POST", QStringLiteral(":beginTransaction"),
                       Json{{"options", Json{{"readWrite", Json{{"retryTransaction", tx}}}}}});
    const std::string tx2 = retry.json().value("transaction", "");
    ASSERT_EQ(readIn(tx2).status, 200);
    wire.commit(write2, tx2);
    EXPECT_EQ(fields(QStringLiteral("counters/c")),
              (Json{{"n", integer(2)}, {"other", integer(7)}}));

    // A transaction that saw a document absent loses when it appears; a finished one is gone.
    const std::string tx3 = begin();
    // The 404 counts as a read too: the transaction has now seen that this document is absent.
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/counters/new?transaction=") +
                                        QUrl::toPercentEncoding(QString::fromStdString(tx3)))
                  .status,
              404);
    server.putDocument(QStringLiteral("counters/new"), Json::object());
    // There is nothing to write, yet the commit still fails, so the documents read are checked
    // even when the list of writes is empty.
    EXPECT_EQ(wire.documents("POST", QStringLiteral(":commit"),
                             Json{{"writes", Json::array()}, {"transaction", tx3}})
                  .status,
              409);
    // The successful commit ended tx2, so using its id again is a bad request (400) and not a
    // conflict (409).
    EXPECT_EQ(wire.documents("POST", QStringLiteral(":commit"),
                             Json{{"writes", Json::array()}, {"transaction", tx2}})
                  .status,
              400);

    // A rollback ends a transaction as well, so only the first of the two calls can succeed.
    const std::string tx4 = begin();
    EXPECT_EQ(
        wire.documents("POST", QStringLiteral(":rollback"), Json{{"transaction", tx4}}).status,
        200);
    EXPECT_EQ(
        wire.documents("POST", QStringLiteral(":rollback"), Json{{"transaction", tx4}}).status,
        400);
}

TEST_F(CloudDocuments, BadPathSegmentsAreRefused) {
    const QByteArray root = "/v1/" + server.documentsRoot().toUtf8();
    // Segments are judged after decoding, so %2E%2E is refused like a plain "..", and a%2Fb
    // because it would put a slash inside one id. The others are a single dot, an empty segment,
    // and a name with double underscores at both ends.
    const QByteArray rows[] = {"/rooms/%2E%2E", "/rooms/..",    "/rooms/.",
                               "/rooms//x",     "/rooms/a%2Fb", "/rooms/__x__"};
    for (const QByteArray& row : rows) {
        SCOPED_TRACE(row.toStdString());
        EXPECT_EQ(rawStatus(server.port(), "GET", root + row, wire.bearer()), 400);
    }
    // Document names also arrive in commit bodies, where no URL is involved, so the same rule has
    // to hold there.
    const Json write = Json{{"update", Json{{"name", wire.name(QStringLiteral("rooms/../x"))},
                                            {"fields", Json::object()}}}};
    EXPECT_EQ(
        wire.documents("POST", QStringLiteral(":commit"), Json{{"writes", Json::array({write})}})
            .status,
        400);
    // Signing in created an account but no document, so any count above zero would come from a
    // refused request.
    EXPECT_EQ(server.documentCount(), 0);
    // A segment that only looks odd once encoded is an ordinary id.
    wire.update(QStringLiteral("rooms/a b"), Json{{"n", integer(1)}});
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/rooms/a%20b")).status, 200);
}

TEST_F(CloudDocuments, BearerAndDeniedPrefixes) {
    // The two names share their first letters so that the prefix rule set further down can be seen
    // to match whole segments: denying private must not touch privateer.
    server.putDocument(QStringLiteral("private/x"), Json::object());
    server.putDocument(QStringLiteral("privateer/x"), Json::object());
    const QString uid = server.userIdFor(QStringLiteral("docs@example.org")).value();
    struct Row {
        const char* label;
        QByteArray bearer;
        int status;
    };
    // "-" stands for sending no bearer at all. The lifetime of -5 makes a token that is already
    // expired, and the forged one changes the last two characters, which belong to the signature.
    // A custom token is refused although the same server made it: it has to be exchanged at
    // sign-in first.
    const Row bearers[] = {
        {"none", "-", 401},
        {"expired", server.idTokenFor(uid, -5).toLatin1(), 401},
        {"forged", wire.bearer().left(wire.bearer().size() - 2) + "xx", 401},
        {"custom token is not an ID token", server.mintCustomToken(uid).toLatin1(), 401},
        {"valid", wire.bearer(), 200},
    };
    for (const Row& row : bearers) {
        SCOPED_TRACE(row.label);
        const Answer a = wire.send(
            "GET", QStringLiteral("/v1/") + server.documentsRoot() + QStringLiteral("/privateer/x"),
            {}, row.bearer == "-" ? QByteArray() : row.bearer);
        EXPECT_EQ(a.status, row.status);
        if (row.status == 401)
            EXPECT_EQ(a.errorStatus(), "UNAUTHENTICATED");
    }

    server.denyPrefix(QStringLiteral("private"));
    const Json write = Json{{"update", Json{{"name", wire.name(QStringLiteral("private/y"))},
                                            {"fields", Json::object()}}}};
    // Covers the four ways in: reading, listing, querying and writing. The bearer is valid here,
    // so the answer is 403 and not 401.
    const Answer denied[] = {
        wire.documents("GET", QStringLiteral("/private/x")),
        wire.documents("GET", QStringLiteral("/private")),
        query(equalityQuery("private", "a", integer(1))),
        wire.documents("POST", QStringLiteral(":commit"), Json{{"writes", Json::array({write})}}),
    };
    for (const Answer& a : denied) {
        EXPECT_EQ(a.status, 403);
        EXPECT_EQ(a.errorStatus(), "PERMISSION_DENIED");
    }
    EXPECT_FALSE(server.document(QStringLiteral("private/y")));
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/privateer/x")).status, 200);

    // An expired token becomes good again by refreshing, not by waiting.
    server.advanceClock(std::chrono::hours(2));
    // The clock moved on by 7200 seconds, past the 3600 a token lasts by default. This path gave
    // 200 just before, so the token is what changed.
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/privateer/x")).status, 401);
}

TEST_F(CloudDocuments, FaultsOnDemandAndGoingAway) {
    server.putDocument(QStringLiteral("rooms/f"), Json::object());
    // networkError says whether the client should see a broken answer. A cut body has status 200
    // and is still broken, because the status line arrives before the cut, while a dropped
    // connection leaves status 0.
    struct Row {
        const char* label;
        CloudFault fault;
        int status;
        bool networkError;
        int times = 1;
    };
    const Row rows[] = {
        {"unavailable", CloudFault::unavailable(), 503, false},
        {"aborted", CloudFault::aborted(), 409, false},
        {"html gateway page", CloudFault::html(502), 502, false},
        // The network layer resends a request whose connection closed unanswered, once; a cut
        // that lands before any byte was read counts as unanswered.
        {"cut body", CloudFault::cutBody(), 200, true, 2},
        {"dropped", CloudFault::drop(), 0, true, 2},
        {"slow but fine", CloudFault::delay(150), 200, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        server.failNext(QStringLiteral("GET"), QStringLiteral("/rooms/f"), row.fault, row.times);
        const Answer a = wire.documents("GET", QStringLiteral("/rooms/f"));
        EXPECT_EQ(a.status, row.status);
        // A cut body reaches the client either as a network error or as a body that is not
        // whole; which of the two depends on when the client reads.
        const bool broken = (a.error != QNetworkReply::NoError && a.status < 400) ||
                            (row.networkError && !Json::accept(a.body.toStdString()));
        EXPECT_EQ(broken, row.networkError) << a.error;
        // A fault set for two uses may have been needed only once, and the leftover would spoil
        // the normal request that follows.
        server.clearFaults();
        // Used once: the next call is answered normally.
        EXPECT_EQ(wire.documents("GET", QStringLiteral("/rooms/f")).status, 200);
    }

    // The empty method also matches a GET. The request goes through send so that it can pass a
    // limit for the wait, since a hanging server gives no answer to end it.
    server.failNext({}, QStringLiteral("/rooms/f"), CloudFault::hang());
    const Answer hung = wire.send(
        "GET", QStringLiteral("/v1/") + server.documentsRoot() + QStringLiteral("/rooms/f"), {},
        wire.bearer(), "application/json", 300);
    EXPECT_EQ(hung.status, 0);
    EXPECT_NE(hung.error, QNetworkReply::NoError);

    server.setReachable(false);
    const Answer away = wire.documents("GET", QStringLiteral("/rooms/f"));
    EXPECT_EQ(away.status, 0);
    // An unreachable server refuses the connection at once, unlike the hang above, where the
    // client has to give up by itself.
    EXPECT_EQ(away.error, QNetworkReply::ConnectionRefusedError);
    server.setReachable(true);
    // The same wire works again and the document is still there, so going away loses no state.
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/rooms/f")).status, 200);
}

TEST_F(CloudDocuments, RecordsNameWhatWasAskedAndNothingSecret) {
    wire.update(QStringLiteral("rooms/rec"), Json{{"secretBody", text("body-text")}});
    wire.documents("GET", QStringLiteral("/rooms/rec?mask.fieldPaths=secretBody"));
    const QList<CloudRequestRecord> records = server.requests();
    // The three are the sign-in from SetUp, the commit behind wire.update, and the read. The check
    // is fatal because the first record is indexed below.
    ASSERT_GE(records.size(), 3);
    EXPECT_EQ(records[0].path, QStringLiteral("/v1/accounts:signInWithPassword"));
    EXPECT_EQ(records[0].queryKeys(), QStringList{QStringLiteral("key")});
    // The key parameter stays visible by name while its value is replaced, so a test can tell that
    // a key was sent.
    EXPECT_EQ(records[0].query[0].second, QStringLiteral("redacted"));
    EXPECT_EQ(records.last().method, QStringLiteral("GET"));
    // The path is recorded without its query string, so the mask parameter does not appear in it.
    EXPECT_EQ(records.last().path,
              QStringLiteral("/v1/") + server.documentsRoot() + QStringLiteral("/rooms/rec"));
    EXPECT_EQ(records.last().status, 200);
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral(":commit")), 1);
    for (const auto& r : records) {
        // value(0) gives an empty pair for a request without a query, so such records need no
        // separate case. The field name secretBody may show up through the mask, and only the
        // stored text must not.
        const QString all = r.method + r.path + r.queryKeys().join(u',') + r.query.value(0).second;
        EXPECT_FALSE(all.contains(QStringLiteral("body-text")));
        EXPECT_FALSE(all.contains(QStringLiteral("secret-pass")));
        EXPECT_FALSE(all.contains(QString::fromLatin1(wire.bearer())));
        EXPECT_FALSE(all.contains(server.apiKey()));
    }
}

} // namespace
} // namespace tessaly::cloud::test
