#pragma once
// The read-only virtual file system over "data.zip" and the project folders.
// Files found in the archive are extracted once into a per-user cache and
// opened from there as ordinary files.
#include <cstdio>
#include <string>

struct SDL_RWops;

extern bool g_asset_vfs_ready;
extern char g_cache_root[260];

bool ASSET_VFS_init(const char *program_path, const char *base_folder, const char *pack_folder,
                    bool use_program_folder);
void ASSET_VFS_shutdown();
// The archive name of path (separators turned, case tried three ways), or "".
std::string ASSET_VFS_find_existing_path_case_fallback(const char *path);
FILE *ASSET_VFS_open_read_case_fallback(const char *path, const char *mode);
SDL_RWops *ASSET_VFS_open_rwops_read_case_fallback(const char *path);
// Files could be opened from the archive (tests and diagnostics).
bool ASSET_VFS_archive_mounted();
