#pragma once
// Starfields: clouds of moving points for space backdrops and tunnels. A
// parallel field drifts in one direction with its faster stars in front; a
// radial field flies out of its centre. Scripts name a field by an id of their
// own; sixteen slots are handed out round robin.
#include <cstdint>
#include <vector>

constexpr int STARFIELD_SLOTS = 16;
// A field holds at most this many stars; script counts are clamped to
// 0 .. STARFIELD_MAX_STARS (0 makes an empty field).
constexpr int STARFIELD_MAX_STARS = 10000;
constexpr int STARFIELD_PARALLEL = 1, STARFIELD_RADIAL = 2;

struct star_record {
    int32_t colour_index; // 0..255 into the field's colour ramp
    int32_t spare;
    float previous_x, previous_y;
    float x, y; // pixels in the field's area, y growing downwards
    float velocity_x, velocity_y;
    float base_velocity_x, base_velocity_y;
    float acceleration_x, acceleration_y; // velocity multipliers per update
};

struct starfield_record {
    int32_t id = -1;
    bool in_use = false;
    float colour_a[3] = {1, 1, 1}, colour_b[3] = {1, 1, 1}, colour_c[3] = {1, 1, 1};
    float ramp_red[256], ramp_green[256], ramp_blue[256];
    int32_t kind = 0;
    float x_min = 0, x_max = 0, x_centre = 0, y_min = 0, y_max = 0, y_centre = 0;
    int32_t star_count = 0;
    std::vector<star_record> stars;
    int32_t speed_min = 0, speed_max = 0, width = 0, height = 0; // speeds in hundredths of a pixel
    int32_t accel_x = 10000, accel_y = 10000;                    // ten-thousandths
    bool accelerating = false;
};

extern starfield_record starfields[STARFIELD_SLOTS];
extern int next_free_starfield;

void PARTICLES_setup_starfields();
// Takes the slot next_free_starfield whatever it holds and returns the next
// slot number. The stars are not placed yet (PARTICLES_initialise_starfield).
int PARTICLES_create_starfield(int id, int count, int kind, int width, int height, int speed_min, int speed_max,
                               int accel_x, int accel_y);
// The first slot in use with that id, else -1. Every operation below does
// nothing for an id no slot holds.
int PARTICLES_get_index_from_id(int id);
void PARTICLES_initialise_starfield(int id);
// Moves every star by its velocity times factor / 10000; with wrap set,
// parallel stars wrap round the area and radial ones start again from the
// centre.
void PARTICLES_update_starfield(int id, int factor_x, int factor_y, int wrap);
// which 0 is the ramp's start colour, 1 its middle, 2 its end; components 0..255.
void PARTICLES_setup_starfield_colours(int id, int which, int red, int green, int blue);
void PARTICLES_generate_star_colours(int id);
void PARTICLES_destroy_starfield(int id);
void PARTICLES_destroy_all_starfields();

// Drawing in the current window transform (the window drawing places it at
// the entity): points or streaks from the previous position, in the current
// colour or each star's ramp colour.
void OUTPUT_draw_starfield(int id);
void OUTPUT_draw_starfield_colour(int id);
void OUTPUT_draw_starfield_lines(int id);
void OUTPUT_draw_starfield_colour_lines(int id);
