/* The string calls the labels and paths use: wsprintfA's formats and its
   limit of 1024 characters, lstrcpynA, lstrcatA, lstrlenA, lstrcmpA, and
   the edges of code page 932's lead bytes. */
#include "tests/layer/layer.h"

ROW(Strings, WsprintfFormats, BOTH)
{
    const struct {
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
    for (const auto& row : rows) {
        char buffer[64];
        // Every row passes its value four times because "%x %X %#x %u %%" reads four arguments;
        // formats with fewer leave the rest unread.
        int n = wsprintfA(buffer, row.format, row.value, row.value, row.value, row.value);
        Check(std::string(row.format) + ": text", row.expected, std::string(buffer));
        // The length is in bytes, so "100 \x8C\xC2" counts 6: four ASCII characters and the two
        // bytes of one Shift-JIS character.
        Check(std::string(row.format) + ": length", (int)strlen(row.expected), n);
    }
    char buffer[64];
    wsprintfA(buffer, "[%s|%c|%-4s]", "ab", 'z', "q");
    Check("strings and a character", "[ab|z|q   ]", std::string(buffer));
}

/* At most 1024 bytes, the terminator's among them, and the characters
   stored are what it returns. */
DIFFERS(WsprintfCountsTheTerminatorOfACutText, PLATFORM_WINE,
        "Windows documents that wsprintfA returns the characters it stored, not counting the terminator; Wine "
        "returns 1024 for a text it cut to 1023 characters.");

ROW(Strings, WsprintfStopsAt1024Bytes, BOTH)
{
    std::string longText(2000, 'a');
    // Longer than the limit and filled with 'x', so that a write just past the limit shows up as a
    // changed byte.
    std::string buffer(1100, 'x');
    int n = wsprintfA(&buffer[0], "%s", longText.c_str());
    // 1023 letters, the zero at index 1023 and the untouched 'x' at index 1024 make up the 1025
    // bytes compared.
    Check("the text and its terminator", std::string(1023, 'a') + '\0' + 'x', buffer.substr(0, 1025));
    TODO(WsprintfCountsTheTerminatorOfACutText) Check("what it returns", 1023, n);
}

DIFFERS(LstrcmpComparesBytes, PLATFORM_HOST,
        "lstrcmpA on the layer compares bytes: whether two strings are equal agrees with Windows, which is all "
        "the programs ask of it, but their order doesn't. Windows orders them by the user's locale, where case "
        "counts only after the letters ('a' before 'B', a lowercase letter before its capital) and punctuation "
        "and Shift-JIS characters have weights of their own.");

ROW(Strings, CopyAppendMeasureCompare, BOTH)
{
    char buffer[8];
    memset(buffer, 'x', sizeof buffer);
    Check("lstrcpynA returns its buffer", true, lstrcpynA(buffer, "abcdefghij", 5) == buffer);
    Check("at most size - 1 bytes, terminated", std::string("abcd\0x", 6), std::string(buffer, 6));
    Check("lstrcatA returns its buffer", true, lstrcatA(buffer, "ef") == buffer);
    Check("appended", "abcdef", std::string(buffer));
    Check("lstrlenA", 6, lstrlenA(buffer));
    Check("lstrlenA of null", 0, lstrlenA(NULL));
    Check("lstrcmpA of equal strings", 0, lstrcmpA("program", "program"));
    Check("a string before a longer one", true, lstrcmpA("prog", "program") < 0);
    Check("a longer string after", true, lstrcmpA("program", "prog") > 0);
    Check("case counts", true, lstrcmpA("Program", "program") != 0);
    Check("Shift-JIS after ASCII", true, lstrcmpA("\x8C\xC2", "a") > 0);
    TODO(LstrcmpComparesBytes)
    {
        Check("a lowercase letter before its capital", true, lstrcmpA("program", "Program") < 0);
        Check("case after the letters: 'a' before 'B'", true, lstrcmpA("a", "B") < 0);
    }
}

/* Code page 932's lead bytes are 0x81 to 0x9F and 0xE0 to 0xFC, each the
   first of a two-byte character; the bytes beside them stand alone. Each
   edge as the calls the programs make see it. */
ROW(Strings, CodePage932LeadBytesAtTheirEdges, BOTH)
{
    const struct {
        unsigned char byte;
        bool lead;
    } rows[] = {
        {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
        {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false},
    };
    for (const auto& row : rows) {
        std::string what = Hex(row.byte).substr(8) + ": ";
        const char text[] = {(char)row.byte, 0x40, 0x41, 0};
        Check(what + "IsDBCSLeadByte", row.lead ? TRUE : FALSE, IsDBCSLeadByte(row.byte) ? TRUE : FALSE);
        Check(what + "CharNextA's step", row.lead ? 2 : 1, (int)(CharNextA(text) - text));
        WCHAR wide[8];
        Check(what + "MultiByteToWideChar of it, 0x40 and 0x41: characters", row.lead ? 2 : 3,
              MultiByteToWideChar(932, 0, text, 3, wide, 8));
        const char alone[] = {(char)row.byte, 0};
        Check(what + "CharNextA of it before the terminator", 1, (int)(CharNextA(alone) - alone));
    }
    /* And all of them, as ranges: a path walked a character at a time steps
       over the second byte, which may be 0x5C, a backslash. */
    std::string ranges;
    for (int b = 0; b < 256; ++b) {
        if (!IsDBCSLeadByte((BYTE)b) || (b > 0 && IsDBCSLeadByte((BYTE)(b - 1)))) continue;
        int last = b;
        while (last < 255 && IsDBCSLeadByte((BYTE)(last + 1))) ++last;
        char range[16];
        snprintf(range, sizeof range, ranges.empty() ? "%02X-%02X" : " %02X-%02X", b, last);
        ranges += range;
    }
    Check("the lead bytes", "81-9F E0-FC", ranges);
}
