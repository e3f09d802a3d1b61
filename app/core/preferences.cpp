/*
 * Keeps key-value settings either in QSettings or in a hash in memory, behind one interface whose
 * process-wide instance is created on first use. The typed getters are built on the virtual
 * value(), so both stores share the same conversions, and a missing key and an unusable value both
 * come back as nullopt. Writes are coroutines that return a success flag, though neither store
 * suspends in its own.
 */
#include "app/core/preferences.h"

#include <QSettings>

namespace tessaly {
namespace {

std::shared_ptr<Preferences>& currentPreferences() {
    static std::shared_ptr<Preferences> p;
    return p;
}

class SettingsPreferences : public Preferences {
public:
    // An empty file name selects the platform's native per-user store; any other name opens that
    // file in INI format.
    explicit SettingsPreferences(const QString& file)
        : settings_(file.isEmpty() ? std::make_unique<QSettings>(QStringLiteral("Tessaly"),
                                                                 QStringLiteral("Tessaly"))
                                   : std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

    std::optional<QVariant> value(const QString& key) const override {
        if (!settings_->contains(key))
            return std::nullopt;
        return settings_->value(key);
    }
    QStringList keys() const override { return settings_->allKeys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        settings_->setValue(key, value);
        // sync() writes the change out now, and the status is read after it so that a failed write
        // can reach the caller.
        settings_->sync();
        co_return settings_->status() == QSettings::NoError;
    }
    QCoro::Task<bool> remove(QString key) override {
        settings_->remove(key);
        settings_->sync();
        co_return settings_->status() == QSettings::NoError;
    }
    QCoro::Task<bool> removeKeys(QStringList keys) override {
        for (const QString& key : keys)
            settings_->remove(key);
        settings_->sync();
        co_return settings_->status() == QSettings::NoError;
    }

private:
    std::unique_ptr<QSettings> settings_;
};

class MemoryPreferences : public Preferences {
public:
    std::optional<QVariant> value(const QString& key) const override {
        const auto it = values_.constFind(key);
        if (it == values_.constEnd())
            return std::nullopt;
        return it.value();
    }
    QStringList keys() const override { return values_.keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        values_.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override {
        values_.remove(key);
        co_return true;
    }

private:
    QHash<QString, QVariant> values_;
};

} // namespace

Preferences& Preferences::instance() {
    // The store is also created here after setInstance() was given null. The returned reference
    // must not be kept across setInstance(), which drops the pointer held here.
    if (!currentPreferences())
        currentPreferences() = makeSettingsPreferences();
    return *currentPreferences();
}

void Preferences::setInstance(std::shared_ptr<Preferences> preferences) {
    currentPreferences() = std::move(preferences);
}

QCoro::Task<bool> Preferences::removeKeys(QStringList keys) {
    bool all = true;
    for (QString& key : keys) {
        auto removing = remove(std::move(key));
        // The co_await stands to the left of && so that each removal is awaited even after an
        // earlier one failed; with all in front, a false would skip the wait.
        all = co_await std::move(removing) && all;
    }
    co_return all;
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const auto v = value(key);
    if (!v || !v->canConvert<QString>())
        return std::nullopt;
    return v->toString();
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    // QSettings hands back text for values it wrote itself.
    const QString t = v->toString().trimmed().toLower();
    // Comparing text covers real bools and numbers too: true reads as "true" and 1 as "1". Other
    // values, such as "yes" or 2, give nullopt rather than false.
    if (t == u"true" || t == u"1")
        return true;
    if (t == u"false" || t == u"0")
        return false;
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    // toLongLong() also parses text, so "42" from an INI file gives 42, while "abc" clears ok.
    const qint64 i = v->toLongLong(&ok);
    return ok ? std::optional<qint64>(i) : std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QStringList || v->typeId() == QMetaType::QVariantList)
        return v->toStringList();
    // A one-element list comes back from an INI file as a plain text.
    if (v->typeId() == QMetaType::QString)
        return QStringList{v->toString()};
    return std::nullopt;
}

std::shared_ptr<Preferences> makeSettingsPreferences(const QString& fileOrEmpty) {
    return std::make_shared<SettingsPreferences>(fileOrEmpty);
}

std::shared_ptr<Preferences> makeMemoryPreferences() {
    return std::make_shared<MemoryPreferences>();
}

} // namespace tessaly
