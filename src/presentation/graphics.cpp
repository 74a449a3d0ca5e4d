/*
 * Keeps every loaded image as an entry of sdl_bmps, indexed in load order and cut into frames with
 * pixel rectangles, pivots and texture coordinates. GRAPHICS_load_graphics walks the "SPRITES"
 * word list, turns each image into a back-end texture through GRAPHICS_add_bitmap, then cuts it
 * either into a grid of equal frames or by a text descriptor. Cutting must follow loading, because
 * the sprite calls check the index against total_sdl_bitmaps_loaded, and INPUT_create_sprite_space
 * must run before INPUT_create_sprite fills its slots. Readers reach frames through OUTPUT_sprite,
 * and OUTPUT_destroy_bitmap_and_sprite_containers restarts indices at 0.
 */
#include "presentation/graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cctype>
#include <cstdarg>
#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/global_param_list.h"
#include "presentation/platform_renderer.h"
#include "script_runtime/entities.h"
#include "storage/file_stuff.h"
#include "storage/log.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"
#include "storage/string_stuff.h"

// sdl_bmps and total_sdl_bitmaps_loaded grow together in GRAPHICS_add_bitmap, so a bitmap index is
// also its position in the vector; total_sdl_bitmaps_allocated only tracks reserved capacity.
std::vector<bitmap_struct> sdl_bmps;
int total_sdl_bitmaps_loaded = 0, total_sdl_bitmaps_allocated = 0;
int small_font_gfx = -1;
int first_icon = -1;

namespace {
// Entity variable slots: the frame the collision box is read from, then the four box extents the
// collision helpers write.
constexpr int COLLISION_FRAME_VARIABLE = 73;
constexpr int COLLISION_LEFT = 46, COLLISION_TOP = 47, COLLISION_RIGHT = 48, COLLISION_BOTTOM = 49;

// Declared noreturn, so every caller holding an open file closes it before calling.
[[noreturn]] void fatal(const char *format, ...) __attribute__((format(printf, 1, 2)));
void fatal(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OUTPUT_fatal_exit(text);
}

// Tokens of a text split at any of the separators, empty tokens skipped.
std::vector<std::string> split(const std::string &text, const char *separators)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (strchr(separators, c)) {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

// Only a whole decimal number passes: an empty string, trailing text such as "12px" or a value
// beyond plus or minus 1000000 gives false and leaves value untouched.
bool read_int(const std::string &text, int &value)
{
    if (text.empty()) return false;
    char *end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (*end || v < -1000000 || v > 1000000) return false;
    value = (int)v;
    return true;
}

// A bitmap that could not be decoded is replaced by a visible checkerboard,
// so that the game goes on and shows where the image is missing.
int stand_in_bitmap(const char *name, int width, int height)
{
    OUTPUT_message_format("The image '%s' could not be loaded; a checkered stand-in is drawn in its place.", name);
    // Sizes outside 1 to 4096, as from unparsed values, become 64 so the pixel buffer stays
    // bounded.
    if (width < 1 || width > 4096) width = 64;
    if (height < 1 || height > 4096) height = 64;
    std::vector<uint8_t> pixels((size_t)width * (size_t)height * 4);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t *p = &pixels[((size_t)y * (size_t)width + (size_t)x) * 4];
            // Cells are 4 by 4 pixels; e.g. pixel (5,2) is in cell (1,0), sum 1, so it gets the
            // dark colour.
            bool light = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = light ? 255 : 40;
            p[1] = 0;
            p[2] = light ? 255 : 40;
            p[3] = 255;
        }
    }
    uint32_t texture = PLATFORM_RENDERER_create_texture_from_rgba(pixels.data(), width, height);
    PLATFORM_RENDERER_set_texture_debug_name(texture, name);
    return GRAPHICS_add_bitmap(texture, width, height);
}

FILE *open_descriptor(const char *descriptor_path, std::string &normalised)
{
    // A leading project name plus slash is dropped, compared case-insensitively: with project
    // "GAME", "game/HERO.TXT" becomes "HERO.TXT".
    normalised = descriptor_path;
    const char *project_name = MAIN_get_project_name();
    size_t length = strlen(project_name);
    if (length > 0 && normalised.size() > length && strncasecmp(normalised.c_str(), project_name, length) == 0 &&
        (normalised[length] == '/' || normalised[length] == '\\')) {
        normalised = normalised.substr(length + 1);
    }
    // The pack is searched with the path as given; only when that fails is the normalised path
    // opened as a project file.
    std::string in_pack = MAIN_get_pack_filename((std::string("sprites/") + descriptor_path).c_str());
    if (!in_pack.empty()) {
        if (FILE *file = FILE_open_read_case_fallback(in_pack.c_str())) return file;
    }
    return FILE_open_project_read_case_fallback(normalised.c_str());
}
} // namespace

// ---------------------------------------------------------------- loading

void GRAPHICS_load_graphics()
{
    int first = -1, end = -1;
    GPL_list_extents("SPRITES", &first, &end);
    const char *extension = GPL_what_is_list_extension("SPRITES");
    if (first < 0 || !extension || !*extension) {
        MAIN_add_to_log("SPRITES list missing or invalid in global parameter list.");
        return;
    }
    for (int g = first; g < end; g++) {
        const char *word = GPL_what_is_word_name(g);
        std::string file_name = std::string(word) + extension;
        if (file_name.size() > 255) file_name.resize(255);
        // Splitting at brackets and dots turns "HERO[SET][32][48][16][47]" with extension ".PNG"
        // into HERO, SET, 32, 48, 16, 47, PNG; tokens[1] chooses the cutting mode, and other modes
        // are ignored.
        std::vector<std::string> tokens = split(file_name, "[].");
        if (tokens.size() < 2) {
            MAIN_add_to_log_format("Skipping malformed sprite entry '%s'.", word);
            continue;
        }
        if (tokens[1] == "SET") {
            int values[4];
            // SET needs four numbers: frame width, frame height, pivot x, pivot y; an entry
            // missing one is skipped without a log line.
            bool complete = tokens.size() >= 6;
            for (int i = 0; complete && i < 4; i++) complete = read_int(tokens[2 + i], values[i]);
            if (!complete) continue;
            int bitmap = INPUT_load_bitmap(file_name.c_str());
            // An undecodable image becomes a checkerboard exactly one frame in size (for sizes of
            // 1 to 4096), so the grid still yields one frame.
            if (bitmap < 0) bitmap = stand_in_bitmap(file_name.c_str(), values[0], values[1]);
            INPUT_create_equal_sized_sprite_series(bitmap, "IMAGE", values[0], values[1], values[2], values[3]);
        } else if (tokens[1] == "ARB") {
            // The descriptor keeps the name up to the first dot: "HERO[ARB].PNG" reads
            // "HERO[ARB].TXT".
            std::string descriptor = file_name.substr(0, file_name.find('.')) + ".TXT";
            int bitmap = INPUT_load_bitmap(file_name.c_str());
            if (bitmap < 0) bitmap = stand_in_bitmap(file_name.c_str(), 64, 64);
            INPUT_create_arbitrary_sized_sprite_series(bitmap, "IMAGE", descriptor.c_str());
        }
    }
}

int INPUT_load_bitmap(const char *name) { return INPUT_load_bitmap_SDL(name, PLATFORM_RENDERER_SDL_Renderer()); }

int GRAPHICS_add_bitmap(uint32_t texture, int width, int height)
{
    // Capacity grows in blocks of 128; the returned index is the count before the push, so the
    // first bitmap is 0.
    if (total_sdl_bitmaps_loaded >= total_sdl_bitmaps_allocated) {
        total_sdl_bitmaps_allocated += 128;
        sdl_bmps.reserve((size_t)total_sdl_bitmaps_allocated);
    }
    bitmap_struct record;
    record.texture = texture;
    record.width = width;
    record.height = height;
    sdl_bmps.push_back(std::move(record));
    return total_sdl_bitmaps_loaded++;
}

int INPUT_load_bitmap_SDL(const char *name, SDL_Renderer *)
{
    // An empty pack lookup means not found and returns -1 without a message.
    std::string path = MAIN_get_pack_filename((std::string("sprites/") + (name ? name : "")).c_str());
    if (path.empty()) return -1;
    // Only the file name after the last separator is lowercased; directories keep their case.
    size_t last = path.find_last_of("/\\");
    for (size_t i = last == std::string::npos ? 0 : last + 1; i < path.size(); i++) {
        path[i] = (char)tolower((unsigned char)path[i]);
    }
    SDL_Surface *surface = nullptr;
    if (FILE *file = FILE_open_read_case_fallback(path.c_str())) {
        // The stream is created with autoclose and IMG_Load_RW frees it, so SDL closes the file;
        // it is closed here only when no stream was made.
        if (SDL_RWops *stream = SDL_RWFromFP(file, SDL_TRUE)) surface = IMG_Load_RW(stream, 1);
        else fclose(file);
    }
    if (!surface) {
        fprintf(stderr, "[SDL-Image] Could not load bitmap '%s': %s\n", path.c_str(), IMG_GetError());
        return -1;
    }
    // The surface only serves to build the texture and give its size, and is freed right after.
    uint32_t texture = PLATFORM_RENDERER_create_masked_texture(surface);
    PLATFORM_RENDERER_set_texture_debug_name(texture, path.c_str());
    int index = GRAPHICS_add_bitmap(texture, surface->w, surface->h);
    SDL_FreeSurface(surface);
    return index;
}

int GRAPHICS_load_image_file(const char *path)
{
    // Same decoding as INPUT_load_bitmap_SDL, but the path is opened as given, without pack lookup
    // or lowercasing, and failure is silent.
    if (!path || !*path) return -1;
    SDL_Surface *surface = nullptr;
    if (FILE *file = FILE_open_read_case_fallback(path)) {
        if (SDL_RWops *stream = SDL_RWFromFP(file, SDL_TRUE)) surface = IMG_Load_RW(stream, 1);
        else fclose(file);
    }
    if (!surface) return -1;
    uint32_t texture = PLATFORM_RENDERER_create_masked_texture(surface);
    PLATFORM_RENDERER_set_texture_debug_name(texture, path);
    int index = GRAPHICS_add_bitmap(texture, surface->w, surface->h);
    SDL_FreeSurface(surface);
    return index;
}

void INPUT_create_sprite_space(int bitmap, int count)
{
    if (bitmap < 0 || bitmap >= total_sdl_bitmaps_loaded) {
        fatal("Invalid parent bitmap index %i while creating sprite space.", bitmap);
    }
    if (count < 1 || count > GRAPHICS_MAX_SPRITES_PER_BITMAP) {
        fatal("Invalid sprite count %i for bitmap index %i.", count, bitmap);
    }
    bitmap_struct &b = sdl_bmps[(size_t)bitmap];
    // Frames cut earlier for this bitmap are discarded; new slots stay zeroed until
    // INPUT_create_sprite fills them.
    b.sprites.assign((size_t)count, sprite_struct{});
    b.sprite_count = count;
}

void INPUT_create_sprite(int bitmap, int frame, const char *name, int x, int y, int width, int height, int pivot_x,
                         int pivot_y)
{
    if (bitmap < 0 || bitmap >= total_sdl_bitmaps_loaded) {
        fatal("Invalid parent bitmap index %i while creating sprite.", bitmap);
    }
    bitmap_struct &b = sdl_bmps[(size_t)bitmap];
    if (b.sprites.empty()) fatal("Sprite list is NULL for bitmap index %i.", bitmap);
    if (frame < 0 || frame >= b.sprite_count) {
        fatal("Sprite frame index %i is out of range [0,%i) for bitmap index %i.", frame, b.sprite_count, bitmap);
    }
    if (b.width <= 0 || b.height <= 0) {
        fatal("Invalid bitmap dimensions %ix%i for bitmap index %i while creating sprite.", b.width, b.height, bitmap);
    }
    sprite_struct &s = b.sprites[(size_t)frame];
    STRING_copy(s.name, name ? name : "", sizeof s.name);
    s.bitmap = bitmap;
    s.x = x;
    s.y = y;
    s.width = width;
    s.height = height;
    s.pivot_x = pivot_x;
    s.pivot_y = pivot_y;
    // v counts from the bottom: a 32x48 frame at (32,0) in a 128x96 bitmap gets u0 0.25, u1 0.5,
    // v0 1.0, v1 0.5; the sums use double so large values cannot overflow int.
    float w = (float)b.width, h = (float)b.height;
    s.u0 = (float)x / w;
    s.u1 = (float)((double)x + width) / w;
    s.v0 = 1.0f - (float)y / h;
    s.v1 = 1.0f - (float)((double)y + height) / h;
}

void INPUT_create_equal_sized_sprite_series(int bitmap, const char *name, int width, int height, int pivot_x,
                                            int pivot_y)
{
    if (bitmap < 0 || bitmap >= total_sdl_bitmaps_loaded) {
        fatal("Invalid parent bitmap index %i while creating sprite space.", bitmap);
    }
    const bitmap_struct &b = sdl_bmps[(size_t)bitmap];
    // A frame size of 0 or less cuts nothing (and would divide by zero).
    int64_t columns = width > 0 ? b.width / width : 0, rows = height > 0 ? b.height / height : 0;
    // A 128x96 bitmap cut into 32x48 frames gives 4 columns, 2 rows, 8 frames numbered row by row.
    // An oversized count becomes the limit plus one, and a count of 0 stays 0, so
    // INPUT_create_sprite_space stops with its fatal message.
    int64_t count = columns * rows;
    if (count > GRAPHICS_MAX_SPRITES_PER_BITMAP) count = GRAPHICS_MAX_SPRITES_PER_BITMAP + 1;
    INPUT_create_sprite_space(bitmap, (int)count);
    int frame = 0;
    // The loops visit exactly columns times rows positions, matching the reserved count; leftover
    // pixels at the right and bottom edges are not cut.
    for (int y = 0; y < b.height - height + 1; y += height) {
        for (int x = 0; x < b.width - width + 1; x += width) {
            INPUT_create_sprite(bitmap, frame++, name, x, y, width, height, pivot_x, pivot_y);
        }
    }
}

void INPUT_create_arbitrary_sized_sprite_series(int bitmap, const char *name, const char *descriptor_path)
{
    std::string normalised;
    FILE *file = open_descriptor(descriptor_path ? descriptor_path : "", normalised);
    if (!file) {
        fatal("Sprite descriptor not found on disk: '%s' (normalised '%s').", descriptor_path ? descriptor_path : "",
              normalised.c_str());
    }
    char line[512];
    int count = 0;
    // atoi gives 0 for a non-numeric first token, which the range check below rejects.
    if (fgets(line, sizeof line, file)) {
        std::vector<std::string> tokens = split(line, ",\r\t\n");
        if (!tokens.empty()) count = atoi(tokens[0].c_str());
    }
    if (bitmap < 0 || bitmap >= total_sdl_bitmaps_loaded) {
        fclose(file);
        fatal("Invalid parent bitmap index %i while creating sprite space.", bitmap);
    }
    if (count < 1 || count > GRAPHICS_MAX_SPRITES_PER_BITMAP) {
        fclose(file);
        fatal("Invalid sprite count %i for bitmap index %i.", count, bitmap);
    }
    INPUT_create_sprite_space(bitmap, count);
    static const char *const fields[6] = {"x", "y", "width", "height", "pivot_x", "pivot_y"};
    for (int i = 0; i < count; i++) {
        std::vector<std::string> tokens;
        // Each later line holds x, y, width, height, pivot_x, pivot_y separated by commas or
        // spaces; a short or missing line stops the program naming the first absent field, and
        // extra tokens are ignored.
        if (fgets(line, sizeof line, file)) tokens = split(line, ", \r\t\n");
        int values[6] = {0};
        for (int f = 0; f < 6; f++) {
            if ((size_t)f >= tokens.size() || !read_int(tokens[(size_t)f], values[f])) {
                fclose(file);
                fatal("Malformed sprite descriptor line (%s missing).", fields[f]);
            }
        }
        char frame_name[64];
        // Frame names are the series name plus index, e.g. "IMAGE0".
        snprintf(frame_name, sizeof frame_name, "%s%i", name ? name : "", i);
        INPUT_create_sprite(bitmap, i, frame_name, values[0], values[1], values[2], values[3], values[4], values[5]);
    }
    fclose(file);
}

void INPUT_load_media_datafiles() {}
void INPUT_unload_datafiles() {}

void OUTPUT_destroy_bitmap_and_sprite_containers()
{
    // Bitmaps and the back end's texture registry are reset together, and the font and icon
    // indices return to -1 since index 0 may later hold another image.
    sdl_bmps.clear();
    sdl_bmps.shrink_to_fit();
    PLATFORM_RENDERER_reset_texture_registry();
    total_sdl_bitmaps_loaded = total_sdl_bitmaps_allocated = 0;
    small_font_gfx = -1;
    first_icon = -1;
}

// ---------------------------------------------------------------- accessors

int OUTPUT_bitmap_width(int bitmap) { return OUTPUT_valid_bitmap(bitmap) ? sdl_bmps[(size_t)bitmap].width : 0; }
int OUTPUT_bitmap_height(int bitmap) { return OUTPUT_valid_bitmap(bitmap) ? sdl_bmps[(size_t)bitmap].height : 0; }
int OUTPUT_bitmap_frames(int bitmap) { return OUTPUT_valid_bitmap(bitmap) ? sdl_bmps[(size_t)bitmap].sprite_count : 0; }

int OUTPUT_get_sprite_width(int bitmap, int frame)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    return s ? s->width : 0;
}

int OUTPUT_get_sprite_height(int bitmap, int frame)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    return s ? s->height : 0;
}

int OUTPUT_get_sprite_pivot_x(int bitmap, int frame)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    return s ? s->pivot_x : 0;
}

int OUTPUT_get_sprite_pivot_y(int bitmap, int frame)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    return s ? s->pivot_y : 0;
}

void OUTPUT_get_sprite_uvs(int bitmap, int frame, float *u0, float *v0, float *u1, float *v1)
{
    const sprite_struct *s = OUTPUT_sprite(bitmap, frame);
    *u0 = s ? s->u0 : 0;
    *v0 = s ? s->v0 : 0;
    *u1 = s ? s->u1 : 0;
    *v1 = s ? s->v1 : 0;
}

namespace {
// The frame an entity's collision box is taken from (nullptr, with a message
// for an unset sprite or frame).
const sprite_struct *collision_frame(int e)
{
    // The frame comes from variable 73, not ev::frame, so the box may follow another frame than
    // the one drawn; a negative index logs a message, one too large gives null silently.
    if (!SCRIPTING_valid_entity(e)) return nullptr;
    int bitmap = entity[e][ev::sprite], frame = entity[e][COLLISION_FRAME_VARIABLE];
    if (bitmap < 0 || frame < 0) {
        OUTPUT_message("Trying to set collision with unset sprite or frame!");
        return nullptr;
    }
    return OUTPUT_sprite(bitmap, frame);
}
} // namespace

void OUTPUT_store_frame_info_in_entity_collision(int e, int margin)
{
    const sprite_struct *s = collision_frame(e);
    if (!s) return;
    int32_t *vars = entity[e];
    // Extents are distances from the pivot plus margin: width 32, pivot_x 16, margin 0 give left
    // 16 and right 15, the -1 keeping the edge inside the frame.
    vars[COLLISION_LEFT] = s->pivot_x + margin;
    vars[COLLISION_TOP] = s->pivot_y + margin;
    vars[COLLISION_RIGHT] = s->width - 1 - s->pivot_x + margin;
    vars[COLLISION_BOTTOM] = s->height - 1 - s->pivot_y + margin;
}

void OUTPUT_store_frame_info_in_entity_collision_including_scale(int e, int margin)
{
    const sprite_struct *s = collision_frame(e);
    if (!s) return;
    int32_t *vars = entity[e];
    // Scales are divided by 10000, with 64-bit sums clamped to int32: scale_x 20000, width 32,
    // pivot_x 16 give left 32 and right 64 - 32 - 1 = 31.
    int64_t sx = vars[ev::scale_x], sy = vars[ev::scale_y];
    auto clamp = [](int64_t v) { return (int32_t)(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
    vars[COLLISION_LEFT] = clamp(margin + sx * s->pivot_x / 10000);
    vars[COLLISION_TOP] = clamp(margin + sy * s->pivot_y / 10000);
    vars[COLLISION_RIGHT] = clamp(sx * s->width / 10000 + margin - sx * s->pivot_x / 10000 - 1);
    vars[COLLISION_BOTTOM] = clamp(sy * s->height / 10000 + margin - sy * s->pivot_y / 10000 - 1);
}

arbitrary_quad arbitrary_quads[MAX_ENTITIES];
arbitrary_vertex_colour arbitrary_vertex_colours[MAX_ENTITIES];

void OUTPUT_set_arbitrary_quad_from_base(int e)
{
    if (!SCRIPTING_valid_entity(e)) return;
    // Uses the drawn frame (ev::frame); the quad's lengths are left untouched.
    const sprite_struct *s = OUTPUT_sprite(entity[e][ev::sprite], entity[e][ev::frame]);
    if (!s) return;
    arbitrary_quad &q = arbitrary_quads[e];
    // With y up, a 32x48 frame with pivot (16,40) gives x -16 and 16, y 40 on top and -8 below.
    q.x[0] = q.x[2] = -s->pivot_x;
    q.x[1] = q.x[3] = s->width - s->pivot_x;
    q.y[0] = q.y[1] = s->pivot_y;
    q.y[2] = q.y[3] = s->pivot_y - s->height;
}
