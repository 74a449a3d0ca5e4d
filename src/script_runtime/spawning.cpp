/*
 * Creates entities from scripts, text, high-score entries, numbers and map spawn points, and loads
 * the prefabs that preset entity variables. A script spawn takes a pool slot, adds the child to
 * the end of its spawner's child chain and places it in the processing list by a placement rule.
 * The child then starts at its script's first line through scr_lookup. Text spawns make one entity
 * per character, store the character as its frame, and lay the entities along a row whose start
 * the alignment flags may shift. Spawn-point families are walked with one shared work list that
 * joins relatives as each branch finishes. Prefabs come from their text files or from the compiled
 * prefabs.dat, which holds a header per prefab followed by the variable and value arrays.
 */
#include "script_runtime/spawning.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/arrays.h"
#include "compiler/global_param_list.h"
#include "compiler/textfiles.h"
#include "geometry/math_stuff.h"
#include "presentation/output.h"
#include "script_runtime/entities.h"
#include "script_runtime/script_file.h"
#include "script_runtime/focus_trace.h"
#include "script_runtime/windows.h"
#include "storage/log.h"
#include "storage/project_files.h"
#include "storage/file_stuff.h"
#include "storage/hiscores.h"
#include "storage/string_stuff.h"
#include "world/roomzones.h"
#include "world/spawn_points.h"

// One record per entry of the PREFABS list; loading and freeing keep number_of_prefabs_loaded
// equal to its size.
std::vector<prefab_record> prefab_space;
int number_of_prefabs_loaded = 0;

namespace {
// An entity counts as being on the processing list when its index is valid and its alive value is
// above zero.
bool live(int e) { return SCRIPTING_valid_entity(e) && entity[e][ev::alive] > 0; }

// Puts e into the processing list by the placement rule. A neighbour that is not live is replaced
// by the head or the tail of the list. The two after-spawner cases can also point
// global_next_entity at the child.
void place_in_processing_list(int e, int spawner, int placement, int reference)
{
    // An empty list, whose first entry is not a valid entity, makes e its only member whatever the
    // placement.
    if (!SCRIPTING_valid_entity(first_processed_entity_in_list)) {
        SCRIPTING_append_to_processing_list(e);
        return;
    }
    // Only entities on the processing list can be neighbours.
    bool spawner_listed = live(spawner);
    bool reference_listed = live(reference);
    switch (placement) {
    case PLACE_HEAD: SCRIPTING_prepend_to_processing_list(e); break;
    case PLACE_BEFORE_SPAWNER:
        if (spawner_listed) SCRIPTING_insert_into_processing_list_before(e, spawner);
        else SCRIPTING_prepend_to_processing_list(e);
        break;
    case PLACE_AFTER_SPAWNER:
        if (spawner_listed) SCRIPTING_insert_into_processing_list_after(e, spawner);
        else SCRIPTING_append_to_processing_list(e);
        // This is set even when the spawner was not listed and the child went to the tail.
        global_next_entity = e;
        break;
    case PLACE_BEFORE_REFERENCE:
        if (reference_listed) SCRIPTING_insert_into_processing_list_before(e, reference);
        else SCRIPTING_append_to_processing_list(e);
        // A reference placement can still put the child directly after its spawner. For example,
        // if B follows the spawner S and the child is placed before B, then S's next entity is the
        // child and global_next_entity is set as for PLACE_AFTER_SPAWNER.
        if (spawner_listed && entity[spawner][ev::list_next] == e) global_next_entity = e;
        break;
    case PLACE_AFTER_REFERENCE:
        if (reference_listed) SCRIPTING_insert_into_processing_list_after(e, reference);
        else SCRIPTING_append_to_processing_list(e);
        if (spawner_listed && entity[spawner][ev::list_next] == e) global_next_entity = e;
        break;
    // Any other placement value appends the child to the tail.
    default: SCRIPTING_append_to_processing_list(e); break;
    }
}

// Gives "UNSET" for a null or empty list name, so the log formats always receive a string.
const char *script_name(int script)
{
    const char *name = GPL_get_entry_name("SCRIPTS", script);
    return (name && *name) ? name : "UNSET";
}

// A full pool refuses spawns; say so at most once a second of game time,
// with the number refused since the last report.
void report_full_pool(int script, int spawner)
{
    constexpr int REPORT_INTERVAL_TICKS = 62;
    // Both counters are static and last across calls. Because last_report_frame starts at -1, the
    // first refusal of a run is always reported.
    static int last_report_frame = -1;
    static int refused = 0;
    refused++;
    // Reports are suppressed only inside the interval. If the last report was at frame 100, a
    // refusal at 130 is only counted, while one at 162 reports every refusal since frame 100. A
    // frame counter that has gone backwards reports at once.
    if (last_report_frame >= 0 && frames_so_far >= last_report_frame &&
        frames_so_far - last_report_frame < REPORT_INTERVAL_TICKS) {
        return;
    }
    char text[256];
    snprintf(text, sizeof text,
             "ENTITY_POOL_FULL frame=%d refused=%d script=%d(%s) spawner=%d: all %d entity slots are in use or in limbo",
             frames_so_far, refused, script, script_name(script), spawner, MAX_ENTITIES);
    MAIN_add_to_log(text);
    fprintf(stderr, "%s\n", text);
    last_report_frame = frames_so_far;
    refused = 0;
}

// A prefab value: a whole number in the 32-bit range, or a word of the
// "CONSTANT" list. False with the reason when it is neither.
bool prefab_token_value(const char *token, int32_t &value, const char *&refusal)
{
    // value is 0 on every refusal. A sign followed by a non-digit does not count as a number, so
    // "+X" is looked up whole as a word.
    value = 0;
    const char *digits = token;
    if (*digits == '-' || *digits == '+') digits++;
    if (*digits >= '0' && *digits <= '9') {
        // After the optional sign, every character must be a digit. "-7" passes, but "12a" and
        // "3.5" are refused.
        for (const char *p = digits; *p; p++) {
            if (*p < '0' || *p > '9') {
                refusal = "is not a whole number";
                return false;
            }
        }
        errno = 0;
        long long number = strtoll(token, nullptr, 10);
        // ERANGE covers digit strings beyond the long long range, and the bounds check covers the
        // values between that and 32 bits. For example, "2147483648" is refused.
        if (errno == ERANGE || number < INT32_MIN || number > INT32_MAX) {
            refusal = "is outside the 32-bit range -2147483648..2147483647";
            return false;
        }
        value = (int32_t)number;
        return true;
    }
    // A token that does not start with a digit after its sign is looked up in the CONSTANT list,
    // and its value is taken by index.
    int word = GPL_find_word_index("CONSTANT", token);
    if (word < 0) {
        refusal = "is neither a number nor a word of the CONSTANT list";
        return false;
    }
    value = GPL_get_value_by_index(word);
    return true;
}


// The chosen part of a text: from start, at most count characters (-1 = all).
std::string text_part(const char *text, int start, int count)
{
    // A null text acts as empty and a negative start as 0. A start at or past the end gives "".
    // Any negative count, or one past the end, keeps the rest of the text. For example, "HELLO"
    // with start 1 and count 3 gives "ELL".
    std::string whole = text ? text : "";
    if (start < 0) start = 0;
    if ((size_t)start >= whole.size()) return "";
    std::string part = whole.substr((size_t)start);
    if (count >= 0 && (size_t)count < part.size()) part.resize((size_t)count);
    return part;
}

// Positions along a row wrap round as every position sum does, rather than
// overflow, however far a script asks a row to reach.
int wrapped(int64_t value) { return (int)(int32_t)(uint32_t)(uint64_t)value; }

// The sprite number is the character code minus 32, the same value the text spawns store as an
// entity's frame.
int glyph_width(int font, unsigned char c) { return OUTPUT_get_sprite_width(font, (int)c - 32); }

// Font -1 means fixed spacing, where each character takes dx, so "AB" with dx 8 is 16 wide. With a
// font, the glyph widths are added with dx for each of the length - 1 gaps, so glyphs of 8 and 6
// with dx 1 give 15.
int row_width(const std::string &text, int dx, int font)
{
    int64_t length = (int64_t)text.size();
    if (font == -1) return wrapped(dx * length);
    int64_t width = 0;
    for (unsigned char c : text) width += glyph_width(font, c);
    if (length > 0) width += (int64_t)dx * (length - 1);
    return wrapped(width);
}

// Moves the start point so that the row ends at x (right) or is centred on it. The flags are
// tested separately, so each set flag subtracts its own share of the width. Middle alignment lifts
// y by half of dy times the length, for rows that step vertically: 4 characters with dy 10 lift y
// by 20.
void align_start(const std::string &text, int align, int dx, int dy, int font, int &x, int &y)
{
    int width = row_width(text, dx, font);
    int64_t start_x = x;
    if (align & ALIGN_RIGHT) start_x -= width;
    if (align & ALIGN_CENTRE) start_x -= width / 2;
    x = wrapped(start_x);
    if (align & ALIGN_MIDDLE) y = wrapped((int64_t)y - (int64_t)dy * (int64_t)text.size() / 2);
}
} // namespace

// Returns -1 for a script index outside the loaded scripts or a full pool. Otherwise it returns
// the new slot. Without a valid spawner, the parent and sibling links are not touched, dx and dy
// are the absolute position, and the draw order is 0.
int SCRIPTING_spawn_entity(int spawner, int script, int dx, int dy, int placement, int reference)
{
    if (script < 0 || script >= script_count) {
        MAIN_add_to_log_format("Invalid spawn script index (%d) requested by entity %d.", script, spawner);
        return -1;
    }
    int e = SCRIPTING_take_free_slot();
    if (e < 0) {
        report_full_pool(script, spawner);
        return -1;
    }
    int32_t *child = entity[e];
    bool has_spawner = SCRIPTING_valid_entity(spawner);
    if (has_spawner) {
        int32_t *parent = entity[spawner];
        // -1 marks a parent with no children. The old last child becomes the new child's previous
        // sibling, and its next-sibling link is written only when it is a valid entity.
        if (parent[ev::last_child] != -1) {
            child[ev::previous_sibling] = parent[ev::last_child];
            if (SCRIPTING_valid_entity(parent[ev::last_child])) entity[parent[ev::last_child]][ev::next_sibling] = e;
        }
        if (parent[ev::first_child] == -1) parent[ev::first_child] = e;
        parent[ev::last_child] = e;
        child[ev::parent] = spawner;
        child[ev::group] = parent[ev::group];
        child[ev::window] = parent[ev::window];
    }
    place_in_processing_list(e, spawner, placement, reference);
    // A child placed directly after its spawner outside the collision phase starts as running;
    // every other child starts as new.
    child[ev::alive] = (placement == PLACE_AFTER_SPAWNER && not_in_collision_phase) ? ALIVE_RUNNING : ALIVE_NEW;
    // scr_lookup[script] is the index of the script's first line in scr.
    child[ev::resume_line] = scr_lookup[script];
    int32_t base_x = has_spawner ? entity[spawner][ev::x] : 0, base_y = has_spawner ? entity[spawner][ev::y] : 0;
    // The offset wraps around instead of overflowing. The coarse and fine positions start equal.
    child[ev::x] = child[ev::fine_x] = MATH_wrap_add(base_x, dx);
    child[ev::y] = child[ev::fine_y] = MATH_wrap_add(base_y, dy);
    child[ev::script] = script;
    child[ev::draw_order] = has_spawner ? entity[spawner][ev::draw_order] : 0;
    if (SCRIPTING_is_focus_script(script)) {
        MAIN_add_to_log_format("FOCUS_SPAWN child=%d(%s) caller=%d(%s) frame=%d", e, script_name(script), spawner,
                               has_spawner ? script_name(entity[spawner][ev::script]) : "UNSET", frames_so_far);
    }
    return e;
}

// Makes this entity the whole processing list: both the head and the tail name it, and its own
// list links are cleared. With a full pool, it reuses just_created_entity after resetting it to
// the template, and gives up if that is not valid. The function always returns 0; callers find the
// entity as first_processed_entity_in_list.
int SCRIPTING_spawn_entity_by_name(const char *name, int x, int y, int p1, int p2, int p3)
{
    int script = GPL_find_word_value("SCRIPTS", name);
    if (script < 0 || script >= script_count) {
        MAIN_add_to_log_format("Invalid top-level spawn script '%s' (index %d).", name, script);
        return 0;
    }
    int e = SCRIPTING_take_free_slot();
    if (e < 0) {
        e = just_created_entity;
        if (!SCRIPTING_valid_entity(e)) return 0;
        SCRIPTING_reset_entity_to_template(e);
    }
    int32_t *self = entity[e];
    self[ev::list_previous] = self[ev::list_next] = -1;
    first_processed_entity_in_list = last_processed_entity_in_list = e;
    self[ev::alive] = ALIVE_RUNNING;
    self[ev::script] = script;
    self[ev::resume_line] = scr_lookup[script];
    self[ev::draw_order] = 0;
    self[ev::x] = x;
    self[ev::y] = y;
    self[ev::top_level_parameter_1] = p1;
    self[ev::top_level_parameter_2] = p2;
    self[ev::top_level_parameter_3] = p3;
    if (SCRIPTING_is_focus_script(script)) {
        MAIN_add_to_log_format("FOCUS_TOPLEVEL entity=%d(%s) frame=%d", e, script_name(script), frames_so_far);
    }
    return 0;
}

// Returns -1 when there is no SHUTDOWN script. Otherwise the entity is spawned as a child of the
// current head of the list and is placed at the head.
int SCRIPTING_spawn_shutdown_entity()
{
    // A game need not have one: it then ends at once when asked to.
    int script = GPL_find_word_value("SCRIPTS", "SHUTDOWN");
    if (script < 0) return -1;
    return SCRIPTING_spawn_entity(first_processed_entity_in_list, script, 0, 0, PLACE_HEAD, -1);
}

// The caller's position is read before the pool is reset, so the new top-level entity starts where
// the caller stood.
int SCRIPTING_reset_entities_and_spawn(int caller, int script)
{
    int32_t x = SCRIPTING_valid_entity(caller) ? entity[caller][ev::x] : 0;
    int32_t y = SCRIPTING_valid_entity(caller) ? entity[caller][ev::y] : 0;
    SCRIPTING_reset_pool();
    for (int w = 0; w < number_of_windows; w++) {
        if (window_details[(size_t)w].active) OUTPUT_blank_window_contents(w);
    }
    // An invalid script is refused only after the reset, so it leaves the pool empty and returns
    // -1.
    if (script < 0 || script >= script_count) {
        MAIN_add_to_log_format("Invalid top-level spawn script '%s' (index %d).", script_name(script), script);
        return -1;
    }
    // Goes through the script's list name so that the by-name spawn starts the new list. The
    // result is read back from the list head.
    SCRIPTING_spawn_entity_by_name(GPL_get_entry_name("SCRIPTS", script), x, y, 0, 0, 0);
    return first_processed_entity_in_list;
}

// Spawns one entity per character of the chosen part. A space spawns only with keep_spaces, but a
// skipped space still advances the position. Each entity gets the character as its frame and three
// spawn parameters: the character's index in the part, the tag, and the part's length. x and y are
// offsets from the spawner. The function returns the number spawned and stops at the first refused
// spawn.
int SCRIPTING_spawn_entities_from_word(bool keep_spaces, int tag, const char *text, int spawner, int script,
                                       int placement, int x, int y, int dx, int dy, int start, int count, int font)
{
    std::string part = text_part(text, start, count);
    int spawned = 0;
    for (size_t k = 0; k < part.size(); k++) {
        unsigned char c = (unsigned char)part[k];
        if (c != ' ' || keep_spaces) {
            int e = SCRIPTING_spawn_entity(spawner, script, x, y, placement, -1);
            if (e < 0) break;
            entity[e][ev::frame] = (int)c - 32;
            entity[e][ev::spawn_parameters] = (int32_t)k;
            entity[e][ev::spawn_parameters + 1] = tag;
            entity[e][ev::spawn_parameters + 2] = (int32_t)part.size();
            spawned++;
        }
        // Each character moves the next one by dx and dy, plus its glyph width when a font is
        // given. "AB" from x 0 with dx 2 and an 8-wide A puts B at 10.
        x = wrapped((int64_t)x + dx);
        y = wrapped((int64_t)y + dy);
        if (font != -1) x = wrapped((int64_t)x + glyph_width(font, c));
    }
    return spawned;
}

// The whole text is aligned as one row, then spawned from start 0 to its end.
int SCRIPTING_spawn_aligned_row(bool keep_spaces, int tag, const char *text, int spawner, int script, int placement,
                                int align, int x, int y, int dx, int dy, int font)
{
    std::string row = text ? text : "";
    align_start(row, align, dx, dy, font, x, y);
    return SCRIPTING_spawn_entities_from_word(keep_spaces, tag, row.c_str(), spawner, script, placement, x, y, dx, dy,
                                              0, -1, font);
}

// Returns 0 when the text line does not exist. The part is cut before aligning, so the alignment
// uses the part's width and not the whole line's.
int SCRIPTING_spawn_entities_from_text(bool keep_spaces, int tag, int spawner, int script, int line, int placement,
                                       int align, int x, int y, int dx, int dy, int start, int count, int font)
{
    const char *text = TEXTFILE_get_text_line(line);
    if (!text) return 0;
    std::string part = text_part(text, start, count);
    return SCRIPTING_spawn_aligned_row(keep_spaces, tag, part.c_str(), spawner, script, placement, align, x, y, dx, dy,
                                       font);
}

int SCRIPTING_spawn_entities_from_hiscore_name(bool keep_spaces, int tag, int spawner, int script, int table,
                                               int position, int placement, int align, int x, int y, int dx, int dy,
                                               int font)
{
    // A null name reports a message and spawns nothing.
    const char *name = HISCORE_get_hiscore_name(table, position);
    if (!name) {
        OUTPUT_message("No returned name due to inaccurate hiscore table information");
        return 0;
    }
    return SCRIPTING_spawn_aligned_row(keep_spaces, tag, name, spawner, script, placement, align, x, y, dx, dy, font);
}

int SCRIPTING_spawn_entities_from_hiscore_score(bool keep_spaces, int tag, int spawner, int script, int table,
                                                int position, bool zero_padded, int placement, int align, int x, int y,
                                                int dx, int dy, int font)
{
    std::string score = HISCORE_get_hiscore_score(table, position, zero_padded);
    return SCRIPTING_spawn_aligned_row(keep_spaces, tag, score.c_str(), spawner, script, placement, align, x, y, dx,
                                       dy, font);
}

int SCRIPTING_spawn_entities_from_hiscore(bool keep_spaces, int tag, int spawner, int script, int table, int position,
                                          bool zero_padded, bool name_first, int gap, int placement, int align, int x,
                                          int y, int dx, int dy, int start, int font)
{
    (void)font;
    // The font is ignored. Alignment and spacing use fixed spacing, start cuts the combined name
    // and score, and the rest of the text is kept.
    std::string text = text_part(
        HISCORE_get_hiscore_name_and_score(table, position, zero_padded, name_first, gap).c_str(), start, -1);
    align_start(text, align, dx, dy, -1, x, y);
    return SCRIPTING_spawn_entities_from_word(keep_spaces, tag, text.c_str(), spawner, script, placement, x, y, dx, dy,
                                              0, -1, -1);
}

int SCRIPTING_spawn_entities_from_text_in_array(bool keep_spaces, int tag, int spawner, int script, int array,
                                                int placement, int align, int x, int y, int dx, int dy, int font)
{
    // The array belongs to the spawner, so without a valid spawner nothing is spawned.
    if (!SCRIPTING_valid_entity(spawner)) return 0;
    std::string text = ARRAY_get_array_as_text(spawner, array, -1);
    return SCRIPTING_spawn_aligned_row(keep_spaces, tag, text.c_str(), spawner, script, placement, align, x, y, dx, dy,
                                       font);
}

int SCRIPTING_spawn_entities_from_number(int tag, int spawner, int script, int number, int width, bool zero_pad,
                                         int placement, int align, int x, int y, int dx, int dy)
{
    // keep_spaces is false and fixed spacing is used, so any space in the formatted number leaves
    // a gap instead of an entity.
    std::string digits = STRING_get_number_as_string(number, width, zero_pad);
    return SCRIPTING_spawn_aligned_row(false, tag, digits.c_str(), spawner, script, placement, align, x, y, dx, dy,
                                       -1);
}

// The leading flag is ignored. A count of exactly -1 writes the whole line and ignores start. Any
// other negative count keeps everything from start.
void SCRIPTING_overwrite_entities_from_text(bool, int first, int line, int start, int count)
{
    const char *text = TEXTFILE_get_text_line(line);
    if (!text) return;
    if (count == -1) SCRIPTING_write_text_into_row(first, text);
    else SCRIPTING_write_text_into_row(first, text_part(text, start, count).c_str());
}

// Overwrites the frames of an existing row by walking next-sibling links from first. It stops at
// the end of the text or at an invalid link. Entities past the text keep their frames, and
// characters past the row are dropped.
void SCRIPTING_write_text_into_row(int first, const char *text)
{
    if (!text) return;
    int e = first;
    // A row whose links loop ends after as many entities as the pool holds.
    for (size_t k = 0; text[k] && SCRIPTING_valid_entity(e) && k < (size_t)MAX_ENTITIES; k++) {
        entity[e][ev::frame] = (int)(unsigned char)text[k] - 32;
        e = entity[e][ev::next_sibling];
    }
}

int SCRIPTING_spawn_entity_from_spawn_point(int map, int point, int script, int x, int y, int placement, int spawner)
{
    if (script < 0 || script >= script_count) {
        MAIN_add_to_log_format("Invalid spawn-point script index (%d) at map %d spawn %d.", script, map, point);
        return -1;
    }
    int e = SCRIPTING_take_free_slot();
    if (e < 0) {
        report_full_pool(script, spawner);
        return -1;
    }
    if (placement < PLACE_HEAD || placement > PLACE_TAIL) placement = PLACE_TAIL;
    place_in_processing_list(e, spawner, placement, -1);
    int32_t *self = entity[e];
    bool has_spawner = SCRIPTING_valid_entity(spawner);
    self[ev::alive] = ALIVE_NEW;
    self[ev::origin_spawn_point] = point;
    self[ev::origin_map] = map;
    self[ev::group] = has_spawner ? entity[spawner][ev::group] : 0;
    self[ev::window] = has_spawner ? entity[spawner][ev::window] : 0;
    self[ev::resume_line] = scr_lookup[script];
    self[ev::script] = script;
    self[ev::x] = self[ev::fine_x] = x;
    self[ev::y] = self[ev::fine_y] = y;
    self[ev::draw_order] = has_spawner ? entity[spawner][ev::draw_order] : 0;
    return e;
}

namespace {
// A family is walked with a work list, never by recursion; it cannot hold
// more live entities than the pool has, and no walk goes deeper than that.
constexpr size_t MAX_SPAWN_FAMILY_DEPTH = MAX_ENTITIES;

// One entry of the work list. link runs from 0 to 3 over parent, first child, next sibling and
// previous sibling, and 4 means this point is finished.
struct family_step {
    int point;  // the spawn point
    int entity; // the entity it made
    int link;   // the next of its four links to follow
};
std::vector<family_step> family_walk; // kept between calls: spawning allocates nothing once it has grown

// Starts one spawn point: marks it spawned in this tick and hands its
// parameters to the new entity. An unresolved parameter variable (-1) is
// never written.
int spawn_one_point(int map, spawn_point *points, int point, int spawner, int placement)
{
    spawn_point &p = points[point];
    p.spawn_pass = frames_so_far;
    int e = SCRIPTING_spawn_entity_from_spawn_point(map, point, p.script, p.x, p.y, placement, spawner);
    p.spawned_entity = e;
    if (e < 0) return -1;
    for (const spawn_point_parameter &parameter : p.parameters) {
        if (parameter.variable >= 0 && parameter.variable < ENTITY_VARIABLES) {
            entity[e][parameter.variable] = parameter.value;
        }
    }
    return e;
}

// Joins the entities of a point and of its relative through link `link`:
// 0 parent, 1 first child, 2 next sibling, 3 previous sibling.
void join_relatives(int e, int other, int link)
{
    switch (link) {
    case 0:
        entity[e][ev::parent] = other;
        entity[other][ev::first_child] = entity[other][ev::last_child] = e;
        break;
    case 1:
        entity[other][ev::parent] = e;
        entity[e][ev::first_child] = entity[e][ev::last_child] = other;
        break;
    case 2:
        entity[e][ev::next_sibling] = other;
        entity[other][ev::previous_sibling] = e;
        break;
    default:
        entity[e][ev::previous_sibling] = other;
        entity[other][ev::next_sibling] = e;
        break;
    }
}
} // namespace

// Spawns the point and every point reachable through its four links. A point already spawned in
// this tick is joined instead of spawned again. Returns the root point's entity, or -1 when the
// map, the point or the root spawn fails.
int SCRIPTING_recursively_spawn_from_spawn_points(int map, int point, int spawner, int placement)
{
    int count = 0;
    spawn_point *points = SPAWNPOINTS_get_list(map, &count);
    if (!points || point < 0 || point >= count) return -1;
    int root = spawn_one_point(map, points, point, spawner, placement);
    if (root < 0) return -1;
    // Parents and previous siblings go before the entity they are spawned
    // from, children and next siblings after it.
    static const int link_placement[4] = {PLACE_BEFORE_SPAWNER, PLACE_AFTER_SPAWNER, PLACE_AFTER_SPAWNER,
                                          PLACE_BEFORE_SPAWNER};
    // This call uses only the work-list entries above base, so the list's earlier contents belong
    // to whatever walk is already running.
    const size_t base = family_walk.size(); // re-entry safe: this call owns the steps above base
    family_walk.push_back({point, root, 0});
    bool deep_reported = false;
    while (family_walk.size() > base) {
        // step is a reference into family_walk. Every path below either finishes with it or ends
        // with the push, which may reallocate the vector.
        family_step &step = family_walk.back();
        // When a point's links are done, it is joined to the point below it on the list, through
        // that point's current link, which then advances. Example: if root R spawned its parent P,
        // finishing P joins R to P by link 0, making P R's parent.
        if (step.link >= 4) {
            // This point's family is done: join it to the point it was spawned for.
            int done = step.entity;
            family_walk.pop_back();
            if (family_walk.size() > base) {
                family_step &up = family_walk.back();
                join_relatives(up.entity, done, up.link);
                up.link++;
            }
            continue;
        }
        const spawn_point &p = points[step.point];
        int linked = step.link == 0 ? p.parent : step.link == 1 ? p.first_child : step.link == 2 ? p.next_sibling
                                                                                                 : p.previous_sibling;
        // A link of -1, or any index outside the map's points, is skipped.
        if (linked < 0 || linked >= count) {
            step.link++;
            continue;
        }
        // A relative spawned earlier in this tick is joined directly. This also handles the link
        // back: after R spawns P, P's first-child link names R, which is already spawned, so it is
        // joined at once.
        if (points[linked].spawn_pass == frames_so_far) {
            int other = points[linked].spawned_entity;
            if (!SCRIPTING_valid_entity(other)) {
                step.link = 4; // a relative that failed to spawn ends this point's linking
                continue;
            }
            join_relatives(step.entity, other, step.link);
            step.link++;
            continue;
        }
        // Past the depth limit, this point stops linking. The log line is written once per call.
        if (family_walk.size() - base >= MAX_SPAWN_FAMILY_DEPTH) {
            if (!deep_reported) {
                MAIN_add_to_log_format("Spawn point family at map %d spawn %d is deeper than %d; the rest of it is "
                                       "not spawned.",
                                       map, point, (int)MAX_SPAWN_FAMILY_DEPTH);
                deep_reported = true;
            }
            step.link = 4;
            continue;
        }
        // The relative's spawner is the entity it was reached from, so it takes that entity's
        // group, window and draw order. The placement for its link puts it before or after that
        // entity.
        int e = spawn_one_point(map, points, linked, step.entity, link_placement[step.link]);
        if (e < 0) {
            step.link = 4;
            continue;
        }
        family_walk.push_back({linked, e, 0}); // `step` is not used after this
    }
    return root;
}

// Spawns the families of the zone's points of the given type, skipping points already spawned in
// this tick, including family members spawned earlier in this same loop. Returns the last root
// entity spawned and records it as the spawner's last child. Returns -1 for an invalid zone or
// when nothing spawns; with no point list, every entry is skipped.
int SCRIPTING_spawn_all_points_in_zone(int map, int zone, int spawner, int placement, int type)
{
    int zone_count = 0, count = 0;
    room_zone *zones = ROOMZONES_get_list(map, &zone_count);
    spawn_point *points = SPAWNPOINTS_get_list(map, &count);
    if (!zones || zone < 0 || zone >= zone_count) return -1;
    int last = -1;
    // Spawning runs no script, so the zone's list stays as it is while it is walked.
    const std::vector<int32_t> &list = zones[zone].spawn_point_list;
    for (int32_t point : list) {
        if (!points || point < 0 || point >= count) continue;
        if (points[point].type != type || points[point].spawn_pass == frames_so_far) continue;
        int e = SCRIPTING_recursively_spawn_from_spawn_points(map, point, spawner, placement);
        if (e >= 0) last = e;
    }
    if (SCRIPTING_valid_entity(spawner) && last >= 0) entity[spawner][ev::last_child] = last;
    return last;
}

int SCRIPTING_get_zone_number_of_type_at_point(int map, int x, int y, int type)
{
    return ROOMZONES_get_zone_of_type_at_point(map, x, y, type);
}

// Copies a prefab's settings into an entity, in file order. Variable numbers outside the entity's
// range are skipped. Nothing happens for an invalid prefab or entity.
void SCRIPTING_use_prefab(int prefab, int e)
{
    if (prefab < 0 || prefab >= number_of_prefabs_loaded || !SCRIPTING_valid_entity(e)) return;
    const prefab_record &record = prefab_space[(size_t)prefab];
    for (size_t i = 0; i < record.variables.size(); i++) {
        int32_t variable = record.variables[i];
        if (variable >= 0 && variable < ENTITY_VARIABLES) entity[e][variable] = record.values[i];
    }
}

// Writes the same settings into the template reset_entity instead of a live entity.
void SCRIPTING_set_template_from_prefab(int prefab)
{
    if (prefab < 0 || prefab >= number_of_prefabs_loaded) return;
    const prefab_record &record = prefab_space[(size_t)prefab];
    for (size_t i = 0; i < record.variables.size(); i++) {
        int32_t variable = record.variables[i];
        if (variable >= 0 && variable < ENTITY_VARIABLES) reset_entity[variable] = record.values[i];
    }
}

void SCRIPTING_free_prefabs()
{
    prefab_space.clear();
    number_of_prefabs_loaded = 0;
}

// Empties the record first, so a missing or unreadable file leaves an empty prefab. Lines up to
// the one containing #START are ignored, and reading stops at a line containing #END. Each line is
// a variable name followed by values separated by commas, spaces, tabs or '|', and the values are
// summed, so "SPEED 3, 4" sets SPEED to 7.
void SCRIPTING_load_prefab(const char *path, int index)
{
    if (index < 0 || index >= number_of_prefabs_loaded) return;
    prefab_record &record = prefab_space[(size_t)index];
    record.variables.clear();
    record.values.clear();
    FILE *file = FILE_open_project_read_case_fallback(path);
    if (!file) {
        MAIN_add_to_log("Missing prefab file; using empty prefab.");
        return;
    }
    char line[512];
    bool started = false;
    int line_number = 0;
    bool warned_full = false;
    while (fgets(line, sizeof line, file)) {
        line_number++;
        // A chunk without a newline, before the end of the file, is a line longer than the buffer.
        // Before #START, the first chunk of such a line is still tested for the marker.
        if (!strchr(line, '\n') && !feof(file)) {
            // The rest of an over-long line must not be read as a line of its own.
            int c;
            while ((c = fgetc(file)) != EOF && c != '\n') {}
            if (started) {
                OUTPUT_message_format("Prefab file '%s' line %d is longer than %d characters; the line is skipped.",
                                      path, line_number, (int)sizeof line - 1);
                continue;
            }
        }
        if (!started) {
            started = strstr(line, "#START") != nullptr;
            continue;
        }
        if (strstr(line, "#END")) break;
        char *cursor = line;
        size_t name_length = strcspn(cursor, " \t\r\n|");
        // A line that starts with a separator, blank or indented, has no name and is skipped.
        if (name_length == 0) continue;
        char name[GPL_NAME_SIZE];
        if (name_length >= sizeof name) {
            OUTPUT_message_format("Prefab file '%s' line %d: the variable name is too long.", path, line_number);
            continue;
        }
        memcpy(name, cursor, name_length);
        name[name_length] = '\0';
        cursor += name_length;
        // The sum is 64-bit, so a total outside 32 bits can be refused instead of wrapping.
        int64_t sum = 0;
        int tokens = 0;
        const char *refusal = nullptr;
        std::string refused_token;
        // The loop stops at the first refused token. That token adds 0 to the sum, and the whole
        // line is then skipped.
        for (char *token = strtok(cursor, ",\t\r\n| "); token && !refusal; token = strtok(nullptr, ",\t\r\n| ")) {
            int32_t value = 0;
            if (!prefab_token_value(token, value, refusal)) refused_token = token;
            sum += value;
            tokens++;
        }
        if (!refusal && (sum < INT32_MIN || sum > INT32_MAX)) {
            refusal = "has values whose sum is outside the 32-bit range";
            refused_token = name;
        }
        if (refusal) {
            OUTPUT_message_format("Prefab file '%s' line %d: '%s' %s; the line is skipped.", path, line_number,
                                  refused_token.c_str(), refusal);
            continue;
        }
        // A name with no values is skipped without a message.
        if (tokens == 0) continue;
        int variable = GPL_find_word_value("VARIABLE", name);
        if (variable < 0 || variable >= ENTITY_VARIABLES) {
            OUTPUT_message_format("Prefab file '%s' line %d: '%s' is not a variable; the line is skipped.", path,
                                  line_number, name);
            continue;
        }
        // Past PREFAB_MAX_PAIRS settings, the rest of the file is skipped, with a single warning
        // per file.
        if ((int)record.variables.size() >= PREFAB_MAX_PAIRS) {
            if (!warned_full) {
                OUTPUT_message_format("Prefab file '%s' line %d: a prefab holds at most %d settings; the rest are "
                                      "skipped.",
                                      path, line_number, PREFAB_MAX_PAIRS);
                warned_full = true;
            }
            continue;
        }
        // A variable named twice is stored twice, and use_prefab applies both in order, so the
        // later value wins.
        record.variables.push_back(variable);
        record.values.push_back((int32_t)sum);
    }
    fclose(file);
}

// Makes one record per PREFABS entry. Entries with a bad name stay empty, so prefab numbers stay
// equal to list positions. Each file is prefabs/<name><list extension>.
void SCRIPTING_load_prefabs()
{
    SCRIPTING_free_prefabs();
    int count = GPL_list_size("PREFABS");
    if (count <= 0) return;
    prefab_space.resize((size_t)count);
    number_of_prefabs_loaded = count;
    const char *extension = GPL_what_is_list_extension("PREFABS");
    for (int i = 0; i < count; i++) {
        std::string word = GPL_get_entry_name("PREFABS", i);
        if (!FILE_is_plain_file_name(word.c_str())) {
            OUTPUT_message_format("Prefab name '%s' is not a plain file name; using an empty prefab.", word.c_str());
            continue;
        }
        char path[512];
        FILE_append_filename(path, "prefabs", (word + (extension ? extension : "")).c_str(), sizeof path);
        SCRIPTING_load_prefab(path, i);
    }
}

// Layout, all 32-bit words in host byte order: the prefab count; then a six-word header for each
// prefab, holding its pair count and five zeros; then, for each prefab, its variables followed by
// its values. One prefab with 2 pairs takes 4 + 24 + 16 = 44 bytes. Any failed write is passed to
// the commit.
bool SCRIPTING_save_compiled_prefabs()
{
    std::string name = MAIN_get_project_filename("prefabs.dat", false);
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    auto put = [&](int32_t value) { ok = ok && fwrite(&value, sizeof value, 1, file) == 1; };
    put(number_of_prefabs_loaded);
    for (const prefab_record &record : prefab_space) {
        put((int32_t)record.variables.size());
        for (int pad = 0; pad < 5; pad++) put(0);
    }
    for (const prefab_record &record : prefab_space) {
        for (int32_t v : record.variables) put(v);
        for (int32_t v : record.values) put(v);
    }
    return FILE_commit_replace(file, name.c_str(), ok);
}

// Checks every size against the file length before reading the arrays. A failure of any kind keeps
// the current prefabs, shows a message and returns false. A missing file returns false without a
// message.
bool SCRIPTING_load_compiled_prefabs()
{
    FILE *file = FILE_open_project_case_fallback("prefabs.dat", "rb");
    if (!file) return false;
    fseek(file, 0, SEEK_END);
    // A failed ftell gives -1, which makes the first size check fail.
    long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    auto get = [&](int32_t &value) { return fread(&value, sizeof value, 1, file) == 1; };
    int32_t count = 0;
    // Each prefab needs a 24-byte header after the 4-byte count, so a negative count, or one the
    // file cannot hold, fails before any header is read.
    bool ok = get(count) && count >= 0 && (int64_t)count * 24 + 4 <= size;
    std::vector<prefab_record> loaded;
    std::vector<int32_t> pairs;
    int64_t needed = 4 + (int64_t)count * 24;
    for (int32_t i = 0; ok && i < count; i++) {
        int32_t pair_count = 0, ignored = 0;
        ok = get(pair_count) && pair_count >= 0 && pair_count <= PREFAB_MAX_PAIRS;
        for (int pad = 0; ok && pad < 5; pad++) ok = get(ignored);
        pairs.push_back(pair_count);
        // needed adds 8 bytes per pair, one variable word and one value word. Every pair count is
        // capped, so all the data is known to fit before any record is built.
        needed += (int64_t)pair_count * 8;
    }
    ok = ok && needed <= size;
    for (int32_t i = 0; ok && i < count; i++) {
        prefab_record record;
        record.variables.resize((size_t)pairs[(size_t)i]);
        record.values.resize((size_t)pairs[(size_t)i]);
        for (int32_t &v : record.variables) ok = ok && get(v);
        for (int32_t &v : record.values) ok = ok && get(v);
        loaded.push_back(std::move(record));
    }
    fclose(file);
    if (!ok) {
        OUTPUT_message("The compiled prefab file 'prefabs.dat' is damaged; prefabs are loaded from their text files.");
        return false;
    }
    // The loaded set replaces the old prefabs only after the whole file has read correctly.
    prefab_space = std::move(loaded);
    number_of_prefabs_loaded = count;
    return true;
}
