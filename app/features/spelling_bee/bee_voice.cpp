/*
 * Speaks a spelling word or sentence aloud and publishes what is happening through the changed
 * signal. Plain text goes first to the gateway's narration, whose clip address is cached, and then
 * to the device engine; a recorded word plays from its own address with no other voice to fall
 * back on. Each request takes a number from counter_, and after a wait it checks current() before
 * touching shared state, so an older request that wakes late leaves the newer one's label, notice
 * and error alone. A gateway failure rescued by the device pauses the gateway for that language.
 */
#include "app/features/spelling_bee/bee_voice.h"

#include "app/api/session_links.h"
#include "app/api/session_reporting.h"
#include "app/core/async.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"

#include <QUrl>

namespace tessaly::spelling_bee {
using namespace tessaly::json;
namespace {

// Exact match on the full tag: "af" alone counts as not Afrikaans here, so texts, labels and
// device candidates would all be the English ones.
bool afrikaansCode(const QString& code) {
    return code == QLatin1String("af-ZA");
}

// A late answer may come after the voice is gone: the call holds its client.
QCoro::Task<http::HttpResponse> sendHolding(std::shared_ptr<api::TessalyAuthenticatedClient> client,
                                            http::HttpRequest request) {
    auto sending = client->send(std::move(request));
    http::HttpResponse response = co_await std::move(sending);
    co_return response;
}

} // namespace

QCoro::Task<bool> BeeVoice::speakWord(BeeWord word, QString languageCode, bool sentence,
                                      bool slow) {
    // Having an audio object settles the route. If the wanted address is absent from it, an empty
    // string goes to speakRecorded, which BeeSpeechVoice ends with the recording error instead of
    // speaking the text.
    if (!word.audio || !word.audio->is_object()) {
        // Asking for the sentence of a word that has none speaks the word itself.
        const QString text = sentence && !word.sentence.isEmpty() ? word.sentence : word.text;
        auto spoken = speak(text, languageCode, slow);
        const bool ok = co_await std::move(spoken);
        co_return ok;
    }
    const QString address =
        readString(*word.audio, {sentence ? "sentenceUrl" : "wordUrl"}).value_or(QString());
    auto played = speakRecorded(address, languageCode, slow);
    const bool ok = co_await std::move(played);
    co_return ok;
}

// The checks read links_ because the parameter has already been moved from. The two strings are
// not checked: an empty recordingHost passes here and later makes speakRecorded refuse its
// address.
BeeSpeechVoice::BeeSpeechVoice(BeeVoiceLinks links) : links_(std::move(links)) {
    if (!links_.client || !links_.bearer || !links_.clips || !links_.makeDeviceEngine ||
        !links_.now)
        throw api::MissingLinksError(QStringLiteral("BeeSpeechVoice needs all of its links."));
}

BeeSpeechVoice::~BeeSpeechVoice() {
    if (!disposed_)
        dispose();
}

QString BeeSpeechVoice::deviceNotice(bool af) {
    return af ? s("Die by se stem is tans nie beskikbaar nie. Jy hoor jou toestel se stem.")
              : s("The bee\u2019s voice is unavailable right now. You are hearing your "
                  "device\u2019s "
                  "voice.");
}

QString BeeSpeechVoice::voiceError(bool af) {
    return af ? s("Die Afrikaanse stem kon nie speel nie. Kontroleer jou verbinding en probeer "
                  "weer, of installeer \u2019n Afrikaanse toestelstem.")
              : s("The English voice could not play. Check your connection and retry, or install "
                  "an English device voice.");
}

QString BeeSpeechVoice::recordingError(bool af) {
    return af ? s("Die goedgekeurde opname kon nie speel nie. Kontroleer jou verbinding en probeer "
                  "weer.")
              : s("The approved recording could not play. Check your connection and retry.");
}

// A tag outside the table is returned unchanged as its own label.
QString BeeSpeechVoice::deviceLabel(const QString& candidate) {
    static const QHash<QString, QString> labels = {
        {s("en-ZA"), s("English \u00b7 South Africa")},
        {s("en-GB"), s("English \u00b7 United Kingdom")},
        {s("en-US"), s("English \u00b7 United States")},
        {s("af-ZA"), s("Afrikaans \u00b7 Suid-Afrika")},
        {s("af"), s("Afrikaans")},
        {s("en"), s("English")},
    };
    return labels.value(candidate, candidate);
}

double BeeSpeechVoice::speechRate(bool slow) {
    // The bee's numbers come from a 0..1 scale with 0.5 as normal speech.
    const double rate = slow ? 0.3 : 0.43;
    return rate;
}

// May return a pause that has already run out, since expired entries are removed only when speak()
// next runs for that language.
std::optional<QDateTime> BeeSpeechVoice::cloudPause(const QString& languageCode) const {
    if (!pauses_.contains(languageCode))
        return std::nullopt;
    return pauses_.value(languageCode);
}

void BeeSpeechVoice::notify() {
    if (!disposed_)
        Q_EMIT changed();
}

// Ends a request by clearing the activity flags and signalling. A superseded request does nothing
// here, so it cannot switch off the flags of its successor. Set notice_ or errorText_ before
// calling, so listeners see them with this signal.
void BeeSpeechVoice::reset(quint64 request) {
    if (!current(request))
        return;
    speaking_ = false;
    audible_ = false;
    notify();
}

// Forgets the pauses of all languages, so the next speak() tries the gateway at once instead of
// waiting for the pause to end.
void BeeSpeechVoice::retryCloud() {
    if (disposed_)
        return;
    pauses_.clear();
    notice_.reset();
    notify();
}

QCoro::Task<void> BeeSpeechVoice::stop() {
    // The number moves on before the players are stopped, so a request woken by the stop already
    // finds itself outdated and returns quietly.
    ++counter_;
    speaking_ = false;
    audible_ = false;
    // The clip player and the engine are stopped in separate try blocks; a throw from the first
    // must not leave the second talking.
    try {
        links_.clips->stop();
    } catch (...) {
        debugLog(QStringLiteral("[bee.voice] clip stop: ") +
                 logErrorText(std::current_exception()));
    }
    try {
        if (engine_)
            engine_->stop();
    } catch (...) {
        debugLog(QStringLiteral("[bee.voice] engine stop: ") +
                 logErrorText(std::current_exception()));
    }
    notify();
    co_return;
}

void BeeSpeechVoice::dispose() {
    if (disposed_)
        return;
    // Set before anything is closed: from here current() is false for every request and notify()
    // is silent, so calls that wake during the shutdown change nothing.
    disposed_ = true;
    ++counter_;
    if (links_.client)
        links_.client->close();
    links_.clips->dispose();
    try {
        if (engine_)
            engine_->stop();
    } catch (...) {
        debugLog(QStringLiteral("[bee.voice] engine stop: ") +
                 logErrorText(std::current_exception()));
    }
    disconnect();
}

// The number rises twice, once in stop() and once here: from 4, stop() makes it 5 and the new
// request is 6. stop() has signalled the idle state by then; the new flags are not signalled here,
// so callers do that once their label is ready.
QCoro::Task<quint64> BeeSpeechVoice::beginRequest(bool audible) {
    auto stopping = stop();
    co_await std::move(stopping);
    speaking_ = true;
    audible_ = audible;
    errorText_.reset();
    notice_.reset();
    const quint64 request = ++counter_;
    co_return request;
}

// Tries the gateway, then the device, and returns true only if this request is still the latest
// and one of them finished. Blank text or a disposed voice returns false without interrupting what
// is playing.
QCoro::Task<bool> BeeSpeechVoice::speak(QString text, QString languageCode, bool slow) {
    if (disposed_ || text.trimmed().isEmpty())
        co_return false;
    // Keeps the voice alive across the waits below. The object must therefore be owned by a
    // shared_ptr, or this call throws.
    const auto keep = shared_from_this();
    auto beginning = beginRequest(false);
    const quint64 request = co_await std::move(beginning);
    const bool af = afrikaansCode(languageCode);
    notify();
    try {
        bool cloudFirst = true;
        // While a pause lies in the future the gateway is skipped. Once its time is reached the
        // entry is dropped, which also allows a new pause to be set further down.
        if (pauses_.contains(languageCode)) {
            if (pauses_.value(languageCode) > links_.now())
                cloudFirst = false;
            else
                pauses_.remove(languageCode);
        }
        if (cloudFirst) {
            bool played = false;
            // A gateway failure is only logged, because the device voice is still to come. Letting
            // it reach the outer catch would report an error before the device was tried.
            try {
                auto viaCloud = cloud(text, languageCode, slow, request);
                played = co_await std::move(viaCloud);
            } catch (...) {
                debugLog(QStringLiteral("[bee.voice] cloud: ") +
                         logErrorText(std::current_exception()));
                played = false;
            }
            if (!current(request))
                co_return false;
            if (played) {
                reset(request);
                co_return true;
            }
        }
        auto viaDevice = device(text, languageCode, slow, request);
        const bool spoken = co_await std::move(viaDevice);
        if (!current(request))
            co_return false;
        if (!spoken)
            throw BeeVoiceError(QStringLiteral("No matching voice"));
        // An existing pause is not extended. With a failure at 12:00:00 the pause ends at
        // 12:00:30, even if the device speaks again at 12:00:20; otherwise steady use could keep
        // the gateway switched off.
        if (!pauses_.contains(languageCode))
            pauses_.insert(languageCode, links_.now().addSecs(kCloudPause.count()));
        notice_ = deviceNotice(af);
        reset(request);
        co_return true;
    } catch (...) {
        if (!current(request))
            co_return false;
        debugLog(QStringLiteral("[bee.voice] ") + logErrorText(std::current_exception()));
        // Neither voice worked, so the pause goes too and the learner's next try starts with the
        // gateway again.
        pauses_.remove(languageCode);
        voiceLabel_ = af ? s("Geen stem beskikbaar nie") : s("No voice available");
        errorText_ = voiceError(af);
        reset(request);
        co_return false;
    }
}

// Asks the gateway for the clip address of a text. An empty result means the request was
// superseded; real failures throw, so the caller must check current() before using or caching the
// answer.
QCoro::Task<QString> BeeSpeechVoice::fetchAddress(QString text, QString languageCode,
                                                  quint64 request) {
    auto reading =
        async::withTimeout(links_.bearer(), links_.bearerLimit, QStringLiteral("narration bearer"));
    const std::optional<QString> bearer = co_await std::move(reading);
    if (!current(request))
        co_return QString();
    if (!bearer || bearer->trimmed().isEmpty())
        throw BeeVoiceError(QStringLiteral("No narration session"));
    http::HttpRequest call;
    call.method = QStringLiteral("POST");
    call.baseUrl = links_.gatewayOrigin;
    call.path = kNarrationPath;
    call.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    call.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *bearer);
    call.body = Json{{"text", toStd(text)}, {"languageCode", toStd(languageCode)}};
    call.timeouts = {links_.gatewayLimit, links_.gatewayLimit, links_.gatewayLimit};
    // Accepts every status so that the range check below decides, turning anything outside 200 to
    // 299 into a BeeVoiceError.
    call.validateStatus = [](int) { return true; };
    auto sending = async::withTimeout(sendHolding(links_.client, std::move(call)),
                                      links_.gatewayLimit, QStringLiteral("narration"));
    const http::HttpResponse response = co_await std::move(sending);
    if (!current(request))
        co_return QString();
    if (response.statusCode < 200 || response.statusCode > 299)
        throw BeeVoiceError(QStringLiteral("Narration unavailable"));
    const Json body = response.data;
    // A body that is not an object, or an audioUrl that is absent, leaves value empty and ends in
    // the same "Missing audio" error.
    const std::optional<QString> value =
        body.is_object() ? asString(body.value("audioUrl", Json())) : std::nullopt;
    // The address must be absolute with a host: "/clip.mp3" is relative and is refused. The
    // original string is returned, not a form rebuilt by QUrl.
    const QUrl url(value.value_or(QString()), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!value || !url.isValid() || url.isRelative() || url.authority().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw BeeVoiceError(QStringLiteral("Missing audio"));
    const QString address = *value;
    co_return address;
}

// cache_ and cacheOrder_ must hold the same keys. With 100 entries a new key first drops the
// oldest one; a known key only gets its new address and keeps its place, so age counts from
// insertion and not from last use.
void BeeSpeechVoice::remember(const QString& key, const QString& address) {
    if (!cache_.contains(key)) {
        while (cacheOrder_.size() >= kCacheLimit)
            cache_.remove(cacheOrder_.takeFirst());
        cacheOrder_.append(key);
    }
    cache_.insert(key, address);
}

void BeeSpeechVoice::forget(const QString& key) {
    cache_.remove(key);
    cacheOrder_.removeAll(key);
}

QCoro::Task<bool> BeeSpeechVoice::cloud(QString text, QString languageCode, bool slow,
                                        quint64 request) {
    // The speed is left out of the key because slow speech plays the same clip at a lower rate, so
    // both speeds share one address.
    const QString key = languageCode + QLatin1Char('|') + normalizeBeeSpelling(text);
    QString address = cache_.value(key);
    if (address.isEmpty()) {
        auto fetching = fetchAddress(text, languageCode, request);
        address = co_await std::move(fetching);
        if (!current(request))
            co_return false;
        remember(key, address);
    }
    if (!current(request))
        co_return false;
    const bool af = afrikaansCode(languageCode);
    voiceLabel_ = af ? s("By se stem \u00b7 Afrikaans \u00b7 ElevenLabs")
                     : s("Bee voice \u00b7 English \u00b7 ElevenLabs");
    // Marked audible only now: while the address is being fetched the voice is speaking but not
    // yet audible.
    audible_ = true;
    notify();
    bool played = false;
    try {
        // This rate multiplies the clip's own speed, 1.0 being unchanged. It is a different scale
        // from speechRate(), where 0.5 is normal.
        auto playing = links_.clips->play(address, slow ? 0.75 : 1.0);
        played = co_await std::move(playing);
    } catch (...) {
        forget(key);
        throw;
    }
    // Any clip that does not finish loses its cached address, whatever the cause, so the next
    // attempt fetches a new one instead of repeating a dead address.
    if (!played)
        forget(key);
    co_return played;
}

QCoro::Task<bool> BeeSpeechVoice::device(QString text, QString languageCode, bool slow,
                                         quint64 request) {
    // The engine is made on first need and then kept. If the factory gives none, the next call
    // asks it again.
    if (!engine_)
        engine_ = links_.makeDeviceEngine();
    if (!engine_)
        co_return false;
    // Ordered by preference, and the first available tag wins: if en-ZA is missing but en-GB and
    // en-US both exist, en-GB is used.
    const QStringList candidates = afrikaansCode(languageCode)
                                       ? QStringList{s("af-ZA"), s("af")}
                                       : QStringList{s("en-ZA"), s("en-GB"), s("en-US"), s("en")};
    QString chosen;
    for (const QString& candidate : candidates) {
        auto asking = engine_->isLanguageAvailable(candidate);
        const QVariant answer = co_await std::move(asking);
        if (!current(request))
            co_return false;
        // A bool counts as it is; otherwise only a numeric 1 means yes. The number 2 and the
        // string "1" both count as no.
        const bool yes = answer.typeId() == QMetaType::Bool
                             ? answer.toBool()
                             : (answer.canConvert<int>() && answer.toInt() == 1 &&
                                answer.typeId() != QMetaType::QString);
        if (yes) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.isEmpty())
        co_return false;
    auto configuring = engine_->configure(chosen, speechRate(slow), 1.0, 1.05);
    co_await std::move(configuring);
    if (!current(request))
        co_return false;
    voiceLabel_ = deviceLabel(chosen);
    audible_ = true;
    notify();
    // Bounded by utteranceLimit, 45 seconds by default, so an engine that never reports an end
    // cannot hold the request open.
    auto speaking = async::withTimeout(engine_->speak(text), links_.utteranceLimit,
                                       QStringLiteral("device voice"));
    const int ended = co_await std::move(speaking);
    co_return ended == 1;
}

// Plays an approved recording and nothing else: it uses no cache, no gateway pause and no device
// voice, so a failure goes straight to the recording error.
QCoro::Task<bool> BeeSpeechVoice::speakRecorded(QString address, QString languageCode, bool slow) {
    if (disposed_)
        co_return false;
    const auto keep = shared_from_this();
    auto beginning = beginRequest(true);
    const quint64 request = co_await std::move(beginning);
    const bool af = afrikaansCode(languageCode);
    voiceLabel_ = af ? s("Goedgekeurde opname") : s("Approved recording");
    notify();
    try {
        // Checked inside the try, so a refused address ends like a failed clip, with errorText_
        // set and false returned. An explicit port 443 passes while 8443 does not.
        const QUrl url(address, QUrl::StrictMode);
        // Only the approved download host, over https, on its own port and without user info.
        if (links_.recordingHost.isEmpty() || !url.isValid() ||
            url.scheme() != QLatin1String("https") ||
            url.host().compare(links_.recordingHost, Qt::CaseInsensitive) != 0 ||
            !url.userInfo().isEmpty() || (url.port() != -1 && url.port() != 443))
            throw BeeVoiceError(QStringLiteral("Invalid recording"));
        auto playing = links_.clips->play(address, slow ? 0.75 : 1.0);
        const bool played = co_await std::move(playing);
        if (!played)
            throw BeeVoiceError(QStringLiteral("Recording unavailable"));
        // Read before reset(), whose signal may lead a listener to start another request; checked
        // afterwards, a clip that did finish could be reported as false.
        const bool stillCurrent = current(request);
        reset(request);
        co_return stillCurrent;
    } catch (...) {
        if (!current(request))
            co_return false;
        debugLog(QStringLiteral("[bee.voice] ") + logErrorText(std::current_exception()));
        errorText_ = recordingError(af);
        reset(request);
        co_return false;
    }
}

} // namespace tessaly::spelling_bee
