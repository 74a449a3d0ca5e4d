#pragma once
// Byte-string helpers shared by the text readers: number tests, case, trimming,
// searching, replacing, fixed-width numbers and the upload-code encoder.
#include <cstddef>

bool STRING_is_it_a_number(const char *text);
bool STRING_is_char_numerical(char c);
int STRING_instr_char(const char *text, char c, int from);
int STRING_instr_word(const char *text, const char *part, int from);
// Position just after the first occurrence of part, or nullptr.
const char *STRING_end_of_string(const char *text, const char *part);
char *STRING_end_of_string(char *text, const char *part);
void STRING_strip_newlines(char *text);
void STRING_strip_all_disposable(char *text);
void STRING_uppercase(char *text);
void STRING_lowercase(char *text);
void STRING_replace_char(char *text, char from, char to);
// Replaces find by replacement until none is left; the text buffer holds at
// least STRING_REPLACE_BUFFER bytes. A replacement that contains find (which
// would never end) or a result that does not fit stops the replacing.
constexpr int STRING_REPLACE_BUFFER = 512;
void STRING_replace_word(char *text, const char *find, const char *replacement);
int STRING_partial_strcmp(const char *a, const char *b);
// Static buffer, overwritten by the next call.
const char *STRING_get_number_as_string(int value, int width, bool zero_pad);
// Copies at most size - 1 bytes and always terminates; returns false when cut.
bool STRING_copy(char *out, const char *in, size_t size);

// Upload codes: time, game number and values chained, checked and printed with
// a 64-character alphabet. out must hold UUENCODE_MAX_OUTPUT bytes.
constexpr int UUENCODE_MAX_VALUES = 16;
constexpr int UUENCODE_MAX_OUTPUT = 128;
void uuencode_generic(char *out, int game_number, int count, const int *values, const int *widths);
// The same with the time given, for reproducible codes.
void uuencode_generic_at(char *out, unsigned int time_value, int game_number, int count,
                         const int *values, const int *widths);
// The scoreboard's side: returns false when the code is malformed or its check
// byte does not match. Values are read back with the same widths.
bool uudecode_generic(const char *code, int *game_number, int count, int *values, const int *widths);
