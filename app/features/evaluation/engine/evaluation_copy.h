#pragma once

#include <QString>
#include <vector>

namespace tessaly::evaluation {

// One key of the evaluation's texts in English and Afrikaans (UTF-8). The evaluation's own
// language picks the text, not the interface's, so these sit below the shell's copy catalogue.
struct EvaluationCopyRow {
    const char* key;
    const char* english;
    const char* afrikaans;
};

const std::vector<EvaluationCopyRow>& evaluationCopyRows();

// The text of a key; an unknown key is a programming error (std::logic_error).
QString evaluationCopy(const char* key, bool af);

} // namespace tessaly::evaluation
