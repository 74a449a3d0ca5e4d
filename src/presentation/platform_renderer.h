#pragma once
// The render back end: the only code that talks to the SDL renderer.

// Headless runs never show the window and never ask for acceleration.
void PLATFORM_RENDERER_set_headless(bool on);
bool PLATFORM_RENDERER_prepare_sdl2_stub(int width, int height, bool windowed);
bool PLATFORM_RENDERER_is_sdl2_stub_ready();
const char *PLATFORM_RENDERER_get_sdl2_stub_status();
const char *PLATFORM_RENDERER_status_text();
bool PLATFORM_RENDERER_is_software();
unsigned int PLATFORM_RENDERER_clear_backbuffer();
unsigned int PLATFORM_RENDERER_present_frame(int width, int height);
void PLATFORM_RENDERER_shutdown();

// When a file is named, every presented frame is kept so that the last one
// can be written as a PNG (headless runs and tests).
void PLATFORM_RENDERER_keep_presented_frames(bool keep);
bool PLATFORM_RENDERER_save_screenshot(const char *filename);
