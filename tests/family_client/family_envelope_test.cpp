/*
 * Checks how a FamilyRepository turns one HTTP exchange into a result or a typed failure: the text
 * for a refused answer, the time-out, the headers and query it sends, and the stage name of a
 * path. Most tests set up the fake server, build a repository from options(), run a request and
 * compare the outcome, and often what the server recorded. The session tests also drive the
 * process-wide SessionScopeChanges, because a repository is tied to the sign-in it started with.
 * An answer can therefore be dropped even when the server sent a good one.
 */
#include "app/core/log.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/services/scope_changes.h"
#include "tests/family_client/family_client_fixture.h"

using namespace std::chrono_literals;

namespace tessaly::family {
namespace {

using test::FakeResponse;
using test::runTask;

class FamilyEnvelope : public test::FamilyClientTest {};

// Assigning the whole list replaces whatever headers text() had set, so the answer carries this
// one content type and no second, plain one.
FakeResponse htmlPage(int status, const char* body) {
    FakeResponse r = FakeResponse::text(status, body);
    r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")}};
    return r;
}

// Every row of the status table, on both base paths, first row that matches wins.
TEST_F(FamilyEnvelope, RefusedAnswersGetTheTextOfTheirStatusRow) {
    // The same code is used on several paths because the path decides whether it counts.
    // TEAM_OUT_OF_STOCK with a 409 reads as sold out on /team-shop/orders, but as a changed record
    // under /school-records-v1 and as a link to be looked at on /players/link; the code itself is
    // still handed on in each case.
    const Json teamCode{{"code", "TEAM_OUT_OF_STOCK"}};
    const Json deadline{{"code", "ZOVU_DEADLINE_INVALID"}};
    const Json otherZovu{{"code", "ZOVU_LEVEL_INVALID"}};
    // code stays empty for answers that carry none, and routeUnavailable is true just for the two
    // rows about a missing route. One of those is recognised by its JSON code, the other by its
    // HTML page, and both end with the code API_ROUTE_UNAVAILABLE.
    struct Row {
        const char* base;
        const char* path;
        FakeResponse answer;
        const char* message;
        std::optional<QString> code;
        bool routeUnavailable = false;
    };
    // Order and neighbours matter when a row is added. A 400 on /f1/players gives the general
    // refresh text, on /shared-device the Kid Mode text, and on /zovu/commands with
    // ZOVU_DEADLINE_INVALID the deadline text. A 422 with that same code on /calendar/commands
    // gives the calendar text instead.
    const Row rows[] = {
        {"/families", "/f1/players", FakeResponse::json(401, Json::object()),
         "Your session has expired. Please sign in again."},
        {"/player", "/home", FakeResponse::json(401, Json::object()),
         "Your session has expired. Please sign in again."},
        {"/families", "/f1/players", FakeResponse::json(403, Json::object()),
         "This Family or Player is no longer available to your account."},
        {"/families", "/f1/players",
         FakeResponse::json(404, Json{{"code", "API_ROUTE_UNAVAILABLE"}}),
         "This feature needs the Tessaly service update. Open the player’s existing tools "
         "meanwhile.",
         QStringLiteral("API_ROUTE_UNAVAILABLE"), true},
        {"/player", "/home", htmlPage(404, "<pre>Cannot GET /v1/player/home</pre>"),
         "This feature needs the Tessaly service update. Open the player’s existing tools "
         "meanwhile.",
         QStringLiteral("API_ROUTE_UNAVAILABLE"), true},
        // Only an HTML page is the back-end's missing-route page; the same words as plain text are
        // not.
        {"/families", "/f1/players", FakeResponse::text(404, "Cannot GET /v1/families/f1"),
         "My Family or this Player is not available yet."},
        {"/families", "/f1/players", FakeResponse::json(404, Json{{"code", "FAMILY_MISSING"}}),
         "My Family or this Player is not available yet.", QStringLiteral("FAMILY_MISSING")},
        {"/families", "/f1/school-records-v1/r1", FakeResponse::json(409, teamCode),
         "This school record changed. Refresh before trying again.",
         QStringLiteral("TEAM_OUT_OF_STOCK")},
        {"/families", "/f1/school-records-v1/r1", FakeResponse::json(422, Json::object()),
         "Check the marks, symbols, dates and original file."},
        {"/families", "/f1/calendar/commands", FakeResponse::json(409, Json::object()),
         "This calendar item changed or needs review. Refresh before trying again."},
        {"/families", "/f1/calendar/commands", FakeResponse::json(422, deadline),
         "Check the Player, date, times and reminder, then try again.",
         QStringLiteral("ZOVU_DEADLINE_INVALID")},
        {"/player", "/home", FakeResponse::text(409, "not json"),
         "This item has changed. Refresh before trying again."},
        {"/families", "/f1/team-shop/orders", FakeResponse::json(409, teamCode),
         "This reward has sold out. Your parent can add more stock.",
         QStringLiteral("TEAM_OUT_OF_STOCK")},
        {"/families", "/f1/players/p1/zovu/commands", FakeResponse::json(409, Json::object()),
         "This item has changed. Refresh before trying again."},
        {"/families", "/f1/players/link", FakeResponse::json(409, teamCode),
         "This Player link needs review. Please contact your centre.",
         QStringLiteral("TEAM_OUT_OF_STOCK")},
        {"/families", "/f1/players/p1/shared-device", FakeResponse::json(400, Json::object()),
         "Could not start Kid Mode. Try again from your child’s card."},
        {"/families", "/f1/players/p1/zovu/commands", FakeResponse::json(400, deadline),
         "This mission’s deadline has passed. Choose a new deadline.",
         QStringLiteral("ZOVU_DEADLINE_INVALID")},
        {"/families", "/f1/players/p1/zovu/commands", FakeResponse::json(422, otherZovu),
         "The mission could not be accepted. Check its game, level and reward, then try again.",
         QStringLiteral("ZOVU_LEVEL_INVALID")},
        {"/player", "/home", FakeResponse::json(429, Json::object()),
         "Please wait a minute before trying again."},
        {"/families", "/f1/players/p1/shared-device", FakeResponse::json(503, Json::object()),
         "Kid Mode could not connect. Please try again."},
        {"/families", "/f1/players", FakeResponse::json(400, Json::object()),
         "My Family could not refresh. Please try again."},
        {"/player", "/home", FakeResponse::json(500, Json::object()),
         "My Family could not refresh. Please try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.base) + row.path + " " + std::to_string(row.answer.status));
        // The base URL of the fixture ends in /v1, so the server sees /v1/families/f1/players when
        // the repository is asked for /f1/players on the base /families.
        const QString url =
            QStringLiteral("/v1") + QLatin1String(row.base) + QLatin1String(row.path);
        server.queue(QStringLiteral("GET"), url, row.answer);
        FamilyRepository repository(options(QLatin1String(row.base)));
        // Declared inside the loop so that a row starts with empty outputs; a value left from the
        // row before could otherwise hide that nothing was written.
        std::optional<int> status;
        std::optional<QString> code;
        bool routeUnavailable = false;
        // No body is passed, so even the command paths go out as GET, which is the method the
        // answer was queued for. The expected text depends on base, path, status and code.
        EXPECT_EQ(failureOf(repository.request(QLatin1String(row.path)), &status, &code,
                            &routeUnavailable),
                  QString::fromUtf8(row.message));
        EXPECT_EQ(status, row.answer.status);
        // An empty optional must match an empty optional here: the 409 whose body is not JSON
        // still gets its text, but reports no code.
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(routeUnavailable, row.routeUnavailable);
    }
}

// Conflicts of the player, engagement, Zovu, funding and team-shop paths read their code.
TEST_F(FamilyEnvelope, ConflictsOfTheServicePathsNameTheirCode) {
    // ZOVU_REQUEST_CONFLICT and ZOVU_ITEM_CONFLICT share one text on purpose of the table. The
    // last entry is a code with no text of its own and falls back to the general 409 wording,
    // while the code is still reported as sent.
    const std::pair<const char*, const char*> codes[] = {
        {"ZOVU_ACTIVITY_UNAVAILABLE", "This game, level or language is no longer available for "
                                      "a Zovu mission. Refresh the available games."},
        {"ZOVU_ALLOWANCE_INSUFFICIENT", "Your family needs more available Raviz for this "
                                        "reward. Check the parent Zovu wallet."},
        {"ZOVU_BALANCE_INSUFFICIENT", "There are not enough available Raviz. Pending Team "
                                      "orders may have reserved some."},
        {"TEAM_CATALOGUE_CHANGED", "The reward collection changed. Refresh and review its "
                                   "prices before buying stock."},
        {"TEAM_FIXED_REWARD",
         "This ready-made reward has a fixed price. Choose Add stock to buy more."},
        {"TEAM_OUT_OF_STOCK", "This reward has sold out. Your parent can add more stock."},
        {"TEAM_OFFER_CHANGED", "This reward changed. Refresh the shop before buying."},
        {"TEAM_ORDER_PENDING", "You already requested this reward. Check your orders below."},
        {"TEAM_ORDER_CLOSED", "This order has already been reviewed. Refresh to see its result."},
        {"TEAM_COMMAND_CONFLICT",
         "This request was already used. Refresh your shop before trying another action."},
        {"TEAM_STOCK_LIMIT", "Use the existing stock before adding more of this reward."},
        {"TEAM_CATALOGUE_LIMIT", "Your Team shop has reached its item limit."},
        {"ZOVU_REQUEST_CONFLICT", "This mission request already exists. Check the player’s "
                                  "missions before sending another."},
        {"ZOVU_ITEM_CONFLICT", "This mission request already exists. Check the player’s "
                               "missions before sending another."},
        {"ZOVU_MISSION_EXPIRED", "This mission’s deadline has passed. No Raviz were awarded."},
        {"ZOVU_EVIDENCE_PENDING", "A matching completed game has not been confirmed yet. The "
                                  "saved result can be checked again online."},
        {"ZOVU_GRANT_USED", "Your family has already received its starter Raviz. Check the "
                            "parent Zovu wallet."},
        {"REWARDS_INSUFFICIENT_FUNDS", "There is not enough Razur for this transfer or reward."},
        {"REWARDS_ACCOUNT_CHANGED", "The balance changed. Refresh and review the award."},
        {"REWARDS_EVENT_CONFLICT",
         "This request was used for another transfer. Refresh before continuing."},
        {"FUNDING_PLAYER_UNAVAILABLE", "This Player needs a reviewed reward-account migration."},
        {"FAMILY_FUNDING_UNAVAILABLE",
         "Razur approval is not available yet. No balance was changed."},
        {"FAMILY_EVIDENCE_REQUIRED", "Complete a verified Arcade mission after the challenge "
                                     "was created, then try again."},
        {"FAMILY_EVIDENCE_USED",
         "That mission already completed a challenge. Complete another mission."},
        {"FAMILY_REDEMPTION_PENDING", "This reward already has a pending request."},
        {"SOMETHING_NEW", "This item has changed. Refresh before trying again."},
    };
    // Each place is tried with each code, 6 times 26 or 156 exchanges, so a path that stops
    // reading the code fails here under its own trace. The /shared-device path belongs to the list
    // too: its own Kid Mode text is for a 400 or a 503, not for a 409.
    const std::pair<const char*, const char*> places[] = {
        {"/player", "/family/encouragement"},          {"/centre-rewards", "/k1/award"},
        {"/families", "/f1/engagement/messages"},      {"/families", "/f1/funding/approve"},
        {"/families", "/f1/players/p1/shared-device"}, {"/families", "/f1/team-shop/orders"},
    };
    for (const auto& [base, path] : places) {
        for (const auto& [code, message] : codes) {
            SCOPED_TRACE(std::string(base) + path + " " + code);
            // Queued for POST, since the request below passes an empty JSON object as its body,
            // and a request with a JSON body is posted.
            server.queue(QStringLiteral("POST"),
                         QStringLiteral("/v1") + QLatin1String(base) + QLatin1String(path),
                         FakeResponse::json(409, Json{{"code", code}}));
            FamilyRepository repository(options(QLatin1String(base)));
            std::optional<QString> sentCode;
            EXPECT_EQ(
                failureOf(repository.request(QLatin1String(path), std::nullopt, Json::object()),
                          nullptr, &sentCode),
                QString::fromUtf8(message));
            EXPECT_EQ(sentCode, QLatin1String(code));
        }
    }
    // Every text the user can see has its Afrikaans row.
    for (const auto& [code, message] : codes)
        EXPECT_NE(familyClientText(QString::fromUtf8(message), true), QString::fromUtf8(message))
            << code;
}

TEST_F(FamilyEnvelope, TheTimeOutFollowsThePath) {
    struct Row {
        const char* base;
        const char* path;
        std::chrono::milliseconds expected;
    };
    // The longer limits depend on base and exact ending. /lesson/start gets 35s on /player but 15s
    // on /families, and with ?x=1 added it falls back to 15s even on /player. A path ending in
    // /file gets 60s on both bases.
    const Row rows[] = {
        {"/families", "/f1/players", 15s}, {"/families", "/lesson/start", 15s},
        {"/player", "/lesson/start", 35s}, {"/player", "/lesson/start?x=1", 15s},
        {"/player", "/home", 15s},         {"/families", "/f1/school-records-v1/r1/file", 60s},
        {"/player", "/x/file", 60s},
    };
    server.fallback(
        [](const test::RecordedRequest&) { return FakeResponse::json(200, Json::object()); });
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.base) + row.path);
        // The rule is checked twice, first by asking the static function and then through a real
        // request, so that a request which ignored the function would be noticed.
        EXPECT_EQ(FamilyRepository::timeoutFor(QLatin1String(row.base), QLatin1String(row.path)),
                  row.expected);
        // The fixture keeps this list for the whole test. Without clearing it, the second row
        // would find two entries and the size check below would fail.
        chosenTimeouts.clear();
        FamilyRepository repository(options(QLatin1String(row.base)));
        runTask(repository.request(QLatin1String(row.path)));
        // Exactly one entry means the callback is asked once per request. The check stops the test
        // on failure because the next line reads element 0.
        ASSERT_EQ(chosenTimeouts.size(), 1);
        EXPECT_EQ(chosenTimeouts[0], row.expected);
    }
}

TEST_F(FamilyEnvelope, ASilentServerRunsIntoTheTimeOut) {
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/f1/players"),
              FakeResponse::hang());
    // The path would get 15s; the callback returns 150ms instead, which keeps the test short while
    // the real time-out code still runs.
    shortenedTo = 150ms;
    FamilyRepository repository(options());
    QElapsedTimer clock;
    clock.start();
    std::optional<int> status;
    EXPECT_EQ(failureOf(repository.request(QStringLiteral("/f1/players")), &status),
              client_text::kOffline);
    // No answer came, so there is no HTTP status to report. A caller can tell being offline from a
    // refusal by this empty value.
    EXPECT_FALSE(status.has_value());
    // The bound lies between the shortened 150ms and the chosen 15s: it leaves room for a slow
    // machine, yet fails if the shortened value is not used.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(FamilyEnvelope, RequestsCarryTheFamilyHeadersAndTheirMethod) {
    server.fallback([](const test::RecordedRequest&) {
        return FakeResponse::json(200, Json{{"ok", true}});
    });
    FamilyRepository repository(options());
    runTask(repository.request(QStringLiteral("/f1/players")));
    Json body = Json::object();
    // The keys are set in an order that is not alphabetical. The body expected below has zeta
    // before alpha, so it also fails if the JSON type or the client sorts the keys.
    body["zeta"] = 1;
    body["alpha"] = 2;
    runTask(repository.request(QStringLiteral("/f1/players/link"), std::nullopt, body));
    // No method is named: the raw bytes alone make this a PUT, as the JSON body above makes a POST
    // and the lack of any body makes a GET.
    FamilyCall put;
    put.bytes = QByteArray("raw bytes");
    put.contentType = QStringLiteral("application/pdf");
    runTask(repository.requestResponse(QStringLiteral("/f1/school-records-v1/r/file"), put));

    const auto& sent = server.requests();
    // Stops the test unless all three requests arrived, since the loop below indexes them by the
    // order in which they were sent.
    ASSERT_EQ(sent.size(), 3);
    const char* methods[] = {"GET", "POST", "PUT"};
    // The GET also announces application/json although it has no body; only the raw upload
    // replaces the type with its own.
    const char* types[] = {"application/json", "application/json", "application/pdf"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].method, QLatin1String(methods[i]));
        EXPECT_EQ(sent[i].header(QStringLiteral("Authorization")),
                  QStringLiteral("Bearer parent.bearer.token"));
        EXPECT_EQ(sent[i].header(QStringLiteral("Content-Type")), QLatin1String(types[i]));
        EXPECT_EQ(sent[i].header(QStringLiteral("X-Home-Rewards")), QStringLiteral("1"));
        EXPECT_EQ(sent[i].header(QStringLiteral("X-Family-Features")), QStringLiteral("zovu-v1"));
    }
    EXPECT_EQ(sent[0].path, QStringLiteral("/v1/families/f1/players"));
    EXPECT_EQ(sent[1].body, QByteArray(R"({"zeta":1,"alpha":2})"));
    EXPECT_EQ(sent[2].body, QByteArray("raw bytes"));
}

TEST_F(FamilyEnvelope, AfterReplacesTheWholeQuery) {
    server.fallback(
        [](const test::RecordedRequest&) { return FakeResponse::json(200, Json::object()); });
    FamilyRepository repository(options());
    // Without a cursor the query of the path passes through unchanged, which is the reference for
    // the second request.
    runTask(repository.request(QStringLiteral("/f1/players?limit=5&sort=name")));
    // The cursor holds a slash and a space, so it comes back whole only if it is encoded on the
    // way out.
    runTask(repository.request(QStringLiteral("/f1/players?limit=5&sort=name"),
                               QStringLiteral("next/page 2")));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].query.toString(), QStringLiteral("limit=5&sort=name"));
    const QUrlQuery second = server.requests()[1].query;
    // One item left means that limit and sort are gone, not merely that after was added to them.
    EXPECT_EQ(second.queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(second.queryItemValue(QStringLiteral("after"), QUrl::FullyDecoded),
              QStringLiteral("next/page 2"));
}

// The sign-in gate refuses before anything is sent.
TEST_F(FamilyEnvelope, WithoutASignedInScopeNothingIsSent) {
    struct Row {
        const char* name;
        std::optional<QString> bearer;
        bool scope;
        bool blocked;
        bool closed;
    };
    // Each row breaks one condition and keeps the others good, so a refusal can be traced to that
    // condition. All of them end in the same sign-in text.
    const Row rows[] = {
        {"no bearer", std::nullopt, true, false, false},
        {"empty bearer", QString(), true, false, false},
        {"no scope", QStringLiteral("t.o.k"), false, false, false},
        {"blocked", QStringLiteral("t.o.k"), true, true, false},
        {"closed", QStringLiteral("t.o.k"), true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bearer = row.bearer;
        // The fixture members outlive the row, so scope is set again in both branches; otherwise
        // the rows after "no scope" would be refused for the wrong reason.
        if (!row.scope)
            scope.reset();
        else
            scope = QStringLiteral("scope-a");
        auto o = options();
        // The flag is copied into the callback, so the repository does not depend on the row for
        // its answer.
        o.blocked = [blocked = row.blocked] { return blocked; };
        FamilyRepository repository(o);
        if (row.closed)
            repository.close();
        EXPECT_EQ(failureOf(repository.request(QStringLiteral("/f1/players"))),
                  client_text::kSignIn);
    }
    // Checked after the loop, it covers the five rows together: a single request from any of them
    // would show here.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The application's own block: a sign-out, a credential change and a protected return.
TEST_F(FamilyEnvelope, TheSessionStatesBlockByDefault) {
    // options() leaves blocked unset, so the repository uses its built-in check of the session
    // state. The scope and bearer stay good throughout, which leaves that state as the reason for
    // a refusal.
    FamilyRepository repository(options());
    SessionScopeChanges::beginCredentialChange();
    EXPECT_EQ(failureOf(repository.request(QStringLiteral("/a"))), client_text::kSignIn);
    // Each state is ended before the next one starts. If the credential change were still open,
    // the refusal after sessionChanged(false) would prove nothing about the sign-out.
    SessionScopeChanges::endCredentialChange();
    SessionScopeChanges::sessionChanged(false);
    EXPECT_EQ(failureOf(repository.request(QStringLiteral("/a"))), client_text::kSignIn);
    // Signs in again first, so that the pending protected return is the one thing that blocks the
    // last request.
    SessionScopeChanges::sessionChanged(true);
    SessionScopeChanges::setProtectedReturnPending(true);
    EXPECT_EQ(failureOf(repository.request(QStringLiteral("/a"))), client_text::kSignIn);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FamilyEnvelope, ARepositoryServesTheScopeOfItsFirstRequestOnly) {
    server.fallback(
        [](const test::RecordedRequest&) { return FakeResponse::json(200, Json::object()); });
    FamilyRepository repository(options());
    // The first request ties the repository to the scope it finds; the later ones are measured
    // against it.
    runTask(repository.request(QStringLiteral("/a")));
    scope = QStringLiteral("another account");
    EXPECT_EQ(failureOf(repository.request(QStringLiteral("/a"))), client_text::kAccountChanged);
    // With the first scope back, the same repository works again, so a refusal for another scope
    // does not close it for good.
    scope = QStringLiteral(R"(["parent-1","tenant-a","centre-a"])");
    runTask(repository.request(QStringLiteral("/a")));
    // The scope text is unchanged here, but a new sign-in was announced. That alone ends the use
    // of this repository, so a caller needs a new one after each sign-in.
    SessionScopeChanges::sessionChanged(true);
    EXPECT_EQ(failureOf(repository.request(QStringLiteral("/a"))), client_text::kAccountChanged);
    // Four requests were made and two arrived: the refused ones stopped before anything was sent.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(FamilyEnvelope, ARevisionBumpDuringTheExchangeDropsTheAnswer) {
    // The handler runs after the request has left and before its answer is back, which puts the
    // sign-in in the middle of the exchange. A check made only before sending would let this 200
    // through.
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/f1/players"),
              [](const test::RecordedRequest&) {
                  SessionScopeChanges::sessionChanged(true); // a sign-in meanwhile
                  return FakeResponse::json(200, Json{{"items", Json::array()}});
              });
    FamilyRepository repository(options());
    EXPECT_EQ(failureOf(repository.request(QStringLiteral("/f1/players"))),
              client_text::kAccountChanged);
    // The request did go out, and once: the dropped answer is not followed by a second try under
    // the new session.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(FamilyEnvelope, CloseEndsARequestInFlightAsAnAccountChange) {
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/slow"), FakeResponse::hang());
    // Held by pointer so that it can be destroyed while its request is still waiting for an
    // answer.
    auto repository = std::make_unique<FamilyRepository>(options());
    auto pending = repository->request(QStringLiteral("/slow"));
    // Waits for the server to have the request, so the repository goes away during the exchange
    // and not before it. The pending task must then finish without using the destroyed object.
    QObject::connect(&server, &test::FakeHttpServer::requestReceived, &server,
                     [&repository] { repository.reset(); }); // the owner goes: it closes
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(std::move(pending)), client_text::kAccountChanged);
    // The server never answers, so only the close can end the request this soon; an ordinary
    // time-out would take 15s and give the offline text.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(FamilyEnvelope, AnAnswerThatIsNoObjectIsAFormatError) {
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/list"),
              FakeResponse::json(200, Json::array({1, 2})));
    FamilyRepository repository(options());
    // The status is 200, so this is a FamilyFormatError and not a FamilyRequestException.
    // failureOf() would reduce it to its marker for other failures, hence the direct check of the
    // type.
    EXPECT_THROW(runTask(repository.request(QStringLiteral("/list"))), FamilyFormatError);
}

TEST_F(FamilyEnvelope, AFailureLogsItsPathWithoutQueryOrCredentials) {
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    server.fallback([](const test::RecordedRequest&) {
        return FakeResponse::json(500, Json{{"code", "BROKEN"}});
    });
    FamilyRepository repository(options());
    // The path has a query and a cursor is given as well. The cursor replaces the query in the
    // request, but both texts are in the client's hands and neither may reach the log.
    failureOf(repository.request(QStringLiteral("/f1/players?code=1234567890"),
                                 QStringLiteral("cursor-secret")));
    const QString all = lines.join(u'\n');
    // The logged path starts at the base path, without /v1. This check also gives the next ones
    // their meaning, as an empty log would pass them all.
    EXPECT_TRUE(all.contains(QStringLiteral("GET /families/f1/players"))) << all.toStdString();
    for (const char* hidden : {"1234567890", "cursor-secret", "parent.bearer.token", "Bearer"})
        EXPECT_FALSE(all.contains(QLatin1String(hidden))) << hidden;
}

// Needs no server or fixture, because the stage is worked out from the path and from whether there
// is a body.
TEST(FamilyStage, TheStageNamesTheKindOfRequest) {
    struct Row {
        const char* path;
        bool body;
        const char* stage;
    };
    // Where several words match, the order decides: a school record or team-shop path ending in
    // /calendar stays school or team_shop. The query is left out, so /f/calendar?from=/zovu is
    // calendar.read. A body usually turns read into command, but player.home and team.players keep
    // one name either way. An empty path falls through to family.read.
    const Row rows[] = {
        {"/f/school-records-v1/r/calendar", false, "school.read"},
        {"/f/school-records-v1/r", true, "school.command"},
        {"/f/team-shop/calendar", false, "team_shop.read"},
        {"/f/team-shop/orders", true, "team_shop.command"},
        {"/f/calendar/commands", true, "calendar.command"},
        {"/f/calendar?from=/zovu", false, "calendar.read"},
        {"/lesson/start", true, "lesson.start"},
        {"/home", false, "player.home"},
        {"/home?x=/zovu", true, "player.home"},
        {"/f/p/learning/workspace", false, "mission.workspace"},
        {"/f/p/zovu/commands", true, "zovu.command"},
        {"/f/p/zovu", false, "zovu.read"},
        {"/f/players", false, "team.players"},
        {"/f/players?after=x", true, "team.players"},
        {"/f/players/p/devices", false, "player.devices"},
        {"/f/players/link", true, "family.command"},
        {"", false, "family.read"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FamilyRepository::stage(QLatin1String(row.path), row.body),
                  QLatin1String(row.stage))
            << row.path;
}

} // namespace
} // namespace tessaly::family
