/*
 * Covers the program's entry point in four ways. MAIN_parse_command_line is called in-process
 * through parse(). Whole runs go through run_kestran in a scratch folder, where the exit code and
 * output are checked. The crash handler is tested in forked children, and the project-name check
 * is tested directly. write_running_project builds the smallest project that compiles and runs,
 * for the tests that need frames.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "shell/log.h"
#include "shell/main.h"
#include "support/test_support.h"

namespace {
// Prepends the program name as argv[0]. argv holds pointers into the strings of the by-value copy,
// which lives until the call returns.
MAIN_options parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "kestran");
    std::vector<char *> argv;
    for (std::string &argument : arguments) argv.push_back(argument.data());
    return MAIN_parse_command_line((int)argv.size(), argv.data());
}

// The smallest game that runs: a STARTUP that loops, compiled.
void write_running_project(const scratch_folder &folder)
{
    std::filesystem::copy_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT",
                               folder.path() + "/SCRIPTLANGUAGE.TXT");
    // kestran.prj names the folder kestran, which holds the project's word lists and scripts.
    folder.write("kestran.prj", "kestran\n");
    // Each word list gets only a comment line, so the files exist but define nothing.
    for (const char *list : {"CONSTANT.TXT", "FLAG.TXT", "ZONE_TYPES.TXT", "SPAWN_POINT_TYPES.TXT",
                             "LOCATION_TYPES.TXT", "AI_NODE_TYPES.TXT", "CONTROL_CONSTANTS.TXT"}) {
        folder.write(std::string("kestran/") + list, "// none\n");
    }
    // STARTUP loops on END_FRAME, and the runs below pass -ticks.
    folder.write("kestran/scripts/startup.txt", "LOOP_START\nEND_FRAME\n");
    run_result built = run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder.path());
    // An ASSERT here only returns from this helper, so the calling test still goes on after a
    // failed build.
    ASSERT_EQ(built.exit_code, 0) << built.output;
}
} // namespace

TEST(CommandLine, OptionsAreParsedAndLaterOnesWin)
{
    // -datdir appears twice and the later value two is kept. The unknown -bogus sets no error, and
    // the -rebuildtilemaps value keeps the case it was given.
    MAIN_options options = parse({"-debug", "-datdir", "one", "-bogus", "-datdir", "two", "-rebuildtilemaps", "KESTRAN",
                                  "-fmoddriver", "3", "-ticks", "12", "-headless", "-screenshot", "s.png",
                                  "-playdemo", "demos/a.dem", "-project", "beta", "-new", "fresh"});
    EXPECT_TRUE(options.error.empty());
    EXPECT_EQ(options.project_name, "beta");
    EXPECT_EQ(options.new_project, "fresh");
    EXPECT_TRUE(options.debug);
    EXPECT_EQ(options.datdir, "two");
    EXPECT_EQ(options.rebuild_tilemaps, "KESTRAN");
    EXPECT_EQ(options.sound_driver, 3);
    EXPECT_EQ(options.ticks, 12);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.screenshot, "s.png");
    EXPECT_EQ(options.play_demo, "demos/a.dem");
}

TEST(CommandLine, AnOptionValueIsNeverTakenForAnOption)
{
    // The word after -datdir is taken as its value even when it starts with '-', so -debug is not
    // read as an option.
    MAIN_options options = parse({"-datdir", "-debug"});
    EXPECT_EQ(options.datdir, "-debug");
    EXPECT_FALSE(options.debug);
}

TEST(CommandLine, MissingValuesAreReported)
{
    // Each option that takes a value, when given last, must report its own name. A -ticks value
    // that is not a number must set some error.
    for (const char *option : {"-rebuildscripts", "-rebuildtilesets", "-rebuildtilemaps", "-datdir", "-fmoddriver",
                               "-ticks", "-screenshot", "-playdemo"}) {
        EXPECT_EQ(parse({"-debug", option}).error, std::string("Missing argument after ") + option);
    }
    EXPECT_FALSE(parse({"-ticks", "ten"}).error.empty());
}

TEST(ProgramEntry, CommandLineErrorsGoToTheErrorStreamWithExitCodeOne)
{
    scratch_folder folder;
    folder.write("kestran.prj", "kestran\n");
    // Each case must exit with code 1 and print its message. A 256-character -datdir is too long,
    // and nowhere is a project that no .prj file names.
    struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"-headless", "-rebuildscripts"}, "Missing argument after -rebuildscripts"},
        {{"-headless", "-rebuildtilesets"}, "Missing argument after -rebuildtilesets"},
        {{"-rebuildtilemaps"}, "Missing argument after -rebuildtilemaps"},
        {{"-headless", "-datdir", std::string(256, 'd')}, "Data directory path is too long for -datdir"},
        {{"-headless", "-rebuildscripts", "nowhere"}, "Unknown project for -rebuildscripts."},
        {{"-headless", "-rebuildtilesets", "nowhere"}, "Unknown project for -rebuildtilesets."},
        {{"-headless", "-rebuildtilemaps", "nowhere"}, "Unknown project for -rebuildtilemaps."},
    };
    for (const auto &c : cases) {
        run_result result = run_kestran(c.arguments, folder.path());
        EXPECT_EQ(result.exit_code, 1) << c.message;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
}

TEST(ProgramEntry, RebuildNameMatchesWithoutRegardToCase)
{
    scratch_folder folder;
    folder.write("kestran.prj", "kestran\n");
    // The project file names kestran in lower case. Asking for KESTRAN must still find it and
    // succeed on a folder holding only a readme.
    folder.write("kestran/readme.txt", "");
    run_result result = run_kestran({"-headless", "-rebuildtilemaps", "KESTRAN"}, folder.path());
    EXPECT_EQ(result.exit_code, 0) << result.output;
}

TEST(ProgramEntry, DebugRunsWriteTheLogAndOthersDoNot)
{
    scratch_folder folder;
    write_running_project(folder);
    // Without -debug, no logfile.txt may appear in the working folder.
    run_result quiet = run_kestran({"-headless", "-ticks", "3"}, folder.path());
    EXPECT_EQ(quiet.exit_code, 0) << quiet.output;
    EXPECT_FALSE(folder.exists("logfile.txt"));
    run_result debug = run_kestran({"-headless", "-debug", "-ticks", "3"}, folder.path());
    EXPECT_EQ(debug.exit_code, 0) << debug.output;
    std::string log = folder.read("logfile.txt");
    // rfind with start 0 can only match at position 0, so this checks that the log begins with the
    // header.
    EXPECT_EQ(log.rfind("LOG FILE\n\nSTARTING UP\n\n", 0), 0u);
    EXPECT_NE(log.find("Linux timer watchdog enabled."), std::string::npos);
    EXPECT_NE(log.find("PERF frame="), std::string::npos);
    // The start-up benchmark reads when the first frame was drawn.
    EXPECT_NE(log.find("\nFirst frame drawn "), std::string::npos) << log;
    EXPECT_NE(log.find(" ms after start-up began (monotonic clock "), std::string::npos) << log;
}

TEST(ProgramEntry, HeadlessRunWritesTheLastFrameAsPng)
{
    scratch_folder folder;
    write_running_project(folder);
    run_result result = run_kestran({"-headless", "-ticks", "5", "-screenshot", "shot.png"}, folder.path());
    EXPECT_EQ(result.exit_code, 0) << result.output;
    std::string png = folder.read("shot.png");
    ASSERT_GT(png.size(), 8u);
    // A PNG file opens with an eight-byte signature whose bytes 1 to 3 are the letters PNG. The
    // size check makes sure those bytes exist.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(CrashHandler, CrashingProcessWritesCrashLogAndDiesByTheSignal)
{
    scratch_folder folder;
    // The crash runs in a forked child so the test process survives. _exit(0) is reached only if
    // the handler lets the child live, which then fails WIFSIGNALED.
    pid_t child = fork();
    if (child == 0) {
        MAIN_install_crash_handler();
        raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    // Signal 11 is SIGSEGV on Linux, and the note ends with an empty Where line.
    EXPECT_EQ(folder.read("crash.log"), "Signal: 11\nWhere: \n");
}

TEST(CrashHandler, OnlyTheFirstSignalWritesTheNote)
{
    scratch_folder folder;
    pid_t child = fork();
    if (child == 0) {
        MAIN_install_crash_handler();
        // SIGCHLD's default action is to be ignored, so the first call returns.
        MAIN_crash_signal_handler(SIGCHLD);
        // This SIGSEGV still kills the child, but the note keeps the SIGCHLD number written by the
        // first call.
        raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(folder.read("crash.log"), "Signal: " + std::to_string(SIGCHLD) + "\nWhere: \n");
}

TEST(ProgramEntry, ProjectNamesMustBeFoldersInsideTheWorkingDirectory)
{
    struct {
        const char *name;
        bool safe;
    } cases[] = {{"kestran", true},     {"games/kestran", true}, {"", false},       {"..", false},
                 {"../outside", false}, {"a/../../b", false},     {"/tmp/x", false}, {"\\\\server\\x", false},
                 {"C:stuff", false},    {"c:\\stuff", false},     {".", false}};
    for (const auto &c : cases) EXPECT_EQ(MAIN_is_safe_project_name(c.name), c.safe) << c.name;
}

TEST(ProgramEntry, AProjectFileNamingAFolderOutsideIsIgnoredAndNothingIsWrittenThere)
{
    scratch_folder folder;
    // The outside folder holds a project copied from the compile_error fixture, next to the
    // working folder work.
    copy_fixture("compile_error", folder.path() + "/outside");
    std::string work = folder.path() + "/work";
    write_file(work + "/SCRIPTLANGUAGE.TXT", read_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT"));
    // One project file climbs out with '..', and the other names the outside folder by its
    // absolute path.
    write_file(work + "/evil.prj", "../outside/kestran\n");
    write_file(work + "/absolute.prj", folder.path() + "/outside/kestran\n");
    // Both names must fail. Each bad .prj is reported, and the requested name then counts as
    // unknown.
    for (const std::string &name : {std::string("../outside/kestran"), folder.path() + "/outside/kestran"}) {
        run_result result = run_kestran({"-headless", "-rebuildscripts", name}, work);
        EXPECT_EQ(result.exit_code, 1) << result.output;
        EXPECT_NE(result.output.find("Project file 'evil.prj' names the project '../outside/kestran', which is not a "
                                     "folder inside the working directory"),
                  std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("Project file 'absolute.prj' names the project"), std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("Unknown project for -rebuildscripts"), std::string::npos) << result.output;
    }
    // None of the compiler's output files may appear in the outside project.
    for (const char *written : {"scriptfile.tsl", "global_parameter_list.txt", "gpl_list_size.txt", "datatable.dat"}) {
        EXPECT_FALSE(folder.exists(std::string("outside/kestran/") + written)) << written;
    }
}

TEST(ProgramEntry, AnUnknownRebuildProjectListsTheProjectsFound)
{
    scratch_folder folder;
    // With no .prj file the message says none names a project. With two, it lists the names they
    // give.
    run_result none = run_kestran({"-headless", "-rebuildscripts", "nowhere"}, folder.path());
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.output.find("Unknown project for -rebuildscripts. No '.prj' file in the working directory names a "
                               "project."),
              std::string::npos)
        << none.output;
    folder.write("kestran.prj", "kestran\n");
    folder.write("second.prj", "other_game\n");
    run_result two = run_kestran({"-headless", "-rebuildscripts", "nowhere"}, folder.path());
    EXPECT_EQ(two.exit_code, 1);
    EXPECT_NE(two.output.find("Unknown project for -rebuildscripts. The '.prj' files here name: 'kestran', "
                              "'other_game'."),
              std::string::npos)
        << two.output;
}
