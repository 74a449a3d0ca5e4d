/*
 * Sets up and reads back sample-game runs for tests. It copies the game into a scratch folder and
 * rebuilds its scripts, tilesets and tilemaps headlessly, records a demo file from a per-tick
 * button function, and pulls flag values and script counts out of a text dump.
 */
#include "game/sample_game_support.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "input/control.h"
#include "input/platform_input.h"

namespace fs = std::filesystem;

void prepare_sample_game(const scratch_folder &folder)
{
    // The source game is copied first, then the generated files over it, so with
    // overwrite_existing the generated copies win.
    fs::copy(std::string(KESTRAN_SOURCE_DIR) + "/game", folder.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(KESTRAN_GENERATED_GAME, folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // ASSERT_EQ inside this void function only returns from it, so a failed rebuild skips the
    // later modes.
    for (const char *mode : {"-rebuildscripts", "-rebuildtilesets", "-rebuildtilemaps"}) {
        run_result built = run_kestran({"-headless", mode, "kestran"}, folder.path());
        ASSERT_EQ(built.exit_code, 0) << mode << "\n" << built.output;
    }
}

std::string record_scripted_demo(const std::string &name, int ticks, const std::function<unsigned(int)> &held)
{
    PLATFORM_INPUT_set_test_mode(true);
    CONTROL_setup_everything();
    // Any keys will do: the demo holds the answers of the player's buttons.
    for (int button = 0; button < SAMPLE_BUTTONS; button++) CONTROL_define_control_keyboard(0, button, 1 + button);
    demo_file_index = 0;
    CONTROL_start_recording_input_next_frame(0);
    for (int tick = 1; tick <= ticks; tick++) {
        // Bit n of the returned mask holds button n, pressed through key 1 + n.
        unsigned buttons = held(tick);
        for (int button = 0; button < SAMPLE_BUTTONS; button++) {
            PLATFORM_INPUT_test_set_key(1 + button, (buttons >> button) & 1u);
        }
        CONTROL_update_all_input();
        for (int button = 0; button < SAMPLE_BUTTONS; button++) {
            CONTROL_player_button_down(0, button);
            CONTROL_player_button_hit(0, button);
        }
    }
    CONTROL_update_all_input();
    CONTROL_stop_recording_input(0);
    bool saved = CONTROL_save_recorded_input(0, name.c_str());
    PLATFORM_INPUT_set_test_mode(false);
    // An empty string means saving failed.
    return saved ? "demos/" + name + "_0000.dem" : "";
}

int dumped_flag(const std::string &dump, const std::string &flag)
{
    size_t flags = dump.find("Flag List:");
    size_t at = flags == std::string::npos ? flags : dump.find("\t" + flag + " = ", flags);
    // INT_MIN means there is no "Flag List:" header or no flag after it.
    if (at == std::string::npos) return INT_MIN;
    // The + 4 skips the tab and " = ". For flag "HP" in "\tHP = 12", this reads from at + 6,
    // giving 12.
    return atoi(dump.c_str() + at + flag.size() + 4);
}

int dumped_count(const std::string &dump, const std::string &script)
{
    int count = 0;
    // The search restarts at at + 1, so each " = script" line counts once.
    for (size_t at = dump.find(" = " + script + "\n"); at != std::string::npos;
         at = dump.find(" = " + script + "\n", at + 1)) {
        count++;
    }
    return count;
}
