#pragma once
// A headless renderer of the engine's own (the dummy video driver's software
// renderer) for tests that look at pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

struct render_pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)y * (size_t)width + (size_t)x) * 4]; }
    bool lit(int x, int y) const { return at(x, y)[0] > 0 || at(x, y)[1] > 0 || at(x, y)[2] > 0; }
    // The bounding box of lit pixels; false when none is lit.
    bool lit_box(int &left, int &top, int &right, int &bottom) const;
};

// Opens a headless display of the given virtual size (multiple 1).
bool open_test_display(int width, int height);
void close_test_display();
render_pixels read_render_pixels();
// A texture of one colour, registered with the back end; returns the bitmap
// index of a bitmap cut into frames of frame_w x frame_h with the pivot given.
int solid_bitmap(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int frame_w, int frame_h,
                 int pivot_x, int pivot_y);
