#pragma once
// Special paths: movement patterns written as datatables of ten columns
// instead of drawn paths. Each row is a stage that lasts a share of the lap
// and moves by given amounts in x and y, linearly or along a stretch of the
// sine curve:
//   flag, duration, x amount, y amount, x mode, y mode (1 sine, else linear),
//   x start angle, x angle span, y start angle, y angle span.
// Queries take percentages (1000000 a lap; further laps add the whole
// movement again) and a hint, the stage found last time, as drawn paths do.

constexpr int TOTAL_SPECIAL_PATH_PERCENT_SIZE = 1000000;
constexpr int SPECIAL_PATH_LINE_SIZE = 10;

// Builds the stages of a table; does nothing unless the table exists, has
// rows and ten values a row. Converting again rebuilds them.
void SPECPATH_convert_to_special_path(int table);
// The stage containing p (within its lap), walked from the hint (from stage 0
// for -1 or a hint that is not a stage); the last stage when none reaches p.
// -1 (reported) for a table that does not exist, has no rows or was not
// converted.
int SPECPATH_get_path_stage(int table, int hint, int p);
// The position at p into x and y (the angle is not used); returns the stage,
// to be passed back as the next hint, or -1 with (0, 0).
int SPECPATH_get_path_position_offset_from_percentage(int table, int angle, int p, int *x, int *y, int hint);
// Moving from p_from to p_to into another stage: the flag of the stage of
// p_from when moving forwards, else of the stage of p_to; -1 when both lie
// in one stage or a stage cannot be found.
int SPECPATH_hit_flag(int table, int p_from, int p_to, int hint);
// The percentage at which the stage containing p starts; 0 when none is found.
int SPECPATH_section_start_percentage(int table, int p, int hint);
