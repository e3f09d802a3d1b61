/*
 * Turns report card operations into HTTP requests and the answers back into plain values. The path
 * helpers build the address, createBody and updateBody build the JSON that is sent, and
 * recordFromItem and listResultOf read what comes back. Listing, creating and patching use the
 * client's JSON calls, while delete, upload and download build an HttpRequest by hand with their
 * own method and headers. Both downloads meet in download, which accepts a body only when it
 * starts like a PDF. The last class hands evaluation PDFs through from another client.
 */
#include "app/features/report_cards/report_card_repository.h"

#include "app/api/api_errors.h"
#include "app/api/error_bodies.h"
#include "app/api/node_api_client.h"
#include "app/api/path_segment.h"
#include "app/core/log.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"

#include <QRegularExpression>
#include <stdexcept>

namespace tessaly::report_cards {

namespace {

const QString kStudents = QStringLiteral("/students/");
// Serves twice: as the tail of a learner's path in cardsPath, and alone as the path of the
// centre-wide list.
const QString kCards = QStringLiteral("/report-cards");

// Only the slug passes through pathSegment; the constants hold slashes that must stay separators.
// The slug "mia" gives "/students/mia/report-cards".
QString cardsPath(const QString& slug) {
    return kStudents + api::pathSegment(slug) + kCards;
}

// Callers append tails such as "/file", "/download" or "/viewed", so the result must not end in a
// slash.
QString cardPath(const QString& slug, const QString& id) {
    return cardsPath(slug) + u'/' + api::pathSegment(id);
}

// Expects the record under "item". An answer without an object there does not throw: it yields a
// record of defaults, with an empty id and the status "draft". A caller that needs proof of a
// stored record has to look at the id.
ReportCardRecord recordFromItem(const Json& answer) {
    static const Json empty = Json::object();
    if (!answer.is_object())
        return ReportCardRecord::fromJson(empty);
    const auto item = answer.find("item");
    // The iterator is compared with end() before it is dereferenced. Both arms are const Json, so
    // the conditional picks a reference and copies nothing.
    return ReportCardRecord::fromJson(item != answer.end() && item->is_object() ? *item : empty);
}

// Null gives an empty string and the number 12 gives "12", so callers need only isEmpty() to learn
// that there is no text.
QString trimmedText(const Json& value) {
    return record_json::looseText(value).value_or(QString()).trimmed();
}

// The marker has to start at the very first byte: a body with even a blank line before "%PDF" is
// refused.
bool isPdf(const QByteArray& bytes) {
    return bytes.size() >= 4 && bytes.startsWith("%PDF");
}

} // namespace

ReportCardRepository::ReportCardRepository(std::shared_ptr<api::NodeApiClient> client)
    : client_(std::move(client)) {
    // The parameter has been moved from by now, so the member is tested. The methods below use
    // client_ without a further check and rely on this one.
    if (!client_)
        throw std::invalid_argument("ReportCardRepository needs its application API client");
}

// An answer that is no object gives an empty list without rights. A missing or non-array "items"
// gives no records, but "canManage" is still read. Entries that are not objects are skipped.
ReportCardListResult ReportCardRepository::listResultOf(const Json& answer) {
    ReportCardListResult out;
    if (!answer.is_object())
        return out;
    if (const auto items = answer.find("items"); items != answer.end() && items->is_array()) {
        try {
            for (const Json& item : *items) {
                if (item.is_object())
                    out.records << ReportCardRecord::fromJson(item);
            }
        } catch (const ReportCardFormatError& e) {
            // Acting on part of a list could duplicate a record: the whole list fails.
            debugLog(QStringLiteral("[report-cards] list not read: ") + e.logDetail());
            throw;
        }
    }
    // Only a JSON true grants the right; the text "true", the number 1 and a missing key all read
    // as false.
    const auto manage = answer.find("canManage");
    out.canManage = manage != answer.end() && manage->is_boolean() && manage->get<bool>();
    return out;
}

QCoro::Task<ReportCardListResult> ReportCardRepository::listForStudent(QString studentSlug) {
    auto fetch = client_->getJson(cardsPath(studentSlug.trimmed()));
    const http::HttpResponse response = co_await std::move(fetch);
    co_return listResultOf(response.data);
}

QCoro::Task<ReportCardListResult> ReportCardRepository::listForCentre() {
    auto fetch = client_->getJson(kCards);
    const http::HttpResponse response = co_await std::move(fetch);
    co_return listResultOf(response.data);
}

// Title, report type, source and review fields are in every body, even when empty. Term,
// evaluation slug, file name and learner name are trimmed and left out when blank: a term of " T1
// " is sent as "T1", one of "  " sends no key. A new card always starts as a review-managed draft
// hidden from parents; NewReportCard has no field to say otherwise.
Json ReportCardRepository::createBody(const NewReportCard& card) {
    Json fields = Json::object();
    for (auto it = card.reviewFields.cbegin(); it != card.reviewFields.cend(); ++it)
        fields[json::toStd(it.key())] = json::toStd(it.value());
    Json body = Json::object();
    body["title"] = json::toStd(card.title);
    body["reportType"] = json::toStd(card.reportType);
    body["visibleToParents"] = false;
    body["status"] = "draft";
    body["source"] = json::toStd(card.source);
    body["reviewManaged"] = true;
    // Presence alone decides here: the session id is sent exactly as given.
    if (card.sourceSessionId)
        body["sourceSessionId"] = json::toStd(*card.sourceSessionId);
    body["reviewFields"] = std::move(fields);
    if (card.term && !card.term->trimmed().isEmpty())
        body["term"] = json::toStd(card.term->trimmed());
    if (card.year)
        body["year"] = *card.year;
    if (card.sourceEvaluationSlug && !card.sourceEvaluationSlug->trimmed().isEmpty())
        body["sourceEvaluationSlug"] = json::toStd(card.sourceEvaluationSlug->trimmed());
    if (card.fileName && !card.fileName->trimmed().isEmpty())
        body["fileName"] = json::toStd(card.fileName->trimmed());
    if (!card.studentName.trimmed().isEmpty())
        body["studentName"] = json::toStd(card.studentName.trimmed());
    return body;
}

// A value that is present is sent untrimmed, blank or not: an empty title sends "title" with an
// empty text, an absent one sends no key. With nothing set the body is an empty object.
Json ReportCardRepository::updateBody(const ReportCardChanges& changes) {
    Json body = Json::object();
    if (changes.reviewFields) {
        Json fields = Json::object();
        for (auto it = changes.reviewFields->cbegin(); it != changes.reviewFields->cend(); ++it)
            fields[json::toStd(it.key())] = json::toStd(it.value());
        body["reviewFields"] = std::move(fields);
    }
    if (changes.title)
        body["title"] = json::toStd(*changes.title);
    if (changes.term)
        body["term"] = json::toStd(*changes.term);
    if (changes.year)
        body["year"] = *changes.year;
    if (changes.visibleToParents)
        body["visibleToParents"] = *changes.visibleToParents;
    if (changes.status)
        body["status"] = json::toStd(*changes.status);
    return body;
}

// The learner's slug travels only in the path; createBody does not repeat it.
QCoro::Task<ReportCardRecord> ReportCardRepository::create(NewReportCard card) {
    auto post = client_->postJson(cardsPath(card.studentSlug.trimmed()), createBody(card));
    const http::HttpResponse response = co_await std::move(post);
    co_return recordFromItem(response.data);
}

// The result is read from the server's answer; the changes are not merged into a record here.
QCoro::Task<ReportCardRecord>
ReportCardRepository::update(QString reportCardId, QString studentSlug, ReportCardChanges changes) {
    auto patch = client_->patchJson(cardPath(studentSlug.trimmed(), reportCardId.trimmed()),
                                    updateBody(changes));
    const http::HttpResponse response = co_await std::move(patch);
    co_return recordFromItem(response.data);
}

// The answer's body is dropped, so an exception from fetch is the only sign that the delete
// failed.
QCoro::Task<void> ReportCardRepository::remove(QString reportCardId, QString studentSlug) {
    http::HttpRequest request = client_->client().newRequest(
        QStringLiteral("DELETE"), cardPath(studentSlug.trimmed(), reportCardId.trimmed()));
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    auto fetch = client_->client().fetch(std::move(request));
    co_await std::move(fetch);
}

QCoro::Task<ReportCardRecord> ReportCardRepository::uploadPdf(QByteArray bytes, QString fileName,
                                                              QString reportCardId,
                                                              QString studentSlug) {
    http::HttpRequest request = client_->client().newRequest(
        QStringLiteral("PUT"),
        cardPath(studentSlug.trimmed(), reportCardId.trimmed()) + QStringLiteral("/file"));
    // The request body is the bare PDF, so the file name travels as a query value.
    request.query.append({QStringLiteral("fileName"), fileName});
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/pdf"));
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.body = std::move(bytes);
    auto fetch = client_->client().fetch(std::move(request));
    const http::HttpResponse response = co_await std::move(fetch);
    co_return recordFromItem(response.data);
}

QCoro::Task<ReportCardBinaryFile> ReportCardRepository::downloadPdf(QString reportCardId,
                                                                    QString studentSlug) {
    auto run = download(cardPath(studentSlug.trimmed(), reportCardId.trimmed()), std::nullopt);
    co_return co_await std::move(run);
}

QCoro::Task<ReportCardBinaryFile> ReportCardRepository::downloadReviewedPdf(QString reportCardId,
                                                                            QString studentSlug,
                                                                            qint64 reviewRevision) {
    auto run = download(cardPath(studentSlug.trimmed(), reportCardId.trimmed()), reviewRevision);
    co_return co_await std::move(run);
}

// Serves both downloads. With a revision, the number goes into the query and the client's own
// status check stays in place. Without one, each status is let through and the range test after
// the await decides: a 404 with the message "Gone" throws a TessalyException reading "Gone", while
// a 404 with an empty body throws an ApiException that keeps the status.
QCoro::Task<ReportCardBinaryFile> ReportCardRepository::download(QString path,
                                                                 std::optional<qint64> revision) {
    http::HttpRequest request =
        client_->client().newRequest(QStringLiteral("GET"), path + QStringLiteral("/download"));
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/pdf"));
    request.responseType = http::ResponseType::Bytes;
    const bool reviewed = revision.has_value();
    if (reviewed)
        request.query.append({QStringLiteral("reviewRevision"), QString::number(*revision)});
    else
        // The plain download reads the server's message out of an error answer itself; the
        // client still reports every status to the session gate.
        request.validateStatus = [](int) { return true; };
    auto fetch = client_->client().fetch(std::move(request));
    const http::HttpResponse response = co_await std::move(fetch);
    // Refers into response, which lives in the coroutine frame until the end.
    const QByteArray& body = response.raw;
    if (response.statusCode < 200 || response.statusCode > 299) {
        const QString message = messageOf(body);
        if (!message.isEmpty())
            throw TessalyException(message);
        throw api::ApiException(
            response.statusCode,
            api::nodeErrorMessage(response.statusCode, std::nullopt, body, response.request.path),
            std::nullopt, http::FailureKind::BadResponse);
    }
    // A success status is not enough, since a 200 can carry a JSON message in place of the file.
    // That message is thrown if there is one.
    if (!isPdf(body)) {
        const QString message = messageOf(body);
        throw TessalyException(message.isEmpty() ? kInvalidDownload : message);
    }
    ReportCardBinaryFile file;
    // A missing header becomes an empty string, which matches nothing and so gets the fallback
    // name.
    file.fileName = downloadFileName(
        response.headers.value(QStringLiteral("content-disposition")).value_or(QString()));
    file.bytes = body;
    co_return file;
}

// The steps build on each other: cut the value out, turn %20 into blanks, keep the last path part,
// drop control characters, trim, then test what is left. A header with filename="../a%20b.pdf"
// yields "../a%20b.pdf", then "../a b.pdf", and ends as "a b.pdf".
QString ReportCardRepository::downloadFileName(const QString& contentDisposition) {
    // Accepts filename= and filename*=UTF-8'' alike. The value runs to the next quote or
    // semicolon, and the leftmost match wins when a header has both forms.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(filename\*?=(?:UTF-8'')?"?([^";]+)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QString fallback = QStringLiteral("ReportCard.pdf");
    const auto match = pattern.match(contentDisposition);
    if (!match.hasMatch())
        return fallback;
    QString name = match.captured(1).trimmed();
    name.replace(QStringLiteral("%20"), QStringLiteral(" "));
    // Only the last path component, without control characters: the name is later joined to a
    // folder, so "../x.pdf" must not climb out of it.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    for (const QChar ch : name) {
        if (ch.category() != QChar::Other_Control)
            clean += ch;
    }
    clean = clean.trimmed();
    // The star also matches an empty string, so "reports/", which loses everything at the cut,
    // falls back just as "." and ".." do.
    static const QRegularExpression onlyDots(QStringLiteral("^\\.*$"));
    return onlyDots.match(clean).hasMatch() ? fallback : clean;
}

// The first of "message" and "error" that is present and not null decides; if it is blank the
// result is empty and the search still ends. A bare JSON string counts as the message itself.
QString ReportCardRepository::messageOf(const Json& decoded) {
    if (decoded.is_object()) {
        for (const char* key : {"message", "error"}) {
            const auto it = decoded.find(key);
            if (it == decoded.end() || it->is_null())
                continue;
            return trimmedText(*it);
        }
        return {};
    }
    if (decoded.is_string())
        return QString::fromStdString(decoded.get<std::string>()).trimmed();
    return {};
}

QString ReportCardRepository::messageOf(const QByteArray& body) {
    const QString text = QString::fromUtf8(body).trimmed();
    // A body that does not open with a brace, such as HTML or PDF bytes, never reaches the parser.
    if (!text.startsWith(u'{'))
        return {};
    const std::optional<Json> parsed = json::parse(text.toUtf8());
    if (!parsed || !parsed->is_object())
        return {};
    for (const char* key : {"message", "error"}) {
        const auto it = parsed->find(key);
        if (it != parsed->end()) {
            // A message that is present but empty counts as none; "error" is not consulted.
            return trimmedText(*it);
        }
    }
    return {};
}

QCoro::Task<void> ReportCardRepository::markViewed(ReportCardRecord record, QString studentSlug) {
    if (!record.hasNewShare())
        co_return;
    Json body = Json::object();
    // A missing version is sent as an empty string, so the key is in each body that goes out.
    body["shareVersion"] = json::toStd(record.shareVersion.value_or(QString()));
    auto post = client_->postJson(
        cardPath(studentSlug.trimmed(), record.id) + QStringLiteral("/viewed"), std::move(body));
    co_await std::move(post);
}

QCoro::Task<ReportCardRecord>
ReportCardRepository::reviewAction(QString studentSlug, ReportCardRecord record, bool approve) {
    Json body = Json::object();
    // The number comes from the record the caller holds and not from a fresh read, so it names the
    // content the decision was made on.
    body["revision"] = record.contentRevision;
    auto post = client_->postJson(
        cardPath(studentSlug, record.id) + u'/' +
            (approve ? QStringLiteral("approve") : QStringLiteral("share-to-parents")),
        std::move(body));
    const http::HttpResponse response = co_await std::move(post);
    co_return recordFromItem(response.data);
}

CorvantaReportService::CorvantaReportService(std::shared_ptr<evaluation::EvaluationRemoteApi> api)
    : api_(std::move(api)) {
    if (!api_)
        throw std::invalid_argument("CorvantaReportService needs its evaluation client");
}

// The format is fixed to "pdf", and the evaluation client's result is handed on unchanged.
QCoro::Task<evaluation::EvaluationReportBinaryResult>
CorvantaReportService::fetchEvaluationPdf(QString evaluationSlug, QString reportType) {
    auto fetch = api_->downloadEvaluationReportBytes(std::move(evaluationSlug),
                                                     std::move(reportType), QStringLiteral("pdf"));
    co_return co_await std::move(fetch);
}

} // namespace tessaly::report_cards
