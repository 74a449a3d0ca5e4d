/*
 * Edits the waypoint graph held in each tilemap of the global cm list. Each waypoint keeps three
 * parallel connection arrays: the neighbour's uid, which stays with the record, the neighbour's
 * current index, which any swap, delete or sort makes stale, and a value. Relinking rebuilds the
 * indexes from the uids, so index-based work (spreading families, finding the nearest connection)
 * needs a relink after records move. AINODES_create_all_waypoint_lookup_tables relinks, numbers
 * families, groups the records by family and relinks again.
 */
#include "world/ai_nodes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "storage/message_sink.h"

namespace {
bool valid_map(int map) { return map >= 0 && map < (int)cm.size(); }

bool valid_node(int map, int w) { return valid_map(map) && w >= 0 && w < (int)cm[(size_t)map].waypoints.size(); }

// Each connection's uid is looked up among all waypoints, and the highest index holding it that is
// not a itself is taken. A uid of -1 is kept with index -1; a uid no other waypoint has is dropped
// while the kept entries are compacted in order.
void relink(std::vector<waypoint> &nodes, int a, const std::unordered_map<int32_t, std::vector<int>> &by_uid)
{
    waypoint &node = nodes[(size_t)a];
    size_t n = node.connection_uid.size();
    // The index and value arrays may be shorter than the uid array; growing them first keeps all
    // three the same length during compaction.
    node.connection_index.resize(n, -1);
    node.connection_value.resize(n, 0);
    size_t kept = 0;
    for (size_t c = 0; c < n; c++) {
        int32_t uid = node.connection_uid[c];
        int index = -1;
        if (uid != -1) {
            auto found = by_uid.find(uid);
            if (found != by_uid.end()) {
                for (auto it = found->second.rbegin(); it != found->second.rend() && index < 0; ++it) {
                    if (*it != a) index = *it;
                }
            }
            if (index < 0) continue; // a connection to a waypoint that is gone
        }
        node.connection_uid[kept] = uid;
        node.connection_index[kept] = index;
        node.connection_value[kept] = node.connection_value[c];
        kept++;
    }
    node.connection_uid.resize(kept);
    node.connection_index.resize(kept);
    node.connection_value.resize(kept);
}

std::unordered_map<int32_t, std::vector<int>> index_by_uid(const std::vector<waypoint> &nodes)
{
    std::unordered_map<int32_t, std::vector<int>> by_uid;
    // Several waypoints may share a uid, so each uid maps to all its indexes in ascending order.
    for (int i = 0; i < (int)nodes.size(); i++) by_uid[nodes[(size_t)i].uid].push_back(i);
    return by_uid;
}
} // namespace

// ---------------------------------------------------------------- creating and removing

int AINODES_create_waypoint(int map, int x, int y)
{
    if (!valid_map(map)) return -1;
    tilemap_record &m = cm[(size_t)map];
    if (m.waypoints.size() >= (size_t)TILEMAPS_MAX_OBJECTS) {
        OUTPUT_message_format("Tilemap '%s' already holds %d waypoints; no more can be made.", m.name,
                              TILEMAPS_MAX_OBJECTS);
        return -1;
    }
    waypoint node;
    node.x = x;
    node.y = y;
    // The uid comes from the map's counter and moves with the record, so it still names this
    // waypoint after its index changes.
    node.uid = m.next_waypoint_uid++;
    m.waypoints.push_back(std::move(node));
    return (int)m.waypoints.size() - 1;
}

int AINODES_copy_waypoint(int map, int index, int direction)
{
    if (!valid_node(map, index)) return -1;
    static const int step_x[4] = {0, 4, 0, -4}, step_y[4] = {-4, 0, 4, 0};
    const waypoint &original = cm[(size_t)map].waypoints[(size_t)index];
    int64_t x = original.x, y = original.y;
    if (direction >= 0 && direction < 4) {
        x += step_x[direction];
        y += step_y[direction];
    }
    // Names and numbers are copied out before creating, because the push_back in
    // AINODES_create_waypoint may reallocate the vector and leave `original` dangling.
    char type_name[WORLD_NAME_SIZE], location_name[WORLD_NAME_SIZE];
    memcpy(type_name, original.type_name, sizeof type_name);
    memcpy(location_name, original.location_name, sizeof location_name);
    int32_t type = original.type, location = original.location;
    // Stepping in 64 bits and clamping keeps a waypoint near the int limits from overflowing; e.g.
    // x = INT32_MAX moved right stays INT32_MAX.
    int copy = AINODES_create_waypoint(map, (int)std::clamp<int64_t>(x, INT32_MIN, INT32_MAX),
                                       (int)std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
    if (copy < 0) return -1;
    waypoint &node = cm[(size_t)map].waypoints[(size_t)copy];
    memcpy(node.type_name, type_name, sizeof node.type_name);
    memcpy(node.location_name, location_name, sizeof node.location_name);
    node.type = type;
    node.location = location;
    return copy;
}

void AINODES_swap_waypoints(int map, int a, int b)
{
    if (!valid_node(map, a) || !valid_node(map, b)) return;
    std::swap(cm[(size_t)map].waypoints[(size_t)a], cm[(size_t)map].waypoints[(size_t)b]);
}

void AINODES_destroy_waypoint(int map, int index)
{
    if (!valid_node(map, index)) return;
    waypoint &node = cm[(size_t)map].waypoints[(size_t)index];
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<int32_t>().swap(node.connection_index);
    std::vector<int32_t>().swap(node.connection_uid);
    std::vector<int32_t>().swap(node.connection_value);
}

void AINODES_delete_particular_waypoint(int map, int index)
{
    if (!valid_node(map, index)) return;
    std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    // Bubbling the waypoint to the end with neighbour swaps keeps the others in order, so only
    // indexes above `index` shift down by one.
    for (int w = index; w + 1 < (int)nodes.size(); w++) AINODES_swap_waypoints(map, w, w + 1);
    AINODES_destroy_waypoint(map, (int)nodes.size() - 1);
    nodes.pop_back();
    // Every index past the removed one moved; no connection keeps a stale one.
    AINODES_relink_all_waypoint_connections(map);
}

// ---------------------------------------------------------------- connections

void AINODES_add_waypoint_connection(int map, int a, int b)
{
    if (!valid_node(map, a) || !valid_node(map, b) || a == b) return;
    std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    waypoint &first = nodes[(size_t)a];
    waypoint &second = nodes[(size_t)b];
    // Only a's list is searched for b's uid; b's list is not checked for a.
    if (std::find(first.connection_uid.begin(), first.connection_uid.end(), second.uid) != first.connection_uid.end()) {
        return;
    }
    if (first.connection_uid.size() >= (size_t)TILEMAPS_MAX_CONNECTIONS ||
        second.connection_uid.size() >= (size_t)TILEMAPS_MAX_CONNECTIONS) {
        return;
    }
    // Aligning index and value to the uid count before appending puts the new entry at the same
    // position in all three arrays.
    auto append = [](waypoint &node, int32_t uid, int32_t index) {
        node.connection_index.resize(node.connection_uid.size(), -1);
        node.connection_value.resize(node.connection_uid.size(), 0);
        node.connection_uid.push_back(uid);
        node.connection_index.push_back(index);
        node.connection_value.push_back(0);
    };
    append(first, second.uid, b);
    append(second, first.uid, a);
}

void AINODES_remove_waypoint_connection(int map, int a, int b)
{
    if (!valid_node(map, a) || !valid_node(map, b)) return;
    const int32_t uid = cm[(size_t)map].waypoints[(size_t)b].uid;
    waypoint &node = cm[(size_t)map].waypoints[(size_t)a];
    // Walking backwards means each erase shifts only entries already visited. Only a's side is
    // removed; b keeps its connection to a.
    for (int i = (int)node.connection_uid.size() - 1; i >= 0; i--) {
        if (node.connection_uid[(size_t)i] == uid) AINODES_remove_dead_waypoint_connection(map, a, i);
    }
}

void AINODES_remove_dead_waypoint_connection(int map, int a, int i)
{
    if (!valid_node(map, a)) return;
    waypoint &node = cm[(size_t)map].waypoints[(size_t)a];
    if (i < 0 || i >= (int)node.connection_uid.size()) return;
    // Each array is erased only where it is long enough, since the index and value arrays may be
    // shorter than the uid array.
    for (std::vector<int32_t> *array : {&node.connection_index, &node.connection_uid, &node.connection_value}) {
        if ((size_t)i < array->size()) array->erase(array->begin() + i);
    }
}

void AINODES_remove_duplicate_waypoint_connections(int map, int a)
{
    if (!valid_node(map, a)) return;
    waypoint &node = cm[(size_t)map].waypoints[(size_t)a];
    std::unordered_set<int32_t> seen;
    for (int i = 0; i < (int)node.connection_uid.size();) {
        // i advances only when the uid is new; after an erase the next entry has moved into
        // position i.
        if (seen.insert(node.connection_uid[(size_t)i]).second) i++;
        else AINODES_remove_dead_waypoint_connection(map, a, i);
    }
}

// ---------------------------------------------------------------- links

void AINODES_relink_waypoint_connections(int map, int a)
{
    if (!valid_map(map)) return;
    std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    if (a < 0 || a >= (int)nodes.size()) return;
    // The uid map is built from every waypoint on each call, so relinking one waypoint costs as
    // much as indexing the whole map.
    relink(nodes, a, index_by_uid(nodes));
}

void AINODES_relink_all_waypoint_connections(int map)
{
    if (!valid_map(map)) return;
    std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    std::unordered_map<int32_t, std::vector<int>> by_uid = index_by_uid(nodes);
    for (int a = 0; a < (int)nodes.size(); a++) relink(nodes, a, by_uid);
}

void AINODES_confirm_waypoint_links()
{
    for (tilemap_record &map : cm) {
        for (waypoint &node : map.waypoints) {
            node.type = GPL_find_word_value("AI_NODE_TYPES", node.type_name);
            node.location = GPL_find_word_value("LOCATION_TYPES", node.location_name);
        }
    }
}

// ---------------------------------------------------------------- families

void AINODES_spread_family(int map, int w, int family)
{
    if (!valid_node(map, w)) return;
    std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    // A work queue, not recursion: a chain of thousands of waypoints is one family.
    std::vector<int> work;
    nodes[(size_t)w].family = family;
    work.push_back(w);
    // Breadth-first: work grows while it is read, and a waypoint is queued only when it first gets
    // the family, so each is visited once. Only connection indexes are followed, so links must be
    // current; an index outside the list is skipped.
    for (size_t next = 0; next < work.size(); next++) {
        const waypoint &node = nodes[(size_t)work[next]];
        for (int32_t other : node.connection_index) {
            if (other < 0 || other >= (int)nodes.size() || nodes[(size_t)other].family != -1) continue;
            nodes[(size_t)other].family = family;
            work.push_back(other);
        }
    }
}

void AINODES_create_all_waypoint_lookup_tables()
{
    for (int map = 0; map < (int)cm.size(); map++) {
        // Relinking first makes the indexes that AINODES_spread_family follows match the uids.
        AINODES_relink_all_waypoint_connections(map);
        std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
        // Resetting every family to -1 lets AINODES_spread_family tell unvisited waypoints apart.
        for (waypoint &node : nodes) node.family = -1;
        int families = 0;
        for (int w = 0; w < (int)nodes.size(); w++) {
            // Families are numbered in order of each family's first waypoint; e.g. waypoints with
            // families [0, 1, 0] sort to w0, w2, w1.
            if (nodes[(size_t)w].family == -1) AINODES_spread_family(map, w, families++);
        }
        // Repeated neighbour swaps while a later waypoint has the smaller
        // family end in the order a stable sort by family gives.
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const waypoint &a, const waypoint &b) { return a.family < b.family; });
        // The sort moved records, so every connection index is rebuilt from the uids.
        AINODES_relink_all_waypoint_connections(map);
    }
}

bool AINODES_find_nearest_waypoint_connection(int map, int x, int y, int *waypoint_index, int *connection,
                                              float *distance)
{
    int best_node = -1, best_connection = -1;
    float best = 0.0f;
    if (valid_map(map)) {
        const std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
        for (int w = 0; w < (int)nodes.size(); w++) {
            const waypoint &node = nodes[(size_t)w];
            // Each two-way connection is measured once from each end; ties keep the first found,
            // since only a strictly smaller distance replaces the best.
            for (int c = 0; c < (int)node.connection_index.size(); c++) {
                int other = node.connection_index[(size_t)c];
                if (other < 0 || other >= (int)nodes.size()) continue;
                int side = 0;
                float t = 0.0f;
                float d = MATH_distance_to_line((float)node.x, (float)node.y, (float)nodes[(size_t)other].x,
                                                (float)nodes[(size_t)other].y, (float)x, (float)y, &side, &t);
                if (best_node < 0 || d < best) {
                    best = d;
                    best_node = w;
                    best_connection = c;
                }
            }
        }
    }
    if (waypoint_index) *waypoint_index = best_node;
    if (connection) *connection = best_connection;
    // With no usable connection the outputs are -1 and the result is false; any output pointer may
    // be null.
    if (distance) *distance = best_node < 0 ? -1.0f : best;
    return best_node >= 0;
}
