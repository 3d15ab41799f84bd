/* The main dialog: the start-up and close sequences seen through the
   recording of settings reads, writes and messages, and the routings. */
#include "tests/scenarios/host/fixture.h"

#include "app/app.h"
#include "dialog/dialog.h"

namespace {

const std::vector<std::string> kSequenceCalls = {"GetPrivateProfileStructA",
                                                 "WritePrivateProfileStructA",
                                                 "SendMessageA dialog",
                                                 "SendMessageA ctl",
                                                 "SetWindowTextW",
                                                 "EndDialog",
                                                 "MoveWindow dialog",
                                                 "DrawMenuBar",
                                                 "EnableMenuItem"};

class MainDialogTest : public ToolTest {
protected:
    /* The six keys as a close saves them: the dialog's top-left corner and the
       session's parameters. */
    void ExpectSaved(const RECT& rect, int minutes, int enabled, int speed, int count)
    {
        EXPECT_EQ(Stored(SJIS_KEY_POSITION_X), rect.left);
        EXPECT_EQ(Stored(SJIS_KEY_POSITION_Y), rect.top);
        EXPECT_EQ(Stored(SJIS_KEY_RESTART_MINUTES), minutes);
        EXPECT_EQ(Stored(SJIS_KEY_RESTART_ENABLED), enabled);
        EXPECT_EQ(Stored(SJIS_KEY_UPDATE_SPEED), speed);
        EXPECT_EQ(Stored(SJIS_KEY_LAUNCH_COUNT), count);
    }
};

TEST_F(MainDialogTest, StartUpSequenceRunsInOrderBeforeTheDialogShows)
{
    hostctl::StartRecording();
    Start();
    std::vector<std::string> lines = Only(hostctl::StopRecording(), kSequenceCalls);
    ASSERT_FALSE(lines.empty());
    /* The large icon only, a real one. */
    EXPECT_EQ(lines[0].rfind("SendMessageA dialog WM_SETICON 1 ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0], "SendMessageA dialog WM_SETICON 1 0");
    lines.erase(lines.begin());
    const std::vector<std::string> expected = {
        "GetPrivateProfileStructA Pellimora 88CA927558 4",       /* 位置X */
        "GetPrivateProfileStructA Pellimora 88CA927559 4",       /* 位置Y */
        "MoveWindow dialog 350 315 323 137 1",                   /* centred on 1024 x 768, size kept */
        "DrawMenuBar dialog",                                    /* the system menu reworked */
        "GetPrivateProfileStructA Pellimora 8B4E93AE8E9E8AD4 4", /* 起動時間 */
        "GetPrivateProfileStructA Pellimora 8DC48B4E93AE 4",     /* 再起動 */
        "SetWindowTextW ctl1015 33302095AA",                     /* "30 分" */
        "SendMessageA ctl1011 BM_SETCHECK 1 0",
        "SendMessageA ctl1001 TBM_SETRANGEMIN 0 0",
        "SendMessageA ctl1001 TBM_SETRANGEMAX 1 1000",
        "GetPrivateProfileStructA Pellimora 8D58905691AC9378 4", /* 更新速度 */
        "SendMessageA ctl1001 TBM_SETPOS 1 333",
        "SetWindowTextW ctl1003 3130206D73202F2089F1",           /* "10 ms / 回" */
        "GetPrivateProfileStructA Pellimora 8B4E93AE8CC29094 4", /* 起動個数 */
        "SetWindowTextW ctl1008 35208CC2",                       /* "5 個" */
        "EnableMenuItem 1005 0x0",                               /* idle: Start enabled, */
        "EnableMenuItem 1004 0x1",                               /* Stop greyed */
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(GetMainDialog(), dialog);
}

/* The saves as both ends record them: the box asked first, then the six
   writes in the start-up's order. */
const std::vector<std::string> kSaves = {
    "SendMessageA ctl1011 BM_GETCHECK 0 0",
    "WritePrivateProfileStructA Pellimora 88CA927558 4",
    "WritePrivateProfileStructA Pellimora 88CA927559 4",
    "WritePrivateProfileStructA Pellimora 8B4E93AE8E9E8AD4 4",
    "WritePrivateProfileStructA Pellimora 8DC48B4E93AE 4",
    "WritePrivateProfileStructA Pellimora 8D58905691AC9378 4",
    "WritePrivateProfileStructA Pellimora 8B4E93AE8CC29094 4",
};
/* The Stop command, sent, with its run controls refreshed. */
const std::vector<std::string> kStop = {
    "SendMessageA dialog WM_COMMAND 1004 0",
    "EnableMenuItem 1005 0x0",
    "EnableMenuItem 1004 0x1",
};
/* A menu the dialog has open is cancelled before the dialog ends. */
const std::vector<std::string> kEnd = {
    "SendMessageA dialog 0x001F 0 0",
    "EndDialog 0",
};
std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

/* The six writes lie inside one hold of the settings file's mutex, and no
   message is sent while it is held (each write takes it again, nested). */
void ExpectWritesHeldWithoutSends(const std::vector<std::string>& lines)
{
    int depth = 0, writesHeld = 0, outerHolds = 0;
    for (const std::string& line : lines) {
        if (line.rfind("WaitForSingleObject mutex ", 0) == 0) {
            if (depth++ == 0) outerHolds++;
        } else if (line == "ReleaseMutex") {
            depth--;
        } else if (line.rfind("WritePrivateProfileStructA", 0) == 0) {
            if (depth > 1) writesHeld++;
        } else if (line.rfind("SendMessage", 0) == 0) {
            EXPECT_EQ(depth, 0) << "sent while the settings file is held: " << line;
        }
    }
    EXPECT_EQ(writesHeld, 6) << "writes inside the close's own hold";
    EXPECT_EQ(outerHolds, 1) << "the six writes in one hold";
    EXPECT_EQ(depth, 0) << "every hold given back";
}

TEST_F(MainDialogTest, CloseSequenceStopsSavesInOrderAndEnds)
{
    Start();
    RECT rect;
    GetWindowRect(dialog, &rect);
    hostctl::StartRecording();
    Close();
    std::vector<std::string> lines = hostctl::StopRecording();
    EXPECT_EQ(Only(lines, kSequenceCalls), Joined({kStop, kSaves, kEnd}));
    ExpectWritesHeldWithoutSends(lines);
    /* The outer rectangle's top-left corner and the loaded defaults. */
    ExpectSaved(rect, 30, 1, 333, 5);
}

/* Windows ends the process about 5 s after WM_ENDSESSION, with no WM_CLOSE:
   the session's end saves what the close saves, first, and then stops the
   run and ends the dialog. Asking whether the session may end, or an end
   that was called off, changes nothing. */
TEST_F(MainDialogTest, SessionEndSavesFirstThenStops)
{
    Start();
    hostctl::ScrollTrackbar(Control(ID_SPEED_SLIDER), TB_THUMBPOSITION, 400);
    hostctl::ScrollBarArrow(Control(ID_COUNT_SPIN), SB_LINEUP);
    Settle();
    hostctl::StartRecording();
    EXPECT_NE(SendMessageA(dialog, WM_QUERYENDSESSION, 0, 0), 0) << "the session may end";
    SendMessageA(dialog, WM_ENDSESSION, FALSE, 0);
    Settle();
    EXPECT_EQ(Only(hostctl::StopRecording(), {"SendMessageA dialog", "WritePrivateProfileStructA", "EndDialog"}),
              (std::vector<std::string>{"SendMessageA dialog WM_QUERYENDSESSION 0 0",
                                        "SendMessageA dialog WM_ENDSESSION 0 0"}))
        << "nothing saved or ended before the session really ends";
    EXPECT_EQ(access(file.c_str(), F_OK), -1);

    RECT rect;
    GetWindowRect(dialog, &rect);
    hostctl::StartRecording();
    SendMessageA(dialog, WM_ENDSESSION, TRUE, 0);
    std::vector<std::string> lines = hostctl::StopRecording();
    EXPECT_EQ(Only(lines, kSequenceCalls), Joined({{"SendMessageA dialog WM_ENDSESSION 1 0"}, kSaves, kStop, kEnd}));
    ExpectWritesHeldWithoutSends(lines);
    EXPECT_EQ(hostctl::WaitForProgramExit(), 0);
    dialog = nullptr;
    ExpectSaved(rect, 30, 1, 400, 6);
}

/* Commands that aren't the dialog's own do nothing, and nothing but WM_CLOSE
   ends it: Escape, IDOK and the check box leave it open and unsaved. */
TEST_F(MainDialogTest, OnlyCloseEndsTheDialog)
{
    Start();
    hostctl::PressEscape(dialog);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(ID_RESTART_CHECK, BN_CLICKED), (LPARAM)Control(ID_RESTART_CHECK));
    Settle();
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(hostctl::ProgramRunning());
    EXPECT_EQ(access(file.c_str(), F_OK), -1) << "nothing saved";

    /* The system command reaches the platform's default handling, low bits
       and all, which turns it into WM_CLOSE. */
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE | 3, 0);
    EXPECT_EQ(hostctl::WaitForProgramExit(), 0);
    EXPECT_EQ(Stored(SJIS_KEY_LAUNCH_COUNT), 5);
}

struct ProcCall {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    INT_PTR result;
};

void CallProc(void* arg)
{
    ProcCall* call = (ProcCall*)arg;
    call->result = MainDialogProc(GetMainDialog(), call->msg, call->wParam, call->lParam);
}

/* FALSE for everything after WM_INITDIALOG, the two system commands the
   dialog acts on included, so the default handling still sees them. */
TEST_F(MainDialogTest, ProcedureReturnsFalseForEveryOtherMessage)
{
    Start();
    const struct {
        const char* name;
        ProcCall call;
    } rows[] = {
        {"Start button", {WM_COMMAND, MAKEWPARAM(ID_START, BN_CLICKED), 0, -1}},
        {"Stop, other notification code", {WM_COMMAND, MAKEWPARAM(ID_STOP, 7), 0, -1}},
        {"Restart", {WM_COMMAND, ID_RESTART_COMMAND, 0, -1}},
        {"layout", {WM_COMMAND, ID_LAYOUT, 0, -1}},
        {"IDCANCEL", {WM_COMMAND, IDCANCEL, 0, -1}},
        {"system Start", {WM_SYSCOMMAND, ID_START, 0, -1}},
        {"system Stop", {WM_SYSCOMMAND, ID_STOP, 0, -1}},
        {"system Move", {WM_SYSCOMMAND, SC_MOVE, 0, -1}},
        {"scroll from nothing", {WM_HSCROLL, TB_LINEDOWN, 0, -1}},
        {"other message", {WM_USER + 5, 0, 0, -1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProcCall call = row.call;
        hostctl::RunOnWindowThread(dialog, CallProc, &call);
        EXPECT_EQ(call.result, FALSE);
    }
}

/* Each scroll message reaches the handler of the control it names, and only
   that one. Rows run in order; each gives the state after it. */
TEST_F(MainDialogTest, ScrollsRouteByTheSendingControl)
{
    Start();
    HWND slider = Control(ID_SPEED_SLIDER), count = Control(ID_COUNT_SPIN), minutes = Control(ID_MINUTES_SPIN);
    const struct {
        const char* name;
        UINT msg;
        WPARAM wParam;
        HWND control;
        int speed, launchCount, restartMinutes;
    } rows[] = {
        {"slider", WM_HSCROLL, TB_PAGEDOWN, slider, 433, 5, 30},
        {"horizontal from the count bar", WM_HSCROLL, TB_PAGEDOWN, count, 433, 5, 30},
        {"horizontal from nothing", WM_HSCROLL, TB_PAGEDOWN, NULL, 433, 5, 30},
        {"count bar", WM_VSCROLL, SB_LINEUP, count, 433, 6, 30},
        {"minutes bar", WM_VSCROLL, SB_LINEUP, minutes, 433, 6, 31},
        {"vertical from the slider", WM_VSCROLL, SB_LINEUP, slider, 433, 6, 31},
        {"vertical from nothing", WM_VSCROLL, SB_LINEUP, NULL, 433, 6, 31},
        {"vertical from the dialog", WM_VSCROLL, SB_LINEUP, dialog, 433, 6, 31},
        {"position's high word is signed", WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0xFFFF), slider, 0, 6, 31},
        {"thumb position", WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 777), slider, 777, 6, 31},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SendMessageA(dialog, row.msg, row.wParam, (LPARAM)row.control);
        EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), row.speed);
        EXPECT_EQ(Label(ID_COUNT_LABEL), std::to_string(row.launchCount) + " \x8C\xC2");
        EXPECT_EQ(Label(ID_MINUTES_LABEL), std::to_string(row.restartMinutes) + " \x95\xAA");
    }
}

} // namespace
