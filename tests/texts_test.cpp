/* The texts the tool shows, on a system that can't convert code page 932
   (a Windows without its table): every one goes to the A call as its
   Shift-JIS bytes, as a tool of the A calls alone sets them. */
#include "tests/scenarios/host/fixture.h"

namespace {

class TextsTest : public ToolTest {};

TEST_F(TextsTest, WithoutCodePage932TheACallsTakeTheBytes)
{
    hostctl::SetAnsiCodePage(1252);
    hostctl::FailCodePage(932);
    hostctl::StartRecording();
    Start();
    Press(ID_LAYOUT);
    ASSERT_TRUE(Settle());
    const std::vector<std::string> expected = {
        "InsertMenuItemA 0 size=44 type=0x0 id=1005 sub=0 text=8D8291AC89BB8358835E815B8367", /* 高速化スタート */
        "InsertMenuItemA 1 size=44 type=0x0 id=1004 sub=0 text=8D8291AC89BB8358836783628376", /* 高速化ストップ */
        "SetWindowTextA ctl1015 33302095AA",                                                  /* "30 分" */
        "SetWindowTextA ctl1003 3130206D73202F2089F1",                                        /* "10 ms / 回" */
        "SetWindowTextA ctl1008 35208CC2",                                                    /* "5 個" */
        "SetWindowTextA ctl1006 D7DDC1ACB082F08F6482CB82E9", /* ﾗﾝﾁｬｰを重ねる */
    };
    /* The two entries, the labels and the caption, and no W call at all. */
    EXPECT_EQ(Only(hostctl::StopRecording(),
                   {"InsertMenuItemA 0 size=44 type=0x0 id=1005", "InsertMenuItemA 1 size=44 type=0x0 id=1004",
                    "InsertMenuItemW", "SetWindowText"}),
              expected);
}

} // namespace
