/* The file calls by wide path: what one writes the other reads back whole,
   a folder opens as no file, a closed handle reaches nothing, and an open
   is held to the sharing of the others. */
#include "tests/layer/layer.h"

ROW(Files, WriteReadFoldersAndClosedHandles, BOTH)
{
    WideText file = ScratchFolder() + Wide("a.dat"), folder = ScratchFolder() + Wide("sub");
    Check("the attributes of no file", (DWORD)INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file.c_str()));
    Check("opening no file", true,
          CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL) ==
              INVALID_HANDLE_VALUE);

    /* More than one read's worth, with a zero inside, written over a longer file. */
    std::string bytes(4500, 'x');
    // With the zero at index 10, code that took the data for a C string would stop after 10 bytes
    // instead of 4500.
    bytes[10] = '\0';
    // The longer text goes first: if CREATE_ALWAYS didn't empty the file, the second pass would
    // leave 500 old bytes at the end and 5000 would be read back.
    for (const std::string& text : {std::string(5000, 'o'), bytes}) {
        HANDLE w = CreateFileW(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (!Require(w != INVALID_HANDLE_VALUE, "the file made")) return;
        DWORD n = 0;
        Check("written", TRUE, WriteFile(w, text.data(), (DWORD)text.size(), &n, NULL));
        Check("bytes written", (DWORD)text.size(), n);
        Check("closed", TRUE, CloseHandle(w));
    }
    Check("a file just written: marked for archiving", Hex(FILE_ATTRIBUTE_ARCHIVE),
          Hex(GetFileAttributesW(file.c_str())));
    HANDLE r = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (!Require(r != INVALID_HANDLE_VALUE, "the file opened")) return;
    std::string back;
    // Smaller than the file, so 4500 bytes need at least two reads, such as 4096 and 404; a read
    // that succeeds with n at 0 marks the end.
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(r, chunk, sizeof chunk, &n, NULL) && n > 0) back.append(chunk, n);
    Check("bytes read back", bytes.size(), back.size());
    Check("the same bytes", true, back == bytes);
    Check("closed", TRUE, CloseHandle(r));
    // Cleared so that the error checked below must come from the failing call and not from an
    // earlier one.
    SetLastError(0);
    Check("a read by the closed handle", FALSE, ReadFile(r, chunk, sizeof chunk, &n, NULL));
    Check("its error", (DWORD)ERROR_INVALID_HANDLE, GetLastError());
    Check("closed again", FALSE, CloseHandle(r));

    Check("a folder made", TRUE, CreateDirectoryW(folder.c_str(), NULL));
    SetLastError(0);
    Check("made again", FALSE, CreateDirectoryW(folder.c_str(), NULL));
    Check("its error", (DWORD)ERROR_ALREADY_EXISTS, GetLastError());
    Check("a folder's attributes", (DWORD)FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(folder.c_str()));
    SetLastError(0);
    // Windows opens a directory through CreateFileW only with FILE_FLAG_BACKUP_SEMANTICS, which
    // isn't passed here.
    Check("a folder opened as a file", true,
          CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL) ==
              INVALID_HANDLE_VALUE);
    Check("its error", (DWORD)ERROR_ACCESS_DENIED, GetLastError());
}

/* A second open of a file that one open of it doesn't allow fails with
   ERROR_SHARING_VIOLATION and leaves the file as it was: each open must
   share what the other is for. Once the first is closed it is allowed. */
ROW(Files, OpensAreHeldToEachOthersSharing, BOTH)
{
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const struct {
        const char* name;
        DWORD access, share;             /* the open held */
        DWORD secondAccess, secondShare; /* the second, by CREATE_ALWAYS when it writes */
        bool allowed;
    } rows[] = {
        {"read, shared with no one; then a write", R, 0, W, RW, false},
        {"read, shared with no one; then a read", R, 0, R, RW, false},
        {"read, shared for reading; then a read", R, FILE_SHARE_READ, R, RW, true},
        {"read, shared for reading; then a write", R, FILE_SHARE_READ, W, RW, false},
        {"read, shared for both; then a write", R, RW, W, RW, true},
        {"read, shared for both; then a read that shares no reading", R, RW, R, FILE_SHARE_WRITE, false},
        {"written, shared for both; then a read that shares reading alone", W, RW, R, FILE_SHARE_READ, false},
        {"written, shared for both; then a read that shares both", W, RW, R, RW, true},
    };
    WideText file = ScratchFolder() + Wide("held.dat");
    for (const auto& row : rows) {
        std::string what = std::string(row.name) + ": ";
        PutFile(file, "kept");
        HANDLE held = CreateFileW(file.c_str(), row.access, row.share, NULL, OPEN_EXISTING, 0, NULL);
        if (!Require(held != INVALID_HANDLE_VALUE, what + "the first open")) continue;
        SetLastError(0);
        DWORD disposition = row.secondAccess == W ? CREATE_ALWAYS : OPEN_EXISTING;
        HANDLE second = CreateFileW(file.c_str(), row.secondAccess, row.secondShare, NULL, disposition, 0, NULL);
        DWORD error = GetLastError();
        Check(what + "the second open", row.allowed, second != INVALID_HANDLE_VALUE);
        if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
        CloseHandle(held);
        if (!row.allowed) {
            Check(what + "its error", (DWORD)ERROR_SHARING_VIOLATION, error);
            Check(what + "the file as it was", "kept", FileBytes(file));
        }
        second = CreateFileW(file.c_str(), row.secondAccess, row.secondShare, NULL, disposition, 0, NULL);
        Check(what + "once the first is closed", true, second != INVALID_HANDLE_VALUE);
        if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    }
}
