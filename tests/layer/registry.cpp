/* The registry under HKEY_CURRENT_USER: keys made and opened whatever the
   case of their names, values kept as the exact bytes and type set, what a
   query gives for each size of buffer, and handles that allow only the
   access they were opened with and die when closed. */
#include <string.h>

#include <algorithm>

#include "tests/layer/layer.h"

namespace {

/* The row's own key, and the paths below it. */
std::string Key(const char* below = nullptr)
{
    // The process id keeps runs that go on at the same time out of each other's keys.
    std::string key = "Software\\LayerRows\\" + std::to_string(GetCurrentProcessId());
    return below ? key + "\\" + below : key;
}

/* Deletes the row's key and what the rows put below it. */
void DeleteKeys()
{
    // The deepest key comes first, because RegDeleteKeyA refuses a key that still has subkeys. The
    // nullptr at the end stands for the row's own key. Results are ignored, as many rows never
    // make the Vendor keys.
    const char* const keys[] = {"Vendor\\App", "Vendor", nullptr};
    for (const char* below : keys) RegDeleteKeyA(HKEY_CURRENT_USER, Key(below).c_str());
    // This fails, and leaves the shared parent in place, while another process still has its key
    // below it.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\LayerRows");
}

// A failed open is reported by the check and gives NULL. The caller closes the handle.
HKEY Open(const std::string& path, REGSAM access)
{
    HKEY key = NULL;
    LSTATUS r = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key);
    Check("opening " + path, (long)ERROR_SUCCESS, (long)r);
    return key;
}

// Missing keys along the path are made as well, so no row has to build its parents first. The
// caller closes the handle, and disposition tells a new key from an existing one.
HKEY Create(const std::string& path, REGSAM access, DWORD* disposition = nullptr)
{
    HKEY key = NULL;
    LSTATUS r = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, access, NULL, &key,
                                disposition);
    Check("creating " + path, (long)ERROR_SUCCESS, (long)r);
    return key;
}

// Any failure to open counts as absent, not just a missing key. The handle is closed before
// returning, so asking doesn't change the number of open keys that later checks count.
bool Exists(const std::string& path)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Exactly the bytes given are stored, with no zero added for a string: std::string("abc", 4)
// carries its terminator, while a plain literal leaves it out. The key is made if it is missing.
void Set(const std::string& path, const char* name, DWORD type, const std::string& bytes)
{
    HKEY key = Create(path, KEY_SET_VALUE);
    RegSetValueExA(key, name, 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size());
    RegCloseKey(key);
}

} // namespace

ROW(Registry, CreateMakesMissingKeysAndOpensExistingOnesWhateverTheirCase, BOTH)
{
    DWORD disposition = 0;
    HKEY key = Create(Key("Vendor\\App"), KEY_QUERY_VALUE, &disposition);
    Check("a new key", (DWORD)REG_CREATED_NEW_KEY, disposition);
    RegCloseKey(key);
    // Only the full path was asked for, so this shows that one call makes each missing level.
    Check("the key between made too", true, Exists(Key("Vendor")));
    Check("opened in another case", true, Exists(Key("VENDOR\\app")));
    // The name differs in case at both levels, and the disposition shows that no second key was
    // made beside the first.
    key = Create(Key("vendor\\APP"), KEY_ALL_ACCESS, &disposition);
    Check("created again in another case", (DWORD)REG_OPENED_EXISTING_KEY, disposition);
    RegCloseKey(key);
    HKEY missing = NULL;
    Check("opening a missing key", (long)ERROR_FILE_NOT_FOUND,
          (long)RegOpenKeyExA(HKEY_CURRENT_USER, Key("Nowhere").c_str(), 0, KEY_READ, &missing));
    Check("and it isn't made", false, Exists(Key("Nowhere")));
    DeleteKeys();
}

/* What a query of one value "Value" = "abc" and its zero (4 bytes) gives. */
ROW(Registry, QueryGivesSizeAndTypeForEveryBuffer, BOTH)
{
    Set(Key(), "Value", REG_SZ, std::string("abc", 4));
    HKEY key = Open(Key(), KEY_QUERY_VALUE);
    const struct {
        const char* row;
        const char* name;
        bool withData;
        DWORD bufferSize;
        LSTATUS result;
        DWORD sizeAfter;
        DWORD typeAfter;
        const char* bytesAfter; /* the buffer's first 5 bytes after; it starts as "#####", null: not looked at */
    } rows[] = {
        {"fits", "Value", true, 10, ERROR_SUCCESS, 4, REG_SZ, "abc\0#"},
        {"fits exactly", "Value", true, 4, ERROR_SUCCESS, 4, REG_SZ, "abc\0#"},
        /* Too small: the size needed and the type come back; what the buffer holds is not defined. */
        {"one byte short", "Value", true, 3, ERROR_MORE_DATA, 4, REG_SZ, nullptr},
        {"the size alone", "Value", false, 0, ERROR_SUCCESS, 4, REG_SZ, "#####"},
        {"the name in another case", "VALUE", true, 10, ERROR_SUCCESS, 4, REG_SZ, "abc\0#"},
        {"a missing value", "Other", true, 10, ERROR_FILE_NOT_FOUND, 10, REG_NONE, "#####"},
    };
    // One handle serves all the rows, since a query changes nothing in the key. Each row starts
    // from a fresh buffer, size and type, so no result can be left over from the row before.
    for (const auto& c : rows) {
        char buffer[8] = "#######";
        // size goes in as the buffer's size and comes out as the value's: 3 goes in and 4 comes
        // back when the buffer is one byte short. 99 is none of the types expected, so the call
        // itself must set the type, even to REG_NONE for a missing value.
        DWORD size = c.bufferSize, type = 99;
        LSTATUS result = RegQueryValueExA(key, c.name, NULL, &type, c.withData ? (LPBYTE)buffer : NULL, &size);
        Check(std::string(c.row) + ": result", (long)c.result, (long)result);
        Check(std::string(c.row) + ": size", c.sizeAfter, size);
        Check(std::string(c.row) + ": type", c.typeAfter, type);
        // The lengths are explicit because the expected bytes hold a zero in the middle. The '#'
        // after it shows that nothing was written past the value's 4 bytes.
        if (c.bytesAfter)
            Check(std::string(c.row) + ": the buffer", HexBytes(std::string(c.bytesAfter, 5)),
                  HexBytes(std::string(buffer, 5)));
    }
    RegCloseKey(key);
    DeleteKeys();
}

DIFFERS(WineTerminatesAStringStoredWithout, PLATFORM_WINE,
        "Windows documents that RegQueryValueExA may give a REG_SZ value without a terminating zero, as it was "
        "stored; Wine adds one where the buffer has room, and counts it in the size.");

ROW(Registry, ValuesKeepTheirBytesAndType, BOTH)
{
    Set(Key(), "Raw", REG_SZ, "D:\\Data\\"); /* set without its zero */
    DWORD seven = 7;
    // The number is stored as its 4 bytes in memory order and read back into a DWORD the same way.
    Set(Key(), "Count", REG_DWORD, std::string((const char*)&seven, 4));
    HKEY key = Open(Key(), KEY_READ);
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    DWORD size = sizeof buffer, type = 0;
    Check("the string", (long)ERROR_SUCCESS, (long)RegQueryValueExA(key, "Raw", NULL, &type, (LPBYTE)buffer, &size));
    TODO(WineTerminatesAStringStoredWithout)
    {
        Check("its bytes", HexBytes("D:\\Data\\#"), HexBytes(std::string(buffer, 9)));
        Check("its size", (DWORD)8, size);
    }
    DWORD count = 0;
    // Set again for this call, because size still holds the length of the string read before.
    size = sizeof count;
    Check("the number", (long)ERROR_SUCCESS, (long)RegQueryValueExA(key, "Count", NULL, &type, (LPBYTE)&count, &size));
    Check("its type", (DWORD)REG_DWORD, type);
    Check("its value", (DWORD)7, count);
    RegCloseKey(key);
    DeleteKeys();
}

ROW(Registry, HandlesAllowOnlyTheAccessTheyWereOpenedWith, BOTH)
{
    Set(Key(), "Value", REG_SZ, std::string("x", 2));
    // Both handles are open on one key at once, so a refusal below can only depend on the handle
    // used.
    HKEY reader = Open(Key(), KEY_QUERY_VALUE);
    HKEY writer = Open(Key(), KEY_SET_VALUE);
    const BYTE data[] = "y";
    DWORD size = 0;
    Check("a write through the reader", (long)ERROR_ACCESS_DENIED,
          (long)RegSetValueExA(reader, "Value", 0, REG_SZ, data, 2));
    // Even asking for the size alone, with no buffer, needs the right to query.
    Check("a query through the writer", (long)ERROR_ACCESS_DENIED,
          (long)RegQueryValueExA(writer, "Value", NULL, NULL, NULL, &size));
    // The same write and query succeed through the other handle, which shows that the refusals
    // came from the access and not from the key or the arguments.
    Check("a write through the writer", (long)ERROR_SUCCESS, (long)RegSetValueExA(writer, "Value", 0, REG_SZ, data, 2));
    Check("a query through the reader", (long)ERROR_SUCCESS,
          (long)RegQueryValueExA(reader, "Value", NULL, NULL, NULL, &size));
    RegCloseKey(reader);
    RegCloseKey(writer);
    DeleteKeys();
}

ROW(Registry, HandlesAreDistinctAndDieWhenClosed, BOTH)
{
    Set(Key(), "x", REG_SZ, std::string("1", 2));
    HKEY first = Open(Key(), KEY_READ);
    HKEY second = Open(Key(), KEY_READ);
    // Compared while both are open, since a value could be used again once its handle is closed.
    Check("two opens give two handles", true, first != second);
    Check("closed", (long)ERROR_SUCCESS, (long)RegCloseKey(first));
    // The closed value is used again on purpose, and nothing is opened in between that could be
    // given the same value.
    Check("closed again", (long)ERROR_INVALID_HANDLE, (long)RegCloseKey(first));
    DWORD size = 0;
    Check("a query by the closed handle", (long)ERROR_INVALID_HANDLE,
          (long)RegQueryValueExA(first, "x", NULL, NULL, NULL, &size));
    // Closing one handle must leave the key and the other handles to it usable.
    Check("the other still answers", (long)ERROR_SUCCESS, (long)RegQueryValueExA(second, "x", NULL, NULL, NULL, &size));
    RegCloseKey(second);
    DeleteKeys();
}

ROW(Registry, OpenHandlesAreCountedAndAResetClearsThem, HOST_ONLY("the count and the reset are the layer's"))
{
    Set(Key(), "x", REG_SZ, std::string("1", 2));
    HKEY first = Open(Key(), KEY_READ);
    // This handle is dropped on purpose: it is the one still open for the reset to clear.
    Open(Key(), KEY_READ);
    // The count is 2 and not 3, as Set closes the handle it writes through.
    Check("keys open", 2, OpenRegistryKeys());
    RegCloseKey(first);
    Check("keys open after one closed", 1, OpenRegistryKeys());
    ResetWorld();
    Check("after a reset", 0, OpenRegistryKeys());
    // The reset removes keys along with handles, so this row needs no DeleteKeys.
    Check("the key after a reset", false, Exists(Key()));
}

ROW(Registry, FailRegCreateKeyRefusesCreationUntilReset, HOST_ONLY("the fault is the layer's"))
{
    FailRegCreateKey(true);
    HKEY key = NULL;
    // Only the failure matters here, not which error code it gives.
    Check("creation refused", true,
          RegCreateKeyExA(HKEY_CURRENT_USER, Key().c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                          &key, NULL) != ERROR_SUCCESS);
    Check("no key", false, Exists(Key()));
    Check("no handle", 0, OpenRegistryKeys());
    ResetWorld();
    // Create checks for success itself, so this line is the test that the reset lifted the fault.
    RegCloseKey(Create(Key(), KEY_ALL_ACCESS));
}

/* RegEnumValueA names every value of a key once, in an order of its own;
   a name that doesn't fit its buffer gives ERROR_MORE_DATA, and an index
   past the last ERROR_NO_MORE_ITEMS. */
ROW(Registry, EnumValueNamesEveryValueOnce, BOTH)
{
    for (const char* name : {"Started12.34", "Hung12", "ShowDelayMs"})
        Set(Key(), name, REG_DWORD, std::string(4, '\1'));
    HKEY key = Open(Key(), KEY_QUERY_VALUE);
    std::vector<std::string> names;
    // Three values are expected, so index 3 should end the loop. The limit of 10 stops it if
    // ERROR_NO_MORE_ITEMS never comes.
    for (DWORD i = 0; i < 10; i++) {
        char name[64];
        // Set on each turn, because the call replaces the buffer's size with the length of the
        // name, 6 for "Hung12".
        DWORD size = sizeof name;
        LSTATUS r = RegEnumValueA(key, i, name, &size, NULL, NULL, NULL, NULL);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (!Check("value " + std::to_string(i), (long)ERROR_SUCCESS, (long)r)) break;
        Check("value " + std::to_string(i) + ": its length given without the zero", (DWORD)strlen(name), size);
        names.push_back(name);
    }
    // Sorting removes the order of enumeration from the comparison, while a name given twice or
    // left out still changes the joined text.
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += n + " ";
    Check("the names, sorted here", "Hung12 ShowDelayMs Started12.34 ", all);
    // Even the shortest name, "Hung12", needs 7 bytes with its zero, so index 0 can't fit in 4
    // whichever value comes first.
    char small[4];
    DWORD size = sizeof small;
    Check("a name longer than its buffer", (long)ERROR_MORE_DATA,
          (long)RegEnumValueA(key, 0, small, &size, NULL, NULL, NULL, NULL));
    RegCloseKey(key);
    DeleteKeys();
}
