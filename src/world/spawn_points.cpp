/*
 * Keeps each tilemap's spawn point vector in cm: appends, copies and removes points, gives them
 * uids and free names, edits their parameters, and rebuilds their family links. Relatives are held
 * twice, as uids that survive reordering and as vector indexes that
 * SPAWNPOINTS_relink_all_spawn_point_relatives derives from those uids, so any step that moves
 * points must relink afterwards. Creating or deleting a point also calls
 * ROOMZONES_update_map_shortcuts, because zone spawn point lists hold indexes into this vector.
 * SPAWNPOINTS_confirm_all_links runs in a set order: relink, prune clashing sibling and mutual
 * links, relink again, then resolve each point's words.
 */
#include "world/spawn_points.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "compiler/global_param_list.h"
#include "storage/message_sink.h"
#include "world/collision_maps.h"
#include "world/roomzones.h"
#include "world/world_text.h"

namespace {
// Every public function checks the map with this before indexing cm[map], since cm is indexed
// directly.
bool valid_map(int map) { return map >= 0 && map < (int)cm.size(); }

// The last point other than `self` with that uid, or -1.
int other_with_uid(const std::unordered_map<int32_t, std::vector<int>> &by_uid, int32_t uid, int self)
{
    // The uid's indexes are walked backwards, so when several points share a uid the one at the
    // highest index other than self wins; a point naming its own uid with no twin gets -1.
    auto found = by_uid.find(uid);
    if (found == by_uid.end()) return -1;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
        if (*it != self) return *it;
    }
    return -1;
}

// Parents or next siblings that name each other lose the link back.
void drop_two_way_links(std::vector<spawn_point> &points, int index)
{
    // Only the uids are cleared; the index fields stay until the next relink, so a partner handled
    // later in the same pass still sees the old indexes. In SPAWNPOINTS_confirm_all_links, with
    // points 0 and 1 naming each other as parent, index 0 clears 1's parent_uid, then index 1
    // still finds parent 0 pointing back and clears 0's, so both lose it.
    const spawn_point &a = points[(size_t)index];
    if (a.parent >= 0 && a.parent < (int)points.size() && points[(size_t)a.parent].parent == index) {
        points[(size_t)a.parent].parent_uid = -1;
    }
    if (a.next_sibling >= 0 && a.next_sibling < (int)points.size() &&
        points[(size_t)a.next_sibling].next_sibling == index) {
        points[(size_t)a.next_sibling].next_sibling_uid = -1;
    }
}
} // namespace

// An empty vector also gives nullptr, with count 0, so callers must check the pointer before
// reading.
spawn_point *SPAWNPOINTS_get_list(int map, int *count)
{
    if (!valid_map(map)) {
        if (count) *count = 0;
        return nullptr;
    }
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    if (count) *count = (int)points.size();
    return points.empty() ? nullptr : points.data();
}

// ---------------------------------------------------------------- names

int SPAWNPOINTS_get_free_spawn_point_uid(int map)
{
    // Post-increment hands out the current counter and keeps the next, so uids are not handed out
    // again after deletions; -1 for a missing map.
    if (!valid_map(map)) return -1;
    return cm[(size_t)map].next_spawn_point_uid++;
}

void SPAWNPOINTS_get_free_spawn_point_name(int map, char *out, size_t size, const char *base)
{
    if (!out || size == 0) return;
    // limit is at most size - 1, so the final memcpy of name.size() + 1 bytes always fits out.
    // Example: size 6 gives limit 5, so base GUARD keeps 5 - 3 = 2 characters and yields GU000.
    size_t limit = std::min(size, (size_t)WORLD_NAME_SIZE) - 1; // characters the name may have
    std::string stem = base ? base : "";
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    std::unordered_set<std::string> taken;
    if (valid_map(map)) {
        for (const spawn_point &point : cm[(size_t)map].spawn_points) taken.insert(point.name);
    }
    std::string name;
    // Numbers count up from 0 until a name is free; %3lld pads to three places, so 7 becomes "  7"
    // and then 007, while 1000 and above keep all their digits and take more of the stem's room.
    for (long long n = 0;; n++) {
        char digits[32];
        snprintf(digits, sizeof digits, "%3lld", n);
        for (char *c = digits; *c; c++) {
            if (*c == ' ') *c = '0';
        }
        size_t digit_count = strlen(digits);
        // A long base gives up its end so that the number always fits.
        size_t keep = limit > digit_count ? std::min(stem.size(), limit - digit_count) : 0;
        name = stem.substr(0, keep) + digits;
        if (name.size() > limit) name.resize(limit);
        // An empty name ends the search at once; that happens when limit is 0 (size 1), and out
        // then gets only the terminator.
        if (!taken.count(name) || name.empty()) break;
    }
    memcpy(out, name.c_str(), name.size() + 1);
}

bool SPAWNPOINTS_check_for_duplicate_name(int map, int exclude, const char *name)
{
    if (!valid_map(map) || !name) return false;
    const std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    // Pass the edited point's index as exclude so it does not match itself; -1 compares against
    // every point.
    for (int i = 0; i < (int)points.size(); i++) {
        if (i != exclude && strcmp(points[(size_t)i].name, name) == 0) return true;
    }
    return false;
}

void SPAWNPOINTS_register_spawn_point_name_change(int map, const char *old_name, const char *new_name)
{
    if (!valid_map(map) || !old_name || !new_name) return;
    for (spawn_point &point : cm[(size_t)map].spawn_points) {
        // Every point holding old_name is renamed, not only the first, and the parameter pass
        // covers all points so references from other points follow the rename.
        if (strcmp(point.name, old_name) == 0) WORLD_copy_name(point.name, new_name);
        for (parameter_record &parameter : point.parameters) {
            if (strcmp(parameter.list, SPAWN_POINT_NAME_LIST) == 0 && strcmp(parameter.word, old_name) == 0) {
                WORLD_copy_name(parameter.word, new_name);
            }
        }
    }
}

// ---------------------------------------------------------------- creating and removing

int SPAWNPOINTS_create_spawn_point(int map, int x, int y, const char *base_name, int clamp_cells)
{
    if (!valid_map(map)) return -1;
    tilemap_record &m = cm[(size_t)map];
    if (m.spawn_points.size() >= (size_t)TILEMAPS_MAX_OBJECTS) {
        OUTPUT_message_format("Tilemap '%s' already holds %d spawn points; no more can be made.", m.name,
                              TILEMAPS_MAX_OBJECTS);
        return -1;
    }
    spawn_point point;
    // Bounds are worked out in 64 bits so clamp_cells times a large width cannot overflow, and a
    // negative product clamps to 0. Example: clamp_cells 16 and width 20 give x in 0..320, so 400
    // becomes 320 and -5 becomes 0.
    int64_t right = (int64_t)clamp_cells * m.width, bottom = (int64_t)clamp_cells * m.height;
    point.x = (int32_t)std::clamp<int64_t>(x, 0, std::max<int64_t>(right, 0));
    point.y = (int32_t)std::clamp<int64_t>(y, 0, std::max<int64_t>(bottom, 0));
    point.uid = SPAWNPOINTS_get_free_spawn_point_uid(map);
    // The name is chosen before the push_back, so the new point is not yet among the taken names.
    SPAWNPOINTS_get_free_spawn_point_name(map, point.name, sizeof point.name, base_name);
    m.spawn_points.push_back(std::move(point));
    int index = (int)m.spawn_points.size() - 1;
    // Zone spawn point lists are rebuilt so the new index is found in the zones holding its
    // position.
    ROOMZONES_update_map_shortcuts(map);
    return index;
}

int SPAWNPOINTS_copy_spawn_point_in_direction(int map, int index, int direction, int clamp_cells)
{
    if (!valid_map(map) || index < 0 || index >= (int)cm[(size_t)map].spawn_points.size()) return -1;
    // Steps of 4 pixels indexed by direction: 0 up, 1 right, 2 down, 3 left, with y growing
    // downward.
    static const int step_x[4] = {0, 4, 0, -4}, step_y[4] = {-4, 0, 4, 0};
    // Copied by value rather than referenced: the create call below appends to the same vector and
    // may move its storage.
    spawn_point original = cm[(size_t)map].spawn_points[(size_t)index];
    int64_t x = original.x, y = original.y;
    if (direction >= 0 && direction < 4) {
        x += step_x[direction];
        y += step_y[direction];
    }
    // The 64-bit sum is clamped back to int32 so a point at INT32_MAX moved right cannot overflow;
    // create then clamps it to the map. The original's name loses its trailing digits there, so a
    // copy of GUARD003 gets the first free GUARD number.
    int copy = SPAWNPOINTS_create_spawn_point(map, (int)std::clamp<int64_t>(x, INT32_MIN, INT32_MAX),
                                              (int)std::clamp<int64_t>(y, INT32_MIN, INT32_MAX), original.name,
                                              clamp_cells);
    if (copy < 0) return -1;
    spawn_point &point = cm[(size_t)map].spawn_points[(size_t)copy];
    // Only type, script and parameters are carried over; relative uids are left as create made
    // them.
    memcpy(point.type_name, original.type_name, sizeof point.type_name);
    point.type = original.type;
    memcpy(point.script_name, original.script_name, sizeof point.script_name);
    point.script = original.script;
    point.parameters = original.parameters;
    return copy;
}

int SPAWNPOINTS_copy_spawn_point(int map, int index, int clamp_cells)
{
    return SPAWNPOINTS_copy_spawn_point_in_direction(map, index, -1, clamp_cells);
}

void SPAWNPOINTS_swap_spawn_points(int map, int a, int b)
{
    if (!valid_map(map)) return;
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    // Out-of-range indexes do nothing. A swap neither relinks relatives nor updates zone lists;
    // the caller must do both.
    if (a < 0 || b < 0 || a >= (int)points.size() || b >= (int)points.size()) return;
    std::swap(points[(size_t)a], points[(size_t)b]);
}

void SPAWNPOINTS_destroy_spawn_point(int map, int index)
{
    SPAWNPOINTS_destroy_spawn_point_params(map, index);
}

void SPAWNPOINTS_delete_particular_spawn_point(int map, int index)
{
    if (!valid_map(map)) return;
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    if (index < 0 || index >= (int)points.size()) return;
    // Adjacent swaps bubble the removed point to the end, shifting every later point down one so
    // order is kept: removing 1 from [A,B,C,D] gives [A,C,D,B] before the pop.
    for (int p = index; p + 1 < (int)points.size(); p++) SPAWNPOINTS_swap_spawn_points(map, p, p + 1);
    SPAWNPOINTS_destroy_spawn_point(map, (int)points.size() - 1);
    points.pop_back();
    // Indexes of relatives and zone lists moved: rebuild them from the uids and positions.
    SPAWNPOINTS_relink_all_spawn_point_relatives(map);
    ROOMZONES_update_map_shortcuts(map);
}

// ---------------------------------------------------------------- parameters

int SPAWNPOINTS_add_spawn_point_param(int map, int index, const char *variable, const char *list, const char *word)
{
    if (!valid_map(map)) return -1;
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    if (index < 0 || index >= (int)points.size()) return -1;
    std::vector<parameter_record> &parameters = points[(size_t)index].parameters;
    // A full parameter list refuses the new one with -1.
    if (parameters.size() >= (size_t)TILESETS_MAX_PARAMETERS) return -1;
    parameter_record parameter;
    WORLD_copy_name(parameter.variable_name, variable);
    WORLD_copy_name(parameter.list, list);
    WORLD_copy_name(parameter.word, word);
    // Variable and value are resolved at once, so the new parameter is usable without a confirm
    // pass.
    parameter.variable = GPL_find_word_value("VARIABLE", parameter.variable_name);
    WORLD_resolve_parameter_value(parameter.list, parameter.word, parameter.value);
    parameters.push_back(parameter);
    return (int)parameters.size() - 1;
}

void SPAWNPOINTS_destroy_spawn_point_params(int map, int index)
{
    if (!valid_map(map)) return;
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    if (index < 0 || index >= (int)points.size()) return;
    // Swapping with an empty vector releases the capacity too, not only the size.
    std::vector<parameter_record>().swap(points[(size_t)index].parameters);
}

bool SPAWNPOINTS_check_for_visual_params(int map, int index, int *sprite, int *frame)
{
    int found_sprite = -1, found_frame = -1;
    bool has_sprite = false, has_frame = false;
    // A later parameter of the same name overrides an earlier one. The sprite counts only when its
    // list is SPRITES; the frame may come from any list.
    if (valid_map(map) && index >= 0 && index < (int)cm[(size_t)map].spawn_points.size()) {
        for (const parameter_record &p : cm[(size_t)map].spawn_points[(size_t)index].parameters) {
            if (strcmp(p.variable_name, SPAWN_POINT_SPRITE_PARAMETER) == 0 && strcmp(p.list, "SPRITES") == 0) {
                found_sprite = p.value;
                has_sprite = true;
            } else if (strcmp(p.variable_name, SPAWN_POINT_BASE_FRAME_PARAMETER) == 0) {
                found_frame = p.value;
                has_frame = true;
            }
        }
    }
    // Both outputs are -1 unless the point is visual; either output pointer may be null.
    bool visual = has_sprite && has_frame && found_frame != -1;
    if (sprite) *sprite = visual ? found_sprite : -1;
    if (frame) *frame = visual ? found_frame : -1;
    return visual;
}

// ---------------------------------------------------------------- flags and zones

void SPAWNPOINTS_set_spawn_point_flag(int index, int value)
{
    int count = 0;
    // Works on the global collision_map, not on a map argument.
    spawn_point *points = SPAWNPOINTS_get_list(collision_map, &count);
    if (points && index >= 0 && index < count) points[index].flag = value;
}

int SPAWNPOINTS_count_spawn_points_of_type_in_zone(int map, int zone, int type)
{
    int zone_count = 0, point_count = 0;
    room_zone *zones = ROOMZONES_get_list(map, &zone_count);
    spawn_point *points = SPAWNPOINTS_get_list(map, &point_count);
    if (!zones || zone < 0 || zone >= zone_count) return 0;
    int found = 0;
    // Entries are bounds-checked against the current point count; with no points the pointer is
    // null, and since point_count is 0 no entry passes.
    for (int32_t p : zones[zone].spawn_point_list) {
        if (p >= 0 && p < point_count && points[p].type == type) found++;
    }
    return found;
}

// ---------------------------------------------------------------- links

void SPAWNPOINTS_relink_all_spawn_point_relatives(int map)
{
    if (!valid_map(map)) return;
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    std::unordered_map<int32_t, std::vector<int>> by_uid;
    for (int i = 0; i < (int)points.size(); i++) {
        spawn_point &point = points[(size_t)i];
        // Every index is cleared first, so only links carried by uids survive a reorder.
        point.parent = point.first_child = point.previous_sibling = point.next_sibling = -1;
        by_uid[point.uid].push_back(i);
    }
    for (int p = 0; p < (int)points.size(); p++) {
        spawn_point &point = points[(size_t)p];
        if (point.parent_uid != -1) {
            int q = other_with_uid(by_uid, point.parent_uid, p);
            if (q < 0) {
                // A uid that names no other point is dropped for good, not only left unlinked.
                point.parent_uid = -1;
            } else {
                point.parent = q;
                // With several children, first_child ends at the highest-index child because later
                // p overwrite it; previous_sibling below likewise keeps the last point naming q.
                points[(size_t)q].first_child = p;
            }
        }
        if (point.next_sibling_uid != -1) {
            int q = other_with_uid(by_uid, point.next_sibling_uid, p);
            if (q < 0) {
                point.next_sibling_uid = -1;
            } else {
                point.next_sibling = q;
                points[(size_t)q].previous_sibling = p;
            }
        }
    }
}

void SPAWNPOINTS_check_for_duplicate_relative_links(int map, int index)
{
    if (!valid_map(map)) return;
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    if (index < 0 || index >= (int)points.size()) return;
    spawn_point &a = points[(size_t)index];
    // The point at index keeps its next sibling and every other point naming the same uid loses
    // it. drop_two_way_links reads the index fields, so these must come from a prior relink.
    if (a.next_sibling_uid != -1) {
        for (int other = 0; other < (int)points.size(); other++) {
            if (other != index && points[(size_t)other].next_sibling_uid == a.next_sibling_uid) {
                points[(size_t)other].next_sibling_uid = -1;
            }
        }
    }
    drop_two_way_links(points, index);
}

void SPAWNPOINTS_confirm_spawn_point_links(int map, int index)
{
    if (!valid_map(map)) return;
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    if (index < 0 || index >= (int)points.size()) return;
    spawn_point &point = points[(size_t)index];
    for (parameter_record &parameter : point.parameters) {
        parameter.variable = GPL_find_word_value("VARIABLE", parameter.variable_name);
        WORLD_resolve_parameter_value(parameter.list, parameter.word, parameter.value);
    }
    // Words are looked up by name on every call, so a change in the word lists is picked up on the
    // next confirm.
    point.script = GPL_find_word_value("SCRIPTS", point.script_name);
    point.type = GPL_find_word_value("SPAWN_POINT_TYPES", point.type_name);
}

void SPAWNPOINTS_confirm_all_links()
{
    for (int map = 0; map < (int)cm.size(); map++) {
        SPAWNPOINTS_relink_all_spawn_point_relatives(map);
        std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
        int count = (int)points.size();
        // The first point naming a next sibling keeps it; the same as checking
        // every point in turn, without going over all the others each time.
        std::unordered_set<int32_t> named;
        for (spawn_point &point : points) {
            // insert fails for a uid already seen: if points 2 and 5 both name uid 9, point 5
            // loses it.
            if (point.next_sibling_uid != -1 && !named.insert(point.next_sibling_uid).second) {
                point.next_sibling_uid = -1;
            }
        }
        // Reads the indexes from the first relink of this map.
        for (int i = 0; i < count; i++) drop_two_way_links(points, i);
        // Links dropped here must not leave indexes behind: relink once more.
        SPAWNPOINTS_relink_all_spawn_point_relatives(map);
        // Words are resolved last, after the links of every point have settled.
        for (int i = 0; i < count; i++) SPAWNPOINTS_confirm_spawn_point_links(map, i);
    }
}
