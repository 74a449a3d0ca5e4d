#pragma once
// Hiscore tables.
#include <string>

// The name of an entry, or nullptr when the table or position does not exist.
const char *HISCORE_get_hiscore_name(int table, int position);
std::string HISCORE_get_hiscore_score(int table, int position, bool zero_padded);
std::string HISCORE_get_hiscore_name_and_score(int table, int position, bool zero_padded, bool name_first, int gap);
