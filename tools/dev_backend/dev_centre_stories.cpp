/*
 * Puts fixed story data in two places, each built from the same Seed records: the cloud gets one
 * document per story with text and questions inside it, the device gets one story split over four
 * files. record() supplies the fields both share, and wire() turns them into the typed form the
 * cloud server takes. Both halves check for an existing copy first, so seeding again overwrites
 * nothing that is there.
 */
#include "tools/dev_backend/dev_centre_stories.h"

#include "app/core/json.h"
#include "tests/support/cloud_server/cloud_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tessaly::devbackend {
namespace {

using Json = nlohmann::ordered_json;

// Wraps a plain JSON value in an object naming its type, going down into maps and arrays:
// {"grade": "2"} becomes a mapValue whose fields hold grade as {"stringValue": "2"}. Null, and
// whatever no branch takes, ends as nullValue.
Json wire(const Json& value) {
    if (value.is_object()) {
        Json fields = Json::object();
        for (const auto& [key, v] : value.items())
            fields[key] = wire(v);
        // The doubled braces make an object with the one key "fields"; a single pair would become
        // a two-element array.
        return Json{{"mapValue", {{"fields", fields}}}};
    }
    if (value.is_array()) {
        Json values = Json::array();
        for (const Json& v : value)
            values.push_back(wire(v));
        return Json{{"arrayValue", {{"values", values}}}};
    }
    if (value.is_boolean())
        return Json{{"booleanValue", value}};
    // Whole numbers travel as decimal text, so a correct_index of 1 is sent as {"integerValue":
    // "1"}.
    if (const std::optional<qint64> n = json::asWhole<qint64>(value))
        return Json{{"integerValue", std::to_string(*n)}};
    if (value.is_string())
        return Json{{"stringValue", value}};
    return Json{{"nullValue", nullptr}};
}

// The slug is both the cloud document's name and the stem of the device files. correct counts from
// 0 into options, so it must stay between 0 and 2.
struct Seed {
    const char* slug;
    const char* name;
    const char* updatedAt;
    const char* text;
    const char* question;
    const char* options[3];
    int correct;
    const char* words[4];
};

// The record as the story store writes it, with its questions.
Json record(const Seed& s) {
    Json words = Json::array();
    for (const char* w : s.words)
        words.push_back(w);
    Json options = Json::array();
    for (const char* o : s.options)
        options.push_back(o);
    // The story text is left out here: the cloud copy adds it as a field, while the device keeps
    // it in its .TXT file.
    return Json{{"slug", s.slug},
                {"story_code", s.slug},
                {"name", s.name},
                {"story_name", s.name},
                {"language", "English"},
                {"level", "2"},
                {"grade", "2"},
                {"created_at", "2025-01-10T08:30:00.000"},
                {"updated_at", s.updatedAt},
                {"spelling_words", words},
                {"is_built_in_override", false},
                {"change_summary", "Created a new centre story from scratch with 1 question and "
                                   "4 spelling words."},
                {"change_details", "Created a new centre story from scratch with 1 question and "
                                   "4 spelling words."},
                {"last_edited_by", "nomsa"},
                {"last_edited_by_name", "Nomsa Khumalo"},
                {"last_edited_by_role", "admin"},
                {"review_status", "local_only"},
                {"questions", Json::array({Json{{"prompt", std::string("1) ") + s.question},
                                                {"options", options},
                                                {"correct_index", s.correct}}})}};
}

// Writes the question as plain text: the numbered prompt, one lettered line per option, then @ and
// the letter of the right answer. With correct at 1 the last line is @B, as 'A' + 1 is 'B'; no
// newline follows it.
std::string bgpOf(const Seed& s) {
    std::string out = std::string("1) ") + s.question + "\n";
    const char* letters[] = {"a) ", "b) ", "c) "};
    for (int i = 0; i < 3; ++i)
        out += std::string(letters[i]) + s.options[i] + "\n";
    return out + "@" + std::string(1, char('A' + s.correct));
}

// One word per line, the newline going before each word but the first, so the text ends without
// one.
std::string wordsOf(const Seed& s) {
    std::string out;
    for (const char* w : s.words)
        out += (out.empty() ? "" : "\n") + std::string(w);
    return out;
}

// QSaveFile writes to a temporary file and puts it in place only on commit. After a short write
// commit is not reached, and a file already at the path keeps its content.
bool writeFile(const QString& path, const std::string& bytes) {
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) &&
           out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && out.commit();
}

const Seed kDeviceLantern{"RIVERSIDE_L2_THE_LANTERN_WALK",
                          "The Lantern Walk",
                          "2025-01-10T08:30:00.000",
                          "Ava made a lantern.\nShe walked with her dad to the park.",
                          "Who walked with Ava?",
                          {"Her dad", "Her cat", "Her gran"},
                          0,
                          {"lantern", "park", "walk", "dad"}};
// Shares its slug with the device's copy, which makes the two versions of one story; the later
// updated_at, 14 February against 10 January, marks this one as the newer.
const Seed kCloudLantern{
    "RIVERSIDE_L2_THE_LANTERN_WALK",
    "The Lantern Walk",
    "2025-02-14T10:00:00.000",
    "Ava made a paper lantern.\nShe walked with her dad to the park, and the lantern glowed red.",
    "What colour did the lantern glow?",
    {"Blue", "Red", "Green"},
    1,
    {"lantern", "paper", "glow", "red"}};
const Seed kCloudHippo{"RIVERSIDE_L2_THE_HIPPO_S_BATH",
                       "The Hippo's Bath",
                       "2025-02-20T09:15:00.000",
                       "Hugo the hippo sat in the mud.\nThe birds came to help him wash.",
                       "Who helped Hugo wash?",
                       {"The fish", "The birds", "The frogs"},
                       1,
                       {"hippo", "mud", "bath", "birds"}};

} // namespace

void seedCentreStories(cloud::CloudServer& cloud, const QString& deviceDocuments) {
    for (const Seed* s : {&kCloudLantern, &kCloudHippo}) {
        const QString path =
            QStringLiteral("tessaly_app/schema_v1/franchises/riverside/centre_stories/") +
            QString::fromLatin1(s->slug);
        // Checked per story, so a missing one is added even when the other is already there.
        if (cloud.document(path))
            continue;
        Json doc = record(*s);
        doc["story_slug"] = s->slug;
        doc["story_text"] = s->text;
        doc["bgp_content"] = bgpOf(*s);
        // Each field is wrapped on its own, because putDocument takes the bare map of fields;
        // wire(doc) would put a mapValue around the whole document.
        Json fields = Json::object();
        for (const auto& [key, value] : doc.items())
            fields[key] = wire(value);
        cloud.putDocument(path, fields);
    }
    if (deviceDocuments.isEmpty())
        return;
    const QDir folder(
        QDir(deviceDocuments).filePath(QStringLiteral("CENTRE_STORIES/riverside/EN/2")));
    const QString stem = QString::fromLatin1(kDeviceLantern.slug);
    // The .JSON file alone stands for the whole set. The folder is created only once that file is
    // found missing, and a folder that can't be made ends the seeding quietly.
    if (QFileInfo::exists(folder.filePath(stem + QStringLiteral(".JSON"))) ||
        !QDir().mkpath(folder.path()))
        return;
    writeFile(folder.filePath(stem + QStringLiteral(".TXT")), kDeviceLantern.text);
    writeFile(folder.filePath(stem + QStringLiteral(".BGP")), bgpOf(kDeviceLantern));
    writeFile(folder.filePath(stem + QStringLiteral(".SPL")), wordsOf(kDeviceLantern));
    // Written last because its presence is what the check above looks for: a run stopped before
    // this line writes all four files again next time.
    writeFile(folder.filePath(stem + QStringLiteral(".JSON")), record(kDeviceLantern).dump(2));
}

} // namespace tessaly::devbackend
