/* kff_layer_tests: the layer's rows on the layer itself. Every row is a
   GoogleTest test, Scenario.Row, run by ctest in a process of its own, in a
   world fresh from hostctl::Reset on the layer's exact clock; a Wine-only
   row is listed and skipped with its reason.
   kff_layer_tests --list-marks prints the list of docs/host-layer.md. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <dirent.h>

#include <filesystem>

#include "host/testctl.h"
#include "tests/layer/layer.h"

/* tests/layer/rows.rc, compiled (cmake/host.cmake). */
extern const unsigned char kLayerRowResources[];
extern const std::size_t kLayerRowResourcesSize;

namespace {

// Set by TestBody before the row runs; Failure, Note and Skip put it in front of their messages.
std::string g_row;
// Empty until a row first calls ScratchFolder, and emptied again by TearDown.
std::string g_scratch; /* UTF-8, with its separator */

const char CHILD_PATH[] = "C:\\LayerRows\\child.exe";

/* A folder's path as the layer's wide calls name it; the scratch folders
   are ASCII. */
WideText FromUtf8(const std::string& s)
{
    return Wide(s.c_str());
}

/* What CreateProcessA starts for a child: its command line names it. */
int WINAPI ChildMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    // Exit code 99 means that the marker is missing, 98 that no child has the name. The marker is
    // 8 characters long, so name + 8 is where the child's name starts; everything after it is
    // compared, so trailing text would give 98.
    const char* name = strstr(commandLine, "--child ");
    if (!name) return 99;
    for (const ChildProgram& c : ChildPrograms())
        if (strcmp(name + 8, c.name) == 0) return c.main();
    return 98;
}

class RowTest : public ::testing::Test {
public:
    // The row is borrowed, not copied: it has to outlive the test.
    explicit RowTest(const ScenarioRow* row) : row(row) {}
    void SetUp() override { hostctl::Reset(); }
    void TestBody() override
    {
        // GTEST_SKIP returns from TestBody, so the row's walk isn't entered.
        if (!(row->runs.on & PLATFORM_HOST)) GTEST_SKIP() << "Wine only: " << row->runs.why;
        g_row = row->scenario + "." + row->row;
        row->walk();
    }
    void TearDown() override
    {
        // The world is reset before the folder is deleted, so that the row's threads are ended
        // before their files go.
        hostctl::Reset();
        if (!g_scratch.empty()) std::filesystem::remove_all(g_scratch);
        // Without this a later row in the same process would be handed the deleted folder's path.
        g_scratch.clear();
    }

private:
    const ScenarioRow* row;
};

} // namespace

void Failure(const std::string& what, const std::string& expected, const std::string& actual)
{
    if (TakenByTodo(what, expected, actual)) return;
    CountFailure();
    ADD_FAILURE() << g_row << ": " << what << ": expected " << expected << ", got " << actual;
}
void Note(const std::string& text)
{
    std::printf("[%s] %s\n", g_row.c_str(), text.c_str());
}
void Skip(const std::string& why)
{
    // GTEST_SKIP returns from this function only; a row that wants to stop must return by itself
    // after calling Skip.
    GTEST_SKIP() << g_row << ": " << why;
}
const std::string& CurrentRow()
{
    return g_row;
}

bool WaitFor(const std::function<bool()>& condition, DWORD ms)
{
    return hostctl::WaitUntil(condition, ms);
}

const WCHAR PATH_SEPARATOR = '/';

WideText ScratchFolder()
{
    if (g_scratch.empty()) {
        char pattern[] = "/tmp/kff-layer-XXXXXX";
        // mkdtemp writes the final name over the X's, which is why pattern is a writable array. If
        // it fails, g_scratch stays empty, the caller gets an empty path, and the next call tries
        // again.
        if (mkdtemp(pattern)) g_scratch = std::string(pattern) + "/";
    }
    return FromUtf8(g_scratch);
}

std::vector<std::string> FilesIn(const WideText& folder)
{
    std::string path;
    // Each unit is cut to one byte, so the folder's path must be ASCII; Utf8Of is the full
    // conversion.
    for (WCHAR c : folder) path += (char)c;
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    // The names come in the order readdir gives them, which is unspecified, so sort them before
    // comparing with a list. A folder that can't be opened gives an empty list.
    return names;
}

void ChildCommand(const char* name, std::string* application, std::string* commandLine)
{
    // Registered on every call, so the path is known by the time the caller hands it to
    // CreateProcessA.
    hostctl::RegisterProgram(CHILD_PATH, ChildMain);
    *application = CHILD_PATH;
    *commandLine = std::string("child.exe --child ") + name;
}

/* UTF-16 to UTF-8, as the file system names files. */
static std::string Utf8Of(const WideText& units)
{
    std::string utf8;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        // A surrogate pair is joined into one code point, and ++i steps over its second half. For
        // example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as the four
        // bytes F0 9F 98 80. A high surrogate at the very end has no partner and takes the
        // three-byte form.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (c < 0x80) utf8 += (char)c;
        else if (c < 0x800) utf8 += {(char)(0xC0 | c >> 6), (char)(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            utf8 += {(char)(0xE0 | c >> 12), (char)(0x80 | ((c >> 6) & 0x3F)), (char)(0x80 | (c & 0x3F))};
        else
            utf8 += {(char)(0xF0 | c >> 18), (char)(0x80 | ((c >> 12) & 0x3F)), (char)(0x80 | ((c >> 6) & 0x3F)),
                     (char)(0x80 | (c & 0x3F))};
    }
    return utf8;
}

/* The layer has one module path for the world, which the child reads. */
int RunChildIn(const WideText& folder, const char* name)
{
    // The file name is appended directly, so folder must end in its separator. The path has to be
    // set before the child starts, since the child may read it straight away.
    std::string utf8 = Utf8Of(folder + Wide("check_layer.exe"));
    hostctl::SetModuleFileName(utf8.c_str());
    std::string app, command;
    ChildCommand(name, &app, &command);
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    if (!CreateProcessA(app.c_str(), &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info)) return -1;
    // Stays -1 when the child hasn't ended within 60 seconds, so a timeout looks the same to the
    // caller as a child that never started.
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return (int)code;
}

bool StartRecording()
{
    hostctl::StartRecording();
    return true;
}
std::vector<std::string> StopRecording()
{
    return hostctl::StopRecording();
}
bool WaitsInQueue(HWND window)
{
    return hostctl::WaitsInQueue(window);
}
int OpenRegistryKeys()
{
    return hostctl::OpenRegistryKeys();
}
double ExactNow()
{
    return hostctl::ExactNowMs();
}
bool FailRegCreateKey(bool on)
{
    hostctl::FailRegCreateKey(on);
    return true;
}
bool ResetWorld()
{
    hostctl::Reset();
    return true;
}
int RunProgramWithResources(const std::vector<unsigned char>& resources, ProgramEntry main)
{
    hostctl::StartProgram(main, resources.data(), resources.size());
    return hostctl::WaitForProgramExit(10000);
}
int RunWithTheRowsResources(ProgramEntry main)
{
    hostctl::StartProgram(main, kLayerRowResources, kLayerRowResourcesSize);
    return hostctl::WaitForProgramExit(10000);
}

int main(int argc, char** argv)
{
    // Handled before GoogleTest is set up and before any row is registered, so only the page
    // reaches stdout.
    if (argc == 2 && strcmp(argv[1], "--list-marks") == 0) {
        std::fputs(MarksPage().c_str(), stdout);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    for (const ScenarioRow& row : ScenarioRows()) {
        // The factory runs later, inside RUN_ALL_TESTS, so it captures a pointer to the listed
        // row; the list must not change after this loop. GoogleTest deletes the RowTest that the
        // factory returns.
        const ScenarioRow* p = &row;
        ::testing::RegisterTest(row.scenario.c_str(), row.row.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [p]() -> ::testing::Test* { return new RowTest(p); });
    }
    return RUN_ALL_TESTS();
}
