/* The host layer's file calls by wide path: what one writes the other reads
   back whole, a folder opens as no file, and a closed handle reaches nothing. */
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "host/testctl.h"

namespace {

// Runs the host layer's file calls against a temporary directory made with mkdtemp, then removes
// what it made with plain POSIX calls. The steps depend on their order: the file must be missing
// at first, is written twice, read back and closed, and its stale handle is then tried again
// before the folder's turn. Wide builds the UTF-16 paths one unit per char, which is right for
// ASCII only.
std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

TEST(FilesTest, WriteReadFoldersAndClosedHandles)
{
    // A writable array, since mkdtemp replaces the X's in place; the real path is there to copy
    // only after the call.
    char pattern[] = "/tmp/kff-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    std::u16string file = Wide(dir + "/a.dat"), folder = Wide(dir + "/sub");

    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL),
              INVALID_HANDLE_VALUE);

    /* More than one read's worth, with a zero inside, written over a longer file. */
    std::string bytes(4500, 'x');
    bytes[10] = '\0';
    // The 5000 bytes come first, so the 4500 that follow also show that CREATE_ALWAYS drops the
    // old contents.
    for (const std::string& text : {std::string(5000, 'o'), bytes}) {
        HANDLE w = CreateFileW(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(w, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(w, text.data(), (DWORD)text.size(), &n, NULL));
        EXPECT_EQ(n, text.size());
        EXPECT_TRUE(CloseHandle(w));
    }
    EXPECT_EQ(GetFileAttributesW(file.c_str()), (DWORD)FILE_ATTRIBUTE_NORMAL);
    HANDLE r = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    std::string back;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(r, chunk, sizeof chunk, &n, NULL) && n > 0) back.append(chunk, n);
    EXPECT_EQ(back.size(), bytes.size());
    EXPECT_TRUE(back == bytes) << "the bytes read back";
    EXPECT_TRUE(CloseHandle(r));
    // The variable still holds the old handle value, and nothing has been opened since that could
    // have been given the same one.
    EXPECT_FALSE(ReadFile(r, chunk, sizeof chunk, &n, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(r));

    EXPECT_TRUE(CreateDirectoryW(folder.c_str(), NULL));
    EXPECT_FALSE(CreateDirectoryW(folder.c_str(), NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);

    // The folder and the file go first, because rmdir removes only an empty directory.
    rmdir((dir + "/sub").c_str());
    remove((dir + "/a.dat").c_str());
    rmdir(dir.c_str());
}

} // namespace
