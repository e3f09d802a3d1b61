#pragma once

#include "app/features/spelling_bee/bee_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::spelling_bee {

// One entry of the catalogue: a story's list asset, a garden pack ("arcade://garden-v1/...") or
// the arcade's own words ("native").
struct BeeStory {
    QString path;
    QString language;
    QString name;
    int level = 1;
    bool operator==(const BeeStory&) const = default;
};

// The packaged assets the catalogue reads: their keys and the text of one.
struct BeeAssets {
    std::function<QCoro::Task<QStringList>()> keys;
    std::function<QCoro::Task<QString>(QString key)> loadText;
};
// The application's asset bundle.
BeeAssets bundledBeeAssets();

// The words of the spelling bee: the story lists of every language and level, the garden packs
// and the expert lists, or only the words the arcade hands in. Everything read or computed is
// kept for the repository's life (one per game screen); a broken pack file is not kept, so the
// next call reads it again.
class BeeWordRepository {
public:
    static inline const QString kGardenPacks =
        QStringLiteral("assets/data/spelling_bee/arcade_garden_v1.json");
    static inline const QString kExpertWords =
        QStringLiteral("assets/data/spelling_bee/expert_words.json");
    static inline const QString kGardenPrefix = QStringLiteral("arcade://garden-v1/");

    explicit BeeWordRepository(BeeAssets assets,
                               std::optional<BeeSelection> contentSelection = std::nullopt,
                               std::optional<QList<BeeWord>> contentWords = std::nullopt);
    ~BeeWordRepository();

    // Sorted by level, then by name in character-code order.
    QCoro::Task<QList<BeeStory>> catalog();
    // Every word the selection offers, each spelling once.
    QCoro::Task<QList<BeeWord>> words(BeeSelection selection);
    // 1 to 10 of the selection's words in a random order.
    QCoro::Task<QList<BeeWord>> shuffledRound(BeeSelection selection);

    // The words of a story list, in file order, each spelling once, as written.
    static QStringList parseWords(const QString& text);
    // A story text's sentences; the sentence of a word is the first of at most 280 characters
    // holding it as a whole word, else empty.
    static QStringList sentences(const QString& storyText);
    static QString sentenceFor(const QString& word, const QStringList& sentences);

    struct State;

private:
    std::shared_ptr<State> d_;
};

} // namespace tessaly::spelling_bee
