// The platform input layer against SDL itself (events, SDL's virtual
// joysticks) and through the test seam.
#include <gtest/gtest.h>

#include <SDL.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "input/platform_input.h"

namespace {
// SDL's virtual joystick API: devices that the port scan finds as it finds real ones.
struct virtual_devices {
    std::vector<int> indices;
    ~virtual_devices()
    {
        // Devices are detached from the last attached back to the first, so the indices still
        // recorded keep naming the devices they were taken for as earlier entries drop out of
        // SDL's list.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) SDL_JoystickDetachVirtual(*it);
        // Pumping and polling after the detach lets the platform layer drop the ports, so the next
        // test starts with no devices.
        PLATFORM_INPUT_pump_events();
        PLATFORM_INPUT_poll_joysticks();
    }
    int attach(bool controller)
    {
        SDL_VirtualJoystickDesc desc;
        // SDL_zero clears every field of the description, so all callbacks and unset counts are
        // zero before the few fields below are filled.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // A controller gets SDL's full set of controller axes and buttons; a plain joystick gets 3
        // axes and 5 buttons, which APlainJoystickHasOneStickWithAllItsAxes checks.
        desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 3;
        desc.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : 5;
        desc.name = controller ? "Kestran test controller" : "Kestran test joystick";
        // A negative index means SDL refused the device; only successes are kept, so the
        // destructor detaches nothing that was never attached.
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) indices.push_back(index);
        return index;
    }
};

// Brings the platform layer up to date: queued SDL events first, then a joystick poll that sees
// any devices those events added or removed.
void settle()
{
    PLATFORM_INPUT_pump_events();
    PLATFORM_INPUT_poll_joysticks();
}

class PlatformInput : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The joystick subsystem must be up before any test attaches virtual devices; on failure
        // SDL's error text is shown.
        ASSERT_EQ(PLATFORM_INPUT_install_joystick(), 0) << SDL_GetError();
        settle();
        // A quit request left by an earlier test would otherwise end waits and fail the quit
        // checks here.
        PLATFORM_INPUT_clear_quit_requested();
    }
    void TearDown() override
    {
        // Leaving test mode here, even after a failed assertion, keeps the seam from standing in
        // for SDL in the next test.
        PLATFORM_INPUT_set_test_mode(false);
        PLATFORM_INPUT_clear_quit_requested();
    }
};
} // namespace

TEST_F(PlatformInput, KeyCodesMapToScancodes)
{
    struct {
        // Engine key codes paired with SDL scancodes: letters from 1 (A) to 26 (Z), digits from
        // 27, keypad digits from 37, F1 to F12 at 47 to 58, and so on up to 114.
        int code, scancode;
    } cases[] = {{1, SDL_SCANCODE_A},       {26, SDL_SCANCODE_Z},         {27, SDL_SCANCODE_0},
                 {28, SDL_SCANCODE_1},      {37, SDL_SCANCODE_KP_0},      {38, SDL_SCANCODE_KP_1},
                 {47, SDL_SCANCODE_F1},     {58, SDL_SCANCODE_F12},       {59, SDL_SCANCODE_ESCAPE},
                 {67, SDL_SCANCODE_RETURN}, {71, SDL_SCANCODE_NONUSBACKSLASH}, {75, SDL_SCANCODE_SPACE},
                 {82, SDL_SCANCODE_LEFT},   {83, SDL_SCANCODE_RIGHT},     {84, SDL_SCANCODE_UP},
                 {85, SDL_SCANCODE_DOWN},   {90, SDL_SCANCODE_KP_PERIOD}, {91, SDL_SCANCODE_KP_ENTER},
                 {103, SDL_SCANCODE_LSHIFT}, {108, SDL_SCANCODE_RALT},    {111, SDL_SCANCODE_APPLICATION},
                 {114, SDL_SCANCODE_CAPSLOCK}};
    for (const auto &c : cases) EXPECT_EQ(PLATFORM_INPUT_scancode_of(c.code), c.scancode) << c.code;
    // The keys of other keyboards, and codes outside 1..114, are never down.
    for (int code : {0, 94, 95, 102, 115, -1}) EXPECT_EQ(PLATFORM_INPUT_scancode_of(code), -1) << code;
    // With every code from 1 to 114 held through the seam, code 95 still reads up because it maps
    // to no scancode, while 75 (space) reads down.
    PLATFORM_INPUT_set_test_mode(true);
    for (int code = 1; code <= 114; code++) PLATFORM_INPUT_test_set_key(code, true);
    EXPECT_FALSE(PLATFORM_INPUT_key_state(95));
    EXPECT_TRUE(PLATFORM_INPUT_key_state(75));
    EXPECT_TRUE(PLATFORM_INPUT_any_key_pressed());
    // Releasing all clears every held key, so no key counts as pressed.
    PLATFORM_INPUT_test_release_all();
    EXPECT_FALSE(PLATFORM_INPUT_any_key_pressed());
}

TEST_F(PlatformInput, QuitEventsAndTheWheelArriveThroughThePump)
{
    // Baselines are taken because earlier tests may already have moved the quit count and the
    // wheel.
    int quits = PLATFORM_INPUT_debug_quit_count();
    int z = PLATFORM_INPUT_mouse_z();
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    // Two wheel events of +3 and -1 should move the wheel position by +2 in all.
    event.wheel.y = 3;
    SDL_PushEvent(&event);
    event.wheel.y = -1;
    SDL_PushEvent(&event);
    SDL_zero(event);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    // No pump is called first: this check expects quit_requested itself to take the queued events,
    // the wheel events included.
    EXPECT_TRUE(PLATFORM_INPUT_quit_requested());
    EXPECT_EQ(PLATFORM_INPUT_mouse_z(), z + 2);
    // The single SDL_QUIT event raises the count by exactly one.
    EXPECT_EQ(PLATFORM_INPUT_debug_quit_count(), quits + 1);
    PLATFORM_INPUT_clear_quit_requested();
    EXPECT_FALSE(PLATFORM_INPUT_quit_requested());
}

TEST_F(PlatformInput, WaitingForAKeyEndsOnQuitAndWhereNoKeyCanArrive)
{
    // A pending key press is taken; with none, a run without a keyboard does not wait.
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_q;
    SDL_PushEvent(&event);
    // The pending q is taken; the second read finds no key and, as the comment above says, returns
    // 0 instead of waiting.
    EXPECT_EQ(PLATFORM_INPUT_readkey_ascii(), 'q');
    EXPECT_EQ(PLATFORM_INPUT_readkey_ascii(), 0);

    SDL_zero(event);
    // The quit is queued ahead of the w, so the read ends on the quit with 0 and leaves the w
    // behind.
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_w;
    SDL_PushEvent(&event);
    EXPECT_EQ(PLATFORM_INPUT_readkey_ascii(), 0);
    EXPECT_TRUE(PLATFORM_INPUT_quit_flag());
    // The quit request stays and keeps ending waits.
    EXPECT_EQ(PLATFORM_INPUT_readkey_ascii(), 0);
    PLATFORM_INPUT_clear_quit_requested();
    // Clearing the request and pumping empties the queue of the leftover w, so it cannot reach the
    // next test.
    PLATFORM_INPUT_pump_events();
}

TEST_F(PlatformInput, NineVirtualControllersBecomeEightPortsAndUnpluggingRescans)
{
    // Held in scope so every attached device is detached even when an assertion below ends the
    // test early.
    virtual_devices devices;
    // Nine devices for a layer that keeps PLATFORM_INPUT_MAX_PORTS ports; the ninth must find no
    // port.
    for (int i = 0; i < 9; i++) ASSERT_GE(devices.attach(true), 0) << SDL_GetError();
    // The port generation is expected to rise when the attach events make the layer rescan its
    // ports.
    int generation = PLATFORM_INPUT_port_generation();
    settle();
    EXPECT_GT(PLATFORM_INPUT_port_generation(), generation);
    ASSERT_EQ(PLATFORM_INPUT_num_joysticks(), PLATFORM_INPUT_MAX_PORTS);
    for (int port = 0; port < PLATFORM_INPUT_MAX_PORTS; port++) {
        // The controller layout: 21 buttons and 3 sticks, the first stick with two axes, the
        // second signed and the third (the triggers) unsigned.
        EXPECT_EQ(PLATFORM_INPUT_joystick_num_buttons(port), 21);
        EXPECT_EQ(PLATFORM_INPUT_joystick_num_sticks(port), 3);
        EXPECT_EQ(PLATFORM_INPUT_joystick_stick_num_axes(port, 0), 2);
        EXPECT_TRUE(PLATFORM_INPUT_joystick_stick_is_signed(port, 1));
        EXPECT_FALSE(PLATFORM_INPUT_joystick_stick_is_signed(port, 2));
    }
    // Each device detached here is popped, so the destructor does not detach it a second time;
    // nine devices become seven and the ports follow.
    SDL_JoystickDetachVirtual(devices.indices.back());
    devices.indices.pop_back();
    SDL_JoystickDetachVirtual(devices.indices.back());
    devices.indices.pop_back();
    settle();
    EXPECT_EQ(PLATFORM_INPUT_num_joysticks(), 7);
    // Out of range ports, buttons and axes answer 0.
    EXPECT_EQ(PLATFORM_INPUT_joystick_num_buttons(7), 0);
    EXPECT_EQ(PLATFORM_INPUT_joystick_button_state(0, 21), 0);
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(0, 3, 0), 0);
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(-1, 0, 0), 0);
    // An out-of-range port reports its stick as signed, unlike the other queries, which answer 0.
    EXPECT_TRUE(PLATFORM_INPUT_joystick_stick_is_signed(9, 2));
}

TEST_F(PlatformInput, ControllerSticksTriggersAndButtonsReadInEngineUnits)
{
    virtual_devices devices;
    ASSERT_GE(devices.attach(true), 0) << SDL_GetError();
    settle();
    ASSERT_EQ(PLATFORM_INPUT_num_joysticks(), 1);
    // A handle of the test's own is needed to set the virtual device's axes and buttons.
    SDL_Joystick *joystick = SDL_JoystickOpen(devices.indices[0]);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(0, 2, 0), 0); // a trigger at rest
    // SDL's full range maps to engine units: -32768 on the left stick reads -128, 32767 on the
    // right stick reads 128, and a trigger at 32767 reads 255.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    settle();
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(0, 0, 0), -128);
    // Stick 1 axis 1 is the right stick's vertical axis; stick 2 axis 1 is the right trigger.
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(0, 1, 1), 128);
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(0, 2, 1), 255);
    EXPECT_EQ(PLATFORM_INPUT_joystick_button_state(0, SDL_CONTROLLER_BUTTON_A), 1);
    EXPECT_EQ(PLATFORM_INPUT_joystick_button_state(0, SDL_CONTROLLER_BUTTON_B), 0);
    SDL_JoystickClose(joystick);
}

TEST_F(PlatformInput, APlainJoystickHasOneStickWithAllItsAxes)
{
    virtual_devices devices;
    ASSERT_GE(devices.attach(false), 0) << SDL_GetError();
    settle();
    ASSERT_EQ(PLATFORM_INPUT_num_joysticks(), 1);
    // A device that is not a controller is read as one signed stick holding every axis, here 3,
    // with its 5 buttons.
    EXPECT_EQ(PLATFORM_INPUT_joystick_num_buttons(0), 5);
    EXPECT_EQ(PLATFORM_INPUT_joystick_num_sticks(0), 1);
    EXPECT_EQ(PLATFORM_INPUT_joystick_stick_num_axes(0, 0), 3);
    EXPECT_TRUE(PLATFORM_INPUT_joystick_stick_is_signed(0, 0));
    SDL_Joystick *joystick = SDL_JoystickOpen(devices.indices[0]);
    ASSERT_NE(joystick, nullptr);
    // Axis 2 of the device becomes axis 2 of stick 0, scaled as a controller stick is, so -32768
    // reads -128.
    SDL_JoystickSetVirtualAxis(joystick, 2, -32768);
    SDL_JoystickSetVirtualButton(joystick, 4, 1);
    settle();
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(0, 0, 2), -128);
    EXPECT_EQ(PLATFORM_INPUT_joystick_button_state(0, 4), 1);
    SDL_JoystickClose(joystick);
}

TEST_F(PlatformInput, TheSeamStandsInForKeysMouseAndPorts)
{
    PLATFORM_INPUT_set_test_mode(true);
    // In test mode the ports are the seam's, and it starts with none.
    EXPECT_EQ(PLATFORM_INPUT_num_joysticks(), 0);
    PLATFORM_INPUT_test_set_key(75, true);
    EXPECT_TRUE(PLATFORM_INPUT_key_state(75));
    PLATFORM_INPUT_test_set_mouse(10, 20, 5);
    // The seam's mouse values are only seen after poll_mouse copies them into the position and
    // button mask.
    PLATFORM_INPUT_poll_mouse();
    EXPECT_EQ(PLATFORM_INPUT_mouse_x(), 10);
    EXPECT_EQ(PLATFORM_INPUT_mouse_y(), 20);
    EXPECT_EQ(PLATFORM_INPUT_mouse_buttons_mask(), 5);
    PLATFORM_INPUT_test_set_port_count(2);
    // Port 0 keeps the default controller layout of 21 buttons, while port 1 becomes a plain
    // device with 4 buttons and 6 axes on its single stick.
    PLATFORM_INPUT_test_set_port(1, false, 4, 6);
    PLATFORM_INPUT_test_set_pad_button(1, 3, true);
    PLATFORM_INPUT_test_set_axis(1, 0, 5, -40);
    EXPECT_EQ(PLATFORM_INPUT_joystick_num_buttons(0), 21);
    EXPECT_EQ(PLATFORM_INPUT_joystick_num_buttons(1), 4);
    EXPECT_EQ(PLATFORM_INPUT_joystick_stick_num_axes(1, 0), 6);
    EXPECT_EQ(PLATFORM_INPUT_joystick_button_state(1, 3), 1);
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(1, 0, 5), -40);
    // Port 1 has only stick 0, so stick 1 answers 0.
    EXPECT_EQ(PLATFORM_INPUT_joystick_axis_pos(1, 1, 0), 0);
    PLATFORM_INPUT_test_queue_key_ascii('x');
    // A queued character is read once; the next read finds the queue empty and returns 0.
    EXPECT_EQ(PLATFORM_INPUT_readkey_ascii(), 'x');
    EXPECT_EQ(PLATFORM_INPUT_readkey_ascii(), 0);
    PLATFORM_INPUT_test_request_quit();
    EXPECT_TRUE(PLATFORM_INPUT_quit_flag());
    // Leaving the seam returns to SDL's devices.
    PLATFORM_INPUT_set_test_mode(false);
    EXPECT_FALSE(PLATFORM_INPUT_key_state(75));
}

namespace {
// Runs the body in a forked child (signal handlers are the whole process's);
// the child's wait status.
template <typename body_type> int in_child(body_type body)
{
    // The parent keeps its signal handlers: only the child installs the quit handlers and may be
    // killed by a signal.
    pid_t child = fork();
    if (child == 0) {
        body();
        // _exit skips the child's copy of atexit handlers and test teardown, so only the parent
        // reports results.
        _exit(0);
    }
    int status = 0;
    // The raw wait status is returned so the caller can tell a normal exit from death by a signal.
    waitpid(child, &status, 0);
    return status;
}
} // namespace

TEST(PlatformInputSignals, QuitSignalsBecomeRequestsThatSayWhoAsked)
{
    int status = in_child([] {
        PLATFORM_INPUT_set_up_quit_signals(true);
        struct {
            int signal_number;
            PLATFORM_INPUT_quit_source source;
        } cases[] = {{SIGINT, PLATFORM_INPUT_QUIT_ASKED},
                     {SIGTERM, PLATFORM_INPUT_QUIT_TERMINATE},
                     {SIGHUP, PLATFORM_INPUT_QUIT_TERMINATE}};
        // Each failed check exits with its own code: the tens name the case, the units the check,
        // so 22 is the second case's pump check.
        int step = 10;
        for (const auto &c : cases) {
            PLATFORM_INPUT_clear_quit_requested();
            // Raising the signal only marks it; the quit flag must stay down until the pump takes
            // it.
            raise(c.signal_number);
            // The pump takes it, as it takes the platform's quit event.
            if (PLATFORM_INPUT_quit_flag()) _exit(step + 1);
            PLATFORM_INPUT_pump_events();
            if (!PLATFORM_INPUT_quit_flag()) _exit(step + 2);
            // SIGINT counts as asked, SIGTERM and SIGHUP as terminate.
            if (PLATFORM_INPUT_quit_requested_by() != c.source) _exit(step + 3);
            step += 10;
        }
        // Until cleared, the strongest of the requests is kept.
        PLATFORM_INPUT_clear_quit_requested();
        raise(SIGTERM);
        PLATFORM_INPUT_pump_events();
        raise(SIGINT);
        PLATFORM_INPUT_pump_events();
        // TERMINATE raised first outranks the later INT, so the source stays TERMINATE.
        if (PLATFORM_INPUT_quit_requested_by() != PLATFORM_INPUT_QUIT_TERMINATE) _exit(step + 1);
        PLATFORM_INPUT_clear_quit_requested();
        // Clearing resets both the flag and the source to none.
        if (PLATFORM_INPUT_quit_flag() || PLATFORM_INPUT_quit_requested_by() != PLATFORM_INPUT_QUIT_NONE) {
            _exit(step + 2);
        }
        // A second signal before the pump has taken the first: nothing is
        // listening, so it ends the process as it would have.
        raise(SIGTERM);
        // If this second signal does not kill the child, the body returns and the child exits 0,
        // which the parent reports as a failure.
        raise(SIGTERM);
    });
    // A normal exit means a check failed; its exit code names which one.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed its check " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(PlatformInputSignals, QuitSignalsNotCaughtKeepTheirUsualEffectWithSdlRunning)
{
    // Without caught quit signals, SIGINT and SIGTERM must still end the child by that same signal
    // after SDL's events have started.
    for (int signal_number : {SIGINT, SIGTERM}) {
        int status = in_child([signal_number] {
            PLATFORM_INPUT_set_up_quit_signals(false);
            PLATFORM_INPUT_pump_events(); // SDL's events are running from here
            raise(signal_number);
            PLATFORM_INPUT_pump_events();
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
        EXPECT_EQ(WTERMSIG(status), signal_number);
    }
}
