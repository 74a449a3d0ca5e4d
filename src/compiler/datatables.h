#pragma once
// Datatables at run time: the tables of integers the compiler wrote into
// "datatable.dat", loaded once at start-up and read by scripts by table,
// row and column, or by label. A table may also carry the stages of a
// special path (built by geometry/stage_paths from a table of ten
// columns).
#include <cstdint>
#include <vector>

// The reader's sanity limit on the file's first integer (the number of
// integers that follow); a file beyond it is taken for the other byte order
// or refused.
constexpr int64_t DATATABLE_MAX_FILE_INTEGERS = 100000000;

// One stage of a special path: one row of its table and what conversion
// derived from it.
struct special_path_stage {
    int32_t flag, duration, x_amount, y_amount, x_mode, y_mode;
    int32_t x_start_angle, x_angle_span, y_start_angle, y_angle_span;
    int64_t start_time;     // sum of the earlier durations
    int32_t x_base, y_base; // sine axes: where the stretch of curve starts
    int32_t x_delta, y_delta;
    int32_t x_start, y_start; // sum of the earlier deltas
    int32_t start_percentage, percentage_span;
};

struct datatable {
    int32_t line_size = 0;
    int32_t line_count = 0;
    int32_t label_count = 0;
    std::vector<int32_t> label_rows; // per label, in file order: the first row after it
    std::vector<int32_t> values;     // line_count * line_size, row-major
    // Empty until the table is converted into a special path.
    std::vector<special_path_stage> special_path;
    int32_t path_total_x = 0, path_total_y = 0;
};

extern std::vector<datatable> datatable_data;
extern int number_of_datatables;

// Loads "datatable.dat" (read from where project files are read; either byte
// order). A missing file leaves no tables; a damaged one is reported and
// leaves no tables either.
void ARRAY_load_datatables();
void ARRAY_destroy_datatables();

// The queries answer -1 for a table, label, row or column outside the tables.
bool ARRAY_valid_datatable(int table);
int ARRAY_get_datatable_line_count(int table);
int ARRAY_get_datatable_line_length(int table);
int ARRAY_get_datatable_line_from_label(int table, int label);
// Rows from this label to the next; -1 for the last label.
int ARRAY_get_datatable_line_count_from_label_to_next(int table, int label);
int ARRAY_read_datatable_value(int table, int row, int column);
