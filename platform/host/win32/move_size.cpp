/* The move/size loop DefWindowProc runs for WM_SYSCOMMAND SC_MOVE and
   SC_SIZE, as for a drag of the caption or a border. */
#include "host/internal.h"

namespace host {

/* As Wine runs it: WM_ENTERSIZEMOVE, then the thread stays in the loop,
   which handles sends and dispatches every other message meanwhile (a
   WM_CLOSE posted to the window among them), until Return, Escape or the
   left button's release ends it; then WM_EXITSIZEMOVE. Ending the dialog
   meanwhile does not end the loop, and a WM_NULL that EndDialog posts to
   wake the dialog's own loop is taken here. Windows also ends the loop when
   the window loses the capture (WM_CANCELMODE releases it); the host, like
   Wine, does not. The host moves and sizes nothing here. */
void TrackMoveSize(HWND window)
{
    {
        Lock lk(g_lock);
        ThreadRec* self = Self(lk);
        if (self->moveSizeOwner) return;
        self->moveSizeOwner = window;
    }
    SendInternal(window, WM_ENTERSIZEMOVE, 0, 0);
    for (;;) {
        MSG msg;
        {
            Lock lk(g_lock);
            ThreadRec* self = Self(lk);
            NextMessage(lk, self, &msg, true, true);
            if (msg.message == WM_QUIT) {
                self->quit = true; /* left for the loop outside */
                break;
            }
        }
        if (msg.message == WM_LBUTTONUP) break;
        if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) break;
        DispatchMessageA(&msg);
    }
    {
        Lock lk(g_lock);
        Self(lk)->moveSizeOwner = nullptr;
    }
    SendInternal(window, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace host
