/*
 * Turns readable script text into the engine's script lines for tests, following the line syntax
 * in script_assembler.h. assemble_scripts reads the text line by line, records where each script
 * starts, records marks by line index and builds one argument list per line, beginning with the
 * opcode. References to marks (@NAME) can point forward, so they are collected as
 * pending_reference entries and patched after the last line. install_scripts hands the result to
 * SCRIPTING_install_scripts and returns the marks.
 */
#include "support/script_assembler.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "script_runtime/opcodes.h"

namespace {
int opcode_number(const std::string &name)
{
    // "#12" selects opcode 12 directly; otherwise the name is looked up in the opcode table, and
    // an unknown name throws.
    if (!name.empty() && name[0] == '#') return std::atoi(name.c_str() + 1);
    for (int i = 0; i < SCRIPTING_OPCODE_COUNT; i++) {
        if (name == SCRIPTING_opcode_name(i)) return i;
    }
    throw std::runtime_error("unknown opcode " + name);
}

// Where an @NAME argument sits: the index of its line and of its argument within that line, kept
// until every mark is known.
struct pending_reference {
    size_t line, argument;
    std::string mark;
};
} // namespace

assembled_scripts assemble_scripts(const std::string &text)
{
    assembled_scripts out;
    std::vector<pending_reference> references;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        size_t indent = raw.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        std::istringstream words(raw.substr(indent));
        std::string word;
        words >> word;
        if (word == "SCRIPT") {
            // A script starts at the index the next line will get.
            out.first_lines.push_back((int32_t)out.lines.size());
            continue;
        }
        if (out.first_lines.empty()) out.first_lines.push_back(0);
        script_source_line line;
        // Two spaces make one level, and odd counts round down: three spaces give level 1.
        line.indentation = (int32_t)(indent / 2);
        if (word == "label") {
            std::string name;
            words >> name;
            if (!name.empty() && name.back() == ':') name.pop_back();
            // The mark holds the index of the label line itself; a repeated name overwrites the
            // earlier mark.
            out.marks[name] = (int)out.lines.size();
            line.arguments.push_back({ARG_KIND_COMMAND, 25, 0});
            out.lines.push_back(line);
            continue;
        }
        // "NAME>" marks the line and the next word is the opcode; a lone ">" is too short and is
        // read as an opcode name.
        if (word.size() > 1 && word.back() == '>') {
            out.marks[word.substr(0, word.size() - 1)] = (int)out.lines.size();
            words >> word;
        }
        line.arguments.push_back({ARG_KIND_COMMAND, opcode_number(word), 0});
        while (words >> word) {
            script_argument argument = {ASSEMBLER_CONSTANT_KIND, 0, 0};
            // Prefixes can be stacked, so "n:i:5" sets both flags before the value is read.
            for (;;) {
                if (word.rfind("n:", 0) == 0) argument.flags |= ARG_FLAG_NEGATE;
                else if (word.rfind("i:", 0) == 0) argument.flags |= ARG_FLAG_INVERT;
                else break;
                word = word.substr(2);
            }
            if (word == "_") {
                argument.kind = ARG_KIND_EMPTY;
            } else if (word[0] == '$') {
                size_t dot = word.find('.');
                if (dot == std::string::npos) {
                    argument.kind = ARG_KIND_VARIABLE;
                    argument.value = std::atoi(word.c_str() + 1);
                } else {
                    // "$3.120" gives kind 3 and value 120, flagged so the engine reads it through
                    // the entity whose id is in variable 3.
                    argument.kind = std::atoi(word.c_str() + 1);
                    argument.value = std::atoi(word.c_str() + dot + 1);
                    argument.flags |= ARG_FLAG_IDENTITY;
                }
            } else if (word[0] == '@') {
                // The line is not pushed yet, so out.lines.size() is its future index; the
                // argument itself is pushed below as a constant 0 and overwritten when the marks
                // are resolved.
                references.push_back({out.lines.size(), line.arguments.size(), word.substr(1)});
            } else if (word.rfind("op:", 0) == 0) {
                argument.kind = ARG_KIND_OPERATION;
                argument.value = std::atoi(word.c_str() + 3);
            } else if (word.rfind("bd:", 0) == 0) {
                argument.kind = ARG_KIND_BOUNDS;
                argument.value = std::atoi(word.c_str() + 3);
            } else {
                // Text that is not a number yields 0 instead of an error.
                argument.value = (int32_t)std::strtol(word.c_str(), nullptr, 10);
            }
            line.arguments.push_back(argument);
        }
        out.lines.push_back(line);
    }
    for (const pending_reference &reference : references) {
        auto found = out.marks.find(reference.mark);
        if (found == out.marks.end()) throw std::runtime_error("unknown mark " + reference.mark);
        out.lines[reference.line].arguments[reference.argument].value = found->second;
    }
    return out;
}

std::map<std::string, int> install_scripts(const std::string &text)
{
    assembled_scripts scripts = assemble_scripts(text);
    SCRIPTING_install_scripts(scripts.first_lines, scripts.lines);
    return scripts.marks;
}
