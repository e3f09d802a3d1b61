/*
 * Builds document and collection paths, equality queries and write batches as plain values, with
 * no request made here. References are built unchecked from segments, and problem() reports a bad
 * one as text, so a caller has to ask before using it. Documents and collections alternate along a
 * path, which is why each reference type can produce the other.
 */
#include "app/cloud/document_store.h"

#include "app/cloud/firestore_wire.h"

namespace tessaly::app::cloud {
namespace {

QString segmentProblem(const QStringList& segments) {
    if (segments.isEmpty())
        return QStringLiteral("The path is empty");
    for (const auto& s : segments) {
        if (s.isEmpty())
            return QStringLiteral("A path segment is empty");
        if (s == u'.' || s == QLatin1String(".."))
            return QStringLiteral("A path segment is \".\" or \"..\"");
        if (s.contains(u'/'))
            return QStringLiteral("A path segment holds \"/\"");
    }
    return {};
}

} // namespace

// Empty parts are kept, so "users//n1" gives three segments and problem() can report the middle
// one. An empty string gives one empty segment, not an empty list.
DocumentRef DocumentRef::at(const QString& path) {
    return fromSegments(path.split(u'/'));
}

DocumentRef DocumentRef::fromSegments(QStringList segments) {
    DocumentRef r;
    r.segments_ = std::move(segments);
    return r;
}

QString DocumentRef::id() const {
    return segments_.isEmpty() ? QString() : segments_.last();
}

QString DocumentRef::path() const {
    return segments_.join(u'/');
}

CollectionRef DocumentRef::parent() const {
    return CollectionRef::fromSegments(segments_.mid(0, segments_.size() - 1));
}

CollectionRef DocumentRef::collection(const QString& id) const {
    return CollectionRef::fromSegments(segments_ + QStringList{id});
}

QString DocumentRef::problem() const {
    const QString bad = segmentProblem(segments_);
    if (!bad.isEmpty())
        return bad;
    // "users/u1" has two segments and names a document; "users/u1/notes" has three and names a
    // collection.
    if (segments_.size() % 2 != 0)
        return QStringLiteral("A document path needs an even number of segments");
    return {};
}

CollectionRef CollectionRef::at(const QString& path) {
    return fromSegments(path.split(u'/'));
}

CollectionRef CollectionRef::fromSegments(QStringList segments) {
    CollectionRef r;
    r.segments_ = std::move(segments);
    return r;
}

QString CollectionRef::id() const {
    return segments_.isEmpty() ? QString() : segments_.last();
}

QString CollectionRef::path() const {
    return segments_.join(u'/');
}

std::optional<DocumentRef> CollectionRef::parent() const {
    // A collection with one segment, such as "users", is at the top and has no parent document.
    if (segments_.size() < 3)
        return std::nullopt;
    return DocumentRef::fromSegments(segments_.mid(0, segments_.size() - 1));
}

DocumentRef CollectionRef::doc(const QString& id) const {
    return DocumentRef::fromSegments(segments_ + QStringList{id});
}

QString CollectionRef::problem() const {
    const QString bad = segmentProblem(segments_);
    if (!bad.isEmpty())
        return bad;
    if (segments_.size() % 2 != 1)
        return QStringLiteral("A collection path needs an odd number of segments");
    return {};
}

Query Query::all(CollectionRef collection) {
    Query q;
    q.collection = std::move(collection);
    return q;
}

Query Query::whereEqual(CollectionRef collection, const QString& field, FieldValue value) {
    Query q;
    q.collection = std::move(collection);
    // Each dot starts a nested field: "address.city" becomes two names.
    q.fieldPath = field.split(u'.');
    q.value = std::move(value);
    return q;
}

// Names the query for the cache: equal keys mean the same collection, field and value. Without a
// filter the path alone is the key.
QString Query::key() const {
    if (!filtered())
        return collection.path();
    return collection.path() + u'|' + wire::encodeFieldPath(fieldPath) + u'|' +
           QString::fromUtf8(json::dump(wire::toWire(value)));
}

// Other codes, such as "permission-denied", do not count as being offline.
bool isOfflineError(const CloudException& error) {
    return error.code() == QLatin1String("unavailable") ||
           error.code() == QLatin1String("deadline-exceeded");
}

void WriteBatch::set(const DocumentRef& ref, FieldMap data, SetMode mode) {
    writes_.push_back(Write{ref, false, std::move(data), mode});
}

void WriteBatch::remove(const DocumentRef& ref) {
    // The data and mode only fill the structure; the true flag marks the removal.
    writes_.push_back(Write{ref, true, {}, SetMode::Overwrite});
}

} // namespace tessaly::app::cloud
