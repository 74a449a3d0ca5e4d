// The source tree's modules (a .h/.cpp pair) include only downward: no
// module reaches, directly or through others, back to itself, and the
// bottom layer includes nothing of the engine above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

using graph = std::map<std::string, std::set<std::string>>;

// Each module is a source path relative to src with its extension removed, so a .h and a .cpp file
// share one node; only quoted includes of .h files count, a bare name is taken from the including
// file's folder, and a module including its own header gets no edge.
graph read_module_includes()
{
    graph modules;
    fs::path root = fs::path(KESTRAN_SOURCE_DIR) / "src";
    std::regex include_line(R"(^\s*#\s*include\s+"([^"]+)\.h")");
    for (const auto &item : fs::recursive_directory_iterator(root)) {
        std::string extension = item.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        std::string relative = fs::relative(item.path(), root).replace_extension("").generic_string();
        // Creates the node even when the file includes nothing, so every module is counted.
        modules[relative];
        std::ifstream in(item.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, match, include_line)) continue;
            std::string target = match[1].str();
            if (target.find('/') == std::string::npos) {
                target = fs::path(relative).parent_path().generic_string() + "/" + target;
            }
            if (target != relative) modules[relative].insert(target);
        }
    }
    return modules;
}

// Depth-first search; returns a cycle as a list of modules, or an empty list.
bool find_cycle(const graph &g, const std::string &node, std::map<std::string, int> &state,
                std::vector<std::string> &path)
{
    // 1 marks a node on the current path and 2 a node fully explored; 0, the map's default, means
    // not yet visited.
    state[node] = 1;
    path.push_back(node);
    auto it = g.find(node);
    if (it != g.end()) {
        for (const std::string &next : it->second) {
            // Reaching a node that is still on the path closes a cycle, and the path ends with
            // that repeated node.
            if (state[next] == 1) {
                path.push_back(next);
                return true;
            }
            if (state[next] == 0 && find_cycle(g, next, state, path)) return true;
        }
    }
    // Every route out of this node has been checked, so it is never searched again.
    state[node] = 2;
    path.pop_back();
    return false;
}
} // namespace

TEST(SourceLayering, NoModuleIncludesItselfThroughOthers)
{
    graph modules = read_module_includes();
    // More than 20 modules is a check that the directory walk really found the source tree.
    ASSERT_GT(modules.size(), 20u);
    std::map<std::string, int> state;
    for (const auto &[name, targets] : modules) {
        if (state[name] != 0) continue;
        std::vector<std::string> path;
        // The path shown starts where the search began, which can be before the cycle itself.
        if (find_cycle(modules, name, state, path)) {
            std::string shown;
            for (const std::string &step : path) shown += step + " -> ";
            FAIL() << "include circle: " << shown;
        }
    }
}

TEST(SourceLayering, BottomLayerIncludesNothingAbove)
{
    graph modules = read_module_includes();
    for (const auto &[name, targets] : modules) {
        // The bottom layer is storage/ plus geometry/math_stuff, and it may include only itself.
        bool bottom = name.rfind("storage/", 0) == 0 || name == "geometry/math_stuff";
        if (!bottom) continue;
        for (const std::string &target : targets) {
            bool allowed = target.rfind("storage/", 0) == 0 || target == "geometry/math_stuff";
            EXPECT_TRUE(allowed) << name << " includes " << target;
        }
    }
    // Compiler, world, geometry and storage modules must never include shell or presentation
    // modules.
    for (const auto &[name, targets] : modules) {
        bool lower = name.rfind("compiler/", 0) == 0 || name.rfind("world/", 0) == 0 ||
                     name.rfind("geometry/", 0) == 0 || name.rfind("storage/", 0) == 0;
        if (!lower) continue;
        for (const std::string &target : targets) {
            EXPECT_NE(target.rfind("shell/", 0), 0u) << name << " includes " << target;
            EXPECT_NE(target.rfind("presentation/", 0), 0u) << name << " includes " << target;
        }
    }
}
