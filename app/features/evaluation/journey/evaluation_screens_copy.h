#pragma once

#include "app/core/copy_tables.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QString>
#include <vector>

namespace tessaly::evaluation {

// The evaluation pages speak the session's language, not the application's, so they read
// their tables directly; the tables are registered too, so every key is checked in both
// languages.
namespace evaluation_copy {
const std::vector<ui::CopyRow>& journey();
const std::vector<ui::CopyRow>& section();
const std::vector<ui::CopyRow>& domains();
const std::vector<ui::CopyRow>& dominance();
} // namespace evaluation_copy

// The text of a key in the language; the key itself when the table lacks it.
QString evaluationText(const std::vector<ui::CopyRow>& table, const char* key,
                       AppLanguage language);

void registerEvaluationScreensCopy(ui::CopyCatalog& catalog);

} // namespace tessaly::evaluation
