#include "compiler/arrays.h"

#include "storage/message_sink.h"

void ARRAY_load_datatables() {}

std::string ARRAY_get_array_as_text(int, int, int)
{
    OUTPUT_message("This entity has no arrays!");
    return "";
}
