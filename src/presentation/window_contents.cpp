#include "presentation/window_contents.h"

#include "script_runtime/windows.h"


// Until entity drawing lands, a window "draws" by walking its queue, so the
// counts that the overlay and the performance line show are already true.
int OUTPUT_draw_window_contents(int window, bool)
{
    if (!SCRIPTING_valid_window(window)) return 0;
    window_record &w = window_details[(size_t)window];
    if (w.blank_frames > 0) {
        w.blank_frames--;
        return 0;
    }
    int drawn = 0;
    SCRIPTING_for_each_queued_entity(window, [&](int) { drawn++; });
    return drawn;
}
