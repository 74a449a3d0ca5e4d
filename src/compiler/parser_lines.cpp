// The command archetypes of the language definition, matching lines
// against them, encoding words as arguments, and turning block marks into
// depths and jumps.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "compiler/parser.h"
#include "compiler/parser_internal.h"

// Reads the command archetypes of a language definition, matches script lines against them,
// encodes each matched line's words as arguments, then turns block marks into depths and jump
// targets. Archetypes are parsed from a syntax list whose argument texts name word lists, or
// syntax parameters that expand to them, so parameters must be added before the list that uses
// them. For lookup, archetypes are grouped by argument count and by the key word they hold at a
// fixed position, so a line only tries the archetypes whose key word it holds there, plus those
// without a key. A shared memo caches list lookups per distinct word and, per line shape, the
// matched archetype and the first line's encoding; later lines of that shape copy that encoding
// instead of being matched again. PARSER_process_script runs matching and encoding line by line
// into temp_tokenised_script and temp_arguments, then depth_pass and jump_pass, in that order,
// because jumps are found by depth.
std::vector<command_syntax_archetype> command_syntax_archetype_list;
// Name and text pairs; parse_alternates takes the text of the first pair whose name equals an
// argument's base.
std::vector<syntax_parameter> syntax_parameter_list;
// The encoded arguments of the lines that were matched one by one: each such line owns a run
// starting at its arguments.first, with one more slot after its words when its archetype has a
// jump mark.
flat_table<temp_script_data> temp_arguments;
// The encoded first line of each shape, which later lines of that shape point at; it is emptied
// together with the shape results in word_memo::prepare so that their offsets stay valid.
flat_table<temp_script_data> temp_shape_arguments;
// One entry per line that was processed, including lines that matched no archetype, so entries
// line up with the block and jump passes.
std::pmr::vector<temp_tokenised_line> temp_tokenised_script(LARGE_MEMORY_resource());

namespace {
// Position of c in a short word, or npos (a plain loop: the words are short).
size_t find_char(std::string_view word, char c)
{
    for (size_t i = 0; i < word.size(); i++) {
        if (word[i] == c) return i;
    }
    return std::string_view::npos;
}

bool holds(std::string_view word, char c) { return find_char(word, c) != std::string_view::npos; }

// ---------------------------------------------------------------- archetypes

// The alternates of every argument text read while the archetypes are made,
// for the next argument of that text (the lists and the syntax parameters do
// not change meanwhile). Only texts that read without error are kept.
std::unordered_map<std::string, std::vector<syntax_alternate>> parsed_alternates;

// Appends one alternate per "|"-separated part of the text. A part is "LIST", meaning any word of
// that list (word -1), or "LIST:WORD", meaning that one word. For example "A|B:X" gives {A, -1}
// and {B, index of X in B}. The text is the base itself unless a syntax parameter has that name.
bool parse_alternates(const std::string &base, std::vector<syntax_alternate> &alternates, const std::string &where)
{
    auto known = parsed_alternates.find(base);
    if (known != parsed_alternates.end()) {
        // A cache hit replaces the vector's contents, while a first read appends to it; a fresh
        // argument starts empty, so both give the same result.
        alternates = known->second;
        return true;
    }
    std::string text = base;
    for (const syntax_parameter &parameter : syntax_parameter_list) {
        if (parameter.name == base) {
            text = parameter.text;
            break;
        }
    }
    size_t start = 0;
    // The "<=" makes a trailing "|" or an empty text produce an empty final part, which is then
    // reported; for example "A|" reads "A" and then "" and fails.
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        std::string part = text.substr(start, bar - start);
        start = bar + 1;
        size_t colon = part.find(':');
        // With no colon, substr(0, npos) takes the whole part as the list name.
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
    // Only reached when every part resolved, so a text that failed is read again and reported
    // again at each use.
    parsed_alternates.emplace(base, alternates);
    return true;
}

// Each letter of "CPFVLMO" sets the bit at its position in that string, so C is 1, P is 2 and F is
// 4; "CF" gives 5. Any other letter, and a NUL byte (which strchr would find as the terminator),
// sets bit 31.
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

// Reads one definition line: an optional first word starting with "(" that holds block and jump
// marks, then one word per argument written as BASE, BASE(description) or
// BASE(description)[letters]. An archetype is rejected as a whole if any of its arguments fails.
bool parse_archetype(const script_text_line &line, command_syntax_archetype &archetype)
{
    std::string where = PARSER_where(line.source_line);
    archetype.source_line = line.source_line;
    size_t first = 0;
    if (line.words[0].text[0] == '(') {
        std::string prefix(line.words[0].text);
        // The marks are the characters between "(" and the first ")", or everything after "(" when
        // there is no ")". For example "(<I@)" gives "<I@": this sets BLOCK_CLOSES with block
        // character 'I' and then JUMP_TO_NEXT_EQUAL.
        std::string marks = prefix.substr(1, prefix.find(')') == std::string::npos ? std::string::npos : prefix.find(')') - 1);
        for (size_t i = 0; i < marks.size(); i++) {
            char c = marks[i];
            // The character after "<" or ">" names the block and is looked at again as a mark.
            if ((c == '<' || c == '>') && i + 1 < marks.size()) {
                // If several "<" or ">" marks appear, the flags accumulate but the block character
                // is the one after the last of them. A "<" or ">" at the very end has no name
                // after it and is ignored.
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
        // The mark word is not an argument, so argument k of the archetype pairs with word k of a
        // matching line.
        first = 1;
    }
    if (first >= line.words.size()) {
        PARSER_report_error("ARCHETYPE WITHOUT ARGUMENTS%s", where.c_str());
        return false;
    }
    for (size_t k = first; k < line.words.size(); k++) {
        std::string word(line.words[k].text);
        syntax_argument argument;
        // Example: "W(script)[CF]" splits into before "W(script)" and letters "CF", then into base
        // "W" and description "script".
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
        // The base is kept as written, while the alternates come from the parameter's text when
        // one has that name.
        if (!parse_alternates(base, argument.alternates, where)) return false;
        archetype.arguments.push_back(argument);
    }
    return true;
}

// ------------------------------------------------------------------ matching

struct word_test {
    // Set when a "-" was set aside because the word's list allows it.
    bool negated = false;
    bool inverted = false;
    // Set for the ENTITY.VARIABLE form, where index is the first name and second_index is the
    // second.
    bool two_words = false;
    int index = -1;        // of the word, or of W1
    int second_index = -1; // of W2
};

// How a list lets a word carry "-" and "!": 0 operations (neither is set
// aside), 1 comparisons ("-" only), 2 every other list (both).
int strip_class(int list)
{
    // The list >= 0 test keeps an unknown list (-1) from matching a role index that is also -1
    // because the definition lacks that list.
    if (list >= 0 && list == math_list_index) return 0;
    if (list >= 0 && (list == compare_list_index || list == math_compare_list_index)) return 1;
    return 2;
}

// The word without the "-" and "!" that its list lets it carry: a "-"
// anywhere negates, a "!" inverts; each takes the first character away.
std::string_view stripped_for_class(std::string_view word, int strip, bool &negated, bool &inverted)
{
    negated = inverted = false;
    // Example under class 2: "-!X" loses "-" and becomes "!X", then loses "!" and becomes "X",
    // with both flags set. Under class 0, "-X" is looked up as written.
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
        // Only the variable list accepts a dot, and a trailing dot as in "A." fails. The text
        // before the first dot and the text after it must both be variables.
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

// What each distinct word of the script being processed was found to be, so
// that a word is looked up in a list once per script however many lines and
// archetypes try it; and what each shape of its lines matched and how its
// first line was encoded, so that a later line of the shape is matched and
// encoded by copying. The lists do not change while a script is processed.
struct word_memo {
    // Marks "not looked up yet", as distinct from -1, which means "looked up and absent".
    static constexpr int UNKNOWN = -2;
    uint32_t generation = 0; // of the text it is for
    // The table sizes the vectors below were built for; found has one row of lists entries per
    // symbol.
    size_t lists = 0, symbols = 0;
    std::vector<int> found; // per symbol and list: the word's index, -1 when not in the list
    // Three entries per symbol, one for each strip class 0 to 2, because the same word is a
    // different key once "-" or "!" is set aside.
    std::vector<int> keys;  // per symbol and "-"/"!" rule: the key word it is, -1 none
    struct shape_result {
        // Stays UNKNOWN when no archetype matched, so each line of a failing shape is matched, and
        // reported, again.
        int archetype = UNKNOWN;
        // Points at count entries of word_memo::alternates, one chosen alternate per word.
        uint32_t first_alternate = 0; // in alternates
        uint32_t first_template = 0;  // in temp_shape_arguments: the arguments of its first line
        uint32_t first_number = 0;    // in numbers: the positions of its number words
        uint32_t number_count = 0;
        int block_flags = 0, block_character = 0;
        bool encoded = false;
        // Encoding its first line reported something: every line of it is encoded word by word.
        bool repeat = false;
    };
    // Indexed by a line's shape number.
    std::vector<shape_result> shapes;
    // Runs of chosen alternate indices, one run per matched shape, copied back into
    // chosen_alternates on a hit.
    std::vector<int> alternates; // the shape arguments are in temp_shape_arguments
    // Positions of the number words of each shape's first line, used to recheck numbers on later
    // lines of that shape.
    std::vector<uint16_t> numbers;

    // Ready for the text read last and the lists as they are.
    void prepare()
    {
        // Everything is rebuilt only when the text, the list count, the symbol count or the shape
        // count changes; otherwise what earlier lines found stays valid across calls.
        if (generation == PARSER_text_generation() && lists == compiler_word_lists.size() &&
            symbols == PARSER_symbol_count() && shapes.size() == PARSER_shape_count()) {
            return;
        }
        generation = PARSER_text_generation();
        lists = compiler_word_lists.size();
        symbols = PARSER_symbol_count();
        found.assign(symbols * lists, UNKNOWN);
        keys.assign(symbols * 3, UNKNOWN);
        shapes.assign(PARSER_shape_count(), shape_result());
        alternates.clear();
        temp_shape_arguments.clear();
        numbers.clear();
    }
    // The key word (of the archetype index) that the word is under a rule, or -1.
    int key_of(int symbol, std::string_view text, int strip)
    {
        // Example: a symbol for "-FOO" looks up "-FOO" under class 0 and "FOO" under classes 1 and
        // 2, each cached in its own slot.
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
    int index_in(int symbol, std::string_view text, int list)
    {
        // A miss is cached as -1, so a word absent from a list is only tested once per script.
        int &index = found[(size_t)symbol * lists + (size_t)list];
        if (index == UNKNOWN) {
            word_test test;
            index = test_word(text, list, test) ? test.index : -1;
        }
        return index;
    }
};
word_memo memo;
// The symbol of each word of the line matched last. PARSER_process_script reads it while encoding
// that same line, so encoding has to follow that line's match.
std::vector<int> line_symbols;

// Symbol 0 stands for every number: a number matches by being one.
bool alternate_matches(std::string_view word, int symbol, const syntax_alternate &alternate)
{
    bool number = symbol == 0;
    // Number and offset lists accept exactly the number symbol 0, and no other list accepts it.
    if (alternate.list == number_list_index || alternate.list == offset_list_index) return number;
    // An alternate or symbol outside the memo's tables fails rather than reading beyond them.
    if (number || (size_t)alternate.list >= memo.lists || (size_t)symbol >= memo.symbols) return false;
    int index = memo.index_in(symbol, word, alternate.list);
    if (index < 0) return false;
    if (alternate.word < 0) return true;
    const compiler_word_list *list = PARSER_list(alternate.list);
    // The words are compared by text, not by index, so an alternate naming a word that appears
    // twice in its list matches either copy.
    return alternate.word < (int)list->words.size() && list->words[(size_t)alternate.word] == list->words[(size_t)index];
}

// The archetypes of one argument count. Most archetypes name one word (their
// command word) at a fixed position; a line can only match those whose word
// it holds there, so they are found by that word. The others are tried always.
struct archetype_group {
    // Archetypes whose key argument sits at the same position and is stripped under the same
    // class; one lookup of the line's word there finds all of them.
    struct key_slot {
        int position;
        int strip;
        // Indexed by key number; each candidates list holds archetype indices in ascending order
        // because they are added in declaration order.
        std::vector<int> by_key; // key word number -> position in candidates, or -1
        std::vector<std::vector<int>> candidates;
    };
    // Archetypes without a key argument, tried for every line of this argument count.
    std::vector<int> generic;
    std::vector<key_slot> slots;
};
std::vector<archetype_group> archetype_groups; // by argument count
// The archetype count the index was built for; the initial (size_t)-1 forces the first match to
// build it.
size_t indexed_archetypes = (size_t)-1;

// The argument whose words find an archetype: every alternate one word of a
// list of one "-" and "!" rule (not numbers, not variables, which may be
// written ENTITY.VARIABLE); a command word is preferred. -1 when none.
int key_argument(const command_syntax_archetype &archetype)
{
    // An argument qualifies when every alternate names one existing word of a list other than the
    // number, offset or variable lists, all of those lists share one strip class, and each word
    // fits PARSER_MAX_NAME. The first qualifying argument whose lists are all command lists wins;
    // otherwise the first qualifying argument is used.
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
    // An archetype is shown when any of its command words equals any word of the line, whichever
    // positions they are at.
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
        // Four forms are shown; a fifth matching form adds "..." instead and ends the search.
        if (shown++ == 4) {
            hint += "\n   ...";
            break;
        }
        hint += "\n   " + PARSER_archetype_text(archetype);
    }
    return hint.empty() ? hint : "\nTHE FORMS OF THAT COMMAND ARE:" + hint;
}

// ------------------------------------------------------------------ naming the word a line could not match

// Edit distance with adjacent swaps counted as one edit; anything above
// `bound` comes back as bound + 1.
int word_distance(std::string_view a, std::string_view b, int bound)
{
    // This is the optimal string alignment distance: "AB" to "BA" is 1, and "VELOCTY_X" to
    // "VELOCITY_X" is 1 (one insertion).
    int la = (int)a.size(), lb = (int)b.size();
    // The length difference alone is a lower bound on the distance.
    if (std::abs(la - lb) > bound) return bound + 1;
    // before is row i-2, which is needed for swaps; previous is row i-1; current is row i.
    std::vector<int> before((size_t)lb + 1), previous((size_t)lb + 1), current((size_t)lb + 1);
    for (int j = 0; j <= lb; j++) previous[(size_t)j] = j;
    for (int i = 1; i <= la; i++) {
        current[0] = i;
        int row_best = i;
        for (int j = 1; j <= lb; j++) {
            int cost = a[(size_t)i - 1] == b[(size_t)j - 1] ? 0 : 1;
            int best = std::min({previous[(size_t)j] + 1, current[(size_t)j - 1] + 1, previous[(size_t)j - 1] + cost});
            if (i > 1 && j > 1 && a[(size_t)i - 1] == b[(size_t)j - 2] && a[(size_t)i - 2] == b[(size_t)j - 1]) {
                best = std::min(best, before[(size_t)j - 2] + 1);
            }
            current[(size_t)j] = best;
            row_best = std::min(row_best, best);
        }
        // Each entry of a row is at least the smallest entry of the row above, so once a whole row
        // exceeds bound the result does too.
        if (row_best > bound) return bound + 1;
        // Rotates the rows: current's old storage becomes the next row to overwrite.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[(size_t)lb], bound + 1);
}

// Up to three words nearest to `word`, in list order: within two edits, and
// within a third of the word's length for short words. Only the words at the
// smallest distance found are offered, so that a plain slip (VELOCTY_X) names
// the one word meant rather than its neighbours too.
std::vector<std::string_view> nearest_words(std::string_view word, const std::vector<std::string_view> &pool)
{
    // The bound is a third of the word's length, clamped to 1 to 2: a 4-letter word allows 1 edit
    // and "VELOCTY_X" (9 letters) allows 2.
    int bound = std::max(1, std::min(2, (int)word.size() / 3));
    std::vector<std::pair<int, std::string_view>> near;
    for (std::string_view candidate : pool) {
        int distance = word_distance(word, candidate, bound);
        // Exact matches are skipped, as are candidates that would need as many edits as they have
        // letters; for example "AB" does not suggest "X", at distance 2.
        if (distance == 0 || distance > bound || distance >= (int)candidate.size()) continue;
        bool seen = false;
        for (const auto &known : near) seen |= known.second == candidate;
        if (!seen) near.emplace_back(distance, candidate);
    }
    int best = bound + 1;
    for (const auto &known : near) best = std::min(best, known.first);
    std::vector<std::string_view> nearest;
    for (size_t i = 0; i < near.size() && nearest.size() < 3; i++) {
        if (near[i].first == best) nearest.push_back(near[i].second);
    }
    return nearest;
}

// Example: {A, B, C} with " or " gives "A, B or C"; a single word is returned alone.
std::string joined(const std::vector<std::string_view> &words, const char *last_joint)
{
    std::string text;
    for (size_t i = 0; i < words.size(); i++) {
        if (i > 0) text += i + 1 == words.size() ? last_joint : ", ";
        text += words[i];
    }
    return text;
}

// Whether a word fits an alternate, as the matcher decides it.
bool word_fits(std::string_view word, const syntax_alternate &alternate)
{
    // Decides the same way alternate_matches does, but without the memo, so the hints can test any
    // word against any argument.
    bool number = PARSER_is_number_word(word);
    if (alternate.list == number_list_index || alternate.list == offset_list_index) return number;
    const compiler_word_list *list = PARSER_list(alternate.list);
    if (number || !list) return false;
    word_test test;
    if (!test_word(word, alternate.list, test)) return false;
    return alternate.word < 0 ||
           (alternate.word < (int)list->words.size() && list->words[(size_t)alternate.word] == list->words[(size_t)test.index]);
}

bool argument_fits(std::string_view word, const syntax_argument &argument)
{
    for (const syntax_alternate &alternate : argument.alternates) {
        if (word_fits(word, alternate)) return true;
    }
    return false;
}

// True only when the argument has alternates and each of them names one word.
bool names_one_word(const syntax_argument &argument)
{
    for (const syntax_alternate &alternate : argument.alternates) {
        if (alternate.word < 0) return false;
    }
    return !argument.alternates.empty();
}

// The command words of the archetypes, once each.
std::vector<std::string_view> command_words()
{
    // Ordered by first appearance in the archetype list.
    std::vector<std::string_view> words;
    for (const command_syntax_archetype &archetype : command_syntax_archetype_list) {
        for (const syntax_argument &argument : archetype.arguments) {
            for (const syntax_alternate &alternate : argument.alternates) {
                if (alternate.word < 0 || !is_command_list(alternate.list)) continue;
                std::string_view word = PARSER_list(alternate.list)->words[(size_t)alternate.word];
                if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
            }
        }
    }
    return words;
}

// "unknown KIND 'WORD'" and the words near it, for one word that fits no
// alternate of its argument. The argument's first list is the one it
// expects; a variable position offers every variable name.
std::string name_unfit_word(std::string_view word, const syntax_argument &argument)
{
    // Three kinds of message: a fixed word expected (suggest among those words), a number expected
    // or given, or a word of a list (suggest among that list's words).
    std::string quoted = "'" + std::string(word) + "'";
    if (names_one_word(argument)) {
        std::vector<std::string_view> expected;
        for (const syntax_alternate &alternate : argument.alternates) {
            const compiler_word_list *list = PARSER_list(alternate.list);
            // names_one_word has already ensured alternate.word >= 0, so only the upper end is
            // checked.
            if (list && alternate.word < (int)list->words.size()) expected.push_back(list->words[(size_t)alternate.word]);
        }
        std::vector<std::string_view> near = nearest_words(word, expected);
        if (!near.empty()) return "unknown word " + quoted + " (did you mean " + joined(near, " or ") + "?)";
        return "unknown word " + quoted + " (expected " + joined(expected, " or ") + ")";
    }
    // The first alternate that takes any word of its list decides the expected kind; if no list is
    // found for it, only the plain message is given.
    int expected = -1;
    for (const syntax_alternate &alternate : argument.alternates) {
        if (alternate.word < 0) {
            expected = alternate.list;
            break;
        }
    }
    const compiler_word_list *list = PARSER_list(expected);
    if (!list) return "unknown word " + quoted;
    if (expected == number_list_index || expected == offset_list_index) return quoted + " is not a number";
    if (PARSER_is_number_word(word)) {
        return quoted + " is a number; a word of " + list->name + " goes here";
    }
    bool negated, inverted;
    std::string_view rest = stripped_word(word, expected, negated, inverted);
    size_t dot = find_char(rest, '.');
    if (dot != std::string_view::npos && expected == variable_list_index) {
        // ENTITY.VARIABLE: name the part that is not a variable.
        std::string_view first = rest.substr(0, dot);
        rest = PARSER_find_word(expected, first) < 0 ? first : rest.substr(dot + 1);
        quoted = "'" + std::string(rest) + "'";
    }
    // Suggestions are drawn from the stripped word, so "-VELOCTY_X" is compared as "VELOCTY_X".
    std::vector<std::string_view> pool(list->words.begin(), list->words.end());
    std::vector<std::string_view> near = nearest_words(rest, pool);
    if (expected == variable_list_index || is_command_list(expected)) {
        std::string text = (expected == variable_list_index ? "unknown variable " : "unknown command ") + quoted;
        return near.empty() ? text : text + " (did you mean " + joined(near, " or ") + "?)";
    }
    // The argument's description says what the word should be ("script"), else its list's name.
    std::string kind = argument.description.empty() ? list->name : argument.description;
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    std::string text = "unknown " + kind + " " + quoted;
    // The description, when set, names the kind in lower case, while the suggestions name the list
    // itself, as in "unknown script 'X' (LIST has Y, Z)".
    return near.empty() ? text : text + " (" + list->name + " has " + joined(near, ", ") + ")";
}

// The lines that name what a failed line got wrong: its unknown command, a
// wrong number of words, or the words that fit no argument of the nearest
// form of its command (the one with the fewest misfits; a misfit where the
// form wants one given word counts a little more, so a general form wins a
// tie).
std::string naming_hint(const script_text_line &line)
{
    // Produces either an unknown command with its nearest command words, the word counts the
    // command takes, or up to three words of the nearest same-length form that fit nothing.
    size_t count = line.words.size();
    if (count == 0) return "";
    std::vector<std::string_view> commands = command_words();
    std::string_view command;
    for (const script_word &word : line.words) {
        // The command is the first word of the line that is any archetype's command word, wherever
        // it stands.
        if (command.empty() && std::find(commands.begin(), commands.end(), word.text) != commands.end()) command = word.text;
    }
    if (command.empty()) {
        std::string_view first = line.words[0].text;
        std::vector<std::string_view> near = nearest_words(first, commands);
        std::string text = "\nunknown command '" + std::string(first) + "'";
        return near.empty() ? text : text + " (did you mean " + joined(near, " or ") + "?)";
    }
    const command_syntax_archetype *best = nullptr;
    size_t best_score = SIZE_MAX;
    // The distinct argument counts of the forms that name the command, for the message given when
    // none has the line's length.
    std::vector<size_t> counts;
    for (const command_syntax_archetype &archetype : command_syntax_archetype_list) {
        bool names_command = false;
        for (const syntax_argument &argument : archetype.arguments) {
            for (const syntax_alternate &alternate : argument.alternates) {
                if (alternate.word < 0 || !is_command_list(alternate.list)) continue;
                names_command |= PARSER_list(alternate.list)->words[(size_t)alternate.word] == command;
            }
        }
        if (!names_command) continue;
        if (std::find(counts.begin(), counts.end(), archetype.arguments.size()) == counts.end()) {
            counts.push_back(archetype.arguments.size());
        }
        if (archetype.arguments.size() != count) continue;
        size_t score = 0;
        for (size_t k = 0; k < count; k++) {
            // Example: if word 2 misses a general list in form A (score 2) and a fixed word in
            // form B (score 3), form A is chosen. On an equal score the strict "<" keeps the
            // earlier form.
            if (!argument_fits(line.words[k].text, archetype.arguments[k])) score += names_one_word(archetype.arguments[k]) ? 3 : 2;
        }
        if (score < best_score) {
            best = &archetype;
            best_score = score;
        }
    }
    if (!best) {
        // Example: "'P' is written with 2, 3 or 4 words, not 5".
        std::sort(counts.begin(), counts.end());
        std::string text = "\n'" + std::string(command) + "' is written with ";
        for (size_t i = 0; i < counts.size(); i++) {
            if (i > 0) text += i + 1 == counts.size() ? " or " : ", ";
            text += std::to_string(counts[i]);
        }
        return text + " words, not " + std::to_string(count);
    }
    std::string text;
    // Misfits are named left to right, three at most.
    for (size_t k = 0, named = 0; k < count && named < 3; k++) {
        if (argument_fits(line.words[k].text, best->arguments[k])) continue;
        text += "\n" + name_unfit_word(line.words[k].text, best->arguments[k]);
        named++;
    }
    return text;
}

void report_not_whole(std::string_view word, int line_number)
{
    PARSER_report_error("'%s' IS NOT A WHOLE NUMBER BETWEEN -2147483648 AND 2147483647%s", std::string(word).c_str(),
                        PARSER_where(line_number).c_str());
}

// Fills one argument from a word and the list its chosen alternate names. Words of other lists
// rely on the match having found them in that list, since test.index then indexes the list's
// values.
void encode_word(const script_word &word, int symbol, int list, int line_number, temp_script_data &data)
{
    data.list = list;
    data.first_alias = (int16_t)word.first_alias;
    data.second_alias = (int16_t)word.second_alias;
    const compiler_word_list *target = PARSER_list(list);
    // A number that is not whole is reported but still encoded, so encoding goes on and later
    // errors on the line are reported too.
    if (list == number_list_index || list == offset_list_index) {
        int32_t value = 0;
        bool whole = PARSER_number_value(word.text, value);
        if (!whole) report_not_whole(word.text, line_number);
        data.type = target->list_value;
        data.value = value;
        data.word_index = value;
        data.number_word = word.id == PARSER_NUMBER_WORD;
        return;
    }
    word_test test;
    // Reading found the characters that change how the word is read.
    bool dot = (word.flags & WORD_DOT) != 0, sign = (word.flags & WORD_SIGN) != 0;
    // The memo holds only the index, so the "-" and "!" flags are recomputed when the word has
    // them, and dotted words are tested afresh to get their second index.
    if (!dot && symbol > 0 && (size_t)symbol < memo.symbols) {
        // The match looked the word up already.
        if (sign) stripped_word(word.text, list, test.negated, test.inverted);
        test.index = memo.index_in(symbol, word.text, list);
    } else {
        test_word(word.text, list, test);
    }
    data.flags = (test.negated ? ARG_FLAG_NEGATE : 0) | (test.inverted ? ARG_FLAG_INVERT : 0);
    data.word_index = test.index;
    // For A.B, type becomes A's value and value becomes B's value, and ARG_FLAG_IDENTITY marks the
    // pair.
    if (test.two_words) {
        data.flags |= ARG_FLAG_IDENTITY;
        data.type = target->values[(size_t)test.index];
        data.value = target->values[(size_t)test.second_index];
    } else {
        data.type = target->list_value;
        data.value = target->values[(size_t)test.index];
    }
    // On words of other lists, "-" and "!" only bring a warning; the flags stay set in the
    // argument.
    if (list != variable_list_index && list != constant_list_index) {
        if (test.negated) {
            PARSER_report_warning("ILLEGAL NEGATION OF WORD '%s' OF FROM WORD LIST '%s'%s", std::string(word.text).c_str(),
                                  target->name.c_str(), PARSER_where(line_number).c_str());
        }
        if (test.inverted) {
            PARSER_report_warning("ILLEGAL INVERSION OF WORD '%s' OF FROM WORD LIST '%s'%s", std::string(word.text).c_str(),
                                  target->name.c_str(), PARSER_where(line_number).c_str());
        }
    }
}

// --------------------------------------------------------- depths and jumps

std::string command_text(int line)
{
    // The name used for a line in block errors: its first argument from a command list, else its
    // first argument, else "?".
    const temp_tokenised_line &t = temp_tokenised_script[(size_t)line];
    for (const temp_script_data &argument : t.arguments) {
        if (is_command_list(argument.list)) return std::string(PARSER_argument_text(t, argument));
    }
    return t.arguments.empty() ? std::string("?") : std::string(PARSER_argument_text(t, t.arguments[0]));
}

// Keeps a stack of open blocks with their block characters. A close pops the stack only when the
// characters agree, but it always lowers the depth, so depths follow the marks even when blocks
// are mismatched, and a stray close can make depths negative.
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
        // Past the error cap, reporting stops but depths are still assigned, since the jump pass
        // needs them.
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
            // A closing line takes the depth after the decrement and an opening line the depth
            // before the increment. For example an opener at 0, its body at 1 and its closer at 0.
            depth--;
        }
        line.depth = depth;
        if (line.block_flags & BLOCK_OPENS) {
            // Too many open blocks is reported once, and the block is still pushed so later closes
            // still pair up.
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
        // Ten unclosed blocks are named; at the eleventh, the rest are only counted, as
        // open.size() - 10.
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
    // lowest covers depth - 1 of every line, since the "lesser" jumps look one level up; it starts
    // at 0 so an empty range cannot occur.
    int lowest = 0, highest = 0;
    for (const temp_tokenised_line &line : temp_tokenised_script) {
        lowest = std::min(lowest, line.depth - 1);
        highest = std::max(highest, line.depth);
    }
    // nearest[d - lowest]: the line of depth d found last in the sweep, or -1.
    std::vector<int> nearest((size_t)(highest - lowest + 1), -1);
    std::vector<int> targets((size_t)count, -1);
    auto at_depth = [&](int depth) -> int & { return nearest[(size_t)(depth - lowest)]; };
    // Each line reads the table before writing itself into it, so a line never jumps to itself.
    // "Next" means the nearest later line of exactly that depth, whatever depths lie between.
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
    // The forward sweep reuses the table, now holding the nearest earlier line at each depth.
    std::fill(nearest.begin(), nearest.end(), -1);
    for (int k = 0; k < count; k++) {
        const temp_tokenised_line &line = temp_tokenised_script[(size_t)k];
        int flags = line.block_flags;
        // A previous-equal jump applies only when neither "next" flag is set, the same precedence
        // as in the backward sweep.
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
        // The message follows the same precedence as the sweeps; the jump is still stored, with
        // target 0.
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
        // Without an offset list, jumps are reported once and left out for every line.
        if (offset_list_index < 0) {
            if (!missing_offset_reported) {
                PARSER_report_error("JUMPS CANNOT BE STORED: THE LANGUAGE DEFINITION HAS NO OFFSET LIST");
            }
            missing_offset_reported = true;
            continue;
        }
        // A shaped line shares its template, so its target goes into arguments.jump, and its count
        // grows by one past its words.
        if (line.arguments.shaped) {
            line.arguments.jump = target;
            line.arguments.count = line.arguments.word_count + 1;
            continue;
        }
        // The line was given room for it after its arguments.
        size_t slot = (size_t)line.arguments.first + line.arguments.count;
        // A slot beyond the store is left unwritten, and the count stays as it was.
        if (slot >= temp_arguments.size()) continue;
        temp_arguments[slot] = PARSER_jump_argument(target);
        line.arguments.count++;
    }
}
} // namespace

// ---------------------------------------------------------------- archetypes

void PARSER_index_archetypes()
{
    // Two passes: the first numbers every key word so that each slot's by_key can be sized to the
    // final key count; the second places the archetypes.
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
        // Every alternate of a key argument shares this strip class, as key_argument requires.
        key.strip = strip_class(alternates[0].list);
        for (const syntax_alternate &alternate : alternates) {
            const std::string &word = PARSER_list(alternate.list)->words[(size_t)alternate.word];
            // try_emplace keeps a word's first number, so archetypes that share a command word
            // share its key.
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
            // A key argument with the same position but another strip class gets a slot of its
            // own.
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
            // An archetype listing the same key word twice is added once, because it would be the
            // last entry already.
            if (list.empty() || list.back() != (int)a) list.push_back((int)a);
        }
    }
    indexed_archetypes = command_syntax_archetype_list.size();
}

// Reads definition lines after the header up to the "#END" line and returns that line's index, or
// the script size when there is none. Lines that fail are reported and dropped, so the archetypes
// after them move to lower indices.
int PARSER_create_command_syntax_list(int line)
{
    command_syntax_archetype_list.clear();
    // The cache is emptied because syntax parameters may have changed since the last list was
    // read.
    parsed_alternates.clear();
    int end = line + 1;
    while (end < (int)parser_script.size() && parser_script[(size_t)end].words[0].text != "#END") {
        command_syntax_archetype archetype;
        if (parse_archetype(parser_script[(size_t)end], archetype)) command_syntax_archetype_list.push_back(std::move(archetype));
        end++;
    }
    if (end >= (int)parser_script.size()) {
        PARSER_report_error("#COMMAND_SYNTAX_LIST HAS NO #END LINE%s",
                            PARSER_where(parser_script[(size_t)line].source_line).c_str());
    }
    PARSER_index_archetypes();
    return end;
}

// Takes the second word as the name and the third as the text; further words are ignored. A later
// parameter with a name already used has no effect, because lookup stops at the first.
void PARSER_add_syntax_parameter_list(int line)
{
    const script_text_line &text = parser_script[(size_t)line];
    std::string where = PARSER_where(text.source_line);
    if (text.words.size() < 3) {
        PARSER_report_error("#COMMAND_SYNTAX_PARAMETER_LIST NEEDS A NAME AND A TEXT%s", where.c_str());
        return;
    }
    std::string name(text.words[1].text);
    std::string alternates(text.words[2].text);
    if (name.size() > PARSER_MAX_NAME || alternates.size() > PARSER_MAX_PARAMETER_TEXT) {
        PARSER_report_error("SYNTAX PARAMETER '%s': THE NAME HOLDS AT MOST %zu AND THE TEXT AT MOST %zu CHARACTERS%s",
                            name.c_str(), PARSER_MAX_NAME, PARSER_MAX_PARAMETER_TEXT, where.c_str());
        return;
    }
    syntax_parameter_list.push_back({name, alternates});
}

// Returns the index of the first declared archetype that the line matches, or -1 after reporting.
// It also leaves line_symbols and chosen_alternates set for the encoder.
int PARSER_find_matching_archetype_for_line(int line)
{
    const script_text_line &text = parser_script[(size_t)line];
    size_t count = text.words.size();
    // The line flag only leads into the word scan; the first word missing its second part is
    // reported and ends the match.
    if (text.flags & WORD_MISSING_SECOND) {
        for (const script_word &word : text.words) {
            if (!(word.flags & WORD_MISSING_SECOND)) continue;
            PARSER_report_error("WORD1.WORD2 missing WORD2 '%s' IN SCRIPT '%s' AT LINE %d", std::string(word.text).c_str(),
                                error_current_script.c_str(), text.source_line);
            return -1;
        }
    }
    chosen_alternates.assign(count, -1);
    // The index is rebuilt whenever the archetype count differs from when it was last built.
    if (indexed_archetypes != command_syntax_archetype_list.size()) PARSER_index_archetypes();
    memo.prepare();
    line_symbols.resize(count);
    for (size_t k = 0; k < count; k++) line_symbols[k] = PARSER_word_symbol(text.words[k]);
    word_memo::shape_result *known =
        text.shape >= 0 && (size_t)text.shape < memo.shapes.size() ? &memo.shapes[(size_t)text.shape] : nullptr;
    // A shape already matched copies its chosen alternates and skips matching altogether.
    if (known && known->archetype >= 0) {
        std::copy_n(memo.alternates.begin() + known->first_alternate, count, chosen_alternates.begin());
        return known->archetype;
    }
    auto remember = [&](int archetype) {
        if (known) {
            known->archetype = archetype;
            known->first_alternate = (uint32_t)memo.alternates.size();
            memo.alternates.insert(memo.alternates.end(), chosen_alternates.begin(), chosen_alternates.end());
        }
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
            // Number words (symbol 0) are never key words, so such slots are skipped.
            if (symbol == 0 || (size_t)symbol >= memo.symbols) continue;
            int key = memo.key_of(symbol, text.words[(size_t)slot.position].text, slot.strip);
            if (key < 0 || key >= (int)slot.by_key.size() || slot.by_key[(size_t)key] < 0) continue;
            sources.push_back(&slot.candidates[(size_t)slot.by_key[(size_t)key]]);
        }
    }
    const std::vector<int> *candidates = &none;
    // A single source is already ascending and used as it is. Several are merged, sorted and made
    // unique, so each archetype is tried once and the earliest declared one wins.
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
        // Each word takes the first alternate of its argument that fits; a word that fits none
        // ends the try of that archetype.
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
    for (const script_word &word : text.words) {
        words += word.text;
        words += ' ';
    }
    PARSER_report_error("ERROR = '%s'\nIN SCRIPT '%s' AT LINE %d%s", words.c_str(), error_current_script.c_str(),
                        text.source_line, (forms_hint(text) + naming_hint(text)).c_str());
    return -1;
}

// Encodes the whole script. New errors are counted against PARSER_MAX_ERRORS_PER_SCRIPT, and after
// that many the remaining lines are not checked.
void PARSER_process_script()
{
    temp_tokenised_script.clear();
    temp_arguments.clear();
    temp_tokenised_script.reserve(parser_script.size());
    memo.prepare();
    constexpr int jumps = JUMP_TO_NEXT_EQUAL | JUMP_TO_NEXT_LESSER | JUMP_TO_PREVIOUS_EQUAL | JUMP_TO_BEFORE_NEXT_LESSER;
    int errors_before = PARSER_error_count(), errors = errors_before;
    for (size_t i = 0; i < parser_script.size(); i++) {
        if (errors - errors_before >= PARSER_MAX_ERRORS_PER_SCRIPT) {
            PARSER_report_error("TOO MANY ERRORS IN SCRIPT '%s'; THE REST OF IT FROM LINE %d ON IS NOT CHECKED",
                                error_current_script.c_str(), parser_script[i].source_line);
            break;
        }
        const script_text_line &text = parser_script[i];
        // The entry is added before matching, so a line that matches nothing still has an entry,
        // with no arguments.
        temp_tokenised_line &line = temp_tokenised_script.emplace_back();
        line.source_line = text.source_line;
        line.text_line = (int)i;
        line.shape = text.shape;
        size_t count = text.words.size();
        word_memo::shape_result *known =
            text.shape >= 0 && (size_t)text.shape < memo.shapes.size() ? &memo.shapes[(size_t)text.shape] : nullptr;
        // Reuses the first line of the shape unless encoding that line produced messages; the
        // words' own numbers are read through text.first_number.
        if (known && known->encoded && !known->repeat) {
            // A later line of a shape: the first line's arguments, with its own numbers.
            line.archetype = known->archetype;
            line.block_flags = known->block_flags;
            line.block_character = known->block_character;
            line.arguments.shaped = true;
            line.arguments.first = known->first_template;
            line.arguments.count = line.arguments.word_count = (uint32_t)count;
            line.arguments.numbers = text.first_number;
            // Only a line flagged with a bad number walks its number positions to report them.
            if (!(text.flags & WORD_BAD_NUMBER)) continue;
            const uint16_t *number = memo.numbers.data() + known->first_number;
            for (const uint16_t *end = number + known->number_count; number < end; number++) {
                const script_word &word = text.words[*number];
                if (word.flags & WORD_BAD_NUMBER) {
                    report_not_whole(word.text, line.source_line);
                    errors = PARSER_error_count();
                }
            }
            continue;
        }
        // first is set before matching, so a line that fails owns an empty run at this offset.
        line.arguments.first = (uint32_t)temp_arguments.size();
        int archetype = PARSER_find_matching_archetype_for_line((int)i);
        errors = PARSER_error_count();
        if (archetype < 0) continue;
        const command_syntax_archetype &form = command_syntax_archetype_list[(size_t)archetype];
        line.archetype = archetype;
        line.block_flags = form.block_flags;
        line.block_character = form.block_character;
        // Room for the jump the jump pass adds.
        bool jump = (form.block_flags & jumps) != 0;
        // The store is extended and every slot default-constructed, including the jump slot, which
        // jump_pass fills.
        temp_script_data *arguments = temp_arguments.extend(count + jump);
        for (size_t k = 0; k < count + jump; k++) new (arguments + k) temp_script_data();
        line.arguments.count = (uint32_t)count;
        // Any message during encoding, whether error or warning, marks the shape for word-by-word
        // encoding so that each line reports its own.
        size_t messages_before = PARSER_messages().size();
        for (size_t k = 0; k < count; k++) {
            // chosen_alternates is still the one from this line's match just above.
            const syntax_alternate &alternate = form.arguments[k].alternates[(size_t)chosen_alternates[k]];
            temp_script_data &argument = line.arguments.written(k);
            encode_word(text.words[k], line_symbols[k], alternate.list, line.source_line, argument);
            argument.text_word = (int16_t)k;
        }
        errors = PARSER_error_count();
        // Only the first encoding of a shape is kept, and only when this line matched the shape's
        // remembered archetype.
        if (known && !known->encoded && known->archetype == archetype) {
            known->encoded = true;
            known->repeat = PARSER_messages().size() != messages_before;
            known->first_template = (uint32_t)temp_shape_arguments.size();
            temp_script_data *kept = temp_shape_arguments.extend(count);
            // Only the word arguments are copied; a shaped line's jump is kept in arguments.jump
            // instead.
            memcpy((void *)kept, arguments, count * sizeof *kept);
            known->block_flags = form.block_flags;
            known->block_character = form.block_character;
            // Only number words differ from line to line of a shape.
            known->first_number = (uint32_t)memo.numbers.size();
            // Number words are recorded because they are the only words that differ between lines
            // of a shape.
            for (size_t k = 0; k < count; k++) {
                if (text.words[k].id == PARSER_NUMBER_WORD) memo.numbers.push_back((uint16_t)k);
            }
            known->number_count = (uint32_t)(memo.numbers.size() - known->first_number);
        }
    }
    // A line that matched nothing has lost its block marks; the block errors
    // that would follow from that say nothing new.
    bool report = PARSER_error_count() == errors_before;
    // Depths must be set before jumps, since jump_pass looks lines up by depth.
    depth_pass(report);
    jump_pass(report);
}
