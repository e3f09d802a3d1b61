#pragma once

#include "app/core/json.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QList>
#include <optional>
#include <utility>
#include <vector>

namespace tessaly::evaluation {

// One section of a session: its entered values, total and whether it counts as done.
class EvaluationSectionData {
public:
    EvaluationSectionData(EvaluationSectionType type, QList<double> inputs, double total,
                          bool completed)
        : type_(type), inputs_(std::move(inputs)), total_(total), completed_(completed) {}

    static EvaluationSectionData empty(EvaluationSectionType type) {
        return {type, {}, 0.0, false};
    }

    EvaluationSectionType type() const { return type_; }
    const QList<double>& inputs() const { return inputs_; }
    double total() const { return total_; }
    bool completed() const { return completed_; }

    // Inputs and total keep their values when not given.
    EvaluationSectionData copyWith(bool completed,
                                   std::optional<QList<double>> inputs = std::nullopt,
                                   std::optional<double> total = std::nullopt) const;

    Json toJson() const;
    static EvaluationSectionData fromJson(const Json& json);

    friend bool operator==(const EvaluationSectionData&, const EvaluationSectionData&) = default;

private:
    EvaluationSectionType type_;
    QList<double> inputs_;
    double total_;
    bool completed_;
};

// The sections of a session by type, in the order they were added.
class EvaluationSections {
public:
    using Entry = std::pair<EvaluationSectionType, EvaluationSectionData>;

    EvaluationSections() = default;
    // The eight sections of a new session, empty, in journey order.
    static EvaluationSections journey();

    const EvaluationSectionData* find(EvaluationSectionType type) const;
    bool contains(EvaluationSectionType type) const { return find(type) != nullptr; }
    // A copy with the section stored under the type: in its place when present, else last.
    EvaluationSections with(EvaluationSectionType type, EvaluationSectionData section) const;

    qsizetype size() const { return qsizetype(entries_.size()); }
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

    friend bool operator==(const EvaluationSections&, const EvaluationSections&) = default;

private:
    void put(EvaluationSectionType type, EvaluationSectionData section);

    std::vector<Entry> entries_;
};

} // namespace tessaly::evaluation
