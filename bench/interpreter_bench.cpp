// Interpreter throughput: script lines per second on a representative
// per-tick script (arithmetic, conditions, a counted loop, a subroutine).
#include <benchmark/benchmark.h>

#include "geometry/math_stuff.h"
#include "script_runtime/entities.h"
#include "script_runtime/interpreter.h"
#include "script_runtime/scripting.h"
#include "support/script_assembler.h"

namespace {
// The subroutine sits after END_FRAME and is entered only through GOSUB_LABEL @move; jump targets
// are marked with "name>" or "label name:" and referenced as @name.
const char representative_script[] = "LET $150 0 0\n"
                                     "LOOP_START\n"
                                     "LET $150 0 $150 op:1 1\n"
                                     "LET $151 0 $150 op:16 7\n"
                                     "IF $151 2 3 0 @else\n"
                                     "  LET $152 0 $152 op:1 $150\n"
                                     "else> ELSE @endif\n"
                                     "  LET $152 0 $152 op:2 1\n"
                                     "endif> END_IF\n"
                                     "FOR $153 0 0 0 8\n"
                                     "  LET $154 0 $153 op:3 $150\n"
                                     "  LET $155 0 $154 op:21 255\n"
                                     "  LET $156 0 op:9 $155\n"
                                     "NEXT\n"
                                     "GOSUB_LABEL @move\n"
                                     "END_FRAME\n"
                                     "label move:\n"
                                     "LET $25 0 $25 op:1 $41\n"
                                     "LET $26 0 $26 op:1 $42 bd:0 0 bd:1 479\n"
                                     "RETURN\n";

// Measures how many script lines one entity runs per interpreter call, and the same total as a
// rate over the measured time.
void BM_InterpreterLines(benchmark::State &state)
{
    MATH_setup_trig_tables(10000, 36000);
    // Scripts are installed before SCRIPTING_setup_everything, the same order the collision
    // benchmark uses.
    install_scripts(representative_script);
    SCRIPTING_setup_everything();
    // Two slots are taken and both put on the processing list, but only self is interpreted in the
    // timed loop.
    int self = SCRIPTING_take_free_slot();
    SCRIPTING_append_to_processing_list(self);
    int other = SCRIPTING_take_free_slot();
    SCRIPTING_append_to_processing_list(other);
    entity[other][ev::alive] = ALIVE_RUNNING;
    entity[self][ev::alive] = ALIVE_RUNNING;
    // resume_line 0 makes the first call start at the script's first line.
    entity[self][ev::resume_line] = 0;
    entity[self][ev::velocity_y] = 3;
    int64_t lines = 0;
    for (auto _ : state) {
        // The value each call returns is summed as lines run; the -1 argument is passed unchanged
        // on every call.
        lines += SCRIPTING_interpret_script(self, -1);
    }
    // kIsRate makes the framework divide the summed lines by the elapsed time, which gives lines
    // per second.
    state.counters["lines_per_second"] = benchmark::Counter((double)lines, benchmark::Counter::kIsRate);
    // Average lines per call: for example, 2,000 lines over 100 iterations gives 20.
    state.counters["lines_per_call"] = (double)lines / (double)state.iterations();
}
BENCHMARK(BM_InterpreterLines);
} // namespace
