#include "app/features/quandra/arcade_quandra_selection.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_profile.h"

#include <algorithm>

namespace tessaly::quandra {

ArcadeQuandraSelection::ArcadeQuandraSelection(int band, QString language)
    : band_(band), language_(std::move(language)) {
    if (band_ < kMinBand || band_ > kMaxBand ||
        (language_ != QLatin1String("en") && language_ != QLatin1String("af")))
        throw arcade::ArcadeArgumentError(QStringLiteral("Invalid word game selection."));
}

ArcadeQuandraSelection ArcadeQuandraSelection::forPlayer(const arcade::ArcadeProfile& profile,
                                                         int band) {
    const QString language =
        profile.language == QLatin1String("af") ? QStringLiteral("af") : QStringLiteral("en");
    return ArcadeQuandraSelection(std::clamp(band, kMinBand, kMaxBand), language);
}

QString ArcadeQuandraSelection::key() const {
    return QStringLiteral("arcade-quandra-v1:") + language_ + QLatin1Char(':') +
           QString::number(band_);
}

} // namespace tessaly::quandra
