#pragma once
// Bitmaps and sprites: every image is a bitmap (a texture of the render back
// end) cut into numbered frames with pivots and texture coordinates. The
// "SPRITES" word list names the project's images and how to cut them.
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;
struct SDL_Renderer;

struct sprite_struct {
    char name[64];
    int32_t bitmap;
    int32_t x, y;
    int32_t pivot_x, pivot_y;
    int32_t width, height;
    // v = 1 is the bitmap's top row: v0 belongs to the frame's top edge.
    float u0, u1;
    float v0, v1;
};

struct bitmap_struct {
    SDL_Surface *surface = nullptr; // only while the texture is made
    void *reserved = nullptr;
    uint32_t texture = 0;
    int32_t width = 0, height = 0;
    int32_t sprite_count = 0;
    std::vector<sprite_struct> sprites;
};

extern std::vector<bitmap_struct> sdl_bmps;
extern int total_sdl_bitmaps_loaded, total_sdl_bitmaps_allocated;
// The small system font (a bitmap index, -1 when none) and the first editor icon.
extern int small_font_gfx;
extern int first_icon;

constexpr int GRAPHICS_MAX_SPRITES_PER_BITMAP = 50000;

void GRAPHICS_load_graphics();
int INPUT_load_bitmap(const char *name);
int INPUT_load_bitmap_SDL(const char *name, SDL_Renderer *renderer);
// An image from a file name as it is (not under "sprites"), masked like every
// bitmap; -1 when it cannot be read or decoded.
int GRAPHICS_load_image_file(const char *path);
// Adds a bitmap record for a texture of the back end (the loader's last step;
// also used by tools and tests); returns its index.
int GRAPHICS_add_bitmap(uint32_t texture, int width, int height);
void INPUT_create_sprite_space(int bitmap, int count);
void INPUT_create_sprite(int bitmap, int frame, const char *name, int x, int y, int width, int height, int pivot_x,
                         int pivot_y);
void INPUT_create_equal_sized_sprite_series(int bitmap, const char *name, int width, int height, int pivot_x,
                                            int pivot_y);
void INPUT_create_arbitrary_sized_sprite_series(int bitmap, const char *name, const char *descriptor_path);
void INPUT_load_media_datafiles();
void INPUT_unload_datafiles();
void OUTPUT_destroy_bitmap_and_sprite_containers();

// The frame, or null when the bitmap or frame is out of range (indices from
// scripts and data are always checked through this).
inline const sprite_struct *OUTPUT_sprite(int bitmap, int frame)
{
    if (bitmap < 0 || bitmap >= total_sdl_bitmaps_loaded) return nullptr;
    const bitmap_struct &b = sdl_bmps[(size_t)bitmap];
    if (frame < 0 || frame >= b.sprite_count) return nullptr;
    return &b.sprites[(size_t)frame];
}
inline bool OUTPUT_valid_bitmap(int bitmap) { return bitmap >= 0 && bitmap < total_sdl_bitmaps_loaded; }

// Accessors; out-of-range indices give 0.
int OUTPUT_bitmap_width(int bitmap);
int OUTPUT_bitmap_height(int bitmap);
int OUTPUT_bitmap_frames(int bitmap);
int OUTPUT_get_sprite_width(int bitmap, int frame);
int OUTPUT_get_sprite_height(int bitmap, int frame);
int OUTPUT_get_sprite_pivot_x(int bitmap, int frame);
int OUTPUT_get_sprite_pivot_y(int bitmap, int frame);
void OUTPUT_get_sprite_uvs(int bitmap, int frame, float *u0, float *v0, float *u1, float *v1);

// Collision box (variables 46 to 49) from the entity's sprite frame.
void OUTPUT_store_frame_info_in_entity_collision(int entity, int margin);
void OUTPUT_store_frame_info_in_entity_collision_including_scale(int entity, int margin);

// Per-entity free-form quads (corner x then y values relative to the entity,
// y growing upwards; corners top-left, top-right, bottom-left, bottom-right;
// then the edge lengths top, right, bottom, left) and corner colours (the four
// red values, then green, blue and alpha, 0..1), kept beside the entity pool.
struct arbitrary_quad {
    int32_t x[4];
    int32_t y[4];
    float lengths[4];
};
struct arbitrary_vertex_colour {
    float red[4], green[4], blue[4], alpha[4];
};
extern arbitrary_quad arbitrary_quads[4096];
extern arbitrary_vertex_colour arbitrary_vertex_colours[4096];
// Resets an entity's quad to the rectangle of its current frame.
void OUTPUT_set_arbitrary_quad_from_base(int entity);
