/*
 * Checks how a provider's identity is read from a player's home document, how an activity is
 * matched to one linked student, and how a logo address is judged and its bytes fetched. The first
 * three tests are tables of JSON or text, with SCOPED_TRACE naming the case that fails. The last
 * one runs ProviderLogoSource against a local FakeHttpServer through a transport that counts its
 * requests, which tells an address refused beforehand from a reply that was turned down.
 */
#include "app/features/family_presentation/learning_provider.h"
#include "family_test_transport.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace tessaly;
using family::LearningProviderIdentity;

TEST(LearningProviderIdentity, FromPlayerHome) {
    // The blanks around tenantId and centreName are deliberate: the identity is expected to give
    // both back trimmed.
    const Json world{{"tenantId", " vessa-dravek "},
                     {"centreId", "c1"},
                     {"providerName", "Vessa Dravek"},
                     {"centreName", " Ridgeview "},
                     {"logoUrl", "https://cdn.example/logo.png"}};
    struct Case {
        const char* what;
        Json home;
        const char* displayName; // nullptr: no identity
        const char* label;
    };
    // Each variant differs from world in one field. A blank centre name is replaced by "Your
    // centre", an empty tenant leaves no identity at all, and a provider name that is a number is
    // merely dropped from the label.
    Json noName = world;
    noName["centreName"] = "  ";
    Json noTenant = world;
    noTenant["tenantId"] = "";
    Json numberName = world;
    numberName["providerName"] = 12;
    // An identity needs a home of kind student whose centreId equals the one inside the world. The
    // personal player fails the first condition and centre c2 the second.
    const Case cases[] = {
        {"a linked learner of its own centre",
         {{"sourceKind", "student"}, {"centreId", "c1"}, {"learningWorld", world}},
         "Ridgeview",
         "Vessa Dravek, Ridgeview"},
        {"a personal player with a world",
         {{"sourceKind", "personal"}, {"centreId", "c1"}, {"learningWorld", world}},
         nullptr,
         nullptr},
        {"a world of another centre",
         {{"sourceKind", "student"}, {"centreId", "c2"}, {"learningWorld", world}},
         nullptr,
         nullptr},
        {"an empty centre name",
         {{"sourceKind", "student"}, {"centreId", "c1"}, {"learningWorld", noName}},
         "Your centre",
         "Vessa Dravek, Your centre"},
        {"no tenant",
         {{"sourceKind", "student"}, {"centreId", "c1"}, {"learningWorld", noTenant}},
         nullptr,
         nullptr},
        {"a world that is no map",
         {{"sourceKind", "student"}, {"centreId", "c1"}, {"learningWorld", "c1"}},
         nullptr,
         nullptr},
        {"a provider name that is no text",
         {{"sourceKind", "student"}, {"centreId", "c1"}, {"learningWorld", numberName}},
         "Ridgeview",
         "Ridgeview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto identity = LearningProviderIdentity::fromPlayerHome(c.home);
        ASSERT_EQ(identity.has_value(), c.displayName != nullptr);
        // Where no identity is expected there is nothing further to read, and dereferencing the
        // empty optional would be undefined.
        if (!identity)
            continue;
        EXPECT_EQ(identity->tenantId(), QStringLiteral("vessa-dravek"));
        EXPECT_EQ(identity->displayName(), QString::fromUtf8(c.displayName));
        EXPECT_EQ(identity->accessibleLabel(), QString::fromUtf8(c.label));
    }
}

TEST(LearningProviderIdentity, LinkedStudentForActivity) {
    // Wraps the slug in the given number of rawPayload layers. The student entry adds one more, so
    // nested(1, ...) puts the slug two levels down and nested(20, ...) puts it 21 down, past the
    // bound.
    auto nested = [](int levels, const char* slug) {
        Json inner{{"slug", slug}};
        for (int i = 0; i < levels; ++i)
            inner = Json{{"rawPayload", inner}};
        return inner;
    };
    // Two students share S-1 under different keys, studentNumber and externalId, which makes that
    // alias ambiguous.
    const std::vector<Json> students = {
        Json{{"slug", "amara"}, {"id", 5}, {"aliases", "x"}},
        Json{{"name", "Kiran"}, {"rawPayload", nested(1, "kiran-naidoo")}},
        Json{{"studentNumber", "S-1"}},
        Json{{"externalId", "S-1"}},
        Json{{"name", "Deep"}, {"rawPayload", nested(20, "deep")}},
    };
    struct Case {
        const char* what;
        Json activity;
        const char* name; // the matched learner's slug or name; nullptr: nobody
    };
    // A match needs exactly one student, so S-1 finds nobody rather than the first of the two.
    // Slugs are compared exactly, without trimming or folding case, and an empty slug is no slug.
    const Case cases[] = {
        {"a direct slug", {{"studentSlug", "amara"}}, "amara"},
        {"a number id matches its text", {{"studentAliases", {5}}}, "amara"},
        {"a slug two levels down in rawPayload", {{"studentSlug", "kiran-naidoo"}}, "Kiran"},
        {"one alias in two learners", {{"studentAliases", {"S-1"}}}, nullptr},
        {"an empty slug and no aliases", {{"studentSlug", ""}}, nullptr},
        {"surrounding blanks do not match", {{"studentSlug", " amara "}}, nullptr},
        {"case counts", {{"studentSlug", "Amara"}}, nullptr},
        {"aliases that are no list are ignored", {{"studentAliases", "amara"}}, nullptr},
        {"nesting deeper than the bound is not followed", {{"studentSlug", "deep"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = family::linkedStudentForActivity(students, c.activity);
        ASSERT_EQ(found.has_value(), c.name != nullptr);
        if (!found)
            continue;
        // Kiran's slug lies inside rawPayload, not at the top, so the name identifies that
        // student. The key is looked for first because operator[] on a const JSON object must not
        // be given a missing one.
        const Json& key = found->contains("slug") ? (*found)["slug"] : (*found)["name"];
        EXPECT_EQ(key.get<std::string>(), c.name);
    }
}

TEST(LearningProviderLogo, OnlyHttpsWithAHostAndNoUser) {
    struct Case {
        const char* address;
        bool fetched;
    };
    // Surrounding blanks are removed before the address is judged. It then needs the https scheme
    // and a host, and must carry no user part, with or without a password.
    const Case cases[] = {
        {"https://cdn.example/logo.png", true},
        {"  https://cdn.example/logo.png  ", true},
        {"http://cdn.example/logo.png", false},
        {"https://user@cdn.example/logo.png", false},
        {"https://user:pw@cdn.example/logo.png", false},
        {"/images/logo.png", false},
        {"logo.png", false},
        {"https:///logo.png", false},
        {"HTTPS://cdn.example/logo.png", true}, // the scheme is read in lower case
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(family::providerLogoAddress(QString::fromUtf8(c.address)).has_value(), c.fetched);
    }
    // The decode width is the shown width times the pixel ratio, so 46 × 1.5 gives exactly 69.
    EXPECT_EQ(family::providerLogoDecodeWidth(46, 1.0), 46);
    EXPECT_EQ(family::providerLogoDecodeWidth(46, 1.5), 69);
    EXPECT_EQ(family::providerLogoDecodeWidth(25, 1.25), 32); // 31.25 rounded up
}

TEST(LearningProviderLogo, FetchesThroughTheTransportWithinItsLimits) {
    test::FakeHttpServer server;
    QImage picture(400, 400, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer must be open for writing before save. The encoded bytes land in png, which serves
    // both as the reply's body and as the expected result.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.on(QStringLiteral("GET"), QStringLiteral("/logo.png"),
              test::FakeResponse{200, {{"Content-Type", "image/png"}}, png});
    server.on(QStringLiteral("GET"), QStringLiteral("/moved.png"),
              test::FakeResponse{302, {{"Location", "/logo.png"}}, {}});
    // One byte over the limit, the smallest body that must be turned down.
    server.on(
        QStringLiteral("GET"), QStringLiteral("/huge.png"),
        test::FakeResponse{200, {}, QByteArray(family::ProviderLogoSource::kLogoLimit + 1, 'x')});
    // Shared with the source, so the test can still reset and read its counter.
    auto transport = std::make_shared<test::PlainForTestsTransport>();
    family::ProviderLogoSource source(transport);
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(server.port());

    struct Case {
        QString address;
        bool bytes;
        int sent;
    };
    // The sent figure shows where a fetch stopped: 1 means the request went out and its reply was
    // not usable, 0 that the address was refused first. Nothing is registered for /missing.png.
    const Case cases[] = {
        {base + QStringLiteral("/logo.png"), true, 1},
        {base + QStringLiteral("/moved.png"), false, 1}, // no redirect followed
        {base + QStringLiteral("/huge.png"), false, 1},
        {base + QStringLiteral("/missing.png"), false, 1},
        {QStringLiteral("http://127.0.0.1:%1/logo.png").arg(server.port()), false, 0},
        {QStringLiteral("https://me@127.0.0.1:%1/logo.png").arg(server.port()), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Reset for each case, so the count belongs to that address alone.
        transport->sent = 0;
        const auto got = test::runTask(source.fetch(c.address));
        EXPECT_EQ(got.has_value(), c.bytes);
        EXPECT_EQ(transport->sent, c.sent);
        if (got)
            EXPECT_EQ(*got, png);
    }
    // One request over the whole table: the redirect's target was not fetched, and the http
    // address and the one with a user never reached the server.
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/logo.png")), 1);
}
