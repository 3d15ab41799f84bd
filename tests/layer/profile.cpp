/* The private-profile struct calls, A and W: the text form they write (the
   block's bytes in hex and their sum), where new keys and sections go, what
   a read takes or refuses, and the file's path in code page 932 for the A
   calls and in UTF-16 for the W calls. */
#include <algorithm>

#include "tests/layer/layer.h"

namespace {

/* A file of the row's scratch folder: its wide path, and the ANSI one the
   A calls take. */
struct File {
    WideText wide;
    std::string ansi;
};
File InScratch(const char* name)
{
    File f;
    f.wide = ScratchFolder() + Wide(name);
    f.ansi = Ansi(f.wide);
    return f;
}

BOOL Write(const File& f, const char* key, int32_t value, const char* section = "Section")
{
    return WritePrivateProfileStructA(section, key, &value, sizeof value, f.ansi.c_str());
}

/* What a read of a 4-byte block gives: "fails", or the value. */
std::string Read(const File& f, const char* key, const char* section = "Section")
{
    int32_t value = 0;
    if (!GetPrivateProfileStructA(section, key, &value, sizeof value, f.ansi.c_str())) return "fails";
    return std::to_string(value);
}

} // namespace

/* The block's bytes in memory order as uppercase hex, then their sum. */
ROW(Profile, WritesHexOfTheBytesAndTheirSum, BOTH)
{
    const struct {
        int32_t value;
        const char* text;
    } rows[] = {
        {0x12345678, "7856341214"}, {-1, "FFFFFFFFFC"},
        {0, "0000000000"},          {333, "4D0100004E"}, /* 0x14D: 4D 01 00 00, sum 4E */
        {INT32_MIN, "0000008080"},
    };
    int i = 0;
    for (const auto& row : rows) {
        File f = InScratch(("k" + std::to_string(i++) + ".dat").c_str());
        Check(std::string(row.text) + ": written", TRUE, Write(f, "K", row.value));
        Check(std::string(row.text) + ": the file", std::string("[Section]\r\nK=") + row.text + "\r\n",
              FileBytes(f.wide));
        Check(std::string(row.text) + ": read back", std::to_string(row.value), Read(f, "K"));
    }
}

/* Shift-JIS keys keep their bytes, each new key goes at its section's end,
   and a key written again is replaced where it stands. */
ROW(Profile, KeysKeepTheirBytesAndOrder, BOTH)
{
    File f = InScratch("settings.dat");
    Write(f, "\x83\x4C\x81\x5B" /* キー */, -1);
    Write(f, "\x96\xBC\x91\x4F" /* 名前 */, 333);
    Write(f, "\xB7\xB0" /* ｷｰ, half width */, 0x12345678);
    Write(f, "\x83\x4C\x81\x5B", 7);
    Check("the file",
          "[Section]\r\n"
          "\x83\x4C\x81\x5B=0700000007\r\n"
          "\x96\xBC\x91\x4F=4D0100004E\r\n"
          "\xB7\xB0=7856341214\r\n",
          FileBytes(f.wide));
    Check("read back", "7", Read(f, "\x83\x4C\x81\x5B"));
}

DIFFERS(ProfileWriteIsNeverCutShort, PLATFORM_HOST,
        "A profile write rewrites the file where it stands, and on Windows a process ended inside it (by "
        "TerminateProcess, or the session's end) can leave the file cut short; the layer ends a process only at its "
        "next blocking call, never inside a profile call. No row can end a process inside a call.");

DIFFERS(ProfileNamesCompareTheirBytes, PLATFORM_HOST,
        "The layer's profile calls compare names byte by byte, folding the ASCII letters outside double-byte "
        "characters; Windows compares what the names convert to, so two that name no character of code page 932 "
        "(0xFC 0x58 and 0xFC 0x78, both the default character) are one name there.");

/* Names fold the case of ASCII letters only: the second byte of a Shift-JIS
   character is no letter, even where its value is one. So after a lead
   byte, at each edge of the two ranges, 'X' and 'x' make two keys; after a
   byte beside them, which stands alone, they are one letter in two cases.
   Row 0xFC has characters up to 0xFC4B only: its two are one key. */
ROW(Profile, ShiftJisSecondBytesKeepTheirCase, BOTH)
{
    File f = InScratch("settings.dat");
    Write(f, "\x8D\x58", 1); /* a second byte that reads as 'X' */
    Write(f, "\x8D\x78", 2); /* one that reads as 'x' */
    Write(f, "ab", 3);
    Write(f, "AB", 4);
    Check("the file", "[Section]\r\n\x8D\x58=0100000001\r\n\x8D\x78=0200000002\r\nab=0400000004\r\n",
          FileBytes(f.wide));
    Check("section and key in another case", "4", Read(f, "aB", "SECTION"));

    const struct {
        unsigned char byte;
        bool twoKeys;
    } edges[] = {
        {0x80, false}, {0x81, true}, {0x9F, true},  {0xA0, false},
        {0xDF, false}, {0xE0, true}, {0xFC, false}, {0xFD, false},
    };
    for (const auto& edge : edges) {
        std::string what = Hex(edge.byte).substr(8) + " then 'X', then 'x': ";
        File e = InScratch(("edge" + Hex(edge.byte).substr(8) + ".dat").c_str());
        const std::string upper = {(char)edge.byte, 'X'}, lower = {(char)edge.byte, 'x'};
        Write(e, upper.c_str(), 1);
        Write(e, lower.c_str(), 2);
        std::string text = FileBytes(e.wide);
        int keys = (int)std::count(text.begin(), text.end(), '=');
        if (edge.byte == 0xFC) {
            TODO(ProfileNamesCompareTheirBytes) Check(what + "keys in the file", 1, keys);
            continue;
        }
        Check(what + "the second key read", edge.twoKeys ? "1" : "2", Read(e, upper.c_str()));
        Check(what + "keys in the file", edge.twoKeys ? 2 : 1, keys);
    }
}

/* A write adds a key after its section's last line and a section at the
   end, and writes the rest back as Wine does: names and values without the
   blanks around them, no blank lines, other lines kept. */
ROW(Profile, WriteAddsKeysAndSectionsAndTidiesTheRest, BOTH)
{
    File f = InScratch("settings.dat");
    PutFile(f.wide, "; notes\r\n [ Other ] \r\n K = 0000000000 \r\n\r\n  \r\n[Section]\r\nA=0100000001\r\n;c\r\n"
                    "no key\r\n\r\n[Last]\r\nZ=1");
    Write(f, "B", 2);
    Write(f, "K", 3, "New");
    Check("the file",
          "; notes\r\n[Other]\r\nK=0000000000\r\n[Section]\r\nA=0100000001\r\n;c\r\nno key\r\nB=0200000002\r\n"
          "[Last]\r\nZ=1\r\n[New]\r\nK=0300000003\r\n",
          FileBytes(f.wide));
    Write(f, "k", 4, "other");
    Check("a key written again, in another case, where it stands",
          "; notes\r\n[Other]\r\nK=0400000004\r\n[Section]\r\nA=0100000001\r\n;c\r\nno key\r\nB=0200000002\r\n"
          "[Last]\r\nZ=1\r\n[New]\r\nK=0300000003\r\n",
          FileBytes(f.wide));
}

/* One file text per row, read as a 4-byte block under [Section] K. */
ROW(Profile, ReadTakesOrRefusesTheFilesText, BOTH)
{
    const std::string random("\x00\xFF\x5B\x0D\x3D\x0A\x9C\x5D\x3D\x3D\x0A\x4B", 12);
    const struct {
        const char* name;
        std::string text;
        const char* read;
    } rows[] = {
        {"plain", "[Section]\r\nK=7856341214\r\n", "305419896"},
        {"lowercase hex", "[Section]\r\nK=fffffffffc\r\n", "-1"},
        {"LF line ends, no final end", "[Section]\nK=7856341214", "305419896"},
        {"blanks around the names and value", " [ Section ] \r\n K = 7856341214 \r\n", "305419896"},
        {"section and key in another case", "[SECTION]\r\nk=7856341214\r\n", "305419896"},
        {"the first of two equal keys", "[Section]\r\nK=7856341214\r\nK=0000000000\r\n", "305419896"},
        /* and what it refuses */
        {"an empty file", "", "fails"},
        {"no section", "K=7856341214\r\n", "fails"},
        {"the key in another section", "[Other]\r\nK=7856341214\r\n[Section]\r\n", "fails"},
        {"no such key", "[Section]\r\nL=7856341214\r\n", "fails"},
        {"a key without a value", "[Section]\r\nK\r\n", "fails"},
        {"commented out", "[Section]\r\n;K=7856341214\r\n", "fails"},
        {"a 2-byte block", "[Section]\r\nK=010001\r\n", "fails"},
        {"an 8-byte block", "[Section]\r\nK=785634120000000014\r\n", "fails"},
        {"one digit short", "[Section]\r\nK=785634121\r\n", "fails"},
        {"a bad sum", "[Section]\r\nK=7856341215\r\n", "fails"},
        {"not hex", "[Section]\r\nK=78563412G4\r\n", "fails"},
        {"an empty value", "[Section]\r\nK=\r\n", "fails"},
        {"random bytes", random, "fails"},
    };
    File f = InScratch("settings.dat");
    for (const auto& row : rows) {
        PutFile(f.wide, row.text);
        Check(row.name, row.read, Read(f, "K"));
    }
}

ROW(Profile, ReadAndWriteFailWhereNoFileCanBe, BOTH)
{
    File none = InScratch("none.dat");
    File folderless;
    folderless.wide = ScratchFolder() + Wide("none") + PATH_SEPARATOR + Wide("x.dat");
    folderless.ansi = Ansi(folderless.wide);
    Check("a read of no file", "fails", Read(none, "K"));
    Check("a read in a missing folder", "fails", Read(folderless, "K"));
    Check("a write in a missing folder", FALSE, Write(folderless, "K", 1));
    Check("files made", (size_t)0, FilesIn(ScratchFolder()).size());
}

ROW(Profile, WriteLeavesNoOtherFileBehind, BOTH)
{
    File f = InScratch("settings.dat");
    for (int i = 0; i < 3; i++) Write(f, "A", i);
    std::vector<std::string> files = FilesIn(ScratchFolder());
    Check("files in the folder", (size_t)1, files.size());
    if (!files.empty()) Check("the file", "settings.dat", files[0]);
}

/* A write rewrites the file where it stands, opening it to read and write
   and sharing both: a handle that shares the file for reading alone makes
   it fail with ERROR_SHARING_VIOLATION, the file kept; one that shares both
   reads the new text from where the old one stood. A read shares both too,
   so only a handle that shares no reading keeps it out. */
ROW(Profile, WriteRewritesTheFileWhereItStands, BOTH)
{
    File f = InScratch("settings.dat");
    Write(f, "A", 1);
    const std::string before = "[Section]\r\nA=0100000001\r\n", after = "[Section]\r\nA=0200000002\r\n";

    HANDLE reading = CreateFileW(f.wide.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    SetLastError(0);
    Check("written while a handle shares the file for reading alone", FALSE, Write(f, "A", 2));
    Check("its error", (DWORD)ERROR_SHARING_VIOLATION, GetLastError());
    Check("a read meanwhile", "1", Read(f, "A"));
    CloseHandle(reading);
    Check("the file kept", before, FileBytes(f.wide));

    HANDLE both =
        CreateFileW(f.wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    Check("written while a handle shares it for reading and writing", TRUE, Write(f, "A", 2));
    char text[64];
    DWORD n = 0;
    ReadFile(both, text, sizeof text, &n, NULL);
    CloseHandle(both);
    Check("what that handle reads: the new text, where the old one stood", after, std::string(text, n));

    HANDLE writing =
        CreateFileW(f.wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    Check("a read while a handle writes it, sharing both", "2", Read(f, "A"));
    CloseHandle(writing);

    HANDLE alone = CreateFileW(f.wide.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    SetLastError(0);
    Check("a read while a handle shares it with no one", "fails", Read(f, "A"));
    Check("its error", (DWORD)ERROR_SHARING_VIOLATION, GetLastError());
    CloseHandle(alone);
    Check("the file", after, FileBytes(f.wide));
}

ROW(Profile, CallsAreRecorded, HOST_ONLY("the recording is the layer's"))
{
    File f = InScratch("settings.dat");
    StartRecording();
    Write(f, "\x83\x4C\x81\x5B" /* キー */, 1);
    Read(f, "\x83\x4C\x81\x5B");
    std::vector<std::string> lines = StopRecording();
    std::vector<std::string> expected = {"WritePrivateProfileStructA Section 834C815B 4",
                                         "GetPrivateProfileStructA Section 834C815B 4"};
    Check("the recording", true, lines == expected);
}

/* A folder whose name code page 932 lacks: its ANSI form has '?' for what
   the code page lacks, and the A calls refuse such a path; the W calls reach
   the file, and write it in code page 932 as the A calls would. */
ROW(Profile, WideCallsReachAFolderTheAnsiCallsCantName, BOTH)
{
    const WCHAR korean[] = {0xB3C4, 0xAD6C, 0}; /* 도구 */
    WideText folder = ScratchFolder() + korean;
    if (!Require(CreateDirectoryW(folder.c_str(), NULL) != FALSE, "the folder made")) return;
    WideText wide = folder + PATH_SEPARATOR + Wide("prog.dat");
    std::string ansi = Ansi(wide);
    Check("its ANSI form ends", "??" + std::string(1, (char)PATH_SEPARATOR) + "prog.dat",
          ansi.substr(ansi.size() - 11));
    int32_t value = 7;
    SetLastError(0);
    Check("WritePrivateProfileStructA by that form", FALSE,
          WritePrivateProfileStructA("Section", "\x8B\x4E", &value, 4, ansi.c_str()));
    Check("its error", (DWORD)ERROR_INVALID_NAME, GetLastError());

    const WCHAR section[] = {'S', 'e', 'c', 't', 'i', 'o', 'n', 0}, key[] = {0x8D77, 0}; /* 起, Shift-JIS 8B 4E */
    Check("WritePrivateProfileStructW", TRUE, WritePrivateProfileStructW(section, key, &value, 4, wide.c_str()));
    Check("the file, in code page 932", "[Section]\r\n\x8B\x4E=0700000007\r\n", FileBytes(wide));
    int32_t back = 0;
    Check("GetPrivateProfileStructW", TRUE, GetPrivateProfileStructW(section, key, &back, 4, wide.c_str()));
    Check("what it read", 7, back);
}

namespace {

/* Folders below the scratch folder, made so that the path of a file named
   name in the last of them is chars characters long (ASCII), those made
   before kept; its wide path, or empty when a folder could not be made. */
WideText PathOfLength(size_t chars, const char* name)
{
    WideText folder = ScratchFolder(), file = Wide(name);
    /* Levels of at most 100 characters, each with its separator. */
    size_t left = chars - folder.size() - file.size(), levels = (left + 100) / 101;
    for (size_t i = 0; i < levels; i++) {
        size_t level = left / levels + (i < left % levels ? 1 : 0);
        folder += WideText(level - 1, (WCHAR)('a' + i)) + PATH_SEPARATOR;
        if (!CreateDirectoryW(folder.c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS) return WideText();
    }
    return folder + file;
}

} // namespace

DIFFERS(WineTakesALongAnsiProfilePath, PLATFORM_WINE,
        "Windows' A calls refuse a path of MAX_PATH characters or more, with ERROR_FILENAME_EXCED_RANGE; Wine's "
        "profile calls fail such a path with ERROR_INVALID_NAME or ERROR_FILE_NOT_FOUND, and can report the write "
        "of one done (at 260 characters, or more) though no file of that path is made: one of a mangled name can "
        "be, in the current folder.");

/* The profile calls take a path shorter than MAX_PATH characters, its
   terminator left out, as those of a program without a long-path manifest
   do: one of 259 is written and read; one of 260, or 300, is neither, and
   no file is made. The W calls refuse it too, as Wine's do (Windows doesn't
   document how). The file calls reach the files all the same. */
ROW(Profile, CallsTakeAPathShorterThanMaxPath, BOTH)
{
    for (size_t chars : {259, 260, 300}) {
        std::string what = std::to_string(chars) + " characters: ";
        File f;
        f.wide = PathOfLength(chars, "s.dat");
        if (!Require(f.wide.size() == chars, what + "the folders made")) continue;
        f.ansi = Ansi(f.wide);
        bool fits = chars < 260;
        SetLastError(0);
        BOOL written = Write(f, "K", 7);
        DWORD error = GetLastError();
        bool opened = false;
        FileBytes(f.wide, &opened);
        Check(what + "a file made", fits, opened);
        PutFile(f.wide, "[Section]\r\nK=0700000007\r\n");
        SetLastError(0);
        std::string read = Read(f, "K");
        DWORD readError = GetLastError();
        const WCHAR section[] = {'S', 'e', 'c', 't', 'i', 'o', 'n', 0}, key[] = {'K', 0};
        int32_t value = 0;
        SetLastError(0);
        BOOL wide = GetPrivateProfileStructW(section, key, &value, 4, f.wide.c_str());
        DWORD wideError = GetLastError();
        if (fits) {
            Check(what + "WritePrivateProfileStructA", TRUE, written);
            Check(what + "GetPrivateProfileStructA of the file there", "7", read);
            Check(what + "GetPrivateProfileStructW of it", TRUE, wide);
            continue;
        }
        Check(what + "GetPrivateProfileStructW of it", FALSE, wide);
        Check(what + "its error", (DWORD)ERROR_FILE_NOT_FOUND, wideError);
        TODO(WineTakesALongAnsiProfilePath)
        {
            Check(what + "WritePrivateProfileStructA", FALSE, written);
            Check(what + "its error", (DWORD)ERROR_FILENAME_EXCED_RANGE, error);
        }
        Check(what + "GetPrivateProfileStructA of the file there", "fails", read);
        TODO(WineTakesALongAnsiProfilePath) Check(what + "its error", (DWORD)ERROR_FILENAME_EXCED_RANGE, readError);
    }
}
