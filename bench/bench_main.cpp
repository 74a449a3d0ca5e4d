// The benchmark suite: every measurement of docs/performance.md in one run,
// printed as one table. Peer comparisons run both sides in this process (Lua
// 5.4 is linked in) or in the same run (LuaJIT with its JIT off, as a child
// process), and report a ratio, Kestran time / peer time.
//
// Times are CPU time of this thread (children: wall time), the best of a few
// rounds, so that other work on a shared machine disturbs them little.
// geometry_bench, starfield_bench and sprite_bench run as child processes
// (sprite_bench also under xvfb-run, in a real window) and add their rows.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "compiler/global_param_list.h"
#include "compiler/parser.h"
#include "geometry/math_stuff.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"

namespace fs = std::filesystem;

namespace {
constexpr int ENTITY_COUNT = 4095;
constexpr int TICK_BUDGET_MS = 16;
// Root of the source tree, fixed at build time; the game's word lists, entity_update.lua and the
// benchmark project's scripts are all copied or read from under it.
const std::string source_dir = KESTRAN_SOURCE_DIR;

// Counts only the CPU time of the calling thread, as seconds times 1000 plus nanoseconds / 1e6, so
// time spent waiting or in child processes is not included; child runs use wall_ms instead.
double thread_ms()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Monotonic wall time in milliseconds; startup_benchmark compares it with the first-frame time the
// game writes to its log, which is read from the same clock.
double wall_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The best of rounds runs of work (each run gets its own untimed preparation).
double best_of(int rounds, const std::function<void()> &prepare, const std::function<void()> &work)
{
    // Starts far above any real time so the first round always replaces it; with zero rounds the
    // result stays 1e300.
    double best = 1e300;
    for (int r = 0; r < rounds; r++) {
        // Preparation runs outside the timed span, so set-up such as creating entities or a Lua
        // setup call never counts toward the result.
        prepare();
        double started = thread_ms();
        work();
        best = std::min(best, thread_ms() - started);
    }
    return best;
}

// Ends the whole run with exit status 1, so no table is printed and the scratch folders are left
// behind.
[[noreturn]] void fail(const std::string &why)
{
    fprintf(stderr, "kestran_bench: %s\n", why.c_str());
    exit(1);
}

void copy_into(const fs::path &from, const fs::path &to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// A scratch project: the sample game's language and word lists, and scripts.
fs::path make_project(const std::string &name, const std::vector<std::pair<std::string, std::string>> &scripts)
{
    // The process id in the folder name keeps two concurrent runs apart; remove_all clears any
    // folder left from an earlier run with the same id and name.
    fs::path root = fs::temp_directory_path() / ("kestran-bench-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(root);
    fs::create_directories(root / "kestran" / "scripts");
    copy_into(source_dir + "/game/SCRIPTLANGUAGE.TXT", root / "SCRIPTLANGUAGE.TXT");
    for (const auto &entry : fs::directory_iterator(source_dir + "/game/kestran")) {
        // Only regular files whose extension is exactly ".TXT" are copied, and they go flat into
        // the kestran folder; the comparison is case-sensitive, so ".txt" files are skipped.
        if (entry.is_regular_file() && entry.path().extension() == ".TXT") {
            copy_into(entry.path(), root / "kestran" / entry.path().filename());
        }
    }
    for (const auto &script : scripts) {
        // Each script becomes kestran/scripts/<name>.txt; the temporary stream closes at the end
        // of the statement, so the text is on disk before any parse.
        std::ofstream(root / "kestran" / "scripts" / (script.first + ".txt")) << script.second;
    }
    std::ofstream(root / "kestran.prj") << "kestran\n";
    return root;
}

// ------------------------------------------------------------ the results

struct row {
    // Each field is one column of the printed table, in header order (Benchmark, Kestran, Peer,
    // Peer time, Ratio, Target, Met); an empty string leaves that cell blank.
    std::string what;
    std::string kestran;
    std::string peer;
    std::string peer_time;
    std::string ratio;
    std::string target;
    std::string met;
};
// Every benchmark appends here and print_table prints the rows in the order they were appended.
std::vector<row> rows;

std::string format(const char *pattern, double value)
{
    char text[64];
    // snprintf cuts the text to 63 characters plus the terminator, which is ample for a single
    // formatted number and its unit.
    snprintf(text, sizeof text, pattern, value);
    return text;
}

// ------------------------------------------------- per-entity logic vs Lua

struct start_values {
    int32_t x, y, vx, vy, gravity, anim_rate, frame, fire_timer, fire_rate, heat;
};

// The same starting values as entity_update.lua's start_values(i).
start_values starting(int i)
{
    // The products are taken in 64 bits before the modulo so that i * 104729 cannot overflow 32
    // bits. For i = 10: x 79190, y 87290, vx -970, vy -90, gravity 3, anim_rate 6, frame 2,
    // fire_timer 11, fire_rate 30, heat 3.
    return {(int32_t)(((int64_t)i * 7919) % 640000), (int32_t)(((int64_t)i * 104729) % 480000), (i % 41) * 97 - 1940,
            (i % 23) * 61 - 700, 3 + i % 5, 2 + i % 6, i % 8, 1 + i % 30, 20 + i % 17, i % 7};
}

// Entity variable slots counting up from 150: PX is 150, GRAVITY 154, TICKS 155, V156 to V161 are
// 156 to 161, BOUNCES 162. set_up_entity and engine_checksum address the slots by these names.
enum : int { PX = 150, PY, VX, VY, GRAVITY, TICKS, V156, V157, V158, V159, V160, V161, BOUNCES };

struct variant {
    const char *name;   // as entity_update.lua names it
    const char *script; // the script's name
    // Selects which slots set_up_entity fills and which ones engine_checksum reads, so it must
    // agree with the script named beside it.
    bool rich;
};
// Each entry is measured once in per_entity_benchmarks; the script name is looked up in the
// SCRIPTS word list, and the other name goes to the Lua setup call and to the LuaJIT command line.
const variant variants[] = {{"plain", "UPDATE", false}, {"rich", "UPDATE_RICH", true}};

void set_up_entity(int e, int i, int script, bool rich)
{
    int32_t *v = entity[e];
    start_values s = starting(i);
    v[ev::alive] = ALIVE_RUNNING;
    v[ev::script] = script;
    // The entity starts running at its script's entry point taken from scr_lookup.
    v[ev::resume_line] = scr_lookup[script];
    v[PX] = s.x;
    v[PY] = s.y;
    v[VX] = s.vx;
    v[VY] = s.vy;
    v[GRAVITY] = s.gravity;
    // The rich variant keeps only heat, in V158; the plain variant uses V157 to V160 for animation
    // and firing. engine_checksum mirrors this split, substituting starting values for the slots a
    // variant does not keep.
    if (rich) {
        v[V158] = s.heat; // HEAT
    } else {
        v[V157] = s.anim_rate;
        v[V158] = s.frame;
        v[V159] = s.fire_timer;
        v[V160] = s.fire_rate;
    }
}

void set_up_entities(int script, bool rich)
{
    // Resets the entity state on every call, so each timed round starts from identical values.
    SCRIPTING_setup_everything();
    for (int i = 0; i < ENTITY_COUNT; i++) {
        // Slots are appended in order of i, so the i-th entity on the processing list is the one
        // built from starting(i); engine_checksum relies on that order.
        int e = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(e);
        set_up_entity(e, i, script, rich);
    }
    // The checksum adds 37 times this flag, so it must start at zero on both sides.
    SCRIPTING_set_flag_by_name("OVERHEATS", 0);
}

// Sums the interpreter's returned counts over every tick of every round, warm-up ticks included;
// it is reset before each variant.
int64_t lines_run = 0;

void run_scripts(int ticks)
{
    for (int t = 0; t < ticks; t++) {
        // Walks the processing list through list_next until -1 and interprets each entity's script
        // once per tick.
        for (int e = first_processed_entity_in_list; e != -1; e = entity[e][ev::list_next]) {
            lines_run += SCRIPTING_interpret_script(e, -1);
        }
    }
}

// Gives a result in [0, m) even for negative a, which C++ % does not; for example floor_mod(-5, 3)
// is (-2 + 3) % 3 = 1.
int64_t floor_mod(int64_t a, int64_t m) { return ((a % m) + m) % m; }

// The same sum as entity_update.lua's checksum().
int64_t engine_checksum(bool rich)
{
    int64_t sum = 0;
    int i = 0;
    for (int e = first_processed_entity_in_list; e != -1; e = entity[e][ev::list_next], i++) {
        const int32_t *v = entity[e];
        // Rich scripts keep no frame and plain scripts keep no heat, so those terms fall back to
        // the starting values, and shots and total count as 0 where unused.
        int64_t frame = rich ? starting(i).frame : v[V158];
        int64_t shots = rich ? 0 : v[V161];
        int64_t heat = rich ? v[V158] : starting(i).heat;
        int64_t total = rich ? v[V156] : 0;
        int64_t value = (int64_t)v[PX] + 3 * (int64_t)v[PY] + 5 * (int64_t)v[VX] + 7 * (int64_t)v[VY] +
                        11 * (int64_t)v[TICKS] + 13 * frame + 17 * shots + 19 * (int64_t)v[BOUNCES] + 23 * heat +
                        29 * total;
        // sum always stays below 2147483647, so sum * 31 plus a term below 1000003 fits easily in
        // 64 bits.
        sum = (sum * 31 + floor_mod(value, 1000003)) % 2147483647;
    }
    int overheats = GPL_find_word_value("FLAG", "OVERHEATS");
    // A flag word that is missing or out of range counts as 0 instead of indexing flag_array.
    int64_t flag = overheats >= 0 && overheats < flag_count ? flag_array[overheats] : 0;
    return (sum + 37 * flag) % 2147483647;
}

struct lua_side {
    lua_State *L = nullptr;
    explicit lua_side(const std::string &file)
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        // Runs the file's top level once, so its functions exist as globals; a load or run error
        // ends the whole benchmark with Lua's message.
        if (luaL_dofile(L, file.c_str()) != LUA_OK) fail(std::string("Lua: ") + lua_tostring(L, -1));
    }
    ~lua_side() { lua_close(L); }
    // Pushes all strings before all numbers, so the Lua function receives its string arguments
    // first; one result is left on the stack, which the caller must pop or read with
    // integer_result.
    void call(const char *function, const std::vector<std::string> &strings, const std::vector<lua_Integer> &numbers)
    {
        lua_getglobal(L, function);
        for (const std::string &s : strings) lua_pushstring(L, s.c_str());
        for (lua_Integer n : numbers) lua_pushinteger(L, n);
        if (lua_pcall(L, (int)(strings.size() + numbers.size()), 1, 0) != LUA_OK) {
            fail(std::string("Lua: ") + lua_tostring(L, -1));
        }
    }
    int64_t integer_result()
    {
        // lua_tointeger yields 0 when the value cannot be read as an integer, so a missing result
        // shows up as a checksum mismatch.
        int64_t value = (int64_t)lua_tointeger(L, -1);
        lua_pop(L, 1);
        return value;
    }
};

// "best_ms_per_tick checksum" from a child Lua, or false when it cannot run.
bool run_child_lua(const std::string &command, double &ms, int64_t &checksum)
{
    // The command goes through the shell, so luajit is found on PATH and its error output is
    // discarded; if it is missing, the exit status is non-zero and this returns false.
    FILE *child = popen((command + " 2>/dev/null").c_str(), "r");
    if (!child) return false;
    char line[256] = "";
    bool got = fgets(line, sizeof line, child) != nullptr;
    int status = pclose(child);
    if (!got || status != 0) return false;
    // The first output line must hold two numbers, for example "0.812 123456": the child's best
    // milliseconds per tick and its checksum.
    return sscanf(line, "%lf %" SCNd64, &ms, &checksum) == 2;
}

void per_entity_benchmarks()
{
    const int ticks = 100, rounds = 5;
    std::string lua_file = source_dir + "/bench/entity_update.lua";
    for (const variant &v : variants) {
        int script = GPL_find_word_value("SCRIPTS", v.script);
        if (script < 0 || script >= script_count) fail(std::string("no script ") + v.script);
        lines_run = 0;
        // Each round builds the entities and runs 5 untimed warm-up ticks, then times 100 ticks.
        double engine = best_of(
            rounds,
            [&] {
                set_up_entities(script, v.rich);
                run_scripts(5);
            },
            [&] { run_scripts(ticks); });
        int64_t engine_sum = engine_checksum(v.rich);
        // lines_run covers every round including warm-up, 5 * 105 = 525 ticks; for example
        // 2,100,000 lines gives 4000 lines per tick.
        double lines_per_tick = (double)lines_run / (rounds * (ticks + 5));

        // A fresh Lua state per variant, closed by the destructor when the loop iteration ends.
        lua_side lua(lua_file);
        double lua_ms = best_of(
            rounds,
            [&] {
                lua.call("setup", {v.name}, {ENTITY_COUNT});
                // Each call leaves one result on the stack; popping it keeps the stack from
                // growing over the rounds.
                lua_pop(lua.L, 1);
                lua.call("run", {}, {5});
                lua_pop(lua.L, 1);
            },
            [&] {
                lua.call("run", {}, {ticks});
                lua_pop(lua.L, 1);
            });
        lua.call("checksum", {}, {});
        int64_t lua_sum = lua.integer_result();

        std::string what = std::string("per-entity update, ") + (v.rich ? "FOR/GOSUB/flags" : "plain") + ", 4095";
        double kestran_tick = engine / ticks, lua_tick = lua_ms / ticks;
        row r{what, format("%.3f ms/tick", kestran_tick), "Lua 5.4 tables", format("%.3f ms", lua_tick), "", "<= 0.50",
              ""};
        // Different checksums mean the two sides did not compute the same updates, so the row
        // shows both sums in place of a ratio.
        if (engine_sum != lua_sum) {
            r.ratio = "MISMATCH";
            r.met = "checksums " + std::to_string(engine_sum) + " / " + std::to_string(lua_sum);
        } else {
            r.ratio = format("%.2f", kestran_tick / lua_tick);
            r.met = kestran_tick / lua_tick <= 0.5 ? "yes" : "no";
        }
        rows.push_back(r);

        double jit_ms = 0;
        int64_t jit_sum = 0;
        // The child gets the same variant, entity count, ticks and rounds, and reports a time
        // already per tick, so it is compared directly with kestran_tick.
        std::string command = "luajit -joff " + lua_file + " " + v.name + " " + std::to_string(ENTITY_COUNT) + " " +
                              std::to_string(ticks) + " " + std::to_string(rounds);
        if (run_child_lua(command, jit_ms, jit_sum)) {
            row j{"", "", "LuaJIT -joff", format("%.3f ms", jit_ms), "", "< 1", ""};
            if (jit_sum != engine_sum) {
                j.ratio = "MISMATCH";
                j.met = "checksums " + std::to_string(engine_sum) + " / " + std::to_string(jit_sum);
            } else {
                j.ratio = format("%.2f", kestran_tick / jit_ms);
                j.met = kestran_tick / jit_ms < 1 ? "yes" : "no";
            }
            rows.push_back(j);
        } else {
            rows.push_back({"", "", "LuaJIT -joff", "not run", "", "", "(luajit not found)"});
        }
        if (!v.rich) {
            // lines_per_tick * ticks / engine is lines per millisecond, and dividing by 1000 gives
            // millions per second; 4000 lines per tick over 100 ticks in 20 ms gives 20000 lines
            // per ms, shown as 20.0 M/s.
            rows.push_back({"interpreter, script lines per second", format("%.1f M/s", lines_per_tick * ticks / engine / 1000.0),
                            "", "", "", "", ""});
        }
    }
}

// ---------------------------------------------------- the full tick

void full_tick_benchmark()
{
    const int ticks = 100, rounds = 5;
    int script = GPL_find_word_value("SCRIPTS", "UPDATE");
    auto prepare = [&] {
        SCRIPTING_setup_everything();
        SCRIPTING_create_windows(1);
        // One 640 x 480 window, activated before any entity refers to it through ev::window = 0.
        SCRIPTING_set_up_window(0, 0, 0, 640, 480, 64, 8, 4);
        SCRIPTING_activate_window(0);
        for (int i = 0; i < ENTITY_COUNT; i++) {
            int e = SCRIPTING_take_free_slot();
            SCRIPTING_append_to_processing_list(e);
            set_up_entity(e, i, script, false);
            int32_t *v = entity[e];
            v[ev::window] = 0;
            v[ev::draw_order] = i % 8;
            v[ev::draw_mode] = 1;
            // Spreads entities over the window with draw orders 0 to 7 and velocities -1 to 1
            // across and -2 to 2 down.
            v[ev::x] = v[ev::fine_x] = (i * 37) % 600;
            v[ev::y] = v[ev::fine_y] = (i * 53) % 480;
            v[ev::velocity_x] = (i % 3) - 1;
            v[ev::velocity_y] = (i % 5) - 2;
        }
        // One untimed tick at the end of preparation, so the timed ticks start from an entity set
        // that has already been processed once.
        SCRIPTING_process_entities();
    };
    // Dividing the best total of 100 ticks gives the time per tick; for example 0.4 ms is shown as
    // 2.5% of the 16 ms budget.
    double ms = best_of(rounds, prepare, [&] {
                    for (int t = 0; t < ticks; t++) SCRIPTING_process_entities();
                }) /
                ticks;
    rows.push_back({"full tick, 4095 live entities", format("%.3f ms/tick", ms), "16 ms budget",
                    format("%.1f%% used", 100.0 * ms / TICK_BUDGET_MS), "", "< 1 ms", ms < 1 ? "yes" : "no"});
}

// ---------------------------------------------------- the compiler

// A generated script of lines LET, IF, LET, END_IF, and the same in Lua.
void generated_sources(int lines, std::string &script, std::string &lua)
{
    // A and B stand for entity slots 150 and 151; LOOP_START and END_FRAME frame the generated
    // body.
    script = "#DEFINE A VAR_150\n#DEFINE B VAR_151\nLOOP_START\n";
    lua = "local e = {a = 0, b = 0}\n";
    char text[160];
    // Each pass adds four lines. With 100000 lines, i runs from 0 to 99992, giving 24999 groups,
    // 99996 lines, plus the 4 framing lines, exactly 100000 in total; the Lua side gets the same
    // 99996 lines plus its local.
    for (int i = 0; i + 4 < lines; i += 4) {
        snprintf(text, sizeof text, "LET A = A + %d\nIF A > %d THEN\n    LET B = B - 1\nEND_IF\n", i % 7 + 1, i);
        script += text;
        snprintf(text, sizeof text, "e.a = e.a + %d\nif e.a > %d then\n    e.b = e.b - 1\nend\n", i % 7 + 1, i);
        lua += text;
    }
    script += "END_FRAME\n";
}

void compiler_benchmarks()
{
    const int lines = 100000, rounds = 3;
    std::string script, lua_source;
    generated_sources(lines, script, lua_source);
    fs::path root = make_project("compile", {{"startup", script}});
    // The parser is given a path relative to the current folder, so the scratch project must
    // become the current folder first.
    fs::current_path(root);
    bool compiled = true;
    // compiled stays false once any of the three parses fails, and the row then reports COMPILE
    // FAILED.
    double kestran = best_of(rounds, [] {}, [&] { compiled = compiled && PARSER_parse("SCRIPTLANGUAGE.TXT"); });
    lua_State *L = luaL_newstate();
    double lua = best_of(rounds, [] {}, [&] {
        // luaL_loadbuffer only compiles the chunk without running it; the compiled function is
        // popped each round.
        if (luaL_loadbuffer(L, lua_source.data(), lua_source.size(), "generated") != LUA_OK) fail("Lua cannot load");
        lua_pop(L, 1);
    });
    lua_close(L);
    row r{"compile 100,000 generated lines", format("%.1f ms", kestran), "luaL_loadbuffer (5.4)", format("%.1f ms", lua),
          format("%.2f", kestran / lua), "<= 1", kestran <= lua ? "yes" : "no"};
    if (!compiled) r.met = "COMPILE FAILED";
    rows.push_back(r);

    std::string nested;
    // 100000 IFs opened before any END_IF; the row counts as met only when the parse fails and
    // does so in under a second.
    for (int i = 0; i < lines; i++) nested += "IF VAR_150 == 1 THEN\n";
    for (int i = 0; i < lines; i++) nested += "END_IF\n";
    root = make_project("nested", {{"startup", nested}});
    fs::current_path(root);
    bool refused = false;
    // The refusal's message would land in the middle of the table's output.
    fflush(stderr);
    // stderr is pointed at /dev/null for the parse and restored afterwards from the saved copy;
    // the flushes make sure nothing buffered earlier or during the parse lands on the wrong side
    // of the switch.
    int saved_stderr = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    double nested_ms = best_of(1, [] {}, [&] { refused = !PARSER_parse("SCRIPTLANGUAGE.TXT"); });
    fflush(stderr);
    if (saved_stderr >= 0) dup2(saved_stderr, 2);
    if (saved_stderr >= 0) close(saved_stderr);
    if (null >= 0) close(null);
    rows.push_back({"compile 100,000 nested blocks (an error)", format("%.1f ms", nested_ms), "", "", "", "< 1000 ms",
                    refused && nested_ms < 1000 ? "yes" : "no"});
}

// ---------------------------------------------------- start-up

double run_child(const std::vector<std::string> &arguments, const fs::path &folder, int &status,
                 double *started_at = nullptr)
{
    // The start time is taken before fork, so the result includes fork and exec as well as the
    // child's whole run.
    double started = wall_ms();
    if (started_at) *started_at = started;
    pid_t pid = fork();
    if (pid == 0) {
        // In the child: change to the folder, send output to /dev/null, force SDL's dummy drivers
        // and exec the game; exit status 127 tells the parent that chdir or exec failed.
        if (chdir(folder.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char *> argv;
        std::string binary = KESTRAN_BINARY;
        argv.push_back(binary.data());
        // execv needs modifiable char pointers, so the arguments are copied into strings the child
        // owns.
        std::vector<std::string> copies = arguments;
        for (std::string &argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The exit status comes back through status; callers check WIFEXITED and WEXITSTATUS.
    waitpid(pid, &status, 0);
    return wall_ms() - started;
}

void startup_benchmark()
{
    fs::path root = fs::temp_directory_path() / ("kestran-bench-" + std::to_string(getpid()) + "-startup");
    fs::remove_all(root);
    fs::copy(source_dir + "/game", root, fs::copy_options::recursive);
    // The game's generated images and sounds, which its scripts name.
    fs::copy(KESTRAN_GENERATED_GAME, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    int status = 0;
    // Compiles the game's scripts once, so the timed runs below start from compiled data; a
    // failure ends the benchmark.
    run_child({"-headless", "-rebuildscripts", "kestran"}, root, status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the sample game does not compile");
    // The debug log gives the moment the first frame (the first tick's) was
    // drawn on the monotonic clock, which this process reads too.
    double best = 1e300, best_exit = 1e300;
    for (int r = 0; r < 5; r++) {
        double started = 0;
        // started is the parent's monotonic time just before fork, so it can be compared with the
        // time in the log.
        double ms = run_child({"-headless", "-dat", "-debug", "-ticks", "1"}, root, status, &started);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the sample game does not start from compiled data");
        best_exit = std::min(best_exit, ms);
        std::ifstream log(root / "logfile.txt");
        std::string line;
        double first_frame = -1;
        const char marker[] = "(monotonic clock ";
        while (std::getline(log, line)) {
            size_t at = line.find(marker);
            // Only a line that begins with "First frame drawn" and contains the marker counts;
            // atof reads the number right after the marker, and if there are several such lines
            // the last one wins.
            if (line.rfind("First frame drawn", 0) == 0 && at != std::string::npos)
                first_frame = atof(line.c_str() + at + sizeof marker - 1);
        }
        if (first_frame < 0) fail("the sample game's log does not say when its first frame was drawn");
        // Both values are CLOCK_MONOTONIC milliseconds, so their difference runs from just before
        // fork to the first frame.
        best = std::min(best, first_frame - started);
    }
    rows.push_back({"start-up of the sample game (process start to first tick drawn)", format("%.1f ms", best), "",
                    "", "", "< 100 ms", best < 100 ? "yes" : "no"});
    rows.push_back({"start-up and close-down (process start to exit after tick 1)", format("%.1f ms", best_exit), "",
                    "", "", "", ""});
    // This folder is removed here because main's cleanup list does not name it.
    fs::remove_all(root);
}

// ------------------------------------------- the other benchmark programs

// Runs a benchmark program and gives what it printed. env lists variables to
// set (a null value unsets one); false when it could not run or failed.
bool capture_child(const std::vector<std::string> &arguments,
                   const std::vector<std::pair<std::string, const char *>> &env, std::string &out)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        // The child's stdout goes into the pipe and its stderr to /dev/null; the environment
        // changes affect only the child.
        dup2(pipe_ends[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        for (const auto &[name, value] : env) {
            if (value) setenv(name.c_str(), value, 1);
            else unsetenv(name.c_str());
        }
        std::vector<std::string> copies = arguments;
        std::vector<char *> argv;
        for (std::string &argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // execvp searches PATH, so argv[0] may be a bare name such as xvfb-run.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end first; otherwise read would never see end of file when the
    // child exits.
    close(pipe_ends[1]);
    if (pid < 0) {
        close(pipe_ends[0]);
        return false;
    }
    char buffer[4096];
    ssize_t got;
    // Keeps reading while data arrives or a read is interrupted, and stops at end of file or any
    // other error.
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) out.append(buffer, (size_t)got);
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Success requires a normal exit with status 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        // Empty text gives one empty part, and a trailing separator gives a trailing empty part:
        // split("a\tb\t", '\t') is {"a", "b", ""}.
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The "ROW" lines a benchmark program printed (tab-separated cells) become rows; false when there were none.
bool take_rows(const std::string &out)
{
    bool any = false;
    for (const std::string &line : split(out, '\n')) {
        std::vector<std::string> cells = split(line, '\t');
        // A row needs exactly 8 cells, the ROW tag plus seven columns; "ROW\tUndo of that fill\t12
        // ms\t\t\t\t< 1000 ms\tyes" splits into 8.
        if (cells.size() != 8 || cells[0] != "ROW") continue;
        rows.push_back({cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], cells[7]});
        any = true;
    }
    return any;
}

const std::vector<std::pair<std::string, const char *>> headless_env = {{"SDL_VIDEODRIVER", "dummy"},
                                                                         {"SDL_AUDIODRIVER", "dummy"}};

void geometry_benchmarks()
{
    std::string out;
    // In Google Benchmark's CSV output a row is name, iterations, real time, CPU time, time unit
    // and so on; the quoted name starts with "BM_".
    if (!capture_child({GEOMETRY_BENCH_BINARY, "--benchmark_format=csv", "--benchmark_min_time=0.3"}, {}, out)) {
        rows.push_back({"geometry_bench", "FAILED", "", "", "", "", ""});
        return;
    }
    for (const std::string &line : split(out, '\n')) {
        if (line.rfind("\"BM_", 0) != 0) continue;
        std::vector<std::string> cells = split(line, ',');
        if (cells.size() < 5) continue;
        // Strips the quotes around the name; cells[3] is CPU time and cells[4] its unit.
        std::string name = cells[0].substr(1, cells[0].size() - 2);
        double time = atof(cells[3].c_str());
        const std::string &unit = cells[4];
        // Converts to nanoseconds so one scale chooses the display unit; 2.5 us becomes 2500 ns
        // and is shown again as "2.5 us".
        double ns = unit == "ms" ? time * 1e6 : unit == "us" ? time * 1e3 : time;
        std::string what = name;
        if (name.rfind("BM_CollisionPhase/", 0) == 0) {
            what = "collision phase, " + name.substr(strlen("BM_CollisionPhase/")) + " circles";
        } else if (name == "BM_PathFollowerQuery") {
            what = "path follower position query";
        }
        std::string shown = ns >= 1e6 ? format("%.2f ms", ns / 1e6) : ns >= 1e3 ? format("%.1f us", ns / 1e3)
                                                                                : format("%.1f ns", ns);
        rows.push_back({what, shown, "", "", "", "", ""});
    }
}

void starfield_benchmarks()
{
    std::string out;
    // A run counts as failed when the child fails or prints no ROW lines.
    if (!capture_child({STARFIELD_BENCH_BINARY, "--rows"}, headless_env, out) || !take_rows(out)) {
        rows.push_back({"starfield_bench (headless)", "FAILED", "", "", "", "", ""});
    }
}

void sprite_benchmarks()
{
    std::string out;
    if (!capture_child({SPRITE_BENCH_BINARY, "--rows"}, headless_env, out) || !take_rows(out)) {
        rows.push_back({"sprite_bench (headless)", "FAILED", "", "", "", "", ""});
    }
    // A real window: SDL's default video driver on a virtual X display.
    out.clear();
    // xvfb-run -a picks a free display number and -s passes the screen size to the server;
    // SDL_VIDEODRIVER is removed so SDL uses its default driver inside that display.
    bool ran = capture_child({"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", SPRITE_BENCH_BINARY, "--rows"},
                             {{"SDL_VIDEODRIVER", nullptr}, {"SDL_AUDIODRIVER", "dummy"}}, out);
    if (!ran || !take_rows(out)) {
        rows.push_back({"sprites per 16 ms frame, real window (Xvfb)", "not measured (no xvfb-run or no display)", "",
                        "", "", ">= 10,000", ""});
    }
}

void editor_benchmarks()
{
    std::string out;
    if (!capture_child({EDITOR_BENCH_BINARY, "--rows"}, headless_env, out) || !take_rows(out)) {
        rows.push_back({"editor_bench (headless)", "FAILED", "", "", "", "", ""});
    }
}

void print_table()
{
    const char *headers[] = {"Benchmark", "Kestran", "Peer", "Peer time", "Ratio", "Target", "Met"};
    size_t widths[7];
    for (int c = 0; c < 7; c++) widths[c] = strlen(headers[c]);
    // Maps a column index to the row's field in header order.
    auto cell = [](const row &r, int c) -> const std::string & {
        const std::string *cells[] = {&r.what, &r.kestran, &r.peer, &r.peer_time, &r.ratio, &r.target, &r.met};
        return *cells[c];
    };
    for (const row &r : rows) {
        // Each column is as wide as its widest cell or its header.
        for (int c = 0; c < 7; c++) widths[c] = std::max(widths[c], cell(r, c).size());
    }
    // Prints one pipe-separated line, padding each cell to its column width; the header, a row of
    // dashes and then each row use it.
    auto line = [&](const std::function<std::string(int)> &text) {
        std::string out = "|";
        for (int c = 0; c < 7; c++) {
            std::string t = text(c);
            out += " " + t + std::string(widths[c] - t.size(), ' ') + " |";
        }
        printf("%s\n", out.c_str());
    };
    line([&](int c) { return std::string(headers[c]); });
    line([&](int c) { return std::string(widths[c], '-'); });
    for (const row &r : rows) line([&](int c) { return cell(r, c); });
}
} // namespace

// With arguments, only the named parts run (entities, tick, compile,
// startup, geometry, starfield, sprites), for profiling one of them.
int main(int argc, char **argv)
{
    auto wanted = [&](const char *part) {
        // With no arguments every part runs; otherwise a part runs only when some argument matches
        // its name exactly.
        if (argc < 2) return true;
        for (int i = 1; i < argc; i++) {
            if (strcmp(argv[i], part) == 0) return true;
        }
        return false;
    };
    // Remembered so main can return to it before removing the scratch folders.
    fs::path start = fs::current_path();
    fs::path root = make_project("entities", {});
    for (const char *script : {"startup", "update", "update_rich"}) {
        copy_into(source_dir + "/bench/project/scripts/" + script + ".txt",
                  root / "kestran" / "scripts" / (std::string(script) + ".txt"));
    }
    copy_into(source_dir + "/bench/project/FLAG.TXT", root / "kestran" / "FLAG.TXT");
    fs::current_path(root);
    // The benchmark scripts are compiled in the scratch project, and the global parameter list and
    // compiled scripts are loaded before any benchmark runs; the SCRIPTS and FLAG lookups depend
    // on them.
    if (!PARSER_parse("SCRIPTLANGUAGE.TXT")) fail("the benchmark scripts do not compile; see " + (root / "DIAGNOSIS.TXT").string());
    GPL_load_global_parameter_list();
    // Reads scriptfile.tsl from the current folder after the parse; an empty script table also
    // ends the run.
    if (SCRIPTING_load_script("scriptfile.tsl") != 0 || script_count == 0) fail("the compiled scripts do not load");
    MATH_setup_trig_tables(MATH_DEFAULT_ARCANGLE_SCALAR, MATH_DEFAULT_ANGLE_SCALAR);
    SCRIPTING_setup_data_stores();

    if (wanted("entities")) per_entity_benchmarks();
    if (wanted("tick")) full_tick_benchmark();
    if (wanted("compile")) compiler_benchmarks();
    if (wanted("startup")) startup_benchmark();
    if (wanted("geometry")) geometry_benchmarks();
    if (wanted("starfield")) starfield_benchmarks();
    if (wanted("sprites")) sprite_benchmarks();
    if (wanted("editor")) editor_benchmarks();

    // Back to the starting folder before the scratch projects are deleted.
    fs::current_path(start);
    for (const char *name : {"entities", "compile", "nested"}) {
        fs::remove_all(fs::temp_directory_path() / ("kestran-bench-" + std::to_string(getpid()) + "-" + name));
    }
    // The table comes out only at the end, after every chosen part has added its rows.
    print_table();
    return 0;
}
