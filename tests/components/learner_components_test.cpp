/*
 * Checks the widgets that present a learner (portraits, name lines with badges, workspace rows,
 * the avatar dialog, the player watch) and the cache that fetches store artwork. Most widget tests
 * build a Components fixture, change the stored data through it, and then wait for the widget to
 * load, since the loading runs on the event loop. Where a change has to take effect at once, the
 * check follows with no wait. The artwork tests run the cache against servers on the local host
 * and compare what it returns with the requests that arrived and the files left in its folder.
 */
#include "app/core/detach.h"
#include "app/features/gamification/progress_changes.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/widgets/arcade_player_watch.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/edit_student_avatar_dialog.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/player_portrait.h"
#include "app/widgets/store_asset_image.h"
#include "tests/components/components_fixture.h"
#include "tests/support/widget_harness.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using arcade::DodarAderur;
using widgets::PlayerPortrait;
using widgets::PortraitLook;

namespace {

// Lets a case state just the purchases and equipped items it is about, as a JSON record, instead
// of building a wallet step by step.
DodarAderur legacy(const char* record) {
    return DodarAderur::fromData(0, Json::parse(record));
}

} // namespace

// Runs the look through a table first, with no widget involved, and then builds two real portraits
// to see whether their pictures decode. An equipped avatar wins over the learner's own picture,
// and `own` tells the two apart even where both end in the same file: "12" and the equipped
// cosmetic both give vessa.png, but only "12" counts as own.
TEST(PlayerPortrait, PictureRingAndGlowFollowTheLook) {
    const QColor ring = QColor::fromRgba(0xFFB3BDE9);
    struct Case {
        const char* name;
        DodarAderur wallet;
        std::optional<QString> avatar;
        double size;
        QString picture;
        bool own;
        double ringWidth;
        quint32 ring;
        bool glow;
    };
    const std::vector<Case> cases{
        // The default frame is the classic one: 2 px from 32 px up.
        {"own fox.png, nothing equipped", DodarAderur::defaultAppearance(), "fox.png", 48,
         "assets/avatar/fox.png", true, 2, 0xFFB3BDE9, false},
        {"equipped avatar cosmetic", legacy(R"({"equipped":{"avatar":"avatar_profile"}})"),
         "fox.png", 48, "assets/images/lumarok/vessa.png", false, 2, 0xFFB3BDE9, false},
        {"legacy number 12", DodarAderur::defaultAppearance(), "12", 48,
         "assets/images/lumarok/vessa.png", true, 2, 0xFFB3BDE9, false},
        {"24 px whatever the frame",
         legacy(R"({"purchases":{"frame_nebula":{}},"equipped":{"frame":"frame_nebula"}})"),
         std::nullopt, 24, "assets/images/lumarok/vessa.png", false, 1, 0xFFC4B0FF, true},
        {"48 px classic frame", legacy(R"({"equipped":{"frame":"frame_classic"}})"), "fox.png", 48,
         "assets/avatar/fox.png", true, 2, 0xFFB3BDE9, false},
        {"48 px nebula",
         legacy(R"({"purchases":{"frame_nebula":{}},"equipped":{"frame":"frame_nebula"}})"),
         "fox.png", 48, "assets/avatar/fox.png", true, 4, 0xFFC4B0FF, true},
        {"golden orbit",
         legacy(R"({"purchases":{"frame_orbit":{}},"equipped":{"frame":"frame_orbit"}})"),
         "fox.png", 48, "assets/avatar/fox.png", true, 4, 0xFFFFD782, false},
    };
    for (const Case& c : cases) {
        // The name is passed with spaces around it and in lower case, so the letter "A" shows that
        // it is trimmed and put in upper case.
        const PortraitLook look = PortraitLook::of(c.wallet, c.avatar, "  anna ", c.size, ring);
        EXPECT_EQ(look.picture, c.picture) << c.name;
        EXPECT_EQ(look.ownPicture, c.own) << c.name;
        EXPECT_EQ(look.ringWidth, c.ringWidth) << c.name;
        EXPECT_EQ(look.ring.rgba(), c.ring) << c.name;
        EXPECT_EQ(look.glow, c.glow) << c.name;
        EXPECT_EQ(look.letter, "A") << c.name;
    }
    // An empty name still has to give something to draw and to read aloud: "?" as the letter and a
    // general accessible name.
    EXPECT_EQ(PortraitLook::of(DodarAderur::defaultAppearance(), {}, "", 48, ring).letter, "?");
    EXPECT_EQ(PortraitLook::of(DodarAderur::defaultAppearance(), {}, "", 48, ring).accessibleName,
              "Player avatar");
    EXPECT_EQ(
        PortraitLook::of(DodarAderur::defaultAppearance(), {}, "Kim", 48, ring).accessibleName,
        "Kim’s avatar");

    // Both portraits are asked right after they are built, with no wait, so whether the picture
    // could be decoded has to be settled by the end of the constructor.
    test::Components c;
    PlayerPortrait shown(c.services(), DodarAderur::defaultAppearance(), QStringLiteral("fox.png"),
                         QStringLiteral("anna"), 48, ring);
    EXPECT_TRUE(shown.showsPicture()) << "the packaged fox picture decodes";
    PlayerPortrait missing(c.services(), DodarAderur::defaultAppearance(),
                           QStringLiteral("/no/such/file.png"), QStringLiteral("anna"), 48, ring);
    EXPECT_FALSE(missing.showsPicture()) << "a picture that fails shows the letter";
}

// Portraits and badges copy a picture kept for their look: a change of look, picture or text
// draws anew, and the same look again shows what it showed.
TEST(PlayerPortrait, KeptPicturesFollowTheLookAndTheText) {
    // Compares rendered pixels, since a picture kept under too narrow a key would still report the
    // right look while drawing the old one. Each part changes one thing, expects a different
    // image, and then goes back and expects exactly the first image again.
    test::Components c;
    const QColor ring = QColor::fromRgba(0xFFB3BDE9);
    // grab() renders a widget that was never shown, so no window is needed; images can be compared
    // pixel by pixel.
    const auto grab = [](QWidget& w) { return w.grab().toImage(); };
    PlayerPortrait portrait(c.services(), DodarAderur::defaultAppearance(),
                            QStringLiteral("fox.png"), QStringLiteral("anna"), 48, ring);
    PlayerPortrait letter(c.services(), DodarAderur::defaultAppearance(), std::nullopt,
                          QStringLiteral("anna"), 48, ring);
    const QImage fox = grab(portrait);
    EXPECT_NE(fox, grab(letter)) << "the picture, not the letter";
    portrait.setWallet(
        legacy(R"({"purchases":{"frame_orbit":{}},"equipped":{"frame":"frame_orbit"}})"));
    EXPECT_NE(grab(portrait), fox) << "the golden ring";
    // Going back to the first wallet finds two kept looks, and the portrait has to pick the one
    // that fits, not the last one drawn.
    portrait.setWallet(DodarAderur::defaultAppearance());
    EXPECT_EQ(grab(portrait), fox) << "back to the first look";

    using shared::DashboardViewMode;
    using shared::DashboardViewScope;
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    QList<widgets::HonourBadge*> badges;
    // The order matters for the indexes used below: 0 is the classic "Reader", 1 the classic
    // "Writer", 2 the colourful "Reader". So 0 against 1 differs by label alone, and 0 against 2
    // by look alone.
    for (const DashboardViewMode mode : {DashboardViewMode::classic, DashboardViewMode::colourful})
        for (const char* label : {"Reader", "Writer"}) {
            auto* badge = new widgets::HonourBadge(QString::fromLatin1(label), {},
                                                   QStringLiteral("✪"), false);
            // Images of different sizes are never equal, so one fixed size makes sure that a
            // difference comes from what is drawn and not from the label's length.
            badge->setFixedSize(120, 26);
            box->addWidget(new DashboardViewScope(mode, badge));
            badges << badge;
        }
    const QImage classicReader = grab(*badges[0]);
    EXPECT_NE(classicReader, grab(*badges[1])) << "another label";
    EXPECT_NE(classicReader, grab(*badges[2])) << "another look";
    EXPECT_EQ(classicReader, grab(*badges[0])) << "the same badge again";
}

TEST(StoreArtwork, OnlyTrustedAddressesAreFetched) {
    test::Components c;
    const QByteArray bytes = test::Components::png();
    const QString good = c.serve(bytes);
    const QString hex = test::Components::digest(bytes);
    const QString base = c.origin.baseUrl();
    // Each entry departs from the accepted address in one respect: another host, a query, a
    // fragment, a digest cut to 63 digits, a digest in upper case, another extension, a user name
    // before the host. A rule dropped from the check therefore fails on its own entry, whose
    // address is printed.
    for (const QString& bad : QStringList{
             QStringLiteral("http://127.0.0.2:%1/store/assets/%2.png")
                 .arg(c.origin.port())
                 .arg(hex),
             good + QStringLiteral("?x=1"), good + QStringLiteral("#f"),
             base + QStringLiteral("/store/assets/") + hex.left(63) + QStringLiteral(".png"),
             base + QStringLiteral("/store/assets/") + hex.toUpper() + QStringLiteral(".png"),
             base + QStringLiteral("/store/assets/") + hex + QStringLiteral(".jpg"),
             QStringLiteral("http://user@127.0.0.1:%1/store/assets/%2.png")
                 .arg(c.origin.port())
                 .arg(hex)}) {
        EXPECT_FALSE(c.artwork->trustedUri(bad)) << bad.toStdString();
        EXPECT_FALSE(test::runTask(c.artwork->resolve(bad))) << bad.toStdString();
    }
    EXPECT_EQ(c.origin.requests().size(), 0) << "nothing untrusted is fetched";

    // The request count is the evidence here: the first resolve raises it from 0 to 1, and the
    // second has to be answered from the stored file and leave it at 1.
    const auto file = test::runTask(c.artwork->resolve(good));
    ASSERT_TRUE(file);
    EXPECT_EQ(c.origin.requests().size(), 1);
    EXPECT_TRUE(test::runTask(c.artwork->resolve(good)));
    EXPECT_EQ(c.origin.requests().size(), 1) << "a valid stored file costs no request";

    // Remote artwork arrives later, so this image is waited for, while the packaged picture below
    // has to be there as soon as its widget is built.
    arcade::StoreAssetImage image(c.artwork.get(), good, arcade::ImageFit::contain, 40, 40);
    EXPECT_TRUE(test::waitUntil([&] { return image.showsImage(); }));
    arcade::StoreAssetImage asset(c.artwork.get(), QStringLiteral("assets/avatar/fox.png"),
                                  arcade::ImageFit::contain, 40, 40);
    EXPECT_TRUE(asset.showsImage());
    arcade::StoreAssetImage untrusted(c.artwork.get(), good + QStringLiteral("?q"),
                                      arcade::ImageFit::contain, 40, 40);
    // Nothing signals that a picture will not come, so the event loop is run for a while to give a
    // wrong one the chance to appear.
    test::pump(50);
    EXPECT_FALSE(untrusted.showsImage());
    // With no first argument the width is 400 x 2.5 = 1000. With one, it is used instead of the
    // 400: 1000 x 3 = 3000, which is cut to 2048, whereas 400 x 3 = 1200 would have stayed below
    // that limit.
    EXPECT_EQ(arcade::StoreAssetImage::decodeWidthFor(std::nullopt, 400, 2.5), 1000);
    EXPECT_EQ(arcade::StoreAssetImage::decodeWidthFor(1000, 400, 3), 2048);
}

TEST(StoreArtwork, ABodyGrowingPastTheLimitIsCutWhileItStreams) {
    // An origin that declares no length. A body of exactly the limit ends when it closes. One
    // sent in chunks past the limit never ends: the connection stays open after it, so only a
    // download that counts the bytes as they come is ever over.
    struct Case {
        const char* name;
        QByteArray body;
        bool stored;
    };
    // 2097152 is 2 x 1024 x 1024, the largest body that is kept, so the first case pins the limit
    // as inclusive. The second runs a full MiB past it.
    const std::vector<Case> cases = {
        {"exactly 2 MiB", QByteArray(2097152, 'x'), true},
        {"3 MiB in chunks", QByteArray(3 * 1024 * 1024, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer origin;
        ASSERT_TRUE(origin.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        bool peerClosed = false;
        // The handlers use `peer`, `peerClosed` and `c` by reference, so they must not run beyond
        // this pass of the loop. With `origin` as their context, the connections end when it is
        // destroyed.
        QObject::connect(&origin, &QTcpServer::newConnection, &origin, [&] {
            peer = origin.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::disconnected, &origin, [&] { peerClosed = true; });
            QObject::connect(peer, &QTcpSocket::readyRead, &origin, [&] {
                if (!peer->readAll().contains("\r\n\r\n"))
                    return;
                if (c.stored) {
                    peer->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n");
                    peer->write(c.body);
                    peer->disconnectFromHost();
                    return;
                }
                peer->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: "
                            "chunked\r\n\r\n");
                // Each chunk is its size in hex (65536 is "10000"), a line break, the bytes and
                // another line break. 3 MiB divides into exactly 48 such chunks, so the fixed size
                // line is right for the last one too. The empty chunk that would end the body is
                // left out on purpose of the case: the limit is reached after 32 chunks and the
                // 33rd goes past it.
                for (qsizetype at = 0; at < c.body.size(); at += 65536)
                    peer->write(QByteArray::number(65536, 16) + "\r\n" + c.body.mid(at, 65536) +
                                "\r\n");
                peer->flush();
            });
        });
        test::TempDatabase tmp;
        arcade::StoreAssetCache::Options o;
        o.folder = tmp.dir() + QStringLiteral("/store-artwork-v1");
        o.gateway = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(origin.serverPort()));
        o.transport = std::make_shared<http::HttpTransport>();
        o.timeout = std::chrono::minutes(10); // the cut, not the time-out, ends it
        arcade::StoreAssetCache cache(o);
        // The address carries the digest of the very body that is sent, in both cases. A refusal
        // therefore cannot come from a digest that does not match, only from the length.
        const QString artwork = o.gateway.toString() + QStringLiteral("/store/assets/") +
                                test::Components::digest(c.body) + QStringLiteral(".png");
        EXPECT_EQ(test::runTask(cache.resolve(artwork)).has_value(), c.stored);
        // In the chunked case the server never closes, so a closed connection means that the
        // cache's side dropped it. The file count below then shows that the part already received
        // was not left in the folder.
        EXPECT_TRUE(test::waitUntil([&] { return peerClosed; })) << "the connection ended";
        EXPECT_EQ(QDir(o.folder).entryList(QDir::Files).size(), c.stored ? 1 : 0);
    }
}

// Walks one learner's line through its forms: compact, full, in another language, for an account
// that is not available, and after a sign-out. Five achievements are unlocked first. The full line
// shows them all with the rank, 1 + 5 = 6 badges; the compact one shows the rank, two achievements
// and a "+3" for the 5 - 2 left out.
TEST(PlayerIdentity, CompactBadgesUnavailableAccountsAndSignOut) {
    test::Components c;
    for (const char* code : {"FIRST_LESSON", "STREAK_3", "STREAK_7", "PERFECT_COMP", "LEVEL_UP"})
        test::runTask(c.tmp.helper().unlockAchievement("kim", code));
    widgets::PlayerIdentity compact(c.services(), "kim", "  Kim ", true);
    ASSERT_TRUE(test::waitUntil([&] { return compact.honours().has_value(); }));
    EXPECT_EQ(compact.nameText(), "Kim");
    EXPECT_EQ(compact.titleLine(), "the Space Cadet");
    const QStringList labels = compact.badgeLabels();
    ASSERT_EQ(labels.size(), 4);
    EXPECT_TRUE(labels[0].contains("Rank")) << labels[0].toStdString();
    EXPECT_EQ(labels.mid(1), (QStringList{"First Mission", "3-Day Streak", "+3"}));

    widgets::PlayerIdentity full(c.services(), "kim", "Kim", false);
    ASSERT_TRUE(test::waitUntil([&] { return full.honours().has_value(); }));
    EXPECT_EQ(full.badgeLabels().size(), 6);

    // In Afrikaans the title and the rank are Afrikaans too.
    auto* afrikaans = new widgets::PlayerIdentity(c.services(), "kim", "Kim", true);
    ui::TessalyLanguageScope scope(afrikaans, {QStringLiteral("af_ZA"), nullptr});
    // The line is made before the scope is put around it, so the wait is for the Afrikaans title
    // itself; loaded honours alone would not prove that the language was taken up.
    ASSERT_TRUE(test::waitUntil([&] { return afrikaans->titleLine() == "die Ruimtekadet"; }))
        << afrikaans->titleLine().toStdString();
    EXPECT_TRUE(afrikaans->badgeLabels().value(0).startsWith("Beginner · Rang"))
        << afrikaans->badgeLabels().value(0).toStdString();

    test::runTask(c.accounts.markUpgradeRequired("ana", c.scope));
    widgets::PlayerIdentity unavailable(c.services(), "ana", "Ana", false);
    // honours() has a value here although there is nothing to show, so it tells that loading is
    // over, not that the learner has honours. Without this wait the empty checks below would also
    // pass on a line that had not loaded yet.
    ASSERT_TRUE(test::waitUntil([&] { return unavailable.honours().has_value(); }));
    EXPECT_TRUE(unavailable.badgeLabels().isEmpty()) << "the name alone";
    EXPECT_TRUE(unavailable.titleLine().isEmpty());

    // The checks follow the call directly, so the honours have to be cleared while it runs, not on
    // a later turn. Only the name, which was passed in, may stay.
    SessionScopeChanges::beginCredentialChange({true, true});
    EXPECT_FALSE(full.honours().has_value()) << "a sign-out clears the honours at once";
    EXPECT_TRUE(full.badgeLabels().isEmpty());
    EXPECT_EQ(full.nameText(), "Kim");
}

// Compares the badge objects by address before and after a change of learner. "kim" has a rank and
// five achievements, 6 chips, and "lee" a rank and one, 2 chips, so the row has to shrink and then
// grow again.
TEST(PlayerIdentity, AnotherLearnerRefillsTheChipsInPlace) {
    test::Components c;
    for (const char* code : {"FIRST_LESSON", "STREAK_3", "STREAK_7", "PERFECT_COMP", "LEVEL_UP"})
        test::runTask(c.tmp.helper().unlockAchievement("kim", code));
    test::runTask(c.tmp.helper().unlockAchievement("lee", "FIRST_LESSON"));
    widgets::PlayerIdentity line(c.services(), "kim", "Kim", false);
    ASSERT_TRUE(test::waitUntil([&] { return line.badgeLabels().size() == 6; }));
    const QList<widgets::HonourBadge*> chips = line.findChildren<widgets::HonourBadge*>();

    line.setLearner("lee", "Lee");
    EXPECT_EQ(line.nameText(), "Lee");
    ASSERT_TRUE(test::waitUntil([&] { return line.badgeLabels().size() == 2; }));
    const QStringList labels = line.badgeLabels();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[1], "First Mission");
    const QList<widgets::HonourBadge*> kept = line.findChildren<widgets::HonourBadge*>();
    // The four chips that "lee" has no use for must have left the line by now, as findChildren()
    // would still list them if they were merely hidden.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0], chips[0]);
    EXPECT_EQ(kept[1], chips[1]) << "the chips of the row refilled, not made again";

    line.setLearner("kim", "Kim");
    ASSERT_TRUE(test::waitUntil([&] { return line.badgeLabels().size() == 6; }));
    // Growing back adds four chips behind the two kept ones, which hold their places at the front.
    EXPECT_EQ(line.findChildren<widgets::HonourBadge*>().mid(0, 2), kept);
}

// Follows the portraits by address while learners change. Ann, Ben, Cy and Dee fill the row's
// store: one shown, three kept. If the oldest is taken first, Eve gets Ann's portrait and Fay gets
// Ben's, so Ben is no longer among the kept ones when he returns and is given another learner's
// portrait, which must then show his name.
TEST(InstitutionWorkspaceRow, ANewLearnerTakesTheOldestKeptPortraitAndHonours) {
    test::Components c;
    institution::InstitutionWorkspaceRow::Inputs in;
    in.name = "Ann";
    in.learnerKey = "ann";
    in.title = "Term report";
    institution::InstitutionWorkspaceRow row(c.services(), in);
    // Reads the name from the layout and not from findChildren(), as the row also keeps lines that
    // are not the one on show. Gives an empty string when the layout holds no such line, which
    // fails the comparison.
    const auto shownName = [&row] {
        QLayout* identity = row.identityBlock()->layout();
        for (int i = 0; i < identity->count(); ++i)
            if (auto* line = qobject_cast<widgets::PlayerIdentity*>(identity->itemAt(i)->widget()))
                return line->nameText();
        return QString();
    };
    // Lets waiting events run before it looks, so that changes the row leaves for later are
    // included. A set is returned because the order among the children may change while the
    // portraits stay the same.
    const auto portraits = [&row] {
        test::pump();
        const auto found = row.findChildren<widgets::PlayerAvatar*>();
        return QSet<widgets::PlayerAvatar*>(found.cbegin(), found.cend());
    };
    for (const char* who : {"Ben", "Cy", "Dee"})
        row.setLearner(QString::fromLatin1(who).toLower(), std::nullopt, QString::fromLatin1(who));
    const QSet<widgets::PlayerAvatar*> made = portraits();
    EXPECT_EQ(made.size(), 4) << "the one shown and the three kept";
    for (const char* who : {"Eve", "Fay", "Ben", "Gus"}) {
        row.setLearner(QString::fromLatin1(who).toLower(), std::nullopt, QString::fromLatin1(who));
        EXPECT_EQ(shownName(), who);
        EXPECT_EQ(portraits(), made) << who << ": no portrait made or deleted";
    }
}

// Follows one avatar from the golden orbit ring to the glowing nebula frame and on to the default
// look. The ring colour and the glow serve as the marks that tell these three apart.
TEST(PlayerAvatar, LoadsTheLookAndFollowsProgressAndScope) {
    test::Components c;
    c.cosmetics(R"({"purchases":{"frame_orbit":{"price":80}},"equipped":{"frame":"frame_orbit"}})",
                "lee");
    widgets::PlayerAvatar avatar(c.services(), "lee", QStringLiteral("fox.png"), "Kim", 48);
    ASSERT_TRUE(
        test::waitUntil([&] { return avatar.portrait()->look().ring.rgba() == 0xFFFFD782u; }));
    // The stored frame changes here without any notice. The notice for "ann" must not make the
    // avatar reload, so it goes on showing the old gold ring until the one for "lee" comes.
    c.cosmetics(R"({"purchases":{"frame_nebula":{}},"equipped":{"frame":"frame_nebula"}})", "lee");
    gamification::ProgressChanges::instance().notify("ann");
    test::pump(50);
    EXPECT_EQ(avatar.portrait()->look().ring.rgba(), 0xFFFFD782u) << "another learner's change";
    gamification::ProgressChanges::instance().notify("lee");
    EXPECT_TRUE(test::waitUntil([&] { return avatar.portrait()->look().glow; }));
    SessionScopeChanges::beginCredentialChange({true, true});
    EXPECT_FALSE(avatar.portrait()->look().glow) << "the default look at once";
}

// Separates three kinds of stored value. One the boxes cannot show, such as level "13", appears as
// "1" but is saved back as "13" when left alone. One in another spelling, such as "05" or "Gr 07",
// is shown and saved in its plain form, "5" and "7". A missing one is saved as the default on
// show.
TEST(EditStudentAvatarDialog, StoredValuesSaveAsShownOrUnchanged) {
    struct Case {
        std::optional<QString> level, grade, language;
        QString shownLevel, shownGrade, shownLanguage;
        QString savedLevel, savedGrade, savedLanguage;
    };
    const std::vector<Case> cases{
        {"13", "Post-Matric", "afr", "1", "Post-Matric", "Afrikaans", "13", "Post-Matric",
         "Afrikaans"},
        {"0", "R", std::nullopt, "1", "Pre-School", "English", "0", "R", "English"},
        {"05", "Gr 07", "english", "5", "7", "English", "5", "7", "English"},
        {std::nullopt, std::nullopt, "", "1", "Pre-School", "English", "1", "Pre-School",
         "English"},
    };
    for (const Case& k : cases) {
        test::Components c;
        std::optional<widgets::EditedStudent> saved;
        widgets::EditStudentAvatarDialog::Inputs in;
        in.slug = "kim";
        in.name = QStringLiteral("   ");
        in.onlineLevel = k.level;
        in.schoolGrade = k.grade;
        in.learningLanguage = k.language;
        // `saved` is declared ahead of the dialog, so it is still there for as long as the dialog
        // can call back. Being empty until then, it also serves as the sign that saving has ended.
        in.onSaved = [&saved](const widgets::EditedStudent& v) { saved = v; };
        widgets::EditStudentAvatarDialog dialog(c.services(), in);
        const std::string name = k.level.value_or("none").toStdString();
        EXPECT_EQ(dialog.levelBox()->currentText(), k.shownLevel) << name;
        EXPECT_EQ(dialog.gradeBox()->currentText(), k.shownGrade) << name;
        EXPECT_EQ(dialog.languageBox()->currentText(), k.shownLanguage) << name;
        dialog.saveButton()->click();
        // Has to stop the test on failure, as the lines below read the optional's contents.
        ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); })) << name;
        EXPECT_EQ(saved->level, k.savedLevel) << name << ": an untouched unknown level stays";
        EXPECT_EQ(saved->schoolGrade, k.savedGrade) << name;
        EXPECT_EQ(saved->language, k.savedLanguage) << name;
        EXPECT_FALSE(saved->name) << "a name of spaces is none";
        EXPECT_EQ(saved->selectedAvatarPath, "assets/images/lumarok/vessa.png") << name;
    }

    test::Components c;
    std::optional<widgets::EditedStudent> saved;
    widgets::EditStudentAvatarDialog::Inputs in;
    in.slug = "kim";
    in.onlineLevel = QStringLiteral("13");
    in.onSaved = [&saved](const widgets::EditedStudent& v) { saved = v; };
    widgets::EditStudentAvatarDialog dialog(c.services(), in);
    dialog.levelBox()->setCurrentIndex(2);
    // QComboBox sends activated() for a choice made by the user, but not for setCurrentIndex(), so
    // the test sends it itself. Index 2 is level "3". This is the counterpart of the untouched
    // "13" above: once a choice is made, the stored value no longer holds.
    emit dialog.levelBox()->activated(2);
    dialog.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    EXPECT_EQ(saved->level, "3") << "a level the user chose is saved";
}

TEST(EditStudentAvatarDialog, OwnedAvatarsAndAFailedEquip) {
    test::Components c;
    // The account owns two cosmetics and wears one of them, while its capability to equip is
    // switched off. The picker can thus be filled as usual, but a save that needs an equip is
    // bound to fail.
    c.saveAccount(
        [](Json& doc) {
            doc["account"]["carriedCosmeticIds"] = Json::array({"lumarok_reze", "avatar_fox"});
            doc["equipped"] = Json{{"avatar", "lumarok_reze"}};
            doc["capabilities"]["equip"] = false;
        },
        "kim");
    int calls = 0;
    widgets::EditStudentAvatarDialog::Inputs in;
    in.slug = "kim";
    in.avatar = QStringLiteral("fox.png");
    in.onSaved = [&calls](const widgets::EditedStudent&) { ++calls; };
    widgets::EditStudentAvatarDialog dialog(c.services(), in);
    ASSERT_TRUE(test::waitUntil([&] { return dialog.pickerList().size() == 3; }))
        << dialog.pickerList().join(',').toStdString();
    EXPECT_EQ(dialog.pickerList(),
              (QStringList{"assets/images/lumarok/vessa.png", "assets/avatar/fox.png",
                           "assets/images/lumarok/reze.png"}))
        << "owned store avatars join; retired ones never";
    // The equipped avatar is the one preselected, although the dialog was opened with fox.png as
    // the learner's picture.
    EXPECT_EQ(dialog.selectedAvatar(), "assets/images/lumarok/reze.png");

    // This picture is neither the equipped one nor the learner's own, so saving it has to go
    // through the equip that the account refuses.
    dialog.choose("assets/images/lumarok/vessa.png");
    dialog.saveButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return !dialog.notice().isEmpty(); }));
    EXPECT_EQ(dialog.notice(), widgets::EditStudentAvatarDialog::kEquipFailed);
    EXPECT_EQ(calls, 0) << "the opener hears nothing";
    EXPECT_FALSE(dialog.saving());
    EXPECT_TRUE(dialog.saveButton()->isEnabled()) << "the dialog stays open and usable";

    // Uses the same dialog after the failure, which shows that it can save again; `calls` going
    // from 0 to 1 means that the opener hears of this save alone.
    dialog.choose("assets/avatar/fox.png");
    dialog.saveButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return calls == 1; })) << "the own picture needs no equip";
}

// A watch hidden and shown again within one turn, as when the list around it is laid out anew,
// keeps its one registration; a watch left hidden ends it once the turn is over.
TEST(ArcadePlayerWatch, KeepsItsRegistrationThroughAHideAndShowWithinOneTurn) {
    // Counts how often the service reads the session. A second registration would read it again,
    // so an unchanged count is the proof that there was none. The counter is shared with the
    // callback, which the service keeps.
    auto reads = std::make_shared<int>(0);
    arcade::ArcadeCloudService::Dependencies d;
    d.readSession = [reads]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
        ++*reads;
        co_return arcade::ArcadeCloudSession{QStringLiteral("token"), QStringLiteral("u1"),
                                             QStringLiteral("t1"), std::nullopt};
    };
    d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
    d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
        // The co_return below is never reached, but it makes the lambda a coroutine. The exception
        // is then stored in the task and comes out where that is awaited, instead of leaving the
        // call itself.
        throw std::runtime_error("no network here");
        co_return http::HttpResponse{};
    };
    d.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
    d.accounts = []() -> gamification::RewardAccountStore& { throw std::runtime_error("unused"); };
    d.database = []() -> db::DBHelper& { throw std::runtime_error("unused"); };
    arcade::ArcadeCloudService cloud(std::move(d));

    // Declared after `cloud`, so it is destroyed first: the watch holds a pointer to the service
    // and must not outlive it.
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    auto* watch = new arcade::ArcadePlayerWatch(&cloud, QStringLiteral("kim"), new QLabel("Kim"),
                                                true, &host);
    box->addWidget(watch);
    host.show();
    ASSERT_TRUE(test::waitUntil([&] { return cloud.tracked(QStringLiteral("kim")); }));
    // tracked() may turn true before the session reads that belong to the registration are over.
    // Running the loop a little lets them end, so that `settled` does not miss a late one.
    test::pump(20);
    const int settled = *reads;

    // No event runs between these two calls, which is what puts them in one turn. The registration
    // is checked before the loop runs, in case the hide ends it at once, and again afterwards, in
    // case the end was only put off.
    watch->hide();
    watch->show();
    EXPECT_TRUE(cloud.tracked(QStringLiteral("kim"))) << "nothing ended at the hide";
    test::pump(20);
    EXPECT_TRUE(cloud.tracked(QStringLiteral("kim")));
    EXPECT_TRUE(watch->registered());
    EXPECT_EQ(*reads, settled) << "no second registration";

    watch->hide();
    EXPECT_TRUE(test::waitUntil([&] { return !cloud.tracked(QStringLiteral("kim")); }))
        << "left hidden, it ends its registration";
    EXPECT_FALSE(watch->registered());
    watch->show();
    EXPECT_TRUE(test::waitUntil([&] { return cloud.tracked(QStringLiteral("kim")); }))
        << "shown again later, it registers again";
}

namespace {

// A gateway origin over a raw socket: it answers each request with the reply its path names,
// or holds it until told to answer.
class ArtworkOrigin {
public:
    // Listens on a free port picked by the system, so tests do not collide over a fixed one.
    ArtworkOrigin() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* peer = server_.nextPendingConnection();
            // A request may arrive in several pieces, so each connection collects its bytes until
            // the blank line that ends the request's head. The buffer is shared with the handler
            // because this function returns long before the last piece comes.
            auto received = std::make_shared<QByteArray>();
            QObject::connect(peer, &QTcpSocket::readyRead, &server_, [this, peer, received] {
                *received += peer->readAll();
                if (!received->contains("\r\n\r\n"))
                    return;
                // The path is the second word of the request line: "GET /store/assets/x.png
                // HTTP/1.1" gives "/store/assets/x.png".
                const QByteArray path = received->split(' ').value(1);
                // Noted before the request is held or answered, so `paths` counts held requests as
                // well. The test of two downloads at a time depends on that.
                paths.append(QString::fromLatin1(path));
                if (hold) {
                    held.append({peer, path});
                    return;
                }
                answer(peer, path);
            });
        });
    }
    QUrl gateway() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
    }
    // Closes after the reply; disconnectFromHost() first sends what is still to be written. A path
    // with no reply set gives an empty one, so that client sees the connection close without an
    // answer.
    void answer(QTcpSocket* peer, const QByteArray& path) {
        peer->write(replies.value(QString::fromLatin1(path)));
        peer->disconnectFromHost();
    }
    // Answers the request held longest. Does nothing when none is held, and a request whose client
    // has gone meanwhile is dropped from the list without an answer.
    void releaseFirst() {
        if (held.isEmpty())
            return;
        const auto [peer, path] = held.takeFirst();
        if (peer)
            answer(peer, path);
    }

    QMap<QString, QByteArray> replies; // path → the whole raw reply
    QStringList paths;
    bool hold = false;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> held;

private:
    // Declared last and so destroyed first, together with the sockets it owns, while the members
    // its handlers use are still there.
    QTcpServer server_;
};

// `extraHeaders` goes in just before the blank line that ends the head, so each header in it needs
// its own closing line break.
QByteArray pngReply(const QByteArray& body, const QByteArray& type = "image/png",
                    const QByteArray& extraHeaders = {}) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
           "\r\n" + body;
}

// Puts an origin, an empty folder and a cache that uses both together. The cache is the last
// member, so it is built from the other two and is destroyed before them.
struct ArtworkRig {
    ArtworkOrigin origin;
    test::TempDatabase tmp;
    std::unique_ptr<arcade::StoreAssetCache> cache;
    ArtworkRig() {
        arcade::StoreAssetCache::Options o;
        o.folder = tmp.dir() + QStringLiteral("/store-artwork-v1");
        o.gateway = origin.gateway();
        o.transport = std::make_shared<http::HttpTransport>();
        cache = std::make_unique<arcade::StoreAssetCache>(o);
    }
    QString folder() const { return tmp.dir() + QStringLiteral("/store-artwork-v1"); }
    // The address of a body, with the reply the origin gives for it.
    QString artwork(const QByteArray& body, const QByteArray& reply) {
        // The address is made from the digest of `body`, but the reply is given apart from it. A
        // test can therefore pair a correct address with a reply that is wrong in one way only.
        const QString path =
            QStringLiteral("/store/assets/") + test::Components::digest(body) + ".png";
        origin.replies.insert(path, reply);
        return origin.gateway().toString() + path;
    }
    // A folder that does not exist yet counts as 0 files, as QDir lists nothing for it.
    int files() const { return int(QDir(folder()).entryList(QDir::Files).size()); }
};

} // namespace

// A reply the cache may not keep leaves the placeholder and no file: a redirect (never
// followed), 204, a type that is no image, a declared length past the limit.
TEST(StoreArtwork, RepliesThatAreNotAKeepableImageStoreNothing) {
    // In the octet-stream and too-long cases the reply carries the very bytes the address names,
    // so it is the header that gets them refused. 2097153 is one byte past the limit of 2097152,
    // and the short body behind it never comes near that.
    const QByteArray body("the picture's bytes");
    struct Case {
        const char* name;
        QByteArray reply;
    };
    const QByteArray elsewhere = "HTTP/1.1 302 Found\r\nLocation: /store/assets/other.png\r\n"
                                 "Content-Length: 0\r\n\r\n";
    const std::vector<Case> cases = {
        {"a redirect", elsewhere},
        {"204", "HTTP/1.1 204 No Content\r\n\r\n"},
        {"application/octet-stream", pngReply(body, "application/octet-stream")},
        {"a declared 2097153 bytes",
         "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 2097153\r\n\r\n" + body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig for each case, so that neither a file nor a request from one case is counted in
        // the next.
        ArtworkRig rig;
        const QString artwork = rig.artwork(body, c.reply);
        EXPECT_FALSE(test::runTask(rig.cache->resolve(artwork)).has_value());
        // Only the artwork was asked for (a redirect is not followed); the network layer may ask
        // twice for a body cut short.
        EXPECT_FALSE(rig.origin.paths.isEmpty());
        for (const QString& path : rig.origin.paths)
            EXPECT_EQ(path, QUrl(artwork).path());
        EXPECT_EQ(rig.files(), 0);
    }
    // The same image with a usable reply is kept.
    ArtworkRig rig;
    // Shows that the body and its address are good as such; without this, the cases above could
    // pass with a cache that keeps nothing at all.
    EXPECT_TRUE(test::runTask(rig.cache->resolve(rig.artwork(body, pngReply(body)))).has_value());
    EXPECT_EQ(rig.files(), 1);
}

TEST(StoreArtwork, ADamagedStoredFileIsFetchedAgain) {
    const QByteArray body("the picture's bytes");
    ArtworkRig rig;
    const QString artwork = rig.artwork(body, pngReply(body));
    const std::optional<QString> file = test::runTask(rig.cache->resolve(artwork));
    ASSERT_TRUE(file);
    QFile damaged(*file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not the picture");
    // Closed before the cache looks again, so that the wrong bytes are really in the file and not
    // still in a buffer.
    damaged.close();
    const std::optional<QString> again = test::runTask(rig.cache->resolve(artwork));
    ASSERT_TRUE(again);
    // One request for the first fetch and one for the repair. The file's mere presence does not
    // satisfy the cache; its contents have to match as well, which the read below confirms for the
    // new file.
    EXPECT_EQ(rig.origin.paths.size(), 2) << "the damaged file was fetched again";
    QFile mended(*again);
    ASSERT_TRUE(mended.open(QIODevice::ReadOnly));
    EXPECT_EQ(mended.readAll(), body);
}

// Two downloads at a time; the third waits until one of them ends, and the waiting ones go in
// the order they were asked for.
TEST(StoreArtwork, AtMostTwoDownloadsRunAtATime) {
    // Holds every reply back, so that downloads stay open for as long as the test wants and the
    // number of requests seen equals the number of downloads started.
    ArtworkRig rig;
    QStringList artworks;
    // Each body is different, so each artwork has its own digest and path; equal ones could not be
    // told apart in `paths`.
    for (const char* name : {"first", "second", "third", "fourth"}) {
        const QByteArray body = QByteArray("picture ") + name;
        artworks << rig.artwork(body, pngReply(body));
    }
    rig.origin.hold = true;
    std::vector<QCoro::Task<std::optional<QString>>> running;
    for (const QString& a : artworks)
        running.push_back(rig.cache->resolve(a));
    // The outer optional tells whether a task has ended, the inner one what it gave. The vector
    // gets its full size here and must not grow later, as the tasks are given pointers into it.
    std::vector<std::optional<std::optional<QString>>> done(artworks.size());
    // The task and the pointer are passed as parameters, not captured: parameters live in the
    // coroutine's own frame, while captures would go with the lambda, a temporary that is gone
    // before the coroutine resumes.
    for (std::size_t i = 0; i < running.size(); ++i)
        async::detach(QStringLiteral("test.artwork"),
                      [](QCoro::Task<std::optional<QString>> t,
                         std::optional<std::optional<QString>>* out) -> QCoro::Task<void> {
                          *out = co_await std::move(t);
                      }(std::move(running[i]), &done[i]));
    ASSERT_TRUE(test::waitUntil([&] { return rig.origin.paths.size() == 2; }));
    // Gives a third request time to turn up wrongly; its absence cannot be waited for directly.
    test::pump(200);
    EXPECT_EQ(rig.origin.paths.size(), 2) << "the third waits for a slot";
    const auto pathOf = [&](int i) { return QUrl(artworks[i]).path(); };
    EXPECT_EQ(rig.origin.paths, (QStringList{pathOf(0), pathOf(1)}));
    // Ending the first download frees one slot, and the third artwork must take it ahead of the
    // fourth.
    rig.origin.releaseFirst();
    ASSERT_TRUE(test::waitUntil([&] { return rig.origin.paths.size() == 3; }));
    EXPECT_EQ(rig.origin.paths.last(), pathOf(2));
    // Turned off before the held requests are answered. The loop below runs no events, so the
    // fourth request arrives only after it; still held back then, that one would never be answered
    // and the wait would fail.
    rig.origin.hold = false;
    while (!rig.origin.held.isEmpty())
        rig.origin.releaseFirst();
    ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(done.begin(), done.end(), [](const auto& d) { return d.has_value(); });
    }));
    EXPECT_EQ(rig.origin.paths.last(), pathOf(3));
    for (const auto& d : done)
        EXPECT_TRUE(d && d->has_value());
    EXPECT_EQ(rig.files(), 4);
}
