#pragma once

#include <QString>

namespace tessaly::arcade {
struct ArcadeProfile;
}

namespace tessaly::quandra {

// The word game's content as the arcade chooses it: a band (the game's developmental step, 1 to
// 5) and a language ("en" or "af").
class ArcadeQuandraSelection {
public:
    static constexpr int kMinBand = 1;
    static constexpr int kMaxBand = 5;

    // ArcadeArgumentError "Invalid word game selection." for a band outside 1..5 or another
    // language.
    ArcadeQuandraSelection(int band, QString language);

    // The player's selection at a band: the profile's language, the band held within 1..5.
    static ArcadeQuandraSelection forPlayer(const arcade::ArcadeProfile& profile, int band);

    int band() const { return band_; }
    const QString& language() const { return language_; }
    // "arcade-quandra-v1:" + language + ":" + band; names the selection's practice checkpoint.
    QString key() const;

    bool operator==(const ArcadeQuandraSelection&) const = default;

private:
    int band_;
    QString language_;
};

} // namespace tessaly::quandra
