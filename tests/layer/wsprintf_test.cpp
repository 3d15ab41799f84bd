/* The host's string calls, as the labels and paths use them. */
#include <gtest/gtest.h>

#include <string>

#include "host/win32.h"

namespace {

// Checks wsprintfA and the lstr calls against fixed results, each test on buffers of its own, some
// filled with x beforehand so that a byte that must stay untouched can be recognised.
TEST(HostStringsTest, WsprintfFormats)
{
    struct Row {
        const char* format;
        int value;
        const char* expected;
    } rows[] = {
        {"%d \x8C\xC2", 100, "100 \x8C\xC2"},             /* "%d 個" */
        {"%d ms / \x89\xF1", 1006, "1006 ms / \x89\xF1"}, /* "%d ms / 回" */
        {"%d \x95\xAA", -7, "-7 \x95\xAA"},               /* "%d 分" */
        {"%5d|%-5d|%05d", 42, "   42|42   |00042"},
        {"%x %X %#x %u %%", 255, "ff FF 0xff 255 %"},
        {"%ld %hd %i", 3, "3 3 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        char buffer[64];
        // The value goes in four times because the hexadecimal row has four conversions that take
        // an argument; formats with fewer ignore the rest, and %% takes none.
        int n = wsprintfA(buffer, row.format, row.value, row.value, row.value, row.value);
        EXPECT_STREQ(buffer, row.expected);
        EXPECT_EQ(n, (int)strlen(row.expected));
    }
    char buffer[64];
    wsprintfA(buffer, "[%s|%c|%-4s]", "ab", 'z', "q");
    EXPECT_STREQ(buffer, "[ab|z|q   ]");
}

/* Like Windows, at most 1024 characters and the terminator. */
TEST(HostStringsTest, WsprintfStopsAt1024)
{
    std::string longText(2000, 'a');
    // Longer than the limit, so that both the terminator at index 1024 and the untouched x behind
    // it can be read.
    std::string buffer(1100, 'x');
    EXPECT_EQ(wsprintfA(&buffer[0], "%s", longText.c_str()), 1024);
    EXPECT_EQ(buffer[1023], 'a');
    EXPECT_EQ(buffer[1024], '\0');
    EXPECT_EQ(buffer[1025], 'x');
}

TEST(HostStringsTest, CopyCompareAppend)
{
    char buffer[8];
    memset(buffer, 'x', sizeof(buffer));
    // The count includes the terminator: 5 leaves room for four characters.
    EXPECT_EQ(lstrcpynA(buffer, "abcdefghij", 5), buffer);
    EXPECT_STREQ(buffer, "abcd");
    // The terminator is at index 4, so an x at index 5 shows that nothing was written beyond the
    // count.
    EXPECT_EQ(buffer[5], 'x');
    EXPECT_EQ(lstrcatA(buffer, "ef"), buffer);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(lstrlenA(buffer), 6);
    EXPECT_EQ(lstrlenA(NULL), 0);

    EXPECT_EQ(lstrcmpA("program", "program"), 0);
    EXPECT_LT(lstrcmpA("prog", "program"), 0);
    EXPECT_GT(lstrcmpA("program", "prog"), 0);
    EXPECT_NE(lstrcmpA("Program", "program"), 0);
    EXPECT_GT(lstrcmpA("\x8C\xC2", "a"), 0); /* bytes compare unsigned */
}

} // namespace
