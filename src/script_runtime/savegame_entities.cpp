/*
 * Builds and restores save games. Scripts select flags and entities into save_data. Writing
 * produces a header, optional spawn-point and zone blocks, the chosen flags by name, and for each
 * entity its named variables, state overrides, reference tags and arrays. Loading checks that the
 * file is intact, sets flags, reseeds the random generators and parses the entity records into
 * save_data.loaded_entities. Those records are applied later, either onto one existing entity by
 * tag or by spawning new entities for the records that match a comparison. References between
 * entities travel as tags and are relinked through savegame_restored_entity_mappings, while script
 * and variable names are cached and refreshed at the start of each save, load and restore.
 */
#include "script_runtime/savegame_entities.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "compiler/arrays.h"
#include "compiler/global_param_list.h"
#include "compiler/textfiles.h"
#include "geometry/math_stuff.h"
#include "presentation/output.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/script_file.h"
#include "script_runtime/spawning.h"
#include "storage/file_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"
#include "storage/string_stuff.h"
#include "world/level_flag_blocks.h"

// The selection (flags, entities and block switches) is cleared after every write attempt.
// loaded_entities persists until the next reset or load.
save_request save_data;
// Pairs of tag and entity from restores. Loading and SAVEGAME_spawn_matching_loaded_entities clear
// the list; SAVEGAME_restore_entity_from_loaded_tag only appends to it, so single restores
// accumulate.
std::vector<savegame_mapping> savegame_restored_entity_mappings;

namespace {
using clock_type = std::chrono::steady_clock;

// Set by add_mapping and cleared only by SAVEGAME_clear_restored_live_entity_flags.
bool savegame_restored_entity_flags[MAX_ENTITIES];

// The reference slots: links to other entities, saved as the tags of the
// entities they name and relinked after a restore.
constexpr int reference_slots[] = {2, 3, 4, 5, 6, 7, 80, 222, 266};
constexpr int REFERENCE_COUNT = (int)(sizeof reference_slots / sizeof reference_slots[0]);
// Written by a generic level enemy only when they differ from the template.
constexpr int enemy_changed_only[][2] = {{30, 30},   {33, 33},   {36, 38},   {54, 54},   {56, 62},   {68, 72},
                                         {100, 100}, {107, 109}, {113, 113}, {121, 130}, {133, 146}, {209, 210},
                                         {214, 221}, {223, 252}, {260, 263}, {267, 267}};
// Slots a restore never writes: the links between entities (relinked from
// tags) and the pool's own bookkeeping of ids and lists.
bool restore_skips(int slot)
{
    for (int r : reference_slots) {
        if (slot == r) return true;
    }
    // Without this, a restore would overwrite the pool's own id and the list links with values
    // from another run.
    return slot == ev::id || slot == ev::window_queue_previous || slot == ev::window_queue_next ||
           slot == ev::list_previous || slot == ev::list_next;
}

bool is_reference_slot(int slot)
{
    for (int r : reference_slots) {
        if (slot == r) return true;
    }
    return false;
}

// Milliseconds elapsed since start, truncated to int.
int ms_since(clock_type::time_point start)
{
    return (int)std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
}

// Names the runtime looks up by text, found again whenever the word lists change.
struct looked_up_names {
    // The word-table pointer and size the cache was built from. If either changes, the next
    // current_names call rebuilds the cache.
    const void *words = nullptr;
    int total = -1;
    // -2 means the name has not been looked up yet; after a lookup the field holds whatever
    // GPL_find_word_value returned.
    int generic_enemy = -2, main_controller = -2, molecule = -2;
    int solid_diamond_overlay = -2, fuzz_overlay = -2;
    int spinner = -2, spinner_glow = -2;
    // Defaults to ev::alive and is replaced by the value of VARIABLE "ALIVE" when that value is in
    // range. write_entity never writes slots below it.
    int first_saved_variable = ev::alive;
    std::vector<const char *> variable_names; // by slot
};
looked_up_names names;

// Looked up again at the start of every save, load and restore, and whenever
// the word table itself has changed.
const looked_up_names &current_names(bool fresh = false)
{
    // fresh forces a rebuild; otherwise the cache is reused while the word table is unchanged.
    if (!fresh && names.words == (const void *)word_list && names.total == total_word_list_size) return names;
    names = looked_up_names{};
    names.words = word_list;
    names.total = total_word_list_size;
    names.generic_enemy = GPL_find_word_value("SCRIPTS", "GENERIC_LEVEL_ENEMY");
    names.main_controller = GPL_find_word_value("SCRIPTS", "MAIN_GAME_CONTROLLER");
    names.molecule = GPL_find_word_value("SCRIPTS", "MOLECULE");
    names.solid_diamond_overlay = GPL_find_word_value("SCRIPTS", "SOLID_DIAMOND_OVERLAY");
    names.fuzz_overlay = GPL_find_word_value("SCRIPTS", "FUZZ_OVERLAY");
    names.spinner = GPL_find_word_value("SCRIPTS", "SAVE_LOAD_SPINNER");
    names.spinner_glow = GPL_find_word_value("SCRIPTS", "SAVE_LOAD_SPINNER_GLOW");
    int alive = GPL_find_word_value("VARIABLE", "ALIVE");
    if (alive >= 0 && alive < ENTITY_VARIABLES) names.first_saved_variable = alive;
    names.variable_names.assign(ENTITY_VARIABLES, nullptr);
    int first = -1, end = -1;
    GPL_list_extents("VARIABLE", &first, &end);
    // When several words share a slot, the first one in the list names it. If the list is not
    // found, first stays -1 and the loop does not run.
    for (int g = first; g >= 0 && g < end; g++) {
        int slot = GPL_get_value_by_index(g);
        if (slot >= 0 && slot < ENTITY_VARIABLES && !names.variable_names[(size_t)slot]) {
            names.variable_names[(size_t)slot] = GPL_what_is_word_name(g);
        }
    }
    return names;
}

int variable_slot_of(const char *name)
{
    int slot = GPL_find_word_value("VARIABLE", name);
    return (slot >= 0 && slot < ENTITY_VARIABLES) ? slot : -1;
}

// A CONSTANT by name, when the list has it.
bool constant(const char *name, int *value)
{
    // Existence is checked first, so a missing constant leaves *value untouched and reports false.
    if (!GPL_does_parameter_exist("CONSTANT", name)) return false;
    *value = GPL_find_word_value("CONSTANT", name);
    return true;
}

// A flag's value by name; false when the "FLAG" list has no such flag.
bool flag_by_name(const char *name, int *index)
{
    int f = GPL_find_word_value("FLAG", name);
    // Returns the flag's index, not its value, and only when the index falls inside flag_array.
    if (f < 0 || f >= flag_count) return false;
    *index = f;
    return true;
}

// Codes 0 to 5 are the ordered comparisons <, <=, ==, >=, > and !=. Code 6 means v and w share a
// bit, 7 means either is non-zero, 8 means they share no bit, and 9 means both are zero. Any other
// code matches nothing. Example: code 6 on type_flags with one bit constant selects entities that
// carry that bit.
bool compare(int32_t v, int comparison, int32_t w)
{
    switch (comparison) {
    case 0: return v < w;
    case 1: return v <= w;
    case 2: return v == w;
    case 3: return v >= w;
    case 4: return v > w;
    case 5: return v != w;
    case 6: return (v & w) != 0;
    case 7: return v != 0 || w != 0;
    case 8: return (v & w) == 0;
    case 9: return v == 0 && w == 0;
    default: return false;
    }
}

bool live(int e) { return SCRIPTING_valid_entity(e) && entity[e][ev::alive] > 0; }

// Times are cast to unsigned to match the %u fields.
void log_profile(const char *operation, const char *file, long size, int total, const int stage[6], int entities)
{
    MAIN_add_to_log_format("SAVELOAD_PROFILE op=%s file=%s size=%ld total_ms=%u stage1_ms=%u stage2_ms=%u "
                           "stage3_ms=%u stage4_ms=%u stage5_ms=%u stage6_ms=%u entities=%d",
                           operation, file, size, (unsigned)total, (unsigned)stage[0], (unsigned)stage[1],
                           (unsigned)stage[2], (unsigned)stage[3], (unsigned)stage[4], (unsigned)stage[5], entities);
}

// Leaves loaded_entities alone, so records read from a file outlive a write.
void clear_selection()
{
    save_data.spawn_point_flags = save_data.zone_flags = save_data.ai_tables = false;
    save_data.flags.clear();
    save_data.entities.clear();
}

// ---------------------------------------------------------------- writing

void write_global_flags(FILE *file)
{
    // Before writing, the flag is set to the current special random seed, provided its index is
    // below 1024. A later load then reseeds from that value.
    int seed_flag = -1;
    if (flag_by_name("RANDOMISE_SEED", &seed_flag) && seed_flag < 1024) {
        flag_array[seed_flag] = MATH_get_special_rand_seed(0);
    }
    // The name of each flag index: the first word of "FLAG" with that value.
    std::vector<const char *> flag_names((size_t)flag_count, nullptr);
    int first = -1, end = -1;
    GPL_list_extents("FLAG", &first, &end);
    for (int g = first; g >= 0 && g < end; g++) {
        int f = GPL_get_value_by_index(g);
        if (f >= 0 && f < flag_count && !flag_names[(size_t)f]) flag_names[(size_t)f] = GPL_what_is_word_name(g);
    }
    SAVEGAME_write_flag_section_start(file);
    // Flags are written in selection order, with duplicates written again; flags that have no name
    // in "FLAG" are dropped.
    for (int f : save_data.flags) {
        if (f >= 0 && f < flag_count && flag_names[(size_t)f]) {
            SAVEGAME_write_flag_line(file, flag_names[(size_t)f], flag_array[f]);
        }
    }
    SAVEGAME_write_section_end(file);
}

void write_entity(FILE *file, int e, int tag, const std::vector<int> &saved_tag)
{
    const looked_up_names &n = current_names();
    SAVEGAME_write_entity_tag(file, tag);
    int count = 0;
    // The first pass only counts, because the count is written ahead of the variables. Both loops
    // must use the same test, or the count and the written lines disagree.
    for (int slot = n.first_saved_variable; slot < ENTITY_VARIABLES; slot++) {
        if (n.variable_names[(size_t)slot] && SAVEGAME_should_output_entity_variable(e, slot)) count++;
    }
    SAVEGAME_write_variables_start(file, count);
    for (int slot = n.first_saved_variable; slot < ENTITY_VARIABLES; slot++) {
        if (n.variable_names[(size_t)slot] && SAVEGAME_should_output_entity_variable(e, slot)) {
            SAVEGAME_write_variable(file, n.variable_names[(size_t)slot], entity[e][slot]);
        }
    }
    SAVEGAME_write_variables_end(file);
    SCRIPTING_output_entity_state_overrides_to_file(e, file);
    SAVEGAME_write_references_start(file, REFERENCE_COUNT);
    // All reference slots are written. A target that is invalid, or is valid but was not selected,
    // is written with tag -1. Example: a target entity 12 saved under tag 1012 is written as 1012.
    for (int slot : reference_slots) {
        int target = entity[e][slot];
        int target_tag = SCRIPTING_valid_entity(target) ? saved_tag[(size_t)target] : -1;
        const char *name = n.variable_names[(size_t)slot];
        SAVEGAME_write_reference(file, name ? name : "UNSET", target_tag);
    }
    SAVEGAME_write_references_end(file);
    ARRAY_output_entity_arrays_to_file(e, file);
    SAVEGAME_write_entity_end(file);
}

// ---------------------------------------------------------------- restoring

const savegame_loaded_entity *record_with_tag(int tag)
{
    // The pointer aims into loaded_entities and is only good until that vector is cleared or
    // refilled.
    int r = SAVEGAME_find_loaded_entity_by_tag(tag);
    return r < 0 ? nullptr : &save_data.loaded_entities[(size_t)r];
}

// The saved value of a slot, when the record has it.
bool saved_value(const savegame_loaded_entity &record, int slot, int32_t *value)
{
    // A linear search; the first entry with the slot wins.
    for (size_t i = 0; i < record.variable_slots.size(); i++) {
        if (record.variable_slots[i] == slot) {
            *value = record.variable_values[i];
            return true;
        }
    }
    return false;
}

void restore_record(int e, const savegame_loaded_entity &record)
{
    const looked_up_names &n = current_names();
    int32_t *v = entity[e];
    for (size_t i = 0; i < record.variable_slots.size(); i++) {
        int slot = record.variable_slots[i];
        // Slots outside the pool and the slots in restore_skips are ignored; every other saved
        // slot overwrites the live value.
        if (slot >= 0 && slot < ENTITY_VARIABLES && !restore_skips(slot)) v[slot] = record.variable_values[i];
    }
    // An entity frozen for the save wakes as it was before, or asleep when
    // it slept through a level transition.
    int32_t saved_alive = 0, before_sleep = 0, type_flags = 0;
    int slept = 0;
    bool has_slept = constant("ENT_TYPE_SLEPT_IN_LEVEL_TRANSITION", &slept);
    bool has_before = saved_value(record, ev::alive_before_sleep, &before_sleep);
    // Trace: suppose the saved alive is frozen, alive_before_sleep is asleep and the constant
    // exists. The entity then comes back asleep, and if its saved type_flags carry the slept bit,
    // alive_before_sleep becomes running so that it wakes up running. Any other frozen entity
    // takes its saved alive_before_sleep, or stays frozen when that slot is absent. Entities that
    // were not frozen keep their saved alive value.
    if (saved_value(record, ev::alive, &saved_alive) && saved_alive == ALIVE_FROZEN) {
        if (has_before && before_sleep == ALIVE_ASLEEP && has_slept) v[ev::alive] = ALIVE_ASLEEP;
        else v[ev::alive] = has_before ? before_sleep : ALIVE_FROZEN;
        if (has_before && before_sleep == ALIVE_ASLEEP && has_slept &&
            saved_value(record, ev::type_flags, &type_flags) && (type_flags & slept) != 0) {
            v[ev::alive_before_sleep] = ALIVE_RUNNING;
        }
    }
    // An asleep entity resumes at its wake line, unless the wake line is -1.
    if (v[ev::alive] == ALIVE_ASLEEP && v[ev::wake_line] != -1) v[ev::resume_line] = v[ev::wake_line];
    // Only the main controller's saved states are turned back into script lines. A state whose
    // label does not resolve, or whose slot is out of range, is skipped.
    if (v[ev::script] == n.main_controller && n.main_controller >= 0) {
        for (const savegame_loaded_state &state : record.states) {
            int line = SCRIPTING_resolve_continue_state_line(v[ev::script], state.label, state.offset);
            if (line >= 0 && state.slot >= 0 && state.slot < ENTITY_VARIABLES) v[state.slot] = line;
        }
    }
    // Old arrays are destroyed even when the record has none, so the entity ends up with only its
    // saved arrays. Arrays marked unusable, or whose creation fails, are dropped.
    ARRAY_destroy_entitys_arrays(e);
    for (const savegame_loaded_array &a : record.arrays) {
        if (!a.usable) continue;
        int number = ARRAY_create_array(e, a.unique_id, a.size_x, a.size_y, a.size_z);
        if (number >= 0) ARRAY_fill_array_values(e, number, a.values.data(), (int)a.values.size());
    }
}

void add_mapping(int tag, int e)
{
    // Grows in steps of 32 rather than leaving growth to push_back.
    if (savegame_restored_entity_mappings.size() == savegame_restored_entity_mappings.capacity()) {
        savegame_restored_entity_mappings.reserve(savegame_restored_entity_mappings.size() + 32);
    }
    // Duplicate tags are allowed; lookups return the first mapping.
    savegame_restored_entity_mappings.push_back({tag, e});
    savegame_restored_entity_flags[e] = true;
}

int mapped_entity(int tag)
{
    // Tag -1 means no target, as write_entity writes for missing ones; a tag that has not been
    // mapped also gives -1.
    if (tag == -1) return -1;
    for (const savegame_mapping &m : savegame_restored_entity_mappings) {
        if (m.tag == tag) return m.entity;
    }
    return -1;
}

void relink(int e, const savegame_loaded_entity &record)
{
    for (size_t i = 0; i < record.reference_slots.size(); i++) {
        int slot = record.reference_slots[i];
        // Only the known reference slots are relinked. Reference slots missing from the record
        // keep their current value, since restore_record skipped them too.
        if (is_reference_slot(slot)) entity[e][slot] = mapped_entity(record.reference_tags[i]);
    }
}

void put_to_sleep(int32_t *v)
{
    // An entity that is already asleep keeps its alive_before_sleep, so calling this twice does
    // not lose the original state.
    if (v[ev::alive] == ALIVE_ASLEEP) return;
    v[ev::alive_before_sleep] = v[ev::alive];
    v[ev::alive] = ALIVE_ASLEEP;
}

// Entities saved asleep in a level transition wake on the level they belong to.
void apply_transition_rule(int e)
{
    int32_t *v = entity[e];
    int slept = 0, level_flag = -1;
    // Only entities whose type flags carry the slept bit are touched, and nothing happens unless
    // the PLAYER_ON_LEVEL_NUMBER flag exists.
    if (!constant("ENT_TYPE_SLEPT_IN_LEVEL_TRANSITION", &slept) || (v[ev::type_flags] & slept) == 0) return;
    if (!flag_by_name("PLAYER_ON_LEVEL_NUMBER", &level_flag)) return;
    int level = flag_array[level_flag];
    const looked_up_names &n = current_names();
    // If slot 259 differs from the current level, the entity is put to sleep and nothing else
    // changes.
    if (v[259] != level) {
        put_to_sleep(v);
        return;
    }
    // An entity of the MOLECULE script is put to sleep and hidden even on the current level; slot
    // 45 is cleared and the entity is set to resume at its wake line.
    if (v[ev::script] == n.molecule && n.molecule >= 0) {
        put_to_sleep(v);
        v[ev::draw_mode] = 0;
        v[45] = 0;
        if (v[ev::wake_line] != -1) v[ev::resume_line] = v[ev::wake_line];
        return;
    }
    // Other entities on the current level that are not already asleep are put to sleep and hidden,
    // with slots 78 and 79 cleared. Entities already asleep are left as they are.
    if (v[ev::alive] != ALIVE_ASLEEP) {
        put_to_sleep(v);
        v[ev::draw_mode] = 0;
        v[78] = v[79] = 0;
        if (v[ev::wake_line] != -1) v[ev::resume_line] = v[ev::wake_line];
    }
}

void spawn_overlay(int e)
{
    const looked_up_names &n = current_names();
    // Only generic level enemies that have no draw buddy get an overlay. The choice depends on
    // slot 257 matching an enemy-type constant.
    if (n.generic_enemy < 0 || entity[e][ev::script] != n.generic_enemy || entity[e][ev::draw_buddy] != -1) return;
    int kind = entity[e][257], diamonds = 0, deviant = 0, fuzz = 0;
    int overlay = -1;
    if ((constant("ENEMY_TYPE_SOLID_DIAMONDS", &diamonds) && kind == diamonds) ||
        (constant("ENEMY_TYPE_SOLID_DIAMONDS_DEVIANT", &deviant) && kind == deviant)) {
        overlay = n.solid_diamond_overlay;
    } else if (constant("ENEMY_TYPE_FUZZ", &fuzz) && kind == fuzz) {
        overlay = n.fuzz_overlay;
    }
    if (overlay < 0) return;
    // The overlay is placed after its spawner and recorded as the draw buddy, which is the case
    // the save selection skips when collecting.
    int child = SCRIPTING_spawn_entity(e, overlay, 0, 0, PLACE_AFTER_SPAWNER, -1);
    if (child >= 0) entity[e][ev::draw_buddy] = child;
}
} // namespace

// ---------------------------------------------------------------- collecting

void SCRIPTING_set_up_save_data() { SCRIPTING_reset_save_data(); }

void SCRIPTING_reset_save_data()
{
    clear_selection();
    save_data.loaded_entities.clear();
    // shrink_to_fit also releases the memory of the records.
    save_data.loaded_entities.shrink_to_fit();
}

void SCRIPTING_save_spawn_point_flags() { save_data.spawn_point_flags = true; }
void SCRIPTING_save_zone_flags() { save_data.zone_flags = true; }
// Both table requests set the same switch.
void SCRIPTING_save_ai_node_tables() { save_data.ai_tables = true; }
void SCRIPTING_save_ai_zone_tables() { save_data.ai_tables = true; }

void SCRIPTING_save_flag(int flag)
{
    // An out-of-range flag is refused with a message; duplicates are accepted and written twice.
    if (flag < 0 || flag >= flag_count) {
        OUTPUT_message_format("Flag %i cannot be saved: there are %i flags.", flag, flag_count);
        return;
    }
    save_data.flags.push_back(flag);
}

void SCRIPTING_save_entity(int e, int tag)
{
    if (!SCRIPTING_valid_entity(e)) {
        OUTPUT_message_format("Entity %i cannot be saved: there is no such entity.", e);
        return;
    }
    // The tag is not checked. If an entity is selected twice, the first tag is the one used for
    // references to it.
    save_data.entities.push_back({e, tag});
}

int SAVEGAME_save_matching_live_entities(int slot, int comparison, int value, int tag_base)
{
    current_names(true);
    if (slot < 0 || slot >= ENTITY_VARIABLES) return 0;
    int slept = 0, controller_flag = -1;
    // Transition mode applies only when the request is code 6 on type_flags with exactly the slept
    // bit.
    bool transition = comparison == 6 && slot == ev::type_flags &&
                      constant("ENT_TYPE_SLEPT_IN_LEVEL_TRANSITION", &slept) && value == slept;
    int controller = -1;
    if (transition && flag_by_name("MAIN_GAME_CONTROLLER_ENTITY_ID", &controller_flag)) {
        controller = flag_array[controller_flag];
    }
    int selected = 0, guard = 0;
    // Only live entities that pass the comparison are selected, in list order.
    for (int e = first_processed_entity_in_list; SCRIPTING_valid_entity(e) && guard < MAX_ENTITIES;
         e = entity[e][ev::list_next], guard++) {
        const int32_t *v = entity[e];
        if (v[ev::alive] <= 0 || !compare(v[slot], comparison, value)) continue;
        // Overlays are spawned again for their owner when it is restored.
        if (live(v[ev::parent]) && entity[v[ev::parent]][ev::draw_buddy] == e) continue;
        // In transition mode with a valid controller, an entity is kept only when its slot 259
        // lies between the controller's slots 185 and 173, inclusive.
        if (transition && SCRIPTING_valid_entity(controller)) {
            const int32_t *c = entity[controller];
            if (v[259] < c[185] || v[259] > c[173]) continue;
        }
        // The tag is the base plus the entity id. Example: base 1000 gives entity 7 the tag 1007.
        save_data.entities.push_back({e, MATH_wrap_add(tag_base, e)});
        selected++;
    }
    return selected;
}

bool SAVEGAME_should_output_entity_variable(int e, int slot)
{
    if (!SCRIPTING_valid_entity(e) || slot < 0 || slot >= ENTITY_VARIABLES) return false;
    // Slots 0 and 1 are always written. Reference slots are never written here, because they go
    // into the references section.
    if (slot == 0 || slot == 1) return true;
    if (is_reference_slot(slot)) return false;
    const looked_up_names &n = current_names();
    if (n.generic_enemy < 0 || entity[e][ev::script] != n.generic_enemy) return true;
    // For a generic level enemy, a slot inside one of the ranges is written only when it differs
    // from reset_entity. Example: slot 57 falls in 56..62, so it is skipped while it equals the
    // template.
    for (const auto &range : enemy_changed_only) {
        if (slot >= range[0] && slot <= range[1]) return entity[e][slot] != reset_entity[slot];
    }
    return true;
}

const char *SAVEGAME_variable_name(int slot)
{
    if (slot < 0 || slot >= ENTITY_VARIABLES) return nullptr;
    return current_names().variable_names[(size_t)slot];
}

int SAVEGAME_first_saved_variable() { return current_names().first_saved_variable; }

// ---------------------------------------------------------------- files

std::string SAVEGAME_slot_file_name(int slot)
{
    // The slot number indexes the project's text lines; an empty or missing line yields an empty
    // name.
    const char *text = TEXTFILE_get_text_line(slot);
    if (!text || !*text) return "";
    // Saves live in the save folder itself: a name that reaches into another
    // folder is refused.
    if (!FILE_is_plain_file_name(text)) {
        OUTPUT_message_format("The save name '%.200s' (text line %i) names a folder; a save file must be a plain "
                              "file name.",
                              text, slot);
        return "";
    }
    // The text gets ".SAV" and the whole name is lowercased, so the text "Slot1" becomes
    // "slot1.sav". The copy into a char buffer is there because STRING_lowercase works in place.
    std::string name = std::string(text) + ".SAV";
    std::vector<char> lowered(name.begin(), name.end());
    lowered.push_back('\0');
    STRING_lowercase(lowered.data());
    return lowered.data();
}

bool SCRIPTING_output_save_data_to_file(int slot)
{
    std::string name = SAVEGAME_slot_file_name(slot);
    if (name.empty()) {
        OUTPUT_message_format("Save slot %i has no file name in the project's text.", slot);
        // Clearing the selection here stops it carrying over into the next save.
        clear_selection();
        return false;
    }
    return SCRIPTING_output_save_data_to_named_file(name.c_str());
}

bool SCRIPTING_load_save_file(int slot)
{
    std::string name = SAVEGAME_slot_file_name(slot);
    if (name.empty()) {
        // On a missing name, the previously loaded records and restore flags are dropped, just as
        // a real load drops them.
        SCRIPTING_reset_save_data();
        SAVEGAME_clear_restored_live_entity_flags();
        return false;
    }
    return SCRIPTING_load_named_save_file(name.c_str());
}

bool SCRIPTING_does_save_file_exist(int slot)
{
    std::string name = SAVEGAME_slot_file_name(slot);
    if (name.empty()) return false;
    // Existence is tested by opening the file for reading with the case fallback.
    FILE *file = FILE_open_project_read_case_fallback(name.c_str());
    if (!file) return false;
    fclose(file);
    return true;
}

void SCRIPTING_delete_save_file(int slot)
{
    std::string name = SAVEGAME_slot_file_name(slot);
    if (name.empty()) return;
    // A name that does not resolve is ignored silently.
    std::string resolved = MAIN_get_project_filename(name.c_str(), true);
    if (!resolved.empty()) FILE_remove(resolved.c_str());
}

bool SCRIPTING_output_save_data_to_named_file(const char *name)
{
    clock_type::time_point start = clock_type::now(), mark = start;
    int stage[6] = {0, 0, 0, 0, 0, 0};
    // Each call stores the time since the previous mark in stage[n] and moves the mark forward.
    auto end_stage = [&](int n) {
        stage[n] = ms_since(mark);
        mark = clock_type::now();
    };
    current_names(true);
    SCRIPTING_pump_save_load_ui(true);
    std::string file_name = name ? MAIN_get_project_filename(name, true) : "";
    if (file_name.empty()) {
        clear_selection();
        return false;
    }
    savegame_writer writer;
    if (!SAVEGAME_begin_file(writer, file_name.c_str())) {
        OUTPUT_message_format("Cannot create save file '%s'!", file_name.c_str());
        clear_selection();
        return false;
    }
    FILE *file = SAVEGAME_begin_section(writer);
    // The header carries a random number drawn from MATH_rand(100000, 1000000).
    if (file) SAVEGAME_write_header(file, MATH_rand(100000, 1000000));
    SAVEGAME_end_section(writer, file);
    end_stage(0);

    // The level-object blocks are appended by name; each must end complete.
    if (writer.ok && save_data.spawn_point_flags) {
        SPAWNPOINTS_output_altered_flags_to_file(writer.temporary_name.c_str());
        if (!SAVEGAME_file_ends_with(writer, "#END_OF_DATA\n\n")) writer.ok = false;
    }
    end_stage(1);
    if (writer.ok && save_data.zone_flags) {
        TILEMAPS_output_altered_zone_flags_to_file(writer.temporary_name.c_str());
        if (!SAVEGAME_file_ends_with(writer, "#END_OF_DATA\n\n")) writer.ok = false;
    }
    end_stage(2);
    // The flag and entity sections are written only when there is a selection and a section opens.
    if (!save_data.flags.empty() && (file = SAVEGAME_begin_section(writer))) {
        write_global_flags(file);
        SAVEGAME_end_section(writer, file);
    }
    end_stage(3);
    int entities = (int)save_data.entities.size();
    if (entities > 0 && (file = SAVEGAME_begin_section(writer))) {
        // The tag each entity is saved under (the first selection wins).
        std::vector<int> saved_tag(MAX_ENTITIES, -1);
        // Walking the selection backwards lets earlier selections overwrite later ones. Example:
        // entity 5 selected with tag 10 and then tag 20 ends with saved_tag 10, though it is
        // written twice.
        for (auto it = save_data.entities.rbegin(); it != save_data.entities.rend(); ++it) {
            saved_tag[(size_t)it->entity] = it->tag;
        }
        SAVEGAME_write_entity_section_start(file, entities);
        for (const save_request::selected_entity &s : save_data.entities) {
            // Not forced, so the spinner redraws at most once every 32 ms during the entity loop.
            SCRIPTING_pump_save_load_ui(false);
            write_entity(file, s.entity, s.tag, saved_tag);
        }
        SAVEGAME_write_entity_section_end(file);
        SAVEGAME_end_section(writer, file);
    }
    end_stage(4);
    long size = -1;
    // Only SAVEGAME_finish_file decides whether the save succeeded; a failed finish keeps the
    // previous file, as the message says.
    bool saved = SAVEGAME_finish_file(writer, &size);
    end_stage(5);
    if (!saved) {
        OUTPUT_message_format("Cannot write save file '%s'! The previous save is kept.", file_name.c_str());
    }
    log_profile("save", file_name.c_str(), size, ms_since(start), stage, entities);
    // The selection is cleared whether or not the save succeeded.
    clear_selection();
    return saved;
}

bool SCRIPTING_load_named_save_file(const char *name)
{
    clock_type::time_point start = clock_type::now(), mark = start;
    int stage[6] = {0, 0, 0, 0, 0, 0};
    auto end_stage = [&](int n) {
        stage[n] = ms_since(mark);
        mark = clock_type::now();
    };
    current_names(true);
    // Everything from earlier loads and restores is dropped before the name is resolved, so a
    // failed load leaves no stale records.
    SCRIPTING_reset_save_data();
    savegame_restored_entity_mappings.clear();
    SAVEGAME_clear_restored_live_entity_flags();
    std::string file_name = name ? MAIN_get_project_filename(name, false) : "";
    if (file_name.empty()) return false;
    SCRIPTING_pump_save_load_ui(true);
    long size = -1;
    bool intact = SAVEGAME_file_is_intact(file_name.c_str(), &size);
    end_stage(0);
    // Called right after stage 0, so stage 1 is always near zero.
    end_stage(1);
    if (!intact) {
        // Missing, cut short or edited: nothing of it is used.
        if (size >= 0) MAIN_add_to_log_format("Save file '%s' failed its check and is not loaded.", file_name.c_str());
        return false;
    }
    SPAWNPOINTS_input_flags_from_file(file_name.c_str());
    end_stage(2);
    TILEMAPS_input_zone_flags_from_file(file_name.c_str());
    end_stage(3);
    SAVEGAME_read_global_flags(
        file_name.c_str(), [](const char *flag, int value, void *) { SCRIPTING_set_flag_by_name(flag, value); },
        nullptr);
    int seed_flag = -1;
    if (flag_by_name("RANDOMISE_SEED", &seed_flag) && seed_flag < 1024) {
        // A flag value of zero or below is replaced with 1 before seeding both generators. The
        // flag is then set to the special generator's seed.
        int seed = flag_array[seed_flag] > 0 ? flag_array[seed_flag] : 1;
        MATH_seed_special_rand(0, seed);
        MATH_srand((unsigned int)seed);
        flag_array[seed_flag] = MATH_get_special_rand_seed(0);
    }
    end_stage(4);
    // variable_slot_of turns saved names into slots; names that are unknown or out of range give
    // -1.
    SAVEGAME_read_entity_records(file_name.c_str(), variable_slot_of, save_data.loaded_entities);
    end_stage(5);
    log_profile("load", file_name.c_str(), size, ms_since(start), stage, (int)save_data.loaded_entities.size());
    return true;
}

// ---------------------------------------------------------------- restoring

int SAVEGAME_find_loaded_entity_by_tag(int tag)
{
    // Returns the first record with the tag, or -1.
    for (size_t r = 0; r < save_data.loaded_entities.size(); r++) {
        if (save_data.loaded_entities[r].tag == tag) return (int)r;
    }
    return -1;
}

int SAVEGAME_find_saved_tag_for_live_entity(int e)
{
    // The reverse lookup returns the first tag mapped to e, or -1.
    for (const savegame_mapping &m : savegame_restored_entity_mappings) {
        if (m.entity == e) return m.tag;
    }
    return -1;
}

void SAVEGAME_clear_restored_live_entity_flags()
{
    memset(savegame_restored_entity_flags, 0, sizeof savegame_restored_entity_flags);
}

bool SAVEGAME_entity_was_restored(int e) { return SCRIPTING_valid_entity(e) && savegame_restored_entity_flags[e]; }

// Returns 1 on success and 0 on failure. The mapping is added before relinking, so a
// self-reference resolves. References to entities not yet mapped become -1. No transition rule is
// applied and no overlay is spawned.
int SAVEGAME_restore_entity_from_loaded_tag(int e, int tag)
{
    if (!SCRIPTING_valid_entity(e)) {
        OUTPUT_message("Save-game restore received invalid entity id!");
        return 0;
    }
    current_names(true);
    const savegame_loaded_entity *record = record_with_tag(tag);
    if (!record) {
        OUTPUT_message_format("Save-game restore could not find matching entity tag %i. Loaded entity count = %i.", tag,
                              (int)save_data.loaded_entities.size());
        return 0;
    }
    restore_record(e, *record);
    add_mapping(tag, e);
    relink(e, *record);
    return 1;
}

int SAVEGAME_spawn_matching_loaded_entities(int slot, int comparison, int value)
{
    current_names(true);
    savegame_restored_entity_mappings.clear();
    std::vector<std::pair<int, size_t>> spawned; // (entity, record)
    // Records that lack the slot, or fail the comparison, are skipped. Running out of entities
    // stops the loop, but the entities already spawned are still relinked and given overlays.
    for (size_t r = 0; r < save_data.loaded_entities.size(); r++) {
        const savegame_loaded_entity &record = save_data.loaded_entities[r];
        int32_t saved = 0;
        if (!saved_value(record, slot, &saved) || !compare(saved, comparison, value)) continue;
        int e = SCRIPTING_spawn_restored_entity_last();
        if (e < 0) {
            OUTPUT_message("Save-game restore ran out of entities.");
            break;
        }
        restore_record(e, record);
        apply_transition_rule(e);
        add_mapping(record.tag, e);
        spawned.push_back({e, r});
    }
    // Every restored entity is mapped before any reference is resolved, so
    // entities that name each other relink whatever their order.
    for (const auto &[e, r] : spawned) relink(e, save_data.loaded_entities[r]);
    // Overlays are spawned after relinking, so their spawning cannot disturb the references being
    // resolved.
    for (const auto &[e, r] : spawned) spawn_overlay(e);
    return (int)spawned.size();
}

// ---------------------------------------------------------------- the spinner

void SCRIPTING_pump_save_load_ui(bool force)
{
    static clock_type::time_point last_pump;
    static bool pumped = false;
    int spinner_flag = -1;
    // Nothing is shown unless the spinner flag exists and names a live entity.
    if (!flag_by_name("SAVE_LOAD_SPINNER_ENTITY_ID", &spinner_flag)) return;
    if (!live(flag_array[spinner_flag])) return;
    // Unless forced, the spinner redraws at most every 32 ms. The first call always runs.
    if (!force && pumped && clock_type::now() - last_pump < std::chrono::milliseconds(32)) return;
    last_pump = clock_type::now();
    pumped = true;
    const looked_up_names &n = current_names();
    auto is_spinner = [&](int e) {
        int script = entity[e][ev::script];
        return live(e) && script >= 0 && (script == n.spinner || script == n.spinner_glow);
    };
    // Collected first: a script may spawn or remove entities while it runs.
    std::vector<int> parts;
    int guard = 0;
    for (int e = first_processed_entity_in_list; SCRIPTING_valid_entity(e) && guard < MAX_ENTITIES;
         e = entity[e][ev::list_next], guard++) {
        if (is_spinner(e)) parts.push_back(e);
    }
    for (int e : parts) {
        // Each part is checked again before it runs, since an earlier part's script may have
        // removed it.
        if (is_spinner(e)) SCRIPTING_interpret_script(e, -1);
    }
    OUTPUT_clear_screen();
    for (int e : parts) {
        if (!is_spinner(e)) continue;
        int32_t *v = entity[e];
        // The draw mode is set to 0 before the direct draw. scale_x is in ten-thousandths, so
        // 10000 draws at scale 1.0.
        v[ev::draw_mode] = 0;
        OUTPUT_draw_sprite_scale(v[ev::sprite], v[ev::frame], v[ev::x], v[ev::y], (float)v[ev::scale_x] / 10000.0f,
                                 v[ev::tint_red], v[ev::tint_green], v[ev::tint_blue]);
    }
    OUTPUT_updatescreen();
}
