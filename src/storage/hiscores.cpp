#include "storage/hiscores.h"

// No tables exist until hiscore files load.
const char *HISCORE_get_hiscore_name(int, int) { return nullptr; }
std::string HISCORE_get_hiscore_score(int, int, bool) { return ""; }
std::string HISCORE_get_hiscore_name_and_score(int, int, bool, bool, int) { return ""; }
