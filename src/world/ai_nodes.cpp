#include "world/ai_nodes.h"

#include <unordered_map>

#include "compiler/global_param_list.h"

namespace {
bool valid_map(int map) { return map >= 0 && map < (int)cm.size(); }

void relink(std::vector<waypoint> &nodes, int a, const std::unordered_map<int32_t, std::vector<int>> &by_uid)
{
    waypoint &node = nodes[(size_t)a];
    size_t n = node.connection_uid.size();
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
    for (int i = 0; i < (int)nodes.size(); i++) by_uid[nodes[(size_t)i].uid].push_back(i);
    return by_uid;
}
} // namespace

void AINODES_relink_waypoint_connections(int map, int a)
{
    if (!valid_map(map)) return;
    std::vector<waypoint> &nodes = cm[(size_t)map].waypoints;
    if (a < 0 || a >= (int)nodes.size()) return;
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
