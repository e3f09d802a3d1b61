/*
 * Implements one section's data and the small ordered collection that holds a session's sections
 * by type. Both behave as values: copyWith and with leave the original alone and return a changed
 * copy. The collection is a vector searched from the front, which keeps the order of insertion and
 * suits the few entries it holds.
 */
#include "app/features/evaluation/models/evaluation_section.h"

#include "app/features/evaluation/models/evaluation_json.h"

namespace tessaly::evaluation {

EvaluationSectionData EvaluationSectionData::copyWith(bool completed,
                                                      std::optional<QList<double>> inputs,
                                                      std::optional<double> total) const {
    // A given value replaces the old one even when it is an empty list or 0.0; only an omitted
    // argument keeps it.
    return {type_, inputs ? std::move(*inputs) : inputs_, total.value_or(total_), completed};
}

Json EvaluationSectionData::toJson() const {
    Json inputs = Json::array();
    for (double v : inputs_)
        inputs.push_back(v);
    Json out = Json::object();
    out["type"] = json::toStd(nameOf(type_));
    out["inputs"] = std::move(inputs);
    out["total"] = total_;
    out["completed"] = completed_;
    return out;
}

EvaluationSectionData EvaluationSectionData::fromJson(const Json& json) {
    // Only a JSON true marks the section as done; 1 or "true" reads as not done.
    const Json* completed = json_read::member(json, "completed");
    return {evaluationSectionTypeFromKey(json_read::textOr(json, "type", QString())),
            json_read::realList(json, "inputs"), json_read::real(json, "total").value_or(0.0),
            completed && completed->is_boolean() && completed->get<bool>()};
}

EvaluationSections EvaluationSections::journey() {
    EvaluationSections out;
    // Entries are appended without a search, so kJourneySectionTypes must name a type only once.
    for (EvaluationSectionType type : kJourneySectionTypes)
        out.entries_.emplace_back(type, EvaluationSectionData::empty(type));
    return out;
}

// The pointer leads into this collection's own storage, so it must not be kept after the
// collection is assigned to or destroyed.
const EvaluationSectionData* EvaluationSections::find(EvaluationSectionType type) const {
    for (const Entry& e : entries_) {
        if (e.first == type)
            return &e.second;
    }
    return nullptr;
}

EvaluationSections EvaluationSections::with(EvaluationSectionType type,
                                            EvaluationSectionData section) const {
    EvaluationSections out = *this;
    out.put(type, std::move(section));
    return out;
}

void EvaluationSections::put(EvaluationSectionType type, EvaluationSectionData section) {
    for (Entry& e : entries_) {
        if (e.first == type) {
            e.second = std::move(section);
            return;
        }
    }
    entries_.emplace_back(type, std::move(section));
}

} // namespace tessaly::evaluation
