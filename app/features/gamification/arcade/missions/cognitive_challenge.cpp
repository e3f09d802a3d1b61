/*
 * Builds the eight trials of a cognitive game from a seed, first as JSON maps and then as trial
 * objects. maps checks its arguments, then one Maker draws the shuffled target and rule lists, a
 * reference pattern and the content of each trial in turn. All draws come from one generator, so
 * adding, dropping or moving a draw changes everything after it for the same seed. Patterns travel
 * as text, and equal text is what makes an option the right answer.
 */
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_mission_trial_json.h"

#include <algorithm>
#include <array>

namespace tessaly::arcade {

namespace {

using Cell = std::array<int, 4>; // shape, filled, corner, bars
using Cells = QList<Cell>;

// How many values each field of a Cell can take, in field order. mutate wraps by these, while
// symbol repeats the same limits as literals, so change both together.
constexpr int kBounds[4] = {6, 2, 4, 3};
// Same order as the colour words in maps, because one index picks both the ink and the name of its
// colour.
constexpr qint64 kInks[4] = {0xFF75E6CE, 0xFFFFD878, 0xFFB49CFF, 0xFFFF9AAD};

int cellsFor(int step) {
    return step <= 5 ? 1 : step <= 15 ? 4 : 9;
}

// Two cells give, for example, "cg2:0,1,3,2;4,0,1,0". Every field is written in order, so two
// patterns have equal text only if they are equal.
std::string encode(const Cells& cells) {
    std::string out = "cg2:";
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ';';
        const Cell& c = cells[i];
        out += std::to_string(c[0]) + ',' + std::to_string(c[1]) + ',' + std::to_string(c[2]) +
               ',' + std::to_string(c[3]);
    }
    return out;
}

// One call's state: the draws are made in exactly the order the trials need them.
class Maker {
public:
    Maker(quint64 seed, int step, int stage) : random_(seed), step_(step), stage_(stage) {}

    int next(int n) { return random_.next(n); }

    // Fisher-Yates from the end: a list of eight takes seven draws, and an empty or single-item
    // list takes none.
    template <class T> void shuffle(QList<T>& list) {
        for (qsizetype i = list.size() - 1; i > 0; --i)
            list.swapItemsAt(i, next(int(i + 1)));
    }

    // Fill joins at step 6 and bars at step 11. A field not yet in use stays 0 and takes no draw,
    // so the number of draws per symbol depends on the step.
    Cell symbol() {
        Cell c{};
        c[0] = next(6);
        c[1] = step_ >= 6 ? next(2) : 0;
        c[2] = next(4);
        c[3] = step_ >= 11 ? next(3) : 0;
        return c;
    }

    Cells pattern(int count) {
        Cells out;
        for (int i = 0; i < count; ++i)
            out.append(symbol());
        return out;
    }

    // Makes a near miss that always differs from cells, which must not be empty. One drawn cell
    // has one field changed, chosen by trial and stage: from step 6, i = 1 at stage 2 gives field
    // 2, the corner.
    Cells mutate(const Cells& cells, int i) {
        Cells copy = cells;
        const int c = next(int(copy.size()));
        const int f = step_ < 6 ? 0 : (i + stage_ - 1) % 4;
        int& value = copy[c][f];
        // A shape moves on by 1 to 5 out of 6 and so never lands on itself: shape 4 with i = 7
        // gives (4 + 2 + 1) % 6 = 1.
        value = f == 0 ? (value + (i % 5) + 1) % 6 : (value + 1) % kBounds[f];
        if (step_ < 6)
            copy[c][2] = (copy[c][2] + i + 1) % 4;
        return copy;
    }

    // Collects the answer and three different near misses, then shuffles, so the answer has no
    // fixed place. Repeats are skipped, so the number of draws varies.
    QList<std::string> choices(const Cells& cells) {
        QList<std::string> set{encode(cells)};
        for (int i = 0; set.size() < 4; ++i) {
            Cells p = mutate(cells, i);
            // After many repeats the first shape is set from the set size, 1 to 3, which keeps it
            // different from the answer: size 2 and shape 5 give 1.
            if (i > 20)
                p[0][0] = int((set.size() + cells[0][0]) % 6);
            const std::string track = encode(p);
            if (!set.contains(track))
                set.append(track);
        }
        shuffle(set);
        return set;
    }

private:
    CognitiveRandom random_;
    int step_;
    int stage_;
};

Json texts(const QList<std::string>& items) {
    Json out = Json::array();
    for (const std::string& s : items)
        out.push_back(s);
    return out;
}

} // namespace

// Unsigned overflow supplies the modulo 2^32. The low bits of such a sequence repeat quickly,
// hence the shift. From state 0 the top bits are 15470, so next(6) gives 2. An n of zero would
// divide by zero.
int CognitiveRandom::next(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return int((state_ >> 16) % quint32(n));
}

// maps handles the last id in its final else, so an id added here without its own branch would
// produce colour_clash trials.
const QStringList& CognitiveChallenge::games() {
    static const QStringList ids{QStringLiteral("space_scan"), QStringLiteral("space_radar"),
                                 QStringLiteral("cargo_recall"), QStringLiteral("colour_clash")};
    return ids;
}

int CognitiveChallenge::stepFor(int track, int level) {
    if (track < 1 || track > 5 || level < 1 || level > 5)
        throw ArcadeArgumentError(QStringLiteral("Invalid cognitive track"));
    return (track - 1) * 5 + level;
}

quint32 CognitiveChallenge::seedOf(const QString& text) {
    quint32 h = 0;
    for (QChar unit : text)
        h = h * 31u + unit.unicode();
    return h;
}

QList<Json> CognitiveChallenge::maps(const QString& game, const QString& language, int stage,
                                     quint64 seed, int step) {
    const bool af = language == QLatin1String("af");
    if (!games().contains(game) || (!af && language != QLatin1String("en")) || step < 1 ||
        step > 25 || stage < 1 || stage > 3)
        throw ArcadeArgumentError(QStringLiteral("Invalid cognitive selection"));
    const auto tr = [af](const char* english, const char* afrikaans) {
        return std::string(af ? afrikaans : english);
    };
    Maker make(seed, step, stage);
    // Exactly four of the eight trials match, and only their order is random.
    QList<bool> targets{true, true, true, true, false, false, false, false};
    make.shuffle(targets);
    QList<int> rules =
        step < 11 ? QList<int>{0, 1, 0, 1, 1, 0, 0, 1} : QList<int>{0, 1, 2, 0, 1, 2, 0, 1};
    make.shuffle(rules);
    // Drawn for all four games, though only space_radar shows it, so it belongs to the shared draw
    // sequence.
    const Cells reference = make.pattern(cellsFor(step));
    const QList<std::string> words = af ? QList<std::string>{"groen", "geel", "pers", "pienk"}
                                        : QList<std::string>{"green", "yellow", "purple", "pink"};

    QList<Json> out;
    for (int i = 0; i < 8; ++i) {
        Json t{{"trialId", "trial_" + std::to_string(i)},
               {"sequence", Json::array()},
               {"cognitiveStep", step},
               {"responseWindowMs", 20500 - 500 * step}};
        if (game == QLatin1String("space_scan")) {
            const Cells pattern = make.pattern(cellsFor(step));
            t["prompt"] = encode(pattern);
            t["answer"] = encode(pattern);
            t["options"] = texts(make.choices(pattern));
            t["clue"] = tr("Find the exact pattern. Check every shape, mark and position.",
                           "Vind die presiese patroon. Kyk na elke vorm, merk en posisie.");
        } else if (game == QLatin1String("space_radar")) {
            const bool match = targets[i];
            t["prompt"] = match ? encode(reference) : encode(make.mutate(reference, i));
            t["reference"] = encode(reference);
            t["target"] = match;
            // A null answer means that waiting is correct, so a trial that does not match is won
            // by letting its window run out.
            t["answer"] = match ? Json(tr("Scan", "Skandeer")) : Json(nullptr);
            t["options"] = Json::array({tr("Scan", "Skandeer")});
            t["responseWindowMs"] = step <= 5    ? 2300 - 60 * (step - 1)
                                    : step <= 15 ? 4200 - 60 * (step - 6)
                                                 : 6500 - 60 * (step - 16);
            t["rule"] = tr("MATCH THE TARGET", "PAS BY DIE TEIKEN");
            t["clue"] = tr("Tap only for an exact match. Otherwise wait.",
                           "Tik slegs vir ’n presiese pasmaat. Wag andersins.");
        } else if (game == QLatin1String("cargo_recall")) {
            // Two symbols at step 1, rising by one every four steps to eight at step 25.
            const int n = (step - 1) / 4 + 2;
            const Cells seq = make.pattern(n);
            const int k = make.next(n);
            const bool fromEnd = step >= 11 && i % 2 == 1;
            Json sequence = Json::array();
            for (const Cell& c : seq)
                sequence.push_back(encode(Cells{c}));
            t["sequence"] = sequence;
            t["answer"] = encode(Cells{seq[k]});
            t["options"] = texts(make.choices(Cells{seq[k]}));
            t["previewMs"] = std::clamp((1130 - 30 * step) * n, 1800, 20000);
            t["prompt"] =
                fromEnd ? tr("Which symbol was ", "Watter simbool was ") + std::to_string(n - k) +
                              tr(" from the END?", " van die EINDE af?")
                        : tr("Which symbol was in position ", "Watter simbool was in posisie ") +
                              std::to_string(k + 1) + "?";
            t["clue"] = tr("Remember the shapes AND their small details.",
                           "Onthou die vorms EN hul klein besonderhede.");
        } else {
            const int word = make.next(4);
            // Up to step 5 the odd trials have ink and word agree; otherwise the offset of 1 to 3
            // makes them differ.
            const int ink = step < 6 && i % 2 == 1 ? word : (word + 1 + make.next(3)) % 4;
            const int rule = step <= 5 ? 0 : rules[i];
            // The frame never shares the ink's colour. It is -1 below step 11, where rule 2 is not
            // dealt, so words[frame] is not reached with it.
            const int frame = step < 11 ? -1 : (ink + 1 + make.next(3)) % 4;
            t["prompt"] = words[word];
            t["ink"] = kInks[ink];
            if (frame >= 0)
                t["frameInk"] = kInks[frame];
            t["answer"] = rule == 0 ? words[ink] : rule == 1 ? words[word] : words[frame];
            QList<std::string> options = words;
            make.shuffle(options);
            t["options"] = texts(options);
            if (step >= 16)
                t["flankers"] = Json::array({words[(word + 1) % 4], words[(word + 3) % 4]});
            t["rule"] = rule == 0   ? tr("INK COLOUR", "INKKLEUR")
                        : rule == 1 ? tr("WRITTEN WORD", "GESKREWE WOORD")
                                    : tr("FRAME COLOUR", "RAAMKLEUR");
            t["clue"] = step <= 15
                            ? tr("Read the rule before choosing.", "Lees die reël voordat jy kies.")
                            : tr("Use only the centre word. Ignore the surrounding words.",
                                 "Gebruik net die middelste woord. Ignoreer die "
                                 "omliggende woorde.");
        }
        out.append(std::move(t));
    }
    return out;
}

QList<ArcadeMissionTrial> CognitiveChallenge::generate(const QString& game, const QString& language,
                                                       int stage, quint64 seed, int cognitiveStep) {
    QList<ArcadeMissionTrial> out;
    for (const Json& map : maps(game, language, stage, seed, cognitiveStep))
        out.append(missionTrialFromJson(map));
    return out;
}

} // namespace tessaly::arcade
