/* The host registry's Windows semantics: keys, values, handles and access. */
#include <gtest/gtest.h>

#include <string>

#include "platform/host/testctl.h"

namespace {

// Three levels deep, so creating it from nothing also has to make the two levels above it.
const char* KEY = "Software\\Vendor\\App";

class HostRegistry : public ::testing::Test {
protected:
    // The registry lives outside the fixture, so keys, open handles and the creation failure
    // switch would pass from one test to the next. Resetting on both sides also cleans up after a
    // test that an ASSERT left early.
    void SetUp() override { hostctl::Reset(); }
    void TearDown() override { hostctl::Reset(); }
};

// Opens a key that must exist and leaves the caller to close the handle. It uses EXPECT because
// ASSERT can't be used in a function that returns a value, so a failure is recorded with the path
// and the test goes on.
HKEY Open(const char* path, REGSAM access)
{
    HKEY key = NULL;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, &key)) << path;
    return key;
}

TEST_F(HostRegistry, CreateMakesMissingKeysAndOpensExistingOnesWhateverTheirCase)
{
    HKEY key = NULL;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, KEY, 0, (LPSTR) "", REG_OPTION_NON_VOLATILE,
                                             KEY_QUERY_VALUE, NULL, &key, &disposition));
    EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disposition);
    EXPECT_TRUE(hostctl::RegistryKeyExists("Software\\Vendor"));
    EXPECT_TRUE(hostctl::RegistryKeyExists("SOFTWARE\\vendor\\app"));
    // A key without values counts 0 and a missing key counts -1, so the two can be told apart.
    EXPECT_EQ(0, hostctl::RegistryValueCount(KEY));
    EXPECT_EQ(-1, hostctl::RegistryValueCount("Software\\Other"));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));

    HKEY again = NULL;
    // disposition still holds REG_CREATED_NEW_KEY from the first call, so the check below proves
    // that this call wrote it.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "software\\VENDOR\\App", 0, NULL,
                                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &again, &disposition));
    EXPECT_EQ((DWORD)REG_OPENED_EXISTING_KEY, disposition);
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(again));

    HKEY missing = NULL;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nowhere", 0, KEY_READ, &missing));
    EXPECT_FALSE(hostctl::RegistryKeyExists("Software\\Nowhere"));
}

/* Query results for one value "Value" = "abc" stored with its zero (4 bytes). */
struct QueryCase {
    const char* row;
    const char* name;
    bool withData;
    DWORD bufferSize;
    LSTATUS result;
    // For a value that is found this is its stored size, 4, whatever the buffer's size; for a
    // missing one the caller's size stays as it was.
    DWORD sizeAfter;
    DWORD typeAfter;
    const char* bytesAfter; /* the buffer's first 5 bytes afterwards; it starts as "#####" */
};

const QueryCase QUERY_CASES[] = {
    {"fits", "Value", true, 10, ERROR_SUCCESS, 4, REG_SZ, "abc\0#"},
    {"fits exactly", "Value", true, 4, ERROR_SUCCESS, 4, REG_SZ, "abc\0#"},
    /* Too small: the needed size and the type come back; the buffer is not terminated. */
    {"one byte short", "Value", true, 3, ERROR_MORE_DATA, 4, REG_SZ, "abc##"},
    {"size only", "Value", false, 0, ERROR_SUCCESS, 4, REG_SZ, "#####"},
    {"name in another case", "VALUE", true, 10, ERROR_SUCCESS, 4, REG_SZ, "abc\0#"},
    {"missing value", "Other", true, 10, ERROR_FILE_NOT_FOUND, 10, 99, "#####"},
};

TEST_F(HostRegistry, QueryFollowsWindowsSizeAndTypeRules)
{
    hostctl::SetRegistryString(KEY, "Value", "abc");
    HKEY key = Open(KEY, KEY_QUERY_VALUE);
    for (const QueryCase& c : QUERY_CASES) {
        char buffer[8] = "#######";
        DWORD size = c.bufferSize;
        // No stored value has type 99, so finding it afterwards shows that the call left the type
        // alone, as for the missing value.
        DWORD type = 99;
        LSTATUS result = RegQueryValueExA(key, c.name, NULL, &type, c.withData ? (LPBYTE)buffer : NULL, &size);
        EXPECT_EQ(c.result, result) << c.row;
        EXPECT_EQ(c.sizeAfter, size) << c.row;
        EXPECT_EQ(c.typeAfter, type) << c.row;
        // The length is given because the bytes hold a zero: without it "abc\0#" would be cut to
        // "abc" and the byte after the terminator would go unchecked.
        EXPECT_EQ(std::string(c.bytesAfter, 5), std::string(buffer, 5)) << c.row;
    }
    RegCloseKey(key);
}

TEST_F(HostRegistry, ValuesKeepTheirExactBytesAndType)
{
    /* Written without its zero: read back without one. */
    hostctl::SetRegistryValue(KEY, "Raw", REG_SZ, "D:\\Data\\");
    hostctl::SetRegistryDword(KEY, "Count", 7);
    HKEY key = Open(KEY, KEY_READ);
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    DWORD size = sizeof buffer, type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Raw", NULL, &type, (LPBYTE)buffer, &size));
    // The path is 8 characters long and the byte after it keeps its '#', so no terminator was
    // counted or added.
    EXPECT_EQ(8u, size);
    EXPECT_EQ('#', buffer[8]);
    DWORD count = 0;
    // The size is both input and output: the last query left 8 in it, so it has to be set to the 4
    // bytes of a DWORD again.
    size = sizeof count;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Count", NULL, &type, (LPBYTE)&count, &size));
    EXPECT_EQ((DWORD)REG_DWORD, type);
    EXPECT_EQ(7u, count);
    EXPECT_EQ(2, hostctl::RegistryValueCount(KEY));
    RegCloseKey(key);
}

TEST_F(HostRegistry, HandlesAllowOnlyTheAccessTheyWereOpenedWith)
{
    hostctl::SetRegistryString(KEY, "Value", "x");
    HKEY reader = Open(KEY, KEY_QUERY_VALUE);
    HKEY writer = Open(KEY, KEY_SET_VALUE);
    const BYTE data[] = "y";
    DWORD size = 0;
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExA(reader, "Value", 0, REG_SZ, data, 2));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueExA(writer, "Value", NULL, NULL, NULL, &size));
    // The same two calls with the handles swapped succeed, so the refusals above came from the
    // access rights and not from the arguments.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(writer, "Value", 0, REG_SZ, data, 2));
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(reader, "Value", NULL, NULL, NULL, &size));
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(HostRegistry, HandlesAreDistinctAndDieWhenClosed)
{
    hostctl::SetRegistryDword("Software", "x", 1);
    HKEY first = Open("Software", KEY_READ);
    HKEY second = Open("Software", KEY_READ);
    EXPECT_NE(first, second);
    EXPECT_GE((uintptr_t)first, 0x70000000u);
    EXPECT_EQ(2, hostctl::OpenRegistryKeys());
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(first));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(first));
    DWORD size = 0;
    // The key has no value named "Value" either, so this error shows that the handle is checked
    // before the name.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExA(first, "Value", NULL, NULL, NULL, &size));
    EXPECT_EQ(1, hostctl::OpenRegistryKeys());
    // One handle is still open here, so Reset has to end it as well as remove the keys.
    hostctl::Reset();
    EXPECT_EQ(0, hostctl::OpenRegistryKeys());
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(second));
    EXPECT_FALSE(hostctl::RegistryKeyExists("Software"));
}

TEST_F(HostRegistry, FailRegCreateKeyRefusesCreationUntilReset)
{
    hostctl::FailRegCreateKey(true);
    HKEY key = NULL;
    // Any error will do; what matters is that neither a key nor an open handle is left behind.
    EXPECT_NE(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, KEY, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                             NULL, &key, NULL));
    EXPECT_FALSE(hostctl::RegistryKeyExists(KEY));
    EXPECT_EQ(0, hostctl::OpenRegistryKeys());
    hostctl::Reset();
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, KEY, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                             NULL, &key, NULL));
    RegCloseKey(key);
}

} // namespace
