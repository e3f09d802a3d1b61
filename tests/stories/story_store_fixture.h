/*
 * Builds a story repository over two places a test can inspect directly: a temporary documents
 * folder and a cloud store set up on the base fixture's document server. SetUp makes the document
 * store first and the cloud store over it, so repo() may be called only afterwards. Repositories
 * from repo() share the same folder, cloud store and clock, which lets one test save through one
 * and read through another. The other helpers build requests, or read and write files and cloud
 * documents without going through the repository.
 */
#pragma once

#include "app/app_contract/tessaly_firestore_store.h"
#include "app/cloud/document_store.h"
#include "app/core/log.h"
#include "app/core/utf8_text.h"
#include "app/features/stories/centre_story_json.h"
#include "app/features/stories/centre_story_repo.h"
#include "tests/cloud/document_store_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace tessaly::stories::test {

using tessaly::s;

inline const QString kCentre = QStringLiteral("riverside");

// A centre's story store over a temporary documents folder and the local cloud server, with a
// clock the test moves.
class StoryStoreTest : public app::cloud::test::DocumentStoreTest {
protected:
    void SetUp() override {
        DocumentStoreTest::SetUp();
        // A fatal failure here leaves SetUp at once with both stores still null; GoogleTest then
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(documentsDir.isValid());
        contract::TessalyFirestoreStore::resetForTests();
        documents = makeStore(identity);
        // The readiness lambda reads cloudReady at the time it is called, so a test can take the
        // cloud away or bring it back after the store exists.
        cloud = std::make_shared<contract::TessalyFirestoreStore>(
            contract::TessalyFirestoreStore::Options{
                documents, [this] { return cloudReady; },
                [](const QString& id) { return QStringList{id.trimmed()}; }});
        setDebugLogSink([this](const QString& line) { log << line; });
    }
    void TearDown() override {
        // The sink set in SetUp holds this fixture's pointer and appends to its log, so it has to
        // be replaced before the fixture is destroyed.
        setDebugLogSink({});
        contract::TessalyFirestoreStore::resetForTests();
    }

    std::shared_ptr<CentreStoryRepo>
    repo(std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
        CentreStoryRepo::Options o;
        o.documentsFolder = documentsDir.path();
        o.cloud = cloud;
        o.cloudDeadline = deadline;
        // The clock is read through the fixture, not copied, so moving clock also moves time for
        // repositories already handed out.
        o.clock = [this] { return clock; };
        return std::make_shared<CentreStoryRepo>(std::move(o));
    }

    QString storyFolder(const QString& lang = s("EN"), const QString& level = s("2")) const {
        return documentsDir.filePath(s("CENTRE_STORIES/") + kCentre + u'/' + lang + u'/' + level);
    }
    QString historyFolder() const {
        return documentsDir.filePath(s("CENTRE_STORIES/") + kCentre + s("/_history"));
    }
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        // The marker tells a file that can't be opened from an empty one, which gives an empty
        // array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeBytes(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed open returns from this helper alone; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList historyFiles() const {
        return QDir(historyFolder()).entryList(QDir::Files, QDir::Name);
    }
    // Every file below the documents folder, relative to it.
    QStringList allFiles() const {
        QStringList out;
        QDirIterator it(documentsDir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(documentsDir.path()).relativeFilePath(it.next());
        // QDirIterator promises no order, so the list is sorted to let tests compare it with a
        // fixed one.
        out.sort();
        return out;
    }

    // A cloud document's fields as plain JSON; none when it does not exist.
    std::optional<Json> stored(const QString& path) {
        const auto snap =
            run(documents->get(app::cloud::DocumentRef::at(path), app::cloud::ReadSource::Server));
        if (!snap.exists)
            return std::nullopt;
        return app::cloud::fieldMapToJson(snap.data);
    }
    void putCloud(const QString& path, const Json& fields) {
        run(documents->set(app::cloud::DocumentRef::at(path), app::cloud::fieldMapFromJson(fields),
                           app::cloud::SetMode::Overwrite));
    }
    static QString cloudStoryPath(const QString& slug) {
        return s("tessaly_app/schema_v1/franchises/") + kCentre + s("/centre_stories/") + slug;
    }
    // Counts the events of the whole centre, not those of one story, so a test should compare
    // counts before and after when it saves more than once.
    int reviewEvents() {
        const auto snap =
            run(documents->get(app::cloud::Query::all(app::cloud::CollectionRef::fromSegments(
                                   {s("tessaly_app"), s("schema_v1"), s("franchises"), kCentre,
                                    s("story_review_events")})),
                               app::cloud::ReadSource::Server));
        return int(snap.docs.size());
    }

    static CentreStoryMeta meta(const QString& slug, const QString& name,
                                const QString& level = s("2")) {
        CentreStoryMeta m;
        m.slug = slug;
        m.name = name;
        m.language = s("English");
        m.level = level;
        return m;
    }
    static CentreStoryQuestion question(const QString& prompt) {
        CentreStoryQuestion q;
        q.prompt = prompt;
        q.options = {s("Sam"), s("Mia")};
        // Index 1 is Mia, the second option, which agrees with the @B in the text that request()
        // writes.
        q.correctIndex = 1;
        return q;
    }
    CentreStorySaveRequest request(CentreStoryMeta m, QString text, QStringList words,
                                   QList<CentreStoryQuestion> questions = {}) const {
        CentreStorySaveRequest r;
        r.franchiseId = kCentre;
        r.meta = std::move(m);
        r.storyText = std::move(text);
        r.spellingWords = std::move(words);
        r.questions = std::move(questions);
        // Looks at r.questions because the parameter has already been moved from. The text is
        // fixed, so it agrees with the question list only for one question whose prompt is "Who?".
        r.bgpContent = r.questions.isEmpty() ? QString() : s("1) Who?\na) Sam\nb) Mia\n@B");
        r.audit.editorId = s("staff-1");
        r.audit.editorName = s("Nomsa");
        r.audit.editorRole = s("admin");
        return r;
    }
    int logged(const QString& part) const {
        // Counts log lines holding the text; a line that holds it twice counts once.
        return int(std::count_if(log.begin(), log.end(),
                                 [&](const QString& l) { return l.contains(part); }));
    }

    QTemporaryDir documentsDir;
    std::shared_ptr<app::cloud::DocumentStore> documents;
    std::shared_ptr<contract::TessalyFirestoreStore> cloud;
    bool cloudReady = true;
    static constexpr qint64 kStart = 1741079702123; // 2025-03-04T09:15:02.123Z
    QDateTime clock = QDateTime::fromMSecsSinceEpoch(kStart);
    static std::string timeText(const QDateTime& t) { return storyTimeText(t).toStdString(); }
    QStringList log;
};

} // namespace tessaly::stories::test
