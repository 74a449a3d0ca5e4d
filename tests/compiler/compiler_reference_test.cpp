// The compiler's output, byte for byte, for a frozen set of projects: the
// sample game, the test fixtures' projects and two projects written to show
// every form of the language and every kind of mistake. Every file the compile writes
// (scriptfile.tsl, the state map, the listings, the Global Parameter List
// files, datatable.dat, DIAGNOSIS.TXT) must equal the committed reference in
// tests/fixtures/compiler_reference/expected/. The listings for the developers
// depend on the language definition alone, so only the sample game writes
// them. The projects and their language definition are copies, so that a change to the sample game does not move
// the reference; a change to the compiler's output does.
//
// After an intended change of output, rewrite the references with
//     KESTRAN_UPDATE_COMPILER_REFERENCE=1 ./tests/kestran_tests --gtest_filter='CompilerReference*'
// and review the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "compiler/parser.h"
#include "storage/log.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {
const fs::path reference_root = fs::path(KESTRAN_FIXTURES) / "compiler_reference";

const char *const reference_projects[] = {
    "sample",       "forms",          "errors",        "compile_error",           "drawing_commands",
    "input_reaction", "language_examples", "render_golden", "render_golden_animation", "runtime_startup",
    "tile_world",   "world_commands",
};

// Every file under root, by its path relative to root.
std::map<std::string, std::string> files_under(const fs::path &root)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        files[fs::relative(entry.path(), root).generic_string()] = read_file(entry.path().string());
    }
    return files;
}

// Where two texts first differ, with the lines around it, for a readable failure.
std::string first_difference(const std::string &expected, const std::string &actual)
{
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) at++;
    size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    line_start = line_start == std::string::npos ? 0 : line_start + 1;
    auto line_at = [&](const std::string &text) {
        size_t end = text.find('\n', line_start);
        return line_start >= text.size() ? std::string("(end of file)")
                                         : text.substr(line_start, end == std::string::npos ? end : end - line_start);
    };
    return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
           ", first difference at byte " + std::to_string(at) + "\nexpected: " + line_at(expected) +
           "\nactual:   " + line_at(actual);
}

// What a compile of the project wrote: every file that is new or changed.
std::map<std::string, std::string> compile_outputs(const std::string &project, bool debug_listings)
{
    scratch_folder folder;
    fs::copy(reference_root / project, folder.path(), fs::copy_options::recursive);
    fs::copy_file(reference_root / "SCRIPTLANGUAGE.TXT", fs::path(folder.path()) / "SCRIPTLANGUAGE.TXT");
    std::map<std::string, std::string> inputs = files_under(folder.path());
    bool debug_before = output_debug_information;
    output_debug_information = debug_listings;
    PARSER_parse("SCRIPTLANGUAGE.TXT");
    output_debug_information = debug_before;
    std::map<std::string, std::string> outputs;
    for (auto &[name, contents] : files_under(folder.path())) {
        if (name == "logfile.txt") continue; // the debugging log carries times
        auto input = inputs.find(name);
        if (input == inputs.end() || input->second != contents) outputs[name] = std::move(contents);
    }
    return outputs;
}
} // namespace

TEST(CompilerReference, EveryFileTheCompilerWritesEqualsTheReference)
{
    bool update = getenv("KESTRAN_UPDATE_COMPILER_REFERENCE") != nullptr;
    for (const char *project : reference_projects) {
        SCOPED_TRACE(project);
        std::map<std::string, std::string> outputs = compile_outputs(project, std::string(project) == "sample");
        fs::path expected_folder = reference_root / "expected" / project;
        if (update) {
            fs::remove_all(expected_folder);
            for (const auto &[name, contents] : outputs) write_file((expected_folder / name).string(), contents);
            continue;
        }
        std::map<std::string, std::string> expected = files_under(expected_folder);
        ASSERT_FALSE(expected.empty()) << "no reference for " << project;
        for (const auto &[name, contents] : expected) {
            auto actual = outputs.find(name);
            if (actual == outputs.end()) {
                ADD_FAILURE() << name << " was not written";
            } else if (actual->second != contents) {
                ADD_FAILURE() << name << " differs: " << first_difference(contents, actual->second);
            }
        }
        for (const auto &output : outputs) {
            EXPECT_TRUE(expected.count(output.first)) << output.first << " is written but has no reference";
        }
    }
}
