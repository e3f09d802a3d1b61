/*
 * Keeps a centre's own stories as four files per story on the device and, when a cloud store is
 * set, as a shared copy there. Local reads and cloud answers are merged by their update time, and
 * a newer cloud copy is written to disk before it is handed out. Saving and deleting first load
 * the previous version, then change the device, then the cloud, and finally record a history entry
 * and a review event. Paths are built through franchiseDir() and storyDir(), which return nothing
 * for parts that cannot name a folder.
 */
#include "app/features/stories/centre_story_repo.h"

#include "app/app_contract/tessaly_firestore_store.h"
#include "app/core/async.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/features/stories/centre_story_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <vector>

namespace tessaly::stories {

using contract::TessalyFirestoreStore;

namespace {

// A centre id names one folder: no separators, no "..", nothing that ends a C string.
bool isPlainPart(const QString& part) {
    // The test for ".." also refuses a name such as "a..b". A lone "." has to be refused too, as
    // it would name the root folder itself.
    return !part.isEmpty() && !part.contains(QStringLiteral("..")) &&
           !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\')) &&
           !part.contains(QChar(u'\0')) && part != QLatin1String(".");
}

// A slug becomes the stem of a file name, so only ASCII letters, digits and underscores pass; an
// empty text fails because of the "+".
bool isSafeSlug(const QString& slug) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
    return re.match(slug).hasMatch();
}

// "3" and "12" pass, while "123", "-1" and an empty text do not. The level becomes a folder name
// as it is.
bool isSafeLevel(const QString& level) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,2}$"));
    return re.match(level).hasMatch();
}

// The path under the folder when it stays there once resolved.
bool staysUnder(const QString& path, const QString& folder) {
    // The added slash keeps a sibling apart: "/d/ab" does not lie under "/d/a", though its text
    // starts the same. The folder itself does not count as under itself either.
    const QString base = QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    return QDir::cleanPath(QDir(path).absolutePath()).startsWith(base);
}

// No value means the file could not be opened; an empty file gives an empty string. Callers rely
// on that difference.
std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// An unreadable file, broken JSON and JSON that is not an object all give the same empty result,
// so callers need a single test.
std::optional<Json> readJsonObject(const QString& path) {
    const auto text = readText(path);
    auto decoded = text ? json::parse(text->toUtf8()) : std::nullopt;
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    return decoded;
}

// Replaces the whole file; a failure reaches the caller with the file's name.
void writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves the former file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw TessalyException(QStringLiteral("Could not write ") + QFileInfo(path).fileName());
}

// Trimming also removes the carriage return of files with Windows line ends. Blank lines give no
// word.
QStringList linesOf(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            out.append(word);
    }
    return out;
}

QString plural(qsizetype n) {
    return n == 1 ? QString() : QStringLiteral("s");
}

// A story without a source, or with a blank one, counts as its own source, so messages and review
// events carry a slug whenever the story has one.
QString sourceOrSlug(const CentreStoryMeta& meta) {
    const QString source = meta.sourceStorySlug.value_or(QString()).trimmed();
    return source.isEmpty() ? meta.slug.trimmed() : source;
}

QStringList sortedByCodeUnits(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

// Repeats count: "a, a, b" and "a, b, b" have the same size but differ once sorted.
bool listEqualsIgnoreOrder(const QStringList& a, const QStringList& b) {
    return a.size() == b.size() && sortedByCodeUnits(a) == sortedByCodeUnits(b);
}

bool questionsEqual(const QList<CentreStoryQuestion>& a, const QList<CentreStoryQuestion>& b) {
    return a == b;
}

// Seven words give the first five followed by " +2 more"; five or fewer are listed in full.
QString formatWordList(const QStringList& words) {
    QString out = words.mid(0, 5).join(QStringLiteral(", "));
    if (words.size() > 5)
        out += QStringLiteral(" +%1 more").arg(words.size() - 5);
    return out;
}

// Describes the difference as sets of trimmed words, while the counts in the sentence are the
// sizes of the lists. Going from "cat, cat" to "cat" therefore adds and removes nothing and gives
// the sentence about reordering.
QString spellingWordChangeDetails(const QStringList& before, const QStringList& after) {
    const auto setOf = [](const QStringList& list) {
        QSet<QString> out;
        for (const QString& w : list)
            if (const QString t = w.trimmed(); !t.isEmpty())
                out.insert(t);
        return out;
    };
    const QSet<QString> old = setOf(before);
    const QSet<QString> now = setOf(after);
    // subtract() changes the set it is called on, so each side works on a copy. A QSet has no
    // fixed order, hence the sorting below, which keeps the text the same from run to run.
    QStringList added(QSet<QString>(now).subtract(old).values());
    QStringList removed(QSet<QString>(old).subtract(now).values());
    std::sort(added.begin(), added.end());
    std::sort(removed.begin(), removed.end());
    if (added.isEmpty() && removed.isEmpty())
        return QStringLiteral("Spelling words reordered or formatting adjusted.");
    QString out =
        QStringLiteral("Spelling words updated (%1 -> %2).").arg(before.size()).arg(after.size());
    if (!added.isEmpty())
        out += QStringLiteral(" Added: ") + formatWordList(added) + QLatin1Char('.');
    if (!removed.isEmpty())
        out += QStringLiteral(" Removed: ") + formatWordList(removed) + QLatin1Char('.');
    return out;
}

// Gives one creation sentence when there is no previous version, otherwise one line for each
// difference. changeSummary() splits the text at the line feeds again, so a new entry should be a
// line of its own. It reads the slug, source and override flag from next.meta, which must be
// filled in before the call.
QString changeDetails(const CentreStoryLoad& next, const std::optional<CentreStoryLoad>& previous) {
    const CentreStoryMeta& draft = next.meta;
    if (!previous) {
        const qsizetype q = next.questions.size();
        const qsizetype w = next.spellingWords.size();
        // With 1 question and 3 words this reads "1 question and 3 spelling words."
        const QString counts = QStringLiteral("%1 question%2 and %3 spelling word%4.")
                                   .arg(q)
                                   .arg(plural(q))
                                   .arg(w)
                                   .arg(plural(w));
        if (draft.reviewStatus == review_status::deleted)
            return QStringLiteral("Deleted story override.");
        if (draft.isBuiltInOverride)
            return QStringLiteral("Created a new override for built-in story ") +
                   sourceOrSlug(draft) + QStringLiteral(" with ") + counts;
        return QStringLiteral("Created a new centre story from scratch with ") + counts;
    }
    const CentreStoryMeta& old = previous->meta;
    QStringList lines;
    const auto changed = [&lines](const char* what, const QString& a, const QString& b) {
        if (a != b)
            lines << QString::fromUtf8(what) + QStringLiteral(" changed from '") + a +
                         QStringLiteral("' to '") + b + QStringLiteral("'.");
    };
    changed("Story name", old.name, draft.name);
    changed("Grade", old.grade, draft.grade);
    changed("Language", old.language, draft.language);
    changed("Level", old.level, draft.level);
    if (old.sourceStorySlug != draft.sourceStorySlug)
        lines << QStringLiteral("Source story changed from '") + sourceOrSlug(old) +
                     QStringLiteral("' to '") + sourceOrSlug(draft) + QStringLiteral("'.");
    if (old.isBuiltInOverride != draft.isBuiltInOverride)
        lines << (draft.isBuiltInOverride
                      ? QStringLiteral("Story is now tracked as a built-in override.")
                      : QStringLiteral("Story is no longer tracked as a built-in override."));
    if (previous->storyText != next.storyText)
        lines << QStringLiteral("Story text updated (%1 -> %2 characters).")
                     .arg(previous->storyText.size())
                     .arg(next.storyText.size());
    if (previous->bgpContent != next.bgpContent)
        lines << QStringLiteral("BGP question content text changed.");
    // Equal counts mean that the content of some question changed or the order did; otherwise only
    // the two counts are reported.
    if (!questionsEqual(previous->questions, next.questions)) {
        if (previous->questions.size() == next.questions.size())
            lines << QStringLiteral("Question prompts, answers, or correct options were updated.");
        else
            lines << QStringLiteral("Question count changed (%1 -> %2).")
                         .arg(previous->questions.size())
                         .arg(next.questions.size());
    }
    if (!listEqualsIgnoreOrder(previous->spellingWords, next.spellingWords))
        lines << spellingWordChangeDetails(previous->spellingWords, next.spellingWords);
    if (lines.isEmpty())
        return QStringLiteral("Metadata note updated without content changes.");
    return lines.join(QLatin1Char('\n'));
}

// Details of two lines "A." and "B." with the note "typo" give "A. | B. | Editor note: typo".
// Without a note the last part is left out.
QString changeSummary(const CentreStorySaveAudit& audit, const QString& details) {
    QStringList parts;
    for (const QString& line : details.split(QLatin1Char('\n')))
        if (const QString t = line.trimmed(); !t.isEmpty())
            parts << t;
    QString out = parts.join(QStringLiteral(" | "));
    if (const QString note = audit.changeNote.trimmed(); !note.isEmpty())
        out += QStringLiteral(" | Editor note: ") + note;
    return out;
}

// Update time, review status, editor and change texts are not compared. A save that differs only
// in those counts as unchanged, and saveStory() then writes neither history nor a review event for
// it.
bool unchanged(const CentreStoryLoad& previous, const CentreStoryLoad& next) {
    const CentreStoryMeta& a = previous.meta;
    const CentreStoryMeta& b = next.meta;
    return previous.storyText == next.storyText && previous.bgpContent == next.bgpContent &&
           a.name == b.name && a.language == b.language && a.level == b.level &&
           a.grade == b.grade && a.sourceStorySlug == b.sourceStorySlug &&
           a.isBuiltInOverride == b.isBuiltInOverride &&
           listEqualsIgnoreOrder(previous.spellingWords, next.spellingWords) &&
           questionsEqual(previous.questions, next.questions);
}

// Adds the story text and question file content, which the meta record does not hold, so that
// another device can rebuild all four files. The spelling words are taken from the story's list
// and replace those that metaToJson() wrote.
Json remoteStoryPayload(const CentreStoryLoad& story) {
    Json payload = metaToJson(story.meta, story.questions);
    payload["story_text"] = json::toStd(story.storyText);
    payload["bgp_content"] = json::toStd(story.bgpContent);
    Json words = Json::array();
    for (const QString& w : story.spellingWords)
        words.push_back(json::toStd(w));
    payload["spelling_words"] = std::move(words);
    payload["updated_at"] = json::toStd(storyTimeText(story.meta.updatedAt));
    return payload;
}

// The cloud calls keep their store alive while they run, so an answer that comes after the
// deadline lands in a store that still exists and is dropped there.
QCoro::Task<std::optional<Json>> cloudStory(std::shared_ptr<TessalyFirestoreStore> store,
                                            QString franchiseId, QString slug) {
    auto load = store->loadCentreStoryOverride(std::move(franchiseId), std::move(slug));
    std::optional<Json> found = co_await std::move(load);
    co_return found;
}

QCoro::Task<std::vector<Json>> cloudStories(std::shared_ptr<TessalyFirestoreStore> store,
                                            QString franchiseId, std::optional<QString> language,
                                            std::optional<QString> level) {
    auto load = store->loadCentreStoryOverrides(std::move(franchiseId), std::move(language),
                                                std::move(level));
    std::vector<Json> found = co_await std::move(load);
    co_return found;
}

// A cloud copy whose slug or level could not name a file here is left out.
bool usableRemote(const CentreStoryMeta& meta) {
    // The slug is judged after trimming but the level as it stands, so a level with spaces around
    // it is refused.
    if (isSafeSlug(meta.slug.trimmed()) && isSafeLevel(meta.level))
        return true;
    debugLog(QStringLiteral("Ignoring centre story cloud copy with an unusable slug or level: ") +
             meta.slug + QStringLiteral(" / ") + meta.level);
    return false;
}

} // namespace

// The four paths of one story. A path here may name a file that does not exist, so callers test
// for existence before they use it.
struct CentreStoryRepo::Files {
    QString json;
    QString txt;
    QString bgp;
    QString spl;

    // The file of the slug as given, else of the slug in capitals when only that one exists
    // (as a file system that ignores letter case would find it).
    static QString find(const QDir& folder, const QString& slug, const char* extension) {
        // For the slug "abc" with only "ABC.TXT" on disk the result is "ABC.TXT". When neither
        // exists, the path of the slug as given comes back, ready for creating the file.
        const QString ext = QString::fromLatin1(extension);
        const QString exact = folder.filePath(slug + ext);
        if (QFileInfo::exists(exact))
            return exact;
        const QString upper = folder.filePath(slug.toUpper() + ext);
        return QFileInfo::exists(upper) ? upper : exact;
    }
    // Each extension is looked up on its own, so one story may mix a name as given and a name in
    // capitals.
    static Files of(const QDir& folder, const QString& slug) {
        return {find(folder, slug, ".JSON"), find(folder, slug, ".TXT"), find(folder, slug, ".BGP"),
                find(folder, slug, ".SPL")};
    }
};

// Device-only setup: no cloud store, a deadline of three seconds that has no use without one, and
// the system clock through now().
CentreStoryRepo::CentreStoryRepo(QString documentsFolder)
    : CentreStoryRepo(Options{std::move(documentsFolder), nullptr, std::chrono::seconds(3), {}}) {}

CentreStoryRepo::CentreStoryRepo(Options options) : options_(std::move(options)) {}

QDateTime CentreStoryRepo::now() const {
    return options_.clock ? options_.clock() : QDateTime::currentDateTime();
}

// An empty documents folder gives an empty root. franchiseDir() turns that into no folder, so
// local reads find nothing and saves throw.
QString CentreStoryRepo::root() const {
    return options_.documentsFolder.isEmpty()
               ? QString()
               : QDir(options_.documentsFolder).filePath(QStringLiteral("CENTRE_STORIES"));
}

// Only two folder names can come out, so the language text itself does not get into a path.
// "Afrikaans" gives AF and "English" gives EN.
QString CentreStoryRepo::languageCode(const QString& language) {
    return language.trimmed().toLower().startsWith(QStringLiteral("afr")) ? QStringLiteral("AF")
                                                                          : QStringLiteral("EN");
}

// The id is checked as text first and the joined path after that. No value means that this centre
// cannot have a folder here; nothing is created.
std::optional<QString> CentreStoryRepo::franchiseDir(const QString& franchiseId) const {
    if (root().isEmpty() || !isPlainPart(franchiseId))
        return std::nullopt;
    const QString dir = QDir(root()).filePath(franchiseId);
    if (!staysUnder(dir, root()))
        return std::nullopt;
    return dir;
}

// Centre "c1", an English story and level "3" give CENTRE_STORIES/c1/EN/3. The folder may not
// exist yet; writeLocalStoryFiles() creates it.
std::optional<QString> CentreStoryRepo::storyDir(const QString& franchiseId,
                                                 const QString& language,
                                                 const QString& level) const {
    const auto centre = franchiseDir(franchiseId);
    if (!centre || !isSafeLevel(level))
        return std::nullopt;
    const QString dir = QDir(*centre).filePath(languageCode(language) + QLatin1Char('/') + level);
    if (!staysUnder(dir, *centre))
        return std::nullopt;
    return dir;
}

// Unlike the other folder methods this one creates its folder and throws when it cannot.
// writeRevisionHistory(), which calls it, catches that.
QString CentreStoryRepo::historyDir(const QString& franchiseId) const {
    const auto centre = franchiseDir(franchiseId);
    if (!centre)
        throw StoryPathError(QStringLiteral("This centre cannot keep stories on this device."));
    const QString dir = QDir(*centre).filePath(QStringLiteral("_history"));
    if (!QDir().mkpath(dir))
        throw TessalyException(QStringLiteral("Could not create the story history folder."));
    return dir;
}

// " The Big-Dog! " becomes "THE_BIG_DOG": each run of other characters turns into one underscore,
// and those at the ends are cut off. The outcome therefore passes isSafeSlug().
QString CentreStoryRepo::sanitizeSlug(const QString& text) const {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    static const QRegularExpression runs(QStringLiteral("_+"));
    QString slug = text.trimmed();
    slug.replace(others, QStringLiteral("_"));
    slug.replace(runs, QStringLiteral("_"));
    while (slug.startsWith(QLatin1Char('_')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('_')))
        slug.chop(1);
    if (!slug.isEmpty())
        return slug.toUpper();
    return QStringLiteral("story_") + QString::number(now().toMSecsSinceEpoch());
}

// Centre "c1", level "2" and the name "The Dog" give "C1_L2_THE_DOG". The extra toUpper() matters
// for the clock-based fallback of sanitizeSlug(). The level goes in unchecked.
QString CentreStoryRepo::generateSlug(const QString& franchiseId, const QString& level,
                                      const QString& storyName) const {
    return sanitizeSlug(franchiseId).toUpper() + QStringLiteral("_L") + level + QLatin1Char('_') +
           sanitizeSlug(storyName).toUpper();
}

// Reads one story from the device without asking the cloud. An unusable path, missing files and an
// unreadable record all give no value; the last is logged as well.
QCoro::Task<std::optional<CentreStoryLoad>> CentreStoryRepo::loadLocal(QString franchiseId,
                                                                       QString language,
                                                                       QString level,
                                                                       QString slug) const {
    const auto dir = storyDir(franchiseId, language, level);
    if (!dir || !isSafeSlug(slug))
        co_return std::nullopt;
    const QDir folder(*dir);
    const Files files = Files::of(folder, slug);
    // The record and the story text are both required. A missing question file is tolerated below
    // and gives empty content.
    if (!folder.exists() || !QFileInfo::exists(files.json) || !QFileInfo::exists(files.txt))
        co_return std::nullopt;

    const auto fail = [&slug](const QString& why) {
        debugLog(QStringLiteral("Failed to load centre story ") + slug + QStringLiteral(": ") +
                 why);
    };
    const std::optional<Json> record = readJsonObject(files.json);
    if (!record) {
        fail(QStringLiteral("the meta record is not a JSON object"));
        co_return std::nullopt;
    }
    const auto storyText = readText(files.txt);
    if (!storyText) {
        fail(QStringLiteral("the story text could not be read"));
        co_return std::nullopt;
    }
    CentreStoryLoad load;
    load.meta = metaFromJson(*record, now());
    load.txtPath = files.txt;
    load.bgpPath = files.bgp;
    load.storyText = *storyText;
    load.bgpContent = readText(files.bgp).value_or(QString());
    load.questions = questionsFromPayload(*record);
    const bool splExists = QFileInfo::exists(files.spl);
    // The record's words win over the spelling file, which is read only when the record has none.
    // Words without a file cause the file to be written, so a read can change the disk; if that
    // fails, it is logged and the story still loads.
    if (!load.meta.spellingWords.isEmpty() || !splExists) {
        load.spellingWords = load.meta.spellingWords;
        if (!load.spellingWords.isEmpty() && !splExists) {
            try {
                writeFile(files.spl, load.spellingWords.join(QLatin1Char('\n')).toUtf8());
            } catch (const TessalyException& e) {
                fail(e.message());
            }
        }
    } else {
        load.spellingWords = linesOf(readText(files.spl).value_or(QString()));
    }
    // Asked again instead of using splExists, because the file may have been written just above.
    if (QFileInfo::exists(files.spl))
        load.splPath = files.spl;
    co_return load;
}

// Writes all four files, replacing earlier ones, and throws at the first failure. The slug is
// sanitized again, so the file names are in capitals even if the record's slug is not.
void CentreStoryRepo::writeLocalStoryFiles(const QString& franchiseId,
                                           const CentreStoryLoad& story) const {
    const QString slug = sanitizeSlug(story.meta.slug);
    const auto dir = storyDir(franchiseId, story.meta.language, story.meta.level);
    if (!dir || !isSafeSlug(slug))
        throw StoryPathError(QStringLiteral("This story's centre or level cannot name a folder."));
    if (!QDir().mkpath(*dir))
        throw TessalyException(QStringLiteral("Could not create the story folder."));
    const QDir folder(*dir);
    writeFile(folder.filePath(slug + QStringLiteral(".TXT")), story.storyText.toUtf8());
    writeFile(folder.filePath(slug + QStringLiteral(".BGP")), story.bgpContent.toUtf8());
    writeFile(folder.filePath(slug + QStringLiteral(".SPL")),
              story.spellingWords.join(QLatin1Char('\n')).toUtf8());
    // The record goes last because loadLocal() requires it: a new story whose writing broke off
    // earlier has no record and is not loaded as half a story.
    writeFile(folder.filePath(slug + QStringLiteral(".JSON")),
              prettyStoryJson(metaToJson(story.meta, story.questions)));
}

// Keeps one file per revision, named by slug and time in milliseconds. Failures are only logged,
// since the story's own files have already been changed when this runs and the save or deletion
// should still finish.
void CentreStoryRepo::writeRevisionHistory(const QString& franchiseId,
                                           const CentreStoryLoad& story) const {
    try {
        const QDir folder(historyDir(franchiseId));
        Json entry = Json::object();
        entry["meta"] = metaToJson(story.meta, story.questions);
        entry["story_text"] = json::toStd(story.storyText);
        entry["bgp_content"] = json::toStd(story.bgpContent);
        Json words = Json::array();
        for (const QString& w : story.spellingWords)
            words.push_back(json::toStd(w));
        entry["spelling_words"] = std::move(words);
        writeFile(folder.filePath(story.meta.slug + QLatin1Char('_') +
                                  QString::number(now().toMSecsSinceEpoch()) +
                                  QStringLiteral(".json")),
                  prettyStoryJson(entry));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Failed to write centre story history for ") + story.meta.slug +
                 QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::optional<CentreStoryLoad>>
CentreStoryRepo::materialize(QString franchiseId, CentreStoryLoad remote) const {
    // The payload's trimmed list replaces the one in the record, so the .JSON and .SPL files
    // written next agree.
    remote.meta.spellingWords = remote.spellingWords;
    writeLocalStoryFiles(franchiseId, remote);
    const QString slug = sanitizeSlug(remote.meta.slug);
    // The folder has a value here: writeLocalStoryFiles() would have thrown for the same centre,
    // language and level.
    const QDir folder(*storyDir(franchiseId, remote.meta.language, remote.meta.level));
    remote.txtPath = folder.filePath(slug + QStringLiteral(".TXT"));
    remote.bgpPath = folder.filePath(slug + QStringLiteral(".BGP"));
    const QString spl = folder.filePath(slug + QStringLiteral(".SPL"));
    remote.splPath = QFileInfo::exists(spl) ? std::optional<QString>(spl) : std::nullopt;
    co_return remote;
}

// Returns the newer of the device's and the cloud's version. A newer cloud version is first stored
// on the device, so this read can replace local files. Without a store, or with an id or slug that
// is not plain, the local result stands alone.
QCoro::Task<std::optional<CentreStoryLoad>> CentreStoryRepo::loadStory(QString franchiseId,
                                                                       QString language,
                                                                       QString level,
                                                                       QString storySlug) const {
    auto readLocal = loadLocal(franchiseId, language, level, storySlug);
    std::optional<CentreStoryLoad> local = co_await std::move(readLocal);
    if (!options_.cloud || !isPlainPart(franchiseId) || !isSafeSlug(storySlug))
        co_return local;

    std::optional<Json> override;
    // Only the deadline is caught here; another error from the store reaches the caller. On a
    // timeout `override` stays empty and the local story is returned.
    try {
        auto timed =
            async::withTimeout(cloudStory(options_.cloud, franchiseId, storySlug),
                               options_.cloudDeadline, QStringLiteral("centre story cloud load"));
        override = co_await std::move(timed);
    } catch (const StepTimeoutException&) {
        debugLog(QStringLiteral("Centre story cloud load timed out; using the local story."));
    }
    if (!override || !override->is_object())
        co_return local;

    CentreStoryLoad remote;
    remote.meta = metaFromJson(*override, now());
    if (!usableRemote(remote.meta))
        co_return local;
    // Equal times keep the local version, which avoids rewriting files after this device's own
    // save. A cloud copy without a readable time counts as updated now, so it is normally taken as
    // newer.
    if (local && remote.meta.updatedAt <= local->meta.updatedAt)
        co_return local;
    remote.questions = questionsFromPayload(*override);
    remote.spellingWords = spellingWordsFromPayload(*override);
    remote.storyText = storyValueText(json::member(*override, "story_text"));
    remote.bgpContent = storyValueText(json::member(*override, "bgp_content"));
    // The copy is written into the folder of its own language and level. If writing fails, the
    // result falls back to the local story, which may be no value.
    try {
        auto write = materialize(franchiseId, std::move(remote));
        std::optional<CentreStoryLoad> written = co_await std::move(write);
        co_return written;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Failed to load centre story ") + storySlug + QStringLiteral(": ") +
                 QString::fromUtf8(e.what()));
    }
    co_return local;
}

// Merges the device's records and the cloud's copies into one list, newest first, with one entry
// per slug. Cloud copies are only listed, not written to disk; loadStory() does that.
QCoro::Task<QList<CentreStoryMeta>>
CentreStoryRepo::listStories(QString franchiseId, QString language, QString level) const {
    QList<CentreStoryMeta> kept;
    QHash<QString, qsizetype> byKey;
    const auto offer = [&kept, &byKey](const CentreStoryMeta& meta) {
        // Slugs that differ only in letter case or outer spaces are one story. The map holds the
        // index in `kept`, so a newer version replaces the older one in its place. With equal
        // times the first offer stays, which is the local one.
        const QString key = meta.slug.trimmed().toUpper();
        if (key.isEmpty())
            return;
        const auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            byKey.insert(key, kept.size());
            kept.append(meta);
        } else if (meta.updatedAt > kept[*it].updatedAt) {
            kept[*it] = meta;
        }
    };

    const auto dir = storyDir(franchiseId, language, level);
    if (dir && QDir(*dir).exists()) {
        // One time for the whole pass, so records without a time of their own tie with each other
        // instead of being ordered by reading speed.
        const QDateTime readAt = now();
        for (const QFileInfo& entry : QDir(*dir).entryInfoList(QDir::Files, QDir::Name)) {
            if (!entry.fileName().endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
                continue;
            const std::optional<Json> record = readJsonObject(entry.filePath());
            if (!record) {
                debugLog(QStringLiteral("Failed to read story meta ") + entry.filePath() +
                         QStringLiteral(": not a JSON object"));
                continue;
            }
            offer(metaFromJson(*record, readAt));
        }
    }
    if (options_.cloud && isPlainPart(franchiseId)) {
        std::vector<Json> remote;
        try {
            auto timed = async::withTimeout(
                cloudStories(options_.cloud, franchiseId, language, level), options_.cloudDeadline,
                QStringLiteral("centre story cloud list"));
            remote = co_await std::move(timed);
        } catch (const StepTimeoutException&) {
            debugLog(
                QStringLiteral("Centre story cloud list timed out; using local/built-in stories."));
        }
        const QDateTime readAt = now();
        for (const Json& doc : remote) {
            const CentreStoryMeta meta = metaFromJson(doc, readAt);
            if (usableRemote(meta))
                offer(meta);
        }
    }
    // The sort is stable: stories with the same time keep the order in which they were offered,
    // local ones by file name first.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CentreStoryMeta& a, const CentreStoryMeta& b) {
                         return a.updatedAt > b.updatedAt;
                     });
    debugLog(QStringLiteral("Centre stories for ") + franchiseId + QLatin1Char(' ') +
             languageCode(language) + QStringLiteral(" L") + level + QStringLiteral(": ") +
             QString::number(kept.size()));
    co_return kept;
}

// Maps every usable slug of the centre to its name, across languages and levels. Slugs are trimmed
// but keep their letter case, so "abc" and "ABC" are two entries here, unlike in listStories().
QCoro::Task<QMap<QString, QString>> CentreStoryRepo::listAllStoryLabels(QString franchiseId) const {
    QMap<QString, QString> labels;
    const auto centre = franchiseDir(franchiseId);
    if (centre && QDir(*centre).exists()) {
        const QDateTime readAt = now();
        const QDir top(*centre);
        // The "_history" folder is visited like a language, but only folders inside it are
        // searched, so the revision files that lie directly in it give no labels.
        for (const QFileInfo& language :
             top.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir languageDir(language.filePath());
            for (const QFileInfo& level :
                 languageDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                const QDir levelDir(level.filePath());
                for (const QFileInfo& entry : levelDir.entryInfoList(QDir::Files, QDir::Name)) {
                    if (!entry.fileName().endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
                        continue;
                    const std::optional<Json> record = readJsonObject(entry.filePath());
                    if (!record) {
                        debugLog(QStringLiteral("Failed to parse ") + entry.filePath() +
                                 QStringLiteral(": not a JSON object"));
                        continue;
                    }
                    const CentreStoryMeta meta = metaFromJson(*record, readAt);
                    if (const QString slug = meta.slug.trimmed(); !slug.isEmpty())
                        labels.insert(slug, meta.name);
                }
            }
        }
    }
    if (options_.cloud && isPlainPart(franchiseId)) {
        std::vector<Json> remote;
        try {
            auto timed = async::withTimeout(
                cloudStories(options_.cloud, franchiseId, std::nullopt, std::nullopt),
                options_.cloudDeadline, QStringLiteral("centre story cloud list"));
            remote = co_await std::move(timed);
        } catch (const StepTimeoutException&) {
            debugLog(
                QStringLiteral("Centre story cloud list timed out; using local/built-in stories."));
        }
        const QDateTime readAt = now();
        for (const Json& doc : remote) {
            const CentreStoryMeta meta = metaFromJson(doc, readAt);
            const QString slug = meta.slug.trimmed();
            // insert() replaces the value of an existing key, so the cloud's name wins over the
            // local one whatever their times are.
            if (!slug.isEmpty() && usableRemote(meta))
                labels.insert(slug, meta.name);
        }
    }
    co_return labels;
}

// Returns the paths of a story's files under the keys TXT, BGP, JSON and SPL and fetches or
// creates what is missing. The text, question and spelling files exist on return, or an exception
// is thrown; the record's path is not tested.
QCoro::Task<QMap<QString, QString>> CentreStoryRepo::getStoryPaths(QString franchiseId,
                                                                   CentreStoryMeta meta) const {
    const auto dir = storyDir(franchiseId, meta.language, meta.level);
    if (!dir || !isSafeSlug(meta.slug))
        throw TessalyException(QStringLiteral("Missing files for ") + meta.slug);
    const QDir folder(*dir);
    Files files = Files::of(folder, meta.slug);
    if (!QFileInfo::exists(files.txt) || !QFileInfo::exists(files.bgp)) {
        // Called for its side effect: a cloud copy newer than the local version, or the only one,
        // is written to disk by loadStory().
        auto load = loadStory(franchiseId, meta.language, meta.level, meta.slug);
        const std::optional<CentreStoryLoad> loaded = co_await std::move(load);
        if (!loaded)
            throw TessalyException(QStringLiteral("Missing files for ") + meta.slug);
        // The paths must be looked up again, because the files just written have names in capitals
        // and the earlier paths may not.
        files = Files::of(folder, meta.slug);
        if (!QFileInfo::exists(files.txt) || !QFileInfo::exists(files.bgp))
            throw TessalyException(QStringLiteral("Missing files for ") + meta.slug);
    }
    // Words come from the caller's record, else from the one on disk. If both have none, an empty
    // spelling file is created, so the path is still usable.
    if (!QFileInfo::exists(files.spl)) {
        QStringList words = meta.spellingWords;
        if (words.isEmpty())
            if (const std::optional<Json> record = readJsonObject(files.json))
                words = metaFromJson(*record, now()).spellingWords;
        try {
            writeFile(files.spl, words.join(QLatin1Char('\n')).toUtf8());
        } catch (const TessalyException&) {
            throw TessalyException(QStringLiteral("Missing files for ") + meta.slug);
        }
    }
    QMap<QString, QString> paths{{QStringLiteral("TXT"), files.txt},
                                 {QStringLiteral("BGP"), files.bgp},
                                 {QStringLiteral("JSON"), files.json},
                                 {QStringLiteral("SPL"), files.spl}};
    co_return paths;
}

// Saves one story in a fixed order: previous version, local files, cloud copy, then history and
// review event. Local failures throw, while what the cloud accepted is reported in the result.
QCoro::Task<CentreStorySaved> CentreStoryRepo::saveStory(CentreStorySaveRequest request) const {
    const CentreStoryMeta& meta = request.meta;
    const CentreStorySaveAudit& audit = request.audit;
    const QString slug = sanitizeSlug(meta.slug);
    const QDateTime savedAt = now();
    // Checked first, so a request without a usable folder changes nothing. The folder can also be
    // dereferenced for the log line at the end, as language and level stay the same.
    if (!storyDir(request.franchiseId, meta.language, meta.level))
        throw StoryPathError(QStringLiteral("This story's centre or level cannot name a folder."));

    // Has to come before the files are overwritten, as the differences are worked out against it.
    // It may first bring a newer cloud version to the device, which then is the one compared.
    auto readPrevious = loadStory(request.franchiseId, meta.language, meta.level, slug);
    const std::optional<CentreStoryLoad> previous = co_await std::move(readPrevious);

    // The source named by the audit goes before the one in the record, even when it is blank; only
    // an absent one falls back.
    const std::optional<QString> source =
        audit.sourceStorySlug ? audit.sourceStorySlug : meta.sourceStorySlug;
    CentreStoryLoad next;
    next.storyText = request.storyText;
    next.bgpContent = request.bgpContent;
    next.questions = request.questions;
    next.spellingWords = request.spellingWords;
    next.meta = meta;
    next.meta.slug = slug;
    next.meta.spellingWords = request.spellingWords;
    next.meta.sourceStorySlug = source;
    next.meta.isBuiltInOverride = audit.isBuiltInOverride;
    // Slug, words, source and override flag are set by now, because the comparison reads them. The
    // texts it yields are stored in the record itself.
    const QString details = changeDetails(next, previous);
    next.meta.changeDetails = details;
    next.meta.changeSummary = changeSummary(audit, details);
    next.meta.updatedAt = savedAt;
    // A blank editor field keeps what the record already holds, so the last known editor is not
    // wiped.
    if (const QString id = audit.editorId.trimmed(); !id.isEmpty())
        next.meta.lastEditedBy = id;
    if (const QString name = audit.editorName.trimmed(); !name.isEmpty())
        next.meta.lastEditedByName = name;
    if (const QString role = audit.editorRole.trimmed(); !role.isEmpty())
        next.meta.lastEditedByRole = role;
    // An override, a request or a note that is not blank is enough to ask for review. Otherwise
    // the status in the request is kept as it is.
    if (audit.isBuiltInOverride || audit.requestSuperUserReview ||
        !audit.changeNote.trimmed().isEmpty())
        next.meta.reviewStatus = review_status::needsSuperReview;

    // The device comes first: if this throws, the cloud still has the former version and no
    // history entry is made.
    writeLocalStoryFiles(request.franchiseId, next);

    // reviewSent keeps its default of true, so a save without a store or without a change does not
    // report a lost event.
    CentreStorySaved saved{slug, false};
    if (options_.cloud) {
        auto send = options_.cloud->saveCentreStoryOverride(request.franchiseId,
                                                            remoteStoryPayload(next), slug);
        saved.sharedWithCentre = co_await std::move(send);
    }

    // The files and the cloud copy have been rewritten by now, with the new time and change texts;
    // only the history entry and the review event are left out.
    if (previous && unchanged(*previous, next)) {
        debugLog(QStringLiteral("Skipped history/review log for unchanged story ") + slug);
        co_return saved;
    }
    writeRevisionHistory(request.franchiseId, next);
    if (options_.cloud) {
        const CentreStoryMeta& m = next.meta;
        Json event = Json::object();
        // Slug "C1_L2_DOG" saved at 1000 ms gives the id "c1_l2_dog_1000". The same savedAt is in
        // the story record, so event and version can be matched.
        event["event_id"] = json::toStd(
            (slug + QLatin1Char('_') + QString::number(savedAt.toMSecsSinceEpoch())).toLower());
        event["story_slug"] = json::toStd(slug);
        event["story_name"] = json::toStd(m.name);
        event["language"] = json::toStd(m.language);
        event["level"] = json::toStd(m.level);
        event["grade"] = json::toStd(m.grade);
        event["updated_at"] = json::toStd(storyTimeText(savedAt));
        event["source_story_slug"] = json::toStd(sourceOrSlug(m));
        event["is_built_in_override"] = m.isBuiltInOverride;
        event["change_summary"] = json::toStd(m.changeSummary);
        event["change_details"] = json::toStd(m.changeDetails);
        event["review_status"] = json::toStd(m.reviewStatus);
        event["last_edited_by"] = json::toStd(m.lastEditedBy);
        event["last_edited_by_name"] = json::toStd(m.lastEditedByName);
        event["last_edited_by_role"] = json::toStd(m.lastEditedByRole);
        event["requested_super_user_review"] = audit.requestSuperUserReview;
        event["question_count"] = next.questions.size();
        event["spelling_word_count"] = next.spellingWords.size();
        auto review = options_.cloud->saveStoryReviewEvent(std::move(event), request.franchiseId);
        saved.reviewSent = co_await std::move(review);
    }
    debugLog(QStringLiteral("Saved centre story ") + slug + QStringLiteral(" at ") +
             *storyDir(request.franchiseId, next.meta.language, next.meta.level));
    co_return saved;
}

// Removes a story from the device and the cloud, then records its last content in the history and
// reports the deletion. It also runs when no version could be loaded, with counts of zero and
// empty texts.
QCoro::Task<CentreStoryDeleted> CentreStoryRepo::deleteStory(QString franchiseId,
                                                             CentreStoryMeta meta) const {
    // The slug is not sanitized as in saveStory() but must already be usable, since it has to name
    // files that exist.
    if (!isSafeSlug(meta.slug) || !storyDir(franchiseId, meta.language, meta.level))
        throw StoryPathError(QStringLiteral("This story's name or level cannot name a file."));
    // Read before the removal, because the history entry and the counts need the content. This may
    // write a newer cloud copy to disk, so it has to precede the file checks below.
    auto readPrevious = loadStory(franchiseId, meta.language, meta.level, meta.slug);
    const std::optional<CentreStoryLoad> previous = co_await std::move(readPrevious);

    const QDir folder(*storyDir(franchiseId, meta.language, meta.level));
    if (folder.exists()) {
        const Files files = Files::of(folder, meta.slug);
        // A missing file is skipped. One that cannot be removed stops the deletion before the
        // cloud is touched, though files earlier in the list are gone by then.
        for (const QString& path : {files.txt, files.bgp, files.json, files.spl})
            if (QFileInfo::exists(path) && !QFile::remove(path))
                throw TessalyException(QStringLiteral("Could not delete ") +
                                       QFileInfo(path).fileName());
    }
    CentreStoryDeleted deleted;
    if (options_.cloud) {
        auto remove = options_.cloud->deleteCentreStoryOverride(franchiseId, meta.slug);
        deleted.removedFromCentre = co_await std::move(remove);
    }

    const qsizetype q = previous ? previous->questions.size() : 0;
    const qsizetype w = previous ? previous->spellingWords.size() : 0;
    const QDateTime deletedAt = now();
    CentreStoryLoad last;
    // The record comes from the caller and only the content from the loaded version. Time, status
    // and change texts are then set for the deletion, and a summary given by the caller is kept
    // unless it is blank.
    last.meta = meta;
    last.meta.updatedAt = deletedAt;
    last.meta.reviewStatus = review_status::deleted;
    last.meta.changeSummary = meta.changeSummary.trimmed().isEmpty()
                                  ? QStringLiteral("Deleted story override")
                                  : meta.changeSummary;
    last.meta.changeDetails =
        QStringLiteral("Deleted story override. Last saved version had %1 question%2 and %3 "
                       "spelling word%4.")
            .arg(q)
            .arg(plural(q))
            .arg(w)
            .arg(plural(w));
    if (previous) {
        last.storyText = previous->storyText;
        last.bgpContent = previous->bgpContent;
        last.questions = previous->questions;
        last.spellingWords = previous->spellingWords;
    }
    // Does not throw on a failed write, so the review event below is still sent.
    writeRevisionHistory(franchiseId, last);

    if (options_.cloud) {
        Json event = Json::object();
        // The ending "_deleted" keeps this id apart from that of a save of the same slug in the
        // same millisecond.
        event["event_id"] = json::toStd((meta.slug + QLatin1Char('_') +
                                         QString::number(deletedAt.toMSecsSinceEpoch()) +
                                         QStringLiteral("_deleted"))
                                            .toLower());
        event["story_slug"] = json::toStd(meta.slug);
        event["story_name"] = json::toStd(meta.name);
        event["language"] = json::toStd(meta.language);
        event["level"] = json::toStd(meta.level);
        event["grade"] = json::toStd(meta.grade);
        event["updated_at"] = json::toStd(storyTimeText(deletedAt));
        // Editor and source are taken from the caller's record, while summary, details and status
        // come from the deletion's own record or constant.
        event["source_story_slug"] = json::toStd(sourceOrSlug(meta));
        event["is_built_in_override"] = meta.isBuiltInOverride;
        event["change_summary"] = json::toStd(last.meta.changeSummary);
        event["change_details"] = json::toStd(last.meta.changeDetails);
        event["review_status"] = json::toStd(review_status::deleted);
        event["last_edited_by"] = json::toStd(meta.lastEditedBy);
        event["last_edited_by_name"] = json::toStd(meta.lastEditedByName);
        event["last_edited_by_role"] = json::toStd(meta.lastEditedByRole);
        event["question_count"] = q;
        event["spelling_word_count"] = w;
        auto review = options_.cloud->saveStoryReviewEvent(std::move(event), franchiseId);
        deleted.reviewSent = co_await std::move(review);
    }
    debugLog(QStringLiteral("Deleted centre story ") + meta.slug);
    co_return deleted;
}

} // namespace tessaly::stories
