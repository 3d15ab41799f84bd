// Named mutexes as the program uses them to share a file with another copy
// of itself: one object per name, owned by one thread at a time, taken again
// by its owner, and left abandoned by an owner that ends.
#include <gtest/gtest.h>

#include <atomic>

#include "host/testctl.h"

namespace {

class MutexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostctl::Reset();
        hostctl::SetClockSpeed(20);
    }
    void TearDown() override { hostctl::Reset(); }
};

struct Holder {
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    bool endWithoutRelease = false;
};

// Takes the mutex by its name through a handle of its own, holds it until
// told, then gives it back or ends with it.
DWORD WINAPI Hold(LPVOID arg)
{
    Holder* h = (Holder*)arg;
    HANDLE m = CreateMutexA(NULL, FALSE, "Layer.Test.Mutex");
    if (WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0) return 1;
    h->holding = true;
    while (!h->release) Sleep(5);
    if (!h->endWithoutRelease) ReleaseMutex(m);
    CloseHandle(m);
    return 0;
}

TEST_F(MutexTest, OneOwnerAtATimeNestedForItAndAbandonedByAnOwnerThatEnds)
{
    HANDLE mine = CreateMutexA(NULL, FALSE, "Layer.Test.Mutex");
    ASSERT_NE(mine, (HANDLE)NULL);
    EXPECT_EQ(GetLastError(), 0u) << "a new name";

    Holder holder;
    HANDLE t = CreateThread(NULL, 0, Hold, &holder, 0, NULL);
    ASSERT_TRUE(hostctl::WaitUntil([&] { return holder.holding.load(); }, 5000));
    EXPECT_EQ(WaitForSingleObject(mine, 100), (DWORD)WAIT_TIMEOUT) << "another thread owns it";
    EXPECT_FALSE(ReleaseMutex(mine)) << "only the owner releases";
    holder.release = true;
    EXPECT_EQ(WaitForSingleObject(mine, 5000), (DWORD)WAIT_OBJECT_0) << "free once given back";
    EXPECT_EQ(WaitForSingleObject(mine, 0), (DWORD)WAIT_OBJECT_0) << "its owner takes it again";
    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_FALSE(ReleaseMutex(mine)) << "released as often as taken";
    WaitForSingleObject(t, 5000);
    CloseHandle(t);

    Holder ends;
    ends.endWithoutRelease = true;
    t = CreateThread(NULL, 0, Hold, &ends, 0, NULL);
    ASSERT_TRUE(hostctl::WaitUntil([&] { return ends.holding.load(); }, 5000));
    ends.release = true;
    WaitForSingleObject(t, 5000);
    EXPECT_EQ(WaitForSingleObject(mine, 5000), (DWORD)WAIT_ABANDONED) << "its owner ended holding it";
    EXPECT_TRUE(ReleaseMutex(mine));
    CloseHandle(t);

    HANDLE again = CreateMutexA(NULL, FALSE, "Layer.Test.Mutex");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS) << "the same object while a handle is open";
    CloseHandle(again);
    CloseHandle(mine);
}

} // namespace
