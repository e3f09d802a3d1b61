/*
 * Holds the documents in memory, sorted by path relative to the documents root, and answers reads,
 * queries and commits on them in the REST wire form. Reads inside a transaction note the update
 * time they saw for each path, and commit compares those notes with the stored versions before it
 * writes. This relies on commit times that strictly increase, because an update time stands for
 * one version both in that check and in the cached wire text. A commit builds its changes in a
 * staging map first, so a write that throws leaves the stored documents as they were.
 */
#include "tests/support/cloud_server/documents.h"

#include <QRandomGenerator>
#include <algorithm>

namespace tessaly::cloud {
namespace {

// An absent mask and an empty one both give an empty list, so commit tests for the key itself
// before it calls this.
QStringList fieldPathsOf(const Json& holder, const char* key) {
    QStringList paths;
    if (holder.is_object() && holder.contains(key) && holder[key].contains("fieldPaths")) {
        for (const auto& p : holder[key]["fieldPaths"])
            paths.append(p.get<std::string>().c_str());
    }
    return paths;
}

// An empty mask means the whole document, not nothing. Paths the document lacks are skipped, and
// nested ones are rebuilt in place: mask a.b on {a: {b, c}, d} gives {a: {b}}.
Json project(const Json& fields, const QStringList& mask) {
    if (mask.isEmpty())
        return fields;
    Json out = Json::object();
    for (const auto& p : mask) {
        const QStringList segments = parseFieldPath(p.toStdString());
        if (const Json* v = valueAt(fields, segments))
            setValueAt(out, segments, *v);
    }
    return out;
}

// Equal to the path, or below it at a segment boundary.
bool under(const QString& path, const QString& prefix) {
    // The added slash keeps the prefix "rooms" from covering "rooms2/r1", while "rooms/r1" is
    // still covered.
    return path == prefix || path.startsWith(prefix + u'/');
}

// Drops the last segment: "rooms/r1/msgs/m1" gives "rooms/r1/msgs".
QString parentCollectionOf(const QString& path) {
    return path.section(u'/', 0, -2);
}

// Takes a plain integer, an object wrapping the number under "value", or a number written as text,
// so {"value": 5} and "5" both give 5. Other kinds of value are refused.
int intOf(const Json& v) {
    if (v.is_number_integer())
        return v.get<int>();
    if (v.is_object() && v.contains("value"))
        return intOf(v["value"]);
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).toInt();
    invalidArgument("Invalid number");
}

} // namespace

// Turns a full resource name into the key used in docs_, throwing if it can't name a document
// here. Collections and documents alternate in a path, so "rooms/r1" with two segments passes and
// "rooms" or "rooms/r1/msgs" is refused.
QString Documents::pathOfName(const std::string& name) const {
    const QString n = QString::fromStdString(name);
    if (!n.startsWith(root_ + u'/'))
        invalidArgument("Document name is outside this database: " + name);
    const QString path = n.mid(root_.size() + 1);
    const QStringList segments = path.split(u'/');
    for (const auto& s : segments) {
        // Splitting keeps empty parts, so a doubled slash, a trailing slash or a name that ends
        // right after the root is caught here.
        if (s.isEmpty() || s == u'.' || s == QLatin1String(".."))
            invalidArgument("Invalid document name: " + name);
    }
    if (segments.size() % 2 != 0)
        invalidArgument("Document name has an odd number of segments: " + name);
    return path;
}

// Throws instead of returning a result, so callers run it before they touch any document or
// transaction state.
void Documents::checkAllowed(const QString& path) const {
    for (const auto& prefix : denied_) {
        if (under(path, prefix))
            throw CloudError(403, "PERMISSION_DENIED", "Missing or insufficient permissions.");
    }
}

// Builds the document as a client receives it, with its full name rather than the relative path.
// The "fields" key is left out when the document is empty or the mask matches none of its fields.
Json Documents::wire(const QString& path, const StoredDocument& doc,
                     const QStringList& mask) const {
    Json out = Json::object();
    out["name"] = nameOf(path).toStdString();
    Json fields = project(doc.fields, mask);
    if (!fields.empty())
        out["fields"] = std::move(fields);
    out["createTime"] = doc.createTime.format();
    out["updateTime"] = doc.updateTime.format();
    return out;
}

// Caches the unmasked text inside the document, though the document is const here. The reference
// points into that cache, so it must be used before the document changes or goes away.
const std::string& Documents::wireText(const QString& path, const StoredDocument& doc) const {
    // Every change gives a document a new update time, so the time names the text's version.
    if (!doc.wireText || doc.wireTextOf != doc.updateTime) {
        // The text and the time it belongs to must be set together. Copies of a document carry
        // both along, and a copy that commit changes gets a new update time, which makes the old
        // text stale.
        doc.wireText = std::make_shared<const std::string>(wire(path, doc, {}).dump());
        doc.wireTextOf = doc.updateTime;
    }
    return *doc.wireText;
}

// An empty id gives null, meaning the request runs outside a transaction; an id that isn't open
// throws. Callers can therefore take null as "record nothing". The pointer is good only until that
// transaction is erased.
Documents::Transaction* Documents::transactionFor(const std::string& id) {
    if (id.empty())
        return nullptr;
    const auto it = transactions_.find(id);
    if (it == transactions_.end())
        invalidArgument("The referenced transaction has expired or is no longer valid.");
    return &it->second;
}

std::string Documents::openTransaction(bool readOnly) {
    QByteArray raw(16, Qt::Uninitialized);
    // Four 32-bit values fill exactly the 16 bytes allocated above, so the two sizes have to
    // change together. Base64 makes the id plain text that fits in JSON.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 4);
    const std::string id = raw.toBase64().toStdString();
    // Indexing creates the entry, and from here on transactionFor accepts the id.
    transactions_[id].readOnly = readOnly;
    return id;
}

Stamp Documents::nextCommitTime() {
    // Strictly increasing, so an update time names one version.
    lastCommitMicros_ = std::max(clock_(), lastCommitMicros_ + 1);
    return Stamp::fromMicros(lastCommitMicros_);
}

// The read is noted before the not-found error is thrown. A transaction that saw no document thus
// remembers its absence, and its commit fails if someone creates the document in the meantime.
Json Documents::get(const QStringList& segments, const QStringList& mask, const std::string& txId) {
    const QString path = segments.join(u'/');
    checkAllowed(path);
    Transaction* tx = transactionFor(txId);
    const auto it = docs_.find(path);
    if (tx)
        tx->reads[path] = it == docs_.end() ? std::nullopt : std::optional(it->second.updateTime);
    if (it == docs_.end())
        throw CloudError(404, "NOT_FOUND",
                         "Document \"" + nameOf(path).toStdString() + "\" not found.");
    return wire(path, it->second, mask);
}

// Pages through the direct children of one collection in path order. The page token is the Base64
// form of the last path returned, so a page can resume even if that document has since been
// deleted.
Json Documents::list(const QStringList& collection, int pageSize, const std::string& pageToken,
                     const QStringList& mask, const std::string& txId) {
    const QString parent = collection.join(u'/');
    checkAllowed(parent);
    Transaction* tx = transactionFor(txId);
    const QString after =
        QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(pageToken)));
    Json docs = Json::array();
    Json out = Json::object();
    QString last;
    // Starts strictly after the token's path, so the last document of one page isn't repeated on
    // the next.
    for (auto it = docs_.upper_bound(after); it != docs_.end(); ++it) {
        // Deeper subcollections sort in between the wanted documents, so they are skipped rather
        // than ending the scan.
        if (parentCollectionOf(it->first) != parent)
            continue;
        // Reached only when one more matching document exists, so a token always promises a
        // further page. With a, b and c and a page size of 2, the first page is a, b with a token
        // for b, and the second is c without one. A size of 0 or less means no limit.
        if (pageSize > 0 && int(docs.size()) == pageSize) {
            out["nextPageToken"] = last.toUtf8().toBase64().toStdString();
            break;
        }
        if (tx)
            tx->reads[it->first] = it->second.updateTime;
        docs.push_back(wire(it->first, it->second, mask));
        last = it->first;
    }
    if (!docs.empty()) {
        // The JSON type keeps insertion order, so the page is rebuilt to put "documents" ahead of
        // the token. An empty result stays an empty object.
        Json page = Json::object();
        page["documents"] = std::move(docs);
        if (out.contains("nextPageToken"))
            page["nextPageToken"] = out["nextPageToken"];
        return page;
    }
    return out;
}

// Decides whether one document passes a filter, calling itself for the parts of an AND. An AND
// without parts passes everything. Operators and filter kinds it doesn't know are refused rather
// than treated as a mismatch.
bool Documents::matches(const Json& filter, const StoredDocument& doc, const QString& path) const {
    if (filter.contains("compositeFilter")) {
        const Json& c = filter["compositeFilter"];
        if (c.value("op", "") != "AND")
            invalidArgument("Only AND composite filters are supported");
        for (const auto& f : c.value("filters", Json::array())) {
            if (!matches(f, doc, path))
                return false;
        }
        return true;
    }
    if (filter.contains("unaryFilter")) {
        const Json& u = filter["unaryFilter"];
        const Json* v = valueAt(doc.fields, parseFieldPath(u["field"].value("fieldPath", "")));
        const std::string op = u.value("op", "");
        // A missing field is neither null nor not null: both flags are false without a value, and
        // the negated operators also require one.
        const bool isNull = v && v->contains("nullValue");
        const bool isNan = v && v->contains("doubleValue") && (*v)["doubleValue"] == "NaN";
        if (op == "IS_NULL")
            return isNull;
        if (op == "IS_NOT_NULL")
            return v && !isNull;
        if (op == "IS_NAN")
            return isNan;
        if (op == "IS_NOT_NAN")
            return v && !isNan;
        invalidArgument("Unsupported unary filter: " + op);
    }
    if (!filter.contains("fieldFilter"))
        invalidArgument("Unsupported filter");
    const Json& f = filter["fieldFilter"];
    const std::string fieldPath = f["field"].value("fieldPath", "");
    const std::string op = f.value("op", "");
    const Json value = normaliseValue(f.value("value", Json()));
    // Declared outside the branch because v may point at it until the end of the function.
    Json nameValue;
    const Json* v = nullptr;
    if (fieldPath == "__name__") {
        // The document's name isn't a stored field, so it is wrapped as a reference value and goes
        // through the same comparisons as the others.
        nameValue = Json{{"referenceValue", nameOf(path).toStdString()}};
        v = &nameValue;
    } else {
        v = valueAt(doc.fields, parseFieldPath(fieldPath));
    }
    // A missing field fails each operator, NOT_EQUAL included.
    if (!v)
        return false;
    if (op == "EQUAL")
        return equalValues(*v, value);
    // A field holding null doesn't count as different, so it is left out as well.
    if (op == "NOT_EQUAL")
        return !equalValues(*v, value) && !v->contains("nullValue");
    // Both operators look for one value in an array with the roles swapped: IN searches the
    // filter's array for the field's value, ARRAY_CONTAINS searches the field's array for the
    // filter's value.
    if (op == "ARRAY_CONTAINS" || op == "IN") {
        const Json& list = op == "IN" ? value : *v;
        const Json& needle = op == "IN" ? *v : value;
        if (!list.contains("arrayValue"))
            return false;
        for (const auto& item : list["arrayValue"].value("values", Json::array())) {
            if (equalValues(item, needle))
                return true;
        }
        return false;
    }
    // Ranges compare only within one kind of value.
    if (typeRank(*v) != typeRank(value))
        return false;
    const int c = compareValues(*v, value);
    if (op == "LESS_THAN")
        return c < 0;
    if (op == "LESS_THAN_OR_EQUAL")
        return c <= 0;
    if (op == "GREATER_THAN")
        return c > 0;
    if (op == "GREATER_THAN_OR_EQUAL")
        return c >= 0;
    invalidArgument("Unsupported field filter: " + op);
}

// Selects, orders, cuts and then prints the matching documents, in that order. Only documents that
// survive the offset and limit are noted as read by the transaction.
std::string Documents::runQuery(const QStringList& parentSegments, const Json& body) {
    if (!body.contains("structuredQuery"))
        invalidArgument("Only structured queries are supported");
    const Json& q = body["structuredQuery"];
    const Json from = q.value("from", Json::array());
    if (from.size() != 1 || !from[0].contains("collectionId"))
        invalidArgument("A query reads from exactly one collection");
    const QString collectionId = QString::fromStdString(from[0]["collectionId"].get<std::string>());
    const bool descendants = from[0].value("allDescendants", false);
    const QString parent = parentSegments.join(u'/');
    const QString collection = parent.isEmpty() ? collectionId : parent + u'/' + collectionId;
    checkAllowed(descendants ? parent : collection);

    std::string txId = body.value("transaction", "");
    Json newTransaction;
    if (body.contains("newTransaction")) {
        // A newly opened transaction replaces an id given in the request. It has to be opened
        // before transactionFor runs, which would refuse an unknown id.
        txId = openTransaction(body["newTransaction"].contains("readOnly"));
        newTransaction = txId;
    }
    Transaction* tx = transactionFor(txId);

    // The pointers lead into docs_, so nothing may add, change or remove documents until the
    // answer is printed.
    std::vector<std::pair<QString, const StoredDocument*>> hits;
    for (const auto& [path, doc] : docs_) {
        const QString owner = parentCollectionOf(path);
        // With descendants, any collection having this id below the parent counts: for "msgs" with
        // no parent, both "msgs/m1" and "rooms/r1/msgs/m1" are in scope. Without them the owning
        // collection must match exactly.
        const bool inScope = descendants ? owner.section(u'/', -1) == collectionId &&
                                               (parent.isEmpty() || owner.startsWith(parent + u'/'))
                                         : owner == collection;
        if (!inScope)
            continue;
        if (q.contains("where") && !matches(q["where"], doc, path))
            continue;
        hits.emplace_back(path, &doc);
    }

    const Json orderBy = q.value("orderBy", Json::array());
    std::vector<std::pair<QStringList, bool>> order;
    for (const auto& o : orderBy) {
        const std::string fp = o["field"].value("fieldPath", "");
        if (fp != "__name__")
            order.emplace_back(parseFieldPath(fp),
                               o.value("direction", "ASCENDING") == "DESCENDING");
    }
    // A document without an ordered field is not in the result.
    std::erase_if(hits, [&](const auto& h) {
        return std::any_of(order.begin(), order.end(),
                           [&](const auto& o) { return !valueAt(h.second->fields, o.first); });
    });
    // The comparison dereferences the ordered fields without a check, which holds only because
    // documents lacking one were removed just before. Equal documents fall back to path order, so
    // results are repeatable.
    std::stable_sort(hits.begin(), hits.end(), [&](const auto& a, const auto& b) {
        for (const auto& [field, descending] : order) {
            const int c =
                compareValues(*valueAt(a.second->fields, field), *valueAt(b.second->fields, field));
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return a.first < b.first;
    });
    // Offset is applied before limit: five hits with offset 2 and limit 2 leave the third and
    // fourth. Negative numbers count as 0, and both are capped at the number of hits so the erase
    // stays in range and the resize can't grow the list.
    const int offset = q.contains("offset") ? intOf(q["offset"]) : 0;
    hits.erase(hits.begin(), hits.begin() + std::min<size_t>(std::max(offset, 0), hits.size()));
    if (q.contains("limit"))
        hits.resize(std::min<size_t>(std::max(intOf(q["limit"]), 0), hits.size()));

    QStringList select;
    if (q.contains("select")) {
        for (const auto& f : q["select"].value("fields", Json::array()))
            select.append(QString::fromStdString(f.value("fieldPath", "")));
        // An empty mask would select the whole document, so a selection without fields gets a
        // placeholder path to keep the mask from being empty.
        if (select.isEmpty())
            select.append(QStringLiteral("__none__"));
    }

    // Printed piece by piece as the whole answer's compact text would be.
    const std::string readTime = Json(Stamp::fromMicros(clock_()).format()).dump();
    // Stays empty unless this query opened the transaction; a client that sent its own id doesn't
    // get it back.
    const std::string transaction =
        newTransaction.is_null() ? std::string() : newTransaction.dump();
    std::string out = "[";
    bool first = true;
    for (const auto& [path, doc] : hits) {
        if (tx)
            tx->reads[path] = doc->updateTime;
        if (!first)
            out += ',';
        out += '{';
        // Only the first element carries the new transaction's id.
        if (!transaction.empty() && first)
            out += "\"transaction\":" + transaction + ',';
        first = false;
        out += "\"document\":";
        // Whole documents reuse the cached text; a selection is built and printed afresh each
        // time.
        out += select.isEmpty() ? wireText(path, *doc) : wire(path, *doc, select).dump();
        out += ",\"readTime\":" + readTime + '}';
    }
    // Without hits the answer still has one element, so the client gets the read time and any new
    // transaction id.
    if (hits.empty()) {
        out += '{';
        if (!transaction.empty())
            out += "\"transaction\":" + transaction + ',';
        out += "\"readTime\":" + readTime + '}';
    }
    out += ']';
    return out;
}

// Options without "readOnly" give a read-write transaction. A retry drops the earlier attempt
// first, and it is no error if that one is already gone.
Json Documents::beginTransaction(const Json& body) {
    const Json options = body.value("options", Json::object());
    if (options.contains("readWrite")) {
        const std::string retry = options["readWrite"].value("retryTransaction", "");
        transactions_.erase(retry);
    }
    return Json{{"transaction", openTransaction(options.contains("readOnly"))}};
}

void Documents::rollback(const Json& body) {
    const std::string id = body.value("transaction", "");
    // Called only for its check: an unknown id throws here instead of being silently ignored by
    // the erase.
    transactionFor(id);
    transactions_.erase(id);
}

// Checks the transaction's reads, stages each write in order, and stores the result only once all
// writes have passed. A conflict or a write in a read-only transaction ends the transaction, while
// an error in a later step leaves it open, for instance for a rollback.
Json Documents::commit(const Json& body) {
    const std::string txId = body.value("transaction", "");
    if (Transaction* tx = transactionFor(txId)) {
        if (tx->readOnly && !body.value("writes", Json::array()).empty()) {
            transactions_.erase(txId);
            invalidArgument("Cannot modify entities in a read-only transaction.");
        }
        // Optimistic: any document the transaction read must still be the version it saw.
        for (const auto& [path, seen] : tx->reads) {
            const auto it = docs_.find(path);
            const std::optional<Stamp> now =
                it == docs_.end() ? std::nullopt : std::optional(it->second.updateTime);
            // Absence is compared too: a document that was missing when read and exists now, or
            // the reverse, is a conflict just like a changed update time.
            if (now != seen) {
                transactions_.erase(txId);
                throw CloudError(409, "ABORTED", "Transaction lock timeout.");
            }
        }
    }

    // One time serves the whole commit: each written document's update time, the server-value
    // transforms and the reply all show the same moment.
    const Stamp commitTime = nextCommitTime();
    const Json requestTime = Json{{"timestampValue", commitTime.format()}};
    // An empty optional marks a document deleted by this commit, which differs from a path that
    // isn't in the map and so hasn't been touched.
    std::map<QString, std::optional<StoredDocument>> staged;
    // Looks at the staged state first, so later writes see earlier ones. If the first write
    // creates r1, a second one demanding that r1 not exist fails with ALREADY_EXISTS.
    auto current = [&](const QString& path) -> std::optional<StoredDocument> {
        if (const auto s = staged.find(path); s != staged.end())
            return s->second;
        if (const auto it = docs_.find(path); it != docs_.end())
            return it->second;
        return std::nullopt;
    };

    Json results = Json::array();
    for (const auto& write : body.value("writes", Json::array())) {
        std::string name;
        if (write.contains("update"))
            name = write["update"].value("name", "");
        else if (write.contains("delete"))
            name = write["delete"].get<std::string>();
        else if (write.contains("transform"))
            name = write["transform"].value("document", "");
        else
            invalidArgument("A write needs update, delete or transform");
        const QString path = pathOfName(name);
        checkAllowed(path);
        const std::optional<StoredDocument> before = current(path);

        if (write.contains("currentDocument")) {
            const Json& pre = write["currentDocument"];
            // Without a precondition, an update creates a missing document and a delete of a
            // missing one succeeds.
            if (pre.contains("exists")) {
                if (pre["exists"].get<bool>() && !before)
                    throw CloudError(404, "NOT_FOUND", "No document to update: " + name);
                if (!pre["exists"].get<bool>() && before)
                    throw CloudError(409, "ALREADY_EXISTS", "Document already exists: " + name);
            }
            if (pre.contains("updateTime")) {
                const auto want = Stamp::parse(pre["updateTime"].get<std::string>());
                if (!before || !want || before->updateTime != *want)
                    throw CloudError(400, "FAILED_PRECONDITION",
                                     "The document's update time did not match: " + name);
            }
        }

        Json result = Json::object();
        if (write.contains("delete")) {
            // A deletion's result stays an empty object, so the results still line up one to one
            // with the writes.
            staged[path] = std::nullopt;
            results.push_back(std::move(result));
            continue;
        }

        // Starts from a copy of the present document, so unmasked fields and the creation time
        // carry over. A document deleted earlier in the same commit counts as missing and gets a
        // new creation time.
        StoredDocument next =
            before.value_or(StoredDocument{Json::object(), commitTime, commitTime});
        if (write.contains("update")) {
            const Json incoming = normaliseFields(write["update"].value("fields", Json::object()));
            if (write.contains("updateMask")) {
                // Masked fields take the written value, or go when the write leaves them out.
                for (const auto& p : fieldPathsOf(write, "updateMask")) {
                    // With stored {a: 1, b: 2, c: 3}, mask a, b and written fields {a: 9}, a
                    // becomes 9, b is removed and c is kept.
                    const QStringList segments = parseFieldPath(p.toStdString());
                    if (const Json* v = valueAt(incoming, segments))
                        setValueAt(next.fields, segments, *v);
                    else
                        removeValueAt(next.fields, segments);
                }
            } else {
                // Without a mask the written fields replace the old ones entirely.
                next.fields = incoming;
            }
        }

        Json transforms = write.value("updateTransforms", Json::array());
        if (write.contains("transform"))
            transforms = write["transform"].value("fieldTransforms", Json::array());
        Json transformResults = Json::array();
        // Transforms run after the update and one after another, so each works on the values just
        // written. Each adds one entry to the results, in the same order.
        for (const auto& t : transforms) {
            const QStringList segments = parseFieldPath(t.value("fieldPath", ""));
            if (t.value("setToServerValue", "") == "REQUEST_TIME") {
                setValueAt(next.fields, segments, requestTime);
                transformResults.push_back(requestTime);
            } else if (t.contains("increment")) {
                const Json by = normaliseValue(t["increment"]);
                const Json* old = valueAt(next.fields, segments);
                Json sum;
                // Integers are held as text, so they are parsed, added and normalised again: "5"
                // plus "3" gives 8, still an integer.
                if (old && old->contains("integerValue") && by.contains("integerValue")) {
                    sum = normaliseValue(Json{
                        {"integerValue", std::stoll((*old)["integerValue"].get<std::string>()) +
                                             std::stoll(by["integerValue"].get<std::string>())}});
                } else if (old && typeRank(*old) == 2) {
                    // Reached when at least one side isn't an integer, so the sum becomes a
                    // double: 2 plus 0.5 gives 2.5.
                    auto num = [](const Json& v) {
                        return v.contains("integerValue")
                                   ? double(std::stoll(v["integerValue"].get<std::string>()))
                                   : v["doubleValue"].get<double>();
                    };
                    sum = normaliseValue(Json{{"doubleValue", num(*old) + num(by)}});
                } else {
                    // A missing field, or one that holds no number, takes the increment itself as
                    // its value.
                    sum = by;
                }
                setValueAt(next.fields, segments, sum);
                transformResults.push_back(sum);
            } else {
                invalidArgument("Unsupported field transform");
            }
        }
        next.updateTime = commitTime;
        if (!before)
            next.createTime = commitTime;
        staged[path] = std::move(next);
        result["updateTime"] = commitTime.format();
        if (!transformResults.empty())
            result["transformResults"] = std::move(transformResults);
        results.push_back(std::move(result));
    }

    // Nothing from here on refuses a write; the checks all have to come before this loop for a
    // commit to be all or nothing.
    for (auto& [path, doc] : staged) {
        if (doc)
            docs_[path] = std::move(*doc);
        else
            docs_.erase(path);
    }
    transactions_.erase(txId);
    Json out = Json::object();
    out["writeResults"] = std::move(results);
    out["commitTime"] = commitTime.format();
    return out;
}

// Stores directly, without the deny list or preconditions. It still takes a new commit time, so a
// transaction that read the old version fails at commit. The fields are replaced whole and the
// creation time is kept.
void Documents::put(const QString& path, const Json& fields) {
    const Stamp t = nextCommitTime();
    const auto it = docs_.find(path);
    docs_[path] =
        StoredDocument{normaliseFields(fields), it == docs_.end() ? t : it->second.createTime, t};
}

// Returns a copy, which doesn't follow later changes to the document.
std::optional<StoredDocument> Documents::find(const QString& path) const {
    const auto it = docs_.find(path);
    if (it == docs_.end())
        return std::nullopt;
    return it->second;
}

// Saves the documents and their times only; open transactions and denied prefixes aren't part of
// the state.
Json Documents::toState() const {
    Json out = Json::object();
    for (const auto& [path, doc] : docs_) {
        out[path.toStdString()] = Json{{"fields", doc.fields},
                                       {"createTime", doc.createTime.format()},
                                       {"updateTime", doc.updateTime.format()}};
    }
    return out;
}

// Replaces all documents. A state that isn't an object leaves the store empty, and a missing or
// unreadable time becomes the default stamp.
void Documents::loadState(const Json& state) {
    docs_.clear();
    if (!state.is_object())
        return;
    for (const auto& [path, doc] : state.items()) {
        StoredDocument d;
        d.fields = doc.value("fields", Json::object());
        d.createTime = Stamp::parse(doc.value("createTime", "")).value_or(Stamp{});
        d.updateTime = Stamp::parse(doc.value("updateTime", "")).value_or(Stamp{});
        // Raises the last commit time to the newest loaded one, so the next commit is later even
        // if the clock is behind. For example, 5 seconds and 2000 nanoseconds make 5000002
        // microseconds.
        lastCommitMicros_ =
            std::max(lastCommitMicros_, d.updateTime.seconds * 1000000 + d.updateTime.nanos / 1000);
        docs_[QString::fromStdString(path)] = std::move(d);
    }
}

} // namespace tessaly::cloud
