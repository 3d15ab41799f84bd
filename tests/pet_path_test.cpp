/* Where the pet executable is looked for: the registry value "Path", joined
   with "kelopet.exe", read once. */
#include <ostream>
#include <string>

#include "pet/pet.h"
#include "tests/scenarios/host/fixture.h"

namespace {

enum Setup { NO_KEY, EMPTY_KEY, VALUE, KEY_REFUSED };

struct PathCase {
    const char* row;
    Setup setup;
    DWORD type;
    std::string bytes; /* stored exactly; a string's zero is part of it where given */
    std::string expected;
};

const std::string DIR_248 = "C:\\" + std::string(244, 'd') + "\\"; /* the longest that still fits */
const std::string DIR_249 = "C:\\" + std::string(245, 'd') + "\\";

const PathCase PATH_CASES[] = {
    {"trailing backslash", VALUE, REG_SZ, std::string("D:\\Pets\\", 9), "D:\\Pets\\kelopet.exe"},
    {"no trailing backslash: joined as it stands", VALUE, REG_SZ, std::string("D:\\Pets", 8), "D:\\Petskelopet.exe"},
    {"no key", NO_KEY, 0, "", "kelopet.exe"},
    {"key without the value", EMPTY_KEY, 0, "", "kelopet.exe"},
    {"key can't be opened or created", KEY_REFUSED, 0, "", "kelopet.exe"},
    {"empty string", VALUE, REG_SZ, std::string(1, '\0'), "kelopet.exe"},
    {"no bytes at all", VALUE, REG_SZ, "", "kelopet.exe"},
    {"not expanded", VALUE, REG_EXPAND_SZ, std::string("%ProgramFiles%\\Kelo\\", 21),
     "%ProgramFiles%\\Kelo\\kelopet.exe"},
    /* Stored without its zero: terminated after the last byte read, never beyond. */
    {"unterminated", VALUE, REG_SZ, "D:\\Pets\\", "D:\\Pets\\kelopet.exe"},
    {"bytes after the zero are ignored", VALUE, REG_SZ, std::string("D:\\A\\\0junk", 10), "D:\\A\\kelopet.exe"},
    {"248 bytes: the joined path is 259", VALUE, REG_SZ, DIR_248 + '\0', DIR_248 + "kelopet.exe"},
    /* Too long to join within 260 bytes, or for the read at all: treated as missing. */
    {"249 bytes", VALUE, REG_SZ, DIR_249 + '\0', "kelopet.exe"},
    {"260 bytes unterminated", VALUE, REG_SZ, std::string(260, 'x'), "kelopet.exe"},
    {"300 bytes", VALUE, REG_SZ, std::string(299, 'x') + '\0', "kelopet.exe"},
    /* The type is not looked at: the bytes name the folder, within the same
       bounds and up to the first zero. */
    {"binary", VALUE, REG_BINARY, std::string("D:\\Pets\\", 9), "D:\\Pets\\kelopet.exe"},
    {"binary without a zero", VALUE, REG_BINARY, "D:\\Pets\\", "D:\\Pets\\kelopet.exe"},
    {"multi-string: its first string", VALUE, REG_MULTI_SZ, std::string("D:\\Pets\\\0E:\\\0\0", 14),
     "D:\\Pets\\kelopet.exe"},
    {"a number: its bytes up to the first zero", VALUE, REG_DWORD, std::string("\x41\0\0\0", 4), "Akelopet.exe"},
    {"binary of 249 bytes", VALUE, REG_BINARY, DIR_249 + '\0', "kelopet.exe"},
    {"binary of 300 bytes", VALUE, REG_BINARY, std::string(300, 'x'), "kelopet.exe"},
};

/* Names the row in the test's name. */
void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.row;
}

/* One test per row: the path is computed once per process, and ctest runs
   each test in a process of its own. */
class PetPathRow : public PetTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PetPathRow, ExecutablePathFollowsTheRegistryValue)
{
    const PathCase& c = GetParam();
    if (c.setup == EMPTY_KEY) hostctl::SetRegistryDword(PET_PROGRAM_KEY "\\Sub", "x", 0);
    if (c.setup == VALUE) hostctl::SetRegistryValue(PET_PROGRAM_KEY, "Path", c.type, c.bytes);
    if (c.setup == KEY_REFUSED) hostctl::FailRegCreateKey(true);
    EXPECT_EQ(c.expected, std::string(PetExecutablePath())) << c.row;
    EXPECT_EQ(0, hostctl::OpenRegistryKeys()) << c.row << ": the key is closed";
}

INSTANTIATE_TEST_SUITE_P(Rows, PetPathRow, ::testing::ValuesIn(PATH_CASES));

TEST_F(PetTest, MissingKeyIsCreatedEmpty)
{
    PetExecutablePath();
    EXPECT_TRUE(hostctl::RegistryKeyExists(PET_PROGRAM_KEY));
    EXPECT_EQ(0, hostctl::RegistryValueCount(PET_PROGRAM_KEY));
}

/* The rights asked for are every right on the key. */
TEST_F(PetTest, KeyIsOpenedWithAllAccess)
{
    hostctl::StartRecording();
    PetExecutablePath();
    std::vector<std::string> opens;
    for (const std::string& line : hostctl::StopRecording())
        if (line.compare(0, 16, "RegCreateKeyExA ") == 0) opens.push_back(line);
    EXPECT_EQ(std::vector<std::string>{"RegCreateKeyExA Software\\Quorel\\KELO 0xF003F"}, opens);
}

TEST_F(PetTest, ExecutablePathIsComputedOnce)
{
    hostctl::SetRegistryString(PET_PROGRAM_KEY, "Path", "D:\\Pets\\");
    const char* first = PetExecutablePath();
    EXPECT_STREQ("D:\\Pets\\kelopet.exe", first);
    hostctl::SetRegistryString(PET_PROGRAM_KEY, "Path", "E:\\Other\\");
    EXPECT_EQ(first, PetExecutablePath());
    EXPECT_STREQ("D:\\Pets\\kelopet.exe", PetExecutablePath());
}

TEST_F(PetTest, ExecutablePathIsComputedOnceWhenTheFirstReadingFoundNothing)
{
    hostctl::FailRegCreateKey(true);
    EXPECT_STREQ("kelopet.exe", PetExecutablePath());
    hostctl::FailRegCreateKey(false);
    hostctl::SetRegistryString(PET_PROGRAM_KEY, "Path", "D:\\Pets\\");
    EXPECT_STREQ("kelopet.exe", PetExecutablePath());
}

} // namespace
