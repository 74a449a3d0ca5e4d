// Object collision and path queries: one collision phase over a busy
// screen, and a follower's position query per tick.
#include <benchmark/benchmark.h>

#include "geometry/math_stuff.h"
#include "geometry/object_collision.h"
#include "geometry/paths.h"
#include "script_runtime/entities.h"
#include "script_runtime/scripting.h"
#include "support/script_assembler.h"

namespace {
// One collision phase as the processing loop runs it: close, window, buffer,
// open, fill, handle. Entities are circles spread over a 1024 x 768 screen,
// a quarter of them checkers (bullets and the player looking for enemies).
void BM_CollisionPhase(benchmark::State &state)
{
    MATH_setup_trig_tables(10000, 36000);
    install_scripts("LOOP_START\nEND_FRAME\n");
    SCRIPTING_setup_everything();
    OBCOLL_free_collision_buffers();
    OBCOLL_set_game_world_size(4096, 4096, 6);
    OBCOLL_position_collision_window(0, 0, 1024, 768);
    int count = (int)state.range(0);
    MATH_seed_special_rand(0, 12345);
    for (int i = 0; i < count; i++) {
        int e = SCRIPTING_take_free_slot();
        SCRIPTING_append_to_processing_list(e);
        int32_t *v = entity[e];
        v[ev::alive] = ALIVE_RUNNING;
        v[ev::x] = MATH_special_rand(0, 0, 1024);
        v[ev::y] = MATH_special_rand(0, 0, 768);
        v[cv::shape] = SHAPE_CIRCLE;
        v[cv::radius] = 8;
        v[cv::membership] = i % 4 == 0 ? 1 : 2;
        v[cv::check] = i % 4 == 0 ? 2 : -1;
    }
    int64_t pairs = 0;
    for (auto _ : state) {
        OBCOLL_close_down_collision_buckets();
        for (int e = 0; e < MAX_ENTITIES; e++) entity[e][cv::bucket] = -1;
        OBCOLL_update_collision_window();
        OBCOLL_update_buffer();
        OBCOLL_open_up_collision_buckets();
        for (int e = first_processed_entity_in_list; e != -1; e = entity[e][ev::list_next]) {
            OBCOLL_add_to_collision_bucket(e);
        }
        OBCOLL_collision_handler();
        pairs += collision_actual_count;
    }
    state.counters["candidates_per_phase"] = (double)pairs / (double)state.iterations();
}
BENCHMARK(BM_CollisionPhase)->Arg(256)->Arg(1024)->Arg(4000);

// A follower on a 64-node CATMULL path moving a little every tick, passing
// back the entry it was given as the hint.
void BM_PathFollowerQuery(benchmark::State &state)
{
    MATH_setup_trig_tables(10000, 36000);
    PATHS_generate_biasing_tables();
    PATHS_destroy_all();
    int path = PATHS_create(true);
    for (int n = 0; n < 64; n++) {
        PATHS_create_path_node(path, (n % 8) * 40, (n / 8) * 40 + (n % 3) * 7);
        pt[(size_t)path].nodes[(size_t)n].speed = 50 + (n * 37) % 200;
    }
    PATHS_create_lookup_from_path(path);
    int p = 0, hint = -1, x = 0, y = 0;
    for (auto _ : state) {
        hint = PATHS_get_path_position_offset_from_percentage(path, 0, p, &x, &y, hint);
        benchmark::DoNotOptimize(x + y);
        p += 997;
    }
}
BENCHMARK(BM_PathFollowerQuery);
} // namespace
