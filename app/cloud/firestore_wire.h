#pragma once

#include "app/cloud/cloud_error.h"
#include "app/cloud/document_store.h"
#include "app/cloud/firestore_value.h"
#include "app/core/json.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tessaly::http {
class HttpError;
}

namespace tessaly::app::cloud::wire {

// The service's typed JSON form of a value: {"integerValue": "5"}, {"doubleValue": 5.0}, ...
// The server timestamp has no value form (it travels as a transform): invalid-argument.
Json toWire(const FieldValue& value);
Json toWireFields(const FieldMap& fields);
// Reads the typed form back; a malformed value fails with "internal".
FieldValue fromWire(const Json& value);
FieldMap fromWireFields(const Json& fields);

// "a.b" with each name back-quoted unless it is a plain identifier.
QString encodeFieldPath(const QStringList& path);

// One write of a set: the document with its fields (server timestamps left out), the update mask
// of a merge (every leaf the data names) and a request-time transform per server timestamp.
struct EncodedSet {
    Json write;
    std::vector<QStringList> transformPaths; // in the order of the transforms
};
EncodedSet encodeSet(const QString& name, const FieldMap& data, SetMode mode);

// A document resource as the service answers it; `root` is
// "projects/<id>/databases/(default)/documents".
DocumentSnapshot parseDocument(const Json& document, const QString& root);

// The answers of a collection listing, a query and a commit. A malformed document fails with
// "internal", an answer of the wrong shape with unreadableAnswer(what).
struct ListPage {
    std::vector<DocumentSnapshot> docs;
    QString nextPageToken; // empty on the last page
};
ListPage parseListPage(const Json& page, const QString& root, const QString& what);
std::vector<DocumentSnapshot> parseQueryAnswer(const Json& answer, const QString& root,
                                               const QString& what);
// The documents parseQueryAnswer gives for the answer's text, read straight from the text into
// documents without building its JSON first; none for an answer of any other than the usual
// shape (an error, a malformed value, a repeated key), which is then read the general way.
std::optional<std::vector<DocumentSnapshot>> readQueryAnswerText(const QByteArray& text,
                                                                 const QString& root);
// A commit has already happened when its answer arrives: what cannot be read is left out rather
// than failing the write.
struct CommitResult {
    std::optional<Timestamp> updateTime;
    std::vector<std::optional<FieldValue>> transforms; // none where a result cannot be read
};
struct CommitAnswer {
    std::optional<Timestamp> commitTime;
    std::vector<CommitResult> results; // in the order of the writes
};
CommitAnswer parseCommitAnswer(const Json& answer);

// One exception for a failed request: the service's own status where the answer carries one,
// else the kind the HTTP status or the transport failure stands for.
// body: the answer's decoded body, for a request that took its answer as text.
CloudException fromHttpError(const http::HttpError& error, const QString& what,
                             const Json* body = nullptr);
// An answer that arrived but cannot be read (cut off, not JSON).
CloudException unreadableAnswer(const QString& what);
// A failure named by the error object of an answer body, when it has one.
std::optional<CloudException> fromErrorBody(const Json& body, int httpStatus, const QString& what);

} // namespace tessaly::app::cloud::wire
