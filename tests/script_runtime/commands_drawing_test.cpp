// The drawing-state, animation and starfield commands, run from the scripts
// of the fixture "drawing_commands" as the compiler compiles them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "geometry/math_stuff.h"
#include "presentation/graphics.h"
#include "presentation/particles.h"
#include "script_runtime/commands.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/script_file.h"
#include "script_runtime/scripting.h"
#include "storage/project_files.h"
#include "support/test_support.h"

namespace {
constexpr int TIME = 150, MODE = 160, FIRST = 161, COUNT = 162, TICKS = 163, HOLD = 164;

struct drawing_commands : ::testing::Test {
    // The fixture is compiled once, by the real binary, for the whole suite.
    static std::unique_ptr<scratch_folder> folder;
    static run_result compiled;

    static void SetUpTestSuite()
    {
        folder = std::make_unique<scratch_folder>();
        copy_fixture("drawing_commands", folder->path());
        std::filesystem::copy_file(std::string(KESTRAN_SOURCE_DIR) + "/game/SCRIPTLANGUAGE.TXT",
                                   folder->path() + "/SCRIPTLANGUAGE.TXT");
        compiled = run_kestran({"-headless", "-rebuildscripts", "kestran"}, folder->path());
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(compiled.exit_code, 0) << compiled.output;
        strcpy(project, "kestran");
        GPL_load_global_parameter_list();
        ASSERT_EQ(SCRIPTING_load_script("scriptfile.tsl"), 0);
        SCRIPTING_setup_everything();
        PARTICLES_setup_starfields();
        MATH_srand(7);
        memset(arbitrary_quads, 0, sizeof arbitrary_quads);
        memset(arbitrary_vertex_colours, 0, sizeof arbitrary_vertex_colours);
        // Bitmap 0: frame 0 is 16 x 16 with the pivot in its middle, frame 1
        // is 24 x 20 with the pivot at (4, 6).
        OUTPUT_destroy_bitmap_and_sprite_containers();
        int bitmap = GRAPHICS_add_bitmap(0, 64, 32);
        ASSERT_EQ(bitmap, 0); // the scripts name it by number
        INPUT_create_sprite_space(bitmap, 2);
        INPUT_create_sprite(bitmap, 0, "IMAGE0", 0, 0, 16, 16, 8, 8);
        INPUT_create_sprite(bitmap, 1, "IMAGE1", 16, 0, 24, 20, 4, 6);
    }
    void TearDown() override
    {
        PARTICLES_destroy_all_starfields();
        OUTPUT_destroy_bitmap_and_sprite_containers();
        SCRIPTING_destroy_all_scripts();
        GPL_destroy_lists();
    }

    // A running entity with the script of that name, started at its first line.
    int spawn(const char *script)
    {
        int number = GPL_find_word_value("SCRIPTS", script);
        EXPECT_GE(number, 0) << script;
        int e = take_running_entity();
        entity[e][ev::script] = number;
        entity[e][ev::resume_line] = number >= 0 ? scr_lookup[number] : 0;
        return e;
    }
    // Messages count lines over the whole compiled file.
    std::string at_line(const char *script, int line_in_script)
    {
        int number = GPL_find_word_value("SCRIPTS", script);
        return "in script '" + std::string(script) + "' at line " + std::to_string(scr_lookup[number] + line_in_script);
    }
    // One tick of the entity's script; returns what it wrote to the error stream.
    std::string tick(int e)
    {
        testing::internal::CaptureStderr();
        SCRIPTING_interpret_script(e, -1);
        return testing::internal::GetCapturedStderr();
    }
};
std::unique_ptr<scratch_folder> drawing_commands::folder;
run_result drawing_commands::compiled;
} // namespace

TEST_F(drawing_commands, AnimateShowsEachModesSequenceOfFrames)
{
    struct {
        const char *script;
        int mode, first, count, ticks, pause, start;
        std::vector<int> frames;
    } cases[] = {
        // Loop: 3 frames from 2, 2 ticks each.
        {"ANIMATED_NO_PAUSE", 0, 2, 3, 2, 0, 0, {2, 2, 3, 3, 4, 4, 2, 2}},
        // Loop and hold the last frame for 2 ticks.
        {"ANIMATED", 1, 0, 3, 1, 2, 0, {0, 1, 2, 2, 2, 0, 1, 2}},
        // Ping-pong: up and down again, the ends shown once.
        {"ANIMATED_NO_PAUSE", 2, 0, 4, 1, 0, 0, {0, 1, 2, 3, 2, 1, 0, 1}},
        {"ANIMATED", 2, 10, 3, 2, 0, 0, {10, 10, 11, 11, 12, 12, 11, 11, 10, 10}},
        // Ping-pong with a pause at the first frame, then round again.
        {"ANIMATED", 3, 0, 4, 1, 2, 0, {0, 1, 2, 3, 2, 1, 0, 0, 0, 1}},
        // Ping-pong with a pause at the last frame (modes 4 and 5 alike).
        {"ANIMATED", 4, 0, 3, 1, 2, 0, {0, 1, 2, 2, 2, 1, 0, 1}},
        {"ANIMATED", 5, 0, 3, 1, 2, 0, {0, 1, 2, 2, 2, 1, 0, 1}},
        // The pause form's pause does not apply without the pause word.
        {"ANIMATED_NO_PAUSE", 3, 0, 3, 1, 5, 0, {0, 1, 2, 1, 0, 1}},
        // Signed time: frames step with time and stop at either end.
        {"ANIMATED_NO_PAUSE", 8, 10, 4, 2, 0, -10, {7, 7, 7, 7, 7, 8, 8, 9, 9, 10, 10, 10, 11, 11, 12, 12, 13, 13, 13, 13}},
        // A mode that does not exist shows frame 0.
        {"ANIMATED", 9, 5, 3, 1, 0, 0, {0, 0}},
        {"ANIMATED", -1, 5, 3, 1, 0, 0, {0}},
        // A negative pause counts as none (and divides by nothing).
        {"ANIMATED", 1, 0, 4, 1, -4, 0, {0, 1, 2, 3, 0}},
        // Times far from zero.
        {"ANIMATED_NO_PAUSE", 8, 0, 2, 1, 0, INT_MIN, {-1}},
        {"ANIMATED_NO_PAUSE", 0, 0, 7, 3, 0, INT_MAX - 1, {(int)(((int64_t)INT_MAX - 1) % 21 / 3)}},
    };
    for (const auto &c : cases) {
        SCRIPTING_setup_everything();
        int e = spawn(c.script);
        int32_t *v = entity[e];
        v[MODE] = c.mode;
        v[FIRST] = c.first;
        v[COUNT] = c.count;
        v[TICKS] = c.ticks;
        v[HOLD] = c.pause;
        v[TIME] = c.start;
        std::vector<int> shown;
        for (size_t t = 0; t < c.frames.size(); t++) {
            EXPECT_EQ(tick(e), "") << c.script << " mode " << c.mode;
            shown.push_back(v[ev::frame]);
        }
        EXPECT_EQ(shown, c.frames) << c.script << " mode " << c.mode << " first " << c.first;
    }
}

TEST_F(drawing_commands, RandomAnimationsStayAmongTheirFramesAndTheBeatHoldsThem)
{
    int e = spawn("ANIMATED");
    int32_t *v = entity[e];
    v[MODE] = 6;
    v[FIRST] = 20;
    v[COUNT] = 4;
    v[TICKS] = 0; // the plain random mode needs no time per frame
    for (int t = 0; t < 40; t++) {
        EXPECT_EQ(tick(e), "");
        EXPECT_GE(v[ev::frame], 20);
        EXPECT_LE(v[ev::frame], 23);
    }
    // On the beat: a new frame only when the time is a multiple of 3.
    v[MODE] = 7;
    v[TICKS] = 3;
    v[TIME] = 0;
    for (int t = 0; t < 12; t++) {
        tick(e);
        int chosen = v[ev::frame];
        v[ev::frame] = -5; // no frame was chosen off the beat
        tick(e);
        tick(e);
        EXPECT_EQ(v[ev::frame], -5);
        EXPECT_GE(chosen, 20);
        EXPECT_LE(chosen, 23);
    }
}

TEST_F(drawing_commands, AnimationsThatCannotRunShowTheFirstFrameAndSaySo)
{
    struct {
        int mode, count, ticks, pause;
        const char *message;
    } cases[] = {
        {0, 0, 5, 0, "0 frames of 5 ticks each cannot be animated"},
        {1, 4, 0, 2, "4 frames of 0 ticks each cannot be animated"},
        {8, -3, 2, 0, "-3 frames of 2 ticks each cannot be animated"},
        {7, 2, -1, 0, "2 frames of -1 ticks each cannot be animated"},
        {6, 0, 1, 0, "0 frames of 1 ticks each cannot be animated"},
        {2, 1, 4, 0, "a ping-pong of one frame"},
        {3, 1, 4, 0, "a ping-pong of one frame"},
        {4, 1, 4, 0, "a ping-pong of one frame"},
        // With a pause a one-frame ping-pong has a cycle: the frame, quietly.
        {3, 1, 4, 2, nullptr},
        {5, 1, 4, 3, nullptr},
    };
    for (const auto &c : cases) {
        SCRIPTING_setup_everything();
        int e = spawn("ANIMATED");
        int32_t *v = entity[e];
        v[MODE] = c.mode;
        v[FIRST] = 12;
        v[COUNT] = c.count;
        v[TICKS] = c.ticks;
        v[HOLD] = c.pause;
        v[TIME] = 5;
        std::string said = tick(e);
        EXPECT_EQ(v[ev::frame], 12) << c.mode << " " << c.count << " " << c.ticks;
        if (c.message) {
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
            EXPECT_NE(said.find("ANIMATE in script 'ANIMATED' at line"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST_F(drawing_commands, FreeQuadCornersMoveAndMeasureAndBadCornersChangeNothing)
{
    int e = spawn("QUAD");
    std::string said = tick(e);
    const arbitrary_quad &q = arbitrary_quads[e];
    EXPECT_EQ(std::vector<int>(q.x, q.x + 4), (std::vector<int>{-10, 30, -10, 20}));
    EXPECT_EQ(std::vector<int>(q.y, q.y + 4), (std::vector<int>{5, 5, -35, -35}));
    // Top, right (corner 1 to 3), bottom, left.
    EXPECT_FLOAT_EQ(q.lengths[0], 40.0f);
    EXPECT_FLOAT_EQ(q.lengths[1], std::sqrt(1700.0f));
    EXPECT_FLOAT_EQ(q.lengths[2], 30.0f);
    EXPECT_FLOAT_EQ(q.lengths[3], 40.0f);
    const arbitrary_vertex_colour &c = arbitrary_vertex_colours[e];
    EXPECT_FLOAT_EQ(c.red[3], 1.0f);
    EXPECT_FLOAT_EQ(c.green[3], 0.2f);
    EXPECT_FLOAT_EQ(c.blue[3], 0.0f);
    EXPECT_FLOAT_EQ(c.alpha[3], 0.4f);
    for (int corner = 0; corner < 3; corner++) EXPECT_EQ(c.alpha[corner], 0.0f);
    EXPECT_NE(said.find("SET_QUAD_CORNER " + at_line("QUAD", 7) + ": corner 4 does not exist"), std::string::npos)
        << said;
    EXPECT_NE(said.find("MOVE_QUAD_CORNER " + at_line("QUAD", 8) + ": corner -1 does not exist"), std::string::npos);
    EXPECT_NE(said.find("SET_QUAD_CORNER_COLOUR " + at_line("QUAD", 9) + ": corner 7 does not exist"),
              std::string::npos);
    // Whatever the neighbouring slot holds is untouched.
    EXPECT_EQ(arbitrary_quads[e + 1 < MAX_ENTITIES ? e + 1 : e - 1].x[0], 0);
}

TEST_F(drawing_commands, QuadFromTheFrameIsItsRectangleAroundThePivot)
{
    int e = spawn("QUAD_FROM_FRAME");
    EXPECT_EQ(tick(e), "");
    const arbitrary_quad &q = arbitrary_quads[e];
    EXPECT_EQ(std::vector<int>(q.x, q.x + 4), (std::vector<int>{-4, 20, -4, 20}));
    EXPECT_EQ(std::vector<int>(q.y, q.y + 4), (std::vector<int>{6, 6, -14, -14}));
    EXPECT_FLOAT_EQ(q.lengths[0], 24.0f);
    EXPECT_FLOAT_EQ(q.lengths[1], 20.0f);
}

TEST_F(drawing_commands, SpriteSizesAndCollisionBoxesComeFromTheFrames)
{
    int e = spawn("SIZES");
    EXPECT_EQ(tick(e), "");
    const int32_t *v = entity[e];
    EXPECT_EQ(v[150], 24);
    EXPECT_EQ(v[151], 20);
    EXPECT_EQ(v[152], 0); // no frame 9
    EXPECT_EQ(v[153], 0); // no bitmap 5
    // Left and top from the pivot, right and bottom to the last pixel.
    EXPECT_EQ(std::vector<int>(v + 46, v + 50), (std::vector<int>{4, 6, 19, 13}));

    int scaled = spawn("SIZES_WITH_MARGIN");
    EXPECT_EQ(tick(scaled), "");
    const int32_t *s = entity[scaled];
    // Half as wide, twice as high, three pixels of margin.
    EXPECT_EQ(std::vector<int>(s + 46, s + 50), (std::vector<int>{5, 15, 12, 30}));
    std::string said = tick(scaled);
    EXPECT_NE(said.find("FRAME_TO_COLLISION_BOX " + at_line("SIZES_WITH_MARGIN", 8) + ": sprite 0 has no frame 7"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::vector<int>(s + 46, s + 50), (std::vector<int>{5, 15, 12, 30}));
}

TEST_F(drawing_commands, ParallelStarsMoveByTheirPlaceInTheField)
{
    int e = spawn("STARS");
    EXPECT_EQ(tick(e), "");
    int slot = PARTICLES_get_index_from_id(1);
    ASSERT_GE(slot, 0);
    const starfield_record &f = starfields[slot];
    ASSERT_EQ(f.stars.size(), 100u);
    // Speeds run from 1 to 3 pixels a step over the field: star 0 moves 1, star 50 moves 2.
    EXPECT_FLOAT_EQ(f.stars[0].x - f.stars[0].previous_x, 1.0f);
    EXPECT_FLOAT_EQ(f.stars[0].y - f.stars[0].previous_y, 1.0f);
    EXPECT_FLOAT_EQ(f.stars[50].x - f.stars[50].previous_x, 2.0f);
    EXPECT_NEAR(f.stars[99].x - f.stars[99].previous_x, 2.98f, 0.0001f);
    float x = f.stars[50].x;
    tick(e);
    EXPECT_FLOAT_EQ(f.stars[50].x, x + 2.0f);
}

TEST_F(drawing_commands, StarColoursRunThroughTheThreeColoursAndABadSetSaysSo)
{
    int e = spawn("STAR_COLOURS");
    std::string said = tick(e);
    int slot = PARTICLES_get_index_from_id(2);
    ASSERT_GE(slot, 0);
    const starfield_record &f = starfields[slot];
    EXPECT_EQ(f.kind, STARFIELD_RADIAL);
    EXPECT_EQ(f.stars.size(), 50u);
    EXPECT_TRUE(f.accelerating);
    EXPECT_FLOAT_EQ(f.stars[0].acceleration_x, 1.1f);
    EXPECT_FLOAT_EQ(f.stars[0].acceleration_y, 1.2f);
    // Blue at the start, red in the middle, nearly white at the end.
    EXPECT_FLOAT_EQ(f.ramp_blue[0], 1.0f);
    EXPECT_FLOAT_EQ(f.ramp_red[0], 0.0f);
    EXPECT_FLOAT_EQ(f.ramp_red[128], 1.0f);
    EXPECT_FLOAT_EQ(f.ramp_blue[128], 0.0f);
    EXPECT_FLOAT_EQ(f.ramp_green[255], 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(f.ramp_blue[64], 0.5f);
    EXPECT_FLOAT_EQ(f.ramp_red[64], 0.5f);
    EXPECT_NE(said.find("Invalide Colour Set in Starfield"), std::string::npos) << said;
    EXPECT_FLOAT_EQ(f.colour_a[0], 1.0f);
    EXPECT_FLOAT_EQ(f.colour_c[2], 1.0f);
}

TEST_F(drawing_commands, StarCountsAreClampedAndFieldsAreDestroyed)
{
    int e = spawn("STAR_LIFECYCLE");
    std::string said = tick(e);
    EXPECT_NE(said.find("CREATE_STARFIELD " + at_line("STAR_LIFECYCLE", 0) +
                        ": -5 stars asked for; a starfield holds 0 to 10000, so it gets 0."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(at_line("STAR_LIFECYCLE", 1) + ": 1000000 stars asked for"), std::string::npos) << said;
    EXPECT_NE(said.find(at_line("STAR_LIFECYCLE", 2) + ": kind 7 is neither"), std::string::npos) << said;
    int empty = PARTICLES_get_index_from_id(3), odd = PARTICLES_get_index_from_id(5);
    ASSERT_GE(empty, 0);
    ASSERT_GE(odd, 0);
    EXPECT_EQ(starfields[empty].stars.size(), 0u);
    EXPECT_EQ(starfields[odd].stars.size(), 10u);
    EXPECT_EQ(PARTICLES_get_index_from_id(4), -1); // destroyed
    EXPECT_EQ(starfields[1].id, -1);
    EXPECT_EQ(next_free_starfield, 3);
    tick(e);
    for (const starfield_record &f : starfields) EXPECT_FALSE(f.in_use);
}
