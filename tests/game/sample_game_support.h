#pragma once
// The bundled sample game, "Kestrel Run", as a test subject: a scratch copy
// of game/ with its generated images and sounds, compiled; demos made from
// scripted input through the platform input seam; and the state dumps the
// game writes when player 1's DUMP_STATE button is hit.
#include <functional>
#include <map>
#include <string>

#include "support/test_support.h"

// The player buttons of the sample game (CONTROL_CONSTANTS.TXT), as bits.
enum sample_button : unsigned {
    BUTTON_UP = 1u << 0,
    BUTTON_DOWN = 1u << 1,
    BUTTON_LEFT = 1u << 2,
    BUTTON_RIGHT = 1u << 3,
    BUTTON_FIRE = 1u << 4,
    BUTTON_PAUSE = 1u << 5,
    BUTTON_BOMB = 1u << 6,
    BUTTON_CONTINUE = 1u << 7,
    BUTTON_QUIT = 1u << 8,
    BUTTON_DUMP_STATE = 1u << 9,
    BUTTON_OPTIONS = 1u << 10,
};
constexpr int SAMPLE_BUTTONS = 11;

// Copies the sample game with its generated files into the folder and
// compiles its scripts, tilesets and tilemaps (fails the test otherwise).
void prepare_sample_game(const scratch_folder &folder);

// Records player 1 pressing the buttons held(tick) answers for ticks 1 to
// ticks (game tick n reads recorded tick n) and saves the demo as
// demos/<name>_0000.dem in the current folder; the path, or "" on failure.
std::string record_scripted_demo(const std::string &name, int ticks, const std::function<unsigned(int)> &held);

// The value of a flag in an entity dump (INT32_MIN when the dump has none).
int dumped_flag(const std::string &dump, const std::string &flag);
// How many dumped entities run the script.
int dumped_count(const std::string &dump, const std::string &script);
