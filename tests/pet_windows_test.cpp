/* Finding and collecting pet windows: exact class and title, enumeration order,
   appending to what the list held. */
#include <map>
#include <string>
#include <vector>

#include "pet/pet.h"
#include "tests/scenarios/host/fixture.h"

namespace {

/* WM_GETTEXT requests per window, to see whose titles were read. */
std::map<HWND, int> TitleReads;

LRESULT CALLBACK CountingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_GETTEXT) ++TitleReads[window];
    return DefWindowProcA(window, msg, wParam, lParam);
}

int TitleReadsOf(HWND window)
{
    auto it = TitleReads.find(window);
    return it == TitleReads.end() ? 0 : it->second;
}

/* A top-level window of the test's own thread with the given class and title. */
HWND MakeWindow(const char* className, const char* title)
{
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = className;
    RegisterClassA(&wc); /* fails harmlessly when the class exists */
    HWND window = CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    EXPECT_TRUE(window != NULL) << className << " / " << title;
    return window;
}

class PetWindows : public PetTest {
protected:
    void SetUp() override
    {
        PetTest::SetUp();
        TitleReads.clear();
    }
};

struct NameCase {
    const char* row;
    const char* className;
    const char* title;
};

/* Near misses for the class "clasdesktop" and the title "kelopet". */
const NameCase NEAR_MISSES[] = {
    {"other title", "clasdesktop", "kelopet2"},
    {"empty title", "clasdesktop", ""},
    {"title with a trailing space", "clasdesktop", "kelopet "},
    {"title's prefix", "clasdesktop", "kelo"},
    {"other class", "clasdesktop2", "kelopet"},
    {"class's prefix", "clas", "kelopet"},
    {"class in another case", "ClasDesktop", "kelopet"},
    {"title in another case", "clasdesktop", "Kelopet"},
    {"both in another case", "CLASDESKTOP", "KELOPET"},
};

/* Near misses are neither found nor collected, also those that FindWindowA,
   which ignores case, would take for a pet. */
TEST_F(PetWindows, OnlyTheExactClassAndTitleAreFoundAndCollected)
{
    for (const NameCase& c : NEAR_MISSES) {
        /* Class names are case-insensitive: a fresh world, so that
           "ClasDesktop" is not taken for an earlier row's "clasdesktop". */
        hostctl::Reset();
        HWND window = MakeWindow(c.className, c.title);
        PetWindowList list;
        CollectPetWindows(&list);
        EXPECT_TRUE(list.empty()) << c.row;
        EXPECT_TRUE(FindPetWindow() == NULL) << c.row;
        EXPECT_FALSE(IsPetRunning()) << c.row;
        DestroyWindow(window);
    }
}

/* A look-alike ahead of the pet in enumeration order: the pet is what is found. */
TEST_F(PetWindows, ThePetIsFoundBehindALookAlike)
{
    MakeWindow("clasdesktop", "Kelopet");
    MakeWindow("clasdesktop", "KELOPET");
    HWND pet = MakeWindow("clasdesktop", "kelopet");
    EXPECT_EQ(pet, FindPetWindow());
    EXPECT_TRUE(IsPetRunning());
}

TEST_F(PetWindows, TitlesAreReadOnlyForWindowsOfThePetClass)
{
    HWND other = MakeWindow("OtherClass", "kelopet");
    HWND petClass = MakeWindow("clasdesktop", "something");
    HWND pet = MakeWindow("clasdesktop", "kelopet");
    PetWindowList list;
    CollectPetWindows(&list);
    EXPECT_EQ(0, TitleReadsOf(other));
    EXPECT_EQ(1, TitleReadsOf(petClass));
    EXPECT_EQ(1, TitleReadsOf(pet));
    EXPECT_EQ(PetWindowList{pet}, list);
}

TEST_F(PetWindows, CollectingAppendsInEnumerationOrder)
{
    PetWindowList list;
    CollectPetWindows(&list);
    EXPECT_TRUE(list.empty()) << "no pet window";

    HWND a = MakeWindow("clasdesktop", "kelopet");
    MakeWindow("OtherClass", "other");
    HWND b = MakeWindow("clasdesktop", "kelopet");
    MakeWindow("clasdesktop", "kelopet2");
    HWND c = MakeWindow("clasdesktop", "kelopet");
    MakeWindow("clasdesktop2", "kelopet");

    std::vector<HWND> order;
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            ((std::vector<HWND>*)p)->push_back(w);
            return TRUE;
        },
        (LPARAM)&order);
    PetWindowList expected;
    for (HWND w : order)
        if (w == a || w == b || w == c) expected.push_back(w);
    ASSERT_EQ(3u, expected.size());

    CollectPetWindows(&list);
    EXPECT_EQ(expected, list);
    CollectPetWindows(&list);
    PetWindowList twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(twice, list);

    /* What the list held stays in front, untouched. */
    HWND stale = (HWND)(uintptr_t)0x1234;
    PetWindowList held{stale};
    CollectPetWindows(&held);
    PetWindowList withStale{stale};
    withStale.insert(withStale.end(), expected.begin(), expected.end());
    EXPECT_EQ(withStale, held);
}

TEST_F(PetWindows, StandInPetsAreFoundAndCollected)
{
    InstallPets();
    ASSERT_TRUE(StartPetByHand());
    ASSERT_TRUE(StartPetByHand());
    ASSERT_TRUE(WaitForPetWindows(2));
    EXPECT_TRUE(IsPetRunning());
    PetWindowList list;
    CollectPetWindows(&list);
    ASSERT_EQ(2u, list.size());
    DWORD first = 0, second = 0;
    GetWindowThreadProcessId(list[0], &first);
    GetWindowThreadProcessId(list[1], &second);
    EXPECT_NE(first, second);
}

} // namespace
