#pragma once
// Helpers for the compiler tests: a small language definition, writing a
// project into a scratch folder and compiling it, and processing one script
// text with a loaded language.
#include <string>
#include <utility>
#include <vector>

#include "compiler/parser_internal.h"
#include "support/test_support.h"

// A small language: the roles, a few commands with block marks, the
// variables PARENT (3), ID (8), X (25), SPEED (41), DONE (150), and SCRIPTS
// from the project's "scripts" folder.
extern const char *const TEST_LANGUAGE;

using script_files = std::vector<std::pair<std::string, std::string>>;

// Writes SCRIPTLANGUAGE.TXT and kestran/scripts/<name>.txt for each script,
// then runs the whole compile in the scratch folder.
bool compile_project(const scratch_folder &folder, const std::string &language, const script_files &scripts);

// Every message of the last compile or load, one per line.
std::string compiler_messages();

// Loads TEST_LANGUAGE (written into the folder) without compiling scripts.
bool load_test_language(const scratch_folder &folder, const std::string &language = TEST_LANGUAGE);

// Reads and processes one script text with the loaded language, as the
// compile loop does for the file "SCRIPTS\TEST.TXT".
const std::pmr::vector<temp_tokenised_line> &process_script_text(const std::string &text);
