/*
 * Runs one game tick over the linked entity list. It first drops entity-holding flags whose entity
 * has gone and handles limbo. It then walks the list three times: the first walk moves running
 * entities and promotes new ones, the second runs scripts and queues drawable entities into their
 * windows, and the third refills the collision buckets before the collision handler runs. Each
 * walk follows list_next from first_processed_entity_in_list and stops early if it meets an
 * invalid id or takes too many steps; it logs the trip and returns true. The function also returns
 * true when completely_exit_game is set, and with debug output on it logs per-script focus counts
 * whenever they change.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "geometry/object_collision.h"
#include "input/control.h"
#include "presentation/output.h"
#include "script_runtime/entities.h"
#include "script_runtime/focus_trace.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"
#include "storage/log.h"
#include "storage/project_files.h"
#include "world/world_collision.h"

// All four are zeroed at the start of each SCRIPTING_process_entities call and filled in during
// the script pass. The total counts every visited entity, the alive counter counts running ones,
// the drawn counter counts drawable ones, and script_lines_executed sums the interpreter's return
// values.
int total_process_counter = 0, alive_process_counter = 0, script_lines_executed = 0, drawn_process_counter = 0;

namespace {
// Kept above MAX_ENTITIES so that a full, well-formed list does not trip the guard; passing it
// means the walk is revisiting ids.
constexpr int LOOP_GUARD_STEPS = MAX_ENTITIES + 16;
constexpr int DIAG_NODE_LINES = 48;

// -1 means the environment has not been read yet; after SCRIPTING_read_loop_diag_setting it holds
// 0 or 1, so the read happens once.
int loop_diag = -1;

bool loop_diag_on()
{
    if (loop_diag < 0) SCRIPTING_read_loop_diag_setting();
    return loop_diag == 1;
}

const char *script_name_or_unset(int script)
{
    if (script < 0 || script >= script_count) return "UNSET";
    const char *name = GPL_get_entry_name("SCRIPTS", script);
    return (name && *name) ? name : "UNSET";
}

void log_and_print(const char *text)
{
    MAIN_add_to_log(text);
    fprintf(stderr, "%s\n", text);
}

// Always logs the trip itself. Only with loop diagnostics on does it also dump up to
// DIAG_NODE_LINES nodes from head; it stops at the first invalid id, which it prints as a line of
// -1 values.
void log_loop_guard_trip(const char *stage, int head, int current)
{
    char text[256];
    snprintf(text, sizeof text, "SCRIPT_LOOP_GUARD stage=%s frame=%d iter=%d head=%d current=%d", stage,
             frames_so_far, LOOP_GUARD_STEPS + 1, head, current);
    log_and_print(text);
    if (!loop_diag_on()) return;
    int e = head;
    for (int n = 0; n < DIAG_NODE_LINES && e != -1; n++) {
        if (!SCRIPTING_valid_entity(e)) {
            snprintf(text, sizeof text,
                     "SCRIPT_LOOP_GUARD_NODE stage=%s n=%d id=%d next=%d prev=%d alive=%d script=%d(%s)", stage, n, e,
                     -1, -1, -1, -1, "UNSET");
            log_and_print(text);
            break;
        }
        const int32_t *v = entity[e];
        snprintf(text, sizeof text, "SCRIPT_LOOP_GUARD_NODE stage=%s n=%d id=%d next=%d prev=%d alive=%d script=%d(%s)",
                 stage, n, e, v[ev::list_next], v[ev::list_previous], v[ev::alive], v[ev::script],
                 script_name_or_unset(v[ev::script]));
        log_and_print(text);
        e = v[ev::list_next];
    }
}

// Entities that move against tiles go through WORLDCOLL_push_entity, the others through
// SCRIPTING_move_by_velocity. Rotation and velocity are updated only after the move, so
// accelerations set this tick show in the position on the next tick.
void move_entity(int e)
{
    int32_t *v = entity[e];
    if (v[ev::moves_against_tiles]) WORLDCOLL_push_entity(e);
    else SCRIPTING_move_by_velocity(e);
    v[ev::rotation] = MATH_wrap_add(v[ev::rotation], v[ev::rotation_speed]);
    v[ev::velocity_x] = MATH_wrap_add(v[ev::velocity_x], MATH_wrap_add(v[ev::acceleration_x], v[ev::extra_acceleration_x]));
    v[ev::velocity_y] = MATH_wrap_add(v[ev::velocity_y], MATH_wrap_add(v[ev::acceleration_y], v[ev::extra_acceleration_y]));
}

// An entity is drawable when it has a draw order other than -1, a positive draw mode, and is
// running or frozen.
bool drawable(const int32_t *v)
{
    return v[ev::draw_order] != -1 && v[ev::draw_mode] > 0 &&
           (v[ev::alive] == ALIVE_RUNNING || v[ev::alive] == ALIVE_FROZEN);
}

// Snapshot of the last logged values; the whole 32-int array is compared byte for byte, so the log
// line appears only when something changed.
int previous_focus_values[32];
bool focus_values_known = false;

// Slots 2i and 2i+1 of values count the live entities of focus script i, and those of them that
// are drawable in an active window. Slots 12 to 24 hold the state of the first entity of focus
// script 0, or -1. Returns true only when the list walk trips the guard.
bool focus_trace()
{
    int focus_scripts[6];
    for (int i = 0; i < 6; i++) focus_scripts[i] = GPL_find_word_value("SCRIPTS", SCRIPTING_focus_script_names[i]);
    int values[32];
    for (int &value : values) value = 0;
    int first_kestran = -1;
    int steps = 0;
    for (int e = first_processed_entity_in_list; e != -1; e = entity[e][ev::list_next]) {
        if (!SCRIPTING_valid_entity(e) || ++steps > LOOP_GUARD_STEPS) {
            log_loop_guard_trip("focus_scan", first_processed_entity_in_list, e);
            return true;
        }
        const int32_t *v = entity[e];
        if (v[ev::alive] < 1 || v[ev::script] < 0 || v[ev::script] >= script_count) continue;
        for (int i = 0; i < 6; i++) {
            if (v[ev::script] != focus_scripts[i]) continue;
            values[2 * i]++;
            bool window_ok = SCRIPTING_valid_window(v[ev::window]) && window_details[(size_t)v[ev::window]].active;
            if (drawable(v) && window_ok) values[2 * i + 1]++;
            if (i == 0 && first_kestran < 0) first_kestran = e;
        }
    }
    // State fills values[12..24]; the remaining slots stay zero, so the memcmp against the
    // previous snapshot compares defined data. state[12] is never filled and stays -1.
    int *state = values + 12;
    for (int i = 0; i < 13; i++) state[i] = -1;
    if (first_kestran >= 0) {
        const int32_t *v = entity[first_kestran];
        state[0] = first_kestran;
        state[1] = v[ev::alive];
        state[2] = v[ev::draw_mode];
        state[3] = v[ev::draw_order];
        state[4] = v[ev::window];
        state[5] = v[ev::x];
        state[6] = v[ev::y];
        state[7] = v[ev::window_clip_mode];
        if (SCRIPTING_valid_window(v[ev::window])) {
            const window_record &w = window_details[(size_t)v[ev::window]];
            state[8] = w.view_left;
            state[9] = w.view_top;
            state[10] = w.view_right;
            state[11] = w.view_bottom;
        }
    }
    // The first call always logs, because focus_values_known starts false.
    if (focus_values_known && memcmp(values, previous_focus_values, sizeof values) == 0) return false;
    memcpy(previous_focus_values, values, sizeof values);
    focus_values_known = true;
    MAIN_add_to_log_format(
        "FOCUS_COUNTS frame=%d KESTRAN=%d/%d MAIN_GAME_CONTROLLER=%d/%d GAME_WINDOW_HANDLER=%d/%d "
        "GET_READY_SCREEN=%d/%d CHOOSE_KESTRAN_START_POSITION=%d/%d START_GAME=%d/%d KESTRAN_STATE id=%d alive=%d "
        "draw_mode=%d draw_order=%d window=%d wx=%d wy=%d override=%d win_tl=(%d,%d) win_br=(%d,%d)",
        frames_so_far, values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7],
        values[8], values[9], values[10], values[11], state[0], state[1], state[2], state[3], state[4], state[5],
        state[6], state[7], state[8], state[9], state[10], state[11]);
    return false;
}
} // namespace

// Only the texts "1", "true", "TRUE", "yes" and "on" turn diagnostics on; any other text, or an
// unset variable, stores 0.
void SCRIPTING_read_loop_diag_setting()
{
    const char *value = getenv("KESTRAN_SCRIPT_LOOP_DIAG");
    loop_diag = value && (strcmp(value, "1") == 0 || strcmp(value, "true") == 0 || strcmp(value, "TRUE") == 0 ||
                          strcmp(value, "yes") == 0 || strcmp(value, "on") == 0);
}

// Logs only when the target runs a focus script. The killer and source line come from the globals
// the kill command set.
void SCRIPTING_log_focus_kill(int e)
{
    if (!SCRIPTING_valid_entity(e) || !SCRIPTING_is_focus_script(entity[e][ev::script])) return;
    const char *name = script_name_or_unset(entity[e][ev::script]);
    int by = scripting_kill_source_entity;
    MAIN_add_to_log_format("FOCUS_KILL target=%d(%s) by=%d(%s) src_line=%d frame=%d reason=%s", e, name, by,
                           SCRIPTING_valid_entity(by) ? script_name_or_unset(entity[by][ev::script]) : "UNSET",
                           scripting_kill_source_line, frames_so_far, "limbo_entity");
}

bool SCRIPTING_process_entities()
{
    // Flags that hold entities forget the ones that have gone.
    for (int flag = 0; flag < flag_count; flag++) {
        // flag_type 1 marks a flag that holds an entity id. If the held id is invalid, or its
        // alive value is 1 or lower, the flag resets to -1 with type 0, so scripts do not read a
        // stale id.
        if (flag_type[flag] != 1) continue;
        int held = flag_array[flag];
        if (!SCRIPTING_valid_entity(held) || entity[held][ev::alive] <= 1) {
            flag_array[flag] = -1;
            flag_type[flag] = 0;
        }
    }
    SCRIPTING_process_limbo_list();
    SCRIPTING_reset_window_queues();
    total_process_counter = alive_process_counter = script_lines_executed = drawn_process_counter = 0;

    // Movement.
    int steps = 0;
    // The next id is stored in global_next_entity before each entity is handled, and the loop
    // advances from that global rather than from a local copy.
    for (int e = first_processed_entity_in_list; e != -1;) {
        if (!SCRIPTING_valid_entity(e) || ++steps > LOOP_GUARD_STEPS) {
            log_loop_guard_trip("move_entities", first_processed_entity_in_list, e);
            return true;
        }
        global_next_entity = entity[e][ev::list_next];
        // A new entity is only promoted on this pass, so it first moves on the next tick; frozen
        // and other states are left untouched.
        if (entity[e][ev::alive] == ALIVE_NEW) entity[e][ev::alive] = ALIVE_RUNNING;
        else if (entity[e][ev::alive] == ALIVE_RUNNING) move_entity(e);
        e = global_next_entity;
    }

    // Scripts.
    steps = 0;
    for (int e = first_processed_entity_in_list; e != -1;) {
        if (!SCRIPTING_valid_entity(e) || ++steps > LOOP_GUARD_STEPS) {
            log_loop_guard_trip("script_entities", first_processed_entity_in_list, e);
            return true;
        }
        global_next_entity = entity[e][ev::list_next];
        int32_t *v = entity[e];
        // Example: with wait_counter 3, the first tick lowers it to 2, the second to 1, and on the
        // third tick the script runs.
        if (v[ev::alive] == ALIVE_RUNNING) {
            alive_process_counter++;
            // A waiting script only counts down (and runs no line) until its last tick of waiting.
            if (v[ev::wait_counter] >= 2) v[ev::wait_counter]--;
            else script_lines_executed += SCRIPTING_interpret_script(e, -1);
        } else if (v[ev::alive] < 1) {
            // An entity whose alive value is below 1 but is still on the list stops and saves the
            // control channels under "limbo_error" and shows a message. The walk then carries on,
            // and the entity is still counted and tested for drawing.
            CONTROL_stop_and_save_active_channels("limbo_error");
            OUTPUT_message("LIMBOED ENTITY IN SCRIPT PROCESSING LOOP!");
        }
        // The drawn counter counts every drawable entity, but only those whose window is valid and
        // active are queued for drawing.
        if (drawable(v)) {
            drawn_process_counter++;
            int window = v[ev::window];
            if (SCRIPTING_valid_window(window) && window_details[(size_t)window].active) {
                SCRIPTING_add_entity_to_window(e);
            }
        }
        total_process_counter++;
        e = global_next_entity;
    }
    // Cleared once the walk ends, so nothing later follows a next id left over from the last
    // entity.
    global_next_entity = -1;
    // Runs after every entity has been queued, so each active window's z queue holds the whole
    // tick's entities.
    for (int w = 0; w < number_of_windows; w++) {
        if (window_details[(size_t)w].active) SCRIPTING_move_window_y_queue_to_z_queue(w);
    }
    SCRIPTING_update_window_positions();

    // Collisions.
    OBCOLL_close_down_collision_buckets();
    // Every slot is reset, including entities off the list, so none keeps a bucket index from an
    // earlier tick.
    for (int e = 0; e < MAX_ENTITIES; e++) entity[e][ev::collision_bucket] = -1;
    OBCOLL_update_collision_window();
    OBCOLL_update_buffer();
    OBCOLL_open_up_collision_buckets();
    steps = 0;
    for (int e = first_processed_entity_in_list; e != -1; e = entity[e][ev::list_next]) {
        if (!SCRIPTING_valid_entity(e) || ++steps > LOOP_GUARD_STEPS) {
            log_loop_guard_trip("collision_bucket_fill", first_processed_entity_in_list, e);
            return true;
        }
        int alive = entity[e][ev::alive];
        if (alive != ALIVE_NEW && alive != ALIVE_RUNNING) continue;
        OBCOLL_remove_from_general_area_bucket(e);
        OBCOLL_add_to_general_area_bucket(e);
        // Alive is read again after the general-area calls, so an entity they take out of the new
        // or running state is not added to a collision bucket.
        alive = entity[e][ev::alive];
        if (alive == ALIVE_NEW || alive == ALIVE_RUNNING) OBCOLL_add_to_collision_bucket(e);
    }
    // The flag is false only while OBCOLL_collision_handler runs.
    not_in_collision_phase = false;
    OBCOLL_collision_handler();
    not_in_collision_phase = true;

    // focus_trace returns true only on a guard trip, which ends the tick the same way as the other
    // walks.
    if (output_debug_information && focus_trace()) return true;
    return completely_exit_game;
}

void SCRIPTING_count_entities_per_script(std::vector<int> &counts)
{
    // A negative script_count yields an empty vector.
    counts.assign((size_t)(script_count > 0 ? script_count : 0), 0);
    int steps = 0;
    // Entities are counted whatever their alive state. The walk stops at the first invalid id or
    // after MAX_ENTITIES steps, and nothing is logged.
    for (int e = first_processed_entity_in_list; SCRIPTING_valid_entity(e) && steps < MAX_ENTITIES;
         e = entity[e][ev::list_next], steps++) {
        int script = entity[e][ev::script];
        if (script >= 0 && script < script_count) counts[(size_t)script]++;
    }
}
