/*
 * Checks how bitmaps are cut into sprite frames and how frame data is read back: grid cutting,
 * per-frame texture coordinates, entity collision boxes, and loading of the SPRITES word list from
 * a project folder. Bitmaps are either made in memory with GRAPHICS_add_bitmap or written as PNG
 * files by write_png. Frames are then created with the INPUT_ calls and queried with the OUTPUT_
 * calls. The fixture empties the bitmap and sprite containers after each test, so one test's
 * bitmaps do not carry into the next.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <string>

#include "compiler/global_param_list.h"
#include "presentation/graphics.h"
#include "presentation/platform_renderer.h"
#include "script_runtime/entities.h"
#include "storage/project_files.h"
#include "support/test_support.h"

namespace {
struct sprites : ::testing::Test {
    void TearDown() override { OUTPUT_destroy_bitmap_and_sprite_containers(); }
};

void write_png(const std::string &path, int width, int height)
{
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 200, 30, 255));
    // IMG_SavePNG then overwrites this empty file with the image.
    write_file(path, ""); // the folders
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}
} // namespace

TEST_F(sprites, AGridCutsWholeFramesLeftToRightThenDown)
{
    // A 64 x 32 bitmap holds two 32 x 32 frames side by side, so frame 1 starts at x = 32, and the
    // series pivot (16, 16) is set on frame 1 as well.
    int wide = GRAPHICS_add_bitmap(0, 64, 32);
    INPUT_create_equal_sized_sprite_series(wide, "IMAGE", 32, 32, 16, 16);
    ASSERT_EQ(OUTPUT_bitmap_frames(wide), 2);
    EXPECT_EQ(sdl_bmps[(size_t)wide].sprites[1].x, 32);
    EXPECT_EQ(OUTPUT_get_sprite_pivot_x(wide, 1), 16);
    // 100 / 32 gives 3 whole frames per row and per column, so 9 frames; frame 8 is the third of
    // the third row at (64, 64), and 3 x 32 = 96 pixels are used each way.
    int square = GRAPHICS_add_bitmap(0, 100, 100);
    INPUT_create_equal_sized_sprite_series(square, "IMAGE", 32, 32, 0, 0);
    ASSERT_EQ(OUTPUT_bitmap_frames(square), 9);
    const sprite_struct &last = sdl_bmps[(size_t)square].sprites[8];
    EXPECT_EQ(last.x, 64);
    EXPECT_EQ(last.y, 64); // the right and bottom four-pixel strips stay unused
}

TEST_F(sprites, TextureCoordinatesCountFromTheTopRowDownwards)
{
    // On a 256 x 128 bitmap u is x / 256 and v is 1 - y / 128, so frame 0 (16 x 16 at the origin)
    // gives u1 = 0.0625, v0 = 1 and v1 = 1 - 16 / 128 = 0.875.
    int bitmap = GRAPHICS_add_bitmap(0, 256, 128);
    INPUT_create_sprite_space(bitmap, 2);
    INPUT_create_sprite(bitmap, 0, "IMAGE", 0, 0, 16, 16, 0, 0);
    INPUT_create_sprite(bitmap, 1, "IMAGE", 16, 64, 16, 64, 0, 0);
    float u0, v0, u1, v1;
    OUTPUT_get_sprite_uvs(bitmap, 0, &u0, &v0, &u1, &v1);
    EXPECT_FLOAT_EQ(u0, 0.0f);
    EXPECT_FLOAT_EQ(u1, 0.0625f);
    EXPECT_FLOAT_EQ(v0, 1.0f);
    EXPECT_FLOAT_EQ(v1, 0.875f);
    // Frame 1 spans y 64 to 128, so v0 = 1 - 64 / 128 = 0.5 and v1 = 1 - 128 / 128 = 0.
    OUTPUT_get_sprite_uvs(bitmap, 1, &u0, &v0, &u1, &v1);
    EXPECT_FLOAT_EQ(v0, 0.5f);
    EXPECT_FLOAT_EQ(v1, 0.0f);
    // Out of range: nothing, and no crash.
    EXPECT_EQ(OUTPUT_get_sprite_width(bitmap, 2), 0);
    EXPECT_EQ(OUTPUT_get_sprite_width(-1, 0), 0);
    EXPECT_EQ(OUTPUT_sprite(bitmap, -1), nullptr);
}

TEST_F(sprites, CollisionBoxesComeFromTheFrameAndItsScale)
{
    int bitmap = GRAPHICS_add_bitmap(0, 32, 32);
    INPUT_create_sprite_space(bitmap, 1);
    INPUT_create_sprite(bitmap, 0, "IMAGE", 0, 0, 20, 10, 5, 4);
    int e = 7;
    entity[e][ev::sprite] = bitmap;
    entity[e][73] = 0;
    // The expected values come from the frame's 20 x 10 size and (5, 4) pivot; for example, 20 - 1
    // - 5 + 1 = 15.
    OUTPUT_store_frame_info_in_entity_collision(e, 1);
    EXPECT_EQ(entity[e][46], 6);
    EXPECT_EQ(entity[e][47], 5);
    EXPECT_EQ(entity[e][48], 20 - 1 - 5 + 1);
    EXPECT_EQ(entity[e][49], 10 - 1 - 4 + 1);
    // A scale of 10000 stands for 1. So 20000 doubles x and 5000 halves y: pivot 5 becomes 10,
    // width 20 becomes 40, pivot 4 becomes 2 and height 10 becomes 5, which gives the numbers
    // expected below.
    entity[e][ev::scale_x] = 20000;
    entity[e][ev::scale_y] = 5000;
    OUTPUT_store_frame_info_in_entity_collision_including_scale(e, 0);
    EXPECT_EQ(entity[e][46], 10);
    EXPECT_EQ(entity[e][47], 2);
    EXPECT_EQ(entity[e][48], 40 - 10 - 1);
    EXPECT_EQ(entity[e][49], 5 - 2 - 1);
}

TEST_F(sprites, TheSpritesListLoadsGridsDescriptorsAndStandInsForMissingImages)
{
    scratch_folder folder;
    strcpy(project, "kestran");
    pack_project[0] = '\0';
    // Of the six entries, only BOXES, GRID and MISSING are expected to become bitmaps 0, 1 and 2,
    // in list order; ODD, PLAIN and TOOFEW are not counted.
    write_word_lists(folder.path(), {{"SPRITES",
                                      {"BOXES[ARB]", "GRID[SET][16][16][8][8]", "MISSING[SET][8][8][0][0]",
                                       "ODD[FOO]", "PLAIN", "TOOFEW[SET][16]"},
                                      ".PNG"}});
    // Loading the list may print to stderr; capturing it keeps the test output quiet.
    testing::internal::CaptureStderr();
    GPL_load_global_parameter_list();
    testing::internal::GetCapturedStderr();
    // The grid image is 32 x 16, so it holds two 16 x 16 frames with pivot (8, 8). The boxes image
    // is written in mixed case while its list entry is upper case, and it is still expected to
    // load.
    write_png(folder.path() + "/kestran/sprites/grid[set][16][16][8][8].png", 32, 16);
    write_png(folder.path() + "/kestran/sprites/Boxes[ARB].png", 40, 20);
    // The first line gives 2 frames; each following row holds x, y, width, height, pivot x and
    // pivot y, separated by commas or spaces, and the trailing word is expected to be ignored.
    folder.write("kestran/sprites/BOXES[ARB].TXT", "2, two boxes\n0,0,10,20,5,10\n10 0 30 20 0 0 extra\n");
    testing::internal::CaptureStderr();
    GRAPHICS_load_graphics();
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(total_sdl_bitmaps_loaded, 3);
    EXPECT_EQ(OUTPUT_bitmap_frames(0), 2);
    // Frame 1 is the second row, so its width is 30; frame 0's pivot y is its sixth number, 10;
    // frames are named IMAGE followed by their index.
    EXPECT_EQ(OUTPUT_get_sprite_width(0, 1), 30);
    EXPECT_EQ(OUTPUT_get_sprite_pivot_y(0, 0), 10);
    EXPECT_STREQ(sdl_bmps[0].sprites[1].name, "IMAGE1");
    EXPECT_EQ(OUTPUT_bitmap_frames(1), 2);
    EXPECT_EQ(OUTPUT_get_sprite_pivot_x(1, 1), 8);
    // The missing image is named, and a stand-in keeps its frames drawable.
    EXPECT_NE(said.find("missing[set][8][8][0][0].png"), std::string::npos) << said;
    // No PNG exists for MISSING, yet bitmap 2 still gets one frame of the 8 x 8 size its list
    // entry gives.
    EXPECT_EQ(OUTPUT_bitmap_frames(2), 1);
    EXPECT_EQ(OUTPUT_get_sprite_width(2, 0), 8);
    GPL_destroy_lists();
}
