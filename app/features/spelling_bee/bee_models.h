#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::spelling_bee {

// A saved round, a pack or a list that breaks the game's rules ("Invalid bee round" and the
// like).
class BeeFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};
// A stored value of the wrong kind.
class BeeTypeError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The spelling the game compares: trimmed, lower case, one blank between words, ASCII
// apostrophes and hyphens, and the game's accented letters composed. Not full NFC: only the
// listed letter and mark pairs are joined.
QString normalizeBeeSpelling(const QString& text);

// Which words a round is drawn from: a language with a level (one story or all of them), or
// the language's expert list.
struct BeeSelection {
    QString language = QStringLiteral("en-ZA"); // "af-ZA" or "en-ZA"
    int level = 1;
    std::optional<QString> story; // a catalogue path; none for every story of the level
    bool expert = false;

    bool afrikaans() const { return language == QLatin1String("af-ZA"); }
    // "en-ZA|3|all", "af-ZA|expert|all".
    QString key() const;
    QString label() const;
    Json toJson() const;
    static BeeSelection fromJson(const Json& json);
    bool operator==(const BeeSelection&) const = default;
};

struct BeeWord {
    QString text;
    QString source;
    QString sentence;
    QString clue;
    QStringList alternatives;
    std::optional<Json> audio; // "wordUrl", "sentenceUrl"

    QString key() const { return normalizeBeeSpelling(text); }
    // The word or one of its alternatives, spelt the same after normalising.
    bool accepts(const QString& input) const;
    Json toJson() const;
    static BeeWord fromJson(const Json& json);
    bool operator==(const BeeWord&) const = default;
};

struct BeeAnswer {
    QString input;
    bool correct = false;
    bool revealed = false; // never correct

    Json toJson() const;
    static BeeAnswer fromJson(const Json& json);
    bool operator==(const BeeAnswer&) const = default;
};

// One flight of up to ten words; the game advances it in place.
class BeeRound {
public:
    BeeRound(QString sessionId, bool newRewards, std::optional<QString> rewardOwner,
             BeeSelection selection, QList<BeeWord> words, QList<BeeAnswer> answers = {},
             QString draft = {}, qint64 elapsedMs = 0, int index = 0);

    QString sessionId;
    BeeSelection selection;
    QList<BeeAnswer> answers;
    bool newRewards = false;
    std::optional<QString> rewardOwner;
    int index = 0;
    qint64 elapsedMs = 0;
    QString draft;

    const QList<BeeWord>& words() const { return words_; }

    int correct() const;
    int accuracy() const;
    int xp() const;
    int stars() const;
    int streak() const;
    const BeeWord& current() const;

    Json toJson() const;
    // Validates the round and marks every answer again from its words.
    static BeeRound fromJson(const Json& json);
    // What fromJson makes of this round's toJson, without the form: refused where it refuses,
    // else the round with its answers marked again, a language other than the two read as
    // "en-ZA", an audio entry that is no object dropped and texts as UTF-8 carries them.
    BeeRound validated() const;

private:
    QList<BeeWord> words_;
};

} // namespace tessaly::spelling_bee
