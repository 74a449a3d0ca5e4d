#pragma once
// A small line assembler so that tests state scripts as readable lines.
//
//   SCRIPT NAME          starts a script (the first script needs none)
//   label NAME:          a label line (a no-op line jumps land after)
//   NAME> OPCODE ...     marks this line; @NAME gives its line number
//   OPCODE arg arg ...   a line: OPCODE is an engine opcode name or #number
//
// Arguments: 42 constant; $120 variable 120; $3.120 variable 120 of the
// entity whose id is in variable 3; @NAME the line of a label or mark;
// op:N operation word; bd:N bounds word; _ empty value; prefixes n: (negate)
// and i: (invert). Two leading spaces make one level of indentation.
#include <map>
#include <string>
#include <vector>

#include "script_runtime/script_file.h"

struct assembled_scripts {
    std::vector<int32_t> first_lines;
    std::vector<script_source_line> lines;
    std::map<std::string, int> marks;
};

constexpr int32_t ASSEMBLER_CONSTANT_KIND = 7;

assembled_scripts assemble_scripts(const std::string &text);
// Assembles and installs as the loaded scripts; returns the marks.
std::map<std::string, int> install_scripts(const std::string &text);
