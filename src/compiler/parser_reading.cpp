// Reading script text: comments, labels, "#DEFINE" aliases, and the words of
// every line, each given what matching needs while its bytes are at hand
// (its id, its symbol after aliases, a number's value) and each line its shape.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "compiler/parser.h"
#include "compiler/parser_internal.h"
#include "storage/file_stuff.h"
#include "storage/project_files.h"

// The byte loops use SSE2 where the compiler offers it; KESTRAN_NO_SIMD
// builds the portable loops instead (they give the same results).
#if defined(__SSE2__) && !defined(KESTRAN_NO_SIMD)
#define PARSER_SSE2 1
#include <emmintrin.h>
#endif

namespace {
// Made before (so destroyed after) the tables whose words point into it. It
// starts small (most scripts are) and takes its large blocks from the
// large-page memory when a script is long.
std::pmr::monotonic_buffer_resource text_arena(64u << 10, LARGE_MEMORY_resource());
} // namespace

flat_table<kept_word> parser_words;
flat_table<int32_t> parser_numbers;
std::pmr::vector<script_text_line> parser_script(LARGE_MEMORY_resource());
alias_name_list aliases_from;
std::vector<std::string> aliases_to;

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes that no word may hold: control characters other than the blanks.
bool is_control_byte(char c)
{
    unsigned char u = (unsigned char)c;
    return (u < 32 && c != '\t' && c != '\r' && c != '\n') || u == 127;
}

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

// What each byte is to the word scanner.
constexpr uint8_t BYTE_BLANK = 1, BYTE_NUMBER = 2, BYTE_DIGIT = 4;
constexpr std::array<uint8_t, 256> byte_classes = [] {
    std::array<uint8_t, 256> classes{};
    for (int b = 0; b < 256; b++) {
        uint8_t c = 0;
        if (b == ' ' || b == '\t' || b == '\r' || b == '\n') c |= BYTE_BLANK;
        if ((b >= '0' && b <= '9') || b == '!' || b == '-' || b == '.') c |= BYTE_NUMBER;
        if (b >= '0' && b <= '9') c |= BYTE_DIGIT;
        classes[(size_t)b] = c;
    }
    return classes;
}();

// Every text the words are read from (the mapped lines and the words the
// aliases make) is followed by at least this many bytes that belong to the
// text store and are written: its texts are read eight bytes at a time,
// past their ends, and what lies past an end is masked away.
constexpr size_t TEXT_SLACK = 16;

// The first length bytes (1 to 8) of a value loaded from memory.
inline uint64_t first_bytes(uint64_t loaded, size_t length)
{
    if (length >= 8) return loaded;
    if constexpr (std::endian::native == std::endian::little) return loaded & (~0ull >> (64 - 8 * length));
    else return loaded & (~0ull << (64 - 8 * length));
}

inline uint64_t load8(const char *p)
{
    uint64_t value;
    memcpy(&value, p, 8);
    return value;
}

// Mixes the bits of a value one to one: different values, different results.
inline uint64_t mix(uint64_t value)
{
    value = (value ^ (value >> 33)) * 0xff51afd7ed558ccdull;
    value = (value ^ (value >> 33)) * 0xc4ceb9fe1a85ec53ull;
    return value ^ (value >> 33);
}

// The hash of a text of more than eight bytes, eight at a time.
uint64_t long_hash_of(std::string_view text)
{
    const char *p = text.data();
    size_t left = text.size();
    uint64_t hash = left * 0x9e3779b97f4a7c15ull;
    for (; left > 8; p += 8, left -= 8) {
        hash = (hash ^ load8(p)) * 0xbf58476d1ce4e5b9ull;
        hash ^= hash >> 29;
    }
    if (left > 0) hash = (hash ^ first_bytes(load8(p), left)) * 0xbf58476d1ce4e5b9ull;
    return hash ^ (hash >> 31);
}

// A text's hash. Texts of at most eight bytes and of one length have equal
// hashes only when they are equal (their bytes are mixed one to one).
inline uint64_t hash_of(std::string_view text)
{
    if (text.size() > 8) return long_hash_of(text);
    return mix(text.empty() ? 0 : first_bytes(load8(text.data()), text.size()));
}

// Whether two texts are equal, eight bytes at a time.
inline bool same_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    const char *p = a.data(), *q = b.data();
    size_t left = a.size();
    for (; left > 8; p += 8, q += 8, left -= 8) {
        if (load8(p) != load8(q)) return false;
    }
    return left == 0 || first_bytes(load8(p) ^ load8(q), left) == 0;
}

// Whether two texts of equal hashes are equal.
inline bool same_hashed_text(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.size() <= 8 || same_text(a, b));
}

// The blanks of a line and the bytes that cannot be part of a number word,
// as bits, sixteen bytes at a time; every bit past the line's end is set.
constexpr size_t LINE_MASK_WORDS = (PARSER_MAX_SCRIPT_LINE + 1) / 64 + 2;
struct line_masks {
    uint64_t blank[LINE_MASK_WORDS];
    uint64_t not_number[LINE_MASK_WORDS];
};

void classify_line(const unsigned char *line, size_t length, line_masks &masks)
{
    for (size_t w = 0; w <= length / 64 + 1; w++) masks.blank[w] = masks.not_number[w] = ~0ull;
    for (size_t at = 0; at < length; at += 16) {
        uint32_t blank = 0, not_number = 0;
#if defined(PARSER_SSE2)
        __m128i x = _mm_loadu_si128((const __m128i *)(line + at));
        __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t'))),
                                      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))));
        // A digit: the byte less '0' is below 10 unsigned, compared signed with the top bit flipped.
        __m128i flipped = _mm_xor_si128(_mm_sub_epi8(x, _mm_set1_epi8('0')), _mm_set1_epi8((char)0x80));
        __m128i numbers = _mm_or_si128(_mm_cmplt_epi8(flipped, _mm_set1_epi8((char)(0x80 + 10))),
                                       _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('!')), _mm_cmpeq_epi8(x, _mm_set1_epi8('-'))),
                                                    _mm_cmpeq_epi8(x, _mm_set1_epi8('.'))));
        blank = (uint32_t)_mm_movemask_epi8(blanks);
        not_number = (uint32_t)_mm_movemask_epi8(numbers) ^ 0xffffu;
#else
        for (size_t k = 0; k < 16; k++) {
            uint8_t c = byte_classes[line[at + k]];
            blank |= (uint32_t)((c & BYTE_BLANK) != 0) << k;
            not_number |= (uint32_t)((c & BYTE_NUMBER) == 0) << k;
        }
#endif
        if (length - at < 16) {
            uint32_t past = ~0u << (length - at);
            blank |= past;
            not_number |= past;
        }
        size_t word = at / 64, shift = at % 64;
        masks.blank[word] &= ~(0xffffull << shift) | ((uint64_t)blank << shift);
        masks.not_number[word] &= ~(0xffffull << shift) | ((uint64_t)not_number << shift);
    }
}

// The first position from "from" whose bit is clear, or limit.
inline size_t first_clear(const uint64_t *bits, size_t from, size_t limit)
{
    size_t word = from / 64;
    uint64_t found = ~bits[word] & (~0ull << (from % 64));
    while (!found) {
        if (++word * 64 >= limit) return limit;
        found = ~bits[word];
    }
    return std::min(limit, word * 64 + (size_t)std::countr_zero(found));
}

// The first position from "from" whose bit is set (there is one past every line).
inline size_t first_set(const uint64_t *bits, size_t from)
{
    size_t word = from / 64;
    uint64_t found = bits[word] & (~0ull << (from % 64));
    while (!found) found = bits[++word];
    return word * 64 + (size_t)std::countr_zero(found);
}

// Whether no bit of [from, to) is set.
inline bool none_set(const uint64_t *bits, size_t from, size_t to)
{
    size_t word = from / 64, last = (to - 1) / 64;
    uint64_t tail = ~0ull >> (63 - (to - 1) % 64);
    uint64_t head = ~0ull << (from % 64);
    if (word == last) return (bits[word] & head & tail) == 0;
    if (bits[word] & head) return false;
    for (word++; word < last; word++) {
        if (bits[word]) return false;
    }
    return (bits[last] & tail) == 0;
}

// Numbers by hash, by open addressing: one probe into a flat table and one
// compare per look-up. The keys live with the caller, which says whether
// the key of a number is the one looked for. Clearing takes no time: the
// slots of earlier generations count as empty.
class hash_index {
    struct slot {
        uint64_t hash;
        uint32_t generation;
        int32_t value;
    };
    std::vector<slot> slots;
    size_t used = 0;
    uint32_t generation = 1;

    bool taken(const slot &entry) const { return entry.generation == generation; }
    void grow()
    {
        std::vector<slot> old = std::move(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, slot{0, 0, 0});
        size_t mask = slots.size() - 1;
        for (const slot &entry : old) {
            if (!taken(entry)) continue;
            size_t i = (size_t)entry.hash & mask;
            while (taken(slots[i])) i = (i + 1) & mask;
            slots[i] = entry;
        }
    }

  public:
    void clear()
    {
        used = 0;
        if (++generation == 0) {
            std::fill(slots.begin(), slots.end(), slot{0, 0, 0});
            generation = 1;
        }
    }
    // The value whose key same(value) says is the one of this hash, or -1.
    template <typename Same> int find(uint64_t hash, Same same) const
    {
        if (slots.empty()) return -1;
        size_t mask = slots.size() - 1;
        for (size_t i = (size_t)hash & mask;; i = (i + 1) & mask) {
            const slot &entry = slots[i];
            if (!taken(entry)) return -1;
            if (entry.hash == hash && same(entry.value)) return entry.value;
        }
    }
    // Adds a value that find() did not find.
    void insert(uint64_t hash, int value)
    {
        if ((used + 1) * 2 > slots.size()) grow();
        size_t mask = slots.size() - 1;
        size_t i = (size_t)hash & mask;
        while (taken(slots[i])) i = (i + 1) & mask;
        slots[i] = {hash, generation, value};
        used++;
    }
};

// The mapped lines of the text being read and the words the aliases make,
// in blocks of the text arena: a word's text stays where it is until the
// next text is read.
struct text_store {
    char *cursor = nullptr, *limit = nullptr;
    size_t next_block = 64u << 10;

    // Room for bytes more (and the slack after them); taken with take().
    char *room(size_t bytes)
    {
        if ((size_t)(limit - cursor) < bytes + TEXT_SLACK) {
            size_t size = std::max(bytes + TEXT_SLACK, next_block);
            cursor = (char *)text_arena.allocate(size, 16);
            limit = cursor + size;
            next_block = std::min(size * 2, (size_t)16 << 20);
        }
        return cursor;
    }
    // Takes bytes (written) and writes the slack after them.
    void take(size_t bytes)
    {
        cursor += bytes;
        memset(cursor, 0, TEXT_SLACK);
    }
    std::string_view keep(std::string_view text)
    {
        char *at = room(text.size());
        memcpy(at, text.data(), text.size());
        take(text.size());
        return {at, text.size()};
    }
    void reset(size_t expected)
    {
        text_arena.release();
        cursor = limit = nullptr;
        // A whole text in one block, most of the time.
        next_block = std::max(expected + 4096, (size_t)64 << 10);
    }
};
text_store store;

// A word as written (with the aliases then in force) and what it is after them.
struct written_word {
    std::string_view written;
    std::string_view text;
    int32_t symbol;
    int32_t value;
    int16_t first_alias, second_alias;
    uint8_t flags;
};
std::vector<written_word> written_words; // by id
hash_index written_index;                // cleared when an alias is defined
std::vector<std::string_view> symbol_texts;
hash_index symbol_index;
struct shape_key {
    uint32_t first, count; // in shape_ids
};
std::vector<int32_t> shape_ids;
std::vector<shape_key> shapes;
hash_index shape_index;
uint32_t text_generation = 0;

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

// The word after the aliases; its text stays as written when none applies.
void apply_aliases(std::string_view word, written_word &result)
{
    result.text = word;
    result.first_alias = result.second_alias = -1;
    if (aliases_from.empty()) return;
    static std::string text;
    text.clear();
    int first = -1, second = -1;
    size_t dot = word.find('.');
    if (dot == std::string_view::npos) {
        append_alias_part(word, first, text);
    } else {
        append_alias_part(word.substr(0, dot), first, text);
        text += '.';
        append_alias_part(word.substr(dot + 1), second, text);
    }
    result.first_alias = (int16_t)first;
    result.second_alias = (int16_t)second;
    if (first >= 0 || second >= 0) result.text = store.keep(text);
}

// Copies sixteen bytes of a line as they map (upper case; ",", "(" and ")"
// as blanks when asked) unless one needs care: a "/" (a comment may start)
// or a control byte. False, and nothing written, when one does.
inline bool map16(const char *from, char *to, bool punctuation_on)
{
#if defined(PARSER_SSE2)
    __m128i x = _mm_loadu_si128((const __m128i *)from);
    // Control bytes: 0 to 31 (not tab, line feed or carriage return) and 127.
    __m128i control = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(-1)), _mm_cmplt_epi8(x, _mm_set1_epi8(32)));
    control = _mm_andnot_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))),
                                            _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'))),
                               control);
    __m128i careful = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('/')), _mm_cmpeq_epi8(x, _mm_set1_epi8(127))));
    if (_mm_movemask_epi8(careful)) return false;
    __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('z' + 1)));
    x = _mm_sub_epi8(x, _mm_and_si128(lower, _mm_set1_epi8('a' - 'A')));
    if (punctuation_on) {
        __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(',')), _mm_cmpeq_epi8(x, _mm_set1_epi8('('))),
                                     _mm_cmpeq_epi8(x, _mm_set1_epi8(')')));
        x = _mm_or_si128(_mm_andnot_si128(marks, x), _mm_and_si128(marks, _mm_set1_epi8(' ')));
    }
    _mm_storeu_si128((__m128i *)to, x);
    return true;
#else
    (void)from;
    (void)to;
    (void)punctuation_on;
    return false;
#endif
}

size_t count_lines(std::string_view text)
{
    size_t lines = 1, at = 0;
#if defined(PARSER_SSE2)
    // Counted in bytes (each compare gives 0 or -1), added up every 255 rounds.
    while (text.size() - at >= 16) {
        __m128i counts = _mm_setzero_si128();
        for (int round = 0; round < 255 && text.size() - at >= 16; round++, at += 16) {
            __m128i x = _mm_loadu_si128((const __m128i *)(text.data() + at));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')));
        }
        __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lines += (size_t)_mm_cvtsi128_si32(sums) + (size_t)_mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; at < text.size(); at++) lines += text[at] == '\n';
    return lines;
}

int symbol_of(std::string_view text, uint64_t hash)
{
    int symbol = symbol_index.find(hash, [&](int known) { return same_hashed_text(symbol_texts[(size_t)known], text); });
    if (symbol >= 0) return symbol;
    symbol = (int)symbol_texts.size();
    symbol_texts.push_back(text);
    symbol_index.insert(hash, symbol);
    return symbol;
}

uint8_t text_flags(std::string_view text)
{
    uint8_t flags = 0;
    for (char c : text) {
        if (c == '.') flags |= WORD_DOT;
        if (c == '-' || c == '!') flags |= WORD_SIGN;
    }
    return flags;
}

// A new word as written: its aliases, its symbol and what it is.
int add_written_word(std::string_view written, uint64_t hash, bool directives_on)
{
    written_word word;
    word.written = written;
    word.value = 0;
    if (directives_on) apply_aliases(written, word);
    else word.text = written, word.first_alias = word.second_alias = -1;
    std::string_view text = word.text;
    word.flags = text_flags(text);
    if (text.size() > PARSER_MAX_NAME) word.flags |= WORD_TOO_LONG;
    if (PARSER_is_number_word(text)) {
        word.flags |= WORD_NUMBER;
        if (!PARSER_number_value(text, word.value)) word.flags |= WORD_BAD_NUMBER;
        word.symbol = 0;
    } else {
        if (!text.empty() && text.back() == '.' && text.find('.') + 1 == text.size()) word.flags |= WORD_MISSING_SECOND;
        word.symbol = symbol_of(text, text.data() == written.data() && text.size() == written.size() ? hash : hash_of(text));
    }
    int id = (int)written_words.size();
    written_words.push_back(word);
    written_index.insert(hash, id);
    return id;
}

int shape_of(const int32_t *ids, size_t count, uint64_t hash)
{
    int shape = shape_index.find(hash, [&](int known) {
        const shape_key &key = shapes[(size_t)known];
        if (key.count != count) return false;
        const int32_t *known_ids = shape_ids.data() + key.first;
        for (size_t k = 0; k < count; k++) {
            if (known_ids[k] != ids[k]) return false;
        }
        return true;
    });
    if (shape >= 0) return shape;
    shape = (int)shapes.size();
    shapes.push_back({(uint32_t)shape_ids.size(), (uint32_t)count});
    shape_ids.insert(shape_ids.end(), ids, ids + count);
    shape_index.insert(hash, shape);
    return shape;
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
    // Words written from here on may read differently.
    written_index.clear();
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

// Splits a line (trimmed, not empty, in the text store) into its words.
void add_text_line(std::string_view line, int line_number, bool directives_on)
{
    // A line of at most PARSER_MAX_SCRIPT_LINE characters holds at most this many words.
    static std::array<int32_t, PARSER_MAX_SCRIPT_LINE / 2 + 1> ids;
    static line_masks masks;
    size_t length = std::min(line.size(), PARSER_MAX_SCRIPT_LINE);
    classify_line((const unsigned char *)line.data(), length, masks);
    size_t first = parser_words.size(), first_number = parser_numbers.size();
    size_t most = std::min(length / 2 + 1, ids.size());
    kept_word *words = parser_words.extend(most);
    uint64_t shape_hash = 0x9e3779b97f4a7c15ull;
    uint8_t line_flags = 0;
    size_t count = 0;
    // A line within one mask word (most are) finds its words from the bits
    // where words start; a longer one searches for them.
    bool short_line = length < 64;
    uint64_t blanks = masks.blank[0];
    uint64_t starts = short_line ? ~blanks & ((blanks << 1) | 1) : 0;
    for (size_t next = short_line ? 0 : first_clear(masks.blank, 0, length); count < most;) {
        size_t start, stop;
        bool number;
        if (short_line) {
            if (!starts) break;
            start = (size_t)std::countr_zero(starts);
            starts &= starts - 1;
            stop = (size_t)std::countr_zero(blanks & (~0ull << start));
            number = (masks.not_number[0] & (~0ull << start) & ~(~0ull << stop)) == 0;
        } else {
            if (next >= length) break;
            start = next;
            stop = first_set(masks.blank, start);
            number = none_set(masks.not_number, start, stop);
            next = first_clear(masks.blank, stop, length);
        }
        // A single character is a number word only when it is a digit.
        if (stop - start == 1) number = (byte_classes[(unsigned char)line[start]] & BYTE_DIGIT) != 0;
        std::string_view text(line.data() + start, stop - start);
        int32_t id;
        int32_t value = 0;
        uint8_t flags;
        // A number word is never an alias: no "#DEFINE" name is a number word,
        // holds a "." or starts with "-" or "!".
        if (number) {
            flags = WORD_NUMBER | (text.size() > PARSER_MAX_NAME ? WORD_TOO_LONG : 0);
            // Plain digits (most numbers) are read here; the rest as number words are.
            bool plain = text.size() <= 9;
            for (size_t k = 0; k < text.size() && plain; k++) {
                unsigned digit = (unsigned)(unsigned char)text[k] - '0';
                plain = digit < 10;
                value = value * 10 + (int32_t)digit;
            }
            if (!plain && !PARSER_number_value(text, value)) flags |= WORD_BAD_NUMBER;
            id = PARSER_NUMBER_WORD;
            *parser_numbers.extend(1) = value;
        } else {
            uint64_t hash = hash_of(text);
            id = written_index.find(hash, [&](int known) { return same_hashed_text(written_words[(size_t)known].written, text); });
            if (id < 0) id = add_written_word(text, hash, directives_on);
            const written_word &known = written_words[(size_t)id];
            value = known.value;
            flags = known.flags;
        }
        // Language definition words have their own limits, checked where they are used.
        if (directives_on && (flags & WORD_TOO_LONG)) {
            std::string shown(id >= 0 ? written_words[(size_t)id].text : text);
            PARSER_report_error("WORD '%s' IS LONGER THAN %zu CHARACTERS%s", shown.c_str(), PARSER_MAX_NAME,
                                PARSER_where(line_number).c_str());
            parser_words.shrink_to(first);
            parser_numbers.shrink_to(first_number);
            return;
        }
        words[count++] = kept_word{id, value, (uint16_t)start, (uint16_t)(stop - start), flags};
        ids[count - 1] = id;
        shape_hash = (shape_hash ^ (uint32_t)id) * 0xbf58476d1ce4e5b9ull;
        line_flags |= flags;
    }
    parser_words.shrink_to(first + count);
    script_text_line &text_line = parser_script.emplace_back();
    text_line.words.first = (uint32_t)first;
    text_line.words.count = (uint32_t)count;
    text_line.words.line = line.data();
    text_line.source_line = line_number;
    text_line.flags = line_flags;
    text_line.first_number = (uint32_t)first_number;
    text_line.shape = shape_of(ids.data(), count, shape_hash ^ (shape_hash >> 29));
}
} // namespace

script_word PARSER_word(const kept_word &word, const char *line)
{
    if (word.id >= 0 && word.id < (int)written_words.size()) {
        const written_word &known = written_words[(size_t)word.id];
        return {known.text, word.id, word.value, known.first_alias, known.second_alias, word.flags};
    }
    return {std::string_view(line + word.start, word.length), word.id, word.value, -1, -1, word.flags};
}

int PARSER_word_symbol(const script_word &word)
{
    if (word.id >= 0 && word.id < (int)written_words.size()) return written_words[(size_t)word.id].symbol;
    return 0;
}

size_t PARSER_symbol_count() { return symbol_texts.size(); }

size_t PARSER_shape_count() { return shapes.size(); }

std::span<const int32_t> PARSER_shape_ids(int shape)
{
    if (shape < 0 || shape >= (int)shapes.size()) return {};
    return {shape_ids.data() + shapes[(size_t)shape].first, shapes[(size_t)shape].count};
}

uint32_t PARSER_text_generation() { return text_generation; }

// ------------------------------------------------------------------ reading

bool PARSER_read_script_text(const std::string &text, bool directives_on, bool punctuation_on)
{
    parser_script.clear();
    parser_words.clear();
    parser_numbers.clear();
    store.reset(text.size());
    written_words.clear();
    written_index.clear();
    symbol_texts.assign(1, std::string_view()); // symbol 0: every number
    symbol_index.clear();
    shapes.clear();
    shape_ids.clear();
    shape_index.clear();
    text_generation++;
    size_t line_count = count_lines(text);
    parser_script.reserve(line_count);
    parser_words.reserve(text.size() / 3 + 16);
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
    const char *data = text.data();
    while (start < text.size()) {
        const void *newline = memchr(data + start, '\n', text.size() - start);
        size_t end = newline ? (size_t)((const char *)newline - data) : text.size();
        line_number++;
        // Every byte gives at most four (a control byte is shown as "\XNN").
        char *line = store.room((end - start) * 4 + 1);
        char *out = line;
        // Comments: "//" to the end of the line; "/*" to the next "*/", which may
        // follow on the same line or on a later one.
        size_t i = start;
        while (i < end) {
            // Most bytes are copied as they map: sixteen at a time while none
            // needs care, then a byte at a time in a tight loop.
            if (!in_comment) {
                while (end - i >= 16 && map16(data + i, out, punctuation_on)) i += 16, out += 16;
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
        size_t length = (size_t)(out - line);
        start = end + 1;
        size_t first = 0, last = length;
        while (first < last && is_blank(line[first])) first++;
        while (last > first && is_blank(line[last - 1])) last--;
        if (first == last) continue;
        // The line's words point into it from here on.
        store.take(last);
        std::string_view trimmed_line(line + first, last - first);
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

bool PARSER_is_number_word(std::string_view word)
{
    if (word.size() == 1) return word[0] >= '0' && word[0] <= '9';
    if (word.empty()) return false;
    for (char c : word) {
        if (!((c >= '0' && c <= '9') || c == '!' || c == '-' || c == '.')) return false;
    }
    return true;
}

bool PARSER_number_value(std::string_view word, int32_t &value)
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
