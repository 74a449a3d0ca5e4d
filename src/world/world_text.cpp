#include "world/world_text.h"

#include <cstdlib>
#include <cstring>

#include "storage/file_stuff.h"
#include "storage/string_stuff.h"
#include "world/level_records.h"

world_text_reader::world_text_reader(FILE *f, const char *name) : file(f), file_name(name ? name : "")
{
    long start = ftell(file);
    if (start >= 0 && fseek(file, 0, SEEK_END) == 0) {
        long end = ftell(file);
        if (end >= start) size = end;
        fseek(file, start, SEEK_SET);
    }
}

bool world_text_reader::next()
{
    value_position = nullptr;
    if (pushed) {
        pushed = false;
        return true;
    }
    line_cut = false;
    if (!FILE_read_bounded_line(file, line, sizeof line, &line_cut)) {
        line[0] = '\0';
        return false;
    }
    line_number++;
    return true;
}

void world_text_reader::push_back() { pushed = true; }

int64_t world_text_reader::bytes_left() const
{
    long at = ftell(file);
    if (at < 0 || at > size) return 0;
    return size - at + (pushed ? (int64_t)strlen(line) + 1 : 0);
}

bool world_text_reader::next_value(const char *&value)
{
    static const char separators[] = ",\t\r\n ";
    for (;;) {
        if (value_position) {
            value_position += strspn(value_position, separators);
            if (*value_position) {
                char *start = value_position;
                size_t length = strcspn(start, separators);
                value_position = start + length;
                if (*value_position) *value_position++ = '\0';
                value = start;
                return true;
            }
            value_position = nullptr;
        }
        if (!next()) return false;
        if (strchr(line, '#')) {
            push_back();
            return false;
        }
        value_position = line;
    }
}

void world_text_reader::end_block() { value_position = nullptr; }

const char *WORLD_value_after(const char *line, const char *key)
{
    const char *at = strstr(line, key);
    return at ? at + strlen(key) : nullptr;
}

int32_t WORLD_read_int(const char *text)
{
    long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (int32_t)value;
}

void WORLD_copy_name(char *out, const char *in) { STRING_copy(out, in ? in : "", WORLD_NAME_SIZE); }
