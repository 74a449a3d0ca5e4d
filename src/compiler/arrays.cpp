#include "compiler/arrays.h"

#include <string>

#include "script_runtime/entities.h"
#include "storage/message_sink.h"

namespace {
std::vector<entity_array> ent_arrays[MAX_ENTITIES];
const std::vector<entity_array> no_arrays;

// The array with the id, with the messages for a missing one.
entity_array *find_array(int entity, int unique_id)
{
    if (!SCRIPTING_valid_entity(entity) || ent_arrays[entity].empty()) {
        OUTPUT_message("This entity has no arrays!");
        return nullptr;
    }
    int number = ARRAY_get_array_number(entity, unique_id);
    if (number < 0) {
        OUTPUT_message("Array id not found!");
        return nullptr;
    }
    return &ent_arrays[entity][(size_t)number];
}

bool inside(const entity_array &a, int x, int y, int z)
{
    return x >= 0 && y >= 0 && z >= 0 && x < a.size_x && y < a.size_y && z < a.size_z;
}
} // namespace

void ARRAY_load_datatables() {}

int ARRAY_create_array(int entity, int unique_id, int x, int y, int z)
{
    if (!SCRIPTING_valid_entity(entity)) return -1;
    int64_t count = (int64_t)x * y * z;
    if (x < 0 || y < 0 || z < 0 || count > ARRAY_MAX_ELEMENTS) {
        OUTPUT_message_format("An array of %ix%ix%i cannot be made (at most %lld elements).", x, y, z,
                              (long long)ARRAY_MAX_ELEMENTS);
        return -1;
    }
    entity_array a;
    a.unique_id = unique_id;
    a.size_x = x;
    a.size_y = y;
    a.size_z = z;
    a.plane_size = x * y;
    a.element_count = (int)count;
    a.values.assign((size_t)count, 0);
    ent_arrays[entity].push_back(std::move(a));
    return (int)ent_arrays[entity].size() - 1;
}

int ARRAY_get_array_number(int entity, int unique_id)
{
    if (!SCRIPTING_valid_entity(entity)) return -1;
    const std::vector<entity_array> &list = ent_arrays[entity];
    for (size_t i = 0; i < list.size(); i++) {
        if (list[i].unique_id == unique_id) return (int)i;
    }
    return -1;
}

int ARRAY_read_value(int entity, int unique_id, int x, int y, int z)
{
    entity_array *a = find_array(entity, unique_id);
    if (!a) return -1;
    if (!inside(*a, x, y, z)) {
        OUTPUT_message_format("Reading (%ix%ix%i) outside of array which is (%ix%ix%i)!", x, y, z, a->size_x,
                              a->size_y, a->size_z);
        return -1;
    }
    return a->values[(size_t)z * a->plane_size + (size_t)y * a->size_x + x];
}

void ARRAY_write_value(int entity, int unique_id, int value, int x, int y, int z)
{
    entity_array *a = find_array(entity, unique_id);
    if (!a) return;
    if (!inside(*a, x, y, z)) {
        OUTPUT_message_format("Writing (%ix%ix%i) outside of array which is (%ix%ix%i)!", x, y, z, a->size_x,
                              a->size_y, a->size_z);
        return;
    }
    a->values[(size_t)z * a->plane_size + (size_t)y * a->size_x + x] = value;
}

void ARRAY_destroy_entitys_arrays(int entity)
{
    if (!SCRIPTING_valid_entity(entity)) return;
    std::vector<entity_array>().swap(ent_arrays[entity]);
}

const std::vector<entity_array> &ARRAY_get_entity_arrays(int entity)
{
    return SCRIPTING_valid_entity(entity) ? ent_arrays[entity] : no_arrays;
}

void ARRAY_fill_array_values(int entity, int array_number, const int32_t *values, int count)
{
    if (!SCRIPTING_valid_entity(entity) || array_number < 0 || array_number >= (int)ent_arrays[entity].size()) return;
    entity_array &a = ent_arrays[entity][(size_t)array_number];
    for (int i = 0; i < count && i < a.element_count; i++) a.values[(size_t)i] = values[i];
}

void ARRAY_output_entity_arrays_to_file(int entity, FILE *file)
{
    if (!SCRIPTING_valid_entity(entity) || ent_arrays[entity].empty()) return;
    const char prefix[] = "\t\t\t#ARRAY_DATA = ";
    constexpr size_t line_limit = 503;
    fprintf(file, "\t#ARRAY_COUNT = %i\n\n", (int)ent_arrays[entity].size());
    for (const entity_array &a : ent_arrays[entity]) {
        fprintf(file, "\t\t#ARRAY_START\n");
        fprintf(file, "\t\t\t#ARRAY_SIZE = %i * %i * %i\n", a.size_x, a.size_y, a.size_z);
        fprintf(file, "\t\t\t#ARRAY_UID = %i\n", a.unique_id);
        std::string line = prefix;
        bool just_written = false;
        for (int32_t value : a.values) {
            line += std::to_string(value);
            line += ',';
            just_written = false;
            if (line.size() >= line_limit) {
                line.pop_back();
                fprintf(file, "%s\n", line.c_str());
                line = prefix;
                just_written = true;
            }
        }
        if (!just_written) {
            if (line.back() == ',') line.pop_back();
            fprintf(file, "%s\n", line.c_str());
        }
        fprintf(file, "\t\t#END_OF_THIS_ARRAY\n");
    }
    fprintf(file, "\t#ARRAY_DATA_END\n");
}
