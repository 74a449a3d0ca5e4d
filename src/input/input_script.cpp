/*
 * Plays a text file of commands into the platform layer's test seam, one step per tick.
 * INPUT_SCRIPT_load parses every line into the commands vector up front and switches the seam on.
 * INPUT_SCRIPT_step then runs that vector from next_command, pausing on waits and releasing tapped
 * keys and buttons at the start of the next step. Mouse buttons travel as negative key codes,
 * which set_input turns into bits of the seam's button mask.
 */
#include "input/input_script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "input/control.h"
#include "input/platform_input.h"
#include "storage/file_stuff.h"
#include "storage/message_sink.h"

namespace {
enum class op { mouse, down, up, tap, click, wheel, wait, screenshot, quit };

// A parsed line: a holds X, a key code, wheel steps or ticks depending on kind, b only the Y of
// mouse and click, text only the screenshot file name.
struct command {
    op kind;
    int a = 0, b = 0; // coordinates, key code (mouse buttons -1, -2, -3), counts
    std::string text;
};

constexpr int MOUSE_LEFT = -1, MOUSE_RIGHT = -2, MOUSE_MIDDLE = -3;
constexpr int MAX_SCRIPT_LINES = 1000000;
constexpr int MAX_WAIT = 100000000;
constexpr int MAX_COORDINATE = 100000, MAX_WHEEL = 1000;

std::vector<command> commands;
size_t next_command = 0;
int wait_left = 0;
bool active = false;
// The script's copy of the pointer and of the held mouse buttons (bit 1 left, 2 right, 4 middle);
// set_input refreshes the position from the seam before each button change.
int mouse_x = 0, mouse_y = 0, mouse_mask = 0;
std::vector<int> release_next_tick; // keys and mouse buttons of taps
std::string screenshot_request;

// Uppercases and drops spaces and underscores, so "Left Shift" and "left_shift" both become
// "LEFTSHIFT".
std::string squeezed_upper(const char *text)
{
    std::string out;
    for (const char *c = text; *c; c++) {
        if (*c != ' ' && *c != '_') out += (char)toupper((unsigned char)*c);
    }
    return out;
}

// Returns 0 when nothing matches and negative codes for mouse buttons. The short forms are tried
// first, so one wins over any control name that squeezes to the same text.
int key_from_name(const char *name)
{
    static const struct {
        const char *alias;
        int code;
    } aliases[] = {{"LMB", MOUSE_LEFT},
                   {"RMB", MOUSE_RIGHT},
                   {"MMB", MOUSE_MIDDLE},
                   {"ESC", CONTROL_KEY_ESCAPE},
                   {"LSHIFT", CONTROL_KEY_LEFT_SHIFT},
                   {"RSHIFT", CONTROL_KEY_RIGHT_SHIFT},
                   {"LCTRL", 105},
                   {"RCTRL", 106},
                   {"LEFT", 82},
                   {"RIGHT", 83},
                   {"UP", 84},
                   {"DOWN", 85},
                   {"DEL", CONTROL_KEY_DELETE}};
    std::string wanted = squeezed_upper(name);
    for (const auto &alias : aliases) {
        if (wanted == alias.alias) return alias.code;
    }
    // Code 0 is skipped because it means any key in the control layer and must stay the "unknown"
    // answer.
    for (int code = 1; code < CONTROL_KEYS; code++) {
        if (wanted == squeezed_upper(CONTROL_key_name(code))) return code;
    }
    return 0;
}

// Reads one decimal integer after any blanks and moves p past it. No digits, or a value beyond
// ±1,000,000,000, fails with p left just after the blanks. Text after the number is left for the
// caller.
bool read_int(const char *&p, int &out)
{
    while (*p == ' ' || *p == '\t') p++;
    char *end = nullptr;
    long v = strtol(p, &end, 10);
    if (end == p || v < -1000000000L || v > 1000000000L) return false;
    out = (int)v;
    p = end;
    return true;
}

std::string rest_of(const char *p)
{
    while (*p == ' ' || *p == '\t') p++;
    std::string s = p;
    while (!s.empty() && isspace((unsigned char)s.back())) s.pop_back();
    return s;
}

// Blank and comment lines set empty and succeed without filling out. The command word, at most 31
// characters, is matched without regard to case, so "Mouse 10 20" gives kind mouse with a 10 and b
// 20.
bool parse(const char *line, command &out, bool &empty, std::string *why)
{
    empty = false;
    const char *p = line;
    while (*p == ' ' || *p == '\t') p++;
    if (!*p || *p == '#' || *p == '\r' || *p == '\n') {
        empty = true;
        return true;
    }
    char word[32];
    int n = 0;
    while (*p && !isspace((unsigned char)*p) && n < 31) word[n++] = *p++;
    word[n] = '\0';
    auto fail = [&](const char *reason) {
        if (why) *why = reason;
        return false;
    };
    if (strcasecmp(word, "mouse") == 0 || strcasecmp(word, "click") == 0) {
        out.kind = strcasecmp(word, "mouse") == 0 ? op::mouse : op::click;
        // Both coordinates are checked after reading: "mouse 5" fails on the missing Y and "mouse
        // 200000 0" on the range.
        if (!read_int(p, out.a) || !read_int(p, out.b) || std::abs(out.a) > MAX_COORDINATE ||
            std::abs(out.b) > MAX_COORDINATE) {
            return fail("expected two numbers, X and Y, from -100000 to 100000");
        }
    } else if (strcasecmp(word, "down") == 0 || strcasecmp(word, "up") == 0 || strcasecmp(word, "tap") == 0) {
        out.kind = strcasecmp(word, "down") == 0 ? op::down : strcasecmp(word, "up") == 0 ? op::up : op::tap;
        // The rest of the line is the name, so names with spaces such as "Left Shift" work.
        std::string name = rest_of(p);
        out.a = key_from_name(name.c_str());
        if (name.empty() || out.a == 0) return fail("unknown key or mouse button name");
    } else if (strcasecmp(word, "wheel") == 0) {
        out.kind = op::wheel;
        if (!read_int(p, out.a) || std::abs(out.a) > MAX_WHEEL) return fail("expected wheel steps from -1000 to 1000");
    } else if (strcasecmp(word, "wait") == 0) {
        out.kind = op::wait;
        if (!read_int(p, out.a) || out.a < 0 || out.a > MAX_WAIT) return fail("expected a number of ticks");
    } else if (strcasecmp(word, "screenshot") == 0) {
        out.kind = op::screenshot;
        out.text = rest_of(p);
        if (out.text.empty()) return fail("expected a file name");
        // Pictures go inside the working directory, like every other file a run writes.
        if (!FILE_is_safe_relative_path(out.text.c_str())) return fail("the file name leaves the working directory");
    } else if (strcasecmp(word, "quit") == 0) {
        out.kind = op::quit;
    } else {
        return fail("unknown command");
    }
    return true;
}

void set_input(int code, bool down)
{
    if (code < 0) {
        // -1 maps to bit 1, -2 to bit 2, and any other negative code, here -3, to bit 4.
        int bit = code == MOUSE_LEFT ? 1 : code == MOUSE_RIGHT ? 2 : 4;
        mouse_mask = down ? (mouse_mask | bit) : (mouse_mask & ~bit);
        // The program may have moved the pointer meanwhile: a button keeps it there.
        PLATFORM_INPUT_test_mouse_position(&mouse_x, &mouse_y);
        PLATFORM_INPUT_test_set_mouse(mouse_x, mouse_y, mouse_mask);
    } else {
        PLATFORM_INPUT_test_set_key(code, down);
    }
}
} // namespace

bool INPUT_SCRIPT_check_line(const char *line, std::string *why)
{
    command c;
    bool empty;
    return parse(line, c, empty, why);
}

void INPUT_SCRIPT_reset()
{
    commands.clear();
    release_next_tick.clear();
    next_command = 0;
    wait_left = 0;
    active = false;
    mouse_x = mouse_y = mouse_mask = 0;
    screenshot_request.clear();
}

// Stops at the first bad line: a line cut by the buffer, a line past the limit or a parse failure.
// It prints one message with at most 80 characters of the line, empties the commands and returns
// false with the script inactive.
bool INPUT_SCRIPT_load(const char *file_name)
{
    INPUT_SCRIPT_reset();
    FILE *file = FILE_open_native(file_name, "r");
    if (!file) {
        OUTPUT_message_format("Could not open the input script '%s'.", file_name);
        return false;
    }
    char line[1024];
    bool cut = false;
    int number = 0;
    bool ok = true;
    while (FILE_read_bounded_line(file, line, sizeof line, &cut)) {
        number++;
        command c;
        bool empty = false;
        std::string why;
        if (cut || number > MAX_SCRIPT_LINES || !parse(line, c, empty, &why)) {
            OUTPUT_message_format("Input script '%s', line %d: %s: '%.80s'", file_name, number,
                                  cut ? "line too long" : number > MAX_SCRIPT_LINES ? "too many lines" : why.c_str(),
                                  line);
            ok = false;
            break;
        }
        if (!empty) commands.push_back(c);
    }
    fclose(file);
    if (!ok) {
        commands.clear();
        return false;
    }
    active = true;
    PLATFORM_INPUT_set_test_mode(true);
    PLATFORM_INPUT_test_set_mouse(0, 0, 0);
    return true;
}

bool INPUT_SCRIPT_active() { return active; }
bool INPUT_SCRIPT_finished() { return active && next_command >= commands.size() && wait_left <= 0; }

// Last step's taps are released first, so a tap is held for exactly one tick even when a wait
// follows. A "wait 3" run in tick T leaves 2, then 1, then 0, and the commands after it run in
// tick T+3. A "wait 0" pauses nothing.
void INPUT_SCRIPT_step()
{
    if (!active) return;
    for (int code : release_next_tick) set_input(code, false);
    release_next_tick.clear();
    if (wait_left > 0) {
        wait_left--;
        if (wait_left > 0) return;
    }
    while (next_command < commands.size()) {
        const command &c = commands[next_command++];
        switch (c.kind) {
        case op::mouse:
            mouse_x = c.a;
            mouse_y = c.b;
            PLATFORM_INPUT_test_set_mouse(mouse_x, mouse_y, mouse_mask);
            break;
        case op::click:
            // The seam's pointer is moved before the press, so set_input reads this position back
            // and the click lands at X Y.
            PLATFORM_INPUT_test_set_mouse(c.a, c.b, mouse_mask);
            set_input(MOUSE_LEFT, true);
            release_next_tick.push_back(MOUSE_LEFT);
            break;
        case op::down: set_input(c.a, true); break;
        case op::up: set_input(c.a, false); break;
        case op::tap:
            set_input(c.a, true);
            release_next_tick.push_back(c.a);
            break;
        case op::wheel: PLATFORM_INPUT_test_move_wheel(c.a); break;
        // A later screenshot command replaces a request that has not been taken yet.
        case op::screenshot: screenshot_request = c.text; break;
        case op::quit: PLATFORM_INPUT_test_request_quit(); break;
        case op::wait:
            if (c.a > 0) {
                wait_left = c.a;
                return;
            }
            break;
        }
    }
}

std::string INPUT_SCRIPT_take_screenshot_request()
{
    std::string request;
    request.swap(screenshot_request);
    return request;
}
