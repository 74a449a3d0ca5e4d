/*
 * Checks the text helpers of storage/string_stuff against fixed inputs: number detection,
 * trimming, padding, searching, replacing, case changes and the upload codes. The upload-code
 * tests encode values with uuencode_generic_at, decode them with uudecode_generic and require the
 * decoded game and values to match. They also check that changing any single character of a code
 * makes decoding fail.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "storage/string_stuff.h"

TEST(StringStuff, NumberTestAcceptsDigitsSignsAndPointsOnly)
{
    struct {
        const char *text;
        bool number;
    } cases[] = {{"7", true},   {"-7", true}, {"1.5", true}, {"--", true}, {"", true}, {"!5", true},
                 {"+7", false}, {"7A", false}, {"A", false}, {"-", false}, {" 7", false}};
    // Streaming c.text names the failing case, since the table pins down every answer of
    // STRING_is_it_a_number, the unexpected-looking ones included.
    for (const auto &c : cases) EXPECT_EQ(STRING_is_it_a_number(c.text), c.number) << c.text;
}

TEST(StringStuff, TrimmingRemovesBlanksAtBothEndsOnly)
{
    char text[64] = "  \tHELLO  WORLD \r\n";
    // Leading spaces and tabs and trailing spaces, carriage return and newline all go, while the
    // double space inside the text stays.
    STRING_strip_all_disposable(text);
    EXPECT_STREQ(text, "HELLO  WORLD");
    char blanks[16] = "    ";
    STRING_strip_all_disposable(blanks);
    EXPECT_STREQ(blanks, "");
    char newline[32] = "ONE\r\nTWO";
    // Everything from the first line-break character on is cut, so the second line is lost too.
    STRING_strip_newlines(newline);
    EXPECT_STREQ(newline, "ONE");
}

TEST(StringStuff, NumbersArePaddedButNeverCut)
{
    EXPECT_STREQ(STRING_get_number_as_string(42, 5, true), "00042");
    EXPECT_STREQ(STRING_get_number_as_string(42, 5, false), "   42");
    EXPECT_STREQ(STRING_get_number_as_string(123456, 3, true), "123456");
    // The minus sign counts toward the width: -5 at width 4 pads to "-" plus three digits, "-005".
    EXPECT_STREQ(STRING_get_number_as_string(-5, 4, true), "-005");
}

TEST(StringStuff, SearchingFindsFirstOccurrenceAtOrAfterStart)
{
    EXPECT_EQ(STRING_instr_word("RPQRPQ", "PQ", 0), 1);
    // "PQ" sits at indexes 1 and 4; a start of 2 skips the first, so the answer is 4. From 5 only
    // "Q" remains, hence -1 on the next line.
    EXPECT_EQ(STRING_instr_word("RPQRPQ", "PQ", 2), 4);
    EXPECT_EQ(STRING_instr_word("RPQRPQ", "PQ", 5), -1);
    // A start far beyond the end must give -1 rather than read past the string.
    EXPECT_EQ(STRING_instr_word("RPQ", "PQ", 40), -1);
    EXPECT_EQ(STRING_instr_char("ABCABC", 'C', 3), 5);
    EXPECT_EQ(STRING_instr_char("ABC", 'Z', 0), -1);
    const char *text = "#NAME = FRED";
    // The result points just past the searched text: "= " ends at index 8 of "#NAME = FRED",
    // leaving "FRED".
    EXPECT_STREQ(STRING_end_of_string(text, "= "), "FRED");
    EXPECT_EQ(STRING_end_of_string(text, "#SIZE"), nullptr);
}

TEST(StringStuff, ReplaceWordReplacesEveryOccurrenceAndStopsSafely)
{
    // The buffer must be STRING_REPLACE_BUFFER long because the replacement grows the text in
    // place.
    char text[STRING_REPLACE_BUFFER] = "A==B==C";
    STRING_replace_word(text, "==", "EQUAL");
    EXPECT_STREQ(text, "AEQUALBEQUALC");
    // A replacement containing the search text would never end: left alone.
    char loop[STRING_REPLACE_BUFFER] = "XAX";
    STRING_replace_word(loop, "A", "AA");
    EXPECT_STREQ(loop, "XAX");
    // Growth beyond the buffer stops instead of overflowing.
    char big[STRING_REPLACE_BUFFER];
    // The 400 characters plus the terminator at big[400] require STRING_REPLACE_BUFFER above 400;
    // doubling every 'A' would need 800.
    memset(big, 'A', 400);
    big[400] = '\0';
    STRING_replace_word(big, "A", "BB");
    EXPECT_LT(strlen(big), (size_t)STRING_REPLACE_BUFFER);
}

TEST(StringStuff, CaseConversionAndPartialCompare)
{
    char text[32] = "Hello, World 9!";
    STRING_uppercase(text);
    EXPECT_STREQ(text, "HELLO, WORLD 9!");
    STRING_lowercase(text);
    EXPECT_STREQ(text, "hello, world 9!");
    STRING_replace_char(text, 'o', '0');
    EXPECT_STREQ(text, "hell0, w0rld 9!");
    // Only the length of the first argument is compared, so a prefix counts as equal; otherwise
    // the sign follows the first differing character.
    EXPECT_EQ(STRING_partial_strcmp("ABC", "ABCDEF"), 0);
    EXPECT_EQ(STRING_partial_strcmp("ABD", "ABC"), 1);
    EXPECT_EQ(STRING_partial_strcmp("ABB", "ABC"), -1);
}

TEST(StringStuff, UploadCodeForOneValueHasTwelveCharactersAndDecodes)
{
    int value = 1234567, width = 4;
    char code[UUENCODE_MAX_OUTPUT];
    // One value of width 4 encodes to 12 characters, and the game number 77 travels in the code as
    // well.
    uuencode_generic_at(code, 0xBEEF, 77, 1, &value, &width);
    EXPECT_EQ(strlen(code), 12u);
    int game = 0, decoded = 0;
    ASSERT_TRUE(uudecode_generic(code, &game, 1, &decoded, &width));
    EXPECT_EQ(game, 77);
    EXPECT_EQ(decoded, 1234567);
}

TEST(StringStuff, EveryUploadCodeHasAllItsCharacters)
{
    // Each of the 64 character positions of the alphabet turns up somewhere
    // among these codes; none may end a code early.
    for (int score = 0; score < 4000; score += 7) {
        for (unsigned int time_value : {0u, 0xFFFFu, 0x1234u}) {
            char code[UUENCODE_MAX_OUTPUT];
            const int width = 4;
            uuencode_generic_at(code, time_value, 1, 1, &score, &width);
            ASSERT_EQ(strlen(code), 12u) << score;
            int game = 0, decoded = 0;
            ASSERT_TRUE(uudecode_generic(code, &game, 1, &decoded, &width)) << code;
            ASSERT_EQ(decoded, score);
        }
    }
}

TEST(StringStuff, UploadCodeRejectsAnyAlteredCharacter)
{
    int values[2] = {-2, 300}, widths[2] = {2, 4};
    char code[UUENCODE_MAX_OUTPUT];
    uuencode_generic_at(code, 12345, 3, 2, values, widths);
    int game = 0, decoded[2];
    ASSERT_TRUE(uudecode_generic(code, &game, 2, decoded, widths));
    EXPECT_EQ(decoded[0], -2);
    EXPECT_EQ(decoded[1], 300);
    const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789+=*#-";
    // Every position is replaced by every other alphabet character in turn, and each altered code
    // must be refused.
    for (size_t i = 0; i < strlen(code); i++) {
        for (const char *c = alphabet; *c; c++) {
            if (*c == code[i]) continue;
            char altered[UUENCODE_MAX_OUTPUT];
            strcpy(altered, code);
            altered[i] = *c;
            EXPECT_FALSE(uudecode_generic(altered, &game, 2, decoded, widths)) << altered;
        }
    }
}
