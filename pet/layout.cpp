/* The layout button: arranging the pet windows in columns beside the dialog,
   or stacking them on its top-right corner, one press each. */
#include "pet/layout.h"

#include "dialog/dialog.h"
#include "dialog/texts.h"
#include "pet/layout_plan.h"
#include "pet/pet.h"
#include "res/resource.h"

/* Captions naming what the next press does, Shift-JIS. */
#define CAPTION_ARRANGE "\x83\x89\x83\x93\x83\x60\x83\x83\x81\x5B\x90\xAE\x97\xF1" /* ランチャー整列 */
#define CAPTION_STACK "\xD7\xDD\xC1\xAC\xB0\x82\xF0\x8F\x64\x82\xCB\x82\xE9"       /* ﾗﾝﾁｬｰを重ねる */

/* True until the first press: the template's caption names an arrange. */
static bool ArrangeNext = true;

static HWND LayoutButton;
static bool LayoutButtonLooked;

/* Width and height of the list's first window, which every moved window takes.
   False when that window's rectangle can't be read (it closed after it was
   listed); the caller then moves nothing rather than guess a size. */
static bool FirstWindowSize(const PetWindowList* list, int* width, int* height)
{
    RECT first = {0, 0, 0, 0};
    if (!GetWindowRect((*list)[0], &first)) return false;
    *width = first.right - first.left;
    *height = first.bottom - first.top;
    return true;
}

static RECT MainDialogRect(void)
{
    RECT dialog = {0, 0, 0, 0};
    GetWindowRect(GetMainDialog(), &dialog);
    return dialog;
}

/* The move MoveWindow would make (no z-order change, no activation), asked
   for asynchronously: a pet's own thread applies it, so a synchronous move
   would wait for a hung pet without a bound. A pet that answers moves at once,
   a hung one when it recovers. */
static void MovePet(HWND pet, int x, int y, int width, int height)
{
    SetWindowPos(pet, NULL, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

static void ArrangePets(void)
{
    if (!IsPetRunning()) return;
    PetWindowList list;
    CollectPetWindows(&list);
    if (list.empty()) return;
    int width, height;
    if (!FirstWindowSize(&list, &width, &height)) return;
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT dialog = MainDialogRect();

    /* Every pass moves at most one window, so this many corners always suffice. */
    POINT corners[LAYOUT_MAX_PASSES];
    int placed = PlanArrangement((int)list.size(), screenHeight, &dialog, corners, LAYOUT_MAX_PASSES);
    for (int i = 0; i < placed; ++i) MovePet(list[i], corners[i].x, corners[i].y, width, height);
}

static void StackPets(void)
{
    if (!IsPetRunning()) return;
    /* The dialog's own corner, unclamped, even when it lies off screen. */
    RECT dialog = MainDialogRect();
    PetWindowList list;
    CollectPetWindows(&list);
    if (list.empty()) return;
    int width, height;
    if (!FirstWindowSize(&list, &width, &height)) return;
    for (size_t i = 0; i < list.size(); ++i) MovePet(list[i], dialog.right, dialog.top, width, height);
}

void ToggleLayout(void)
{
    HWND button = CachedDlgItem(&LayoutButton, &LayoutButtonLooked, GetMainDialog(), IDC_LAYOUT);
    /* Flag and caption change on every press, whether or not anything moved. */
    if (ArrangeNext) {
        ArrangePets();
        ArrangeNext = false;
        SetShiftJisText(button, CAPTION_STACK);
    } else {
        StackPets();
        ArrangeNext = true;
        SetShiftJisText(button, CAPTION_ARRANGE);
    }
}
