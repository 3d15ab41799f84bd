/* The settings file from one start to the next: where it lies beside the
   program, what the close writes, byte for byte, and what the start-up reads
   back from a file as it stands, intact, damaged or with keys in another
   case.

   A value is the platform's text of a 4-byte block: the bytes in memory order
   (least significant first) as upper-case hex, then their sum as one more
   byte. The GoldenFile row holds the platform to that form, so the rows after
   it can spell out whole files. */
#include "tests/scenarios/scenario.h"

namespace {

std::string Block(int value)
{
    unsigned v = (unsigned)value, sum = 0;
    std::string out;
    for (int i = 0; i < 4; ++i, v >>= 8) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X", v & 0xFF);
        out += hex;
        sum += v & 0xFF;
    }
    char hex[4];
    snprintf(hex, sizeof hex, "%02X", sum & 0xFF);
    return out + hex;
}

/* The file a close writes into a folder without one: the six keys in the
   order the close sequence writes them. */
std::string SixKeyFile(const SixKeys& k)
{
    return std::string("[Pellimora]\r\n") + SJIS_KEY_POSITION_X "=" + Block(k.x) + "\r\n" SJIS_KEY_POSITION_Y "=" +
           Block(k.y) + "\r\n" SJIS_KEY_RESTART_MINUTES "=" + Block(k.minutes) + "\r\n" SJIS_KEY_RESTART_ENABLED "=" +
           Block(k.enabled) + "\r\n" SJIS_KEY_UPDATE_SPEED "=" + Block(k.speed) + "\r\n" SJIS_KEY_LAUNCH_COUNT "=" +
           Block(k.count) + "\r\n";
}

/* What the dialog shows for the four run parameters. */
void Loaded(int count, int minutes, int speed, int interval, bool ticked)
{
    Check("count label", CountLabel(count), Label(ID_COUNT_LABEL));
    Check("minutes label", MinutesLabel(minutes), Label(ID_MINUTES_LABEL));
    Check("slider", speed, SliderPos());
    Check("interval label", IntervalLabel(interval), Label(ID_SPEED_LABEL));
    Check("restart box", ticked, Checked(ID_RESTART_CHECK));
}

/* ---- round trips ---- */

/* The values of tests/data/settings_golden.dat. */
void GoldenFile()
{
    std::string golden = TestData("settings_golden.dat");
    if (!Require(!golden.empty(), "tests/data/settings_golden.dat is read")) return;
    StoreAll({-1, 0x12345678, 30, 1, 333, 100});
    Check("the platform's bytes", golden, SettingsBytes());
    Check("the same by this file's form", SixKeyFile({-1, 0x12345678, 30, 1, 333, 100}), SettingsBytes());
}

/* No file: the defaults, and a file of six keys at the close. */
void FirstClose()
{
    if (!StartTool()) return;
    Loaded(5, 30, 333, 10, true);
    RECT r = DialogRect();
    Check("exit code after the close", 0, CloseTool(30000));
    Check("the file written", Shown(SixKeyFile({(int)r.left, (int)r.top, 30, 1, 333, 5})), Shown(SettingsBytes()));
}

/* Every value read back, two changed, and each key written over in place. */
void SecondClose()
{
    StoreAll({100, 80, 12, 0, 665, 7});
    if (!StartTool()) return;
    RECT r = DialogRect();
    Check("dialog corner", std::string("100,80"), std::to_string(r.left) + "," + std::to_string(r.top));
    Loaded(7, 12, 665, 99, false);
    Scroll(ID_SPEED_SLIDER, TB_THUMBPOSITION, 500);
    MoveDialog(120, 90);
    if (!Settle()) return;
    Check("interval label after the slider moved", IntervalLabel(31), Label(ID_SPEED_LABEL));
    Check("exit code after the close", 0, CloseTool(30000));
    Check("the file written", Shown(SixKeyFile({120, 90, 12, 0, 500, 7})), Shown(SettingsBytes()));
}

/* Key names compare as the platform compares them: an ASCII letter in either
   case, but the second byte of a Shift-JIS character exactly, even where it
   reads as a letter. So "位置x" is the key "位置X"; "位置Y" with the second
   byte of 置 in another case (75 to 55) is another key, and so is "更新速度"
   with its second bytes 58, 56 and 78 in the other case. */
void KeyCase()
{
    WriteSettingsBytes(std::string("[Pellimora]\r\n") + "\x88\xCA\x92\x75x=" + Block(100) + "\r\n" +
                       "\x88\xCA\x92\x55Y=" + Block(80) + "\r\n" + "\x8D\x78\x90\x76\x91\xAC\x93\x58=" + Block(665) +
                       "\r\n");
    if (!StartTool()) return;
    RECT r = DialogRect();
    Check("left edge: the ASCII letter's case doesn't matter", 100, (int)r.left);
    Check("top edge: the key with another second byte is not read", 0, (int)r.top);
    Check("slider: the speed key with other second bytes is not read", 333, SliderPos());
    r = DialogRect();
    Check("exit code after the close", 0, CloseTool(30000));
    Check("stored left edge", (int)r.left, Stored(SJIS_KEY_POSITION_X));
    Check("stored top edge", (int)r.top, Stored(SJIS_KEY_POSITION_Y));
    Check("stored speed", 333, Stored(SJIS_KEY_UPDATE_SPEED));
}

/* The program in a folder of its own beside the row's: its settings are read
   and written beside it, in the same bytes as anywhere else, and nowhere
   else. A folder whose name code page 932 can't write (Korean and an emoji;
   any folder name may hold them) is reached by the wide path. A program
   without an extension keeps its whole name, and ".dat" is added to it, also
   where its folder's name has a dot: a user's file named like the folder up
   to that dot, beside it, keeps its bytes. */
struct FolderRow {
    const char* name;
    Runs runs;
    const char* folder;           /* UTF-8 */
    const char* exe;              /* the program's file name in it */
    const char* beside = nullptr; /* a user's file beside the folder */
};

void WalkFolder(const FolderRow& row)
{
    if (!Require(PlaceToolInFolderNamed(row.folder, row.exe, "KeloFastForward.dat"),
                 std::string("the tool as ") + row.exe + " in its folder"))
        return;
    const std::string users = "a user's own file\r\n";
    if (row.beside) WriteBytesAt(BesideToolFolder(row.beside), users);
    StoreAll({100, 80, 12, 0, 665, 7});
    if (!StartTool()) return;
    Loaded(7, 12, 665, 99, false);
    Scroll(ID_SPEED_SLIDER, TB_THUMBPOSITION, 500);
    if (!Settle()) return;
    RECT r = DialogRect();
    Check("exit code after the close", 0, CloseTool(30000));
    Check("the file written", Shown(SixKeyFile({(int)r.left, (int)r.top, 12, 0, 500, 7})), Shown(SettingsBytes()));
    if (row.beside) Check("the file beside the folder", Shown(users), Shown(BytesAt(BesideToolFolder(row.beside))));
}

#define KOREAN "\xEB\x8F\x84\xEA\xB5\xAC" /* 도구 */

// clang-format off
const FolderRow FOLDERS[] = {
    {"FolderTheCodePageCantNameKeepsTheSettings", BOTH, KOREAN " \xF0\x9F\x90\xBE" /* 🐾 */, "KeloFastForward.exe"},
    {"NoExtensionInAFolderWithADot", BOTH, "my.tools", "KeloFastForward", "my.dat"},
    {"NoExtensionInAFolderWithADotTheCodePageCantName", BOTH, KOREAN ".tools", "KeloFastForward", KOREAN ".dat"},
};
// clang-format on

/* Two copies started from one folder and ended together by the session's
   end, round after round: the file is always one copy's whole, never a mix
   of both nor short of a key. Without one copy at a time on the file, keys
   were lost in one round in eight to one in two. */
void TwoCopies()
{
    const int ROUNDS = 16;
    for (int round = 1; round <= ROUNDS; round++) {
        std::string at = "round " + std::to_string(round) + ": ";
        WriteSettingsBytes("");
        StoreAll({100, 80, 30, 1, 333, 5});
        if (!StartTool()) return;
        HWND second = StartSecondCopy();
        if (!Require(second != NULL, at + "the second copy's dialog")) return;
        /* Each copy's slider, focused, takes a key: a page down and up from 333. */
        PressKey(ID_SPEED_SLIDER, VK_NEXT);
        HWND slider = GetDlgItem(second, ID_SPEED_SLIDER);
        PressKeyOn(slider, VK_PRIOR);
        RECT r2 = WindowRect(second);
        MoveWindow(second, 300, 200, r2.right - r2.left, r2.bottom - r2.top, TRUE);
        Require(Settle(), at + "the first copy takes its input");
        Require(WaitFor(
                    [&] {
                        DWORD_PTR pos = 0;
                        return SendMessageTimeoutA(slider, TBM_GETPOS, 0, 0, SMTO_NORMAL, 5000, &pos) && pos == 233 &&
                               WindowRect(second).left == 300 && WindowRect(second).top == 200;
                    },
                    10000),
                at + "the second copy takes its input");
        RECT r1 = DialogRect();
        int first = -1, other = -1;
        EndSessionForBoth(&first, &other);
        Check(at + "exit code of the first copy", 0, first);
        Check(at + "exit code of the second copy", 0, other);
        std::string bytes = SettingsBytes();
        std::string one = SixKeyFile({(int)r1.left, (int)r1.top, 30, 1, 433, 5});
        std::string two = SixKeyFile({300, 200, 30, 1, 233, 5});
        if (bytes != one && bytes != two)
            Failure(at + "the file, one copy's whole", Shown(one) + " or " + Shown(two), Shown(bytes));
    }
}

/* ---- a file as it stands at the start: what is read, and what the close
   makes of it ---- */

#define COUNT_LINE SJIS_KEY_LAUNCH_COUNT "="

struct FileRow {
    const char* name;
    Runs runs;
    std::string text;
    int count, minutes, speed, interval; /* what the start-up loads */
    bool ticked;
};

/* 12 pets in the count key, as the platform writes it: 0C 00 00 00, sum 0C. */
const FileRow FILES[] = {
    {"Intact", BOTH, "[Pellimora]\r\n" COUNT_LINE "0C0000000C\r\n", 12, 30, 333, 10, true},
    /* -7 (F9 FF FF FF, sum 3F6) is read as it is and clamped to 1, where a
       failed read would give 5; 100 (64) is the largest count. */
    {"NegativeValue", BOTH, "[Pellimora]\r\n" COUNT_LINE "F9FFFFFFF6\r\n", 1, 30, 333, 10, true},
    {"LargestCount", BOTH, "[Pellimora]\r\n" COUNT_LINE "6400000064\r\n", 100, 30, 333, 10, true},
    {"LowerCaseHex", BOTH, "[Pellimora]\r\n" COUNT_LINE "0c0000000c\r\n", 12, 30, 333, 10, true},
    {"LineFeedsOnlyNoFinalEnd", BOTH, "[Pellimora]\n" COUNT_LINE "0C0000000C", 12, 30, 333, 10, true},
    {"SectionInOtherCase", BOTH, "[PELLIMORA]\r\n" COUNT_LINE "0C0000000C\r\n", 12, 30, 333, 10, true},
    {"SpacesAroundNamesAndValue", BOTH, " [ Pellimora ] \r\n " SJIS_KEY_LAUNCH_COUNT " = 0C0000000C \r\n", 12, 30, 333,
     10, true},
    {"FirstOfTwoEqualKeys", BOTH, "[Pellimora]\r\n" COUNT_LINE "0C0000000C\r\n" COUNT_LINE "0700000007\r\n", 12, 30,
     333, 10, true},
    /* The platform fills the block before it finds the sum wrong: 12 would
       show if the read's result were not looked at. */
    {"BadChecksum", BOTH, "[Pellimora]\r\n" COUNT_LINE "0C0000000D\r\n", 5, 30, 333, 10, true},
    {"TwoByteBlock", BOTH, "[Pellimora]\r\n" COUNT_LINE "0C000C\r\n", 5, 30, 333, 10, true},
    {"EightByteBlock", BOTH, "[Pellimora]\r\n" COUNT_LINE "0C000000000000000C\r\n", 5, 30, 333, 10, true},
    {"OneDigitShort", BOTH, "[Pellimora]\r\n" COUNT_LINE "0C0000000\r\n", 5, 30, 333, 10, true},
    {"NotHex", BOTH, "[Pellimora]\r\n" COUNT_LINE "0C00000G0C\r\n", 5, 30, 333, 10, true},
    {"EmptyValue", BOTH, "[Pellimora]\r\n" COUNT_LINE "\r\n", 5, 30, 333, 10, true},
    {"KeyWithoutValue", BOTH, "[Pellimora]\r\n" SJIS_KEY_LAUNCH_COUNT "\r\n", 5, 30, 333, 10, true},
    {"CommentedOut", BOTH, "[Pellimora]\r\n;" COUNT_LINE "0C0000000C\r\n", 5, 30, 333, 10, true},
    {"NoSection", BOTH, COUNT_LINE "0C0000000C\r\n", 5, 30, 333, 10, true},
    {"InAnotherSection", BOTH, "[Other]\r\n" COUNT_LINE "0C0000000C\r\n[Pellimora]\r\n", 5, 30, 333, 10, true},
    {"EmptyFile", BOTH, "", 5, 30, 333, 10, true},
    {"RandomBytesAsTheValue", BOTH, std::string("[Pellimora]\r\n" COUNT_LINE "\x9C\xFF\0\x13\x37\r\n", 22), 5, 30, 333,
     10, true},
    /* Three keys damaged each its own way and the fourth cut short. */
    {"FourKeysDamaged", BOTH,
     "[Pellimora]\r\n" COUNT_LINE "0900000008\r\n" SJIS_KEY_UPDATE_SPEED "=0A000A\r\n" SJIS_KEY_RESTART_MINUTES
     "=\xFF\x01garbage\r\n\x8D\xC4",
     5, 30, 333, 10, true},
};

void WalkFile(const FileRow& row)
{
    WriteSettingsBytes(row.text);
    if (!StartTool()) return;
    Loaded(row.count, row.minutes, row.speed, row.interval, row.ticked);
    Check("exit code after the close", 0, CloseTool(30000));
    /* The close writes every key, over whatever stood in the file. */
    Check("stored count", row.count, Stored(SJIS_KEY_LAUNCH_COUNT));
    Check("stored minutes", row.minutes, Stored(SJIS_KEY_RESTART_MINUTES));
    Check("stored speed", row.speed, Stored(SJIS_KEY_UPDATE_SPEED));
    Check("stored restart box", row.ticked ? 1 : 0, Stored(SJIS_KEY_RESTART_ENABLED));
}

} // namespace

ROW(Settings, GoldenFile, BOTH)
{
    GoldenFile();
}
ROW(Settings, FirstCloseWritesTheSixKeys, BOTH)
{
    FirstClose();
}
ROW(Settings, SecondCloseReadsBackAndWritesOverInPlace, BOTH)
{
    SecondClose();
}
ROW(Settings, ShiftJisSecondBytesKeepTheirCase, BOTH)
{
    KeyCase();
}
ROW(Settings, TwoCopiesEndedTogetherLeaveOneWholeFile,
    WINE_ONLY("the host runs the tool in the test process, whose file-scope state holds one copy (its mark "
              "OneProgramPerHostProcess)"))
{
    TwoCopies();
}
SCENARIO(Settings, FOLDERS, WalkFolder);
SCENARIO(SettingsFile, FILES, WalkFile);
