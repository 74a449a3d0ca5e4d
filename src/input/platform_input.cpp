/*
 * Reads SDL keyboard, mouse, joystick and game-controller input in the engine's own key codes and
 * port numbers. While test.on is set, a test seam answers instead of SDL. The pump drains SDL's
 * queue into the counters, the wheel sum, the quit flag and the rescan flag, and also takes a quit
 * signal that on_quit_signal left in an atomic. poll_mouse and poll_joysticks refresh the state
 * that the query functions read; a device arrival only marks a rescan for the next joystick poll.
 * Each rescan and each change to the test ports bumps port_generation.
 */
#include "input/platform_input.h"

#include <algorithm>
#include <cstdint>

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <vector>

namespace {
bool quit_flag = false;
// The strongest source since the last clear; QUIT_TERMINATE outranks QUIT_ASKED.
PLATFORM_INPUT_quit_source quit_source = PLATFORM_INPUT_QUIT_NONE;
// The quit signal the pump has not taken yet (0 when none); the only thing
// a signal handler touches.
std::atomic<int> pending_quit_signal{0};
// A signal handler may touch only lock-free atomics, so the build fails wherever this one would
// need a lock.
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
bool headless = false;
int mouse_x = 0, mouse_y = 0, mouse_z = 0, mouse_mask = 0;
bool mouse_in_logical_pixels = false;
int pump_count = 0, event_count = 0, window_event_count = 0, keydown_count = 0, quit_count = 0;
// Set by device events; the rescan itself waits for PLATFORM_INPUT_poll_joysticks.
bool g_need_rescan_joy = false;
bool joystick_installed = false;
int port_generation = 0;

// controller is non-null only for a game controller, whose joystick handle comes from it and is
// not closed separately.
struct JoyPort {
    SDL_Joystick *joystick;
    SDL_GameController *controller;
    bool is_controller;
};
std::vector<JoyPort> g_joyports;

// A controller always reports this many buttons and three sticks: left, right, and the two
// triggers as the third.
constexpr int CONTROLLER_BUTTONS = 21;
constexpr int CONTROLLER_STICKS = 3;
constexpr int TRIGGER_STICK = 2;

// Engine key code -> SDL scancode; 0 for keys that are never down.
const short key_scancodes[PLATFORM_INPUT_KEY_CODES] = {
    0,
    // 1-26: A to Z
    4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
    // 27-36: 0, 1 to 9
    39, 30, 31, 32, 33, 34, 35, 36, 37, 38,
    // 37-46: keypad 0, keypad 1 to 9
    98, 89, 90, 91, 92, 93, 94, 95, 96, 97,
    // 47-58: F1 to F12
    58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69,
    // 59-75
    41, 53, 45, 46, 42, 43, 47, 48, 40, 51, 52, 49, 100, 54, 55, 56, 44,
    // 76-93
    73, 76, 74, 77, 75, 78, 80, 79, 82, 81, 84, 85, 86, 87, 99, 88, 70, 72,
    // 94-102: never down
    0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 103-114
    225, 229, 224, 228, 226, 230, 227, 231, 101, 71, 83, 57};

// The test seam's devices.
constexpr int TEST_MAX_BUTTONS = 64;
constexpr int TEST_MAX_AXES = 16;
// A pretend device; a controller reads 2 axes per stick whatever axes holds.
struct test_port {
    bool controller;
    int buttons;
    int axes;
    bool button_down[TEST_MAX_BUTTONS];
    int axis[CONTROLLER_STICKS][TEST_MAX_AXES];
};
struct test_devices {
    bool on = false;
    bool keys[PLATFORM_INPUT_KEY_CODES] = {};
    int mouse_x = 0, mouse_y = 0, mouse_mask = 0;
    int port_count = 0;
    test_port ports[PLATFORM_INPUT_MAX_PORTS] = {};
    // One character for readkey, -1 when none.
    int queued_ascii = -1;
};
test_devices test;

void ensure_events()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_InitSubSystem(SDL_INIT_EVENTS);
}

void close_ports()
{
    for (JoyPort &port : g_joyports) {
        if (port.controller) SDL_GameControllerClose(port.controller);
        else if (port.joystick) SDL_JoystickClose(port.joystick);
    }
    g_joyports.clear();
}

// Closes every device and reopens up to PLATFORM_INPUT_MAX_PORTS in SDL's device order, so port
// numbers may shift after any change. A game controller that fails to open as one is retried as a
// plain joystick.
void rescan_joyports()
{
    close_ports();
    int devices = SDL_NumJoysticks();
    for (int i = 0; i < devices && (int)g_joyports.size() < PLATFORM_INPUT_MAX_PORTS; i++) {
        if (SDL_IsGameController(i)) {
            SDL_GameController *controller = SDL_GameControllerOpen(i);
            if (controller) {
                g_joyports.push_back({SDL_GameControllerGetJoystick(controller), controller, true});
                continue;
            }
        }
        SDL_Joystick *joystick = SDL_JoystickOpen(i);
        if (joystick) g_joyports.push_back({joystick, nullptr, false});
    }
    g_need_rescan_joy = false;
    port_generation++;
}

const JoyPort *port_at(int port)
{
    if (port < 0 || port >= (int)g_joyports.size()) return nullptr;
    return &g_joyports[(size_t)port];
}

const test_port *test_port_at(int port)
{
    if (port < 0 || port >= test.port_count) return nullptr;
    return &test.ports[port];
}

void reset_test_port(test_port &port)
{
    port = test_port{};
    port.controller = true;
    port.buttons = CONTROLLER_BUTTONS;
    port.axes = 2;
}

// Keeps the highest-ranked source, so a SIGINT after a SIGTERM does not lower it.
void note_quit_request(PLATFORM_INPUT_quit_source source)
{
    quit_flag = true;
    if (source > quit_source) quit_source = source;
    quit_count++;
}

// Only swaps the atomic from 0 to the signal number. If a signal is already waiting, it restores
// the default action and re-raises; the handler's mask holds the raised signal until the handler
// returns, and then it takes its default effect.
extern "C" void on_quit_signal(int signal_number)
{
    int none = 0;
    if (pending_quit_signal.compare_exchange_strong(none, signal_number)) return;
    // The last one is still waiting for the pump: nobody is listening, so
    // this one has its usual effect.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Clears the slot before reporting, so a later signal can be stored again; SIGINT counts as a
// person asking, SIGTERM and SIGHUP as the system.
void take_quit_signal()
{
    int signal_number = pending_quit_signal.exchange(0);
    if (signal_number == 0) return;
    note_quit_request(signal_number == SIGINT ? PLATFORM_INPUT_QUIT_ASKED : PLATFORM_INPUT_QUIT_TERMINATE);
}

void handle_event(const SDL_Event &event)
{
    event_count++;
    switch (event.type) {
    case SDL_QUIT: note_quit_request(PLATFORM_INPUT_QUIT_ASKED); break;
    case SDL_WINDOWEVENT: window_event_count++; break;
    case SDL_KEYDOWN: keydown_count++; break;
    // Only vertical steps are summed, and nothing here resets the sum.
    case SDL_MOUSEWHEEL: mouse_z += event.wheel.y; break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: g_need_rescan_joy = true; break;
    default: break;
    }
}

// Nothing can deliver a key press without a real video driver.
bool keyboard_can_arrive()
{
    // Headless runs, no video, and SDL's dummy and offscreen drivers all mean readkey must not
    // block.
    if (headless || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "dummy") != 0 && strcmp(driver, "offscreen") != 0;
}
} // namespace

// Always succeeds; it only makes sure SDL's event subsystem runs, as the mouse install below does
// too.
int PLATFORM_INPUT_install_keyboard()
{
    ensure_events();
    return 0;
}

int PLATFORM_INPUT_install_mouse()
{
    ensure_events();
    return 0;
}

int PLATFORM_INPUT_install_joystick()
{
    // Haptics are optional: many machines have joysticks without them.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return -1;
    }
    // Joystick polling checks this flag before touching SDL.
    joystick_installed = true;
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_GameControllerEventState(SDL_ENABLE);
    rescan_joyports();
    return 0;
}

void PLATFORM_INPUT_remove_joystick() { close_ports(); }

void PLATFORM_INPUT_pump_events()
{
    ensure_events();
    pump_count++;
    // A waiting signal is taken before the queue, so it sets the quit flag even when no SDL event
    // arrives.
    take_quit_signal();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
}

void PLATFORM_INPUT_set_up_quit_signals(bool catch_them)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = catch_them ? on_quit_signal : SIG_DFL;
    // SA_RESTART resumes interrupted system calls, and the mask blocks all three quit signals
    // while the handler runs, so one cannot interrupt another halfway.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal_number : QUIT_SIGNALS) sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : QUIT_SIGNALS) sigaction(signal_number, &action, nullptr);
}

void PLATFORM_INPUT_begin_frame() { PLATFORM_INPUT_pump_events(); }

bool PLATFORM_INPUT_quit_requested()
{
    PLATFORM_INPUT_pump_events();
    return quit_flag;
}

bool PLATFORM_INPUT_quit_flag() { return quit_flag; }
PLATFORM_INPUT_quit_source PLATFORM_INPUT_quit_requested_by() { return quit_source; }
// The debug quit count keeps counting.
void PLATFORM_INPUT_clear_quit_requested()
{
    quit_flag = false;
    quit_source = PLATFORM_INPUT_QUIT_NONE;
}
void PLATFORM_INPUT_set_headless(bool on) { headless = on; }

int PLATFORM_INPUT_scancode_of(int code)
{
    if (code < 1 || code >= PLATFORM_INPUT_KEY_CODES) return -1;
    return key_scancodes[code] ? key_scancodes[code] : -1;
}

bool PLATFORM_INPUT_key_state(int code)
{
    // Keys without a scancode read as up even in test mode.
    int scancode = PLATFORM_INPUT_scancode_of(code);
    if (scancode < 0) return false;
    if (test.on) return test.keys[code];
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
    int count = 0;
    const Uint8 *state = SDL_GetKeyboardState(&count);
    return state && scancode < count && state[scancode];
}

bool PLATFORM_INPUT_any_key_pressed()
{
    for (int code = 1; code < PLATFORM_INPUT_KEY_CODES; code++) {
        if (PLATFORM_INPUT_key_state(code)) return true;
    }
    return false;
}

// Test mode hands over the queued character once; none queued (-1) or a non-positive one gives 0.
int PLATFORM_INPUT_readkey_ascii()
{
    if (test.on) {
        int ascii = test.queued_ascii;
        test.queued_ascii = -1;
        return ascii > 0 ? ascii : 0;
    }
    ensure_events();
    // Waits in short slices so that a quit request, however it arrives, ends
    // the wait. Where no key can arrive (headless runs) only the keys
    // already queued are taken.
    for (;;) {
        take_quit_signal();
        if (quit_flag) return 0;
        SDL_Event event;
        bool waiting = keyboard_can_arrive();
        // When keys can arrive, it waits 50 ms per slice and loops on timeout; otherwise a drained
        // queue returns 0.
        if (!(waiting ? SDL_WaitEventTimeout(&event, 50) : SDL_PollEvent(&event))) {
            if (!waiting) return 0;
            continue;
        }
        // Each event still reaches handle_event, so a window close during the wait sets the flag
        // checked on the next pass.
        handle_event(event);
        if (event.type == SDL_KEYDOWN) {
            SDL_Keycode key = event.key.keysym.sym;
            // Characters come back as themselves (Escape 27); a key whose symbol is 256 or more
            // gives 0.
            return (key == SDLK_ESCAPE || (key >= 0 && key < 256)) ? (int)key : 0;
        }
    }
}

void PLATFORM_INPUT_poll_mouse()
{
    if (test.on) {
        mouse_x = test.mouse_x;
        mouse_y = test.mouse_y;
        // Only the three button bits are kept.
        mouse_mask = test.mouse_mask & 7;
        return;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    Uint32 buttons = SDL_GetMouseState(&mouse_x, &mouse_y);
    if (mouse_in_logical_pixels) {
        SDL_Window *focus = SDL_GetMouseFocus();
        SDL_Renderer *renderer = focus ? SDL_GetRenderer(focus) : nullptr;
        if (renderer) {
            float lx = 0, ly = 0;
            // Maps window pixels through the focused window's renderer scaling, truncated toward
            // zero; without focus or a renderer, window pixels stand.
            SDL_RenderWindowToLogical(renderer, mouse_x, mouse_y, &lx, &ly);
            mouse_x = (int)lx;
            mouse_y = (int)ly;
        }
    }
    mouse_mask = 0;
    if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) mouse_mask |= 1;
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) mouse_mask |= 2;
    if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) mouse_mask |= 4;
}

int PLATFORM_INPUT_mouse_x() { return mouse_x; }
int PLATFORM_INPUT_mouse_y() { return mouse_y; }
int PLATFORM_INPUT_mouse_z() { return mouse_z; }
int PLATFORM_INPUT_mouse_buttons_mask() { return mouse_mask; }

void PLATFORM_INPUT_warp_mouse(int x, int y)
{
    // Moves the seam's pointer, which input scripts read back before changing buttons.
    if (test.on) {
        test.mouse_x = x;
        test.mouse_y = y;
        return;
    }
    SDL_Window *window = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseFocus() : nullptr;
    if (window) SDL_WarpMouseInWindow(window, x, y);
}

void PLATFORM_INPUT_poll_joysticks()
{
    // A pending rescan runs here, before the update.
    if (test.on || !joystick_installed) return;
    if (g_need_rescan_joy) rescan_joyports();
    SDL_GameControllerUpdate();
    SDL_JoystickUpdate();
}

int PLATFORM_INPUT_num_joysticks() { return test.on ? test.port_count : (int)g_joyports.size(); }

int PLATFORM_INPUT_joystick_num_buttons(int port)
{
    if (test.on) {
        const test_port *t = test_port_at(port);
        return t ? t->buttons : 0;
    }
    const JoyPort *p = port_at(port);
    if (!p) return 0;
    return p->is_controller ? CONTROLLER_BUTTONS : SDL_JoystickNumButtons(p->joystick);
}

int PLATFORM_INPUT_joystick_button_state(int port, int button)
{
    // A missing port has 0 buttons, so this bound also keeps bad ports away from the array and
    // port_at below.
    if (button < 0 || button >= PLATFORM_INPUT_joystick_num_buttons(port)) return 0;
    if (test.on) return test.ports[port].button_down[button] ? 1 : 0;
    const JoyPort *p = port_at(port);
    if (p->is_controller) return SDL_GameControllerGetButton(p->controller, (SDL_GameControllerButton)button);
    return SDL_JoystickGetButton(p->joystick, button);
}

int PLATFORM_INPUT_joystick_num_sticks(int port)
{
    if (test.on) {
        const test_port *t = test_port_at(port);
        return t ? (t->controller ? CONTROLLER_STICKS : 1) : 0;
    }
    const JoyPort *p = port_at(port);
    if (!p) return 0;
    return p->is_controller ? CONTROLLER_STICKS : 1;
}

int PLATFORM_INPUT_joystick_stick_num_axes(int port, int stick)
{
    // A bad port has no sticks, so every stick index is rejected here.
    if (stick < 0 || stick >= PLATFORM_INPUT_joystick_num_sticks(port)) return 0;
    if (test.on) {
        const test_port &t = test.ports[port];
        return t.controller ? 2 : t.axes;
    }
    const JoyPort *p = port_at(port);
    return p->is_controller ? 2 : SDL_JoystickNumAxes(p->joystick);
}

bool PLATFORM_INPUT_joystick_stick_is_signed(int port, int stick)
{
    bool controller;
    if (test.on) {
        const test_port *t = test_port_at(port);
        if (!t) return true;
        controller = t->controller;
    } else {
        const JoyPort *p = port_at(port);
        if (!p) return true;
        controller = p->is_controller;
    }
    // Only a controller's third stick, the triggers, is unsigned; an unknown port reads as signed.
    return !(controller && stick == TRIGGER_STICK);
}

int PLATFORM_INPUT_joystick_axis_pos(int port, int stick, int axis)
{
    // A bad port or stick gives 0 axes, so the lookups below only see valid indices.
    if (axis < 0 || axis >= PLATFORM_INPUT_joystick_stick_num_axes(port, stick)) return 0;
    if (test.on) return test.ports[port].axis[stick][axis];
    const JoyPort *p = port_at(port);
    if (p->is_controller) {
        static const SDL_GameControllerAxis axes[CONTROLLER_STICKS][2] = {
            {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY},
            {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY},
            {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}};
        int value = SDL_GameControllerGetAxis(p->controller, axes[stick][axis]);
        // Scales SDL's -32768..32767: a stick at 16384 gives 64 and at -32768 gives -128; a
        // trigger at 32767 gives 255.
        return stick == TRIGGER_STICK ? (int)(value / 32767.0 * 255) : (int)(value / 32767.0 * 128);
    }
    return (int)(SDL_JoystickGetAxis(p->joystick, axis) / 32767.0 * 128);
}

int PLATFORM_INPUT_port_generation() { return port_generation; }

// These stubs report that no calibration is ever needed.
bool PLATFORM_INPUT_joystick_needs_calibration(int) { return false; }
const char *PLATFORM_INPUT_calibrate_joystick_name(int) { return ""; }
int PLATFORM_INPUT_calibrate_joystick(int) { return 0; }

int PLATFORM_INPUT_debug_pump_count() { return pump_count; }
int PLATFORM_INPUT_debug_event_count() { return event_count; }
int PLATFORM_INPUT_debug_window_event_count() { return window_event_count; }
int PLATFORM_INPUT_debug_keydown_count() { return keydown_count; }
int PLATFORM_INPUT_debug_quit_count() { return quit_count; }

void PLATFORM_INPUT_set_mouse_in_logical_pixels(bool on) { mouse_in_logical_pixels = on; }

// Switching on from off puts every key, button and axis at rest, with every port a controller and
// no ports counted. Switching on while already on keeps the state. Each call counts as a port
// scan.
void PLATFORM_INPUT_set_test_mode(bool on)
{
    if (on && !test.on) {
        test = test_devices{};
        for (test_port &port : test.ports) reset_test_port(port);
    }
    test.on = on;
    port_generation++;
}

bool PLATFORM_INPUT_test_mode() { return test.on; }

void PLATFORM_INPUT_test_set_key(int code, bool down)
{
    if (code >= 1 && code < PLATFORM_INPUT_KEY_CODES) test.keys[code] = down;
}

// Port geometry, port count and the wheel sum are kept.
void PLATFORM_INPUT_test_release_all()
{
    memset(test.keys, 0, sizeof test.keys);
    test.mouse_mask = 0;
    for (test_port &port : test.ports) {
        memset(port.button_down, 0, sizeof port.button_down);
        memset(port.axis, 0, sizeof port.axis);
    }
}

void PLATFORM_INPUT_test_set_mouse(int x, int y, int buttons_mask)
{
    test.mouse_x = x;
    test.mouse_y = y;
    test.mouse_mask = buttons_mask;
}

void PLATFORM_INPUT_test_move_wheel(int amount)
{
    // The wheel's sum saturates rather than overflow.
    int64_t sum = (int64_t)mouse_z + amount;
    // Clamped to half the int range each way; real wheel events add to the same sum.
    mouse_z = (int)std::clamp<int64_t>(sum, INT32_MIN / 2, INT32_MAX / 2);
}

void PLATFORM_INPUT_test_mouse_position(int *x, int *y)
{
    if (x) *x = test.mouse_x;
    if (y) *y = test.mouse_y;
}

void PLATFORM_INPUT_test_set_port_count(int count)
{
    if (count < 0) count = 0;
    if (count > PLATFORM_INPUT_MAX_PORTS) count = PLATFORM_INPUT_MAX_PORTS;
    // Only newly counted ports are reset; shrinking the count keeps the dropped ports' state until
    // they are counted again.
    for (int port = test.port_count; port < count; port++) reset_test_port(test.ports[port]);
    test.port_count = count;
    port_generation++;
}

void PLATFORM_INPUT_test_set_port(int port, bool controller, int buttons, int axes)
{
    if (port < 0 || port >= PLATFORM_INPUT_MAX_PORTS) return;
    test_port &t = test.ports[port];
    reset_test_port(t);
    t.controller = controller;
    if (!controller) {
        // A plain joystick's buttons clamp to 0..64 and its axes to 0..16; a controller ignores
        // both arguments.
        t.buttons = buttons < 0 ? 0 : (buttons > TEST_MAX_BUTTONS ? TEST_MAX_BUTTONS : buttons);
        t.axes = axes < 0 ? 0 : (axes > TEST_MAX_AXES ? TEST_MAX_AXES : axes);
    }
    port_generation++;
}

void PLATFORM_INPUT_test_set_pad_button(int port, int button, bool down)
{
    // Bounded by the array, not the port's button count; reads past the count answer 0 anyway.
    if (port < 0 || port >= PLATFORM_INPUT_MAX_PORTS || button < 0 || button >= TEST_MAX_BUTTONS) return;
    test.ports[port].button_down[button] = down;
}

void PLATFORM_INPUT_test_set_axis(int port, int stick, int axis, int position)
{
    // Any stick below 3 can be stored, but a plain joystick reads back only stick 0.
    if (port < 0 || port >= PLATFORM_INPUT_MAX_PORTS || stick < 0 || stick >= CONTROLLER_STICKS || axis < 0 ||
        axis >= TEST_MAX_AXES) {
        return;
    }
    test.ports[port].axis[stick][axis] = position;
}

void PLATFORM_INPUT_test_request_quit() { note_quit_request(PLATFORM_INPUT_QUIT_ASKED); }

// A second call before readkey replaces the first character.
void PLATFORM_INPUT_test_queue_key_ascii(int ascii) { test.queued_ascii = ascii; }
