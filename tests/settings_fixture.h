/* Runs the tool as a user meets it: a settings file in a folder of its own,
   the program started, its dialog found, input posted to its controls.
   The program's file-scope state (control caches, the settings path) lives
   for the test process, so each test starts the program once; ctest runs
   every test in a process of its own. */
#ifndef TESTS_SETTINGS_FIXTURE_H
#define TESTS_SETTINGS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "host/testctl.h"
#include "res/resource.h"
#include "settings/settings_file.h"

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostctl::Reset();
        hostctl::SetClockSpeed(50);
        char pattern[] = "/tmp/kff-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/KeloFastForward.dat";
        hostctl::SetModuleFileName((dir + "/KeloFastForward.exe").c_str());
    }
    void TearDown() override
    {
        if (dialog && hostctl::ProgramRunning()) Close();
        hostctl::Reset();
        remove(file.c_str());
        rmdir(dir.c_str());
    }

    /* A value stored in the settings file before the program starts. */
    void Store(const char* key, int32_t value)
    {
        ASSERT_EQ(WritePrivateProfileStructA("Pellimora", key, &value, 4, file.c_str()), 1);
    }
    /* What the file holds under key; fallback when it can't be read. */
    int32_t Stored(const char* key, int32_t fallback = -12345)
    {
        int32_t value = 0;
        return GetPrivateProfileStructA("Pellimora", key, &value, 4, file.c_str()) == 1 ? value : fallback;
    }

    void Start()
    {
        hostctl::StartProgram(WinMain);
        dialog = hostctl::WaitForDialog();
        ASSERT_NE(dialog, nullptr);
    }
    void Close()
    {
        hostctl::CloseByUser(dialog);
        EXPECT_EQ(hostctl::WaitForProgramExit(), 0);
    }
    HWND Item(int id) { return GetDlgItem(dialog, id); }
    std::string Label(int id) { return hostctl::Text(Item(id)); }
    bool Ticked() { return SendMessageA(Item(IDC_RESTART_CHECK), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    /* Input is posted; this waits until everything posted before it has been
       handled: two clicks on the check box, which the routing ignores, each
       seen to take effect. */
    void Settle()
    {
        for (int i = 0; i < 2; ++i) {
            bool before = Ticked();
            hostctl::Click(Item(IDC_RESTART_CHECK));
            ASSERT_TRUE(hostctl::WaitUntil([&] { return Ticked() != before; }, 5000));
        }
    }

    /* Recorded lines that start with one of the prefixes. */
    static std::vector<std::string> Only(const std::vector<std::string>& lines, std::vector<std::string> prefixes)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            for (const std::string& p : prefixes)
                if (line.compare(0, p.size(), p) == 0) {
                    out.push_back(line);
                    break;
                }
        return out;
    }

    std::string dir, file;
    HWND dialog = nullptr;
};

#endif
