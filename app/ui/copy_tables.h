#pragma once

#include <vector>

namespace tessaly::ui::copy_tables {

// One key with its English and Afrikaans text (UTF-8); a null Afrikaans text falls back to English.
struct CopyRow {
    const char* key;
    const char* english;
    const char* afrikaans;
};

const std::vector<CopyRow>& tessaly();
const std::vector<CopyRow>& rewardsBase();
const std::vector<CopyRow>& rewardsOverrides();

} // namespace tessaly::ui::copy_tables
