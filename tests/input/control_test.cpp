// Controls and player buttons, driven a tick at a time through the platform
// input layer's test seam.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "input/control.h"
#include "input/platform_input.h"
#include "support/test_support.h"

namespace {
// Key codes in the platform input layer's numbering. In the CONTROL_key_* queries, code 0 is not a
// real key: it answers for whichever key is pressed (the any key).
constexpr int SPACE = 75, KEY_A = 1, KEY_H = 8, KEY_I = 9, LEFT_SHIFT = 103, BACKSPACE = 63, ENTER = 67,
              PAD_ENTER = 91, KEY_1 = 28;

// Every test runs in test mode. Keys, mouse and pads then come from the PLATFORM_INPUT_test_*
// setters, and input moves on only when the test calls tick().
class Control : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Test mode goes on before CONTROL_setup_everything, so setup already runs against the
        // test seam rather than real devices.
        PLATFORM_INPUT_set_test_mode(true);
        CONTROL_setup_everything();
        // Press times start at frame 0: move on so a first press is not
        // taken for the second of a double click.
        ticks(30);
    }
    void TearDown() override { PLATFORM_INPUT_set_test_mode(false); }
    // One tick is one CONTROL_update_all_input call. Every hit, release, held count, repeat delay
    // and double-click window below is counted in these calls.
    void tick() { CONTROL_update_all_input(); }
    void ticks(int n)
    {
        for (int i = 0; i < n; i++) tick();
    }
    // This only sets the state the seam reports. CONTROL_* answers change after the next tick(),
    // which is why each key() call below is followed by a tick before anything is checked.
    void key(int code, bool down) { PLATFORM_INPUT_test_set_key(code, down); }
};

// Word lists with the control words FIRE = 0, LEFT = 1, JUMP = 5.
class ControlWithWords : public Control {
  protected:
    // The base SetUp runs first, so input is ready before the parameter list is loaded. The list's
    // words are what CONTROL_define_control_from_config and CONTROL_get_control_description use to
    // name buttons.
    void SetUp() override
    {
        Control::SetUp();
        // Each test gets its own scratch folder, so the list files written below never outlive the
        // test.
        folder = std::make_unique<scratch_folder>();
        // The list header declares a size of 3, and it has exactly three entries.
        // gpl_list_size.txt repeats that count.
        write_file(folder->path() + "/global_parameter_list.txt",
                   "#PARAMETER LIST NAME = CONTROL_CONSTANTS\n#PARAMETER LIST SIZE = 3\n"
                   "FIRE = 0\nLEFT = 1\nJUMP = 5\n\n#END_OF_PARAMETER_LIST\n");
        write_file(folder->path() + "/gpl_list_size.txt", "3\n");
        GPL_load_global_parameter_list();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of setup: the loaded lists go first, then the folder
        // holding their files, then test mode.
        GPL_destroy_lists();
        folder.reset();
        Control::TearDown();
    }
    std::unique_ptr<scratch_folder> folder;
};
} // namespace

// A hit is true only on the first tick a key is down. Down stays true while it is held, and
// release is true only on the tick it goes up. Power is 100 while down and 0 once up.
TEST_F(Control, HitDownReleaseFollowAKeyAndTheAnyKey)
{
    key(SPACE, true);
    tick();
    EXPECT_TRUE(CONTROL_key_hit(SPACE));
    EXPECT_TRUE(CONTROL_key_down(SPACE));
    EXPECT_FALSE(CONTROL_key_release(SPACE));
    EXPECT_EQ(CONTROL_key_power(SPACE), 100.0f);
    EXPECT_TRUE(CONTROL_key_hit(0));
    tick();
    EXPECT_FALSE(CONTROL_key_hit(SPACE));
    EXPECT_TRUE(CONTROL_key_down(SPACE));
    EXPECT_FALSE(CONTROL_key_hit(0));
    EXPECT_TRUE(CONTROL_key_down(0));
    // The any key's held counter is 2 here because Space has been down for two ticks.
    EXPECT_EQ(key_store[0].held, 2);
    // A second key pressed while the first is held is a new press of the any key.
    key(KEY_A, true);
    tick();
    EXPECT_TRUE(CONTROL_key_hit(0));
    key(SPACE, false);
    key(KEY_A, false);
    tick();
    EXPECT_TRUE(CONTROL_key_release(SPACE));
    EXPECT_FALSE(CONTROL_key_down(SPACE));
    EXPECT_EQ(CONTROL_key_power(SPACE), 0.0f);
    EXPECT_FALSE(CONTROL_key_down(0));
    tick();
    EXPECT_FALSE(CONTROL_key_release(SPACE));
    // Out of range keys answer false.
    for (int code : {-1, 115, 1000}) {
        EXPECT_FALSE(CONTROL_key_down(code));
        EXPECT_FALSE(CONTROL_key_repeat(code, 1, 1, false));
        EXPECT_EQ(CONTROL_key_power(code), 0.0f);
    }
}

// With a delay of 10 and a rate of 5, a key fires on the press (held 1), then at held 10, 15, 20
// and 25. skip_first drops only the press. The mouse button fires on the press and next at held
// 15, not 10.
TEST_F(Control, RepeatFiresOnThePressThenAfterTheDelayAtTheRate)
{
    struct {
        const char *what;
        bool mouse;
        bool skip_first;
        std::vector<int> held;
    } cases[] = {
        {"key", false, false, {1, 10, 15, 20, 25}},
        {"key, skipping the press", false, true, {10, 15, 20, 25}},
        {"mouse button", true, false, {1, 15, 20, 25}},
    };
    for (const auto &c : cases) {
        std::vector<int> fired;
        // Mouse button mask 1 is the left button, which CONTROL_mouse_repeat asks about as button
        // 0.
        if (c.mouse) PLATFORM_INPUT_test_set_mouse(0, 0, 1);
        else key(SPACE, true);
        for (int held = 1; held <= 25; held++) {
            tick();
            bool answer = c.mouse ? CONTROL_mouse_repeat(0, 10, 5, c.skip_first)
                                  : CONTROL_key_repeat(SPACE, 10, 5, c.skip_first);
            if (answer) fired.push_back(held);
        }
        EXPECT_EQ(fired, c.held) << c.what;
        // Releasing everything and ticking once means the next case starts from a fresh press with
        // its held count back at 1.
        PLATFORM_INPUT_test_release_all();
        tick();
    }
    // A rate of 0 fires once, at the delay.
    key(SPACE, true);
    int fired = 0;
    for (int held = 1; held <= 30; held++) {
        tick();
        if (CONTROL_key_repeat(SPACE, 10, 0, true)) fired++;
    }
    EXPECT_EQ(fired, 1);
}

// The window is 10 ticks, counted from the first press. The fixture's 30 starting ticks keep that
// first press from pairing with frame 0.
TEST_F(Control, TwoPressesInsideTheWindowDoubleClickOnce)
{
    key(SPACE, true);
    tick();
    EXPECT_FALSE(CONTROL_key_double_click(SPACE, 10));
    key(SPACE, false);
    ticks(7);
    key(SPACE, true);
    tick(); // 8 ticks after the first press
    EXPECT_TRUE(CONTROL_key_double_click(SPACE, 10));
    // A completed double click answers true once. Asking again on the same tick gives false.
    EXPECT_FALSE(CONTROL_key_double_click(SPACE, 10));
    // Nor does the next press complete another at once.
    key(SPACE, false);
    tick();
    key(SPACE, true);
    tick();
    EXPECT_FALSE(CONTROL_key_double_click(SPACE, 10));
    // Presses further apart than the window do not count.
    key(SPACE, false);
    // Twelve ticks released plus the press tick puts this press 13 ticks after the last one, which
    // is outside the 10-tick window.
    ticks(12);
    key(SPACE, true);
    tick();
    EXPECT_FALSE(CONTROL_key_double_click(SPACE, 10));
}

// With the default dead zone of 64 on a 128 travel, power is the share of the travel past the dead
// zone. For example, 96 gives (96-64)/(128-64) = 50, and 65 gives 1/64 of 100, which is cut to 1.
TEST_F(Control, AStickCountsBeyondTheDeadZoneWithPowerAsAPercentageOfTheRest)
{
    // The port count takes effect on the next update, so a tick is needed before the axis on port
    // 0 is read.
    PLATFORM_INPUT_test_set_port_count(1);
    tick();
    struct {
        int position;
        bool positive, negative;
        int power;
    } cases[] = {
        {0, false, false, 0},   {64, false, false, 0},   {65, true, false, 1},   {96, true, false, 50},
        {128, true, false, 100}, {-64, false, false, 0}, {-65, false, true, 1}, {-128, false, true, 100},
    };
    for (const auto &c : cases) {
        // The arguments are port, stick, axis, then the raw position.
        PLATFORM_INPUT_test_set_axis(0, 0, 0, c.position);
        tick();
        // The last argument picks the direction: 1 asks about the positive side, 0 the negative.
        EXPECT_EQ(CONTROL_stick_down(0, 0, 0, 1), c.positive) << c.position;
        EXPECT_EQ(CONTROL_stick_down(0, 0, 0, 0), c.negative) << c.position;
        EXPECT_EQ(CONTROL_stick_power(0, 0, 0, c.positive ? 1 : 0), c.power) << c.position;
    }
    // A trigger rests at 0 and reaches 255.
    EXPECT_EQ(default_axis_value[0][2][1].maximum, 255);
    PLATFORM_INPUT_test_set_axis(0, 2, 1, 255);
    tick();
    EXPECT_TRUE(CONTROL_stick_hit(0, 2, 1, 1));
    EXPECT_EQ(CONTROL_stick_power(0, 2, 1, 1), 100);
    // Whatever the dead zone, the power stays within 0..100 and nothing divides by 0.
    for (int zone : {-5, 0, 63, 64, 128, 200, 255, 100000}) {
        CONTROL_set_stick_sensitivity(zone);
        EXPECT_GE(CONTROL_get_stick_sensitivity(), 0);
        EXPECT_LE(CONTROL_get_stick_sensitivity(), 255);
        for (int position : {-128, 0, 128}) {
            PLATFORM_INPUT_test_set_axis(0, 0, 0, position);
            tick();
            for (int direction : {0, 1}) {
                int power = CONTROL_stick_power(0, 0, 0, direction);
                EXPECT_GE(power, 0);
                EXPECT_LE(power, 100);
            }
        }
    }
}

// A rest value is rounded to the nearest multiple of 128, and exact halves go toward 0. So 64
// gives 0, 192 gives 128, -64 gives 0, 65 gives 128, 200 gives 256 and -65 gives -128.
TEST_F(Control, StickCentresAreTheNearestMultipleOf128AndFollowHotPlugging)
{
    PLATFORM_INPUT_test_set_port_count(1);
    PLATFORM_INPUT_test_set_port(0, false, 2, 4);
    struct {
        int rest, centre;
    } cases[] = {{0, 0}, {63, 0}, {64, 0}, {65, 128}, {100, 128}, {192, 128}, {200, 256}, {-64, 0}, {-65, -128}};
    // The first four cases are set on axes 0 to 3 of stick 0 and read back in one pass. The rest
    // are tried one at a time on axis 0.
    for (size_t i = 0; i < 4; i++) PLATFORM_INPUT_test_set_axis(0, 0, (int)i, cases[i].rest);
    CONTROL_get_default_stick_positions();
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(default_axis_value[0][0][i].centre, cases[i].centre) << cases[i].rest;
    for (size_t i = 4; i < sizeof cases / sizeof cases[0]; i++) {
        PLATFORM_INPUT_test_set_axis(0, 0, 0, cases[i].rest);
        CONTROL_get_default_stick_positions();
        EXPECT_EQ(default_axis_value[0][0][0].centre, cases[i].centre) << cases[i].rest;
    }
    // A pad plugged in with its stick resting off 0 gets its own centre on the next tick.
    PLATFORM_INPUT_test_set_axis(0, 0, 0, 0);
    PLATFORM_INPUT_test_set_port_count(2);
    PLATFORM_INPUT_test_set_port(1, false, 2, 1);
    PLATFORM_INPUT_test_set_axis(1, 0, 0, 128);
    tick();
    // The new pad's resting 128 becomes its centre on its first tick, so that position reads as
    // not pushed in either direction.
    EXPECT_EQ(default_axis_value[1][0][0].centre, 128);
    EXPECT_FALSE(CONTROL_stick_down(1, 0, 0, 1));
    PLATFORM_INPUT_test_set_pad_button(1, 1, true);
    tick();
    EXPECT_TRUE(CONTROL_joy_hit(1, 1));
    // Unplugged, its buttons are released.
    PLATFORM_INPUT_test_set_port_count(1);
    tick();
    EXPECT_TRUE(CONTROL_joy_release(1, 1));
}

// Mouse button masks are 1 for left, 2 for right and 4 for the third button. They map to mouse
// button numbers 0, 1 and 2.
TEST_F(Control, MouseButtonsSpeedPowerAndGrab)
{
    PLATFORM_INPUT_test_set_mouse(100, 50, 2); // right button
    tick();
    EXPECT_TRUE(CONTROL_mouse_hit(1));
    EXPECT_FALSE(CONTROL_mouse_down(0));
    EXPECT_EQ(CONTROL_mouse_x(), 100);
    EXPECT_EQ(CONTROL_mouse_y(), 50);
    PLATFORM_INPUT_test_set_mouse(100, 50, 1); // left pressed, right released
    tick();
    // Grab start is true only on the tick the left button goes down. From then on, the offset is
    // the start position minus the current one: 100-90 = 10 and 50-70 = -20.
    EXPECT_TRUE(CONTROL_grab_start(0));
    EXPECT_TRUE(CONTROL_mouse_release(1));
    PLATFORM_INPUT_test_set_mouse(90, 70, 1);
    tick();
    EXPECT_FALSE(CONTROL_grab_start(0));
    EXPECT_EQ(CONTROL_grab_offset_x(), 10);
    EXPECT_EQ(CONTROL_grab_offset_y(), -20);
    // Without smoothing the speed is this tick's movement.
    EXPECT_EQ(CONTROL_mouse_speed(0), -10);
    EXPECT_EQ(CONTROL_mouse_speed(1), 20);
    // Power is the speed as a percentage of the sensitivity, clamped to ±100. At 40, a speed of 20
    // gives 50. At 5, speeds of 20 and -10 give 400 and -200, which clamp to 100 and -100.
    CONTROL_set_mouse_sensitivity(40);
    EXPECT_EQ(CONTROL_mouse_power(1), 50);
    CONTROL_set_mouse_sensitivity(5);
    EXPECT_EQ(CONTROL_mouse_power(1), 100);
    EXPECT_EQ(CONTROL_mouse_power(0), -100);
    // Smoothing averages the last samples.
    CONTROL_set_mouse_smoothing(0, 4);
    for (int x : {94, 98, 102, 106}) {
        PLATFORM_INPUT_test_set_mouse(x, 70, 0);
        tick();
    }
    EXPECT_EQ(CONTROL_mouse_speed(0), 4);
    // The wheel is the third axis.
    PLATFORM_INPUT_test_move_wheel(2);
    tick();
    EXPECT_EQ(CONTROL_mouse_speed(2), 2);
    // Divisors from configuration never reach 0, and sample counts stay inside the ring.
    CONTROL_set_mouse_sensitivity(0);
    EXPECT_EQ(CONTROL_get_mouse_sensitivity(), 1);
    CONTROL_set_mouse_sensitivity(-7);
    EXPECT_EQ(CONTROL_get_mouse_sensitivity(), 1);
    EXPECT_LE(CONTROL_mouse_power(0), 100);
    // Sample counts of 0, negative, 61 and huge are all accepted without a crash, and the averaged
    // speed stays bounded.
    for (int samples : {0, -3, 61, 100000}) {
        CONTROL_set_mouse_smoothing(1, samples);
        tick();
        EXPECT_LE(CONTROL_mouse_speed(1), 100); // no division by zero, no read past the ring
    }
    // A locked mouse button gives no hit when it is next pressed.
    CONTROL_lock_mouse_button(0);
    PLATFORM_INPUT_test_set_mouse(0, 0, 1);
    tick();
    EXPECT_FALSE(CONTROL_mouse_hit(0));
}

// The player button (player 0, button 3) is bound to Space. Locking it while held keeps it
// down-false with power 0 for as long as Space stays down. Only a release followed by a new press
// gives a hit again.
TEST_F(Control, ALockedPlayerButtonStaysInactiveUntilReleasedAndPressedAgain)
{
    CONTROL_define_control_keyboard(0, 3, SPACE);
    key(SPACE, true);
    tick();
    EXPECT_TRUE(CONTROL_player_button_hit(0, 3));
    CONTROL_lock_player_button(0, 3);
    for (int i = 0; i < 5; i++) {
        tick();
        EXPECT_FALSE(CONTROL_player_button_down(0, 3));
        EXPECT_EQ(CONTROL_player_button_power(0, 3), 0);
    }
    key(SPACE, false);
    tick();
    EXPECT_FALSE(CONTROL_player_button_down(0, 3));
    key(SPACE, true);
    tick();
    EXPECT_TRUE(CONTROL_player_button_hit(0, 3));
    EXPECT_EQ(CONTROL_player_button_power(0, 3), 100);
}

TEST_F(Control, PlayerButtonsFollowTheirDevice)
{
    PLATFORM_INPUT_test_set_port_count(2);
    // The record fields are device, key or button, port, stick, axis and a flag. The first index
    // is the player and the second the button. Player index 1 here is "player 2" in config lines.
    controls[1][0] = {CONTROL_DEVICE_JOYPAD, 4, 1, -1, -1, false};
    controls[1][1] = {CONTROL_DEVICE_STICK_NEGATIVE, -1, 0, 0, 1, false};
    controls[1][2] = {CONTROL_DEVICE_MOUSE, 2, -1, -1, -1, false};
    // Pad button 40 is outside the buttons the pad state tracks, so this binding is never down
    // even though it is not undefined.
    controls[1][3] = {CONTROL_DEVICE_JOYPAD, 40, 1, -1, -1, false}; // beyond the tracked buttons
    tick();
    EXPECT_TRUE(CONTROL_is_player_button_undefined(1, 4));
    EXPECT_FALSE(CONTROL_is_player_button_undefined(1, 0));
    EXPECT_FALSE(CONTROL_check_any_joypad_control_hit(1));
    PLATFORM_INPUT_test_set_pad_button(1, 4, true);
    // The pad on port 0 at -96 gives 50 power on the negative side, matching the stick test's
    // dead-zone arithmetic.
    PLATFORM_INPUT_test_set_axis(0, 0, 1, -96);
    PLATFORM_INPUT_test_set_mouse(0, 0, 4);
    tick();
    EXPECT_TRUE(CONTROL_player_button_hit(1, 0));
    EXPECT_TRUE(CONTROL_player_button_down(1, 1));
    EXPECT_EQ(CONTROL_player_button_power(1, 1), 50);
    EXPECT_TRUE(CONTROL_player_button_hit(1, 2));
    EXPECT_FALSE(CONTROL_player_button_down(1, 3));
    EXPECT_TRUE(CONTROL_check_any_joypad_control_hit(1));
    EXPECT_FALSE(CONTROL_player_button_down(0, 0)); // player 1 has nothing bound
    // Players outside 0..7 and buttons outside 0..31 answer false rather than indexing past the
    // table.
    for (int player : {-1, 8}) EXPECT_FALSE(CONTROL_player_button_down(player, 0));
    for (int button : {-1, 32}) EXPECT_FALSE(CONTROL_player_button_down(1, button));
    EXPECT_EQ(CONTROL_read_back_player_control_device(1, 1), CONTROL_DEVICE_STICK_NEGATIVE);
    EXPECT_EQ(CONTROL_read_back_player_control_axis(1, 1), 1);
    EXPECT_EQ(CONTROL_read_back_player_control_port(1, 0), 1);
    EXPECT_EQ(CONTROL_read_back_player_control_button(1, 0), 4);
    EXPECT_EQ(CONTROL_read_back_player_control_stick(1, 1), 0);
    // Reading back an undefined button gives -1. A player index out of range gives 0.
    EXPECT_EQ(CONTROL_read_back_player_control_device(1, 9), -1); // undefined
    EXPECT_EQ(CONTROL_read_back_player_control_device(8, 0), 0);  // out of range
}

// The player numbers 1 to 8 in a line become indices 0 to 7, and the button word is looked up in
// the loaded list. For example, JUMP becomes button 5.
TEST_F(ControlWithWords, PlayerInputLinesBindButtons)
{
    struct {
        const char *line;
        int player, button, device, key_or_button, port, stick, axis;
    } cases[] = {
        {"1 FIRE = (KEYBOARD)(SPACE)", 0, 0, CONTROL_DEVICE_KEYBOARD, 75, -1, -1, -1},
        {"1 LEFT = (KEYBOARD)(;)", 0, 1, CONTROL_DEVICE_KEYBOARD, 68, -1, -1, -1}, // not 101
        {"2 FIRE = (KEYBOARD)(CURSOR LEFT)", 1, 0, CONTROL_DEVICE_KEYBOARD, 82, -1, -1, -1},
        {"8 JUMP = (JOYPAD)(3)(12)", 7, 5, CONTROL_DEVICE_JOYPAD, 12, 3, -1, -1},
        {"3 LEFT = (JOYSTICK_AXIS_NEGATIVE)(1)(0)(1)", 2, 1, CONTROL_DEVICE_STICK_NEGATIVE, -1, 1, 0, 1},
        {"3 JUMP = (JOYSTICK_AXIS_POSITIVE)(0)(2)(1)", 2, 5, CONTROL_DEVICE_STICK_POSITIVE, -1, 0, 2, 1},
    };
    for (const auto &c : cases) {
        CONTROL_define_control_from_config(c.line);
        const control_record &r = controls[c.player][c.button];
        EXPECT_EQ(r.device, c.device) << c.line;
        EXPECT_EQ(r.key_or_button, c.key_or_button) << c.line;
        EXPECT_EQ(r.port, c.port) << c.line;
        EXPECT_EQ(r.stick, c.stick) << c.line;
        EXPECT_EQ(r.axis, c.axis) << c.line;
        // The description is the same line, which reads back to the same binding.
        std::string description = CONTROL_get_control_description(c.player, c.button);
        // Every description starts with "#PLAYER_INPUT ". The rest is fed back into the parser,
        // and the rebuilt record must match the old one byte for byte.
        ASSERT_EQ(description.rfind("#PLAYER_INPUT ", 0), 0u);
        control_record before = r;
        controls[c.player][c.button] = {CONTROL_DEVICE_UNDEFINED, -1, -1, -1, -1, false};
        CONTROL_define_control_from_config(description.c_str() + strlen("#PLAYER_INPUT "));
        EXPECT_EQ(memcmp(&controls[c.player][c.button], &before, sizeof before), 0) << description;
    }
    EXPECT_EQ(CONTROL_get_control_description(0, 0), "#PLAYER_INPUT 1 FIRE = (KEYBOARD)(SPACE)");
    EXPECT_EQ(CONTROL_get_control_description(7, 5), "#PLAYER_INPUT 8 JUMP = (JOYPAD)(3)(12)");
    EXPECT_EQ(CONTROL_get_control_description(2, 1), "#PLAYER_INPUT 3 LEFT = (JOYSTICK_AXIS_NEGATIVE)(1)(0)(1)");
    // An undefined button gets only its player and word with nothing after '='. A mouse binding is
    // described the same way, so it cannot be rebuilt from its description.
    EXPECT_EQ(CONTROL_get_control_description(4, 0), "#PLAYER_INPUT 5 FIRE = ");
    controls[4][1] = {CONTROL_DEVICE_MOUSE, 0, -1, -1, -1, false};
    EXPECT_EQ(CONTROL_get_control_description(4, 1), "#PLAYER_INPUT 5 LEFT = ");

    // Lines that do not make sense leave the table as it was.
    const char *refused[] = {
        "0 FIRE = (KEYBOARD)(SPACE)", "9 FIRE = (KEYBOARD)(SPACE)", "1 SHOOT = (KEYBOARD)(SPACE)",
        "1 FIRE = (KEYPAD)(SPACE)",   "1 FIRE = (KEYBOARD)(SPAcey)", "1 FIRE = (KEYBOARD)",
        "1 FIRE = (JOYPAD)(1)",       "1 FIRE = ",                  "FIRE = (KEYBOARD)(A)",
        "1 FIRE (KEYBOARD)(A)",       "",                           "1 FIRE = (KEYBOARD(A",
    };
    for (const char *line : refused) {
        CONTROL_define_control_from_config(line);
        // controls[0][0] still holds the Space binding from the first case, so any change by a
        // refused line would show here.
        EXPECT_EQ(controls[0][0].device, CONTROL_DEVICE_KEYBOARD) << line;
        EXPECT_EQ(controls[0][0].key_or_button, 75) << line;
    }
    // A bound button answers from its key.
    key(SPACE, true);
    tick();
    EXPECT_TRUE(CONTROL_player_button_hit(0, 0));
}

TEST_F(Control, RedefiningTakesThePressedInputAndCanAvoidDuplicates)
{
    char description[128] = "";
    tick();
    // With nothing pressed, get_keypress answers false and leaves the button undefined.
    EXPECT_FALSE(CONTROL_get_keypress(0, 2, description, sizeof description, false));
    EXPECT_TRUE(CONTROL_is_player_button_undefined(0, 2));
    key(SPACE, true);
    tick();
    EXPECT_TRUE(CONTROL_get_keypress(0, 2, description, sizeof description, false));
    EXPECT_STREQ(description, "Keyboard button Space");
    EXPECT_EQ(controls[0][2].key_or_button, SPACE);
    key(SPACE, false);
    tick();

    // With its duplicate check on, button 2 keeps Space to itself.
    CONTROL_set_dupe_check_value(0, 2, true);
    key(SPACE, true);
    tick();
    EXPECT_FALSE(CONTROL_get_keypress(0, 3, description, sizeof description, true));
    EXPECT_TRUE(CONTROL_is_player_button_undefined(0, 3));
    EXPECT_TRUE(CONTROL_get_keypress(0, 3, nullptr, 0, false));
    EXPECT_EQ(controls[0][3].key_or_button, SPACE);
    key(SPACE, false);

    PLATFORM_INPUT_test_set_port_count(2);
    tick();
    PLATFORM_INPUT_test_set_pad_button(1, 7, true);
    tick();
    // The pad button on port 1 is taken for button 4. The description names its port and button.
    EXPECT_TRUE(CONTROL_get_keypress(0, 4, description, sizeof description, true));
    EXPECT_STREQ(description, "Joypad on port 1, button 7");
    EXPECT_EQ(controls[0][4].device, CONTROL_DEVICE_JOYPAD);
    // A stick held beyond the dead zone; the last candidate found wins.
    PLATFORM_INPUT_test_set_axis(0, 1, 0, -100);
    tick();
    EXPECT_TRUE(CONTROL_get_keypress(0, 5, description, sizeof description, false));
    EXPECT_STREQ(description, "Joypad on port 0, stick 1 and axis 0 set to -ve. Value = -100. Default = 0.");
    EXPECT_EQ(controls[0][5].device, CONTROL_DEVICE_STICK_NEGATIVE);
    // A short description buffer is cut, never overrun.
    char small[8];
    // The description is cut to fit the 8-byte buffer: 7 characters and the terminator.
    EXPECT_TRUE(CONTROL_get_keypress(0, 5, small, sizeof small, false));
    EXPECT_STREQ(small, "Joypad ");
}

TEST_F(Control, KeysTypeCharactersFromTheirTables)
{
    struct {
        int key;
        bool shift, caps;
        int ascii;
    } cases[] = {
        {KEY_A, false, false, 'a'}, {KEY_A, false, true, 'A'}, {KEY_A, true, false, 'A'}, {KEY_1, true, false, '!'},
        {KEY_1, false, true, '1'},  {27, true, false, ')'},    {61, true, false, '_'},    {75, false, false, ' '},
        {87, true, false, '*'},     {38, true, true, '1'},     {ENTER, false, false, -1}, {0, false, false, -1},
        {115, false, false, -1},    {-3, false, false, -1},
    };
    // Shift is set through the real left Shift key before each lookup. The caps flag is passed in,
    // and it changes letters only: KEY_1 with caps still gives '1'.
    for (const auto &c : cases) {
        key(LEFT_SHIFT, c.shift);
        tick();
        EXPECT_EQ(CONTROL_get_ascii_for_scancode(c.key, c.caps), c.ascii) << c.key;
    }
    key(LEFT_SHIFT, false);
    key(104, true); // the right Shift counts as well
    tick();
    EXPECT_EQ(CONTROL_get_ascii_for_scancode(KEY_A, false), 'A');
    key(104, false);
    key(KEY_H, true);
    key(SPACE, true);
    tick();
    // Of two keys hit on the same tick, code 8 comes back before code 75. On the next tick nothing
    // is newly hit, so the answer is -1.
    EXPECT_EQ(CONTROL_get_first_keyboard_hit(), KEY_H);
    tick();
    EXPECT_EQ(CONTROL_get_first_keyboard_hit(), -1);
    EXPECT_EQ(CONTROL_get_scancode_for_ascii('a'), 0);
}

TEST_F(Control, TextEntryTypesRepeatsErasesAndEnds)
{
    // Judging by the returns in this test, get_word answers 2 while text is being entered and 1
    // when Enter or pad Enter is hit. With a second argument of 1 it answers 0; with 4 it empties
    // the text.
    char text[8] = "";
    EXPECT_EQ(CONTROL_get_word(text, 1, 7, false, false), 0);
    EXPECT_EQ(CONTROL_get_word(text, 3, 7, false, false), 2);
    key(LEFT_SHIFT, true);
    key(KEY_H, true);
    tick();
    // With Shift held, H is typed in capitals. max_length is the 7, which fits the 8-byte buffer
    // with its terminator.
    EXPECT_EQ(CONTROL_get_word(text, 2, 7, false, false), 2);
    EXPECT_STREQ(text, "H");
    PLATFORM_INPUT_test_release_all();
    key(KEY_I, true);
    // Held keys repeat from the tenth tick on every fifth: i at held 1, 10, 15.
    for (int held = 1; held <= 15; held++) {
        tick();
        CONTROL_get_word(text, 2, 7, false, false);
    }
    EXPECT_STREQ(text, "Hiii");
    PLATFORM_INPUT_test_release_all();
    key(SPACE, true);
    tick();
    // With the no-spaces flag on, Space adds nothing.
    CONTROL_get_word(text, 2, 7, false, true); // no spaces
    EXPECT_STREQ(text, "Hiii");
    PLATFORM_INPUT_test_release_all();
    key(BACKSPACE, true);
    tick();
    CONTROL_get_word(text, 2, 7, false, false);
    EXPECT_STREQ(text, "Hii");
    // Never more than max_length characters, however many keys are hit at once.
    PLATFORM_INPUT_test_release_all();
    tick();
    // Keys 1 to 26 give the letters in order. Only four more fit after "Hii", and the fourth
    // argument turns them into capitals without Shift.
    for (int k = 1; k <= 26; k++) key(k, true);
    tick();
    CONTROL_get_word(text, 2, 7, true, false);
    EXPECT_STREQ(text, "HiiABCD");
    PLATFORM_INPUT_test_release_all();
    tick();
    // Delete clears the whole text, unlike Backspace, which removed one character.
    key(77, true); // Delete empties
    tick();
    CONTROL_get_word(text, 2, 7, false, false);
    EXPECT_STREQ(text, "");
    PLATFORM_INPUT_test_release_all();
    key(ENTER, true);
    tick();
    EXPECT_EQ(CONTROL_get_word(text, 2, 7, false, false), 1);
    PLATFORM_INPUT_test_release_all();
    key(PAD_ENTER, true);
    tick();
    EXPECT_EQ(CONTROL_get_word(text, 2, 7, false, false), 1);
    PLATFORM_INPUT_test_release_all();
    tick();
    // A locked key is ignored, so the pad Enter press no longer ends the entry and the answer
    // stays 2.
    CONTROL_lock_key(PAD_ENTER);
    key(PAD_ENTER, true);
    tick();
    EXPECT_EQ(CONTROL_get_word(text, 2, 7, false, false), 2);
    strcpy(text, "abc");
    EXPECT_EQ(CONTROL_get_word(text, 4, 7, false, false), 2);
    EXPECT_STREQ(text, "");
}

// Names come straight from the table, spelling included. Code 0 answers "N/A", and 115, past the
// end of the table, answers an empty string.
TEST_F(Control, KeyNamesFollowTheTable)
{
    EXPECT_STREQ(CONTROL_key_name(0), "N/A");
    EXPECT_STREQ(CONTROL_key_name(75), "Space");
    EXPECT_STREQ(CONTROL_key_name(60), "\xEF\xBF\xBD");
    EXPECT_STREQ(CONTROL_key_name(81), "Page");
    EXPECT_STREQ(CONTROL_key_name(104), "Rigth Shift");
    EXPECT_STREQ(CONTROL_key_name(114), "Caps Lock");
    EXPECT_STREQ(CONTROL_key_name(115), "");
}
