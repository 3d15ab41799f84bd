/* The settings file: its path next to the program, and ReadSetting and
   WriteSetting over the profile calls. */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host/testctl.h"
#include "settings/settings_file.h"
#include "tests/scenarios/scenario.h"

namespace {

/* The path is computed once per process, so each case runs in a child
   process of its own, started afresh ("threadsafe" death tests re-run the
   binary). The child exits 0 when the path is the expected one and prints it
   otherwise. */
void ExpectPathIn(const char* program, const char* expected)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            hostctl::SetModuleFileName(program);
            const char* path = SettingsFilePath();
            fprintf(stderr, "path: %s", path);
            exit(strcmp(path, expected) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SettingsFilePathTest, ReplacesTheLastExtension)
{
    const std::string long259(259 - 4, 'a');
    const std::string long259NoDot(259, 'a');
    const std::string long300(300, 'a');
    /* "長いフォルダ" in Shift-JIS, 12 bytes, 25 times over; the layer is
       given the path as the file system names it, in UTF-8. */
    std::string deepShiftJis, deepUtf8;
    for (int i = 0; i < 25; ++i) {
        deepShiftJis += "\\\x92\xB7\x82\xA2\x83\x74\x83\x48\x83\x8B\x83\x5F";
        deepUtf8 += "\\\xE9\x95\xB7\xE3\x81\x84\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80";
    }
    const std::string beyondAnyPath = "/" + std::string(70000, 'a') + ".exe";
    struct Row {
        const char* name;
        std::string program; /* "(null)": GetModuleFileNameA fails */
        std::string expected;
    } rows[] = {
        {"plain", "C:\\Kelo\\KeloFastForward.exe", "C:\\Kelo\\KeloFastForward.dat"},
        {"two dots", "/opt/kff/a.b.exe", "/opt/kff/a.b.dat"},
        {"no dot", "/opt/kff/tool", "/opt/kff/tool.dat"},
        /* A folder's dot is not the file's, past either separator. */
        {"a dot in a folder name only", "C:\\old.files\\tool", "C:\\old.files\\tool.dat"},
        {"a dot in a folder name only, '/' paths", "/opt/my.tools/tool", "/opt/my.tools/tool.dat"},
        {"a dot at the start is never looked at", ".exe", ".exe.dat"},
        /* "ソフト" ends its first character in 0x5C, a backslash byte by
           itself: the name's own extension still goes. */
        {"an extension of Shift-JIS ending in 0x5C", "C:\\kff\\tool.\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88",
         "C:\\kff\\tool.dat"},
        /* No path, no file: not one in the Windows folder either. */
        {"no path", "(null)", ""},
        {"259 characters fill the buffer", "/" + long259.substr(1) + ".exe", "/" + long259.substr(1) + ".dat"},
        {"259 characters and no dot", long259NoDot, long259NoDot + ".dat"},
        /* Asked for again in a larger buffer until it comes whole. */
        {"longer than 260 bytes", "/" + long300 + ".exe", "/" + long300 + ".dat"},
        {"Shift-JIS folders longer than 260 bytes", "C:" + deepUtf8 + "\\tool.exe", "C:" + deepShiftJis + "\\tool.dat"},
        /* Cut even in the largest buffer: no path at all, rather than another file's. */
        {"longer than any path Windows gives", beyondAnyPath, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectPathIn(row.program == "(null)" ? nullptr : row.program.c_str(), row.expected.c_str());
    }
}

TEST(SettingsFilePathTest, IsComputedOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            hostctl::SetModuleFileName("/opt/kff/first.exe");
            const char* first = SettingsFilePath();
            hostctl::SetModuleFileName("/opt/kff/second.exe");
            const char* second = SettingsFilePath();
            exit(first == second && strcmp(second, "/opt/kff/first.dat") == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    /* Not even recomputed after a failure. */
    EXPECT_EXIT(
        {
            hostctl::SetModuleFileName(nullptr);
            SettingsFilePath();
            hostctl::SetModuleFileName("/opt/kff/second.exe");
            exit(strcmp(SettingsFilePath(), "") == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

/* Without the program's whole path nothing is read or written anywhere. */
TEST(SettingsFilePathTest, NoPathMeansNoFileAtAll)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            hostctl::SetModuleFileName(("/" + std::string(70000, 'a') + ".exe").c_str());
            hostctl::StartRecording();
            bool wrote = WriteSetting(SJIS_KEY_LAUNCH_COUNT, 9);
            int read = ReadSetting(SJIS_KEY_LAUNCH_COUNT, 5);
            std::vector<std::string> calls = hostctl::StopRecording();
            for (const std::string& line : calls) fprintf(stderr, "%s\n", line.c_str());
            exit(!wrote && read == 5 && calls.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

/* GetModuleFileNameA of the host, as Windows answers a buffer that's too small. */
TEST(SettingsFilePathTest, ModuleFileNameCutsToTheBuffer)
{
    hostctl::SetModuleFileName("/opt/kff/tool.exe"); /* 17 characters */
    char buffer[32];
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(GetModuleFileNameA(NULL, buffer, 32), 17u);
    EXPECT_STREQ(buffer, "/opt/kff/tool.exe");
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(GetModuleFileNameA(NULL, buffer, 17), 17u);
    EXPECT_STREQ(buffer, "/opt/kff/tool.ex");
    EXPECT_EQ(buffer[17], 'x');
    hostctl::SetModuleFileName(nullptr);
    EXPECT_EQ(GetModuleFileNameA(NULL, buffer, 32), 0u);
}

/* ReadSetting and WriteSetting on the one settings file of this process. */
class SettingsFileTest : public ::testing::Test {
protected:
    static std::string Dir()
    {
        static std::string dir = [] {
            char pattern[] = "/tmp/kff-settings-XXXXXX";
            return std::string(mkdtemp(pattern) ? pattern : "/tmp");
        }();
        return dir;
    }
    void SetUp() override
    {
        mkdir(Dir().c_str(), 0700); /* the last test's TearDown removed it */
        hostctl::SetModuleFileName((Dir() + "/KeloFastForward.exe").c_str());
        ASSERT_EQ(std::string(SettingsFilePath()), Dir() + "/KeloFastForward.dat")
            << "the settings path was computed earlier in this process";
        remove(SettingsFilePath());
    }
    void TearDown() override
    {
        remove(SettingsFilePath());
        rmdir(Dir().c_str());
    }
};

TEST_F(SettingsFileTest, ValuesRoundTrip)
{
    const int values[] = {0, 1, -1, 30, 333, 0x12345678, INT_MIN, INT_MAX};
    for (int value : values) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(WriteSetting(SJIS_KEY_POSITION_X, value));
        EXPECT_EQ(ReadSetting(SJIS_KEY_POSITION_X, 77), value);
    }
    std::ifstream in(SettingsFilePath(), std::ios::binary);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "[Pellimora]\r");
    std::getline(in, line);
    EXPECT_EQ(line, "\x88\xCA\x92\x75X=FFFFFF7F7C\r");
}

TEST_F(SettingsFileTest, KeysAreKeptApart)
{
    const char* keys[] = {SJIS_KEY_POSITION_X,      SJIS_KEY_POSITION_Y,   SJIS_KEY_RESTART_MINUTES,
                          SJIS_KEY_RESTART_ENABLED, SJIS_KEY_UPDATE_SPEED, SJIS_KEY_LAUNCH_COUNT};
    for (int i = 0; i < 6; ++i) WriteSetting(keys[i], 100 + i);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadSetting(keys[i], -5), 100 + i) << i;
}

} // namespace
