/* The private-profile struct calls, A and W: the text form they write (the
   block's bytes in hex and their sum), where new keys and sections go, what
   a read takes or refuses, and the file's path in code page 932 for the A
   calls and in UTF-16 for the W calls. */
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

/* Names fold the case of ASCII letters only: the second byte of a Shift-JIS
   character is no letter, even where its value is one. */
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

/* The layer writes a finished copy beside the file and renames it over the
   file, so a reader that opened the old file reads all of the old text. */
ROW(Profile, WriteReplacesTheFileWhole,
    HOST_ONLY("Windows rewrites the file where it stands, and refuses while another handle has it open"))
{
    File f = InScratch("settings.dat");
    Write(f, "A", 1);
    HANDLE old = CreateFileW(f.wide.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    Check("written while the old file is open", TRUE, Write(f, "A", 2));
    char text[64];
    DWORD n = 0;
    ReadFile(old, text, sizeof text, &n, NULL);
    CloseHandle(old);
    Check("what the old handle reads", "[Section]\r\nA=0100000001\r\n", std::string(text, n));
    Check("the file now", "[Section]\r\nA=0200000002\r\n", FileBytes(f.wide));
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
