#include "presentation/platform_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "storage/log.h"

namespace {
bool headless = false;
SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
bool started_video = false;
bool software_forced = false;
bool keep_frames = false;
SDL_Surface *last_frame = nullptr;
std::string status = "SDL2 stub not checked.";
int present_width = 0, present_height = 0;

bool env_flag(const char *name, bool fallback)
{
    const char *value = getenv(name);
    if (!value) return fallback;
    return strcmp(value, "1") == 0 || strcmp(value, "true") == 0 || strcmp(value, "TRUE") == 0 ||
           strcmp(value, "yes") == 0 || strcmp(value, "on") == 0;
}

void capture_frame()
{
    if (!renderer) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if (last_frame && (last_frame->w != w || last_frame->h != h)) {
        SDL_FreeSurface(last_frame);
        last_frame = nullptr;
    }
    if (!last_frame) last_frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!last_frame) return;
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, last_frame->pixels, last_frame->pitch);
}
} // namespace

void PLATFORM_RENDERER_set_headless(bool on) { headless = on; }

bool PLATFORM_RENDERER_prepare_sdl2_stub(int width, int height, bool windowed)
{
    if (window && renderer) {
        status = "SDL2 stub already initialized.";
        return true;
    }
    SDL_SetHint("SDL_RENDER_BATCHING", "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            status = std::string("SDL_InitSubSystem failed: ") + SDL_GetError();
            return false;
        }
        started_video = true;
    }
    if (width < 1 || height < 1) {
        width = 640;
        height = 480;
    }
    bool show = env_flag("KESTRAN_SDL2_STUB_SHOW", true) && !headless;
    Uint32 flags = show ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    flags |= windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("Kestran", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (!window) {
        status = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
        if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        started_video = false;
        return false;
    }
    if (show) {
        SDL_RaiseWindow(window);
    }
    bool accelerated = env_flag("KESTRAN_SDL2_STUB_ACCELERATED", true) && !headless;
    Uint32 renderer_flags = SDL_RENDERER_SOFTWARE;
    if (accelerated) {
        renderer_flags = SDL_RENDERER_ACCELERATED;
        if (!getenv("KESTRAN_SDL2_NOVSYNC")) renderer_flags |= SDL_RENDERER_PRESENTVSYNC;
    }
    renderer = SDL_CreateRenderer(window, -1, renderer_flags);
    if (!renderer && accelerated) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        status = std::string("SDL_CreateRenderer failed: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    software_forced = !accelerated || !(info.flags & SDL_RENDERER_ACCELERATED);
    const char *visibility = show ? "visible window" : "hidden window";
    const char *kind = software_forced ? (accelerated ? "software renderer forced for native-test stability"
                                                      : "software SDL renderer")
                                       : "accelerated SDL renderer";
    status = std::string("SDL target initialized (") + visibility + " + " + kind + ").";
    if (SDL_RenderSetLogicalSize(renderer, width, height) != 0) {
        MAIN_add_to_log_format("SDL_RenderSetLogicalSize(%d,%d) failed: %s", width, height, SDL_GetError());
    }
    SDL_RenderSetIntegerScale(renderer, SDL_FALSE);
    return true;
}

bool PLATFORM_RENDERER_is_sdl2_stub_ready() { return window && renderer; }
const char *PLATFORM_RENDERER_get_sdl2_stub_status() { return status.c_str(); }
const char *PLATFORM_RENDERER_status_text() { return status.c_str(); }
bool PLATFORM_RENDERER_is_software() { return software_forced; }

unsigned int PLATFORM_RENDERER_clear_backbuffer()
{
    if (renderer) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    return SDL_GetTicks();
}

unsigned int PLATFORM_RENDERER_present_frame(int width, int height)
{
    present_width = width;
    present_height = height;
    if (!window) PLATFORM_RENDERER_prepare_sdl2_stub(width, height, true);
    if (!renderer) return SDL_GetTicks();
    if (keep_frames) capture_frame();
    SDL_RenderPresent(renderer);
    return SDL_GetTicks();
}

void PLATFORM_RENDERER_shutdown()
{
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    started_video = false;
}

void PLATFORM_RENDERER_keep_presented_frames(bool keep) { keep_frames = keep; }

bool PLATFORM_RENDERER_save_screenshot(const char *filename)
{
    if (!last_frame) return false;
    std::string temporary = std::string(filename) + ".tmp";
    if (IMG_SavePNG(last_frame, temporary.c_str()) != 0) return false;
    return rename(temporary.c_str(), filename) == 0;
}
