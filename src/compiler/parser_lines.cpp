// Reading script text (comments, labels, "#DEFINE" aliases), the command
// archetypes of the language definition, matching lines against them,
// encoding words as arguments, and turning block marks into depths and jumps.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "compiler/parser.h"
#include "compiler/parser_internal.h"
#include "storage/file_stuff.h"
#include "storage/project_files.h"

namespace {
// Made before (so destroyed after) the tables whose lines they hold. They
// start small (most scripts are) and take their large blocks from the
// large-page memory when a script is long.
std::pmr::monotonic_buffer_resource text_arena(64u << 10, LARGE_MEMORY_resource());
std::pmr::monotonic_buffer_resource line_arena(64u << 10, LARGE_MEMORY_resource());
} // namespace

std::vector<command_syntax_archetype> command_syntax_archetype_list;
std::vector<syntax_parameter> syntax_parameter_list;
std::pmr::vector<script_text_line> parser_script(LARGE_MEMORY_resource());
alias_name_list aliases_from;
std::vector<std::string> aliases_to;
std::pmr::vector<temp_tokenised_line> temp_tokenised_script(LARGE_MEMORY_resource());

std::pmr::memory_resource *PARSER_text_arena() { return &text_arena; }
std::pmr::memory_resource *PARSER_line_arena() { return &line_arena; }

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes that no word may hold: control characters other than the blanks.
bool is_control_byte(char c)
{
    unsigned char u = (unsigned char)c;
    return (u < 32 && c != '\t' && c != '\r' && c != '\n') || u == 127;
}

// Position of c in a short word, or npos (a plain loop: the words are short).
size_t find_char(std::string_view word, char c)
{
    for (size_t i = 0; i < word.size(); i++) {
        if (word[i] == c) return i;
    }
    return std::string_view::npos;
}

bool holds(std::string_view word, char c) { return find_char(word, c) != std::string_view::npos; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

std::string trimmed(const std::string &text)
{
    size_t first = 0, last = text.size();
    while (first < last && is_blank(text[first])) first++;
    while (last > first && is_blank(text[last - 1])) last--;
    return text.substr(first, last - first);
}

std::vector<std::string> split_words(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (is_blank(c)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// ----------------------------------------------------------------- aliases

// One part of a word (before or after its "."): a leading "-" (with more
// after it) or "!" stays, the rest is replaced by its latest definition.
void append_alias_part(std::string_view part, int &alias, std::string &out)
{
    alias = -1;
    std::string_view rest = part;
    if ((part.size() > 1 && part[0] == '-') || (!part.empty() && part[0] == '!')) rest.remove_prefix(1);
    alias = aliases_from.find_latest(rest);
    if (alias < 0) {
        out.append(part);
        return;
    }
    out.append(part.substr(0, part.size() - rest.size()));
    out.append(aliases_to[(size_t)alias]);
}

void find_alias(std::string_view word, script_word &result)
{
    result.text.clear();
    result.first_alias = result.second_alias = -1;
    if (aliases_from.empty()) {
        result.text.assign(word);
        return;
    }
    size_t dot = find_char(word, '.');
    if (dot == std::string_view::npos) {
        append_alias_part(word, result.first_alias, result.text);
    } else {
        append_alias_part(word.substr(0, dot), result.first_alias, result.text);
        result.text += '.';
        append_alias_part(word.substr(dot + 1), result.second_alias, result.text);
    }
}

void compiler_directive(const std::vector<std::string> &words, const std::string &line, int line_number)
{
    std::string where = PARSER_where(line_number);
    if (words[0] != "#DEFINE") {
        PARSER_report_warning("'%s' IS NOT A DIRECTIVE SCRIPTS KNOW (ONLY #DEFINE); THE LINE IS IGNORED%s",
                              words[0].c_str(), where.c_str());
        return;
    }
    if (words.size() < 2) {
        PARSER_report_error("#DEFINE MISSING 2 ARGUMENTS IN SCRIPT '%s' AT LINE %d", error_current_script.c_str(),
                            line_number);
        return;
    }
    if (words.size() < 3) {
        PARSER_report_error("#DEFINE MISSING 1 ARGUMENT AFTER '%s' IN SCRIPT '%s' AT LINE %d", line.c_str(),
                            error_current_script.c_str(), line_number);
        return;
    }
    if (words.size() > 3) {
        PARSER_report_warning("#DEFINE TAKES TWO WORDS; '%s' AND WHAT FOLLOWS ARE IGNORED%s", words[3].c_str(),
                              where.c_str());
    }
    const std::string &from = words[1];
    const std::string &to = words[2];
    if (from.size() > PARSER_MAX_NAME || to.size() > PARSER_MAX_NAME) {
        PARSER_report_error("#DEFINE WORDS HOLD AT MOST %zu CHARACTERS%s", PARSER_MAX_NAME, where.c_str());
        return;
    }
    if (from.find_first_of(".") != std::string::npos || from[0] == '-' || from[0] == '!' ||
        PARSER_is_number_word(from)) {
        PARSER_report_error("'%s' CANNOT BE DEFINED: A #DEFINE NAME HOLDS NO '.', DOES NOT START WITH '-' OR '!' "
                            "AND IS NO NUMBER%s",
                            from.c_str(), where.c_str());
        return;
    }
    if ((int)aliases_from.size() >= PARSER_MAX_ALIASES) {
        PARSER_report_error("MORE THAN %d #DEFINE LINES IN ONE SCRIPT%s", PARSER_MAX_ALIASES, where.c_str());
        return;
    }
    aliases_from.push_back(from);
    aliases_to.push_back(to);
}

void add_label(const std::string &line, int line_number)
{
    std::string where = PARSER_where(line_number);
    std::string name = trimmed(line.substr(1));
    if (label_list_index < 0) {
        PARSER_report_error("LABEL '%s' CANNOT BE KEPT: THE LANGUAGE DEFINITION HAS NO LABEL LIST%s", name.c_str(),
                            where.c_str());
        return;
    }
    if (name.empty() || name.find_first_of(" \t.-!") != std::string::npos || PARSER_is_number_word(name)) {
        PARSER_report_error("'%s' IS NO LABEL NAME: A LABEL IS ONE WORD WITHOUT '.', '-' OR '!' AND IS NO NUMBER%s",
                            line.c_str(), where.c_str());
        return;
    }
    if (name.size() > PARSER_MAX_NAME) {
        PARSER_report_error("LABEL '%s' IS LONGER THAN %zu CHARACTERS%s", name.c_str(), PARSER_MAX_NAME,
                            where.c_str());
        return;
    }
    if (PARSER_find_word(label_list_index, name) >= 0) {
        PARSER_report_error("LABEL '%s' IS DEFINED TWICE%s", name.c_str(), where.c_str());
        return;
    }
    // A label stands for the line after which execution resumes.
    int value = parser_script.empty() ? 0 : (int)parser_script.size() - 1;
    if (parser_script.empty()) {
        PARSER_report_warning("LABEL '%s' COMES BEFORE THE FIRST LINE: JUMPS TO IT RESUME AFTER THE FIRST LINE%s",
                              name.c_str(), where.c_str());
    }
    PARSER_add_to_word_list(label_list_index, name.c_str(), value);
}

void add_text_line(std::string_view line, int line_number, bool directives_on)
{
    // The words first, so that the line's table is made at its size.
    static std::vector<std::string_view> found;
    found.clear();
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && is_blank(line[at])) at++;
        size_t end = at;
        while (end < line.size() && !is_blank(line[end])) end++;
        if (end == at) break;
        found.push_back(line.substr(at, end - at));
        at = end;
    }
    script_text_line &text_line = parser_script.emplace_back();
    text_line.source_line = line_number;
    text_line.words.reserve(found.size());
    for (std::string_view word : found) {
        script_word &result = text_line.words.emplace_back();
        if (directives_on) find_alias(word, result);
        else result.text.assign(word);
        // Language definition words have their own limits, checked where they are used.
        if (directives_on && result.text.size() > PARSER_MAX_NAME) {
            PARSER_report_error("WORD '%s' IS LONGER THAN %zu CHARACTERS%s", result.text.c_str(), PARSER_MAX_NAME,
                                PARSER_where(line_number).c_str());
            parser_script.pop_back();
            return;
        }
    }
}

// ---------------------------------------------------------------- archetypes

bool parse_alternates(const std::string &base, std::vector<syntax_alternate> &alternates, const std::string &where)
{
    std::string text = base;
    for (const syntax_parameter &parameter : syntax_parameter_list) {
        if (parameter.name == base) {
            text = parameter.text;
            break;
        }
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        std::string part = text.substr(start, bar - start);
        start = bar + 1;
        size_t colon = part.find(':');
        std::string list_name = part.substr(0, colon);
        int list = PARSER_find_word_list_name(list_name.c_str());
        if (part.empty() || list < 0) {
            PARSER_report_error("ARCHETYPE ARGUMENT '%s' NAMES NO WORD LIST ('%s')%s", base.c_str(), part.c_str(),
                                where.c_str());
            return false;
        }
        syntax_alternate alternate{list, -1};
        if (colon != std::string::npos) {
            std::string word = part.substr(colon + 1);
            alternate.word = PARSER_find_word(list, word);
            if (alternate.word < 0) {
                PARSER_report_error("WORD '%s' OF ARCHETYPE ARGUMENT '%s' IS NOT IN LIST '%s'%s", word.c_str(),
                                    base.c_str(), list_name.c_str(), where.c_str());
                return false;
            }
        }
        alternates.push_back(alternate);
    }
    return true;
}

int type_letter_bits(const std::string &letters)
{
    static const char known[] = "CPFVLMO";
    int bits = 0;
    for (char c : letters) {
        const char *found = strchr(known, c);
        if (found && c) bits |= 1 << (found - known);
        else bits |= (int)(1u << 31);
    }
    return bits;
}

bool parse_archetype(const script_text_line &line, command_syntax_archetype &archetype)
{
    std::string where = PARSER_where(line.source_line);
    archetype.source_line = line.source_line;
    size_t first = 0;
    if (line.words[0].text[0] == '(') {
        const std::string &prefix = line.words[0].text;
        std::string marks = prefix.substr(1, prefix.find(')') == std::string::npos ? std::string::npos : prefix.find(')') - 1);
        for (size_t i = 0; i < marks.size(); i++) {
            char c = marks[i];
            // The character after "<" or ">" names the block and is looked at again as a mark.
            if ((c == '<' || c == '>') && i + 1 < marks.size()) {
                archetype.block_flags |= c == '<' ? BLOCK_CLOSES : BLOCK_OPENS;
                archetype.block_character = (unsigned char)marks[i + 1];
            } else if (c == '@') {
                archetype.block_flags |= JUMP_TO_NEXT_EQUAL;
            } else if (c == '?') {
                archetype.block_flags |= JUMP_TO_NEXT_LESSER;
            } else if (c == '~') {
                archetype.block_flags |= JUMP_TO_PREVIOUS_EQUAL;
            } else if (c == '^') {
                archetype.block_flags |= JUMP_TO_BEFORE_NEXT_LESSER;
            }
        }
        first = 1;
    }
    if (first >= line.words.size()) {
        PARSER_report_error("ARCHETYPE WITHOUT ARGUMENTS%s", where.c_str());
        return false;
    }
    for (size_t k = first; k < line.words.size(); k++) {
        const std::string &word = line.words[k].text;
        syntax_argument argument;
        size_t bracket = word.find_first_of("[]");
        std::string before = word.substr(0, bracket);
        if (bracket != std::string::npos) {
            std::string letters = word.substr(bracket + 1);
            argument.type_letters = type_letter_bits(letters.substr(0, letters.find(']')));
        }
        size_t paren = before.find_first_of("()");
        std::string base = before.substr(0, paren);
        if (paren != std::string::npos) {
            std::string inside = before.substr(paren + 1);
            argument.description = inside.substr(0, inside.find(')'));
            if (argument.description.size() > PARSER_MAX_NAME) {
                PARSER_report_error("ARGUMENT DESCRIPTION '%s' IS LONGER THAN %zu CHARACTERS%s",
                                    argument.description.c_str(), PARSER_MAX_NAME, where.c_str());
                return false;
            }
        }
        argument.base = base;
        if (!parse_alternates(base, argument.alternates, where)) return false;
        archetype.arguments.push_back(argument);
    }
    return true;
}

// ------------------------------------------------------------------ matching

struct word_test {
    bool negated = false;
    bool inverted = false;
    bool two_words = false;
    int index = -1;        // of the word, or of W1
    int second_index = -1; // of W2
};

// How a list lets a word carry "-" and "!": 0 operations (neither is set
// aside), 1 comparisons ("-" only), 2 every other list (both).
int strip_class(int list)
{
    if (list >= 0 && list == math_list_index) return 0;
    if (list >= 0 && (list == compare_list_index || list == math_compare_list_index)) return 1;
    return 2;
}

// The word without the "-" and "!" that its list lets it carry: a "-"
// anywhere negates, a "!" inverts; each takes the first character away.
std::string_view stripped_for_class(std::string_view word, int strip, bool &negated, bool &inverted)
{
    negated = inverted = false;
    if (strip >= 1 && holds(word, '-')) {
        negated = true;
        word.remove_prefix(1);
    }
    if (strip >= 2 && holds(word, '!')) {
        inverted = true;
        word.remove_prefix(1);
    }
    return word;
}

std::string_view stripped_word(std::string_view word, int list, bool &negated, bool &inverted)
{
    return stripped_for_class(word, strip_class(list), negated, inverted);
}

// Whether a non-number word belongs to a list, after "-" and "!" are set
// aside as the list's role allows. Only variables can be named as
// "ENTITY.VARIABLE": the first word's value is read as a variable index.
bool test_word(std::string_view word, int list, word_test &test)
{
    test = word_test();
    std::string_view rest = stripped_word(word, list, test.negated, test.inverted);
    size_t dot = find_char(rest, '.');
    if (dot != std::string_view::npos) {
        if (list != variable_list_index || dot + 1 >= rest.size()) return false;
        test.two_words = true;
        test.index = PARSER_find_word(list, rest.substr(0, dot));
        test.second_index = PARSER_find_word(list, rest.substr(dot + 1));
        return test.index >= 0 && test.second_index >= 0;
    }
    test.index = PARSER_find_word(list, rest);
    return test.index >= 0;
}

// The words archetypes are found by (their command words), numbered.
PARSER_word_positions key_words;

// Texts to numbers by open addressing, for the look-ups made for every word
// of every line: one probe into a flat table and one compare, where a
// node-based map would chase pointers and divide. The texts are copied into
// the table's own pool.
class text_table {
    struct slot {
        uint64_t hash;
        uint32_t offset, length;
        int value; // -1: empty
    };
    std::vector<slot> slots;
    std::string pool;
    size_t used = 0;

    void grow()
    {
        std::vector<slot> old = std::move(slots);
        slots.assign(old.empty() ? 256 : old.size() * 2, slot{0, 0, 0, -1});
        size_t mask = slots.size() - 1;
        for (const slot &entry : old) {
            if (entry.value < 0) continue;
            size_t i = (size_t)entry.hash & mask;
            while (slots[i].value >= 0) i = (i + 1) & mask;
            slots[i] = entry;
        }
    }

  public:
    static uint64_t hash_of(std::string_view text) { return PARSER_text_hash()(text); }
    // A line's shape (four bytes a word), eight bytes at a time, mixed by multiplying.
    static uint64_t hash_of_shape(std::string_view shape)
    {
        constexpr uint64_t MIX = 0xbf58476d1ce4e5b9ull;
        uint64_t hash = shape.size() * 0x9e3779b97f4a7c15ull;
        const char *p = shape.data();
        size_t left = shape.size();
        for (; left >= 8; p += 8, left -= 8) {
            uint64_t word;
            memcpy(&word, p, 8);
            hash = (hash ^ word) * MIX;
        }
        if (left >= 4) {
            uint32_t word;
            memcpy(&word, p, 4);
            hash = (hash ^ word) * MIX;
        }
        return hash ^ (hash >> 31);
    }
    void clear()
    {
        // A table grown by a long script is dropped rather than cleared slot by slot for every short one.
        if (slots.size() > 4096) slots = {};
        else std::fill(slots.begin(), slots.end(), slot{0, 0, 0, -1});
        pool.clear();
        used = 0;
    }
    int find(std::string_view text, uint64_t hash) const
    {
        if (slots.empty()) return -1;
        size_t mask = slots.size() - 1;
        for (size_t i = (size_t)hash & mask;; i = (i + 1) & mask) {
            const slot &entry = slots[i];
            if (entry.value < 0) return -1;
            if (entry.hash == hash && entry.length == text.size() &&
                memcmp(pool.data() + entry.offset, text.data(), text.size()) == 0) {
                return entry.value;
            }
        }
    }
    // Adds a text that find() did not find.
    void insert(std::string_view text, uint64_t hash, int value)
    {
        if ((used + 1) * 2 > slots.size()) grow();
        size_t mask = slots.size() - 1;
        size_t i = (size_t)hash & mask;
        while (slots[i].value >= 0) i = (i + 1) & mask;
        slots[i] = {hash, (uint32_t)pool.size(), (uint32_t)text.size(), value};
        pool.append(text);
        used++;
    }
};

// What each distinct word of the script being processed was found to be, so
// that a word is looked up in a list once per script however many lines and
// archetypes try it. The lists do not change while a script is processed.
struct word_memo {
    static constexpr int UNKNOWN = -2;
    text_table symbols;               // word text -> symbol number
    size_t lists = 0;
    std::vector<int> found;           // per symbol and list: the word's index, -1 when not in the list
    std::vector<signed char> numbers; // per symbol: 1 when a number word, 0 when not
    bool held = false;                // kept over the lines of one script
    // What lines of one shape matched: a line's shape is its symbols, with
    // every number as one symbol (a number matches by being one), so lines of
    // a shape match the same archetype with the same alternates.
    text_table shapes; // shape -> position in shape_results
    struct shape_result {
        int archetype;
        size_t first_alternate; // in shape_alternates
    };
    std::vector<shape_result> shape_results;
    std::vector<int> shape_alternates;
    void reset()
    {
        symbols.clear();
        lists = compiler_word_lists.size();
        found.clear();
        numbers.clear();
        keys.clear();
        shapes.clear();
        shape_results.clear();
        shape_alternates.clear();
        // Every number word is one symbol: a number matches by being one, and
        // a script may hold thousands of different numbers.
        found.resize(lists, -1);
        keys.resize(3, -1);
        numbers.push_back(1);
    }
    static constexpr int NUMBER_SYMBOL = 0;
    int symbol(const std::string &text)
    {
        if (PARSER_is_number_word(text)) return NUMBER_SYMBOL;
        uint64_t hash = text_table::hash_of(text);
        int known = symbols.find(text, hash);
        if (known >= 0) return known;
        int symbol = (int)numbers.size();
        symbols.insert(text, hash, symbol);
        found.resize(found.size() + lists, UNKNOWN);
        keys.resize(keys.size() + 3, UNKNOWN);
        numbers.push_back(0);
        return symbol;
    }
    std::vector<int> keys; // per symbol and "-"/"!" rule: the key word it is, -1 none
    // The key word (of the archetype index) that the word is under a rule, or -1.
    int key_of(int symbol, const std::string &text, int strip)
    {
        int &key = keys[(size_t)symbol * 3 + (size_t)strip];
        if (key == UNKNOWN) {
            bool negated, inverted;
            std::string_view stripped = stripped_for_class(text, strip, negated, inverted);
            auto found = key_words.find(stripped);
            key = found == key_words.end() ? -1 : found->second;
        }
        return key;
    }
    // The word's index in the list (after its "-" and "!"), or -1.
    int index_in(int symbol, const std::string &text, int list)
    {
        int &index = found[(size_t)symbol * lists + (size_t)list];
        if (index == UNKNOWN) {
            word_test test;
            index = test_word(text, list, test) ? test.index : -1;
        }
        return index;
    }
};
word_memo memo;
std::vector<int> line_symbols;

bool alternate_matches(const std::string &word, int symbol, const syntax_alternate &alternate)
{
    bool number = memo.numbers[(size_t)symbol] != 0;
    if (alternate.list == number_list_index || alternate.list == offset_list_index) return number;
    if (number || (size_t)alternate.list >= memo.lists) return false;
    int index = memo.index_in(symbol, word, alternate.list);
    if (index < 0) return false;
    if (alternate.word < 0) return true;
    const compiler_word_list *list = PARSER_list(alternate.list);
    return alternate.word < (int)list->words.size() && list->words[(size_t)alternate.word] == list->words[(size_t)index];
}

// The archetypes of one argument count. Most archetypes name one word (their
// command word) at a fixed position; a line can only match those whose word
// it holds there, so they are found by that word. The others are tried always.
struct archetype_group {
    struct key_slot {
        int position;
        int strip;
        std::vector<int> by_key; // key word number -> position in candidates, or -1
        std::vector<std::vector<int>> candidates;
    };
    std::vector<int> generic;
    std::vector<key_slot> slots;
};
std::vector<archetype_group> archetype_groups; // by argument count
size_t indexed_archetypes = (size_t)-1;

// The argument whose words find an archetype: every alternate one word of a
// list of one "-" and "!" rule (not numbers, not variables, which may be
// written ENTITY.VARIABLE); a command word is preferred. -1 when none.
int key_argument(const command_syntax_archetype &archetype)
{
    int first = -1;
    for (size_t k = 0; k < archetype.arguments.size(); k++) {
        const std::vector<syntax_alternate> &alternates = archetype.arguments[k].alternates;
        if (alternates.empty() || k > 120) continue;
        bool usable = true, command = true;
        for (const syntax_alternate &alternate : alternates) {
            const compiler_word_list *list = PARSER_list(alternate.list);
            usable = usable && list && alternate.word >= 0 && alternate.word < (int)list->words.size() &&
                     alternate.list != number_list_index && alternate.list != offset_list_index &&
                     alternate.list != variable_list_index &&
                     strip_class(alternate.list) == strip_class(alternates[0].list) &&
                     list->words[(size_t)alternate.word].size() <= PARSER_MAX_NAME;
            command = command && list && list->list_value == ARG_KIND_COMMAND;
        }
        if (!usable) continue;
        if (command) return (int)k;
        if (first < 0) first = (int)k;
    }
    return first;
}

// The alternates chosen by the last successful match, one per word.
std::vector<int> chosen_alternates;

bool is_command_list(int list)
{
    const compiler_word_list *target = PARSER_list(list);
    return target && target->list_value == ARG_KIND_COMMAND;
}

// Up to four forms of the commands a failed line names, to show with the error.
std::string forms_hint(const script_text_line &line)
{
    std::string hint;
    int shown = 0;
    for (const command_syntax_archetype &archetype : command_syntax_archetype_list) {
        bool names_command = false;
        for (const syntax_argument &argument : archetype.arguments) {
            for (const syntax_alternate &alternate : argument.alternates) {
                if (alternate.word < 0 || !is_command_list(alternate.list)) continue;
                const std::string &command = PARSER_list(alternate.list)->words[(size_t)alternate.word];
                for (const script_word &word : line.words) names_command |= word.text == command;
            }
        }
        if (!names_command) continue;
        if (shown++ == 4) {
            hint += "\n   ...";
            break;
        }
        hint += "\n   " + PARSER_archetype_text(archetype);
    }
    return hint.empty() ? hint : "\nTHE FORMS OF THAT COMMAND ARE:" + hint;
}

void encode_word(const script_word &word, int symbol, int list, int alternate, int line_number, temp_script_data &data)
{
    data.alternate = (int16_t)alternate;
    data.list = list;
    data.first_alias = (int16_t)word.first_alias;
    data.second_alias = (int16_t)word.second_alias;
    const compiler_word_list *target = PARSER_list(list);
    if (list == number_list_index || list == offset_list_index) {
        int32_t value = 0;
        if (!PARSER_number_value(word.text, value)) {
            PARSER_report_error("'%s' IS NOT A WHOLE NUMBER BETWEEN -2147483648 AND 2147483647%s", word.text.c_str(),
                                PARSER_where(line_number).c_str());
        }
        data.type = target->list_value;
        data.value = value;
        data.word_index = value;
        return;
    }
    word_test test;
    // One pass over the word for the characters that change how it is read.
    bool dot = false, sign = false;
    for (char c : word.text) {
        dot |= c == '.';
        sign |= c == '-' || c == '!';
    }
    if (!dot && symbol >= 0) {
        // The match looked the word up already.
        if (sign) stripped_word(word.text, list, test.negated, test.inverted);
        test.index = memo.index_in(symbol, word.text, list);
    } else {
        test_word(word.text, list, test);
    }
    data.flags = (test.negated ? ARG_FLAG_NEGATE : 0) | (test.inverted ? ARG_FLAG_INVERT : 0);
    data.word_index = test.index;
    if (test.two_words) {
        data.flags |= ARG_FLAG_IDENTITY;
        data.type = target->values[(size_t)test.index];
        data.value = target->values[(size_t)test.second_index];
        data.second_word_index = test.second_index;
    } else {
        data.type = target->list_value;
        data.value = target->values[(size_t)test.index];
    }
    if (list != variable_list_index && list != constant_list_index) {
        if (test.negated) {
            PARSER_report_warning("ILLEGAL NEGATION OF WORD '%s' OF FROM WORD LIST '%s'%s", word.text.c_str(),
                                  target->name.c_str(), PARSER_where(line_number).c_str());
        }
        if (test.inverted) {
            PARSER_report_warning("ILLEGAL INVERSION OF WORD '%s' OF FROM WORD LIST '%s'%s", word.text.c_str(),
                                  target->name.c_str(), PARSER_where(line_number).c_str());
        }
    }
}

// --------------------------------------------------------- depths and jumps

std::string command_text(int line)
{
    const temp_tokenised_line &t = temp_tokenised_script[(size_t)line];
    for (const temp_script_data &argument : t.arguments) {
        if (is_command_list(argument.list)) return std::string(PARSER_argument_text(t, argument));
    }
    return t.arguments.empty() ? std::string("?") : std::string(PARSER_argument_text(t, t.arguments[0]));
}

void depth_pass(bool report)
{
    constexpr size_t MAX_UNCLOSED_REPORTS = 10;
    struct open_block {
        int character;
        int line;
    };
    std::vector<open_block> open;
    bool too_deep_reported = false;
    int depth = 0;
    int errors_before = PARSER_error_count();
    for (size_t i = 0; i < temp_tokenised_script.size(); i++) {
        temp_tokenised_line &line = temp_tokenised_script[i];
        if (report && PARSER_error_count() - errors_before >= PARSER_MAX_ERRORS_PER_SCRIPT) {
            PARSER_report_error("TOO MANY ERRORS IN SCRIPT '%s'; NO FURTHER BLOCK ERRORS ARE REPORTED",
                                error_current_script.c_str());
            report = false;
        }
        if (line.block_flags & BLOCK_CLOSES) {
            if (!open.empty() && open.back().character == line.block_character) {
                open.pop_back();
            } else if (report && open.empty()) {
                PARSER_report_error("'%s' ENDS A BLOCK, BUT NO BLOCK IS OPEN%s", command_text((int)i).c_str(),
                                    PARSER_where(line.source_line).c_str());
            } else if (report) {
                PARSER_report_error("'%s' DOES NOT END THE BLOCK THAT '%s' AT LINE %d OPENED%s",
                                    command_text((int)i).c_str(), command_text(open.back().line).c_str(),
                                    temp_tokenised_script[(size_t)open.back().line].source_line,
                                    PARSER_where(line.source_line).c_str());
            }
            depth--;
        }
        line.depth = depth;
        if (line.block_flags & BLOCK_OPENS) {
            if ((int)open.size() >= PARSER_MAX_OPEN_BLOCKS && !too_deep_reported) {
                too_deep_reported = true;
                PARSER_report_error("MORE THAN %d BLOCKS ARE OPEN AT ONCE%s", PARSER_MAX_OPEN_BLOCKS,
                                    PARSER_where(line.source_line).c_str());
            }
            open.push_back({line.block_character, (int)i});
            depth++;
        }
    }
    if (!report) return;
    size_t reported = 0;
    for (const open_block &block : open) {
        if (reported++ == MAX_UNCLOSED_REPORTS) {
            PARSER_report_error("%zu MORE BLOCKS ARE NEVER ENDED IN SCRIPT '%s'", open.size() - MAX_UNCLOSED_REPORTS,
                                error_current_script.c_str());
            break;
        }
        PARSER_report_error("'%s' OPENS A BLOCK THAT IS NEVER ENDED%s", command_text(block.line).c_str(),
                            PARSER_where(temp_tokenised_script[(size_t)block.line].source_line).c_str());
    }
}

// Where each jump goes, in two linear sweeps: one backwards remembering the
// next line at every depth, one forwards remembering the previous one.
void jump_pass(bool report)
{
    int count = (int)temp_tokenised_script.size();
    if (count == 0) return;
    constexpr int any_jump = JUMP_TO_NEXT_EQUAL | JUMP_TO_NEXT_LESSER | JUMP_TO_PREVIOUS_EQUAL | JUMP_TO_BEFORE_NEXT_LESSER;
    int lowest = 0, highest = 0;
    for (const temp_tokenised_line &line : temp_tokenised_script) {
        lowest = std::min(lowest, line.depth - 1);
        highest = std::max(highest, line.depth);
    }
    // nearest[d - lowest]: the line of depth d found last in the sweep, or -1.
    std::vector<int> nearest((size_t)(highest - lowest + 1), -1);
    std::vector<int> targets((size_t)count, -1);
    auto at_depth = [&](int depth) -> int & { return nearest[(size_t)(depth - lowest)]; };
    for (int k = count - 1; k >= 0; k--) {
        const temp_tokenised_line &line = temp_tokenised_script[(size_t)k];
        if (line.block_flags & JUMP_TO_NEXT_EQUAL) {
            targets[(size_t)k] = at_depth(line.depth);
        } else if (line.block_flags & JUMP_TO_NEXT_LESSER) {
            targets[(size_t)k] = at_depth(line.depth - 1);
        } else if (!(line.block_flags & JUMP_TO_PREVIOUS_EQUAL) && (line.block_flags & JUMP_TO_BEFORE_NEXT_LESSER)) {
            int t = at_depth(line.depth - 1);
            targets[(size_t)k] = t < 0 ? -1 : t - 1;
        }
        at_depth(line.depth) = k;
    }
    std::fill(nearest.begin(), nearest.end(), -1);
    for (int k = 0; k < count; k++) {
        const temp_tokenised_line &line = temp_tokenised_script[(size_t)k];
        int flags = line.block_flags;
        if (!(flags & (JUMP_TO_NEXT_EQUAL | JUMP_TO_NEXT_LESSER)) && (flags & JUMP_TO_PREVIOUS_EQUAL)) {
            targets[(size_t)k] = at_depth(line.depth);
        }
        at_depth(line.depth) = k;
    }

    bool missing_offset_reported = false;
    for (int k = 0; k < count; k++) {
        temp_tokenised_line &line = temp_tokenised_script[(size_t)k];
        int flags = line.block_flags;
        if (!(flags & any_jump)) continue;
        int target = targets[(size_t)k];
        if (target < 0) {
            const char *failure = "COULD NOT FIND LESSER INDENTATION IN SCRIPT '%s'%s";
            if (flags & JUMP_TO_NEXT_EQUAL) failure = "COULD NOT FIND MATCHING INDENTATION IN SCRIPT '%s'%s";
            else if (!(flags & JUMP_TO_NEXT_LESSER) && (flags & JUMP_TO_PREVIOUS_EQUAL)) {
                failure = "COULD NOT FIND PREVIOUS MATCHING INDENTATION IN SCRIPT '%s'%s";
            }
            if (report) {
                char at[32];
                snprintf(at, sizeof at, " AT LINE %d", line.source_line);
                PARSER_report_error(failure, error_current_script.c_str(), at);
            }
            target = 0;
        }
        if (offset_list_index < 0) {
            if (!missing_offset_reported) {
                PARSER_report_error("JUMPS CANNOT BE STORED: THE LANGUAGE DEFINITION HAS NO OFFSET LIST");
            }
            missing_offset_reported = true;
            continue;
        }
        temp_script_data jump;
        jump.list = offset_list_index;
        jump.type = PARSER_list(offset_list_index)->list_value;
        jump.value = target;
        jump.word_index = target;
        line.arguments.push_back(jump);
    }
}
} // namespace


// ------------------------------------------------------------------ reading

bool PARSER_read_script_text(const std::string &text, bool directives_on, bool punctuation_on)
{
    parser_script.clear();
    text_arena.release();
    parser_script.reserve((size_t)std::count(text.begin(), text.end(), '\n') + 1);
    // What each byte becomes in a line: upper case, punctuation as a space.
    static char mapped[256];
    for (int b = 0; b < 256; b++) {
        char c = upper((char)b);
        if (punctuation_on && (c == ',' || c == '(' || c == ')')) c = ' ';
        mapped[b] = c;
    }
    // Bytes the copying loop hands to the careful one: comment starts and control bytes.
    static bool careful[256];
    for (int b = 0; b < 256; b++) careful[b] = b == '/' || is_control_byte(mapped[b]);
    bool in_comment = false;
    int comment_opened = 0;
    int line_number = 0;
    size_t start = 0;
    std::string line;
    const char *data = text.data();
    while (start < text.size()) {
        const void *newline = memchr(data + start, '\n', text.size() - start);
        size_t end = newline ? (size_t)((const char *)newline - data) : text.size();
        line_number++;
        // Every byte gives at most four (a control byte is shown as "\XNN").
        size_t room = (end - start) * 4 + 1;
        if (line.size() < room) line.resize(std::max(room, line.size() * 2));
        char *out = line.data();
        // Comments: "//" to the end of the line; "/*" to the next "*/", which may
        // follow on the same line or on a later one.
        size_t i = start;
        while (i < end) {
            // Most bytes are copied as they map, a byte at a time in a tight loop.
            if (!in_comment) {
                while (i < end && !careful[(unsigned char)data[i]]) *out++ = mapped[(unsigned char)data[i++]];
                if (i == end) break;
            }
            if (in_comment) {
                size_t close = std::string::npos;
                for (size_t j = i; j + 1 < end; j++) {
                    if (data[j] == '*' && data[j + 1] == '/') {
                        close = j;
                        break;
                    }
                }
                if (close == std::string::npos) {
                    i = end;
                    break;
                }
                in_comment = false;
                i = close + 2;
                *out++ = ' ';
                continue;
            }
            char raw = data[i];
            if (raw == '/' && i + 1 < end) {
                if (data[i + 1] == '/') break;
                if (data[i + 1] == '*') {
                    in_comment = true;
                    comment_opened = line_number;
                    i += 2;
                    continue;
                }
            }
            i++;
            char c = mapped[(unsigned char)raw];
            if (is_control_byte(c)) {
                // Shown as text so that no message is cut short or looks right when it is not.
                char shown[8];
                snprintf(shown, sizeof shown, "\\X%02X", (unsigned char)c);
                memcpy(out, shown, 4);
                out += 4;
                continue;
            }
            *out++ = c;
        }
        size_t length = (size_t)(out - line.data());
        start = end + 1;
        size_t first = 0, last = length;
        while (first < last && is_blank(line[first])) first++;
        while (last > first && is_blank(line[last - 1])) last--;
        if (first == last) continue;
        std::string_view trimmed_line(line.data() + first, last - first);
        if (trimmed_line.size() > PARSER_MAX_SCRIPT_LINE) {
            PARSER_report_error("LINE IS LONGER THAN %zu CHARACTERS%s", PARSER_MAX_SCRIPT_LINE,
                                PARSER_where(line_number).c_str());
            continue;
        }
        if (directives_on && trimmed_line[0] == '.') {
            add_label(std::string(trimmed_line), line_number);
        } else if (directives_on && trimmed_line[0] == '#') {
            std::string directive(trimmed_line);
            compiler_directive(split_words(directive), directive, line_number);
        } else {
            add_text_line(trimmed_line, line_number, directives_on);
        }
    }
    if (in_comment) {
        PARSER_report_error("THE COMMENT OPENED BY '/*' IS NEVER CLOSED BY '*/'%s", PARSER_where(comment_opened).c_str());
        return false;
    }
    return true;
}

bool PARSER_read_script(const char *path, bool directives_on, bool punctuation_on)
{
    FILE *file = FILE_open_project_read_case_fallback(path);
    if (!file) return false;
    std::string text;
    bool read = PARSER_read_whole_file(file, path, text);
    fclose(file);
    if (!read) return true; // reported; the script stays empty
    PARSER_read_script_text(text, directives_on, punctuation_on);
    return true;
}

bool PARSER_is_number_word(const std::string &word)
{
    if (word.size() == 1) return word[0] >= '0' && word[0] <= '9';
    if (word.empty()) return false;
    for (char c : word) {
        if (!((c >= '0' && c <= '9') || c == '!' || c == '-' || c == '.')) return false;
    }
    return true;
}

bool PARSER_number_value(const std::string &word, int32_t &value)
{
    value = 0;
    size_t i = 0;
    bool complement = false, negative = false;
    if (i < word.size() && word[i] == '!') {
        complement = true;
        i++;
    }
    if (i < word.size() && word[i] == '-') {
        negative = true;
        i++;
    }
    if (i >= word.size()) return false;
    int64_t magnitude = 0;
    for (; i < word.size(); i++) {
        if (word[i] < '0' || word[i] > '9') return false;
        magnitude = magnitude * 10 + (word[i] - '0');
        if (magnitude > 2147483648LL) return false;
    }
    int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value > 2147483647LL) return false;
    value = (int32_t)signed_value;
    if (complement) value = ~value;
    return true;
}

// ---------------------------------------------------------------- archetypes

void PARSER_index_archetypes()
{
    archetype_groups.clear();
    key_words.clear();
    struct keyed {
        size_t count;
        int position, strip;
        std::vector<int> keys;
    };
    std::vector<keyed> keys(command_syntax_archetype_list.size());
    for (size_t a = 0; a < command_syntax_archetype_list.size(); a++) {
        const command_syntax_archetype &archetype = command_syntax_archetype_list[a];
        keyed &key = keys[a];
        key.count = archetype.arguments.size();
        key.position = key_argument(archetype);
        if (key.position < 0) continue;
        const std::vector<syntax_alternate> &alternates = archetype.arguments[(size_t)key.position].alternates;
        key.strip = strip_class(alternates[0].list);
        for (const syntax_alternate &alternate : alternates) {
            const std::string &word = PARSER_list(alternate.list)->words[(size_t)alternate.word];
            auto [at, inserted] = key_words.try_emplace(word, (int)key_words.size());
            key.keys.push_back(at->second);
        }
    }
    for (size_t a = 0; a < keys.size(); a++) {
        const keyed &key = keys[a];
        if (archetype_groups.size() <= key.count) archetype_groups.resize(key.count + 1);
        archetype_group &group = archetype_groups[key.count];
        if (key.position < 0) {
            group.generic.push_back((int)a);
            continue;
        }
        archetype_group::key_slot *slot = nullptr;
        for (archetype_group::key_slot &known : group.slots) {
            if (known.position == key.position && known.strip == key.strip) slot = &known;
        }
        if (!slot) {
            slot = &group.slots.emplace_back();
            slot->position = key.position;
            slot->strip = key.strip;
            slot->by_key.assign(key_words.size(), -1);
        }
        for (int k : key.keys) {
            int &at = slot->by_key[(size_t)k];
            if (at < 0) {
                at = (int)slot->candidates.size();
                slot->candidates.emplace_back();
            }
            std::vector<int> &list = slot->candidates[(size_t)at];
            if (list.empty() || list.back() != (int)a) list.push_back((int)a);
        }
    }
    indexed_archetypes = command_syntax_archetype_list.size();
}

int PARSER_create_command_syntax_list(int line)
{
    command_syntax_archetype_list.clear();
    int end = line + 1;
    while (end < (int)parser_script.size() && parser_script[(size_t)end].words[0].text != "#END") {
        command_syntax_archetype archetype;
        if (parse_archetype(parser_script[(size_t)end], archetype)) command_syntax_archetype_list.push_back(archetype);
        end++;
    }
    if (end >= (int)parser_script.size()) {
        PARSER_report_error("#COMMAND_SYNTAX_LIST HAS NO #END LINE%s",
                            PARSER_where(parser_script[(size_t)line].source_line).c_str());
    }
    PARSER_index_archetypes();
    return end;
}

void PARSER_add_syntax_parameter_list(int line)
{
    const script_text_line &text = parser_script[(size_t)line];
    std::string where = PARSER_where(text.source_line);
    if (text.words.size() < 3) {
        PARSER_report_error("#COMMAND_SYNTAX_PARAMETER_LIST NEEDS A NAME AND A TEXT%s", where.c_str());
        return;
    }
    const std::string &name = text.words[1].text;
    const std::string &alternates = text.words[2].text;
    if (name.size() > PARSER_MAX_NAME || alternates.size() > PARSER_MAX_PARAMETER_TEXT) {
        PARSER_report_error("SYNTAX PARAMETER '%s': THE NAME HOLDS AT MOST %zu AND THE TEXT AT MOST %zu CHARACTERS%s",
                            name.c_str(), PARSER_MAX_NAME, PARSER_MAX_PARAMETER_TEXT, where.c_str());
        return;
    }
    syntax_parameter_list.push_back({name, alternates});
}

int PARSER_find_matching_archetype_for_line(int line)
{
    const script_text_line &text = parser_script[(size_t)line];
    size_t count = text.words.size();
    for (const script_word &word : text.words) {
        if (word.text.empty() || word.text.back() != '.') continue;
        size_t dot = find_char(word.text, '.');
        if (dot + 1 == word.text.size() && !PARSER_is_number_word(word.text)) {
            PARSER_report_error("WORD1.WORD2 missing WORD2 '%s' IN SCRIPT '%s' AT LINE %d", word.text.c_str(),
                                error_current_script.c_str(), text.source_line);
            return -1;
        }
    }
    chosen_alternates.assign(count, -1);
    if (indexed_archetypes != command_syntax_archetype_list.size()) PARSER_index_archetypes();
    if (!memo.held) memo.reset();
    line_symbols.resize(count);
    static std::string shape;
    shape.resize(count * sizeof(int));
    for (size_t k = 0; k < count; k++) {
        int symbol = memo.symbol(text.words[k].text);
        line_symbols[k] = symbol;
        memcpy(shape.data() + k * sizeof symbol, &symbol, sizeof symbol);
    }
    uint64_t shape_hash = text_table::hash_of_shape(shape);
    if (int known = memo.shapes.find(shape, shape_hash); known >= 0) {
        const word_memo::shape_result &result = memo.shape_results[(size_t)known];
        std::copy_n(memo.shape_alternates.begin() + (std::ptrdiff_t)result.first_alternate, count,
                    chosen_alternates.begin());
        return result.archetype;
    }
    auto remember = [&](int archetype) {
        memo.shapes.insert(shape, shape_hash, (int)memo.shape_results.size());
        memo.shape_results.push_back({archetype, memo.shape_alternates.size()});
        memo.shape_alternates.insert(memo.shape_alternates.end(), chosen_alternates.begin(), chosen_alternates.end());
        return archetype;
    };
    // The archetypes this line can match, in declaration order.
    static std::vector<int> merged;
    static std::vector<const std::vector<int> *> sources;
    static const std::vector<int> none;
    sources.clear();
    const archetype_group *group = count < archetype_groups.size() ? &archetype_groups[count] : nullptr;
    if (group) {
        if (!group->generic.empty()) sources.push_back(&group->generic);
        for (const archetype_group::key_slot &slot : group->slots) {
            int symbol = line_symbols[(size_t)slot.position];
            if (memo.numbers[(size_t)symbol]) continue;
            int key = memo.key_of(symbol, text.words[(size_t)slot.position].text, slot.strip);
            if (key < 0 || key >= (int)slot.by_key.size() || slot.by_key[(size_t)key] < 0) continue;
            sources.push_back(&slot.candidates[(size_t)slot.by_key[(size_t)key]]);
        }
    }
    const std::vector<int> *candidates = &none;
    if (sources.size() == 1) {
        candidates = sources[0];
    } else if (sources.size() > 1) {
        merged.clear();
        for (const std::vector<int> *source : sources) merged.insert(merged.end(), source->begin(), source->end());
        std::sort(merged.begin(), merged.end());
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        candidates = &merged;
    }
    for (int a : *candidates) {
        const command_syntax_archetype &archetype = command_syntax_archetype_list[(size_t)a];
        bool matched = true;
        for (size_t k = 0; k < count && matched; k++) {
            const std::vector<syntax_alternate> &alternates = archetype.arguments[k].alternates;
            chosen_alternates[k] = -1;
            for (size_t n = 0; n < alternates.size(); n++) {
                if (alternate_matches(text.words[k].text, line_symbols[k], alternates[n])) {
                    chosen_alternates[k] = (int)n;
                    break;
                }
            }
            matched = chosen_alternates[k] >= 0;
        }
        if (matched) return remember(a);
    }
    std::string words;
    for (const script_word &word : text.words) words += word.text + " ";
    PARSER_report_error("ERROR = '%s'\nIN SCRIPT '%s' AT LINE %d%s", words.c_str(), error_current_script.c_str(),
                        text.source_line, forms_hint(text).c_str());
    return -1;
}

void PARSER_process_script()
{
    temp_tokenised_script.clear();
    line_arena.release();
    temp_tokenised_script.reserve(parser_script.size());
    memo.reset();
    memo.held = true;
    int errors_before = PARSER_error_count();
    for (size_t i = 0; i < parser_script.size(); i++) {
        if (PARSER_error_count() - errors_before >= PARSER_MAX_ERRORS_PER_SCRIPT) {
            PARSER_report_error("TOO MANY ERRORS IN SCRIPT '%s'; THE REST OF IT FROM LINE %d ON IS NOT CHECKED",
                                error_current_script.c_str(), parser_script[i].source_line);
            break;
        }
        temp_tokenised_script.emplace_back();
        temp_tokenised_line &line = temp_tokenised_script.back();
        line.source_line = parser_script[i].source_line;
        line.text_line = (int)i;
        int archetype = PARSER_find_matching_archetype_for_line((int)i);
        if (archetype >= 0) {
            const command_syntax_archetype &form = command_syntax_archetype_list[(size_t)archetype];
            line.archetype = archetype;
            line.block_flags = form.block_flags;
            line.block_character = form.block_character;
            // Room for the jump the jump pass adds, so that the line is never moved in the arena.
            constexpr int jumps = JUMP_TO_NEXT_EQUAL | JUMP_TO_NEXT_LESSER | JUMP_TO_PREVIOUS_EQUAL |
                                  JUMP_TO_BEFORE_NEXT_LESSER;
            line.arguments.reserve(parser_script[i].words.size() + ((form.block_flags & jumps) ? 1 : 0));
            line.arguments.resize(parser_script[i].words.size());
            for (size_t k = 0; k < parser_script[i].words.size(); k++) {
                const syntax_alternate &alternate = form.arguments[k].alternates[(size_t)chosen_alternates[k]];
                encode_word(parser_script[i].words[k], line_symbols[k], alternate.list, chosen_alternates[k],
                            line.source_line, line.arguments[k]);
                line.arguments[k].text_word = (int16_t)k;
            }
        }
    }
    memo.held = false;
    // A line that matched nothing has lost its block marks; the block errors
    // that would follow from that say nothing new.
    bool report = PARSER_error_count() == errors_before;
    depth_pass(report);
    jump_pass(report);
}
