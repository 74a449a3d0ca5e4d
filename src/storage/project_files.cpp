/*
 * Turns project-relative file names into paths on disk, opens them with a fallback to the asset
 * archive, and writes config.txt line by line. Every name must first pass
 * FILE_is_safe_relative_path. Reads look in the working directory, then the alternate data folder,
 * then the project folder. Writes go to the working directory unless write-back is on. The config
 * writer keeps one open file between FILE_start_config_file, FILE_add_line_to_config_file and
 * FILE_end_config_file, which must be called in that order.
 */
#include "storage/project_files.h"

#include <cstdio>
#include <cstring>

#include "storage/asset_vfs.h"
#include "storage/file_stuff.h"
#include "storage/message_sink.h"

char project[MAIN_NAME_SIZE] = "kestran";
char pack_project[MAIN_NAME_SIZE] = "";
bool parse_all_data = true;
bool create_dat_file = true;
bool load_from_dat_file = false;

namespace {
// Set through MAIN_set_write_back_to_source; while on, names for writing resolve the way names for
// reading do.
bool write_back_to_source = false;
}

void MAIN_set_write_back_to_source(bool on) { write_back_to_source = on; }

const char *MAIN_get_project_name() { return project; }

// An empty alternate name means the project's own folder.
const char *MAIN_get_pack_project_name() { return pack_project[0] ? pack_project : project; }

namespace {
std::string joined_name(const char *folder, const char *path)
{
    // Twice the name size, so a join longer than the limit can still be built and then refused by
    // its length.
    char out[MAIN_NAME_SIZE * 2];
    FILE_append_filename(out, folder, path, sizeof out);
    return out;
}

bool opens_for_reading(const std::string &name)
{
    FILE *file = FILE_open_native(name.c_str(), "rb");
    if (!file) return false;
    fclose(file);
    return true;
}

std::string refuse_long(const std::string &name)
{
    // For example, a 255-character name passes and a 256-character one is refused.
    if (name.size() < (size_t)MAIN_NAME_SIZE) return name;
    OUTPUT_message_format("File name is too long (255 characters at most): %.300s", name.c_str());
    return "";
}
} // namespace

std::string MAIN_get_project_filename(const char *path, bool for_writing)
{
    if (!path || !FILE_is_safe_relative_path(path)) {
        OUTPUT_message_format("Refusing the file name '%.300s': it leaves the project folder.", path ? path : "");
        return "";
    }
    // Goes through the reading order, so the write lands on the file that would be read. There is
    // no loop, because that call asks for reading.
    if (for_writing && write_back_to_source) return MAIN_get_project_filename_for_update(path);
    if (for_writing) {
        std::string result = refuse_long(joined_name(".", path));
        if (!result.empty()) FILE_create_folders_for(result.c_str());
        return result;
    }
    std::string local = joined_name(".", path);
    // A local file that exists takes precedence over the project's own copy.
    if (local.size() < (size_t)MAIN_NAME_SIZE && opens_for_reading(local)) return local;
    if (load_from_dat_file && pack_project[0] && strcmp(pack_project, project) != 0) {
        std::string packed = joined_name(pack_project, path);
        if (packed.size() < (size_t)MAIN_NAME_SIZE && opens_for_reading(packed)) return packed;
    }
    // The project folder is the last choice. It is returned even when the file does not exist
    // there, so callers that create files still get a path.
    return refuse_long(joined_name(project, path));
}

std::string MAIN_get_project_filename_for_update(const char *path)
{
    std::string result = MAIN_get_project_filename(path, false);
    if (!result.empty()) FILE_create_folders_for(result.c_str());
    return result;
}

std::string MAIN_get_pack_filename(const char *path)
{
    if (!path || !FILE_is_safe_relative_path(path)) {
        OUTPUT_message_format("Refusing the file name '%.300s': it leaves the project folder.", path ? path : "");
        return "";
    }
    return refuse_long(joined_name(pack_project[0] ? pack_project : project, path));
}


FILE *FILE_open_read_case_fallback(const char *path)
{
    FILE *file = FILE_open_native(path, "r");
    if (file) return file;
    return ASSET_VFS_open_read_case_fallback(path, "r");
}

FILE *FILE_open_project_case_fallback(const char *path, const char *mode)
{
    std::string resolved = MAIN_get_project_filename(path, false);
    if (resolved.empty()) return nullptr;
    FILE *file = FILE_open_native(resolved.c_str(), mode);
    if (file) return file;
    // Only read modes fall back to the archive; a write mode that cannot open the file gives null.
    if (strcmp(mode, "r") == 0 || strcmp(mode, "rb") == 0) return ASSET_VFS_open_read_case_fallback(resolved.c_str(), mode);
    return nullptr;
}

FILE *FILE_open_project_read_case_fallback(const char *path) { return FILE_open_project_case_fallback(path, "r"); }

namespace {
FILE *config_file = nullptr;
std::string config_file_name;
} // namespace

bool FILE_start_config_file()
{
    // Only one config file can be open at a time; a second start before the end is refused.
    if (config_file) {
        OUTPUT_message("Trying to open 'config.txt' repeatedly");
        return false;
    }
    config_file_name = MAIN_get_project_filename("config.txt", true);
    config_file = FILE_open_for_replace(config_file_name.c_str(), "w");
    return config_file != nullptr;
}

bool FILE_add_line_to_config_file(const char *text)
{
    if (!config_file) {
        OUTPUT_message("Trying to write to 'config.txt' before opening it.");
        return false;
    }
    fprintf(config_file, "%s\n", text);
    return true;
}

bool FILE_end_config_file()
{
    if (!config_file) {
        OUTPUT_message("Trying to close 'config.txt' without opening it.");
        return false;
    }
    // The trailer line is written before the replacement is committed.
    fprintf(config_file, "#END OF FILE\n");
    bool ok = FILE_commit_replace(config_file, config_file_name.c_str());
    // The handle is cleared even when the commit failed, so a later start is allowed.
    config_file = nullptr;
    return ok;
}
