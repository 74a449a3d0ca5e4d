/*
 * Checks starfields, which are fixed slots of star records that are created by id, stepped by
 * PARTICLES_update_starfield and drawn through entities in a window. The starfield_rules fixture
 * resets the slots and seeds MATH_srand before each test, so star placement repeats from run to
 * run; field looks a slot up by id. The starfield_drawing fixture builds one window and places two
 * stars of field 7 by hand. It then draws an entity whose draw mode picks points, lines, ramp
 * colours or tint, and reads the pixels back. Speeds and scales use 10000 as one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/math_stuff.h"
#include "presentation/output.h"
#include "presentation/particles.h"
#include "presentation/platform_renderer.h"
#include "presentation/render_test_support.h"
#include "presentation/window_contents.h"
#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "script_runtime/windows.h"

namespace {
struct starfield_rules : ::testing::Test {
    void SetUp() override
    {
        PARTICLES_setup_starfields();
        MATH_srand(11);
    }
    void TearDown() override { PARTICLES_destroy_all_starfields(); }
    starfield_record &field(int id)
    {
        int slot = PARTICLES_get_index_from_id(id);
        EXPECT_GE(slot, 0) << id;
        // A missing id has already failed the EXPECT above; slot 0 is returned instead so the
        // caller never indexes with -1.
        return starfields[slot < 0 ? 0 : slot];
    }
};
} // namespace

TEST_F(starfield_rules, SlotsAreHandedOutRoundRobinAndTheLowerOfTwoEqualIdsIsFound)
{
    // Creation returns the next free slot number: ids 5 and 5 fill slots 0 and 1 and return 1 and
    // 2, and a lookup finds the lower slot.
    EXPECT_EQ(PARTICLES_create_starfield(5, 3, STARFIELD_PARALLEL, 10, 10, 100, 100, 10000, 10000), 1);
    EXPECT_EQ(PARTICLES_create_starfield(5, 4, STARFIELD_PARALLEL, 10, 10, 100, 100, 10000, 10000), 2);
    EXPECT_EQ(PARTICLES_get_index_from_id(5), 0);
    // Destroying id 5 clears slot 0 only, so the lookup then finds slot 1.
    PARTICLES_destroy_starfield(5);
    EXPECT_EQ(PARTICLES_get_index_from_id(5), 1);
    // The seventeenth creation replaces the first slot, whatever it holds.
    for (int id = 10; id < 24; id++) PARTICLES_create_starfield(id, 1, STARFIELD_PARALLEL, 10, 10, 100, 100, 10000, 10000);
    EXPECT_EQ(next_free_starfield, 0);
    EXPECT_EQ(PARTICLES_create_starfield(99, 2, STARFIELD_RADIAL, 10, 10, 100, 100, 10000, 10000), 1);
    EXPECT_EQ(starfields[0].id, 99);
    EXPECT_EQ(starfields[0].stars.size(), 2u);
    EXPECT_EQ(PARTICLES_get_index_from_id(5), 1);
    // An id no slot holds changes nothing and draws nothing.
    PARTICLES_update_starfield(1234, 10000, 10000, 1);
    PARTICLES_initialise_starfield(1234);
    PARTICLES_generate_star_colours(1234);
    PARTICLES_setup_starfield_colours(1234, 9, 1, 1, 1);
    OUTPUT_draw_starfield(1234);
}

TEST_F(starfield_rules, ParallelStarsGetSpeedAndColourFromTheirPlace)
{
    // Star i of n gets speed min + (max - min) x i / n and colour 256 x i / n: star 0 gets 100 /
    // 100 = 1 pixel a step, and star 50 gets (100 + 200 x 50 / 100) / 100 = 2 pixels and colour
    // 128. Star 99 gets 253.44, stored as 253.
    PARTICLES_create_starfield(1, 100, STARFIELD_PARALLEL, 320, 240, 100, 300, 10000, 10000);
    PARTICLES_initialise_starfield(1);
    starfield_record &f = field(1);
    EXPECT_FLOAT_EQ(f.stars[0].velocity_x, 1.0f);
    EXPECT_FLOAT_EQ(f.stars[50].velocity_y, 2.0f);
    EXPECT_EQ(f.stars[0].colour_index, 0);
    EXPECT_EQ(f.stars[50].colour_index, 128);
    EXPECT_EQ(f.stars[99].colour_index, 253);
    for (const star_record &s : f.stars) {
        EXPECT_GE(s.x, 0);
        EXPECT_LT(s.x, 320);
        EXPECT_GE(s.y, 0);
        EXPECT_LT(s.y, 240);
        EXPECT_EQ(s.previous_x, s.x); // no streak before the first step
    }
    float x = f.stars[50].x, y = f.stars[50].y;
    // A factor of 5000 halves the step, so star 50 moves 2 x 0.5 = 1 pixel across; 0 stops it
    // moving down.
    PARTICLES_update_starfield(1, 5000, 0, 0);
    EXPECT_FLOAT_EQ(f.stars[50].x, x + 1.0f); // half speed across
    EXPECT_FLOAT_EQ(f.stars[50].y, y);        // standing still downwards
}

TEST_F(starfield_rules, WrappedParallelStarsReenterWithoutAStreakAtTheirBaseSpeed)
{
    // Both stars of this 100 x 50 field have base speed 200 / 100 = 2, and the 20000 argument
    // makes the field accelerating.
    PARTICLES_create_starfield(1, 2, STARFIELD_PARALLEL, 100, 50, 200, 200, 20000, 10000);
    PARTICLES_initialise_starfield(1);
    starfield_record &f = field(1);
    ASSERT_TRUE(f.accelerating);
    star_record &s = f.stars[0];
    s.x = 99;
    s.y = 10;
    // The step moves by the old velocity first: x 99 + 2 = 101 passes the width of 100 and wraps,
    // and y 10 + 2 = 12.
    PARTICLES_update_starfield(1, 10000, 10000, 1);
    // Off the right edge: back at the left with previous = current.
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.previous_x, 0.0f);
    EXPECT_FLOAT_EQ(s.y, 12.0f);
    EXPECT_FLOAT_EQ(s.previous_y, 10.0f);
    // Velocity reset to base, then doubled by the acceleration of this step.
    EXPECT_FLOAT_EQ(s.velocity_x, 4.0f);
    // Now x = 0 + 4 = 4, and the acceleration doubles the velocity again to 8.
    PARTICLES_update_starfield(1, 10000, 10000, 1);
    EXPECT_FLOAT_EQ(s.x, 4.0f);
    EXPECT_FLOAT_EQ(s.velocity_x, 8.0f);
    // Moving backwards off the top: re-enters at the bottom.
    s.y = 1;
    s.velocity_y = 2;
    // A negative factor moves the star up by 2, to y = -1, so it wraps to the bottom edge at 50.
    PARTICLES_update_starfield(1, -10000, -10000, 1);
    EXPECT_EQ(s.y, 50.0f);
    EXPECT_EQ(s.previous_y, 50.0f);
    // Without wrap the star just leaves.
    s.x = 99;
    s.velocity_x = 2;
    // With wrap off, 99 + 2 = 101 stays outside the field.
    PARTICLES_update_starfield(1, 10000, 10000, 0);
    EXPECT_FLOAT_EQ(s.x, 101.0f);
}

TEST_F(starfield_rules, RadialStarsFlyOutOfTheCentreAndStartAgainThere)
{
    // The centre of a 200 x 100 field is (100, 50); speeds 100 to 400 map to 1 to 4 pixels a step.
    PARTICLES_create_starfield(2, 200, STARFIELD_RADIAL, 200, 100, 100, 400, 10000, 10000);
    PARTICLES_initialise_starfield(2);
    starfield_record &f = field(2);
    for (const star_record &s : f.stars) {
        // Away from the centre on both axes, at 1 to 4 pixels a step.
        EXPECT_GE((s.x - 100) * s.velocity_x, 0);
        EXPECT_GE((s.y - 50) * s.velocity_y, 0);
        float speed = std::sqrt(s.velocity_x * s.velocity_x + s.velocity_y * s.velocity_y);
        EXPECT_GE(speed, 0.999f);
        EXPECT_LE(speed, 4.0f);
        EXPECT_GE(s.colour_index, 0);
        EXPECT_LE(s.colour_index, 255);
    }
    star_record &s = f.stars[0];
    s.x = 199;
    s.y = 50;
    s.velocity_x = s.base_velocity_x = 3;
    s.velocity_y = s.base_velocity_y = 0;
    // 199 + 3 = 202 leaves the 200-wide field, so the star restarts at the centre.
    PARTICLES_update_starfield(2, 10000, 10000, 1);
    EXPECT_EQ(s.x, 100.0f); // left the area: back at the centre
    EXPECT_EQ(s.previous_x, 100.0f);
    EXPECT_EQ(s.y, 50.0f);
    // Flying inwards, a star starts again once it passes the centre.
    s.x = 104;
    // Reversed, the star moves 3 inwards, 104 to 101; the next step would reach 98, past the
    // centre, so it restarts at 100.
    PARTICLES_update_starfield(2, -10000, 0, 1);
    EXPECT_FLOAT_EQ(s.x, 101.0f);
    PARTICLES_update_starfield(2, -10000, 0, 1);
    EXPECT_EQ(s.x, 100.0f);
    EXPECT_EQ(s.previous_x, 100.0f);
}

TEST_F(starfield_rules, ColourSetsOutsideTheThreeAreRefused)
{
    PARTICLES_create_starfield(3, 1, STARFIELD_PARALLEL, 10, 10, 100, 100, 10000, 10000);
    // Sets 0 to 2 are accepted; 3 and -1 print the message checked below and change nothing.
    PARTICLES_setup_starfield_colours(3, 1, 0, 128, 255);
    testing::internal::CaptureStderr();
    PARTICLES_setup_starfield_colours(3, 3, 9, 9, 9);
    PARTICLES_setup_starfield_colours(3, -1, 9, 9, 9);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Invalide Colour Set in Starfield"), std::string::npos);
    starfield_record &f = field(3);
    EXPECT_FLOAT_EQ(f.colour_b[1], 128 / 255.0f);
    // Unset colours are white, so a coloured mode shows something.
    EXPECT_EQ(f.colour_a[0], 1.0f);
    EXPECT_EQ(f.colour_c[2], 1.0f);
    // Colour a sits at ramp index 0 and b at 128. Index 192 lies halfway from 128 to 256, so its
    // green is the mean of b's 128 / 255 and c's 1.
    PARTICLES_generate_star_colours(3);
    EXPECT_FLOAT_EQ(f.ramp_red[0], 1.0f);
    EXPECT_FLOAT_EQ(f.ramp_red[128], 0.0f);
    EXPECT_FLOAT_EQ(f.ramp_green[192], (1 + 128 / 255.0f) / 2);
}

// ---------------------------------------------------------------- drawing

namespace {
struct starfield_drawing : ::testing::Test {
    // Entity slots 0 to 2 are not checked here; shower is not read by these tests.
    int shower = -1;
    void SetUp() override
    {
        ASSERT_TRUE(open_test_display(160, 120));
        PARTICLES_setup_starfields();
        SCRIPTING_setup_everything();
        SCRIPTING_create_windows(1);
        // At (20, 10) on the screen, 100 x 80, showing the world from (1000, 2000).
        SCRIPTING_set_up_window(0, 20, 10, 100, 80, 0, 2, 4);
        window_details[0].target_map_x = 1000;
        window_details[0].target_map_y = 2000;
        SCRIPTING_update_window_positions();
        SCRIPTING_activate_window(0);
        SCRIPTING_reset_window_queues();
        PARTICLES_create_starfield(7, 2, STARFIELD_PARALLEL, 50, 50, 100, 100, 10000, 10000);
        PARTICLES_initialise_starfield(7);
        // Star 0 sits at (5, 3) and star 1 at (12, 20), each with previous equal to current, so a
        // line mode draws a single pixel.
        place(0, 5, 3, 5, 3);
        place(1, 12, 20, 12, 20);
    }
    void TearDown() override
    {
        PARTICLES_destroy_all_starfields();
        close_test_display();
    }
    void place(int star, float x, float y, float previous_x, float previous_y)
    {
        star_record &s = starfields[PARTICLES_get_index_from_id(7)].stars[(size_t)star];
        s.x = x;
        s.y = y;
        s.previous_x = previous_x;
        s.previous_y = previous_y;
    }
    // A green square over the window's top-left corner, behind the stars.
    bool backdrop = false;
    int alpha = 255;
    // Set by the test that sets backdrop; add_backdrop draws this bitmap's frame 0 at world (1000,
    // 2000), which is the window's top-left corner.
    int backdrop_bitmap = -1;
    void add_backdrop()
    {
        int e = SCRIPTING_take_free_slot();
        int32_t *v = entity[e];
        v[ev::x] = 1000;
        v[ev::y] = 2000;
        v[ev::window] = 0;
        v[ev::window_clip_mode] = 2;
        // Draw order 0 puts the backdrop behind the starfield entity, which uses order 1.
        v[ev::draw_order] = 0;
        v[ev::draw_buddy] = -1;
        v[ev::draw_mode] = DRAW_MODE_SPRITE;
        v[ev::sprite] = backdrop_bitmap;
        v[ev::frame] = 0;
        SCRIPTING_add_entity_to_window(e);
    }
    // The field shown by an entity at world (1010, 2020).
    render_pixels draw(int mode, int clip_mode = 0, int flags = 0)
    {
        OUTPUT_clear_screen();
        if (backdrop) add_backdrop();
        int e = SCRIPTING_take_free_slot();
        int32_t *v = entity[e];
        v[ev::x] = 1010;
        v[ev::y] = 2020;
        v[ev::window] = 0;
        v[ev::window_clip_mode] = clip_mode;
        v[ev::draw_order] = 1;
        v[ev::draw_buddy] = -1;
        v[ev::draw_mode] = mode;
        v[ev::draw_flags] = flags;
        v[ev::starfield_id] = 7;
        v[ev::tint_red] = 0;
        v[ev::tint_green] = 255;
        v[ev::tint_blue] = 0;
        v[ev::alpha] = alpha;
        SCRIPTING_add_entity_to_window(e);
        // The entities are sorted into the window's draw queue before the window contents are
        // drawn.
        SCRIPTING_move_window_y_queue_to_z_queue(0);
        OUTPUT_draw_window_contents(0, false);
        return read_render_pixels();
    }
    static int lit_count(const render_pixels &p)
    {
        int n = 0;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) n += p.lit(x, y);
        return n;
    }
};
} // namespace

TEST_F(starfield_drawing, PointsFollowTheEntityOnlyWhileItsClipModeIsZero)
{
    render_pixels p = draw(DRAW_MODE_STARFIELD_POINTS);
    // Window corner (20, 10) + entity (10, 20) + star.
    EXPECT_TRUE(p.lit(35, 33));
    EXPECT_TRUE(p.lit(42, 50));
    EXPECT_EQ(lit_count(p), 2);
    EXPECT_EQ(p.at(35, 33)[0], 255); // the current colour: white
    render_pixels fixed = draw(DRAW_MODE_STARFIELD_POINTS, 2);
    // Clip mode 2 drops the entity offset: 20 + 5, 10 + 3 = (25, 13) and 20 + 12, 10 + 20 = (32,
    // 30).
    EXPECT_TRUE(fixed.lit(25, 13));
    EXPECT_TRUE(fixed.lit(32, 30));
    EXPECT_EQ(lit_count(fixed), 2);
}

TEST_F(starfield_drawing, LinesRunFromThePreviousPositionAndAWrappedStarIsADot)
{
    // The line runs from x 30 + 2 = 32 to 30 + 8 = 38 on row 30 + 3 = 33.
    place(0, 8, 3, 2, 3); // a streak of seven pixels
    render_pixels p = draw(DRAW_MODE_STARFIELD_LINES);
    for (int x = 32; x <= 38; x++) EXPECT_TRUE(p.lit(x, 33)) << x;
    EXPECT_FALSE(p.lit(31, 33));
    EXPECT_FALSE(p.lit(39, 33));
    EXPECT_FALSE(p.lit(35, 32));
    EXPECT_FALSE(p.lit(35, 34));
    EXPECT_TRUE(p.lit(42, 50)); // star 1 has not moved: one pixel
    EXPECT_EQ(lit_count(p), 8);
    // A diagonal streak: lit along the diagonal (the rasteriser decides which
    // of two neighbouring pixels), nothing far from it.
    place(0, 10, 10, 4, 4);
    render_pixels d = draw(DRAW_MODE_STARFIELD_LINES);
    for (int i = 35; i <= 39; i++) {
        bool near = false;
        for (int dx = -1; dx <= 1; dx++) near = near || d.lit(i + dx, i);
        EXPECT_TRUE(near) << i;
    }
    for (int y = 0; y < d.height; y++) {
        for (int x = 0; x < d.width; x++) {
            if (d.lit(x, y) && !(x == 42 && y == 50)) {
                EXPECT_LE(std::abs(x - y), 1) << x << "," << y;
            }
        }
    }
}

TEST_F(starfield_drawing, ColouredModesUseTheRampAndPlainModesTheTint)
{
    starfield_record &f = starfields[PARTICLES_get_index_from_id(7)];
    // Sets a = red, b = blue, c = blue; ramp index 0 is red and 128 is blue, matching stars 0 and
    // 1.
    PARTICLES_setup_starfield_colours(7, 0, 255, 0, 0);
    PARTICLES_setup_starfield_colours(7, 1, 0, 0, 255);
    PARTICLES_setup_starfield_colours(7, 2, 0, 0, 255);
    PARTICLES_generate_star_colours(7);
    f.stars[0].colour_index = 0;
    f.stars[1].colour_index = 128;
    render_pixels p = draw(DRAW_MODE_STARFIELD_COLOURED_POINTS);
    EXPECT_EQ(p.at(35, 33)[0], 255);
    EXPECT_EQ(p.at(35, 33)[2], 0);
    EXPECT_EQ(p.at(42, 50)[0], 0);
    EXPECT_EQ(p.at(42, 50)[2], 255);
    render_pixels lines = draw(DRAW_MODE_STARFIELD_COLOURED_LINES);
    EXPECT_EQ(lines.at(42, 50)[2], 255);
    // The tint is the current colour of the plain modes.
    render_pixels tinted = draw(DRAW_MODE_STARFIELD_POINTS, 0, DRAW_TINTED);
    // The tint here is green (0, 255, 0), so red drops to 0.
    EXPECT_EQ(tinted.at(35, 33)[0], 0);
    EXPECT_GE(tinted.at(35, 33)[1], 250);
    // Half transparent over black, in both kinds of mode.
    alpha = 128;
    for (int mode : {DRAW_MODE_STARFIELD_POINTS, DRAW_MODE_STARFIELD_COLOURED_LINES}) {
        render_pixels faded = draw(mode, 0, DRAW_TINTED | DRAW_ALPHA);
        const uint8_t *star = faded.at(42, 50);
        EXPECT_GE(std::max(star[1], star[2]), 100) << mode;
        EXPECT_LE(std::max(star[1], star[2]), 150) << mode;
    }
}

TEST_F(starfield_drawing, StarsInAFrontLayerCoverTheSpritesBehindThem)
{
    // A 64 x 64 green bitmap at the window corner covers both star pixels.
    backdrop_bitmap = solid_bitmap(64, 64, 0, 200, 0, 255, 64, 64, 0, 0);
    backdrop = true;
    for (int mode : {DRAW_MODE_STARFIELD_POINTS, DRAW_MODE_STARFIELD_LINES}) {
        // Twice: the second time the back end batches the sprite.
        draw(mode);
        render_pixels p = draw(mode);
        EXPECT_EQ(p.at(35, 33)[0], 255) << mode; // the star, white
        EXPECT_EQ(p.at(36, 33)[0], 0) << mode;   // the backdrop beside it
        EXPECT_EQ(p.at(36, 33)[1], 200) << mode;
    }
}

TEST_F(starfield_drawing, AnEmptyOrMissingFieldDrawsNothing)
{
    // Field 8 is empty, but the entity asks for field 7, whose two stars still show; once field 7
    // is gone, nothing is drawn.
    PARTICLES_create_starfield(8, 0, STARFIELD_PARALLEL, 50, 50, 100, 100, 10000, 10000);
    render_pixels p = draw(DRAW_MODE_STARFIELD_POINTS);
    EXPECT_EQ(lit_count(p), 2); // field 7 is still the one shown
    PARTICLES_destroy_starfield(7);
    EXPECT_EQ(lit_count(draw(DRAW_MODE_STARFIELD_LINES)), 0);
}
