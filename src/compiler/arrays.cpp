#include "compiler/arrays.h"

void ARRAY_load_datatables() {}
