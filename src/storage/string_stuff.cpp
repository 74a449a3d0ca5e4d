/*
 * Small routines over NUL-terminated char buffers that callers own, plus a self-checking upload
 * code. Most helpers edit text in place and never lengthen it; STRING_replace_word can, and relies
 * on the caller's buffer holding STRING_REPLACE_BUFFER bytes. The upload coder packs a time, a
 * game number and up to 16 values into big-endian bytes, chains each byte to the one before,
 * appends a CRC-8 and prints each 3 bytes as 4 alphabet characters; uudecode_generic reverses
 * these steps and must be given the same count and widths.
 */
#include "storage/string_stuff.h"

#include <cstdio>
#include <cstring>
#include <ctime>

bool STRING_is_char_numerical(char c) { return c >= '0' && c <= '9'; }

bool STRING_is_it_a_number(const char *text)
{
    size_t length = strlen(text);
    // A single character must be a digit; longer text may mix digits with '!', '-' and '.' in any
    // position, so "--" passes, and an empty string passes because the loop never runs.
    if (length == 1) return STRING_is_char_numerical(text[0]);
    for (size_t i = 0; i < length; i++) {
        char c = text[i];
        if (!STRING_is_char_numerical(c) && c != '!' && c != '-' && c != '.') return false;
    }
    return true;
}

int STRING_instr_char(const char *text, char c, int from)
{
    int length = (int)strlen(text);
    if (from < 0) from = 0;
    for (int i = from; i < length; i++) {
        if (text[i] == c) return i;
    }
    return -1;
}

int STRING_instr_word(const char *text, const char *part, int from)
{
    int length = (int)strlen(text);
    if (from < 0) from = 0;
    if (from > length) return -1;
    const char *found = strstr(text + from, part);
    return found ? (int)(found - text) : -1;
}

const char *STRING_end_of_string(const char *text, const char *part)
{
    const char *found = strstr(text, part);
    return found ? found + strlen(part) : nullptr;
}

char *STRING_end_of_string(char *text, const char *part)
{
    char *found = strstr(text, part);
    return found ? found + strlen(part) : nullptr;
}

void STRING_strip_newlines(char *text)
{
    // strcspn finds the first CR or LF, so everything from the first line break on is cut, not
    // only a trailing one.
    text[strcspn(text, "\r\n")] = '\0';
}

namespace {
bool is_disposable(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}

void STRING_strip_all_disposable(char *text)
{
    size_t length = strlen(text);
    while (length > 0 && is_disposable(text[length - 1])) length--;
    text[length] = '\0';
    // Trailing whitespace is cut first so the leading scan stops at the new length; the memmove
    // copies length - start + 1 bytes to carry the terminator along.
    size_t start = 0;
    while (start < length && is_disposable(text[start])) start++;
    if (start > 0) memmove(text, text + start, length - start + 1);
}

void STRING_uppercase(char *text)
{
    for (; *text; text++) {
        if (*text >= 'a' && *text <= 'z') *text = (char)(*text - 'a' + 'A');
    }
}

void STRING_lowercase(char *text)
{
    for (; *text; text++) {
        if (*text >= 'A' && *text <= 'Z') *text = (char)(*text - 'A' + 'a');
    }
}

void STRING_replace_char(char *text, char from, char to)
{
    for (; *text; text++) {
        if (*text == from) *text = to;
    }
}

void STRING_replace_word(char *text, const char *find, const char *replacement)
{
    size_t find_length = strlen(find);
    if (find_length == 0 || strstr(replacement, find) != nullptr) return;
    size_t replacement_length = strlen(replacement);
    char *found;
    while ((found = strstr(text, find)) != nullptr) {
        size_t length = strlen(text);
        // The new length is checked before each replacement and must leave room for the
        // terminator; e.g. "cat" with "a" replaced by "oo" needs 3 - 1 + 2 = 4. When it does not
        // fit, earlier replacements stay done.
        if (length - find_length + replacement_length >= (size_t)STRING_REPLACE_BUFFER) return;
        // The tail after the match, terminator included, is shifted first so the replacement can
        // be copied into the gap; each search restarts at the beginning of the text.
        memmove(found + replacement_length, found + find_length, strlen(found + find_length) + 1);
        memcpy(found, replacement, replacement_length);
    }
}

int STRING_partial_strcmp(const char *a, const char *b)
{
    // Comparison stops at the end of the shorter string, so "abc" and "ab" compare equal (0);
    // bytes compare as unsigned.
    for (; *a && *b; a++, b++) {
        unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

const char *STRING_get_number_as_string(int value, int width, bool zero_pad)
{
    static char buffer[64];
    if (width < 0) width = 0;
    if (width > 40) width = 40;
    snprintf(buffer, sizeof buffer, zero_pad ? "%0*i" : "%*i", width, value);
    return buffer;
}

bool STRING_copy(char *out, const char *in, size_t size)
{
    if (size == 0) return false;
    size_t length = strlen(in);
    bool fits = length < size;
    // On a cut, size - 1 bytes are copied; e.g. "hello" with size 4 gives "hel" and false.
    if (!fits) length = size - 1;
    memcpy(out, in, length);
    out[length] = '\0';
    return fits;
}

// Upload codes. Layout of the payload before chaining: time (2 bytes), game
// number (2 bytes), each value in its width (most significant byte first).
// Byte i is chained as c[i] = p[i] ^ (c[i-1] * 37 + i * 11 + 0x5B); the check
// byte that follows is a CRC-8 (polynomial 0x07) of the chained bytes, so any
// single altered character of a code is detected.
namespace {
// 64 characters: the letters without I, O and l (easily misread), digits
// and five signs; never a bracket, which the upload file puts around codes.
const char upload_alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789+=*#-";
static_assert(sizeof upload_alphabet == 65);

int upload_alphabet_index(char c)
{
    for (int i = 0; i < 64; i++) {
        if (upload_alphabet[i] == c) return i;
    }
    return -1;
}

// The key depends on the previous chained byte, not the plain one, so altering one code byte also
// changes how the next byte decodes.
unsigned char chain_key(unsigned char previous, int index)
{
    return (unsigned char)(previous * 37 + index * 11 + 0x5B);
}

unsigned char crc8(const unsigned char *bytes, int count)
{
    unsigned char crc = 0;
    for (int i = 0; i < count; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++) crc = (unsigned char)((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// Encoder and decoder both clamp widths to 1..4, so they agree on byte counts for any width given.
int clamp_width(int width) { return width < 1 ? 1 : (width > 4 ? 4 : width); }
} // namespace

void uuencode_generic_at(char *out, unsigned int time_value, int game_number, int count,
                         const int *values, const int *widths)
{
    unsigned char plain[4 + UUENCODE_MAX_VALUES * 4];
    int n = 0;
    if (count < 0) count = 0;
    if (count > UUENCODE_MAX_VALUES) count = UUENCODE_MAX_VALUES;
    // Only the low 16 bits of the time and of the game number are stored.
    plain[n++] = (unsigned char)(time_value >> 8);
    plain[n++] = (unsigned char)time_value;
    plain[n++] = (unsigned char)(game_number >> 8);
    plain[n++] = (unsigned char)game_number;
    for (int v = 0; v < count; v++) {
        int width = clamp_width(widths[v]);
        // A value too big for its width keeps only its low bytes; e.g. 300 in width 1 is stored as
        // 44.
        for (int b = width - 1; b >= 0; b--) plain[n++] = (unsigned char)((unsigned int)values[v] >> (8 * b));
    }
    unsigned char chained[sizeof plain + 1 + 3];
    unsigned char previous = 0;
    for (int i = 0; i < n; i++) {
        chained[i] = (unsigned char)(plain[i] ^ chain_key(previous, i));
        previous = chained[i];
    }
    chained[n] = crc8(chained, n);
    n++;
    while (n % 3 != 0) chained[n++] = 0;
    int o = 0;
    for (int i = 0; i < n; i += 3) {
        unsigned int triple = ((unsigned int)chained[i] << 16) | ((unsigned int)chained[i + 1] << 8) | chained[i + 2];
        out[o++] = upload_alphabet[(triple >> 18) & 63];
        out[o++] = upload_alphabet[(triple >> 12) & 63];
        out[o++] = upload_alphabet[(triple >> 6) & 63];
        out[o++] = upload_alphabet[triple & 63];
    }
    out[o] = '\0';
}

void uuencode_generic(char *out, int game_number, int count, const int *values, const int *widths)
{
    uuencode_generic_at(out, (unsigned int)time(nullptr), game_number, count, values, widths);
}

bool uudecode_generic(const char *code, int *game_number, int count, int *values, const int *widths)
{
    if (count < 0 || count > UUENCODE_MAX_VALUES) return false;
    int payload = 4;
    for (int v = 0; v < count; v++) payload += clamp_width(widths[v]);
    // padded is the payload plus the check byte rounded up to a multiple of 3, as the encoder
    // makes it; a code of any other length is refused before decoding.
    int padded = (payload + 1 + 2) / 3 * 3;
    if ((int)strlen(code) != padded / 3 * 4) return false;
    unsigned char chained[4 + UUENCODE_MAX_VALUES * 4 + 1 + 3];
    for (int i = 0, o = 0; o < padded; i += 4, o += 3) {
        unsigned int triple = 0;
        for (int k = 0; k < 4; k++) {
            int index = upload_alphabet_index(code[i + k]);
            if (index < 0) return false;
            triple = (triple << 6) | (unsigned int)index;
        }
        chained[o] = (unsigned char)(triple >> 16);
        chained[o + 1] = (unsigned char)(triple >> 8);
        chained[o + 2] = (unsigned char)triple;
    }
    // The check byte and every padding byte must match what the encoder wrote, so stray bits in
    // the last characters are refused too.
    if (chained[payload] != crc8(chained, payload)) return false;
    for (int i = payload + 1; i < padded; i++) {
        if (chained[i] != 0) return false;
    }
    unsigned char plain[sizeof chained];
    unsigned char previous = 0;
    for (int i = 0; i < payload; i++) {
        plain[i] = (unsigned char)(chained[i] ^ chain_key(previous, i));
        previous = chained[i];
    }
    *game_number = (plain[2] << 8) | plain[3];
    int n = 4;
    for (int v = 0; v < count; v++) {
        int width = clamp_width(widths[v]);
        unsigned int value = 0;
        for (int b = 0; b < width; b++) value = (value << 8) | plain[n++];
        // Values narrower than 4 bytes are sign-extended from their top bit: 0xFF in width 1 reads
        // back as -1, and 200 in width 1 as -56.
        if (width < 4 && (value & (1u << (8 * width - 1)))) value |= ~0u << (8 * width);
        values[v] = (int)value;
    }
    return true;
}
