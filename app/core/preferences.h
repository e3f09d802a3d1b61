#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

namespace tessaly {

// The per-user key-value preferences store. Reads answer from memory; writes persist.
class Preferences {
public:
    virtual ~Preferences() = default;

    // The process-wide store; tests replace it with setInstance(makeMemoryPreferences()).
    static Preferences& instance();
    static void setInstance(std::shared_ptr<Preferences> preferences);

    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual QStringList keys() const = 0;
    virtual QCoro::Task<bool> setValue(QString key, QVariant value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
    // Removes every key given; a store that writes a file writes it once for all of them.
    virtual QCoro::Task<bool> removeKeys(QStringList keys);

    bool containsKey(const QString& key) const { return value(key).has_value(); }
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    QCoro::Task<bool> setString(QString key, QString value) {
        return setValue(std::move(key), value);
    }
    QCoro::Task<bool> setBool(QString key, bool value) { return setValue(std::move(key), value); }
    QCoro::Task<bool> setInt(QString key, qint64 value) { return setValue(std::move(key), value); }
    QCoro::Task<bool> setStringList(QString key, QStringList value) {
        return setValue(std::move(key), value);
    }
};

// QSettings in the user's configuration folder (the registry on Windows).
std::shared_ptr<Preferences> makeSettingsPreferences(const QString& fileOrEmpty = {});
std::shared_ptr<Preferences> makeMemoryPreferences();

} // namespace tessaly
