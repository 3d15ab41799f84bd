/* Wine check: the run parameters in the real dialog. With no settings file the
   labels read "5 個", "10 ms / 回" and "30 分" and the restart box is ticked;
   scroll messages move the values within their limits; after WM_CLOSE the
   settings file next to the program holds the six keys with what was shown.

   Run as: check_labels.exe APP_EXE [PET_EXE] */
#include "driver.h"
#include "res/resource.h"
#include "settings/settings_file.h"

// Text is read through the A functions and compared with the expected code page bytes as they
// stand; Utf8 only makes both printable. It gets a separate buffer for each string because one
// Fail call prints the two together.
static void ExpectLabel(HWND dialog, int id, const char* expected, const char* what)
{
    char text[64], shown[128], wanted[128];
    GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
    if (lstrcmpA(text, expected) != 0)
        Fail("%s: label reads \"%s\", expected \"%s\"", what, Utf8(text, shown, sizeof shown),
             Utf8(expected, wanted, sizeof wanted));
    else
        Note("ok   %s: \"%s\"", what, Utf8(text, shown, sizeof shown));
}

// Plays the part of a control notifying its parent: the message goes to the dialog, with the bar's
// handle in lParam and the code and position in the low and high words of wParam. SendMessageA
// returns only once the dialog has handled it, so a label can be read straight afterwards.
static void Scroll(HWND dialog, UINT msg, int barId, int code, int position, int times)
{
    HWND bar = GetDlgItem(dialog, barId);
    for (int i = 0; i < times; i++) SendMessageA(dialog, msg, MAKEWPARAM(code, position), (LPARAM)bar);
}

// GetPrivateProfileStructA also verifies the stored size and checksum, so a missing key, a value
// of another size or a damaged entry all end in the first Fail.
static void ExpectStored(const char* file, const char* key, int expected, const char* what)
{
    int value = 0;
    if (GetPrivateProfileStructA("Pellimora", key, &value, sizeof value, file) != 1)
        Fail("%s: not in the settings file", what);
    else if (value != expected)
        Fail("%s: stored %d, expected %d", what, value, expected);
    else
        Note("ok   %s stored as %d", what, value);
}

// The scroll steps form a chain: each starts from the value the one before left, and the last
// values are those expected in the file, so moving or dropping a step changes later expectations.
int main(int argc, char** argv)
{
    DriverArgs args;
    if (!ParseDriverArgs(argc, argv, &args)) {
        printf("usage: check_labels APP_EXE [PET_EXE]\n");
        return 2;
    }
    // The expected labels are code page 932 bytes, so nothing is launched if this check fails.
    if (!CheckCodePage()) return DriverResult("check_labels");

    char file[MAX_PATH];
    lstrcpynA(file, args.app, MAX_PATH);
    // Swaps the extension, as in tool.exe to tool.dat. Deleting that file before the launch is
    // what makes the defaults appear.
    char* dot = strrchr(file, '.');
    if (dot) lstrcpyA(dot, ".dat");
    DeleteFileA(file);

    PROCESS_INFORMATION pi;
    if (!LaunchProgram(args.app, &pi)) return DriverResult("check_labels");
    HWND dialog = WaitForDialog(&pi, 10000);
    if (dialog) {
        ExpectLabel(dialog, IDC_COUNT_LABEL, "5 \x8C\xC2", "launch count, default");
        ExpectLabel(dialog, IDC_SPEED_LABEL, "10 ms / \x89\xF1", "interval, default");
        ExpectLabel(dialog, IDC_MINUTES_LABEL, "30 \x95\xAA", "restart minutes, default");
        if (SendMessageA(GetDlgItem(dialog, IDC_RESTART_CHECK), BM_GETCHECK, 0, 0) != BST_CHECKED)
            Fail("the restart box is not ticked by default");
        if (SendMessageA(GetDlgItem(dialog, IDC_SPEED_SLIDER), TBM_GETPOS, 0, 0) != 333)
            Fail("the slider is not at 333");

        // From 5, 95 steps reach 100; the other 25 push against the limit.
        Scroll(dialog, WM_VSCROLL, IDC_COUNT_SPIN, SB_LINEUP, 0, 120);
        ExpectLabel(dialog, IDC_COUNT_LABEL, "100 \x8C\xC2", "launch count stops at 100");
        Scroll(dialog, WM_VSCROLL, IDC_COUNT_SPIN, SB_PAGEDOWN, 0, 150);
        ExpectLabel(dialog, IDC_COUNT_LABEL, "1 \x8C\xC2", "launch count stops at 1");
        // Position 50 would show up in the label if the thumb code were obeyed.
        Scroll(dialog, WM_VSCROLL, IDC_COUNT_SPIN, SB_THUMBTRACK, 50, 1);
        ExpectLabel(dialog, IDC_COUNT_LABEL, "1 \x8C\xC2", "a thumb code leaves the count");
        Scroll(dialog, WM_VSCROLL, IDC_COUNT_SPIN, SB_LINEUP, 0, 6);
        ExpectLabel(dialog, IDC_COUNT_LABEL, "7 \x8C\xC2", "launch count steps by one");

        Scroll(dialog, WM_VSCROLL, IDC_MINUTES_SPIN, SB_PAGEUP, 0, 300);
        ExpectLabel(dialog, IDC_MINUTES_LABEL, "300 \x95\xAA", "minutes stop at 300");
        Scroll(dialog, WM_VSCROLL, IDC_MINUTES_SPIN, SB_LINEDOWN, 0, 350);
        ExpectLabel(dialog, IDC_MINUTES_LABEL, "1 \x95\xAA", "minutes stop at 1");
        // 1 + 11 = 12, which differs from the default 30, so the stored value must come from this
        // session.
        Scroll(dialog, WM_VSCROLL, IDC_MINUTES_SPIN, SB_LINEUP, 0, 11);
        ExpectLabel(dialog, IDC_MINUTES_LABEL, "12 \x95\xAA", "minutes step by one");

        Scroll(dialog, WM_HSCROLL, IDC_SPEED_SLIDER, TB_THUMBPOSITION, 1000, 1);
        ExpectLabel(dialog, IDC_SPEED_LABEL, "1006 ms / \x89\xF1", "interval at the slider's end");
        Scroll(dialog, WM_HSCROLL, IDC_SPEED_SLIDER, TB_PAGEDOWN, 0, 3);
        ExpectLabel(dialog, IDC_SPEED_LABEL, "1006 ms / \x89\xF1", "the slider stops at 1000");
        Scroll(dialog, WM_HSCROLL, IDC_SPEED_SLIDER, TB_PAGEUP, 0, 12);
        ExpectLabel(dialog, IDC_SPEED_LABEL, "1 ms / \x89\xF1", "the slider stops at 0");
        Scroll(dialog, WM_HSCROLL, IDC_SPEED_SLIDER, TB_THUMBTRACK, 500, 1);
        ExpectLabel(dialog, IDC_SPEED_LABEL, "31 ms / \x89\xF1", "the interval follows the thumb");
        Scroll(dialog, WM_HSCROLL, IDC_SPEED_SLIDER, TB_BOTTOM, 0, 1);
        ExpectLabel(dialog, IDC_SPEED_LABEL, "31 ms / \x89\xF1", "TB_BOTTOM leaves the value");
        // Messages sent to the dialog don't move the trackbar's own thumb, so reading 500 here
        // means the dialog set it.
        if (SendMessageA(GetDlgItem(dialog, IDC_SPEED_SLIDER), TBM_GETPOS, 0, 0) != 500)
            Fail("the thumb doesn't show the stored value");

        // BM_SETCHECK sends the dialog no click notification, so storing 0 depends on the box's
        // state being read.
        SendMessageA(GetDlgItem(dialog, IDC_RESTART_CHECK), BM_SETCHECK, BST_UNCHECKED, 0);
        RECT r;
        // Taken before the close, since the window's rectangle can't be read once it is destroyed.
        GetWindowRect(dialog, &r);
        CloseAndWait(dialog, &pi, 10000);
        ExpectStored(file, KEY_POSITION_X, r.left, "left edge");
        ExpectStored(file, KEY_POSITION_Y, r.top, "top edge");
        ExpectStored(file, KEY_RESTART_MINUTES, 12, "restart minutes");
        ExpectStored(file, KEY_RESTART_ENABLED, 0, "restart box");
        ExpectStored(file, KEY_UPDATE_SPEED, 500, "update speed");
        ExpectStored(file, KEY_LAUNCH_COUNT, 7, "launch count");
    }
    ReleaseProgram(&pi);
    return DriverResult("check_labels");
}
