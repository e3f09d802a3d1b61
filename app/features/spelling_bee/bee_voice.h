#pragma once

#include "app/core/errors.h"
#include "app/features/spelling_bee/bee_models.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::api {
class TessalyAuthenticatedClient;
}

namespace tessaly::spelling_bee {

// A step of the voice that did not work out (the learner never sees its text).
class BeeVoiceError : public TessalyException {
public:
    explicit BeeVoiceError(const QString& text) : TessalyException(text, NotForUsers{}) {}
};

// Plays one audio address at a time.
class BeeClipPlayer {
public:
    virtual ~BeeClipPlayer() = default;
    // True when the clip played to its end.
    virtual QCoro::Task<bool> play(QString address, double rate) = 0;
    virtual void stop() = 0;
    virtual void dispose() = 0;
};

// The device's own text-to-speech voice.
class BeeDeviceEngine {
public:
    virtual ~BeeDeviceEngine() = default;
    // Whether a voice for the language tag exists: a bool, or the number 1 for yes.
    virtual QCoro::Task<QVariant> isLanguageAvailable(QString tag) = 0;
    // Waits for the end of each utterance; rate, volume and pitch on the engine's own scale
    // (rate 0.5 normal, pitch 1.0 normal).
    virtual QCoro::Task<void> configure(QString tag, double rate, double volume, double pitch) = 0;
    // 1 when the utterance ended.
    virtual QCoro::Task<int> speak(QString text) = 0;
    virtual void stop() = 0;
};

// The bee's voice: approved recordings, else the gateway's narration, else the device voice.
// Only the latest request changes its state.
class BeeVoice : public QObject {
    Q_OBJECT
public:
    virtual QCoro::Task<bool> speak(QString text, QString languageCode, bool slow = false) = 0;
    virtual QCoro::Task<bool> speakRecorded(QString address, QString languageCode,
                                            bool slow = false) = 0;
    virtual void retryCloud() = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual void dispose() = 0;

    // A word's recording when it has one (never anything else), else its text or sentence.
    QCoro::Task<bool> speakWord(BeeWord word, QString languageCode, bool sentence = false,
                                bool slow = false);

    virtual bool speaking() const = 0;
    virtual bool audible() const = 0;
    virtual QString voiceLabel() const = 0;
    virtual std::optional<QString> notice() const = 0;
    virtual std::optional<QString> errorText() const = 0;

Q_SIGNALS:
    void changed();
};

// What the voice reaches. All required.
struct BeeVoiceLinks {
    std::shared_ptr<api::TessalyAuthenticatedClient> client;
    // The gateway's origin, where "/api/narration/spelling-bee" lives.
    QString gatewayOrigin;
    // The gateway bearer, or none.
    std::function<QCoro::Task<std::optional<QString>>()> bearer;
    // The download host approved recordings must come from; empty refuses them all.
    QString recordingHost;
    std::shared_ptr<BeeClipPlayer> clips;
    std::function<std::unique_ptr<BeeDeviceEngine>()> makeDeviceEngine;
    std::function<QDateTime()> now;
    std::chrono::milliseconds bearerLimit{3000};
    std::chrono::milliseconds gatewayLimit{8000};
    std::chrono::milliseconds utteranceLimit{45000};
};

class BeeSpeechVoice : public BeeVoice, public std::enable_shared_from_this<BeeSpeechVoice> {
    Q_OBJECT
public:
    static inline const QString kNarrationPath = QStringLiteral("/api/narration/spelling-bee");
    static constexpr int kCacheLimit = 100;
    static constexpr std::chrono::seconds kCloudPause{30};

    // Throws MissingLinksError when a link is missing.
    explicit BeeSpeechVoice(BeeVoiceLinks links);
    ~BeeSpeechVoice() override;

    QCoro::Task<bool> speak(QString text, QString languageCode, bool slow = false) override;
    QCoro::Task<bool> speakRecorded(QString address, QString languageCode,
                                    bool slow = false) override;
    void retryCloud() override;
    QCoro::Task<void> stop() override;
    void dispose() override;

    bool speaking() const override { return speaking_; }
    bool audible() const override { return audible_; }
    QString voiceLabel() const override { return voiceLabel_; }
    std::optional<QString> notice() const override { return notice_; }
    std::optional<QString> errorText() const override { return errorText_; }

    // For tests: the cached addresses in insertion order, and the pause of a language.
    QStringList cachedKeys() const { return cacheOrder_; }
    std::optional<QDateTime> cloudPause(const QString& languageCode) const;

    // Texts of the voice, by language.
    static QString deviceNotice(bool afrikaans);
    static QString voiceError(bool afrikaans);
    static QString recordingError(bool afrikaans);
    static QString deviceLabel(const QString& candidate);
    // The bee's speech rate on the 0..1 scale where 0.5 is normal: 0.43, slow 0.3.
    static double speechRate(bool slow);

private:
    bool current(quint64 request) const { return !disposed_ && counter_ == request; }
    // Stops what plays and starts a new request: its number.
    QCoro::Task<quint64> beginRequest(bool audible);
    void notify();
    void reset(quint64 request);
    QCoro::Task<bool> cloud(QString text, QString languageCode, bool slow, quint64 request);
    QCoro::Task<bool> device(QString text, QString languageCode, bool slow, quint64 request);
    QCoro::Task<QString> fetchAddress(QString text, QString languageCode, quint64 request);
    void remember(const QString& key, const QString& address);
    void forget(const QString& key);

    BeeVoiceLinks links_;
    QHash<QString, QString> cache_;
    QStringList cacheOrder_;
    std::unique_ptr<BeeDeviceEngine> engine_;
    bool speaking_ = false;
    bool audible_ = false;
    bool disposed_ = false;
    QHash<QString, QDateTime> pauses_;
    quint64 counter_ = 0;
    std::optional<QString> errorText_;
    std::optional<QString> notice_;
    QString voiceLabel_ = QStringLiteral("Bee voice");
};

} // namespace tessaly::spelling_bee
