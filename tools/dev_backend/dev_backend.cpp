/*
 * Runs a local development back-end: an HTTP front on the loopback address that signs demo users
 * in, issues its own tokens and serves centre, family and child data. DevBackend::listen loads or
 * seeds the state, starts the cloud server and sign-in page, wires the services to each other and
 * makes the front last. Front offers a request to the services that answer with files, then to
 * Impl::route, a chain of branches where the first match answers. Accounts, legacy tokens, revoked
 * sessions and the signing key are kept on disk, so credentials survive a restart.
 */
#include "tools/dev_backend/dev_backend.h"

#include "app/core/json.h"
#include "tests/support/cloud_server/cloud_server.h"
#include "tests/support/evaluation_server/evaluation_server.h"
#include "tests/support/report_card_server/report_card_server.h"
#include "tests/support/rewards_server/rewards_server.h"
#include "tools/dev_backend/desktop_auth.h"
#include "tools/dev_backend/dev_activity_inbox.h"
#include "tools/dev_backend/dev_arcade_stages.h"
#include "tools/dev_backend/dev_centre_desk.h"
#include "tools/dev_backend/dev_centre_live.h"
#include "tools/dev_backend/dev_centre_stories.h"
#include "tools/dev_backend/dev_child_lesson.h"
#include "tools/dev_backend/dev_documents.h"
#include "tools/dev_backend/dev_evaluations.h"
#include "tools/dev_backend/dev_family.h"
#include "tools/dev_backend/dev_family_calendar.h"
#include "tools/dev_backend/dev_family_worlds.h"
#include "tools/dev_backend/dev_learning_assignments.h"
#include "tools/dev_backend/dev_school_records.h"
// A child's achievements and Zovu home rewards.
#include "tools/dev_backend/dev_kid_stuff.h"
#include "tools/dev_backend/dev_parent_profile.h"
#include "tools/dev_backend/dev_zovu.h"
// The parent's family home: the guardian's two families and the player link.
#include "tools/dev_backend/dev_family_engagement.h"
#include "tools/dev_backend/dev_family_home.h"
#include "tools/dev_backend/dev_family_hub.h"
#include "tools/dev_backend/dev_learning.h"
#include "tools/dev_backend/dev_learning_worlds.h"
#include "tools/dev_backend/dev_lesson_completion.h"
#include "tools/dev_backend/dev_lumarok.h"
#include "tools/dev_backend/dev_narration.h"
#include "tools/dev_backend/dev_parent.h"
#include "tools/dev_backend/dev_player_home.h"
#include "tools/dev_backend/dev_problem_reports.h"
#include "tools/dev_backend/dev_registration.h"
#include "tools/dev_backend/dev_report_cards.h"
#include "tools/dev_backend/dev_schedule.h"
#include "tools/dev_backend/dev_store_catalogue.h"
#include "tools/dev_backend/dev_student_dashboard.h"
#include "tools/dev_backend/dev_team_shop.h"
#include "tools/dev_backend/dev_text.h"

#include <QAbstractHttpServer>
#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

namespace tessaly::devbackend {
namespace {

// The URL alphabet without padding is the form a JWT needs for its three parts. Minting and
// checking both use this helper, so equal bytes give equal text.
QByteArray base64url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Draws from the operating system's generator, as the results serve as passwords and tokens. The
// alphabet leaves out l, o, I, O, 0 and 1, which are easily misread when typed from a screen.
QString randomText(int length) {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    // The size of the array counts the closing null character, so one is taken off to keep it from
    // being drawn.
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return out;
}

// Holds pointers to string literals, which lets the table below be constexpr. Accounts and learner
// rows refer to a centre by id, while tokens and rewards accounts use its tenant.
struct Centre {
    const char* id;
    const char* name;
    const char* tenant;
    const char* primary; // the tenant's branding colours
    const char* secondary;
};

constexpr Centre kCentres[] = {
    {"riverside", "Riverside Reading Centre", "tenant-riverside", "#1d4ed8", "#f59e0b"},
    {"hillcrest", "Hillcrest Learning Centre", "tenant-hillcrest", "#7b1fa2", "#fb8c00"},
};

// Never fails: an unknown or empty id gives the first centre. An account without a centre
// therefore still gets that centre's tenant in its token, and code that must tell the two cases
// apart tests the account's centre text itself. The reference points into a static table and stays
// valid.
const Centre& centreOf(const QString& id) {
    for (const Centre& c : kCentres)
        if (id == QLatin1String(c.id))
            return c;
    return kCentres[0];
}

// What a learner reads in lessons and in the evaluation's graded reading test: a story of the
// bundled lessons, how it is paced and the speeds measured so far. Empty fields are left out.
struct Reading {
    // The defaults are empty strings and not null pointers, because learner reads the first
    // character of each to see whether it was given.
    const char* story = "";
    const char* method = "";
    const char* onlineSpeed = "";
    const char* testedSpeed = "";
};

// Builds one learner row. The lesson speeds and lists are added just for a learner with a story,
// so a row without one has no lesson sections at all.
Json learner(const char* slug, const char* first, const char* last, const char* grade,
             const char* centre, const char* language, int level, Reading reading = {}) {
    // The name, grade and language also under the keys the device's learner rows are read from.
    Json j{{"student_slug", slug},
           {"first_name", first},
           {"surname", last},
           {"name", std::string(first) + " " + last},
           {"grade", grade},
           {"school_grade", grade},
           {"franchise_id", centre},
           {"online_language", language},
           {"learning_language", language},
           {"online_level", level},
           {"online_access", "yes"},
           {"status", "active"}};
    const std::pair<const char*, const char*> extras[] = {
        {"online_story", reading.story},
        {"online_reading_method", reading.method},
        {"online_reading_speed", reading.onlineSpeed},
        {"tested_reading_speed", reading.testedSpeed}};
    for (const auto& [key, value] : extras)
        if (*value)
            j[key] = value;
    // A learner with a story has a lesson of every section, with the lists of its language.
    if (*reading.story) {
        // The language name has to be exactly "Afrikaans" to choose that language's lists; any
        // other name gets the English ones.
        const bool afrikaans = QLatin1String(language) == QLatin1String("Afrikaans");
        // The value is one string that holds a JSON array as text, joined from two raw literals,
        // and not a JSON array itself. A reader has to parse it a second time.
        j["online_lesson_sections"] =
            R"(["eye_kinetics","perceptual_reading","perceptual_spelling","writing","spelling",)"
            R"("ticket","reading","practice_spelling","perceptual_spelling_adv"])";
        j["online_spelling_speed"] = "900";
        j["online_percep_reading"] = afrikaans ? "ML52" : "ML51";
        j["online_percep_reading_speed"] = "120";
        j["online_percep_spelling"] = "DA1";
        j["online_percep_spelling_speed"] = "700";
        j["online_percep_spelling_adv"] = demoSightWords(afrikaans);
        j["online_percep_spelling_adv_speed"] = "800";
        j["online_ticket_group"] = "1";
        j["online_ticket_speed"] = "2000";
        j["online_ticket_type"] = "words";
        j["online_ticket_selected"] = 1;
    }
    return j;
}

// The lesson settings of a learner row: its "online_" keys.
Json lessonSettingsOf(const Json& row) {
    // The prefix decides what counts as a setting, with online_access taken out by name because it
    // shares that prefix. A learner without a story still yields online_language and online_level.
    Json settings = Json::object();
    for (const auto& [key, value] : row.items())
        if (QString::fromStdString(key).startsWith(QLatin1String("online_")) &&
            key != "online_access")
            settings[key] = value;
    return settings;
}

// A JSON value as a cloud document field.
Json cloudField(const Json& value) {
    // Wraps a value in the typed form of a cloud document, calling itself for the members of
    // objects and arrays. For example {"a": [900, true]} becomes a mapValue whose field a is an
    // arrayValue holding {"integerValue": "900"} and {"booleanValue": true}.
    if (value.is_object()) {
        Json fields = Json::object();
        for (const auto& [key, v] : value.items())
            fields[key] = cloudField(v);
        return Json{{"mapValue", {{"fields", fields}}}};
    }
    if (value.is_array()) {
        Json values = Json::array();
        for (const Json& v : value)
            values.push_back(cloudField(v));
        return Json{{"arrayValue", {{"values", values}}}};
    }
    if (value.is_boolean())
        return Json{{"booleanValue", value}};
    // Whole numbers travel as text in this format. The test has to come before the general number
    // test, which accepts integers too and would send 900 as a doubleValue.
    if (const std::optional<qint64> n = json::asWhole<qint64>(value))
        return Json{{"integerValue", std::to_string(*n)}};
    if (value.is_number())
        return Json{{"doubleValue", value}};
    if (value.is_string())
        return Json{{"stringValue", value}};
    // Reached by a JSON null and by whatever none of the tests above recognised.
    return Json{{"nullValue", nullptr}};
}

// The learners of each centre; the family's two children are at the first centre. Maya has no
// story yet, so the graded reading test asks for one.
Json learnersOf(const QString& centre) {
    // Any id other than "hillcrest", even an empty one, yields the first centre's rows. The family
    // filters therefore also check that the account has a centre. Rows are built afresh on each
    // call, so a change made to a returned row is not kept.
    if (centre == QLatin1String("hillcrest")) {
        Json all = Json::array({learner("thandi-dlamini", "Thandi", "Dlamini", "4", "hillcrest",
                                        "English", 5, {"BRIDGE", "full", "", ""}),
                                learner("pieter-botha", "Pieter", "Botha", "2", "hillcrest",
                                        "Afrikaans", 2, {"FIETS", "word", "60", "72"})});
        for (const Json& l : CentreDesk::rosterOnlyLearners(centre))
            all.push_back(l);
        return all;
    }
    return Json::array({learner("kiran-naidoo", "Kiran", "Naidoo", "3", "riverside", "English", 4,
                                {"MARKET", "line", "80", ""}),
                        learner("maya-naidoo", "Maya", "Naidoo", "1", "riverside", "English", 1),
                        learner("lwazi-mokoena", "Lwazi", "Mokoena", "5", "riverside", "English", 7,
                                {"GARDEN", "full", "95", "110"})});
}

// The one list of which learner rows belong to the demo family. The family filters, invoices and
// legacy login read it, and each slug has to match a row of learnersOf to become visible.
const QStringList kFamilyLearners{QStringLiteral("kiran-naidoo"), QStringLiteral("maya-naidoo")};

// One record serves both kinds of account. For staff, uid is the identity in the token; for a
// family, uid is the guardian id and the token carries cloudUid instead. Code that compares an
// account with token claims has to make that choice.
struct Account {
    QString kind; // "staff" or "family"
    QString email, password, uid, role, centre, firstName, surname;
    // Empty for the seeded family until listen registers it with the cloud server; a family
    // created at sign-in has it from the start.
    QString cloudUid; // family only
    QString username;

    bool family() const { return kind == QLatin1String("family"); }
    QString displayName() const { return firstName + u' ' + surname; }

    // These keys are the format of the state file and have to match those read by fromJson, or a
    // field is lost at the next start.
    Json toJson() const {
        return Json{{"kind", u8(kind)},           {"email", u8(email)},
                    {"password", u8(password)},   {"uid", u8(uid)},
                    {"role", u8(role)},           {"centre", u8(centre)},
                    {"firstName", u8(firstName)}, {"surname", u8(surname)},
                    {"cloudUid", u8(cloudUid)},   {"username", u8(username)}};
    }
    // The initialiser is positional, so its order has to follow the declaration of the fields
    // exactly; a new field belongs at the same place in both.
    static Account fromJson(const Json& j) {
        return Account{trimmedAt(j, "kind"),      trimmedAt(j, "email"),   trimmedAt(j, "password"),
                       trimmedAt(j, "uid"),       trimmedAt(j, "role"),    trimmedAt(j, "centre"),
                       trimmedAt(j, "firstName"), trimmedAt(j, "surname"), trimmedAt(j, "cloudUid"),
                       trimmedAt(j, "username")};
    }
};

// What a route hands back to the front, which looks at the fields in a fixed order: drop first,
// then a picture, then a delayed JSON answer, then a plain one. A delay given together with a
// content type has no effect.
struct Reply {
    int status = 200;
    Json body = Json::object();
    // A picture instead of JSON when a content type is given.
    QByteArray raw;
    // A non-empty type is the switch that sends raw instead of body.
    QByteArray contentType;
    // The connection is closed without an answer.
    bool drop = false;
    // The answer waits this long (a slow service).
    int delayMs = 0;
};

// The artwork of a seeded store item: a round badge in the item's own colour.
// A frame is drawn over the learner's picture, so its artwork is a ring with a clear middle;
// the other looks are a filled disc.
QByteArray artworkPng(int n, bool frame) {
    // Colours repeat after four items, so items 1 and 5 have the same fill. Drawing uses no random
    // or changing input, which keeps the picture of an item the same from run to run.
    static const QRgb colours[] = {0xFFFFB74D, 0xFF4FC3F7, 0xFFBA68C8, 0xFF81C784};
    const QRgb fill = colours[n % 4];
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            // The middle of 96 pixels numbered 0 to 95 lies at 47.5, so the badge is symmetric.
            const double dx = x - 47.5;
            const double dy = y - 47.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Frames colour just the band between radius 38 and 46, with the outer two pixels
            // white. Everything else keeps the transparent fill, so the picture beneath shows
            // through.
            if (frame) {
                if (r < 46 && r > 38)
                    image.setPixel(x, y, r > 44 ? 0xFFFFFFFF : fill);
            } else if (r < 46) {
                // From the outside in: a white rim beyond radius 40, the item's colour, and a pale
                // core within radius 14.
                image.setPixel(x, y, r > 40 ? 0xFFFFFFFF : (r < 14 ? 0xFFFFF8E1 : fill));
            }
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The gateway's own XP figures of the learners still on the legacy awards.
Json legacyXp(const QString& slug) {
    // Each total is the sum of its two parts, 420 + 95 = 515 here, and has to be kept so by hand.
    // Learners not named get zeros and not an empty object, so readers can take the three keys for
    // granted.
    if (slug == QLatin1String("maya-naidoo"))
        return Json{{"lessonXp", 420}, {"gameXp", 95}, {"xpTotal", 515}};
    if (slug == QLatin1String("pieter-botha"))
        return Json{{"lessonXp", 310}, {"gameXp", 60}, {"xpTotal", 370}};
    return Json{{"lessonXp", 0}, {"gameXp", 0}, {"xpTotal", 0}};
}

// The machine-readable code is added just when one is given; without it the body holds the message
// alone.
Reply error(int status, const QString& message, const char* code = nullptr) {
    Reply r{status, Json{{"message", u8(message)}}};
    if (code)
        r.body["code"] = code;
    return r;
}

// Declared ahead because Impl owns a Front, while Front's request handler needs the full
// definition of Impl.
class Front;

} // namespace

// All state behind DevBackend. Services held by value exist from construction; those held by
// pointer are made in listen, since they need a bound page, a cloud account id or the token
// signer. That is why route tests a pointer before using such a service.
struct DevBackend::Impl {
    explicit Impl(DevBackendOptions o)
        : options(std::move(o)),
          narration(QDir(options.dataFolder).filePath(QStringLiteral("narration")),
                    options.narration) {}

    // Has to stay ahead of the services whose initialisers read it, narration and arcadeStages,
    // because members are initialised in the order of their declaration.
    DevBackendOptions options;
    // The spelling bee's rendered narration.
    DevNarration narration;
    // Null until listen makes it, so code that may run earlier checks it before writing a
    // document.
    std::unique_ptr<cloud::CloudServer> cloud;
    // Told of each request before routing, whatever its answer will be.
    DevBackend::RequestObserver observer;
    std::unique_ptr<Front> http;
    std::unique_ptr<DesktopAuth> desktopAuth;
    // The family and player services, with the child devices' pairing.
    std::unique_ptr<DevFamily> family;
    std::unique_ptr<DevTeamShop> teamShop;
    std::unique_ptr<DevFamilyEngagement> familyEngagement;
    // The child device's family calendar, kept for the run.
    DevFamilyCalendar familyCalendar;
    // The family's one allowance and each player's earned Raviz, for every service that reads them.
    std::shared_ptr<DevFamilyRaviz> raviz = std::make_shared<DevFamilyRaviz>();
    // The family's Zovu economy, kept for the run.
    DevZovu zovu{{}, raviz};
    DevParent parentHome;
    // The family's invoice PDFs, made at start.
    DevDocuments documents;
    // The optional routes share one convention: no value means that the path belongs to another
    // service and the search goes on, while a refusal such as 401 is a real answer and ends it.
    std::optional<reportcards::Reply> documentRoute(const QString& method, const QString& path,
                                                    const QByteArray& authorization);
    // A learner's school records and their report files, for the run.
    DevSchoolRecords schoolRecords;
    // Centre-assigned arcade practice, for the run.
    DevLearningAssignments assignments;
    std::optional<Reply> assignmentRoute(const QString& method, const QString& path,
                                         const QUrlQuery& query, const Json& body,
                                         const QByteArray& authorization);
    std::optional<DevSchoolRecords::Reply> schoolRoute(const QString& method, const QString& path,
                                                       const QHttpServerRequest& request);
    DevProblemReports problemReports;
    // Kiran's centre world and home lesson; made once the https page listens.
    std::unique_ptr<DevFamilyWorlds> familyWorlds;
    // The guardian's families and the player link, ahead of the family service.
    std::unique_ptr<DevFamilyHome> familyHome;
    // The family hub: linkable players, links and a newcomer's first family, ahead of both.
    std::unique_ptr<DevFamilyHub> familyHub;
    std::unique_ptr<DevParentProfile> parentProfile;
    // What a child's Kid Mode home reads beyond the player record: capabilities, the centre
    // lesson, the learning.
    DevPlayerHome playerHome;
    DevLearning learning{[] { return QDateTime::currentDateTimeUtc(); }};
    // A child's centre lesson started from its Kid Mode home.
    DevChildLesson childLesson;
    QString googleUid; // the cloud account of the browser sign-in's demo parent
    // Zero until the listening socket is bound. Addresses built by origin are of use from then on.
    quint16 port = 0;
    // Signs the account tokens of mintJwt as well as the tokens of the family service, and
    // verifyJwt checks both with it. It is saved with the accounts, so tokens stay valid over a
    // restart until they expire.
    QByteArray signingKey;
    // The lookups byEmail, byUid, bearerAccount and newFamily return pointers into this list.
    // Appending an account can move the entries, so such a pointer must not be used after
    // newFamily has run again.
    QList<Account> accounts;
    std::map<QString, QString> legacyTokens; // token -> e-mail
    // Its accounts live for the run: a restart seeds them again.
    rewards::RewardsServer rewardsService;
    // The store catalogue of the rewards service's learners, with two XP discoveries.
    DevStoreCatalogue storeCatalogue;
    // The store items' pictures by their path below the origin.
    QHash<QString, QByteArray> artwork;
    void seedRewards();
    // A learner's progress where it is kept: its rewards account when it has one, else the legacy
    // awards. The family service, the Zovu home and the learning document all answer this one.
    Json progressOf(const QString& playerId, bool rewardsAccount) const {
        // Looks for a rewards account under both tenants, since the caller passes just the player
        // id, and the first one found answers. Without an account it goes on to the legacy figures
        // below.
        if (rewardsAccount)
            for (const char* tenant : {"tenant-riverside", "tenant-hillcrest"}) {
                const Json account = rewardsService.account(tenant, playerId.toStdString());
                if (!account.is_object())
                    continue;
                return Json{{"source", "rewards_account"},
                            {"xp", Json{{"total", account["account"]["xp"]["total"]}}},
                            {"balanceRazurUnits", account["account"]["balanceRazurUnits"]}};
            }
        // A family learner without legacy XP is still reported as legacy, with a total of 0. A
        // player outside the list gets the source "none", so the two cases can be told apart.
        if (kFamilyLearners.contains(playerId))
            return Json{{"source", "legacy"},
                        {"xp", Json{{"total", legacyXp(playerId)["xpTotal"]}}}};
        return Json{{"source", "none"}, {"xp", Json{{"total", 0}}}};
    }
    // The assessment endpoints: publish, replace, reports and the report-link resolver. Its
    // evaluations live for the run.
    evaluations::EvaluationServer evaluationService;
    // The answer of an assessment path for a gateway bearer (the resolver also takes the
    // legacy one); none for any other path.
    std::optional<evaluations::Reply> evaluationRoute(const QString& method, const QString& path,
                                                      const QUrlQuery& query,
                                                      const QByteArray& body,
                                                      const QByteArray& authorization);
    // The report cards of every learner: staff manage their centre's, a family reads what its
    // children's centre shared. They live for the run.
    reportcards::ReportCardServer reportCards;
    std::optional<reportcards::Reply> reportCardRoute(const QString& method, const QString& path,
                                                      const QUrlQuery& query,
                                                      const QByteArray& body,
                                                      const QByteArray& authorization);
    // Checked by verifyJwt on each bearer and written to the state file, so a signed-out token is
    // still refused after a restart.
    QStringList revoked; // session ids signed out
    // The learners' lesson settings as the gateway keeps them, with what the devices synced, and
    // their selected files; both live for the run.
    struct LessonSettings {
        // What the device reads and the cloud copy shows. It also carries a copy of selectedFiles
        // under that key once a file has been chosen.
        Json settings = Json::object();
        // Set by the server at each accepted sync and sent with the settings, so a device can tell
        // which side is newer.
        qint64 updatedAtMs = 0;
        Json selectedFiles = Json::object();
    };
    // Filled by settingsOf the first time a learner is asked for. Adding to a std::map does not
    // move its entries, so a reference to one learner's settings stays good while others are
    // added.
    std::map<QString, LessonSettings> lessonSettings;
    LessonSettings& settingsOf(const QString& slug, const QString& centre);
    void mirrorSettings(const QString& centre, const QString& slug);
    // The learner rows an account may read: the centre's, or the family's children.
    Json visibleLearners(const Account& a) const;
    bool sees(const Account& a, const QString& slug) const;
    // The centre dashboard's roster day, day syncs, home lessons and timetable; the day syncs
    // touch the tenant's schedule documents in the cloud.
    CentreDesk centreDesk{[this](const QString& path, const Json& fields) {
        // The pointer is read at the time of the call, because this callback is set up at
        // construction, before the cloud server exists.
        if (cloud)
            cloud->putDocument(path, fields);
    }};
    // The play hub's presence pings and the centre's contract snapshot, for the run.
    CentreLive centreLive;
    // The families' centre lessons and the guardians' answers to them, for the run.
    DevSchedule familySchedule;
    ActivityInbox activityInbox;
    // A finished lesson's XP, completions and arcade lesson rewards; they live for the run.
    LessonCompletions lessonCompletions;
    // The stage ladder's progression and content, as the options script them.
    DevArcadeStages arcadeStages{DevArcadeStages::scriptNamed(options.arcadeContent)
                                     .value_or(DevArcadeStages::Script::normal)};
    // The legacy learners' cloud progress (their XP as the lesson mirror raises it).
    void seedStudentProgress();

    QString statePath() const {
        return QDir(options.dataFolder).filePath(QStringLiteral("dev_backend_state.json"));
    }
    // The rewards service's cloud players, kept across runs so a device's uploads stay.
    QString playersPath() const {
        return QDir(options.dataFolder).filePath(QStringLiteral("dev_arcade_players.json"));
    }
    // Parses without exceptions, so damaged text does not stop the start. When there is no file to
    // open, the players seeded so far simply stay as they are.
    void loadPlayers() {
        QFile file(playersPath());
        if (file.open(QIODevice::ReadOnly))
            rewardsService.restorePlayers(
                Json::parse(file.readAll().toStdString(), nullptr, false));
    }
    // QSaveFile writes to a temporary file and replaces the old one at commit, so an interrupted
    // write leaves the earlier players intact. A file that cannot be opened is passed over without
    // an error.
    void savePlayers() const {
        QSaveFile file(playersPath());
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QByteArray::fromStdString(rewardsService.playersState().dump()));
        file.commit();
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    bool loadOrSeed();
    bool save() const;
    // The log function is optional; callers need not test for it.
    void log(const QString& line) const {
        if (options.log)
            options.log(line);
    }

    // Ignores case and the spaces around the address asked for, and returns null when no account
    // has it.
    Account* byEmail(const QString& email) {
        for (Account& a : accounts)
            if (a.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0)
                return &a;
        return nullptr;
    }
    Account* byUid(const QString& uid) {
        for (Account& a : accounts)
            if (a.uid == uid)
                return &a;
        return nullptr;
    }

    // The login mode is written into the claims as given and says how the session began: "legacy",
    // "firebase" or "password" in the calls here.
    QString mintJwt(const Account& a, const QString& loginMode);
    std::optional<Json> verifyJwt(const QByteArray& authorization) const;
    // The second argument is for callers that need the tenant, centre or session from the token as
    // well as the account.
    Account* bearerAccount(const QByteArray& authorization, Json* claims = nullptr);

    Reply route(const QString& method, const QString& path, const QUrlQuery& query,
                const Json& body, const QByteArray& authorization);
    Reply legacyLogin(const Json& body);
    Reply exchange(const Json& body);
    Reply identitySession(const QByteArray& authorization, const Json& body);
    Json bootstrapOf(const Account& a) const;
    // A family account for a cloud user who registered here or came through Google: no centre.
    Account* newFamily(const QString& cloudUid, const QString& idToken);
    Json profileOf(const Account& a) const;
    Json meOf(const Account& a) const;
};

namespace {

// Turns raw HTTP requests into calls on Impl and writes the answers. It knows no account or
// learner itself, and it does not own the Impl it points to: Impl owns the front.
class Front : public QAbstractHttpServer {
public:
    explicit Front(DevBackend::Impl* d) : d_(d) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QString method;
        // A method without a case becomes "OTHER", which equals none of the names that the routes
        // compare with.
        switch (request.method()) {
        case QHttpServerRequest::Method::Get:
            method = QStringLiteral("GET");
            break;
        case QHttpServerRequest::Method::Post:
            method = QStringLiteral("POST");
            break;
        case QHttpServerRequest::Method::Put:
            method = QStringLiteral("PUT");
            break;
        case QHttpServerRequest::Method::Patch:
            method = QStringLiteral("PATCH");
            break;
        case QHttpServerRequest::Method::Delete:
            method = QStringLiteral("DELETE");
            break;
        default:
            method = QStringLiteral("OTHER");
        }
        const QString path = request.url().path();
        // Runs ahead of the services, so an observer also sees requests that are later refused,
        // dropped or not found.
        if (d_->observer)
            d_->observer(method, path, request.value("Authorization"));
        // Reports are files, not JSON: the assessment endpoints answer with their own bytes. They
        // split the path as sent, so an encoded "/" stays inside its segment.
        std::optional<evaluations::Reply> answer =
            evaluations::EvaluationServer::editPage(request.url().path(QUrl::FullyEncoded));
        // The three services tried here each return no value for a foreign path, and the next one
        // is asked while answer is still empty. Query and body go along unparsed, because the JSON
        // parsing further down would reject an uploaded file.
        if (!answer)
            answer =
                d_->evaluationRoute(method, request.url().path(QUrl::FullyEncoded), request.query(),
                                    request.body(), request.value("Authorization"));
        if (!answer) {
            // Repacked as an evaluations reply, which has the same three parts, so the block below
            // can write report cards and documents as well.
            if (auto card = d_->reportCardRoute(method, request.url().path(QUrl::FullyEncoded),
                                                request.query(), request.body(),
                                                request.value("Authorization")))
                answer = evaluations::Reply{card->status, card->headers, card->body};
        }
        if (!answer) {
            if (auto file = d_->documentRoute(method, path, request.value("Authorization")))
                answer = evaluations::Reply{file->status, file->headers, file->body};
        }
        // School report files travel as their own bytes, so these come before the JSON routes.
        if (!answer) {
            if (auto school = d_->schoolRoute(method, path, request)) {
                d_->log(method + u' ' + path + u' ' + QString::number(school->status));
                makeResponder(request, socket)
                    .write(school->body, school->contentType,
                           static_cast<QHttpServerResponder::StatusCode>(school->status));
                return true;
            }
        }
        // The parts go out one by one and in protocol order: status line, headers, length, body.
        // The length is counted from the bytes to be sent.
        if (answer) {
            d_->log(method + u' ' + path + u' ' + QString::number(answer->status));
            QHttpServerResponder responder = makeResponder(request, socket);
            responder.writeStatusLine(
                static_cast<QHttpServerResponder::StatusCode>(answer->status));
            for (const auto& [name, value] : answer->headers)
                responder.writeHeader(name.toUtf8(), value.toUtf8());
            responder.writeHeader("Content-Length", QByteArray::number(answer->body.size()));
            responder.writeBody(answer->body);
            return true;
        }
        Reply reply;
        // A request without a body counts as an empty object, so routes can look up keys in a GET
        // as in a POST. Text that is not JSON gives a discarded value instead of an exception, and
        // is answered with 400 without reaching a route.
        const Json body = request.body().isEmpty()
                              ? Json::object()
                              : Json::parse(request.body().toStdString(), nullptr, false);
        if (body.is_discarded())
            reply = error(400, QStringLiteral("The body is not JSON."));
        else
            reply = d_->route(method, path, request.query(), body, request.value("Authorization"));
        d_->log(method + u' ' + path + u' ' + QString::number(reply.status));
        // The route has already run, so its effects stay while the client sees a broken
        // connection. This is how a retry after a lost answer can be tried out.
        if (reply.drop) {
            socket->abort();
            return true;
        }
        if (!reply.contentType.isEmpty()) {
            makeResponder(request, socket)
                .write(reply.raw, reply.contentType,
                       static_cast<QHttpServerResponder::StatusCode>(reply.status));
            return true;
        }
        const QByteArray bytes = QByteArray::fromStdString(reply.body.dump());
        // A responder can be moved but not copied, so a shared pointer keeps it alive in the
        // timer's callback. The socket is the timer's context: if the connection goes away first,
        // the callback is not run. The bytes and status are copied, as the reply itself ends with
        // this function.
        if (reply.delayMs > 0) {
            auto later = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
            const int status = reply.status;
            QTimer::singleShot(reply.delayMs, socket, [later, bytes, status] {
                later->write(bytes, "application/json",
                             static_cast<QHttpServerResponder::StatusCode>(status));
            });
            return true;
        }
        makeResponder(request, socket)
            .write(bytes, "application/json",
                   static_cast<QHttpServerResponder::StatusCode>(reply.status));
        return true;
    }
    // Called for requests that handleRequest declines by returning false. That function returns
    // true on each of its paths, so there is nothing to do here.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    DevBackend::Impl* d_;
};

} // namespace

// A state file that opens has to be usable: if it is not an object, has a short key or no
// accounts, the start fails and the file is left alone. When no file can be opened, a new key and
// three demo accounts are made and saved.
bool DevBackend::Impl::loadOrSeed() {
    QFile file(statePath());
    if (file.open(QIODevice::ReadOnly)) {
        const Json state = Json::parse(file.readAll().toStdString(), nullptr, false);
        if (!state.is_object())
            return false;
        signingKey = QByteArray::fromBase64(QByteArray::fromStdString(state.value("key", "")));
        for (const Json& a : state.value("accounts", Json::array()))
            accounts.append(Account::fromJson(a));
        // Held in a variable of its own, because items() refers to the object it was called on; a
        // temporary could be gone before the loop reads it.
        const Json tokens = state.value("legacyTokens", Json::object());
        for (const auto& [token, email] : tokens.items())
            legacyTokens[QString::fromStdString(token)] =
                QString::fromStdString(email.get<std::string>());
        for (const Json& id : state.value("revoked", Json::array()))
            revoked.append(QString::fromStdString(id.get<std::string>()));
        // The key has to be at least 32 bytes long, the same length that the seeding below
        // creates.
        return signingKey.size() >= 32 && !accounts.isEmpty();
    }
    // Thirty-two bytes match the output size of SHA-256, the hash behind the token signature. The
    // bound of 256 is exclusive, so each byte value from 0 to 255 can occur.
    signingKey.resize(32);
    for (char& byte : signingKey)
        byte = char(QRandomGenerator::system()->bounded(256));
    // Gives three groups of four characters with dashes, fourteen characters in all, which can be
    // read off a terminal and typed.
    auto password = []() -> QString {
        return randomText(4) + u'-' + randomText(4) + u'-' + randomText(4);
    };
    // Seeded with new passwords whenever the state file is first made. Staff entries stop before
    // cloudUid and username, which stay empty; the family gives an empty cloudUid just to reach
    // the username after it.
    accounts = {
        Account{QStringLiteral("staff"), QStringLiteral("staff@riverside.example"), password(),
                QStringLiteral("staff-riverside"), QStringLiteral("centre_admin"),
                QStringLiteral("riverside"), QStringLiteral("Nomsa"), QStringLiteral("Khumalo")},
        Account{QStringLiteral("staff"), QStringLiteral("staff@hillcrest.example"), password(),
                QStringLiteral("staff-hillcrest"), QStringLiteral("centre_admin"),
                QStringLiteral("hillcrest"), QStringLiteral("Johan"), QStringLiteral("van Wyk")},
        Account{QStringLiteral("family"),
                QStringLiteral("family@naidoo.example"),
                password(),
                QStringLiteral("guardian-naidoo"),
                QStringLiteral("parent"),
                QStringLiteral("riverside"),
                QStringLiteral("Priya"),
                QStringLiteral("Naidoo"),
                {},
                QStringLiteral("priya.naidoo")},
    };
    // A failed save fails the start, so the back-end does not run with passwords and a key that
    // the next start would not know.
    return save();
}

// Writes the whole state each time; there is no partial update. Callers change the lists first and
// save afterwards. The key names have to match those read in loadOrSeed.
bool DevBackend::Impl::save() const {
    Json state = Json::object();
    state["key"] = signingKey.toBase64().toStdString();
    state["accounts"] = Json::array();
    for (const Account& a : accounts)
        state["accounts"].push_back(a.toJson());
    state["legacyTokens"] = Json::object();
    for (const auto& [token, email] : legacyTokens)
        state["legacyTokens"][u8(token)] = u8(email);
    state["revoked"] = Json::array();
    for (const QString& id : revoked)
        state["revoked"].push_back(u8(id));
    QSaveFile file(statePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file holds the seeded passwords and the signing key: the owner's alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::fromStdString(state.dump(2)));
    // The old file is replaced at this point and not before, so each early return above leaves the
    // previous state in place.
    return file.commit();
}

// Builds an HS256 token for an account. Each call makes a new session id, so signing out ends one
// token and leaves the account's other sessions alone.
QString DevBackend::Impl::mintJwt(const Account& a, const QString& loginMode) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Centre& centre = centreOf(a.centre);
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The subject and uid are the cloud id for a family and the own uid for staff; bearerAccount
    // makes the same choice when it looks the account up again. With an issue time of 1000 and a
    // lifetime of 3600 seconds, exp would be 4600.
    Json claims{{"iss", u8(origin())},
                {"aud", "tessaly_app"},
                {"sub", u8(a.family() ? a.cloudUid : a.uid)},
                {"uid", u8(a.family() ? a.cloudUid : a.uid)},
                {"email", u8(a.email)},
                {"role", u8(a.role)},
                {"tenantId", centre.tenant},
                {"centreId", centre.id},
                {"loginMode", u8(loginMode)},
                {"sessionId", u8(session)},
                {"iat", now},
                {"exp", now + options.tokenLifetimeSeconds}};
    const QByteArray head = base64url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64url(QByteArray::fromStdString(claims.dump()));
    // Signs the two encoded parts with the dot between them, exactly the text that is sent, so the
    // check can work on the received text without encoding the claims again.
    const QByteArray signature = base64url(QMessageAuthenticationCode::hash(
        head + '.' + payload, signingKey, QCryptographicHash::Sha256));
    return QString::fromLatin1(head + '.' + payload + '.' + signature);
}

// Returns the claims of a valid bearer, or nothing for a wrong form, signature, expiry or revoked
// session. Tokens of the family service pass as well, because listen gives that service a signer
// with the same key. Whether the claims belong to an account is a separate question, answered by
// bearerAccount.
std::optional<Json> DevBackend::Impl::verifyJwt(const QByteArray& authorization) const {
    if (!authorization.startsWith("Bearer "))
        return std::nullopt;
    // Seven is the length of "Bearer " with its space.
    const QList<QByteArray> parts = authorization.mid(7).trimmed().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray expected = base64url(QMessageAuthenticationCode::hash(
        parts[0] + '.' + parts[1], signingKey, QCryptographicHash::Sha256));
    if (expected != parts[2])
        return std::nullopt;
    // The claims are decoded after the signature has matched, so nothing from the payload is used
    // before that.
    const Json claims =
        Json::parse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString(),
                    nullptr, false);
    // A token without exp counts as expired in 1970. One whose exp equals the current second is
    // still accepted, since the comparison is strict.
    if (!claims.is_object() || claims.value("exp", qint64(0)) < QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    if (revoked.contains(trimmedAt(claims, "sessionId")))
        return std::nullopt;
    return claims;
}

// Returns null both for an invalid token and for a valid one whose uid fits no account. In the
// second case the claims have already been copied out, so the pointer, and not the claims, tells
// whether there is an account.
Account* DevBackend::Impl::bearerAccount(const QByteArray& authorization, Json* claimsOut) {
    const auto claims = verifyJwt(authorization);
    if (!claims)
        return nullptr;
    if (claimsOut)
        *claimsOut = *claims;
    const QString uid = trimmedAt(*claims, "uid");
    for (Account& a : accounts)
        if ((a.family() ? a.cloudUid : a.uid) == uid)
            return &a;
    return nullptr;
}

// An unknown address and a wrong password get the same answer. The address is matched without
// regard to case, the password character by character.
Reply DevBackend::Impl::legacyLogin(const Json& body) {
    Account* a = byEmail(trimmedAt(body, "email"));
    const auto password = body.find("password");
    if (!a || password == body.end() || !password->is_string() ||
        QString::fromStdString(password->get<std::string>()) != a->password)
        return error(401, QStringLiteral("Invalid credentials"));
    // This token is random text without content: it means something just through the map, which
    // ties it to an e-mail address. It is saved at once, so the login is still known after a
    // restart.
    const QString token = randomText(40);
    legacyTokens[token] = a->email;
    save();
    const Centre& centre = centreOf(a->centre);
    Json answer{{"token", u8(token)},
                {"role", u8(a->role)},
                {"franchise_slug", centre.id},
                {"franchise_name", centre.name},
                {"user_slug", u8(a->uid)},
                {"user", Json{{"first_name", u8(a->firstName)},
                              {"last_name", u8(a->surname)},
                              {"email", u8(a->email)}}}};
    // The guardian id is the account's own uid, which the legacy students call expects back in its
    // path.
    if (a->family()) {
        answer["guardianId"] = u8(a->uid);
        answer["studentSlugs"] = Json::array();
        for (const QString& slug : kFamilyLearners)
            answer["studentSlugs"].push_back(u8(slug));
    }
    return {200, answer};
}

// Trades a legacy token for a signed one. The e-mail in the body has to belong to the same account
// as the token, so a token sent with another address is refused like an unknown one.
Reply DevBackend::Impl::exchange(const Json& body) {
    const auto it = legacyTokens.find(trimmedAt(body, "sanctumToken"));
    Account* a = it == legacyTokens.end() ? nullptr : byEmail(it->second);
    if (!a || a->email.compare(trimmedAt(body, "email"), Qt::CaseInsensitive) != 0)
        return error(401, QStringLiteral("invalid token"), "BAD_TOKEN");
    return {200, Json{{"tessalyJwt", u8(mintJwt(*a, QStringLiteral("legacy")))}}};
}

// Starts a session from a cloud sign-in. The bearer here is an id token of the cloud server, not
// one of this back-end, so verifyJwt plays no part. A cloud user seen for the first time gets a
// family account, and later sign-ins find it again by its cloud id.
Reply DevBackend::Impl::identitySession(const QByteArray& authorization, const Json& body) {
    if (!authorization.startsWith("Bearer "))
        return error(401, QStringLiteral("A cloud sign-in is required."));
    const auto cloudUid =
        cloud->userIdOfIdToken(QString::fromLatin1(authorization.mid(7).trimmed()));
    if (!cloudUid)
        return error(401, QStringLiteral("The cloud sign-in is not valid."));
    Account* a = nullptr;
    for (Account& candidate : accounts)
        if (candidate.family() && candidate.cloudUid == *cloudUid)
            a = &candidate;
    if (!a)
        a = newFamily(*cloudUid, QString::fromLatin1(authorization.mid(7).trimmed()));
    if (trimmedAt(body, "accountType") != QLatin1String("parent"))
        return error(400, QStringLiteral("Only parent sessions are offered here."));
    return {200, Json{{"tessalyJwt", u8(mintJwt(*a, QStringLiteral("firebase")))},
                      {"centreId", u8(a->centre)},
                      {"accountType", "parent"}}};
}

// Leaves the centre empty, which is how the rest of the code knows a family without a centre: it
// sees no learners and gets no centre branding. The returned pointer is good until the account
// list changes again.
Account* DevBackend::Impl::newFamily(const QString& cloudUid, const QString& idToken) {
    // The token was verified by the caller; only its profile claims are read here.
    const QList<QString> parts = idToken.split(u'.');
    // Asking for part 1 with value() gives an empty text when the token has no second part.
    // Parsing then yields a discarded value, and the name and address stay empty.
    const Json claims =
        Json::parse(QByteArray::fromBase64(parts.value(1).toLatin1(), QByteArray::Base64UrlEncoding)
                        .toStdString(),
                    nullptr, false);
    const QString name = claims.is_object() ? trimmedAt(claims, "name") : QString();
    Account a;
    a.kind = QStringLiteral("family");
    a.email = claims.is_object() ? trimmedAt(claims, "email") : QString();
    a.uid = QStringLiteral("guardian-") + randomText(10);
    a.role = QStringLiteral("parent");
    // The first word becomes the first name and the rest the surname, so "A B C" gives "A" and "B
    // C".
    a.firstName = name.section(u' ', 0, 0);
    a.surname = name.section(u' ', 1);
    a.cloudUid = cloudUid;
    accounts.append(a);
    save();
    log(QStringLiteral("new family account ") + a.uid);
    return &accounts.last();
}

// Tells an app who is signed in and what it may open. For a family, uid is the cloud id and
// guardianId the account's own id, so the two differ; the linked students are whole learner rows,
// not just slugs.
Json DevBackend::Impl::bootstrapOf(const Account& a) const {
    const Centre& centre = centreOf(a.centre);
    Json out{
        {"tenantId", centre.tenant},
        {"centreId", centre.id},
        {"centres", Json::array({Json{{"centreId", centre.id}, {"displayName", centre.name}}})},
        {"role", u8(a.role)},
        {"uid", u8(a.family() ? a.cloudUid : a.uid)}};
    if (a.family()) {
        out["guardianId"] = u8(a.uid);
        out["parentDisplayName"] = u8(a.displayName());
        out["studentSlugs"] = Json::array();
        out["linkedStudents"] = Json::array();
        // The centre test matters because learnersOf answers an empty id with the first centre's
        // rows, among which the family's slugs would match.
        for (const Json& l : learnersOf(a.centre))
            if (!a.centre.isEmpty() &&
                kFamilyLearners.contains(QString::fromStdString(l["student_slug"]))) {
                out["studentSlugs"].push_back(l["student_slug"]);
                out["linkedStudents"].push_back(l);
            }
        out["institutionAccess"] = Json{{"accountType", "parent"}, {"centreId", centre.id}};
    } else {
        // Staff have no guardian: an empty key keeps the uid from being read as one.
        out["guardianId"] = "";
        out["studentSlugs"] = Json::array();
        out["institutionAccess"] =
            Json{{"accountType", "institution_user"}, {"centreId", centre.id}};
    }
    return out;
}

// Here uid is the account's own id for both kinds, unlike in the token and the bootstrap, where a
// family is known by its cloud id.
Json DevBackend::Impl::profileOf(const Account& a) const {
    const Centre& centre = centreOf(a.centre);
    return Json{{"uid", u8(a.uid)},
                {"email", u8(a.email)},
                {"role", u8(a.role)},
                {"activeCentreId", centre.id},
                {"tenantIds", Json::array({centre.tenant})},
                {"activeTenantId", centre.tenant},
                {"first_name", u8(a.firstName)},
                {"surname", u8(a.surname)},
                {"loginMode", "legacy"},
                {"tenantConfig", Json{{"name", centre.name},
                                      {"branding", Json{{"primaryColor", centre.primary},
                                                        {"secondaryColor", centre.secondary}}},
                                      {"modules", Json::object()}}}};
}

Json DevBackend::Impl::meOf(const Account& a) const {
    Json me{{"hasGuardian", a.family()},
            {"roles", a.family() ? Json::array({"guardian", "affiliated_parent"})
                                 : Json::array({u8(a.role)})},
            {"isAffiliated", true},
            {"activeCentreId", u8(a.centre)},
            {"first_name", u8(a.firstName)},
            {"surname", u8(a.surname)},
            {"email", u8(a.email)},
            {"players", Json::array()}};
    // An account without a username gets a JSON null, so the key is present in either case.
    me["username"] = a.username.isEmpty() ? Json() : Json(u8(a.username));
    return me;
}

// Checks who is asking and leaves the rest to the evaluation service. The path arrives in its
// encoded form, as the front passes it.
std::optional<evaluations::Reply>
DevBackend::Impl::evaluationRoute(const QString& method, const QString& path,
                                  const QUrlQuery& query, const QByteArray& body,
                                  const QByteArray& authorization) {
    if (!evaluations::EvaluationServer::handles(path))
        return std::nullopt;
    // The paths below "/api/" also take the legacy token, since the apps that call them may hold
    // just that one; the others need a signed token.
    const bool resolver = path.startsWith(QLatin1String("/api/"));
    const auto legacy = legacyTokens.find(
        authorization.startsWith("Bearer ") ? QString::fromLatin1(authorization.mid(7)) : "");
    if (!bearerAccount(authorization) && !(resolver && legacy != legacyTokens.end()))
        return evaluations::Reply::json(401,
                                        Json{{"message", "invalid token"}, {"code", "BAD_TOKEN"}});
    // Handed on as decoded pairs in their original order, so a key that occurs twice is kept
    // twice.
    QList<QPair<QString, QString>> items;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        items.append({key, value});
    return evaluationService.handle(method, path, items, body);
}

// Reduces the account to what the report card service has to know: who asks, whether they manage
// cards, and which learners they may see. That service needs no knowledge of accounts or centres.
std::optional<reportcards::Reply>
DevBackend::Impl::reportCardRoute(const QString& method, const QString& path,
                                  const QUrlQuery& query, const QByteArray& body,
                                  const QByteArray& authorization) {
    if (!reportcards::ReportCardServer::handles(path))
        return std::nullopt;
    const Account* a = bearerAccount(authorization);
    if (!a)
        return reportcards::Reply::failure(401, "invalid token", "BAD_TOKEN");
    reportcards::Caller caller;
    caller.bearer = a->email;
    // Staff manage cards and families read them; the learner list limits both.
    caller.canManage = !a->family();
    caller.name = a->displayName();
    QStringList learners;
    for (const Json& l : visibleLearners(*a))
        learners << QString::fromStdString(l["student_slug"]);
    caller.learners = learners;
    QList<QPair<QString, QString>> items;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        items.append({key, value});
    return reportCards.handle(method, path, items, body, caller);
}

// An invoice's PDF, for the family whose learner it belongs to.
std::optional<reportcards::Reply> DevBackend::Impl::documentRoute(const QString& method,
                                                                  const QString& path,
                                                                  const QByteArray& authorization) {
    if (!DevDocuments::handles(method, path))
        return std::nullopt;
    // The account is needed for the learner list below as well as for the sign-in check. Staff go
    // on with an empty list, since the documents served here belong to a family's learners.
    const Account* a = bearerAccount(authorization);
    if (!a)
        return reportcards::Reply::failure(401, "invalid token", "BAD_TOKEN");
    QStringList learners;
    if (a->family())
        for (const QString& slug : kFamilyLearners)
            if (sees(*a, slug))
                learners.append(slug);
    const DevDocuments::File f = documents.handle(path, learners);
    return reportcards::Reply{f.status, f.headers, f.body};
}

// Finds out who is asking but does not refuse a learner itself: the verdict goes on as allowed,
// and the records service words the refusal. A missing or invalid token is the exception and is
// answered here.
std::optional<DevSchoolRecords::Reply>
DevBackend::Impl::schoolRoute(const QString& method, const QString& path,
                              const QHttpServerRequest& request) {
    const auto target = DevSchoolRecords::target(path);
    if (!target)
        return std::nullopt;
    const Account* a = bearerAccount(request.value("Authorization"));
    if (!a) {
        DevSchoolRecords::Reply r;
        r.status = 401;
        r.body = QByteArray::fromStdString(
            Json{{"message", "invalid token"}, {"code", "BAD_TOKEN"}}.dump());
        return r;
    }
    // A family path needs a family account, the one demo family's id and a learner that the
    // account sees. A staff path needs a staff account that sees the learner, so a family cannot
    // use the staff form of the path or the other way round.
    const bool allowed =
        target->family ? a->family() && target->familyId == QLatin1String(DevFamily::kFamilyId) &&
                             sees(*a, target->learner)
                       : !a->family() && sees(*a, target->learner);
    return schoolRecords.handle(method, *target, request.query(), request.body(),
                                request.value("Content-Type"), allowed);
}

// Three kinds of caller reach the same assignments, and each is checked by the service that knows
// it: the child and the parent by the family service, staff by their account. Without a family
// service the path is left to later routes.
std::optional<Reply> DevBackend::Impl::assignmentRoute(const QString& method, const QString& path,
                                                       const QUrlQuery& query, const Json& body,
                                                       const QByteArray& authorization) {
    const auto target = DevLearningAssignments::target(path);
    if (!target || !family)
        return std::nullopt;
    const Reply denied{403, Json{{"code", "ASSIGNMENT_ACCESS_DENIED"},
                                 {"message", "This learner is not available to your account."}}};
    QString learner = target->learner;
    bool canAssign = false;
    // The learner is taken from the child's own home and not from the path, so the credential
    // decides whose assignments are shown.
    if (target->who == DevLearningAssignments::Who::child) {
        const DevFamily::Answer base =
            family->handle(QStringLiteral("GET"), QStringLiteral("/v1/player/home"), query,
                           Json::object(), verifyJwt(authorization));
        if (base.status != 200)
            return Reply{base.status, base.body};
        learner = stringAt(base.body, "playerId");
    } else if (target->who == DevLearningAssignments::Who::family) {
        // Asks for the players with the caller's own claims. If the family service refuses, its
        // status and body are passed on as they are; if it answers, the learner still has to be
        // among the listed players.
        const DevFamily::Answer players = family->handle(
            QStringLiteral("GET"),
            QStringLiteral("/v1/families/") + target->familyId + QStringLiteral("/players"),
            QUrlQuery(), Json::object(), verifyJwt(authorization));
        if (players.status != 200)
            return Reply{players.status, players.body};
        bool member = false;
        for (const Json& p : players.body.value("items", Json::array()))
            member = member || p.value("playerId", "") == learner.toStdString();
        if (!member)
            return denied;
    } else {
        const Account* a = bearerAccount(authorization);
        if (!a)
            return Reply{401, Json{{"message", "invalid token"}, {"code", "BAD_TOKEN"}}};
        if (a->family() || !sees(*a, learner))
            return denied;
        // Set on the staff branch alone, so a child or parent reaches the assignments without the
        // right to give out new ones.
        canAssign = true;
    }
    const DevLearningAssignments::Answer r =
        assignments.handle(method, *target, learner, body, canAssign);
    return Reply{r.status, r.body};
}

// Tries the branches from top to bottom and returns from the first that fits, so their order is
// part of the behaviour. Calls without a token come first, then the legacy "/api/" calls, then the
// child and family services, which judge the claims themselves, and last the routes that need an
// account. A narrow path has to stand ahead of a broader prefix that also covers it. An unmatched
// request ends in the 404 at the bottom.
Reply DevBackend::Impl::route(const QString& method, const QString& path, const QUrlQuery& query,
                              const Json& body, const QByteArray& authorization) {
    const bool get = method == QLatin1String("GET");
    const bool post = method == QLatin1String("POST");
    if (get && (path == QLatin1String("/healthz") || path == QLatin1String("/health")))
        return {200, Json{{"ok", true}}};
    if (post && path == QLatin1String("/api/auth/login"))
        return legacyLogin(body);
    if (auto registration = registrationRoute(method, path, body)) // anonymous
        return {registration->first, registration->second};
    if (post && path == QLatin1String("/v1/auth/exchange-corvanta-token"))
        return exchange(body);
    if (post && path == QLatin1String("/v1/app/session"))
        return identitySession(authorization, body);
    // The page service does not exist before listen has made it; until then the request falls
    // through to the later branches.
    if (post && desktopAuth && path == QLatin1String("/v1/app/desktop-auth/start")) {
        const DesktopAuth::Reply r = desktopAuth->start(body);
        return {r.status, r.body};
    }
    if (post && desktopAuth && path == QLatin1String("/v1/app/desktop-auth/redeem")) {
        const DesktopAuth::Reply r = desktopAuth->redeem(body);
        return {r.status, r.body};
    }
    // Needs no sign-in, as a name is chosen while registering. A blank name counts as taken but
    // gets no suggestions; if "reader" is in use, the answer offers "reader1" and "reader_reads".
    if (get && path == QLatin1String("/v1/usernames/check")) {
        const QString wanted = query.queryItemValue(QStringLiteral("u")).trimmed();
        bool taken = wanted.isEmpty();
        for (const Account& a : accounts)
            taken = taken || a.username.compare(wanted, Qt::CaseInsensitive) == 0;
        Json suggestions = Json::array();
        if (taken && !wanted.isEmpty())
            suggestions = Json::array(
                {u8(wanted + QStringLiteral("1")), u8(wanted + QStringLiteral("_reads"))});
        return {200, Json{{"available", !taken}, {"suggestions", suggestions}}};
    }

    // Store artwork is public, like the gateway's own store files.
    if (get && path.startsWith(QLatin1String("/store/assets/"))) {
        // The table is keyed by the whole request path, so nothing has to be cut off or checked
        // before the lookup.
        const auto picture = artwork.constFind(path);
        if (picture == artwork.constEnd())
            return error(404, QStringLiteral("Cannot ") + method + u' ' + path);
        Reply r;
        r.raw = *picture;
        r.contentType = "image/png";
        return r;
    }

    // The spelling bee's narration lives under "/api" but takes the gateway bearer; its rendered
    // clips are public, as a storage download is.
    if (DevNarration::handles(method, path)) {
        // The other methods that this service handles go on without a token, which lets a player
        // fetch a clip by its address alone.
        if (post && !bearerAccount(authorization))
            return error(401, QStringLiteral("invalid token"), "BAD_TOKEN");
        // The body has been parsed by the front and is turned back into bytes here, the form in
        // which this service takes it.
        const DevNarration::Answer n =
            narration.handle(method, path, QByteArray::fromStdString(body.dump()), origin());
        Reply r;
        r.status = n.status;
        r.body = n.body;
        r.raw = n.raw;
        r.contentType = n.contentType;
        return r;
    }

    // The legacy centre calls carry the legacy bearer.
    if (path.startsWith(QLatin1String("/api/")) && path != QLatin1String("/api/profile")) {
        // Each path that enters this block is answered in it, so nothing under "/api/" but the
        // profile reaches the routes below. The profile is let past because it takes a signed
        // token.
        const auto token = legacyTokens.find(
            authorization.startsWith("Bearer ") ? QString::fromLatin1(authorization.mid(7)) : "");
        Account* a = token == legacyTokens.end() ? nullptr : byEmail(token->second);
        if (!a)
            return error(401, QStringLiteral("Unauthenticated."));
        // For "/api/franchise/riverside/students" the parts are api, franchise, riverside and
        // students, so a list request has exactly four.
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts); // api, kind, slug, students
        if (get && parts.size() == 4 && parts[3] == QLatin1String("students")) {
            if (parts[1] == QLatin1String("franchise") && parts[2] == a->centre)
                return {200, Json{{"students", learnersOf(a->centre)}}};
            // A guardian may ask just for their own id. Any other id or centre ends in the 403
            // below and not in an empty list.
            if (parts[1] == QLatin1String("guardian") && parts[2] == a->uid && a->family()) {
                Json mine = Json::array();
                for (const Json& l : learnersOf(a->centre))
                    if (kFamilyLearners.contains(QString::fromStdString(l["student_slug"])))
                        mine.push_back(l);
                return {200, Json{{"students", mine}}};
            }
            return error(403, QStringLiteral("Not permitted."));
        }
        return error(404, QStringLiteral("Cannot ") + method + u' ' + path);
    }

    // A learner's player home with its centre world, ahead of the other family routes.
    if (familyWorlds && DevFamilyWorlds::handles(path)) {
        // The claims go along as an optional, so this service sees a missing or invalid token as
        // no claims and words the refusal itself. The calendar, encouragement and shop routes work
        // the same way.
        const DevFamilyWorlds::Answer r =
            familyWorlds->handle(method, path, verifyJwt(authorization));
        return {r.status, r.body};
    }
    // The calendar's player routes, ahead of the other player routes.
    if (DevFamilyCalendar::handles(path)) {
        const DevFamilyCalendar::Answer r =
            familyCalendar.handle(method, path, query, body, verifyJwt(authorization));
        return {r.status, r.body};
    }
    // A family player's encouragement, ahead of the other family and player routes.
    if (familyEngagement && DevFamilyEngagement::handles(path)) {
        const DevFamilyEngagement::Answer r =
            familyEngagement->handle(method, path, query, body, verifyJwt(authorization));
        return {r.status, r.body};
    }
    // The team shop's routes, ahead of the other family and player routes.
    if (teamShop && DevTeamShop::handles(path)) {
        const DevTeamShop::Answer r =
            teamShop->handle(method, path, query, body, verifyJwt(authorization));
        return {r.status, r.body};
    }
    // A child's own store catalogue with the child's credential, once its home accepts it.
    if (get && path.startsWith(QLatin1String("/v1/app/arcade/"))) {
        const std::optional<Json> claims = verifyJwt(authorization);
        // The prefix is cut without its last slash, so the catalogue is given a path that starts
        // with "/".
        const auto learner = DevStoreCatalogue::learnerOf(
            path.mid(QStringLiteral("/v1/app/arcade").size()).toStdString());
        // The role separates a child's credential from an account's. A parent or staff member who
        // asks for the same path falls through to the catalogue branch further down.
        if (learner && claims && trimmedAt(*claims, "role") == QLatin1String("player")) {
            // Calls this same function for the child's home, so the credential passes through the
            // same checks as when the device opens that page. The recursion ends there, as the
            // home path does not match an arcade branch.
            const Reply shown = route(QStringLiteral("GET"), QStringLiteral("/v1/player/home"),
                                      query, Json::object(), authorization);
            if (shown.status != 200)
                return shown;
            // The path names a learner, but the credential belongs to one child, and the two have
            // to agree.
            if (trimmedAt(shown.body, "playerId").toStdString() != *learner)
                return error(403, QStringLiteral("Not this child's store."), "OTHER_LEARNER");
            const std::string tenant = trimmedAt(*claims, "tenantId").toStdString();
            const rewards::Reply r =
                storeCatalogue.handle(rewardsService.hasLearner(tenant, *learner));
            return {r.status, r.body};
        }
    }
    // The stage ladder with the child's credential: its own confirmed progression and stage
    // content, ahead of the child's rewards routes. The child's home checks the credential.
    if (family && DevArcadeStages::handles(method, path))
        if (const auto claims = verifyJwt(authorization);
            claims && trimmedAt(*claims, "role") == QLatin1String("player")) {
            // Fetches the home for two reasons: it proves the credential, and it supplies the
            // player id and school grade needed below.
            const Reply shown = route(QStringLiteral("GET"), QStringLiteral("/v1/player/home"),
                                      query, Json::object(), authorization);
            if (shown.status != 200)
                return shown;
            const QString child = trimmedAt(shown.body, "playerId");
            DevArcadeStages::Caller caller;
            caller.sees = [child](const QString& slug) { return slug == child; };
            // The grade is copied into the callback from the home already read. The slug can be
            // ignored, because the sees callback lets just this one child through.
            caller.schoolGrade = [grade = trimmedAt(shown.body, "school_grade")](const QString&) {
                return grade;
            };
            caller.confirmedRounds = [this](const QString& slug) {
                return rewardsService.confirmedStageRounds(slug.toStdString());
            };
            const DevArcadeStages::Answer r = arcadeStages.handle(method, path, body, caller);
            Reply reply{r.status, r.body};
            // Has to be copied by hand, as the two answer types are separate; without it the slow
            // script would answer at once.
            reply.delayMs = r.delayMs;
            return reply;
        }
    // A child's centre lesson: its start, and the lesson's calls with the child's credential.
    // The child's home as the device reads it checks the credential first.
    if (family && DevChildLesson::handles(method, path, verifyJwt(authorization))) {
        // The home is read for its refusal and then reused: its body goes to the lesson service as
        // the description of the child.
        const Reply shown = route(QStringLiteral("GET"), QStringLiteral("/v1/player/home"), query,
                                  Json::object(), authorization);
        if (shown.status != 200)
            return shown;
        // Lends the lesson service what it needs from this class. The pointers and callbacks refer
        // to members of Impl, which outlive the call.
        DevChildLesson::Context c;
        c.completions = &lessonCompletions;
        c.rewards = &rewardsService;
        c.learner = [](const QString& centre, const QString& slug) -> std::optional<Json> {
            for (const Json& l : learnersOf(centre))
                if (trimmedAt(l, "student_slug") == slug)
                    return l;
            return std::nullopt;
        };
        c.settings = [this](const QString& centre, const QString& slug) {
            return settingsOf(slug, centre).settings;
        };
        // Both homes are told, so the lesson shows as finished to the child and to the parent
        // alike.
        c.lessonCompleted = [this](const QString& id) {
            playerHome.completeLesson(id);
            parentHome.completeLesson(id);
        };
        const DevChildLesson::Answer r = childLesson.handle(
            method, path, body, shown.body, verifyJwt(authorization).value_or(Json::object()), c);
        return {r.status, r.body};
    }
    // The Zovu economy: the child's own with the credential the family service accepts, and a
    // parent's view of a player of a family the parent owns.
    if (auto assigned = assignmentRoute(method, path, query, body, authorization))
        return *assigned;
    if (family && DevZovu::handles(method, path)) {
        DevZovu::Context c;
        // A path that names a family and a player is a parent's view. The family service lists
        // that family's players for the caller's claims, and the player has to be among them; on
        // other paths the player comes from the child's credential.
        if (const auto target = DevZovu::parentTarget(path)) {
            const DevFamily::Answer players = family->handle(
                QStringLiteral("GET"),
                QStringLiteral("/v1/families/") + target->first + QStringLiteral("/players"),
                QUrlQuery(), Json::object(), verifyJwt(authorization));
            if (players.status != 200)
                return {players.status, players.body};
            bool member = false;
            for (const Json& p : players.body.value("items", Json::array()))
                member = member || p.value("playerId", "") == target->second.toStdString();
            if (!member)
                return {403, Json{{"code", "FAMILY_ACCESS_DENIED"},
                                  {"message", "This player is not in your family."}}};
            c.playerId = target->second;
            c.parent = true;
        } else {
            const DevFamily::Answer base =
                family->handle(QStringLiteral("GET"), QStringLiteral("/v1/player/home"), query,
                               Json::object(), verifyJwt(authorization));
            if (base.status != 200)
                return {base.status, base.body};
            c.playerId = stringAt(base.body, "playerId");
        }
        // Stays empty for a player without a rewards account. The XP is taken from the family
        // service first and replaced by the figure of a rewards account when one is found.
        std::string accountId;
        if (const auto progress = family->progressOf(c.playerId))
            c.xp = (*progress)["xp"].value("total", std::int64_t(0));
        for (const char* tenant : {"tenant-riverside", "tenant-hillcrest"}) {
            const Json account = rewardsService.account(tenant, c.playerId.toStdString());
            if (!account.is_object())
                continue;
            // The balance and revision exist just for a rewards account; without one the context
            // keeps its defaults.
            c.balanceUnits = account["account"]["balanceRazurUnits"].get<std::int64_t>();
            c.accountRevision = account.value("revision", std::int64_t(1));
            c.xp = account["account"]["xp"].value("total", std::int64_t(0));
            accountId = account.value("accountId", "");
        }
        // The id is captured by value, since the callback runs later than this loop. The emptiness
        // test is needed because a round without an account id also reads as empty and would
        // otherwise match a player who has no account.
        c.settledRounds = [this, accountId] {
            std::vector<Json> mine;
            for (const Json& issued : rewardsService.settledRoundDocuments())
                if (!accountId.empty() && issued.value("accountId", "") == accountId)
                    mine.push_back(issued);
            return mine;
        };
        // A mission finished in the economy is also marked in the child's calendar, so the two do
        // not disagree.
        c.missionDone = [this](const QString& missionId) { familyCalendar.missionDone(missionId); };
        const DevZovu::Answer r = zovu.handle(method, path, query, body, c);
        Reply reply{r.status, r.body};
        // Carried over so that the front can cut the connection after the command has taken
        // effect.
        reply.drop = r.drop;
        return reply;
    }
    // The child's learning API: the family service checks the child's credential first. The
    // document keeps the games the Kid Mode home's arcade gate reads among its activations.
    if (family)
        if (auto route = DevLearning::childRoute(path)) {
            const DevFamily::Answer base =
                family->handle(QStringLiteral("GET"), QStringLiteral("/v1/player/home"), query,
                               Json::object(), verifyJwt(authorization));
            if (base.status != 200)
                return {base.status, base.body};
            // Overwrites whatever the path gave with the player of the checked credential.
            route->playerId = trimmedAt(base.body, "playerId");
            DevLearning::Answer r =
                learning.handle(method, *route, body, DevLearning::Viewer::child);
            // Uploaded practice rounds count for the learner's open centre assignments.
            if (r.status == 200 && method == QLatin1String("POST") &&
                route->rest == QLatin1String("/results"))
                for (const Json& item : body.value("items", Json::array())) {
                    // Just practice rounds with a whole-number difficulty can count, as an
                    // assignment is matched by game, difficulty and language.
                    if (!item.is_object() || item.value("kind", Json()) != "practice" ||
                        !json::asWhole<int>(item.value("difficulty", Json())))
                        continue;
                    // The learning service lists what it took as kind and id joined by a colon, so
                    // a practice round "r7" is looked up as "practice:r7". A round missing from
                    // that list is not counted.
                    const std::string key =
                        item.value("kind", std::string()) + ":" + item.value("id", std::string());
                    bool accepted = false;
                    for (const Json& a : r.body.value("accepted", Json::array()))
                        accepted = accepted || a == key;
                    if (accepted)
                        assignments.countRound(
                            route->playerId,
                            QString::fromStdString(item.value("gameId", std::string())),
                            int(item["difficulty"].get<std::int64_t>()),
                            QString::fromStdString(item.value("language", std::string())),
                            QString::fromStdString(item.value("completedAt", std::string())));
                }
            // An empty rest means the learning document itself was asked for. The games activated
            // on the child's home are added to this answer and not stored in the document.
            if (r.status == 200 && route->rest.isEmpty())
                for (const Json& game : playerHome.handle(method, path, base.body)
                                            .body.value("activated", Json::array()))
                    r.body["activated"].push_back(game);
            return {r.status, r.body};
        }
    // A parent's view of a child's learning, ahead of the family service's other routes.
    if (family)
        if (const auto route = DevLearning::parentRoute(path)) {
            const std::optional<Json> claims = verifyJwt(authorization);
            if (!claims)
                return error(401, QStringLiteral("invalid token"), "BAD_TOKEN");
            // A valid token is not enough: the family service answers the learner's progress
            // only to the account that holds the family, and its refusal stands here too.
            const QStringList parts = path.split(u'/');
            // Splitting "/v1/families/F/players/P/learning" at the slashes gives an empty part
            // first, so the family is part 3 and the player part 5.
            const DevFamily::Answer owner = family->handle(
                QStringLiteral("GET"),
                QStringLiteral("/v1/families/") + parts[3] + QStringLiteral("/players/") +
                    parts[5] + QStringLiteral("/progress"),
                query, Json::object(), claims);
            if (owner.status != 200)
                return {owner.status, owner.body};
            const DevLearning::Answer r =
                learning.handle(method, *route, body, DevLearning::Viewer::parent);
            return {r.status, r.body};
        }
    // The Kid Mode home and the child's learning: the family service checks the child's
    // credential and answers the base home, which these routes add to.
    if (family && DevPlayerHome::handles(method, path)) {
        const DevFamily::Answer base =
            family->handle(QStringLiteral("GET"), QStringLiteral("/v1/player/home"), query,
                           Json::object(), verifyJwt(authorization));
        if (base.status != 200)
            return {base.status, base.body};
        // Takes the base home as its input and not the claims, so this service depends on the
        // check just made.
        DevPlayerHome::Answer r = playerHome.handle(method, path, base.body);
        // The home's learning object is the learner's own learning settings.
        if (r.status == 200 && path == QLatin1String("/v1/player/home"))
            r.body["learning"] = learning.homeLearning(trimmedAt(base.body, "playerId"));
        return {r.status, r.body};
    }
    if (parentProfile && DevParentProfile::handles(path)) {
        const DevParentProfile::Answer r =
            parentProfile->handle(method, path, body, verifyJwt(authorization));
        return {r.status, r.body};
    }
    // The hub may claim a path and still return nothing; the request then goes on to the family
    // home and after it to the family service. These three stand in this order so that the later
    // ones get what the earlier ones leave.
    if (familyHub && DevFamilyHub::handles(method, path))
        if (const auto r = familyHub->handle(method, path, query, body, verifyJwt(authorization)))
            return {r->status, r->body};
    if (familyHome && DevFamilyHome::handles(method, path)) {
        const DevFamilyHome::Answer r =
            familyHome->handle(method, path, body, verifyJwt(authorization));
        return {r.status, r.body};
    }
    if (family && DevFamily::handles(path)) {
        const DevFamily::Answer r =
            family->handle(method, path, query, body, verifyJwt(authorization));
        return {r.status, r.body};
    }

    Json claims;
    // From here on the routes work with an account. The claims are kept beside it, because tenant,
    // centre and session are read from the token.
    Account* a = bearerAccount(authorization, &claims);
    const bool authenticated =
        path.startsWith(QLatin1String("/v1/app/")) || path.startsWith(QLatin1String("/v1/me")) ||
        path == QLatin1String("/api/profile") || path == QLatin1String("/v1/auth/logout") ||
        path == QLatin1String("/app/roster/day") ||
        path == QLatin1String("/app/institution/dashboard");
    // These paths are known to need an account, so a bad token gets 401. Any other path without an
    // account ends in the 404 at the bottom.
    if (authenticated && !a)
        return error(401, QStringLiteral("invalid token"), "BAD_TOKEN");
    if (a) {
        if (DevProblemReports::handles(method, path)) {
            const DevProblemReports::Answer r = problemReports.handle(a->uid, body);
            return {r.status, r.body};
        }
        // The learning worlds a family may join; connecting checks the provider account.
        if (a->family() && DevLearningWorlds::handles(method, path)) {
            // The callback lets a signed-in family name a second account by e-mail and password
            // and receive a token for that one. No value is returned for an unknown address, a
            // staff account or a wrong password, so the three look alike.
            const DevLearningWorlds::Answer r = DevLearningWorlds::handle(
                method, path, body,
                [this](const QString& email, const QString& password) -> std::optional<Json> {
                    Account* provider = byEmail(email);
                    if (!provider || !provider->family() || provider->password != password)
                        return std::nullopt;
                    return Json{{"tessalyJwt", u8(mintJwt(*provider, QStringLiteral("password")))},
                                {"userSlug", u8(provider->uid)},
                                {"centreId", u8(provider->centre)}};
                });
            return {r.status, r.body};
        }
        // The parent dashboard's family data, and the family's learning world.
        if (a->family() && (DevParent::handles(method, path) ||
                            (get && (path == QLatin1String("/v1/app/bootstrap") ||
                                     path == QLatin1String("/api/profile"))))) {
            if (path == QLatin1String("/v1/app/bootstrap")) {
                Json bootstrap = bootstrapOf(*a);
                // A family without a centre gets the plain bootstrap: there is no centre world or
                // branding to add.
                if (!a->centre.isEmpty()) {
                    DevParent::addFamilyWorld(bootstrap);
                    // A family token reads its profile here, so its centre's branding comes too.
                    bootstrap["tenantConfig"] = profileOf(*a)["tenantConfig"];
                    DevParent::addTenantConfig(bootstrap["tenantConfig"]);
                }
                return {200, bootstrap};
            }
            if (path == QLatin1String("/api/profile")) {
                Json profile = profileOf(*a);
                if (!a->centre.isEmpty())
                    DevParent::addTenantConfig(profile["tenantConfig"]);
                return {200, profile};
            }
            // Limits the parent's page to the children this account really sees, which is none for
            // a family without a centre.
            QStringList learners;
            for (const QString& slug : kFamilyLearners)
                if (sees(*a, slug))
                    learners.append(slug);
            const DevParent::Answer r =
                parentHome.handle(method, path, a->uid, learners, QDate::currentDate());
            return {r.status, r.body};
        }
        if (LessonCompletions::handles(method, path)) {
            // Taken from the token and copied into the callback below, so a learner counts as
            // being on the rewards scheme within the caller's own tenant.
            const QString tenant = trimmedAt(claims, "tenantId");
            LessonCompletions::Caller caller;
            caller.sees = [this, a](const QString& slug) { return sees(*a, slug); };
            caller.onRewardsScheme = [this, tenant](const QString& slug) {
                return rewardsService.hasLearner(tenant.toStdString(), slug.toStdString());
            };
            // Translates a player id into the student it stands for, so a completion reported for
            // a player can be booked on the learner.
            caller.playerStudent = [this](const QString& id) {
                return QString::fromStdString(rewardsService.studentOf(id.toStdString()));
            };
            const LessonCompletions::Answer r =
                lessonCompletions.handle(method, path, body, caller);
            return {r.status, r.body};
        }
        // The stage ladder's confirmed progression and stage content.
        if (DevArcadeStages::handles(method, path)) {
            DevArcadeStages::Caller caller;
            caller.sees = [this, a](const QString& slug) { return sees(*a, slug); };
            // Searches the rows of the caller's centre. A learner not found gives an empty grade,
            // which the ladder treats as grade 1.
            caller.schoolGrade = [a](const QString& slug) {
                for (const Json& l : learnersOf(a->centre))
                    if (QString::fromStdString(l.value("student_slug", "")) == slug)
                        return QString::fromStdString(l.value("school_grade", ""));
                return QString();
            };
            caller.confirmedRounds = [this](const QString& slug) {
                return rewardsService.confirmedStageRounds(slug.toStdString());
            };
            const DevArcadeStages::Answer r = arcadeStages.handle(method, path, body, caller);
            Reply reply{r.status, r.body};
            reply.delayMs = r.delayMs;
            return reply;
        }
        // A student's learning as centre staff read it, ahead of the rewards service.
        if (const auto route = DevLearning::staffRoute(path)) {
            // The role travels as the viewer, so one learning service can answer child, parent and
            // staff differently.
            const DevLearning::Answer r =
                learning.handle(method, *route, body, DevLearning::Viewer::staff);
            return {r.status, r.body};
        }
        // The store catalogue of a learner on the rewards service.
        if (get && path.startsWith(QLatin1String("/v1/app/arcade/"))) {
            // The services behind this prefix know their paths without it:
            // "/v1/app/arcade/rewards/leaderboard" becomes "/rewards/leaderboard".
            const std::string below =
                path.mid(QStringLiteral("/v1/app/arcade").size()).toStdString();
            if (const auto learner = DevStoreCatalogue::learnerOf(below)) {
                const std::string tenant = trimmedAt(claims, "tenantId").toStdString();
                // Unlike the child's catalogue above, this one also passes a callback that looks
                // up how many of an item are left.
                const rewards::Reply r = storeCatalogue.handle(
                    rewardsService.hasLearner(tenant, *learner),
                    [this](const std::string& id) { return rewardsService.remaining(id); });
                return {r.status, r.body};
            }
        }
        // The rewards leaderboard of the bearer's centre, tenant or every centre.
        if (get && path == QLatin1String("/v1/app/arcade/rewards/leaderboard")) {
            // Stands ahead of the general arcade branch, which covers this path too. The query
            // chooses the scope, but tenant and centre come from the token.
            const rewards::Reply r = rewardsService.leaderboard(
                query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded).toStdString(),
                trimmedAt(claims, "tenantId").toStdString(),
                trimmedAt(claims, "centreId").toStdString());
            return {r.status, r.body};
        }
        // The rewards service: the bearer's tenant picks the accounts.
        if (path.startsWith(QLatin1String("/v1/app/arcade/"))) {
            const rewards::Reply r = rewardsService.handle(
                method.toStdString(),
                path.mid(QStringLiteral("/v1/app/arcade").size()).toStdString(), body,
                trimmedAt(claims, "tenantId").toStdString(),
                trimmedAt(claims, "uid").toStdString());
            // The players are saved after a successful POST below this path; a refused one leaves
            // the file untouched. Other arcade changes are not written here.
            if (post && path.startsWith(QLatin1String("/v1/app/arcade/players")) &&
                r.status >= 200 && r.status < 300)
                savePlayers();
            return {r.status, r.body};
        }
        // Works by remembering the session id, since a signed token cannot be taken back. Saving
        // at once makes the sign-out last over a restart.
        if (post && path == QLatin1String("/v1/auth/logout")) {
            revoked.append(trimmedAt(claims, "sessionId"));
            save();
            return {200, Json{{"ok", true}}};
        }
        if (get && path.startsWith(QLatin1String("/v1/app/xp/"))) {
            const QString slug = path.mid(QStringLiteral("/v1/app/xp/").size());
            // The learner has to belong to the account's centre. One without legacy figures gets
            // zeros and not a 404.
            for (const Json& l : learnersOf(a->centre))
                if (QString::fromStdString(l["student_slug"]) == slug)
                    return {200, legacyXp(slug)};
            return error(404, QStringLiteral("Student not found."));
        }
        // Families have been answered further up with their learning world added, so this line and
        // the next serve staff.
        if (get && path == QLatin1String("/v1/app/bootstrap"))
            return {200, bootstrapOf(*a)};
        if (get && path == QLatin1String("/api/profile"))
            return {200, profileOf(*a)};
        if (get && path == QLatin1String("/v1/me"))
            return {200, meOf(*a)};
        if (post && path == QLatin1String("/v1/me/username")) {
            const QString wanted = trimmedAt(body, "username");
            if (wanted.isEmpty())
                return {400, Json{{"error", "username_required"}}};
            // The account itself is skipped, so somebody may send their own name again or change
            // just its capitals.
            for (const Account& other : accounts)
                if (&other != a && other.username.compare(wanted, Qt::CaseInsensitive) == 0)
                    return {409, Json{{"error", "username_taken"},
                                      {"suggestions",
                                       Json::array({u8(wanted + u'1'), u8(wanted + "_reads")})}}};
            a->username = wanted;
            save();
            return {200, Json{{"ok", true}}};
        }
        // Device calls are accepted and nothing is stored, which is enough for an app that waits
        // for the confirmation.
        if (post && path.startsWith(QLatin1String("/v1/app/devices/")))
            return {200, Json{{"ok", true}}};
        // The centre's activity inbox; its reads are kept for the run.
        if (get && path == QLatin1String("/v1/app/activity-inbox"))
            return {200, activityInbox.list(
                             a->family() ? QString() : a->centre,
                             !a->family() && query.queryItemValue(QStringLiteral("institution")) ==
                                                 QLatin1String("true"),
                             learnersOf(a->centre), QDate::currentDate())};
        if (post && !a->family() && path.startsWith(QLatin1String("/v1/app/activity-inbox/")) &&
            path.endsWith(QLatin1String("/read"))) {
            // What follows the prefix is the id with "/read" behind it, so "n1/read" loses its
            // last five characters and leaves "n1". With five characters or fewer there is no id,
            // and the empty one goes to the inbox.
            const QString rest = path.mid(QStringLiteral("/v1/app/activity-inbox/").size());
            const QString id = rest.size() > 5 ? rest.chopped(5) : QString();
            if (!activityInbox.markRead(a->centre, id, learnersOf(a->centre), QDate::currentDate()))
                return error(404, QStringLiteral("Notification not found."));
            return {200, Json{{"ok", true}}};
        }
        // The centre dashboard's live reads: who is in a lesson, and the centre's snapshot with
        // its learners, open catch-ups and the asked day's roster.
        if (get && !a->family() && path == QLatin1String("/v1/app/institution/student-presence"))
            return {200, centreLive.presence(a->centre, QDateTime::currentDateTimeUtc(),
                                             learnersOf(a->centre))};
        if (get && !a->family() && path == QLatin1String("/app/institution/dashboard")) {
            // The centre may be left out, as the account already decides it. If one is named it
            // has to be the account's own.
            const QString centre = query.queryItemValue(QStringLiteral("franchiseId")).trimmed();
            if (!centre.isEmpty() && centre != a->centre)
                return error(403, QStringLiteral("Not permitted."));
            const QString day = query.queryItemValue(QStringLiteral("day")).trimmed();
            const QString tenant = QString::fromLatin1(centreOf(a->centre).tenant);
            const Json learners = learnersOf(a->centre);
            // The open catch-ups and the roster are fetched through the same desk handler that
            // serves their own routes, so the dashboard and the separate lists show the same data.
            QUrlQuery open;
            open.addQueryItem(QStringLiteral("status"), QStringLiteral("assigned"));
            const CentreDesk::Answer catchups = centreDesk.handle(
                QStringLiteral("GET"), QStringLiteral("/v1/app/catchup-assignments"), open,
                Json::object(), a->centre, tenant, learners);
            // Stays null when no day is asked for, and goes into the snapshot as such.
            Json rosterDay;
            if (!day.isEmpty()) {
                QUrlQuery asked;
                asked.addQueryItem(QStringLiteral("day"), day);
                rosterDay = centreDesk
                                .handle(QStringLiteral("GET"), QStringLiteral("/app/roster/day"),
                                        asked, Json::object(), a->centre, tenant, learners)
                                .body;
            }
            return {200, CentreLive::snapshot(QString::fromLatin1(centreOf(a->centre).name), day,
                                              learners, catchups.body.value("items", Json::array()),
                                              rosterDay)};
        }
        // The families' centre lessons; the guardians' answers join the centre's list of the day.
        if (DevSchedule::handles(method, path)) {
            // The callback gives the schedule service the account's own view of learners, so
            // families and staff are limited in the same way as elsewhere.
            const DevSchedule::Answer r =
                familySchedule.handle(method, path, query, body, a->family(),
                                      [&](const QString& slug) { return sees(*a, slug); });
            return {r.status, r.body};
        }
        if (get && !a->family() && path == QLatin1String("/v1/app/schedule-requests")) {
            // Stands ahead of the general desk branch because this list has two sources: the
            // desk's own requests and the guardians' answers, which the schedule service keeps.
            // They are joined in the answer and stored in neither.
            CentreDesk::Answer r = centreDesk.handle(
                method, path, query, body, a->centre,
                QString::fromLatin1(centreOf(a->centre).tenant), learnersOf(a->centre));
            if (r.body.contains("items") && r.body["items"].is_array())
                for (const Json& answer : familySchedule.requestsOn(
                         a->centre, query.queryItemValue(QStringLiteral("day"))))
                    r.body["items"].push_back(answer);
            return {r.status, r.body};
        }
        if (!a->family() && CentreDesk::handles(path)) {
            const CentreDesk::Answer r = centreDesk.handle(
                method, path, query, body, a->centre,
                QString::fromLatin1(centreOf(a->centre).tenant), learnersOf(a->centre));
            return {r.status, r.body};
        }
        // The lesson hub's calls: the learner's settings, the settings and selected files it
        // syncs, and its presence pings.
        if (get && path.startsWith(QLatin1String("/v1/app/student-settings/"))) {
            const QString slug = path.mid(QStringLiteral("/v1/app/student-settings/").size());
            // A learner whom the account may not see gets the same 404 as one who does not exist.
            if (!sees(*a, slug))
                return error(404, QStringLiteral("Student not found."));
            const LessonSettings& s = settingsOf(slug, a->centre);
            return {200, Json{{"studentSlug", u8(slug)},
                              {"settings", s.settings},
                              {"updatedAtMs", s.updatedAtMs}}};
        }
        if (post && (path == QLatin1String("/v1/app/sync/student-settings") ||
                     path == QLatin1String("/v1/app/sync/selected-file"))) {
            const QString slug = trimmedAt(body, "studentSlug");
            if (!sees(*a, slug))
                return error(404, QStringLiteral("Student not found."));
            // A reference into the stored settings, so the changes below are kept as they are
            // made. The refusals after this point return before anything has been changed.
            LessonSettings& s = settingsOf(slug, a->centre);
            if (path.endsWith(QLatin1String("student-settings"))) {
                const Json incoming = body.value("settings", Json::object());
                if (!incoming.is_object())
                    return error(400, QStringLiteral("settings must be an object."));
                // Merges key by key: what the device sends replaces the old value, and keys it
                // leaves out stay. A null is stored as a value and does not remove the key.
                for (const auto& [key, value] : incoming.items())
                    s.settings[key] = value;
            } else {
                const QString feature = trimmedAt(body, "feature");
                if (feature.isEmpty() || trimmedAt(body, "fileName").isEmpty())
                    return error(400, QStringLiteral("feature and fileName are required."));
                Json file{{"fileName", u8(trimmedAt(body, "fileName"))},
                          {"language", u8(trimmedAt(body, "language"))}};
                // The speed is optional, and a value that is not a number is left out without
                // refusing the rest.
                if (body.contains("speedMs") && body["speedMs"].is_number())
                    file["speedMs"] = body["speedMs"];
                // One file for each feature, so a new choice replaces the earlier one. The copy
                // into the settings on the next line lets the settings call and the cloud document
                // show it as well.
                s.selectedFiles[u8(feature)] = file;
                s.settings["selectedFiles"] = s.selectedFiles;
            }
            // Stamped before the mirror runs, so the cloud copy and this answer carry the same
            // time.
            s.updatedAtMs = QDateTime::currentMSecsSinceEpoch();
            mirrorSettings(a->centre, slug);
            return {200, Json{{"ok", true}, {"updatedAtMs", s.updatedAtMs}}};
        }
        if (post && path.startsWith(QLatin1String("/v1/app/students/")) &&
            path.endsWith(QLatin1String("/presence"))) {
            // Cutting "/v1/app/students/S/presence" at the slashes gives an empty section 0, so
            // the slug is section 4.
            const QString slug = path.section(u'/', 4, 4);
            if (!sees(*a, slug))
                return error(404, QStringLiteral("Student not found."));
            centreLive.ping(a->centre, slug, body, QDateTime::currentDateTimeUtc());
            return {200, Json{{"ok", true}}};
        }
        if (get && path == QLatin1String("/v1/app/students")) {
            const QString centre = query.queryItemValue(QStringLiteral("centreId")).trimmed();
            if (!centre.isEmpty() && centre != a->centre)
                return error(403, QStringLiteral("Not permitted."));
            Json items = Json::array();
            // The same rule as in visibleLearners: staff get their centre's rows, a family just
            // its own children, and a family without a centre none.
            for (const Json& l : learnersOf(a->centre))
                if (!a->family() ||
                    (!a->centre.isEmpty() &&
                     kFamilyLearners.contains(QString::fromStdString(l["student_slug"]))))
                    items.push_back(l);
            return {200, Json{{"items", items}}};
        }
    }
    // Among them the gateway's newer login, which this back-end does not offer.
    return error(404, QStringLiteral("Cannot ") + method + u' ' + path);
}

// The basis of the access checks by learner. The centre test for a family is needed because
// learnersOf treats an empty id as the first centre, where the family's children are.
Json DevBackend::Impl::visibleLearners(const Account& a) const {
    Json out = Json::array();
    for (const Json& l : learnersOf(a.centre))
        if (!a.family() || (!a.centre.isEmpty() &&
                            kFamilyLearners.contains(QString::fromStdString(l["student_slug"]))))
            out.push_back(l);
    return out;
}

bool DevBackend::Impl::sees(const Account& a, const QString& slug) const {
    // A path or body without a slug is refused here at once, without building the rows.
    if (slug.isEmpty())
        return false;
    for (const Json& l : visibleLearners(a))
        if (QString::fromStdString(l["student_slug"]) == slug)
            return true;
    return false;
}

// Returns the stored settings, creating them from the learner's row at the first request. The
// centre is used just for that first seeding, since the map is keyed by slug alone. A slug without
// a row starts with empty settings, so callers check visibility beforehand.
DevBackend::Impl::LessonSettings& DevBackend::Impl::settingsOf(const QString& slug,
                                                               const QString& centre) {
    auto it = lessonSettings.find(slug);
    if (it != lessonSettings.end())
        return it->second;
    LessonSettings seeded;
    for (const Json& l : learnersOf(centre))
        if (QString::fromStdString(l["student_slug"]) == slug)
            seeded.settings = lessonSettingsOf(l);
    // An hour old, so a device's own newer change wins over the seed.
    seeded.updatedAtMs = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
    // Gives a reference to the stored entry and not to the local one, so later changes through it
    // are kept.
    return lessonSettings.emplace(slug, std::move(seeded)).first->second;
}

// Copies a learner's present settings to the cloud, so it has to run after each change. Without a
// cloud server it does nothing. Asking for the settings here also seeds them, which listen uses to
// fill the store for each centre.
void DevBackend::Impl::mirrorSettings(const QString& centre, const QString& slug) {
    if (!cloud)
        return;
    const LessonSettings& s = settingsOf(slug, centre);
    cloud->putDocument(QStringLiteral("tenants/") + QString::fromLatin1(centreOf(centre).tenant) +
                           QStringLiteral("/students/") + slug + QStringLiteral("/settings/main"),
                       Json{{"settings", cloudField(s.settings)},
                            {"updatedAtMs", cloudField(Json(s.updatedAtMs))}});
}

// Puts the demo results and XP into the cloud store. Each document is written just when its path
// is still empty, because the cloud server keeps its data in a file and devices may have changed
// it in earlier runs.
void DevBackend::Impl::seedStudentProgress() {
    for (const auto& [id, result] : demoCloudResults()) {
        const QString path = QString::fromStdString(demoCloudResultsFolder(result) + id);
        if (!cloud->document(path))
            cloud->putDocument(path, Json{{"rawPayload", cloudField(result)}});
    }
    // Dashboard results are stored under their tenant and learner, with the row wrapped in
    // rawPayload like the results above.
    for (const DashboardResult& r : demoDashboardResults()) {
        const QString path = QStringLiteral("tenants/") + QString::fromStdString(r.tenant) +
                             QStringLiteral("/students/") + QString::fromStdString(r.slug) +
                             QStringLiteral("/results/") + QString::fromStdString(r.id);
        if (!cloud->document(path))
            cloud->putDocument(path, Json{{"rawPayload", cloudField(r.row)}});
    }
    for (const char* slug : {"maya-naidoo", "pieter-botha"}) {
        const QString path = QStringLiteral("student_progress/") + QString::fromLatin1(slug);
        if (cloud->document(path))
            continue; // what earlier runs mirrored stays
        const Json xp = legacyXp(QString::fromLatin1(slug));
        // Starts from the same figures as legacyXp, so the cloud copy and the gateway agree until
        // a lesson raises the XP.
        cloud->putDocument(path, Json{{"student_slug", cloudField(slug)},
                                      {"xp_total", cloudField(xp["xpTotal"])},
                                      {"xp_lesson_total", cloudField(xp["lessonXp"])}});
    }
}

// Only prepares the members; nothing is opened, seeded or bound before listen.
DevBackend::DevBackend(DevBackendOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

// Defined here and not in the header, because destroying the unique pointers needs the full types
// of Impl and Front.
DevBackend::~DevBackend() = default;

// In each centre one learner under the rewards scheme (a few store items, some owned) beside a
// learner still on the legacy awards, and the family's home player.
void DevBackend::Impl::seedRewards() {
    // Makes one store item: draws its picture, registers it under its path and returns the record
    // that refers to it. An item is therefore never listed without its artwork.
    const auto item = [this](int n, const char* name, const char* kind, int price) {
        const QByteArray png = artworkPng(n, qstrcmp(kind, "frame") == 0);
        // The path is the hash of the picture, so equal pictures share one entry. Items 1 and 5
        // are both frames in the same colour and get the same path; inserting twice does no harm.
        const QString path =
            QStringLiteral("/store/assets/") +
            QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex()) +
            QStringLiteral(".png");
        artwork.insert(path, png);
        // The id is the number in hexadecimal, padded with zeros to 32 digits, so it stays the
        // same from run to run and saved references keep their meaning.
        return Json{
            {"assetPath", path.toStdString()},
            {"id", QStringLiteral("store_%1").arg(n, 32, 16, QLatin1Char('0')).toStdString()},
            {"name", name},
            {"description", "A look from the demo store."},
            {"kind", kind},
            {"price", price},
            {"available", true},
            {"currency", "RAZUR"},
            {"sortOrder", n}};
    };
    const Json items[] = {item(1, "Comet frame", "frame", 2), item(2, "Star badge", "badge", 3),
                          item(3, "Nova avatar", "avatar", 5),
                          item(4, "Galaxy frame", "frame", 40)};
    // The plain items go to the rewards service here and to the catalogue further down: the first
    // handles accounts and purchases, the second lists what a learner is shown.
    for (const Json& i : items)
        rewardsService.addStoreItem(i);
    // Kiran's store catalogue: these looks and two that are discovered with XP.
    const Json aurora = DevStoreCatalogue::discoveryLook(item(5, "Aurora trail", "frame", 0), 1000);
    const Json nebulaKey =
        DevStoreCatalogue::discoveryLook(item(6, "Nebula key", "badge", 0), 1500, "key");
    for (const Json& i : items)
        storeCatalogue.add(i);
    // Two real rewards collected at the centre: one in stock, one already gone.
    const Json stickers =
        DevStoreCatalogue::physicalReward(item(7, "Lumarok sticker sheet", "badge", 4), 3);
    const Json bookmark =
        DevStoreCatalogue::physicalReward(item(8, "Glow-in-the-dark bookmark", "badge", 6), 0);
    // Added to both services, like the plain items, so that what the catalogue shows is also known
    // where it is bought or unlocked.
    for (const Json& look : {aurora, nebulaKey, stickers, bookmark}) {
        rewardsService.addStoreItem(look);
        storeCatalogue.add(look);
    }
    storeCatalogue.setDiscoveryRules(
        Json::array({DevStoreCatalogue::ruleFor(aurora, 900,
                                                "A shimmering trail for explorers who keep "
                                                "learning."),
                     DevStoreCatalogue::ruleFor(nebulaKey, 1500,
                                                "A key that glows once you have explored "
                                                "far.")}));
    rewardsService.setLessonAssets(TESSALY_DEV_LESSON_ASSETS);
    // Used for the purchase and for the worn frame below, so the seeded learner wears something it
    // owns.
    const std::string owned = items[0]["id"];
    const std::pair<const char*, const char*> schemeLearners[] = {
        {"tenant-riverside", "kiran-naidoo"}, {"tenant-hillcrest", "thandi-dlamini"}};
    for (const auto& [tenant, slug] : schemeLearners) {
        rewards::LearnerSeed seed;
        // Compared as a std::string, since two plain character pointers would compare addresses
        // and not text.
        seed.centreId = tenant == std::string("tenant-riverside") ? "riverside" : "hillcrest";
        seed.lessonXp = 640;
        seed.arcadeXp = 180;
        seed.earnedUnits = 12500;
        seed.carried = {"avatar_fox"};
        seed.purchases = {{owned, 2000}};
        seed.equipped = {{"frame", owned}};
        seed.gameXp = demoGameXp();
        seed.achievements = DevKidStuff::achievementsOf(slug);
        // Derived from the centre chosen above, so the names and the branch always belong to the
        // same learner.
        const bool riverside = seed.centreId == "riverside";
        seed.displayName = riverside ? "Kiran Naidoo" : "Thandi Dlamini";
        seed.alias = riverside ? "Comet Fox" : "Nova Owl";
        seed.branchName = riverside ? "Riverside Reading Centre" : "Hillcrest Learning Centre";
        rewardsService.addLearner(tenant, slug, seed);
    }
    // Explorers of another Riverside branch, for the tenant's and the overall boards.
    const std::tuple<const char*, const char*, std::int64_t> branchExplorers[] = {
        {"zanele-dube", "Star Otter", 910}, {"ruben-jacobs", "Moon Lynx", 455}};
    for (const auto& [slug, alias, lessonXp] : branchExplorers) {
        rewards::LearnerSeed seed;
        seed.centreId = "riverside-north";
        seed.lessonXp = lessonXp;
        seed.arcadeXp = 60;
        seed.earnedUnits = 8000;
        seed.alias = alias;
        seed.branchName = "Riverside North";
        rewardsService.addLearner("tenant-riverside", slug, seed);
    }
    // Gets the ids of the first three items, so these have to be in the rewards service already.
    seedLumarok(rewardsService, TESSALY_DEV_LESSON_ASSETS,
                {items[0]["id"], items[1]["id"], items[2]["id"]});
    // maya-naidoo and pieter-botha stay on the legacy awards: the service has no account for them,
    // but each has a cloud player with the progress another device uploaded, the same XP the
    // legacy awards give.
    const auto legacyPlayer = [](const char* slug, int games, int words, int streak, int best) {
        // Takes the XP from legacyXp and not from numbers of its own, so the cloud player and the
        // legacy awards cannot drift apart.
        const Json xp = legacyXp(QString::fromLatin1(slug));
        return Json{{"gameXp", xp["gameXp"]}, {"lessonXp", xp["lessonXp"]}, {"games", games},
                    {"words", words},         {"streak", streak},           {"bestScore", best}};
    };
    rewardsService.addStudentPlayer("tenant-riverside", "maya-naidoo",
                                    legacyPlayer("maya-naidoo", 3, 5, 1, 7));
    rewardsService.addStudentPlayer("tenant-hillcrest", "pieter-botha",
                                    legacyPlayer("pieter-botha", 4, 9, 2, 8));
    // Hashing a fixed text gives the home player the same id at each start, "home_" followed by 64
    // hexadecimal digits.
    const std::string home =
        "home_" +
        QCryptographicHash::hash("naidoo family", QCryptographicHash::Sha256).toHex().toStdString();
    // The home player's account starts empty, as a new account does.
    rewards::LearnerSeed fresh;
    fresh.lessonXp = 0;
    fresh.arcadeXp = 0;
    fresh.earnedUnits = 0;
    rewardsService.addLearner("tenant-riverside", home, fresh);
}

// Starts everything in order of need and returns false at the first step that fails. State and
// seeds come first, then the cloud server, then the page service, then the family services, which
// need the cloud account ids, and last the socket and the front. Moving a step up can leave a
// later one without the id, origin or service that it reads.
bool DevBackend::listen() {
    if (!QDir().mkpath(d->options.dataFolder) || !d->loadOrSeed())
        return false;
    d->seedRewards();
    // The sample report a parent can pick to try reading a report.
    {
        // Written again at each start, so a deleted or changed sample comes back. The block closes
        // the file before the start goes on.
        QFile sample(
            QDir(d->options.dataFolder).filePath(QStringLiteral("sample-school-report.pdf")));
        if (!sample.open(QIODevice::WriteOnly) || sample.write(d->schoolRecords.sampleReport()) < 0)
            return false;
    }
    // Evaluations come first, because the report cards are seeded from a service that already
    // holds them.
    seedEvaluations(d->evaluationService);
    seedReportCards(d->reportCards, d->evaluationService);
    for (const QString& slug : kFamilyLearners)
        d->documents.addInvoices(slug, QStringLiteral("Riverside Reading Centre"),
                                 d->parentHome.invoicesOf(slug));
    // Shares the token lifetime with the gateway, so a short one given for a trial applies to both
    // kinds of token.
    cloud::CloudServerOptions cloudOptions;
    cloudOptions.projectId = d->options.projectId;
    cloudOptions.apiKey = d->options.apiKey;
    cloudOptions.port = d->options.cloudPort;
    cloudOptions.dataFile =
        QDir(d->options.dataFolder).filePath(QStringLiteral("cloud_state.json"));
    cloudOptions.tokenLifetimeSeconds = d->options.tokenLifetimeSeconds;
    // Nothing is mailed: the terminal shows what would have been sent.
    cloudOptions.onPasswordReset = [log = d->options.log](const QString& email) {
        if (log)
            log(QStringLiteral("password-reset e-mail for ") + email +
                QStringLiteral(" (not sent: development back-end)"));
    };
    d->cloud = std::make_unique<cloud::CloudServer>(cloudOptions);
    if (!d->cloud->listen())
        return false;
    // Needs the running cloud server, whose stored documents decide what still has to be added.
    d->seedStudentProgress();
    seedCentreStories(*d->cloud, d->options.deviceDocuments);
    bool changed = false;
    // The password is random and kept nowhere, as this account is entered through the browser page
    // with a token minted for its id.
    d->googleUid =
        d->cloud->addAccount(googleEmail(), randomText(16), QStringLiteral("Lerato Mokoena"));
    DesktopAuth::Options pageOptions;
    pageOptions.dataFolder = d->options.dataFolder;
    pageOptions.pagePort = d->options.pagePort;
    pageOptions.log = d->options.log;
    // Captures the bare Impl pointer, which is sound because Impl owns the page service and
    // outlives it. The account id is read when the page asks for a token.
    pageOptions.mintCustomToken = [impl = d.get()] {
        return impl->cloud->mintCustomToken(impl->googleUid);
    };
    d->desktopAuth = std::make_unique<DesktopAuth>(pageOptions);
    if (!d->desktopAuth->listen())
        return false;
    // Made after the page service listens, since it takes that page's address.
    d->familyWorlds = std::make_unique<DevFamilyWorlds>(d->desktopAuth->pageOrigin());
    // Registers each family with the cloud server and takes over the id it returns. The tokens and
    // family ownership depend on that id, so this loop has to run before the family service is set
    // up.
    for (Account& a : d->accounts)
        if (a.family()) {
            // An existing cloud account keeps its id and gets the password again.
            const QString uid = d->cloud->addAccount(a.email, a.password, a.displayName());
            changed = changed || uid != a.cloudUid;
            a.cloudUid = uid;
        }
    // Saved just when an id has changed, which is the case at the first start or after the cloud
    // data was removed.
    if (changed && !d->save())
        return false;
    {
        DevFamily::Options family;
        family.stateFile =
            QDir(d->options.dataFolder).filePath(QStringLiteral("dev_family_state.json"));
        // Builds tokens in the same form and with the same key as mintJwt, so verifyJwt accepts
        // the child credentials that the family service issues.
        family.sign = [impl = d.get()](const Json& claims) {
            const QByteArray head = base64url(R"({"alg":"HS256","typ":"JWT"})");
            const QByteArray payload = base64url(QByteArray::fromStdString(claims.dump()));
            const QByteArray signature = base64url(QMessageAuthenticationCode::hash(
                head + '.' + payload, impl->signingKey, QCryptographicHash::Sha256));
            return QString::fromLatin1(head + '.' + payload + '.' + signature);
        };
        // Finds the one account that holds the demo family; other families may have registered in
        // earlier runs. Its cloud id was filled in by the loop above.
        const Account* guardian = nullptr;
        for (const Account& a : d->accounts)
            if (a.family() && a.email == QLatin1String("family@naidoo.example"))
                guardian = &a;
        const QString guardianUid = guardian ? guardian->cloudUid : QString();
        // The id is copied into the callback. When no guardian was found it is empty, and then
        // nobody owns the family, not even a token without a uid.
        family.ownsFamily = [guardianUid](const Json& claims) {
            return !guardianUid.isEmpty() && trimmedAt(claims, "uid") == guardianUid;
        };
        // The port is not known yet, so this is a placeholder; setIssuer puts in the real address
        // once the socket is bound.
        family.issuer = d->origin();
        family.tenantId = QString::fromLatin1(centreOf(QStringLiteral("riverside")).tenant);
        family.centreId = QStringLiteral("riverside");
        family.guardianUid = guardianUid;
        // The family's home player as the arcade keeps it, made on another device, which a fresh
        // device pulls: the same player the family service lists, under its personal id.
        if (!guardianUid.isEmpty())
            d->rewardsService.addPersonalPlayer(family.tenantId.toStdString(),
                                                guardianUid.toStdString(),
                                                DevFamily::homePlayerLocalId().toStdString(),
                                                Json{{"nickname", u8(DevFamily::homePlayerName())},
                                                     {"avatar", ""},
                                                     {"language", "Afrikaans"},
                                                     {"schoolGrade", 0}});
        // Runs after the seeded players are in place, so what devices uploaded in earlier runs is
        // restored on top of them.
        d->loadPlayers();
        family.log = d->options.log;
        family.mintCustomToken = [impl = d.get()](const QString& uid) {
            return impl->cloud->mintCustomToken(uid);
        };
        // Lets the family service ask for progress where it is kept, so it holds no XP figures of
        // its own.
        family.progress = [impl = d.get()](const QString& playerId, bool rewardsAccount) {
            return std::optional<Json>(impl->progressOf(playerId, rewardsAccount));
        };
        d->family = std::make_unique<DevFamily>(family);
        // Goes through the family service at the time of the call, which knows whether a player
        // has a rewards account. A player unknown to it gives an empty object.
        d->learning.setFigures(d->raviz, [impl = d.get()](const QString& playerId) {
            return impl->family->progressOf(playerId).value_or(Json::object());
        });
        DevFamilyHome::Options home;
        home.familyId = QString::fromLatin1(DevFamily::kFamilyId);
        home.ownsFamily = family.ownsFamily;
        // The family home, the hub and the encouragement service share this callback, so they show
        // the same players as the family service and follow its refusals.
        home.players = [impl = d.get()](const Json& claims) {
            return impl->family
                ->handle(QStringLiteral("GET"),
                         QStringLiteral("/v1/families/") +
                             QString::fromLatin1(DevFamily::kFamilyId) + QStringLiteral("/players"),
                         QUrlQuery(), Json::object(), claims)
                .body;
        };
        d->familyHome = std::make_unique<DevFamilyHome>(home);
        d->familyHub = std::make_unique<DevFamilyHub>(
            DevFamilyHub::Options{home.familyId, family.centreId, family.ownsFamily, home.players,
                                  [centre = family.centreId] { return learnersOf(centre); }});
        // Covers both of the guardian's families, where the other services set up here are given
        // just the first.
        d->parentProfile = std::make_unique<DevParentProfile>(DevParentProfile::Options{
            {home.familyId, QString::fromLatin1(DevFamilyHome::kSecondFamilyId)},
            family.ownsFamily,
            d->options.log});
        DevTeamShop::Options shop;
        shop.familyId = QString::fromLatin1(DevFamily::kFamilyId);
        shop.ownsFamily = family.ownsFamily;
        // The same shared object as in the economy and the learning service, so an amount spent in
        // one place is gone in the others.
        shop.raviz = d->raviz;
        d->teamShop = std::make_unique<DevTeamShop>(shop);
        DevFamilyEngagement::Options engagement;
        engagement.familyId = shop.familyId;
        engagement.ownsFamily = family.ownsFamily;
        engagement.players = home.players;
        // Reads the child's home straight from the family service; its status tells the
        // encouragement service whether the credential holds.
        engagement.childHome = [impl = d.get()](const Json& claims) {
            const DevFamily::Answer a =
                impl->family->handle(QStringLiteral("GET"), QStringLiteral("/v1/player/home"),
                                     QUrlQuery(), Json::object(), claims);
            return DevFamilyEngagement::Answer{a.status, a.body};
        };
        engagement.log = d->options.log;
        d->familyEngagement = std::make_unique<DevFamilyEngagement>(engagement);
    }
    // The cloud copy of every learner's settings, as the gateway keeps them.
    for (const Centre& centre : kCentres)
        for (const Json& l : learnersOf(QString::fromLatin1(centre.id)))
            d->mirrorSettings(QString::fromLatin1(centre.id),
                              QString::fromStdString(l["student_slug"]));

    // Bound to the loopback address, so other machines cannot connect. With port 0 the system
    // picks a free one, which is why the real number is read back from the socket.
    auto tcp = std::make_unique<QTcpServer>();
    if (!tcp->listen(QHostAddress::LocalHost, d->options.port))
        return false;
    d->port = tcp->serverPort();
    // The printed login code and the tokens' issuer need the bound port.
    d->family->setIssuer(d->origin());
    // Started after the issuer has been set, because it prints a login code and signs tokens. The
    // environment variable has to be exactly "1" to revoke the devices paired before.
    d->family->start(qEnvironmentVariable("TESSALY_DEV_REVOKE_DEVICES") == QLatin1String("1"));
    // The child's calendar lists the lessons the centre's schedule serves the parent and the
    // missions the Zovu economy holds: one source for each.
    d->familyCalendar.setCentreLessons([dp = d.get()](const QString& slug, QDate from, QDate to) {
        // The dates are written in ISO form, such as 2030-01-31, as the schedule's query expects
        // them. The request is made as a family, so the calendar gets the same lessons as the
        // parent's page.
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("fromDay"), from.toString(Qt::ISODate));
        q.addQueryItem(QStringLiteral("toDay"), to.toString(Qt::ISODate));
        const DevSchedule::Answer r = dp->familySchedule.handle(
            QStringLiteral("GET"), QStringLiteral("/v1/app/students/%1/centre-schedule").arg(slug),
            q, Json::object(), true, [](const QString&) { return true; });
        return r.body.value("items", Json::array());
    });
    // Read from the economy at each call and not copied, so a mission finished or added there
    // shows in the calendar at once.
    d->familyCalendar.setZovuMissions(
        [dp = d.get()](const QString& playerId) { return dp->zovu.missionsOf(playerId); });
    // For the retry walk: every Zovu command runs, then its connection drops.
    d->zovu.setDropCommands(qEnvironmentVariable("TESSALY_DEV_ZOVU_DROP") == QLatin1String("1"));
    d->zovu.setOfflineVerify(qEnvironmentVariable("TESSALY_DEV_ZOVU_OFFLINE_VERIFY") ==
                             QLatin1String("1"));
    // Made last, so no request is handled before the services it may need exist. A connection that
    // arrives after the socket was bound waits until the front takes it over.
    d->http = std::make_unique<Front>(d.get());
    // The local pointer gives up the socket here, and the front keeps it from then on.
    d->http->bind(tcp.release());
    return true;
}

QString DevBackend::origin() const {
    return d->origin();
}

// Empty before listen has made the page service.
QString DevBackend::pageOrigin() const {
    return d->desktopAuth ? d->desktopAuth->pageOrigin() : QString();
}

QString DevBackend::googleEmail() {
    return QStringLiteral("google.parent@example.com");
}

QString DevBackend::legacyBase() const {
    return d->origin() + QStringLiteral("/api");
}

// Replaces an earlier observer. The front reads the member at each request, so it may be set
// before or after listen.
void DevBackend::observeRequests(RequestObserver observer) {
    d->observer = std::move(observer);
}

QString DevBackend::cloudOrigin() const {
    return d->cloud ? d->cloud->baseUrl() : QString();
}

// Meant for showing the demo logins, which is why it holds the passwords. The kind is spelt out
// for reading and is not the value stored in the account.
QList<DevAccount> DevBackend::accounts() const {
    QList<DevAccount> out;
    for (const Account& a : d->accounts)
        out.append({a.family() ? QStringLiteral("family") : QStringLiteral("centre staff"), a.email,
                    a.password, QString::fromLatin1(centreOf(a.centre).name),
                    a.family() ? QStringLiteral("Tessaly family")
                               : QStringLiteral("Vessa Dravek Reading Centre")});
    return out;
}

// Several base addresses name the same two servers: the legacy, gateway and identity calls go to
// this front, the sign-in, token and document calls to the cloud server. Both ports are known just
// after listen, so it has to be called after that.
Json DevBackend::appConfiguration() const {
    return Json{{"legacyBaseUrl", u8(legacyBase())},     {"legacyWebBaseUrl", u8(origin())},
                {"gatewayBaseUrl", u8(origin())},        {"identityBaseUrl", u8(origin())},
                {"projectId", u8(d->options.projectId)}, {"apiKey", u8(d->options.apiKey)},
                {"authOrigin", u8(cloudOrigin())},       {"tokenOrigin", u8(cloudOrigin())},
                {"firestoreOrigin", u8(cloudOrigin())}};
}

} // namespace tessaly::devbackend
