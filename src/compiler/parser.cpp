#include "compiler/parser.h"

bool PARSER_parse(const char *) { return true; }
