/*
 * Creates a new project on disk, after refusing any name that is not a plain folder name or that
 * matches, ignoring case, an entry already in the working directory. It writes the text files
 * (settings, key bindings, word lists, three scripts and a read-me), then two PNG sprites drawn in
 * memory: the built-in font sheet and a ball. The NAME.prj file is written after everything else.
 * Each failing write is reported, later writes are skipped and 1 is returned. Success prints how
 * to compile and run the project.
 */
#include "shell/new_project.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "presentation/builtin_font.h"
#include "presentation/output.h"
#include "presentation/platform_renderer.h"
#include "storage/file_stuff.h"
#include "storage/message_sink.h"

namespace {
// The longest name accepted; the -new error message prints this value as well, so the two cannot
// disagree.
constexpr size_t NEW_PROJECT_NAME_LIMIT = 64;

// The sprite list is the sprites folder in name order: "ball..." comes
// before "font...", which is what CONSTANT.TXT below counts on.
const char *const BALL_IMAGE = "sprites/ball[set][16][16][8][8].png";
const char *const FONT_IMAGE = "sprites/font[set][6][8][0][0].png";

// The 320 by 240 screen here is what CONSTANT.TXT repeats as SCREEN_WIDTH and SCREEN_HEIGHT.
// SYSTEM_FONT names FONT_IMAGE in capitals, without its folder or ".png".
const char *const PROJECT_SETTINGS = "#NATIVE_SCREEN_WIDTH = 320\n"
                                     "#NATIVE_SCREEN_HEIGHT = 240\n"
                                     "#NATIVE_SCREEN_MULTIPLIER = 2\n"
                                     "#LOADING_BAR_WIDTH = 0\n"
                                     "#SYSTEM_FONT = FONT[SET][6][8][0][0]\n"
                                     "#END OF FILE\n";

const char *const CONFIG =
    "// The player's settings. Each binding gives a player, a button (a word\n"
    "// of CONTROL_CONSTANTS.TXT), the device and the key or button on it.\n"
    "// Player 1: the arrow keys move, Z fires, Escape quits.\n"
    "#WINDOWED = TRUE\n"
    "#PLAYER_INPUT 1 UP = (KEYBOARD)(Cursor Up)\n"
    "#PLAYER_INPUT 1 DOWN = (KEYBOARD)(Cursor Down)\n"
    "#PLAYER_INPUT 1 LEFT = (KEYBOARD)(Cursor Left)\n"
    "#PLAYER_INPUT 1 RIGHT = (KEYBOARD)(Cursor Right)\n"
    "#PLAYER_INPUT 1 FIRE = (KEYBOARD)(z)\n"
    "#PLAYER_INPUT 1 QUIT = (KEYBOARD)(Escape)\n"
    "// Player 2: a game controller's left stick and first button.\n"
    "#PLAYER_INPUT 2 UP = (JOYSTICK_AXIS_NEGATIVE)(0)(0)(1)\n"
    "#PLAYER_INPUT 2 DOWN = (JOYSTICK_AXIS_POSITIVE)(0)(0)(1)\n"
    "#PLAYER_INPUT 2 LEFT = (JOYSTICK_AXIS_NEGATIVE)(0)(0)(0)\n"
    "#PLAYER_INPUT 2 RIGHT = (JOYSTICK_AXIS_POSITIVE)(0)(0)(0)\n"
    "#PLAYER_INPUT 2 FIRE = (JOYPAD)(0)(0)\n"
    "#END OF FILE\n";

// BALL_SPRITE 0 and FONT_SPRITE 1 follow the order of BALL_IMAGE and FONT_IMAGE. The screen
// numbers must stay equal to those in PROJECT_SETTINGS.
const char *const CONSTANTS = "// The game's own constants: a number, then the name.\n"
                              "// Sprites, by their place in the sprites folder in name order; a new\n"
                              "// image moves the ones after it.\n"
                              "0 BALL_SPRITE\n"
                              "1 FONT_SPRITE\n"
                              "// The screen, as project_settings.txt sets it.\n"
                              "320 SCREEN_WIDTH\n"
                              "240 SCREEN_HEIGHT\n";

// The five letters start at x 145 and are 6 pixels apart, so they cover 145 to 174: 30 pixels
// centred on 160, half of SCREEN_WIDTH 320. The ball's speed parameter of 2 becomes its VELOCITY_X
// in BALL.
const char *const STARTUP =
    "// STARTUP: the first script of every game. It opens one window the size\n"
    "// of the screen, writes HELLO in the middle and sends a ball across.\n"
    "\n"
    "    CREATE_WINDOWS 1\n"
    "    // Window 0: x, y, width, height, border, layers, row shift.\n"
    "    SET_UP_WINDOW 0 0 0 SCREEN_WIDTH SCREEN_HEIGHT 16 2 5\n"
    "    ACTIVATE_WINDOW 0\n"
    "\n"
    "    // One LETTER a character, 6 pixels apart; the parameter is the font\n"
    "    // frame, the character's code less 32 (H 40, E 37, L 44, O 47).\n"
    "    SPAWN_WITH_PARAMETERS LETTER 145 100 AFTER_SELF 40\n"
    "    SPAWN_WITH_PARAMETERS LETTER 151 100 AFTER_SELF 37\n"
    "    SPAWN_WITH_PARAMETERS LETTER 157 100 AFTER_SELF 44\n"
    "    SPAWN_WITH_PARAMETERS LETTER 163 100 AFTER_SELF 44\n"
    "    SPAWN_WITH_PARAMETERS LETTER 169 100 AFTER_SELF 47\n"
    "\n"
    "    // The ball starts at the left edge and moves 2 pixels a tick.\n"
    "    SPAWN_WITH_PARAMETERS BALL 0 150 AFTER_SELF 2\n"
    "\n"
    "LOOP_START\n"
    "END_FRAME\n";

const char *const LETTER = "// LETTER: one character of the font, standing still. Parameter: the frame.\n"
                           "\n"
                           "    LET SPRITE = FONT_SPRITE\n"
                           "    LET FRAME = SPAWN_PARAMETER_1\n"
                           "    LET WINDOW_CLIP_MODE = CLIP_NEVER\n"
                           "    LET DRAW_MODE = DRAW_SPRITE\n"
                           "\n"
                           "LOOP_START\n"
                           "END_FRAME\n";

// With the speed STARTUP gives, X goes 0, 2, 4 and so on. The test first holds at 322, which puts
// the ball back at 0.
const char *const BALL = "// BALL: the sprite that moves. Parameter: its speed, in pixels a tick.\n"
                         "// The engine moves an entity by its velocity every tick; the script\n"
                         "// only puts it back at the left edge when it has left the screen.\n"
                         "\n"
                         "    LET VELOCITY_X = SPAWN_PARAMETER_1\n"
                         "    LET SPRITE = BALL_SPRITE\n"
                         "    LET WINDOW_CLIP_MODE = CLIP_NEVER\n"
                         "    LET DRAW_MODE = DRAW_SPRITE\n"
                         "\n"
                         "LOOP_START\n"
                         "    IF X > SCREEN_WIDTH THEN\n"
                         "        LET X = 0\n"
                         "        // The position the engine moves is a finer copy of X: set it too.\n"
                         "        SYNC_FINE_POSITION\n"
                         "    END_IF\n"
                         "END_FRAME\n";

// Every "@" is replaced by the project's name in with_name before writing. For the name demo, the
// second command reads "kestran -project demo".
const char *const README_TEXT =
    "A new Kestran project\n"
    "=====================\n"
    "\n"
    "Compile its scripts, then run it, from the folder that holds @.prj and\n"
    "SCRIPTLANGUAGE.TXT (the language file the compiler reads):\n"
    "\n"
    "    kestran -rebuildscripts @\n"
    "    kestran -project @\n"
    "\n"
    "What to edit first:\n"
    "- scripts/startup.txt: the first script of the game. It opens the window,\n"
    "  writes HELLO and starts the ball (scripts/ball.txt). Every .txt file in\n"
    "  scripts/ is a script, named by its file name.\n"
    "- sprites/: the images. A name reads NAME[SET][frame width][frame height]\n"
    "  [handle x][handle y].png; CONSTANT.TXT numbers them in name order.\n"
    "- CONSTANT.TXT and FLAG.TXT: your own named numbers and shared values.\n"
    "- config.txt: the window and the key bindings (buttons are the words of\n"
    "  CONTROL_CONSTANTS.TXT).\n"
    "- project_settings.txt: the screen size and the system font.\n"
    "\n"
    "Compile again after every change to a script or a word list.\n";

// The ball: a 16 x 16 disc, orange with a lighter middle, on a clear ground.
std::vector<uint8_t> draw_ball()
{
    // RGBA, 4 bytes a pixel, zero-filled, so every pixel outside the disc stays fully transparent.
    std::vector<uint8_t> rgba(16 * 16 * 4, 0);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            // Doubling keeps the true centre, 7.5, in whole numbers: dx runs over the odd values
            // from -15 to 15.
            int dx = 2 * x - 15, dy = 2 * y - 15; // twice the distance from the centre
            int distance = dx * dx + dy * dy;
            // A radius of 7.5 pixels, doubled to 15, so the test is against 225. Corner pixel
            // (0,0) gives 225 + 225 = 450 and is skipped; pixel (8,8) gives 1 + 1 = 2.
            if (distance > 15 * 15) continue;
            uint8_t *pixel = &rgba[(size_t)(y * 16 + x) * 4];
            // A doubled distance under 7 gives the lighter inner disc, of about 3.5 pixels'
            // radius.
            bool middle = distance < 7 * 7;
            pixel[0] = 255;
            pixel[1] = middle ? 200 : 120;
            pixel[2] = middle ? 80 : 20;
            pixel[3] = 255;
        }
    }
    return rgba;
}

bool write_text(const std::string &name, const std::string &text)
{
    // Parent folders such as NAME/scripts/ are made first, because the file is opened by its full
    // relative path.
    if (!FILE_create_folders_for(name.c_str())) return false;
    FILE *file = FILE_open_for_replace(name.c_str(), "wb");
    if (!file) return false;
    // Counts as written only when every byte went out. The flag goes to FILE_commit_replace, whose
    // result is what this returns.
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return FILE_commit_replace(file, name.c_str(), ok);
}

// Short-circuits: no PNG is saved when the folders for it could not be made.
bool write_image(const std::string &name, int width, int height, const uint8_t *rgba)
{
    return FILE_create_folders_for(name.c_str()) && PLATFORM_RENDERER_save_rgba_png(name.c_str(), width, height, rgba);
}

// The read-me text with every "@" replaced by the project's name.
std::string with_name(const char *text, const char *name)
{
    std::string out;
    for (const char *c = text; *c; c++) {
        if (*c == '@') out += name;
        else out += *c;
    }
    return out;
}
} // namespace

bool NEW_PROJECT_is_valid_name(const char *name)
{
    // A null name counts as empty and is refused like "".
    size_t length = name ? strlen(name) : 0;
    // Exactly 64 characters pass; 65 fail.
    if (length == 0 || length > NEW_PROJECT_NAME_LIMIT) return false;
    for (size_t i = 0; i < length; i++) {
        // The cast keeps bytes above 127 from reaching isalnum as negative values.
        unsigned char c = (unsigned char)name[i];
        if (!isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

int NEW_PROJECT_create(const char *name)
{
    if (!NEW_PROJECT_is_valid_name(name)) {
        // %.300s bounds how much of a long refused name is echoed back.
        OUTPUT_message_format("-new: '%.300s' cannot name a project: use 1 to %d letters, digits, '_' and '-' "
                              "(no spaces, dots or slashes).",
                              name ? name : "", (int)NEW_PROJECT_NAME_LIMIT);
        return 1;
    }
    std::string project_file = std::string(name) + ".prj";
    // A folder of the exact name refuses the project before the case-blind scan below.
    if (FILE_is_directory(name)) {
        OUTPUT_message_format("-new: the folder '%s' already exists here; a new project needs a name of its own.", name);
        return 1;
    }
    // A name differing only in case would share the folder on some systems.
    for (const char *entry = FILE_open_dir("", "*", false); entry; entry = FILE_read_dir_entry(false)) {
        std::string existing = entry;
        if (strcasecmp(existing.c_str(), name) == 0 || strcasecmp(existing.c_str(), project_file.c_str()) == 0) {
            OUTPUT_message_format("-new: '%s' already exists here; a new project needs a name of its own.",
                                  existing.c_str());
            return 1;
        }
    }

    const std::string folder = std::string(name) + "/";
    // Sized for the sheet as RGBA, 4 bytes a pixel, and filled by BUILTIN_FONT_draw_sheet before
    // write_image saves it.
    std::vector<uint8_t> font((size_t)BUILTIN_FONT_SHEET_WIDTH * BUILTIN_FONT_SHEET_HEIGHT * 4);
    BUILTIN_FONT_draw_sheet(font.data());
    std::vector<uint8_t> ball = draw_ball();
    struct text_file {
        std::string name, text;
    };
    // Each name is relative to NAME/. The word lists are one word a line, numbered in file order.
    const text_file files[] = {
        {"project_settings.txt", PROJECT_SETTINGS},
        {"config.txt", CONFIG},
        {"CONSTANT.TXT", CONSTANTS},
        {"FLAG.TXT", "// Flags: values every script shares, numbered in this order.\nSCORE\n"},
        {"CONTROL_CONSTANTS.TXT", "// Player buttons, numbered in this order; config.txt binds them.\n"
                                  "UP\nDOWN\nLEFT\nRIGHT\nFIRE\nQUIT\n"},
        {"ZONE_TYPES.TXT", "// Kinds of room zone, for tilemaps.\nROOM\n"},
        {"SPAWN_POINT_TYPES.TXT", "// Kinds of spawn point, for tilemaps.\nNORMAL\n"},
        {"LOCATION_TYPES.TXT", "// Kinds of location, for tilemaps.\nPLACE\n"},
        {"AI_NODE_TYPES.TXT", "// Kinds of AI waypoint, for tilemaps.\nNODE\n"},
        {"scripts/startup.txt", STARTUP},
        {"scripts/letter.txt", LETTER},
        {"scripts/ball.txt", BALL},
        {"README.txt", with_name(README_TEXT, name)},
    };
    bool ok = true;
    for (const text_file &file : files) {
        // Once ok is false, later files are skipped but the loop still runs. Files already written
        // stay on disk.
        if (ok && !write_text(folder + file.name, file.text)) {
            OUTPUT_message_format("-new: could not write '%s%s'.", folder.c_str(), file.name.c_str());
            ok = false;
        }
    }
    // The images follow the text files, under the same ok rule.
    if (ok && !write_image(folder + FONT_IMAGE, BUILTIN_FONT_SHEET_WIDTH, BUILTIN_FONT_SHEET_HEIGHT, font.data())) {
        OUTPUT_message_format("-new: could not write '%s%s'.", folder.c_str(), FONT_IMAGE);
        ok = false;
    }
    if (ok && !write_image(folder + BALL_IMAGE, 16, 16, ball.data())) {
        OUTPUT_message_format("-new: could not write '%s%s'.", folder.c_str(), BALL_IMAGE);
        ok = false;
    }
    // The ".prj" file last: until it is there, no run lists a half-made project.
    if (ok && !write_text(project_file, std::string(name) + "\n")) {
        OUTPUT_message_format("-new: could not write '%s'.", project_file.c_str());
        ok = false;
    }
    if (!ok) return 1;
    // Printed straight to standard output, not through OUTPUT_message_format, since this is the
    // result of a successful command.
    printf("Kestran: made the project '%s' (%s and the folder %s).\n", name, project_file.c_str(), folder.c_str());
    // Only a hint: the project is already made and 0 is still returned.
    if (!FILE_exists("SCRIPTLANGUAGE.TXT")) {
        printf("The compiler reads SCRIPTLANGUAGE.TXT from this folder, and there is none: copy the one beside "
               "kestran.prj here first.\n");
    }
    printf("Compile it with:  kestran -rebuildscripts %s\nRun it with:      kestran -project %s\n"
           "Then see %sREADME.txt for what to edit first.\n",
           name, name, folder.c_str());
    return 0;
}
