/* The host layer's private-profile struct calls: the text form Windows writes,
   the cases in which a read fails, and how a write creates and replaces. */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/testctl.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kff-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/settings.dat";
    }
    void TearDown() override
    {
        for (const std::string& name : Files()) remove((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    void Put(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    std::string Get() const
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    BOOL Write(const char* key, int32_t value, const char* section = "Section")
    {
        return WritePrivateProfileStructA(section, key, &value, sizeof(value), file.c_str());
    }

    std::string dir, file;
};

/* Values as Wine writes them: memory order, uppercase, then the byte sum. */
TEST_F(ProfileTest, WritesHexOfTheBytesAndTheirSum)
{
    struct Row {
        int32_t value;
        const char* text;
    } rows[] = {
        {0x12345678, "7856341214"}, {-1, "FFFFFFFFFC"},
        {0, "0000000000"},          {333, "4D0100004E"}, /* 0x14D: 4D 01 00 00, sum 4E */
        {INT32_MIN, "0000008080"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        remove(file.c_str());
        ASSERT_EQ(Write("K", row.value), 1);
        EXPECT_EQ(Get(), std::string("[Section]\r\nK=") + row.text + "\r\n");
    }
}

/* Shift-JIS keys keep their bytes, and each new key goes at its section's end. */
TEST_F(ProfileTest, ShiftJisKeysAreWrittenAsTheirBytesInTheOrderWritten)
{
    ASSERT_EQ(Write("\x83\x4C\x81\x5B" /* キー */, -1), 1);
    ASSERT_EQ(Write("\x96\xBC\x91\x4F" /* 名前 */, 333), 1);
    ASSERT_EQ(Write("\xB7\xB0" /* ｷｰ, half width */, 0x12345678), 1);
    EXPECT_EQ(Get(), "[Section]\r\n"
                     "\x83\x4C\x81\x5B=FFFFFFFFFC\r\n"
                     "\x96\xBC\x91\x4F=4D0100004E\r\n"
                     "\xB7\xB0=7856341214\r\n");
}

TEST_F(ProfileTest, ReadsBackWhatWasWritten)
{
    ASSERT_EQ(Write("A", 7), 1);
    ASSERT_EQ(Write("B", -7), 1);
    ASSERT_EQ(Write("A", 0x7FFFFFFF), 1); /* replaces A in place */
    EXPECT_EQ(Get(), "[Section]\r\nA=FFFFFF7F7C\r\nB=F9FFFFFFF6\r\n");
    int32_t a = 0, b = 0;
    EXPECT_EQ(GetPrivateProfileStructA("Section", "A", &a, 4, file.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileStructA("Section", "B", &b, 4, file.c_str()), 1);
    EXPECT_EQ(a, 0x7FFFFFFF);
    EXPECT_EQ(b, -7);
}

/* One file text per row, read as a 4-byte block under [Section] K. */
TEST_F(ProfileTest, ReadsOrRejectsFileTexts)
{
    const std::string random("\x00\xFF\x5B\x0D\x3D\x0A\x9C\x5D\x3D\x3D\x0A\x4B", 12);
    struct Row {
        const char* name;
        std::string text;
        bool ok;
        int32_t value;
    } good[] =
        {
            {"plain", "[Section]\r\nK=7856341214\r\n", true, 0x12345678},
            {"lowercase hex", "[Section]\r\nK=fffffffffc\r\n", true, -1},
            {"LF line ends, no final end", "[Section]\nK=7856341214", true, 0x12345678},
            {"spaces around the names and value", " [ Section ] \r\n K = 7856341214 \r\n", true, 0x12345678},
            {"section and key in other case", "[SECTION]\r\nk=7856341214\r\n", true, 0x12345678},
            {"first of two equal keys", "[Section]\r\nK=7856341214\r\nK=0000000000\r\n", true, 0x12345678},
        },
      bad[] = {
          {"empty file", "", false, 0},
          {"no section", "K=7856341214\r\n", false, 0},
          {"key in another section", "[Other]\r\nK=7856341214\r\n[Section]\r\n", false, 0},
          {"no key", "[Section]\r\nL=7856341214\r\n", false, 0},
          {"key without a value", "[Section]\r\nK\r\n", false, 0},
          {"commented out", "[Section]\r\n;K=7856341214\r\n", false, 0},
          {"2-byte block", "[Section]\r\nK=010001\r\n", false, 0},
          {"8-byte block", "[Section]\r\nK=785634120000000014\r\n", false, 0},
          {"one digit short", "[Section]\r\nK=785634121\r\n", false, 0},
          {"bad checksum", "[Section]\r\nK=7856341215\r\n", false, 0},
          {"not hex", "[Section]\r\nK=78563412G4\r\n", false, 0},
          {"empty value", "[Section]\r\nK=\r\n", false, 0},
          {"random bytes", random, false, 0},
      };
    std::vector<Row> all(std::begin(good), std::end(good));
    all.insert(all.end(), std::begin(bad), std::end(bad));
    for (const Row& row : all) {
        SCOPED_TRACE(row.name);
        Put(row.text);
        int32_t value = 0;
        EXPECT_EQ(GetPrivateProfileStructA("Section", "K", &value, 4, file.c_str()), row.ok ? 1 : 0);
        if (row.ok) {
            EXPECT_EQ(value, row.value);
        }
    }
}

TEST_F(ProfileTest, ReadFailsWithoutAFile)
{
    int32_t value = 0;
    EXPECT_EQ(GetPrivateProfileStructA("Section", "K", &value, 4, file.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileStructA("Section", "K", &value, 4, (dir + "/none/x.dat").c_str()), 0);
    EXPECT_TRUE(Files().empty());
}

/* Windows folds the case of ASCII letters only; the second byte of a
   Shift-JIS character is no letter even where it looks like one. */
TEST_F(ProfileTest, ShiftJisTrailBytesKeepTheirCase)
{
    ASSERT_EQ(Write("\x8D\x58", 1), 1); /* a trail byte that reads as 'X' */
    ASSERT_EQ(Write("\x8D\x78", 2), 1); /* one that reads as 'x' */
    ASSERT_EQ(Write("ab", 3), 1);
    ASSERT_EQ(Write("AB", 4), 1);
    EXPECT_EQ(Get(), "[Section]\r\n\x8D\x58=0100000001\r\n\x8D\x78=0200000002\r\nab=0400000004\r\n");
}

TEST_F(ProfileTest, WriteAddsSectionsAndKeysAndKeepsOtherLines)
{
    Put("; notes\r\n[Other]\r\nK=0000000000\r\n\r\n[Section]\r\nA=0100000001\r\n\r\n[Last]\r\nZ=1\r\n");
    ASSERT_EQ(Write("B", 2), 1);        /* after the section's last key, before the blank line */
    ASSERT_EQ(Write("K", 3, "New"), 1); /* a new section at the end */
    EXPECT_EQ(Get(), "; notes\r\n[Other]\r\nK=0000000000\r\n\r\n[Section]\r\nA=0100000001\r\nB=0200000002\r\n\r\n"
                     "[Last]\r\nZ=1\r\n[New]\r\nK=0300000003\r\n");
}

TEST_F(ProfileTest, WriteFailsWhereTheFileCannotBe)
{
    std::string missing = dir + "/none/x.dat";
    int32_t value = 1;
    EXPECT_EQ(WritePrivateProfileStructA("Section", "K", &value, 4, missing.c_str()), 0);
    EXPECT_EQ(access(missing.c_str(), F_OK), -1);
}

/* The new text arrives by rename: a reader that opened the old file still
   reads all of the old text, and no temporary file stays behind. */
TEST_F(ProfileTest, WriteReplacesTheFileWhole)
{
    ASSERT_EQ(Write("A", 1), 1);
    std::ifstream old(file, std::ios::binary);
    ASSERT_EQ(Write("A", 2), 1);
    std::stringstream before;
    before << old.rdbuf();
    EXPECT_EQ(before.str(), "[Section]\r\nA=0100000001\r\n");
    EXPECT_EQ(Get(), "[Section]\r\nA=0200000002\r\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"settings.dat"});
}

TEST_F(ProfileTest, RecordsEachCall)
{
    hostctl::StartRecording();
    Write("\x83\x4C\x81\x5B" /* キー */, 1);
    int32_t value;
    GetPrivateProfileStructA("Section", "\x83\x4C\x81\x5B", &value, 4, file.c_str());
    std::vector<std::string> expected = {"WritePrivateProfileStructA Section 834C815B 4",
                                         "GetPrivateProfileStructA Section 834C815B 4"};
    EXPECT_EQ(hostctl::StopRecording(), expected);
}

} // namespace

namespace {

/* A path with a character code page 932 lacks: the ANSI module path has '?'
   in its place and names no file for the ANSI calls; the wide path reaches
   the file, which the wide calls write in the same bytes as the ANSI ones. */
TEST_F(ProfileTest, WidePathReachesWhatTheAnsiPathCantName)
{
    std::string folder = dir + "/\xEB\x8F\x84\xEA\xB5\xAC"; /* 도구 */
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    hostctl::SetModuleFileName((folder + "/prog.exe").c_str());
    char ansi[512];
    DWORD n = GetModuleFileNameA(NULL, ansi, sizeof ansi);
    EXPECT_EQ(std::string(ansi, n), dir + "/?"
                                          "?/prog.exe");
    WCHAR wide[512];
    n = GetModuleFileNameW(NULL, wide, 512);
    ASSERT_GT(n, 2u);
    EXPECT_EQ(wide[n - 10], (WCHAR)0xAD6C) << "구, the folder's last character";

    std::string ansiFile = dir + "/?"
                                 "?/prog.dat";
    int32_t value = 7;
    EXPECT_FALSE(WritePrivateProfileStructA("Section", "\x8B\x4E", &value, 4, ansiFile.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME);

    std::u16string wideFile((const char16_t*)wide, n - 3);
    wideFile += u"dat";
    const char16_t key[] = {0x8D77, 0}; /* 起, Shift-JIS 8B 4E */
    EXPECT_TRUE(WritePrivateProfileStructW(u"Section", key, &value, 4, wideFile.c_str()));
    std::ifstream in(folder + "/prog.dat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[Section]\r\n\x8B\x4E=0700000007\r\n");
    remove((folder + "/prog.dat").c_str());
    rmdir(folder.c_str());
    hostctl::SetModuleFileName(nullptr);
}

} // namespace
