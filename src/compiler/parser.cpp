// The compiler's entry, its word lists, the messages, and the directives of
// the language definition file.
#include "compiler/parser.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "compiler/parser_internal.h"
#include "script_runtime/entities.h"
#include "storage/message_sink.h"
#include "storage/log.h"
#include "storage/project_files.h"
#include "storage/file_stuff.h"

// Loads a language definition file, runs its '#' directives to build named word lists and the
// Global Parameter List text, then compiles each script the SCRIPTS list names. Word lists can
// come from lines inside the file, from list files, from folder listings, or from the lines of
// each file a folder list names. The lists live in compiler_word_lists, and the role indices below
// point at the lists whose names match a role. PARSER_parse resets all shared state, loads the
// language, compiles the scripts, and writes compiled files only when no error was counted. Every
// error and warning passes through report, which counts, logs and shows it, and all of them end up
// in DIAGNOSIS.TXT.
std::vector<compiler_word_list> compiler_word_lists;
// Each index is -1 until a list with the matching role name is created;
// PARSER_check_for_special_list sets it through the roles table, and PARSER_reset_everything puts
// it back to -1.
int variable_list_index = -1, label_list_index = -1, number_list_index = -1, ignore_list_index = -1,
    script_list_index = -1, offset_list_index = -1, constant_list_index = -1, compare_list_index = -1,
    math_compare_list_index = -1, math_list_index = -1;
// Names the file that messages refer to; PARSER_where chooses between the language file wording
// and the script wording by reading_language_file.
std::string error_current_script = "LANGUAGE FILE";
bool reading_language_file = true;

namespace {
// A person sees this many messages in boxes; the rest are in DIAGNOSIS.TXT.
constexpr int MAX_SHOWN_MESSAGES = 20;

// Every error and warning in the order reported, with its "ERROR: " or "WARNING: " prefix;
// write_diagnosis writes them all and derives the warning count as messages minus error_count.
std::vector<std::string> messages;
int error_count = 0;
// Counts every report, including those past the limit, so the notice at exactly MAX_SHOWN_MESSAGES
// is shown once: the 21st message shows the notice instead of itself, and later ones show nothing.
int shown_messages = 0;

// The Global Parameter List files, built while the directives run and
// written only when the whole compile succeeds.
enum class gpl_state { none, started, ended };
// none until #START_GLOBAL_PARAMETER_LIST, started until #END_GLOBAL_PARAMETER_LIST, ended after
// it; commit_global_parameter_list writes nothing for none and fails for started.
gpl_state gpl_progress = gpl_state::none;
std::string gpl_text;
// The total of words across all added lists, written alone to gpl_list_size.txt; gpl_lists_written
// counts #ADD_TO_GLOBAL_PARAMETER_LIST lines whose list was found, including lists later refused
// for an unwritable word.
int number_of_outputted_word_list_entries = 0;
int gpl_lists_written = 0;

// Pairs a role name with the global index that records which list plays that role.
struct role {
    const char *name;
    int *index;
};
// A list created with exactly one of these names becomes that role's list; the comparison is
// case-sensitive, and PARSER_reset_everything walks this same table to clear the indices.
const role roles[] = {
    {"VARIABLE", &variable_list_index},     {"LABEL", &label_list_index},
    {"NUMBER", &number_list_index},         {"IGNORE", &ignore_list_index},
    {"SCRIPTS", &script_list_index},        {"OFFSET", &offset_list_index},
    {"CONSTANT", &constant_list_index},     {"COMPARE_OPERATION", &compare_list_index},
    {"MATH_COMPARATIVE", &math_compare_list_index}, {"MATH_OPERATION", &math_list_index},
};

// Formats a printf-style message into a string; an empty result or a formatting failure gives "".
std::string format_text(const char *format, va_list args)
{
    va_list copy;
    // The first vsnprintf call consumes a va_list, so the length is measured on a copy and args
    // stays usable for the real write.
    va_copy(copy, args);
    int size = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) return "";
    std::string text((size_t)size, '\0');
    // The buffer given is size + 1 bytes, so the terminating NUL lands on the slot std::string
    // keeps after its last character.
    vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void report(bool error, const std::string &text)
{
    // Only errors are counted; error_count decides whether load_language and PARSER_parse succeed,
    // so warnings never stop a compile.
    if (error) error_count++;
    std::string line = (error ? "ERROR: " : "WARNING: ") + text;
    messages.push_back(line);
    MAIN_add_to_log(line.c_str());
    if (shown_messages < MAX_SHOWN_MESSAGES) {
        // A shown error omits the "ERROR: " prefix while a shown warning keeps "WARNING: "; the
        // log and the message list always hold the prefixed line.
        OUTPUT_message(error ? text.c_str() : line.c_str());
    } else if (shown_messages == MAX_SHOWN_MESSAGES) {
        OUTPUT_message("More compiler messages follow; all of them are in 'DIAGNOSIS.TXT'.");
    }
    shown_messages++;
}

// ---------------------------------------------------------------- directives

std::string_view word_view(int line, size_t k)
{
    // A missing word gives an empty view, so directive handlers can read optional arguments by
    // position without checking the count first.
    const auto &words = parser_script[(size_t)line].words;
    return k < words.size() ? words[k].text : std::string_view();
}

std::string word_at(int line, size_t k) { return std::string(word_view(line, k)); }

size_t word_count(int line) { return parser_script[(size_t)line].words.size(); }

// The count includes the directive word itself, so the message names count - 1 arguments:
// need_words(line, 3) on a two-word line reports that the directive NEEDS 2 ARGUMENTS.
bool need_words(int line, size_t count)
{
    if (word_count(line) >= count) return true;
    PARSER_report_error("'%s' NEEDS %zu ARGUMENT%s%s", word_at(line, 0).c_str(), count - 1, count == 2 ? "" : "S",
                        PARSER_where(parser_script[(size_t)line].source_line).c_str());
    return false;
}

int source_line_of(int line) { return parser_script[(size_t)line].source_line; }

// names_a_file is set when the name also becomes a file or folder name of the project (#LIST_FILE,
// #LIST_DIR), and only then must it pass PARSER_is_safe_file_word.
bool valid_list_name(int line, const std::string &name, bool names_a_file)
{
    if (name.size() > PARSER_MAX_NAME) {
        PARSER_report_error("LIST NAME '%s' IS LONGER THAN %zu CHARACTERS%s", name.c_str(), PARSER_MAX_NAME,
                            PARSER_where(source_line_of(line)).c_str());
        return false;
    }
    if (names_a_file && !PARSER_is_safe_file_word(name)) {
        PARSER_report_error("LIST NAME '%s' CANNOT NAME A FILE OR FOLDER OF THE PROJECT%s", name.c_str(),
                            PARSER_where(source_line_of(line)).c_str());
        return false;
    }
    return true;
}

bool list_value_argument(int line, int32_t &value)
{
    // The list value is always the third word of a list directive, as in "#AUTONUMBER NAME 5".
    const std::string &text = word_at(line, 2);
    if (PARSER_number_value(text, value)) return true;
    PARSER_report_error("LIST VALUE '%s' IS NOT A NUMBER%s", text.c_str(), PARSER_where(source_line_of(line)).c_str());
    return false;
}

// The list a list directive adds to: the first list of that name, or a new
// one with the role its name stands for.
int list_for_directive(const std::string &name, int value)
{
    // An existing list is reused as it stands: its list_value and role stay unchanged, and the
    // value given here applies only to a newly created list.
    int index = PARSER_find_word_list_name(name.c_str());
    if (index >= 0) return index;
    index = PARSER_create_new_word_list();
    compiler_word_lists[(size_t)index].name = name;
    compiler_word_lists[(size_t)index].list_value = value;
    PARSER_check_for_special_list(name.c_str(), index);
    return index;
}

// Adds one word with the checks every list word needs; where names the source.
// False when the word was refused (it then takes no number).
bool add_list_word(int list, const std::string &word, int value, bool names_a_file, bool warn_twice,
                   const std::string &where)
{
    // Checks run in order: an empty word is refused silently, then length, file-name safety, and
    // the variable range; a refused word is never added.
    compiler_word_list &target = compiler_word_lists[(size_t)list];
    if (word.empty()) return false;
    if (word.size() > PARSER_MAX_NAME) {
        PARSER_report_error("WORD '%s' OF LIST '%s' IS LONGER THAN %zu CHARACTERS%s", word.c_str(),
                            target.name.c_str(), PARSER_MAX_NAME, where.c_str());
        return false;
    }
    if (names_a_file && !PARSER_is_safe_file_word(word)) {
        PARSER_report_error("WORD '%s' OF LIST '%s' CANNOT NAME A FILE OF THE PROJECT%s", word.c_str(),
                            target.name.c_str(), where.c_str());
        return false;
    }
    // A variable names a slot of the entity record; any other number would be dropped at run time.
    if (list == variable_list_index && (value < 0 || value >= ENTITY_VARIABLES)) {
        PARSER_report_error("VARIABLE '%s' HAS THE NUMBER %d; ENTITY VARIABLES ARE NUMBERED 0 TO %d%s", word.c_str(),
                            value, ENTITY_VARIABLES - 1, where.c_str());
        return false;
    }
    // A duplicate is still added after the warning; #LIST_LIST and #LIST_INDEX_LIST pass
    // warn_twice false because their words repeat across files by design.
    if (warn_twice && PARSER_find_word(list, word) >= 0) {
        PARSER_report_warning("WORD '%s' APPEARS TWICE IN LIST '%s'; ONLY THE FIRST CAN BE USED BY NAME%s",
                              word.c_str(), target.name.c_str(), where.c_str());
    }
    PARSER_add_to_word_list(list, word.c_str(), value);
    return true;
}

// A word list takes one word per line; more words are a mistake worth telling.
void warn_extra_words(size_t words, size_t expected, const std::string &taken, const std::string &where)
{
    // expected is 1 for a plain word line and 2 for a "number word" line; the extra words are left
    // out, never added as further entries.
    if (words <= expected) return;
    PARSER_report_warning("THE LINE HOLDS %zu WORDS; A WORD LIST LINE HOLDS %s, SO ONLY '%s' IS TAKEN%s", words,
                          expected == 1 ? "ONE WORD" : "A NUMBER AND ONE WORD", taken.c_str(), where.c_str());
}

// autonumber gives accepted words 0, 1, 2, ... in order; numbered takes the number written before
// each word; boolean gives every word 0.
enum class inline_kind { autonumber, numbered, boolean };

// Handles an inline list running up to its #END line and returns the index of the line after #END,
// so the block's lines are never scanned as directives.
int inline_list(int line, inline_kind kind)
{
    // #END is found before the arguments are checked, so a directive with bad arguments still
    // skips its whole block instead of reading its words as directives.
    int end = line + 1;
    while (end < (int)parser_script.size() && word_view(end, 0) != "#END") end++;
    if (end >= (int)parser_script.size()) {
        PARSER_report_error("'%s %s' HAS NO #END LINE%s", word_at(line, 0).c_str(), word_at(line, 1).c_str(),
                            PARSER_where(source_line_of(line)).c_str());
        // Without #END, end equals the number of lines, which ends scan_directives before any
        // #INTERPRET_DIR, so the load also reports the missing #INTERPRET_DIR line.
        return end;
    }
    int32_t value = 0;
    if (!need_words(line, 3) || !valid_list_name(line, word_at(line, 1), false) || !list_value_argument(line, value)) {
        return end + 1;
    }
    int list = list_for_directive(word_at(line, 1), value);
    int next = 0;
    for (int l = line + 1; l < end; l++) {
        std::string where = PARSER_where(source_line_of(l));
        if (kind == inline_kind::numbered) {
            int32_t number = 0;
            if (!PARSER_number_value(word_at(l, 0), number)) {
                PARSER_report_error("'%s' IS NOT A NUMBER IN A NUMBERED LIST%s", word_at(l, 0).c_str(), where.c_str());
                continue;
            }
            if (word_count(l) < 2) {
                PARSER_report_error("NUMBER %d HAS NO WORD AFTER IT%s", number, where.c_str());
                continue;
            }
            warn_extra_words(word_count(l), 2, word_at(l, 1), where);
            add_list_word(list, word_at(l, 1), number, false, true, where);
        } else {
            warn_extra_words(word_count(l), 1, word_at(l, 0), where);
            // Only accepted words advance next: lines A, an over-long word, then C give A=0 and
            // C=1.
            if (add_list_word(list, word_at(l, 0), kind == inline_kind::boolean ? 0 : next, false, true, where)) next++;
        }
    }
    return end + 1;
}

// Calls take(tokens, line number) for every line of a list file that counts.
template <typename Take> bool read_list_file(const std::string &file_name, bool split_commas, Take take)
{
    // missing_is_error is false, so a missing list file only warns and leaves the list as it was;
    // commas never separate words here.
    return PARSER_for_each_token_line(file_name, false, "FILE", PARSER_MAX_LIST_FILE_LINE, split_commas, take);
}

std::string file_where(const std::string &file_name, int line_number)
{
    char text[64];
    snprintf(text, sizeof text, "' AT LINE %d", line_number);
    return " IN FILE '" + file_name + text;
}

// Reads the words of "NAME.TXT" in the project; the list name must be a safe file word because it
// becomes the file name.
int list_file(int line, bool numbered)
{
    int32_t value = 0;
    const std::string &name = word_at(line, 1);
    if (!need_words(line, 3) || !valid_list_name(line, name, true) || !list_value_argument(line, value)) {
        return line + 1;
    }
    int list = list_for_directive(name, value);
    std::string file_name = name + ".TXT";
    int next = 0;
    // PARSER_for_each_token_line never calls back with an empty token vector, so tokens[0] always
    // exists.
    read_list_file(file_name, false, [&](const std::vector<std::string> &tokens, int line_number) {
        std::string where = file_where(file_name, line_number);
        if (!numbered) {
            warn_extra_words(tokens.size(), 1, tokens[0], where);
            // Words read from a file must also be safe file words (names_a_file true); numbering
            // counts only accepted words.
            if (add_list_word(list, tokens[0], next, true, true, where)) next++;
            return;
        }
        int32_t number = 0;
        if (!PARSER_number_value(tokens[0], number)) {
            PARSER_report_error("'%s' IS NOT A NUMBER%s", tokens[0].c_str(), where.c_str());
        } else if (tokens.size() < 2) {
            PARSER_report_error("NUMBER %d HAS NO WORD AFTER IT%s", number, where.c_str());
        } else {
            warn_extra_words(tokens.size(), 2, tokens[1], where);
            add_list_word(list, tokens[1], number, true, true, where);
        }
    });
    return line + 1;
}

// Lists the files of the project folder named by the list, with the extension given as the fourth
// word, and makes each file name up to its first '.' a word.
int list_dir(int line)
{
    int32_t value = 0;
    const std::string &name = word_at(line, 1);
    const std::string &extension = word_at(line, 3);
    if (!need_words(line, 4) || !valid_list_name(line, name, true) || !list_value_argument(line, value)) {
        return line + 1;
    }
    std::string where = PARSER_where(source_line_of(line));
    // The extension must fit in a list file name together with at least one character, and may
    // hold no path separator, so the folder search cannot leave the folder named.
    if (extension.size() + 1 > PARSER_MAX_LIST_FILE_NAME || extension.find_first_of("/\\") != std::string::npos) {
        PARSER_report_error("EXTENSION '%s' CANNOT BE SEARCHED FOR%s", extension.c_str(), where.c_str());
        return line + 1;
    }
    int list = list_for_directive(name, value);
    // Extension and has_extension are set even on a reused list; #LIST_LIST, #LIST_INDEX_LIST, the
    // Global Parameter List and compile_scripts read them back.
    compiler_word_lists[(size_t)list].has_extension = true;
    compiler_word_lists[(size_t)list].extension = extension;
    std::string folder = std::string(MAIN_get_project_name()) + "\\" + name;
    std::vector<std::string> names;
    for (const char *entry = FILE_open_dir(folder.c_str(), extension.c_str(), true); entry;
         entry = FILE_read_dir_entry(true)) {
        // The whole listing is gathered before any word is added, because add_list_word can report
        // messages while the directory walk is still open.
        names.push_back(entry);
    }
    int next = 0;
    // A fixed extension is a dot followed by something other than '*', such as ".TXT"; for "*" or
    // ".*" the extra-dot check below cannot work out where the extension starts.
    bool fixed_extension = extension.size() > 1 && extension[0] == '.' && extension != ".*";
    for (const std::string &file_name : names) {
        std::string word = file_name.substr(0, file_name.find('.'));
        std::string file_where = " IN FOLDER '" + folder + "'";
        // A file name that starts with '.' yields an empty word and is skipped without a message.
        if (word.empty()) continue;
        // The word is the name up to its first "."; a further "." before the
        // extension would make the word name a file that does not exist.
        size_t stem = file_name.size() >= extension.size() ? file_name.size() - extension.size() : 0;
        // stem is the name length without the extension: for "A.B.TXT" with ".TXT" it is 3 while
        // the word "A" has 1 character, so the name is flagged; "A.TXT" gives 1 and 1 and passes.
        if (fixed_extension && word.size() < stem) {
            // For the SCRIPTS list this is an error and the file is left out; any other list only
            // warns and still takes the shortened word.
            if (list == script_list_index) {
                PARSER_report_error("SCRIPT FILE '%s'%s CANNOT BE COMPILED: ITS NAME HOLDS A '.' BEFORE '%s' (A SCRIPT'S "
                                    "NAME IS THE FILE NAME UP TO ITS FIRST '.'); RENAME IT",
                                    file_name.c_str(), file_where.c_str(), extension.c_str());
                continue;
            }
            PARSER_report_warning("FILE '%s'%s HOLDS A '.' BEFORE '%s': ITS WORD IS '%s', WHICH NAMES THE FILE '%s%s'",
                                  file_name.c_str(), file_where.c_str(), extension.c_str(), word.c_str(),
                                  word.c_str(), extension.c_str());
        }
        if (word.find_first_of(" \t") != std::string::npos) {
            PARSER_report_error("FILE NAME '%s' HOLDS A SPACE AND CANNOT BE A WORD%s", file_name.c_str(),
                                file_where.c_str());
            continue;
        }
        if (add_list_word(list, word, next, true, true, file_where)) next++;
    }
    return line + 1;
}

// "#LIST_LIST" and "#LIST_INDEX_LIST": one file per word of a source list.
int list_of_lists(int line, bool index_list)
{
    // Needs four words: the new list's name, its value, and the source list whose files are read.
    int32_t value = 0;
    if (!need_words(line, 4) || !valid_list_name(line, word_at(line, 1), false) || !list_value_argument(line, value)) {
        return line + 1;
    }
    std::string where = PARSER_where(source_line_of(line));
    int source = PARSER_find_word_list_name(word_at(line, 3).c_str());
    if (source < 0) {
        PARSER_report_error("ERROR! WORD LIST '%s' NOT FOUND FOR INDEX/FILE LISTING!%s", word_at(line, 3).c_str(),
                            where.c_str());
        return line + 1;
    }
    // Only a list built by #LIST_DIR carries an extension, and without it the file names below
    // cannot be formed.
    if (!compiler_word_lists[(size_t)source].has_extension) {
        PARSER_report_error("WORD LIST '%s' NAMES NO FILES (IT HAS NO EXTENSION; BUILD IT WITH #LIST_DIR)%s",
                            word_at(line, 3).c_str(), where.c_str());
        return line + 1;
    }
    int list = list_for_directive(word_at(line, 1), value);
    // The source may be the list being built; take its words as they are now.
    std::vector<std::string> source_words = compiler_word_lists[(size_t)source].words;
    std::string source_name = compiler_word_lists[(size_t)source].name;
    std::string extension = compiler_word_lists[(size_t)source].extension;
    int next = 0;
    for (const std::string &word : source_words) {
        // The file is the source list's folder, a word, and the source list's extension, as in
        // "SCRIPTS\\STARTUP.TXT".
        std::string file_name = source_name + "\\" + word + extension;
        if (file_name.size() > PARSER_MAX_LIST_FILE_NAME || !PARSER_is_safe_file_word(word)) {
            PARSER_report_error("FILE NAME '%s' IS TOO LONG OR LEAVES THE PROJECT%s", file_name.c_str(), where.c_str());
            continue;
        }
        // For #LIST_INDEX_LIST numbering restarts in each file, so a label's value is its row
        // among that file's labels; for #LIST_LIST it runs on across all files.
        if (index_list) next = 0;
        std::vector<std::string> labels_of_file;
        read_list_file(file_name, false, [&](const std::vector<std::string> &tokens, int line_number) {
            std::string where = file_where(file_name, line_number);
            if (!index_list) {
                // #LIST_LIST takes the first token of every counted line from every file, in file
                // order.
                if (add_list_word(list, tokens[0], next, false, false, where)) next++;
                return;
            }
            // For #LIST_INDEX_LIST only lines starting with '.' are labels; tokens[0] is never
            // empty, so reading its first character is in range.
            if (tokens[0][0] != '.') return;
            std::string label = tokens[0].substr(1);
            if (label.empty()) {
                // The datatable skips it too, so the labels after it keep their rows.
                PARSER_report_warning("A LABEL WITHOUT A NAME ('.') IS IGNORED%s", where.c_str());
                return;
            }
            // Duplicates are checked only within one file; the same label in another file is
            // expected and gets that file's own row.
            if (std::find(labels_of_file.begin(), labels_of_file.end(), label) != labels_of_file.end()) {
                PARSER_report_warning("LABEL '%s' APPEARS TWICE IN '%s'; ONLY THE FIRST CAN BE USED BY NAME%s",
                                      label.c_str(), file_name.c_str(), where.c_str());
            }
            labels_of_file.push_back(label);
            // File A holding ".X" then ".Y" gives X=0 and Y=1; file B holding ".X" gives a second
            // X with value 0.
            if (add_list_word(list, label, next, false, false, where)) next++;
        });
    }
    return line + 1;
}

int alphabetise(int line)
{
    // Needs only the list name; a third word of exactly "SWAP_VALUES_YES" makes values move with
    // their words.
    if (!need_words(line, 2)) return line + 1;
    int list = PARSER_find_word_list_name(word_at(line, 1).c_str());
    if (list < 0) {
        PARSER_report_error("#ALPHABETISE: NO WORD LIST '%s'%s", word_at(line, 1).c_str(),
                            PARSER_where(source_line_of(line)).c_str());
        return line + 1;
    }
    bool swap_values = word_at(line, 2) == "SWAP_VALUES_YES";
    compiler_word_list &target = compiler_word_lists[(size_t)list];
    std::vector<size_t> order(target.words.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    // Byte order, equal words keeping their order, as repeated adjacent swaps would.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return target.words[a].compare(target.words[b]) < 0; });
    std::vector<std::string> words;
    std::vector<int> values;
    for (size_t i = 0; i < order.size(); i++) {
        words.push_back(target.words[order[i]]);
        // Without SWAP_VALUES_YES values stay with their positions: B=0, A=1 becomes A=0, B=1,
        // whereas with it the result is A=1, B=0.
        values.push_back(swap_values ? target.values[order[i]] : target.values[i]);
    }
    target.words = words;
    target.values = values;
    // The word index is stale after reordering; clearing positions_valid makes the next
    // PARSER_find_word rebuild it.
    target.positions_valid = false;
    return line + 1;
}

int create_empty_list(int line)
{
    int32_t value = 0;
    if (!need_words(line, 3) || !valid_list_name(line, word_at(line, 1), false) || !list_value_argument(line, value)) {
        return line + 1;
    }
    // Unlike list_for_directive this never reuses a list of the same name, and a role name moves
    // the role to the newest list.
    int index = PARSER_create_new_word_list();
    compiler_word_lists[(size_t)index].name = word_at(line, 1);
    compiler_word_lists[(size_t)index].list_value = value;
    PARSER_check_for_special_list(word_at(line, 1).c_str(), index);
    return line + 1;
}

// ------------------------------------------------ the Global Parameter List

int start_global_parameter_list(int line)
{
    // Starting again discards any text and counts of an earlier block, so only the last block is
    // committed.
    gpl_progress = gpl_state::started;
    gpl_text.clear();
    number_of_outputted_word_list_entries = 0;
    gpl_lists_written = 0;
    (void)line;
    return line + 1;
}

// Each word is written as one "WORD = VALUE" line, so a word holding '=', a blank or a control
// character could not be told apart from the separator; empty and over-long words are refused too.
bool gpl_word_is_writable(const std::string &word)
{
    if (word.empty() || word.size() > PARSER_MAX_NAME) return false;
    for (char c : word) {
        if (c == '=' || c == ' ' || c == '\t' || (unsigned char)c < 32) return false;
    }
    return true;
}

int add_to_global_parameter_list(int line)
{
    if (!need_words(line, 2)) return line + 1;
    std::string where = PARSER_where(source_line_of(line));
    if (gpl_progress != gpl_state::started) {
        PARSER_report_error("#ADD_TO_GLOBAL_PARAMETER_LIST COMES OUTSIDE #START_GLOBAL_PARAMETER_LIST AND "
                            "#END_GLOBAL_PARAMETER_LIST%s",
                            where.c_str());
        return line + 1;
    }
    int list = PARSER_find_word_list_name(word_at(line, 1).c_str());
    if (list < 0) {
        PARSER_report_error("Could not append to Global Parameter List! (NO WORD LIST '%s')%s",
                            word_at(line, 1).c_str(), where.c_str());
        return line + 1;
    }
    const compiler_word_list &source = compiler_word_lists[(size_t)list];
    // The count rises before the other checks, so a list refused below for an unwritable word
    // still uses up one of the PARSER_MAX_GPL_LISTS places.
    if (++gpl_lists_written > PARSER_MAX_GPL_LISTS) {
        PARSER_report_error("THE GLOBAL PARAMETER LIST HOLDS AT MOST %d LISTS; '%s' IS ONE TOO MANY%s",
                            PARSER_MAX_GPL_LISTS, source.name.c_str(), where.c_str());
        return line + 1;
    }
    if (source.has_extension && !gpl_word_is_writable(source.extension)) {
        PARSER_report_error("THE EXTENSION '%s' OF LIST '%s' CANNOT BE WRITTEN TO THE GLOBAL PARAMETER LIST%s",
                            source.extension.c_str(), source.name.c_str(), where.c_str());
        return line + 1;
    }
    // Every word is checked before any text is appended, so a refused list adds nothing to
    // gpl_text.
    for (const std::string &word : source.words) {
        if (!gpl_word_is_writable(word)) {
            PARSER_report_error("WORD '%s' OF LIST '%s' CANNOT BE WRITTEN TO THE GLOBAL PARAMETER LIST%s",
                                word.c_str(), source.name.c_str(), where.c_str());
            return line + 1;
        }
    }
    char number[32];
    // A block is a name line, an extension line only when the list has one, a size line, one "WORD
    // = VALUE" line per word, then a blank line.
    gpl_text += "#PARAMETER LIST NAME = " + source.name + "\n";
    if (source.has_extension) gpl_text += "#PARAMETER LIST EXTENSION = " + source.extension + "\n";
    snprintf(number, sizeof number, "%d", (int)source.words.size());
    gpl_text += std::string("#PARAMETER LIST SIZE = ") + number + "\n";
    for (size_t i = 0; i < source.words.size(); i++) {
        snprintf(number, sizeof number, "%d", source.values[i]);
        gpl_text += source.words[i] + " = " + number + "\n";
    }
    gpl_text += "\n";
    number_of_outputted_word_list_entries += (int)source.words.size();
    return line + 1;
}

int end_global_parameter_list(int line)
{
    if (gpl_progress != gpl_state::started) {
        PARSER_report_error("#END_GLOBAL_PARAMETER_LIST WITHOUT #START_GLOBAL_PARAMETER_LIST%s",
                            PARSER_where(source_line_of(line)).c_str());
        return line + 1;
    }
    // The closing marker is added only here; commit_global_parameter_list refuses a list that was
    // started but never ended.
    gpl_text += "#END_OF_PARAMETER_LIST\n";
    gpl_progress = gpl_state::ended;
    return line + 1;
}

// An empty name means the project file name could not be formed, and that is reported with the
// failure text alone.
bool write_replacing(const std::string &name, const std::string &text, const char *failure)
{
    if (name.empty()) {
        PARSER_report_error("%s", failure);
        return false;
    }
    FILE *file = FILE_open_for_replace(name.c_str(), "wb");
    bool ok = file && fwrite(text.data(), 1, text.size(), file) == text.size();
    // FILE_commit_replace is called even when opening failed, with ok false, and its result alone
    // decides success.
    if (!FILE_commit_replace(file, name.c_str(), ok)) {
        PARSER_report_error("%s ('%s')", failure, name.c_str());
        return false;
    }
    return true;
}

bool commit_global_parameter_list()
{
    // No #START_GLOBAL_PARAMETER_LIST means nothing to write, which counts as success.
    if (gpl_progress == gpl_state::none) return true;
    if (gpl_progress == gpl_state::started) {
        PARSER_report_error("Could not append an end to Global Parameter List. (THE LANGUAGE FILE HAS NO "
                            "#END_GLOBAL_PARAMETER_LIST)");
        return false;
    }
    char size[32];
    // The size file holds the total entry count and a newline, e.g. "42\n" after lists of 40 and 2
    // words.
    snprintf(size, sizeof size, "%i\n", number_of_outputted_word_list_entries);
    // The list file is written first; if it fails the size file is not attempted.
    return write_replacing(MAIN_get_project_filename("global_parameter_list.txt", false), gpl_text,
                           "Could not append to Global Parameter List!") &&
           write_replacing(MAIN_get_project_filename("gpl_list_size.txt", false), size,
                           "Could not output GPL list size.");
}

// ------------------------------------------------------------- the scan

bool debug_output_directive(int line)
{
    const std::string &name = word_at(line, 0);
    if (name == "#OUTPUT_COMMAND_SYNTAX_LIST") {
        if (need_words(line, 2)) PARSER_output_command_syntax_list(line);
    } else if (name == "#START_C_DEFINE_FILE") {
        // Removes both generated header files so the #OUTPUT_ENUMS and #OUTPUT_CASES directives
        // that follow start from nothing.
        FILE_remove(MAIN_get_project_filename("scripting_enums.h", true).c_str());
        FILE_remove(MAIN_get_project_filename("scripting_cases.h", true).c_str());
    } else if (name == "#OUTPUT_ENUMS") {
        if (need_words(line, 3)) PARSER_output_enums(line, 10);
    } else if (name == "#OUTPUT_CASES") {
        if (need_words(line, 3)) PARSER_output_cases(line);
    } else {
        return false;
    }
    return true;
}

// Runs the directives of the language definition file; false when
// "#INTERPRET_DIR" never came.
bool scan_directives()
{
    int line = 0;
    int count = (int)parser_script.size();
    while (line < count) {
        std::string_view first = word_view(line, 0);
        // Lines that do not start with '#' are passed over, so text between directives is ignored.
        if (first.empty() || first[0] != '#') {
            line++;
            continue;
        }
        const std::string name(first);
        // Scanning stops at #INTERPRET_DIR; nothing after it is run as a directive.
        if (name == "#INTERPRET_DIR") return true;
        // Every handler returns the index of the next line to scan, which lets inline lists jump
        // past their #END.
        if (name == "#AUTONUMBER") line = inline_list(line, inline_kind::autonumber);
        else if (name == "#NUMBERED") line = inline_list(line, inline_kind::numbered);
        else if (name == "#BOOLEAN_AUTONUMBERED") line = inline_list(line, inline_kind::boolean);
        else if (name == "#LIST_FILE") line = list_file(line, false);
        else if (name == "#LIST_NUMBERED_FILE") line = list_file(line, true);
        else if (name == "#LIST_DIR") line = list_dir(line);
        else if (name == "#LIST_LIST") line = list_of_lists(line, false);
        else if (name == "#LIST_INDEX_LIST") line = list_of_lists(line, true);
        else if (name == "#START_GLOBAL_PARAMETER_LIST") line = start_global_parameter_list(line);
        else if (name == "#ADD_TO_GLOBAL_PARAMETER_LIST") line = add_to_global_parameter_list(line);
        else if (name == "#END_GLOBAL_PARAMETER_LIST") line = end_global_parameter_list(line);
        else if (name == "#ALPHABETISE") line = alphabetise(line);
        else if (name == "#COMMAND_SYNTAX_LIST") line = PARSER_create_command_syntax_list(line) + 1;
        else if (name == "#CREATE_EMTPY_LIST") line = create_empty_list(line);
        else if (name == "#COMMAND_SYNTAX_PARAMETER_LIST") {
            PARSER_add_syntax_parameter_list(line);
            line++;
        } else if (name == "#INTERPRET_DATATABLES") {
            if (need_words(line, 2)) PARSER_parse_datatables(line);
            line++;
        } else if (name == "#OUTPUT_COMMAND_SYNTAX_LIST" || name == "#START_C_DEFINE_FILE" ||
                   name == "#OUTPUT_ENUMS" || name == "#OUTPUT_CASES") {
            if (output_debug_information) debug_output_directive(line);
            line++;
        } else {
            // An unknown directive is only logged, not reported, so it neither counts as an error
            // nor appears in DIAGNOSIS.TXT.
            MAIN_add_to_log_format("Language file: '%s' at line %d is no directive; skipped.", name.c_str(),
                                   source_line_of(line));
            line++;
        }
    }
    return false;
}

bool load_language(const char *language_file)
{
    // Set before opening so the open error and every directive message name this file; a null name
    // is reported as an empty name.
    error_current_script = language_file ? language_file : "";
    reading_language_file = true;
    FILE *file = language_file ? FILE_open_native(language_file, "rb") : nullptr;
    if (!file) {
        PARSER_report_error("CANNOT OPEN THE LANGUAGE DEFINITION FILE '%s'", error_current_script.c_str());
        return false;
    }
    std::string text;
    bool read = PARSER_read_whole_file(file, language_file, text);
    fclose(file);
    // PARSER_read_whole_file has already reported why reading failed.
    if (!read) return false;
    // Fills parser_script with the language file's lines, which the directive handlers read by
    // index.
    PARSER_read_script_text(text, false, false);
    if (!scan_directives()) {
        PARSER_report_error("THE LANGUAGE DEFINITION FILE '%s' HAS NO #INTERPRET_DIR LINE", language_file);
        return false;
    }
    // Errors from any directive make the load fail even though #INTERPRET_DIR was reached;
    // warnings do not.
    return error_count == 0;
}

// Compiles each script of the SCRIPTS list in list order; each script is processed and then
// appended to the full compiled script.
void compile_scripts()
{
    if (script_list_index < 0) {
        PARSER_report_error("THE LANGUAGE DEFINITION HAS NO SCRIPTS LIST");
        return;
    }
    const compiler_word_list &scripts = compiler_word_lists[(size_t)script_list_index];
    for (size_t s = 0; s < scripts.words.size(); s++) {
        // Scripts are spawned by their word's value, which indexes the compiled scripts.
        if (scripts.values[s] != (int)s) {
            PARSER_report_error("SCRIPT '%s' HAS THE VALUE %d BUT IS SCRIPT NUMBER %zu; THE SCRIPTS LIST MUST BE "
                                "NUMBERED 0, 1, 2, ... IN ITS ORDER",
                                scripts.words[s].c_str(), scripts.values[s], s);
            return;
        }
    }
    if (scripts.words.empty()) {
        PARSER_report_error("THE SCRIPTS LIST IS EMPTY: THERE IS NOTHING TO COMPILE");
        return;
    }
    if (PARSER_find_word(script_list_index, "STARTUP") < 0) {
        // Only a warning: the compile goes on without a STARTUP script.
        PARSER_report_warning("THERE IS NO SCRIPT NAMED 'STARTUP'; A GAME STARTS BY RUNNING IT");
    }
    // A SCRIPTS list built inline or from a list file has no extension, and script files are then
    // read as ".TXT".
    std::string extension = scripts.has_extension ? scripts.extension : ".TXT";
    for (size_t s = 0; s < scripts.words.size(); s++) {
        const std::string name = compiler_word_lists[(size_t)script_list_index].words[s];
        error_current_script = compiler_word_lists[(size_t)script_list_index].name + "\\" + name + extension;
        reading_language_file = false;
        // Labels, aliases and lines are per script, so they are cleared before each one to keep
        // names from the previous script out.
        if (label_list_index >= 0) PARSER_clear_word_list(label_list_index);
        aliases_from.clear();
        aliases_to.clear();
        parser_script.clear();
        if (!PARSER_is_safe_file_word(name)) {
            PARSER_report_error("SCRIPT NAME '%s' CANNOT NAME A FILE OF THE PROJECT", name.c_str());
        } else if (!PARSER_read_script(error_current_script.c_str(), true, true)) {
            PARSER_report_error("ERROR! SCRIPT '%s' NOT FOUND FOR LOADING! YOU FLIPPIN' MUPPET!",
                                error_current_script.c_str());
        } else if (parser_script.empty()) {
            PARSER_report_error("SCRIPT '%s' HAS NO LINES; EVERY SCRIPT NEEDS AT LEAST ONE", error_current_script.c_str());
        }
        // These calls run even when reading failed; the error already counted keeps PARSER_parse
        // from writing any compiled file.
        PARSER_process_script();
        PARSER_output_processed_script_back_as_text((int)s);
        PARSER_record_script_state_labels(name);
        PARSER_append_temp_script_to_real_script();
    }
}

// Writes every message and a summary line to DIAGNOSIS.TXT, whether or not the compile succeeded.
void write_diagnosis(bool compiled)
{
    std::string text;
    for (const std::string &message : messages) text += message + "\n";
    char summary[160];
    // Warnings are derived as all messages minus errors: 5 messages with 2 errors gives 3
    // warnings.
    snprintf(summary, sizeof summary, "%d scripts, %zu lines, %d errors, %zu warnings: %s\n",
             (int)script_index_table.size(), full_tokenised_script.size(), error_count,
             messages.size() - (size_t)error_count,
             compiled ? "the compiled files were written" : "the previous compiled files were kept");
    text += summary;
    std::string name = MAIN_get_project_filename("DIAGNOSIS.TXT", true);
    // An empty name or a failed write is dropped silently, since nothing is left to report the
    // message to.
    if (name.empty()) return;
    FILE *file = FILE_open_for_replace(name.c_str(), "wb");
    bool ok = file && fwrite(text.data(), 1, text.size(), file) == text.size();
    FILE_commit_replace(file, name.c_str(), ok);
}
} // namespace

// ------------------------------------------------------------------ messages

void PARSER_report_error(const char *format, ...)
{
    // Both report functions take printf-style arguments and format them before report adds the
    // prefix.
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    report(true, text);
}

void PARSER_report_warning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    report(false, text);
}

std::string PARSER_where(int source_line)
{
    std::string text = (reading_language_file ? " IN LANGUAGE FILE '" : " IN SCRIPT '") + error_current_script + "'";
    if (source_line > 0) text += " AT LINE " + std::to_string(source_line);
    return text;
}

int PARSER_error_count() { return error_count; }

const std::vector<std::string> &PARSER_messages() { return messages; }

// Clears every piece of compiler state so that each entry point starts a compile from nothing.
void PARSER_reset_everything()
{
    compiler_word_lists.clear();
    // Role indices are reset through the roles table, so each role added there is cleared with the
    // rest.
    for (const role &r : roles) *r.index = -1;
    command_syntax_archetype_list.clear();
    // Archetypes are re-indexed right after their list is emptied, so the archetype index matches
    // the empty list.
    PARSER_index_archetypes();
    syntax_parameter_list.clear();
    parser_script.clear();
    aliases_from.clear();
    aliases_to.clear();
    temp_tokenised_script.clear();
    error_current_script = "LANGUAGE FILE";
    reading_language_file = true;
    messages.clear();
    error_count = 0;
    shown_messages = 0;
    gpl_progress = gpl_state::none;
    gpl_text.clear();
    number_of_outputted_word_list_entries = 0;
    gpl_lists_written = 0;
    PARSER_reset_outputs();
    PARSER_reset_datatables();
}

// Reads a project file line by line and calls take with the upper-cased tokens of each line that
// counts; it returns false only when the file is missing or unreadable, not when single lines
// fail.
bool PARSER_for_each_token_line(const std::string &file_name, bool missing_is_error, const char *kind,
                                size_t max_line, bool split_commas,
                                const std::function<void(std::vector<std::string> &, int)> &take)
{
    FILE *file = FILE_open_project_read_case_fallback(file_name.c_str());
    if (!file) {
        if (missing_is_error) PARSER_report_error("ERROR! FILE '%s' NOT FOUND FOR LISTING!", file_name.c_str());
        else PARSER_report_warning("ERROR! FILE '%s' NOT FOUND FOR LISTING!", file_name.c_str());
        return false;
    }
    std::string text;
    bool read = PARSER_read_whole_file(file, file_name.c_str(), text);
    fclose(file);
    if (!read) return false;
    size_t start = 0;
    int line_number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Every physical line is counted, skipped ones included, so messages point at the file's
        // real line.
        line_number++;
        // A trailing carriage return is dropped, so files with CRLF endings read like files with
        // LF endings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > max_line) {
            PARSER_report_error("LINE %d OF %s '%s' IS LONGER THAN %zu CHARACTERS", line_number, kind,
                                file_name.c_str(), max_line);
            continue;
        }
        // A line is skipped as a comment when its first or second character is '/', so "//NOTE",
        // "/X" and "A/B" are all skipped.
        if (line.empty() || line[0] == '/' || (line.size() > 1 && line[1] == '/')) continue;
        size_t control = 0;
        // Stops at the first byte below 32 other than tab or carriage return, or at byte 127; a
        // line holding one is reported with its column and skipped.
        while (control < line.size() && !((unsigned char)line[control] < 32 && line[control] != '\t' &&
                                          line[control] != '\r') && (unsigned char)line[control] != 127) {
            control++;
        }
        if (control < line.size()) {
            PARSER_report_error("LINE %d OF %s '%s' HOLDS THE CONTROL CHARACTER \\X%02X AT COLUMN %zu; THE LINE IS "
                                "SKIPPED",
                                line_number, kind, file_name.c_str(), (unsigned char)line[control], control + 1);
            continue;
        }
        std::vector<std::string> tokens;
        std::string token;
        for (char c : line) {
            // Blanks, tabs and carriage returns always split tokens, and commas split them only
            // when split_commas is set; runs of separators yield no empty tokens.
            bool separator = c == ' ' || c == '\t' || c == '\r' || (split_commas && c == ',');
            if (separator) {
                if (!token.empty()) tokens.push_back(token);
                token.clear();
            } else {
                // Only ASCII a-z are upper-cased, so word lookups match regardless of the case
                // written; other bytes stay as they are.
                token += (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
            }
        }
        if (!token.empty()) tokens.push_back(token);
        if (tokens.empty()) continue;
        take(tokens, line_number);
    }
    return true;
}

// Reads from the file's current position to its end into text, refusing anything beyond
// PARSER_MAX_FILE_SIZE bytes.
bool PARSER_read_whole_file(FILE *file, const char *name, std::string &text)
{
    text.clear();
    // Sized once when the file can tell its size (the size is only a hint: the read below is bounded).
    long at = ftell(file);
    // When the file cannot report its size, the reserve is skipped and the chunked read below
    // still works.
    if (at >= 0 && fseek(file, 0, SEEK_END) == 0) {
        long end = ftell(file);
        // A failure to return to the starting position is an error, since reading from elsewhere
        // would give the wrong text.
        if (fseek(file, at, SEEK_SET) != 0) {
            PARSER_report_error("FILE '%s' CANNOT BE READ", name);
            return false;
        }
        if (end > at && (size_t)(end - at) <= PARSER_MAX_FILE_SIZE) text.reserve((size_t)(end - at));
    }
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        // The limit is checked on every chunk, so an over-long file is refused after at most one
        // chunk past the limit, and text is left empty.
        if (text.size() + got > PARSER_MAX_FILE_SIZE) {
            PARSER_report_error("FILE '%s' IS LARGER THAN %zu BYTES", name, PARSER_MAX_FILE_SIZE);
            text.clear();
            return false;
        }
        text.append(buffer, got);
    }
    return true;
}

// ---------------------------------------------------------------- word lists

int PARSER_create_new_word_list()
{
    // Appending can move every list, so a reference to a compiler_word_list held across this call
    // must not be used afterwards; the new list is empty and unnamed until the caller sets its
    // name.
    compiler_word_lists.emplace_back();
    return (int)compiler_word_lists.size() - 1;
}

void PARSER_add_to_word_list(int list, const char *word, int value)
{
    // A bad list index or a null word is ignored without a message.
    if (list < 0 || list >= (int)compiler_word_lists.size() || !word) return;
    compiler_word_list &target = compiler_word_lists[(size_t)list];
    target.words.push_back(word);
    target.values.push_back(value);
    // The index is updated in step only while it is valid; otherwise PARSER_find_word rebuilds it
    // in full on the next lookup.
    if (target.positions_valid) target.positions.emplace(word, (int)target.words.size() - 1);
}

void PARSER_clear_word_list(int list)
{
    if (list < 0 || list >= (int)compiler_word_lists.size()) return;
    compiler_word_list &target = compiler_word_lists[(size_t)list];
    target.words.clear();
    target.values.clear();
    target.positions.clear();
    // An empty list matches an empty index, so the index can be marked valid right away.
    target.positions_valid = true;
}

int PARSER_find_word_list_name(const char *name)
{
    if (!name) return -1;
    // Lists are named right after they are made and never renamed: the
    // index of names is rebuilt whenever the number of lists has changed.
    static PARSER_word_positions first_of_name;
    // Starts at the largest size_t, so the first call always builds the index.
    static size_t indexed_lists = (size_t)-1;
    if (indexed_lists != compiler_word_lists.size()) {
        first_of_name.clear();
        for (size_t i = 0; i < compiler_word_lists.size(); i++) first_of_name.emplace(compiler_word_lists[i].name, (int)i);
        indexed_lists = compiler_word_lists.size();
    }
    auto found = first_of_name.find(std::string_view(name));
    if (found != first_of_name.end() && compiler_word_lists[(size_t)found->second].name == name) return found->second;
    {
        // Not in the index (or named after it was made): look the slow way.
        for (size_t i = 0; i < compiler_word_lists.size(); i++) {
            if (compiler_word_lists[i].name == name) return (int)i;
        }
        return -1;
    }
}


int PARSER_find_word(int list, std::string_view word)
{
    const compiler_word_list *target = PARSER_list(list);
    if (!target) return -1;
    // The word index is built lazily on the first lookup after it was marked stale, e.g. after
    // #ALPHABETISE; a list PARSER_list does not give yields -1.
    if (!target->positions_valid) {
        target->positions.clear();
        for (size_t i = 0; i < target->words.size(); i++) target->positions.emplace(target->words[i], (int)i);
        target->positions_valid = true;
    }
    auto found = target->positions.find(word);
    return found == target->positions.end() ? -1 : found->second;
}

int PARSER_is_word_in_list(int list, const char *word, bool partial)
{
    const compiler_word_list *target = PARSER_list(list);
    if (!target || !word) return -1;
    // Without partial this is an exact match through the word index.
    if (!partial) return PARSER_find_word(list, word);
    size_t length = strlen(word);
    for (size_t i = 0; i < target->words.size(); i++) {
        // Only the shorter length is compared, so either word being a prefix of the other matches:
        // "ST" and "STARTUPX" both match "STARTUP", an empty word matches the first word, and the
        // first match in list order wins.
        size_t shorter = std::min(length, target->words[i].size());
        if (target->words[i].compare(0, shorter, word, shorter) == 0) return (int)i;
    }
    return -1;
}

void PARSER_check_for_special_list(const char *name, int index)
{
    if (!name) return;
    for (const role &r : roles) {
        // Every role is checked, and a later list with the same name takes the role over.
        if (strcmp(name, r.name) == 0) *r.index = index;
    }
}

bool PARSER_is_safe_file_word(const std::string &word)
{
    // c_str() would stop at an embedded NUL, letting FILE_is_plain_file_name judge only the part
    // before it, so such words are refused first.
    return word.find('\0') == std::string::npos && FILE_is_plain_file_name(word.c_str());
}

// --------------------------------------------------------------------- entry

bool PARSER_load_language_definition(const char *language_file)
{
    PARSER_reset_everything();
    return load_language(language_file);
}

// Runs the whole compile and returns true only when every compiled file was written without any
// error being counted.
bool PARSER_parse(const char *language_file)
{
    PARSER_reset_everything();
    bool compiled = false;
    bool loaded = load_language(language_file);
    if (loaded) compile_scripts();
    // Called even when the language failed to load.
    PARSER_finish_listing();
    if (loaded) {
        if (error_count == 0) {
            // The saves are chained, so the first failure stops the later ones, while files saved
            // before it stay written.
            compiled = PARSER_save_full_script() && PARSER_commit_script_state_map() &&
                       commit_global_parameter_list() && PARSER_save_datatables();
        }
    }
    if (!compiled) {
        // A failed save may not have reported an error itself; this keeps DIAGNOSIS.TXT from
        // showing zero errors for a failed compile.
        if (error_count == 0) PARSER_report_error("THE COMPILE FAILED");
        MAIN_add_to_log_format("Compile failed with %d errors; the previous compiled files are kept.", error_count);
    }
    // Written after the outcome is known, so the summary line states whether the compiled files
    // were written.
    write_diagnosis(compiled);
    // The text of the last script is no longer needed.
    parser_script.clear();
    temp_tokenised_script.clear();
    return compiled;
}
