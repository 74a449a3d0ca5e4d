#include "world/spawn_points.h"

#include <unordered_map>
#include <unordered_set>

#include "compiler/global_param_list.h"
#include "world/collision_maps.h"

namespace {
bool valid_map(int map) { return map >= 0 && map < (int)cm.size(); }

// The last point other than `self` with that uid, or -1.
int other_with_uid(const std::unordered_map<int32_t, std::vector<int>> &by_uid, int32_t uid, int self)
{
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

void SPAWNPOINTS_relink_all_spawn_point_relatives(int map)
{
    if (!valid_map(map)) return;
    std::vector<spawn_point> &points = cm[(size_t)map].spawn_points;
    std::unordered_map<int32_t, std::vector<int>> by_uid;
    for (int i = 0; i < (int)points.size(); i++) {
        spawn_point &point = points[(size_t)i];
        point.parent = point.first_child = point.previous_sibling = point.next_sibling = -1;
        by_uid[point.uid].push_back(i);
    }
    for (int p = 0; p < (int)points.size(); p++) {
        spawn_point &point = points[(size_t)p];
        if (point.parent_uid != -1) {
            int q = other_with_uid(by_uid, point.parent_uid, p);
            if (q < 0) {
                point.parent_uid = -1;
            } else {
                point.parent = q;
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
            if (point.next_sibling_uid != -1 && !named.insert(point.next_sibling_uid).second) {
                point.next_sibling_uid = -1;
            }
        }
        for (int i = 0; i < count; i++) drop_two_way_links(points, i);
        // Links dropped here must not leave indexes behind: relink once more.
        SPAWNPOINTS_relink_all_spawn_point_relatives(map);
        for (int i = 0; i < count; i++) SPAWNPOINTS_confirm_spawn_point_links(map, i);
    }
}

void SPAWNPOINTS_set_spawn_point_flag(int index, int value)
{
    int count = 0;
    spawn_point *points = SPAWNPOINTS_get_list(collision_map, &count);
    if (points && index >= 0 && index < count) points[index].flag = value;
}
