// Simple GUI buttons checked against the control layer's mouse, driven a
// tick at a time through the input layer's test seam.
#include <gtest/gtest.h>

#include "input/control.h"
#include "input/platform_input.h"
#include "presentation/simple_gui.h"

namespace {
// Passed as the mouse-button argument of every button created here; tick presses and releases only
// the button these buttons react to.
constexpr int LEFT = 0;

class SimpleGui : public ::testing::Test {
  protected:
    void SetUp() override
    {
        PLATFORM_INPUT_set_test_mode(true);
        CONTROL_setup_everything();
        SIMPGUI_setup();
        // Thirty released ticks at the origin come before any test body, so each test starts with
        // the mouse up and away from its buttons.
        for (int i = 0; i < 30; i++) tick(0, 0, false);
    }
    void TearDown() override
    {
        // Setting up again drops every button, and each button holds a pointer to a local of the
        // test that just ended.
        SIMPGUI_setup();
        PLATFORM_INPUT_set_test_mode(false);
    }
    // One pass: the mouse at (x, y), the left button as given, then a check.
    void tick(int x, int y, bool down)
    {
        PLATFORM_INPUT_test_set_mouse(x, y, down ? 1 : 0);
        CONTROL_update_all_input();
        // The control layer must read the mouse set above before the buttons are checked against
        // it, so one tick stands for one frame.
        SIMPGUI_check_all_buttons();
    }
    void click(int x, int y)
    {
        // A click is a pressed tick followed by a released tick at the same point.
        tick(x, y, true);
        tick(x, y, false);
    }
};

TEST_F(SimpleGui, NudgesStopOrWrapAtTheirLimits)
{
    struct nudge_case {
        int start, amount;
        bool wrap;
        int expected;
    };
    // Each case clicks once on the range 0..9: 9 + 1 wraps to 0 or stays at 9, 0 - 1 wraps to 9 or
    // stays at 0, and 4 + 1 just steps to 5.
    const nudge_case cases[] = {{9, 1, true, 0}, {9, 1, false, 9}, {0, -1, true, 9}, {0, -1, false, 0}, {4, 1, false, 5}};
    for (const nudge_case &c : cases) {
        // A fresh setup per case, so the button at group 1, index 0 can be created again.
        SIMPGUI_setup();
        int32_t value = c.start;
        SIMPGUI_create_nudge_button(1, 0, &value, 100, 100, -1, 0, LEFT, 0, 9, c.amount, c.wrap);
        click(110, 110);
        EXPECT_EQ(value, c.expected) << "from " << c.start << " by " << c.amount << (c.wrap ? " wrapping" : "");
    }
}

TEST_F(SimpleGui, AHeldNudgeStepsOnThePressThenRepeatsAfterItsDelay)
{
    int32_t value = 0;
    SIMPGUI_create_nudge_button(1, 0, &value, 0, 0, -1, 0, LEFT, 0, 1000, 1, false);
    std::vector<int> stepped_on;
    for (int frame = 1; frame <= 20; frame++) {
        int before = value;
        tick(5, 5, true);
        if (value != before) stepped_on.push_back(frame);
    }
    // Held frames 12, 14, 16, ... repeat with the delay 10 and rate 2.
    EXPECT_EQ(stepped_on, (std::vector<int>{1, 12, 14, 16, 18, 20}));
}

TEST_F(SimpleGui, ShiftMakesANudgeStepEightTimesAsFar)
{
    int32_t value = 10;
    SIMPGUI_create_nudge_button(1, 0, &value, 0, 0, -1, 0, LEFT, 0, 100, 1, false);
    PLATFORM_INPUT_test_set_key(CONTROL_KEY_LEFT_SHIFT, true);
    click(5, 5);
    PLATFORM_INPUT_test_set_key(CONTROL_KEY_LEFT_SHIFT, false);
    // With shift held, the step of 1 becomes 8: 10 + 8 = 18.
    EXPECT_EQ(value, 18);
}

TEST_F(SimpleGui, RampsSetTheValueUnderTheMouseRoundedToTheirStep)
{
    int32_t value = 0;
    SIMPGUI_create_h_ramp_button(1, 0, &value, 100, 50, 100, 10, 0, 100, 10, LEFT, false, true);
    // 155 is 55 pixels into the ramp, which starts at 100; 55 rounded down to the step 10 gives
    // 50.
    tick(155, 55, true);
    EXPECT_EQ(value, 50);
    // The right edge without centring: 99, rounded down to the step.
    tick(200, 55, true);
    EXPECT_EQ(value, 90);
    tick(200, 55, false);
}

TEST_F(SimpleGui, ToggleRadioAndBitButtonsWriteTheirVariable)
{
    int32_t toggle = 0, radio = 3, bits = 0b0101;
    SIMPGUI_create_toggle_button(1, 0, &toggle, 0, 0, -1, 0, LEFT);
    SIMPGUI_create_radio_set_button(1, 1, &radio, 100, 0, -1, 0, LEFT, 7);
    SIMPGUI_create_binary_toggle_button(1, 2, &bits, 200, 0, -1, 0, LEFT, 0b0100);
    click(10, 10);
    click(110, 10);
    click(210, 10);
    EXPECT_EQ(toggle, 1);
    EXPECT_EQ(radio, 7);
    // Clicking with mask 0b0100 clears that bit of 0b0101 and leaves bit 0 set.
    EXPECT_EQ(bits, 0b0001);
    click(10, 10);
    EXPECT_EQ(toggle, 0);
    // The lit state follows the variable whoever changes it.
    radio = 2;
    // A released tick away from every button re-checks them all after radio is set to 2, which is
    // not the button's value 7.
    tick(500, 500, false);
    EXPECT_EQ(bs[1].lit, 0);
}

TEST_F(SimpleGui, ADraggedBarFollowsTheMouseOutsideItsRectangle)
{
    int32_t value = 0;
    SIMPGUI_create_h_drag_bar(1, 0, &value, 0, 0, 110, 10, 0, 100, 10, 10, LEFT);
    SIMPGUI_draw_all_buttons(-1, false); // places the handle
    tick(5, 5, true);                    // on the handle
    EXPECT_EQ(priority_button, 0);
    // While the handle is held, the mouse's x still moves the bar even though y 300 is far outside
    // it.
    tick(55, 300, true); // far below the bar
    EXPECT_EQ(value, 50);
    tick(500, 300, true);
    EXPECT_EQ(value, 100);
    tick(500, 300, false);
    EXPECT_EQ(priority_button, -1);
    // A click beside the handle pages.
    SIMPGUI_draw_all_buttons(-1, false);
    click(2, 5);
    // A click beside the handle pages down from 100 by 10 instead of dragging.
    EXPECT_EQ(value, 90);
}

TEST_F(SimpleGui, GroupsSleepWakeAndDieTogether)
{
    int32_t a = 0, b = 0;
    SIMPGUI_create_toggle_button(1, 0, &a, 0, 0, -1, 0, LEFT);
    SIMPGUI_create_toggle_button(2, 0, &b, 100, 0, -1, 0, LEFT);
    SIMPGUI_sleep_group(1);
    click(10, 10);
    EXPECT_EQ(a, 0); // asleep: not checked
    SIMPGUI_wake_group(1);
    click(10, 10);
    EXPECT_EQ(a, 1);
    // Group -1 removes the buttons of both groups 1 and 2.
    SIMPGUI_kill_group(-1);
    EXPECT_FALSE(SIMPGUI_does_button_exist(1, 0));
    EXPECT_FALSE(SIMPGUI_does_button_exist(2, 0));
}

TEST_F(SimpleGui, AFullPoolRefusesANewButton)
{
    int32_t v = 0;
    // Every slot up to SIMPGUI_MAX_BUTTONS is filled first, so the next create has no room and
    // returns -1 with a message on stderr.
    for (int i = 0; i < SIMPGUI_MAX_BUTTONS; i++) ASSERT_GE(SIMPGUI_create_toggle_button(1, i, &v, 0, 0, -1, 0, LEFT), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SIMPGUI_create_toggle_button(1, 999, &v, 0, 0, -1, 0, LEFT), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Could not create button!"), std::string::npos) << said;
}
} // namespace
