#pragma once
// The script compiler: language definition, word lists and scripts.

// Compiles the project's scripts; false when the compile failed.
bool PARSER_parse(const char *language_file);
