#pragma once
// Shared by the back end's own files only: the texture registry, the SDL
// handles and the helpers that turn the engine's state into SDL calls.
#include <SDL.h>
#include <cstdint>
#include <vector>

// Include "presentation/platform_renderer.h" first.
struct platform_renderer_frame_counters;
struct platform_renderer_perspective_quad;

struct platform_renderer_texture_entry {
    uint32_t id = 0;
    char debug_name[128] = {0};
    SDL_Texture *sdl_texture = nullptr;
    SDL_Texture *premultiplied_texture = nullptr;
    SDL_Texture *inverted_texture = nullptr;
    std::vector<uint8_t> pixels; // width x height x RGBA
    int32_t width = 0, height = 0;
    int32_t atlas_x = 0, atlas_y = 0, atlas_w = 0, atlas_h = 0;
    bool in_atlas = false;
};

namespace prb {
extern std::vector<platform_renderer_texture_entry> textures;
extern SDL_Window *window;
extern SDL_Renderer *renderer;
extern SDL_Texture *white_texture;
extern bool software_forced;
extern bool geometry_allowed;
extern bool subtractive_unsupported;
extern platform_renderer_frame_counters counters;

// The entry of a handle, or null.
platform_renderer_texture_entry *entry_of(uint32_t handle);
// The SDL texture of an entry for the current blend (variants made on first
// need); *inverted tells whether the inverted subtractive variant was chosen.
SDL_Texture *effective_texture(platform_renderer_texture_entry &entry, bool *inverted);
// Cached SDL state changes.
void cached_texture_blend(SDL_Texture *texture, SDL_BlendMode mode);
void cached_texture_mod(SDL_Texture *texture, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Applies the current blend to a texture (flushing the additive queue first);
// false when the texture cannot take it.
void apply_texture_blend(SDL_Texture *texture);
// The SDL blend mode a textured draw takes in the current state.
SDL_BlendMode texture_blend_mode();
// Consecutive textured draws with one texture and blend mode wait in one
// batch and go out as one SDL call; every other SDL call flushes it first.
void flush_geometry_batch();
// The blend of plain SDL points, lines and fills; with blend_when_translucent
// a translucent colour blends even while blending is off (as textures do).
void apply_draw_blend(bool blend_when_translucent = false);
uint8_t colour_byte(float c);
bool finite_all(const float *values, int count);
// Transforms a bottom-up point by the current transform (bad numbers fall
// back to the untransformed point) and turns it into top-down pixels.
void to_screen(float x, float y, float &sx, float &sy);
float flip_y(float y_up);
// SDL source rectangle and flips for texture coordinates.
void build_safe_src_rect(const platform_renderer_texture_entry &entry, float u0, float v0, float u1, float v1,
                         SDL_Rect &rect, int &flip);
// The geometry path of every textured triangle list: vertices in top-down
// pixels with engine texture coordinates. True when drawn or queued.
bool try_geometry_textured(uint32_t handle, const SDL_Vertex *vertices, int count, const int *indices,
                           int index_count, int source_tag);
bool untextured_geometry(const SDL_Vertex *vertices, int count, const int *indices, int index_count);
void draw_perspective_now(const platform_renderer_perspective_quad &quad, const float (*colours)[4]);
void mark_geometry_atlas_dirty();
// Destroys an SDL texture and forgets its cached state, so that a new texture
// SDL places at the same address starts from nothing.
void destroy_sdl_texture(SDL_Texture *&texture);
void destroy_atlases();
void reset_queues();
void geometry_frame_end();
} // namespace prb
