/*
 * Mounts a read-only PhysFS search path for assets. The first data.zip found is mounted, trying
 * the current folder, then the pack folder, then the program's folder; the pack and base folders
 * follow as plain directories, and a cache folder is set up under the user's preference directory.
 * Lookups turn backslashes into slashes, drop leading "./" and try the name as given, then with
 * its last one and last two components lowercased. Stdio opens copy the archive entry into the
 * cache next to a .meta file holding its modification time, while SDL opens stream straight from
 * PhysFS. Until ASSET_VFS_init succeeds, every lookup returns empty or null.
 */
#include "storage/asset_vfs.h"

#include <cstring>
#include <physfs.h>
#include <vector>

#include "storage/file_stuff.h"
#include "storage/physfs_rwops.h"
#include "storage/string_stuff.h"

// Set only after a successful init; it stops a second init and gates every lookup.
bool g_asset_vfs_ready = false;
// Stays empty when PhysFS reports no preference directory, and then every stdio open through the
// cache returns null.
char g_cache_root[260] = "";

namespace {
bool archive_mounted = false;

// Checks that the archive exists on disk, then mounts its case-resolved path at the root, after
// any earlier mounts.
bool mount_archive(const char *archive)
{
    if (!FILE_exists(archive)) return false;
    std::string native = FILE_native_path(archive);
    return PHYSFS_mount(native.c_str(), nullptr, 1) != 0;
}

// Example: ".\.\gfx\Ship.png" becomes "././gfx/Ship.png" and then "gfx/Ship.png", as each leading
// "./" is dropped in turn.
std::string normalised(const char *path)
{
    std::string name(path);
    for (char &c : name) {
        if (c == '\\') c = '/';
    }
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    return name;
}

std::string lowercase_last(const std::string &name, int count)
{
    // One byte more than the name, so the lowercased copy is never cut short.
    std::vector<char> buffer(name.size() + 1);
    lowercase_last_path_components(name.c_str(), buffer.data(), buffer.size(), count);
    return std::string(buffer.data());
}

// False when the meta file is missing or does not start with an integer.
bool read_meta(const std::string &meta, long long &time_value)
{
    FILE *file = fopen(meta.c_str(), "r");
    if (!file) return false;
    bool ok = fscanf(file, "%lld", &time_value) == 1;
    fclose(file);
    return ok;
}
} // namespace

bool ASSET_VFS_init(const char *program_path, const char *base_folder, const char *pack_folder,
                    bool use_program_folder)
{
    if (g_asset_vfs_ready) return true;
    if (!PHYSFS_init(program_path)) return false;
    archive_mounted = mount_archive("data.zip");
    if (!archive_mounted && pack_folder && *pack_folder) {
        char inside[512];
        FILE_append_filename(inside, pack_folder, "data.zip", sizeof inside);
        archive_mounted = mount_archive(inside);
    }
    if (!archive_mounted && use_program_folder) {
        // The base directory already ends in a separator, so the name is appended directly; unlike
        // the two tries above, it goes to PhysFS without an existence check.
        std::string beside = std::string(PHYSFS_getBaseDir()) + "data.zip";
        archive_mounted = PHYSFS_mount(beside.c_str(), nullptr, 1) != 0;
    }
    if (pack_folder && *pack_folder && FILE_is_directory(pack_folder)) {
        PHYSFS_mount(FILE_native_path(pack_folder).c_str(), nullptr, 1);
    }
    // A base folder with the same text as the pack folder is skipped, so that folder is not
    // mounted twice.
    if (base_folder && *base_folder && (!pack_folder || strcmp(base_folder, pack_folder) != 0) &&
        FILE_is_directory(base_folder)) {
        PHYSFS_mount(FILE_native_path(base_folder).c_str(), nullptr, 1);
    }
    const char *pref = PHYSFS_getPrefDir("Kestran", "Kestran");
    if (pref) {
        char root[sizeof g_cache_root];
        snprintf(root, sizeof root, "%sasset_cache", pref);
        STRING_copy(g_cache_root, root, sizeof g_cache_root);
        // The file name "x" is never created: FILE_create_folders_for makes only the folders
        // before the last separator, which here is asset_cache itself.
        std::string marker = std::string(g_cache_root) + "/x";
        FILE_create_folders_for(marker.c_str());
    }
    g_asset_vfs_ready = true;
    return true;
}

void ASSET_VFS_shutdown()
{
    if (!g_asset_vfs_ready) return;
    // Deinit drops every mount, so the archive flag is cleared with it.
    PHYSFS_deinit();
    g_asset_vfs_ready = false;
    archive_mounted = false;
}

bool ASSET_VFS_archive_mounted() { return archive_mounted; }

std::string ASSET_VFS_find_existing_path_case_fallback(const char *path)
{
    if (!g_asset_vfs_ready || !path || !*path) return "";
    // Example: "Gfx/Ships/Big.PNG" is tried as is, then as "Gfx/Ships/big.png", then as
    // "Gfx/ships/big.png"; the first one PhysFS finds wins.
    std::string candidates[3];
    candidates[0] = normalised(path);
    candidates[1] = lowercase_last(candidates[0], 1);
    candidates[2] = lowercase_last(candidates[0], 2);
    for (const std::string &candidate : candidates) {
        if (!candidate.empty() && PHYSFS_exists(candidate.c_str())) return candidate;
    }
    return "";
}

FILE *ASSET_VFS_open_read_case_fallback(const char *path, const char *mode)
{
    if (!g_asset_vfs_ready || !g_cache_root[0]) return nullptr;
    // Only the two read modes are accepted, so nothing is ever written through this path.
    if (strcmp(mode, "r") != 0 && strcmp(mode, "rb") != 0) return nullptr;
    std::string archive_name = ASSET_VFS_find_existing_path_case_fallback(path);
    // Names that start with a separator or a drive letter, or that hold a ".." component, are
    // refused, so the cache path is always joined under the cache root.
    if (archive_name.empty() || !FILE_is_safe_relative_path(archive_name.c_str())) return nullptr;
    std::string cache_file = std::string(g_cache_root) + "/" + archive_name;
    std::string meta_file = cache_file + ".meta";

    PHYSFS_Stat info;
    // When PhysFS cannot report a time, the entry is still extracted but gets no meta file, so it
    // is extracted again on every open.
    bool time_known = PHYSFS_stat(archive_name.c_str(), &info) != 0 && info.modtime >= 0;
    if (time_known && info.filetype != PHYSFS_FILETYPE_REGULAR) return nullptr;
    long long cached_time = 0;
    // The copy is reused only when the stored time equals the entry's; if the cached file fails to
    // open, extraction runs again.
    if (time_known && read_meta(meta_file, cached_time) && cached_time == (long long)info.modtime) {
        FILE *cached = fopen(cache_file.c_str(), mode);
        if (cached) return cached;
    }

    // The old copy and its meta file are removed first, so no meta file can survive to match bytes
    // that a later failure leaves stale.
    remove(cache_file.c_str());
    remove(meta_file.c_str());
    PHYSFS_File *entry = PHYSFS_openRead(archive_name.c_str());
    if (!entry) return nullptr;
    PHYSFS_sint64 length = PHYSFS_fileLength(entry);
    // A zero-length entry gives an empty buffer and still produces an empty cache file; a negative
    // length means failure.
    std::vector<char> bytes(length > 0 ? (size_t)length : 0);
    bool ok = length >= 0 && PHYSFS_readBytes(entry, bytes.data(), bytes.size()) == (PHYSFS_sint64)bytes.size();
    PHYSFS_close(entry);
    if (!ok) return nullptr;

    FILE_create_folders_for(cache_file.c_str());
    // Writing under a .tmp name and renaming means the cache file only ever appears complete.
    std::string temporary = cache_file + ".tmp";
    FILE *out = fopen(temporary.c_str(), "wb");
    if (!out) return nullptr;
    ok = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = (fclose(out) == 0) && ok;
    if (!ok || rename(temporary.c_str(), cache_file.c_str()) != 0) {
        remove(temporary.c_str());
        return nullptr;
    }
    // The meta file is written last, after the rename; if it is lost, the next open just extracts
    // the file again.
    if (time_known) {
        FILE *meta = fopen(meta_file.c_str(), "w");
        if (meta) {
            fprintf(meta, "%lld\n", (long long)info.modtime);
            fclose(meta);
        }
    }
    return fopen(cache_file.c_str(), mode);
}

// Reads through PhysFS without a cache copy; like the lookup, it returns null before init.
SDL_RWops *ASSET_VFS_open_rwops_read_case_fallback(const char *path)
{
    std::string archive_name = ASSET_VFS_find_existing_path_case_fallback(path);
    if (archive_name.empty()) return nullptr;
    return PHYSFSRWOPS_openRead(archive_name.c_str());
}
