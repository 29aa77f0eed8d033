// How Windows asks the game to end, besides its window's close button, and how the game keeps
// what the player has when it does:
//   - Ctrl+C and Ctrl+Break in the console the game was started from: the frame loop quits as
//     a closed window does, and the process lives on until it has;
//   - the console window closing, a logout, a shutdown: Windows ends the process as soon as
//     the game answers, whatever it is doing. The answer is held back until the frame loop
//     has quit and saved the recording, the settings and the scores (quitSaved), a few seconds
//     at most.
// A program with windows is not told of a logout through its console handler: it is asked
// through its top-level windows (WM_QUERYENDSESSION, then WM_ENDSESSION), one at a time, on
// their own threads. The game's window belongs to SDL and its thread is the frame loop's, which
// could not save while it answered; so a hidden window on a thread of its own hears it.
#include <windows.h>

#include <atomic>

#include "os/os.h"

namespace arcwing {
namespace {

std::atomic<bool> signalled{false};
// Set once the game has quit and saved; the answers below wait on it.
HANDLE savedEvent = nullptr;
// Windows gives a program about five seconds before it offers the player to end it by force
// (and ends a closing console's process at once after that); saving takes far less.
constexpr DWORD kSaveWaitMilliseconds = 10000;

void quitAndWaitForSave() {
    signalled = true;
    if (savedEvent != nullptr) {
        WaitForSingleObject(savedEvent, kSaveWaitMilliseconds);
    }
}

// Runs on a thread the system starts for it.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        signalled = true;  // the process lives on: the frame loop quits in its own time
    } else {
        quitAndWaitForSave();  // returning ends the process
    }
    return TRUE;
}

LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYENDSESSION:
            // The game may always end; it quits only once the session surely ends (another
            // program may still refuse and keep the session going).
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE) {
                quitAndWaitForSave();
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

DWORD WINAPI watchSession(LPVOID) {
    const HINSTANCE program = GetModuleHandleW(nullptr);
    WNDCLASSW kind{};
    kind.lpfnWndProc = onSessionMessage;
    kind.hInstance = program;
    kind.lpszClassName = L"ArcwingSessionWatch";
    if (RegisterClassW(&kind) == 0) {
        return 1;
    }
    // A top-level window, never shown: a message-only window is not asked about the session.
    const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kind.lpszClassName, L"Arcwing", WS_POPUP,
                                        0, 0, 0, 0, nullptr, nullptr, program, nullptr);
    if (window == nullptr) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

void catchQuitSignals() {
    if (savedEvent != nullptr) {
        return;  // caught already
    }
    savedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // The thread lives as long as the program; the system ends it with the process.
    const HANDLE watcher = CreateThread(nullptr, 0, watchSession, nullptr, 0, nullptr);
    if (watcher != nullptr) {
        CloseHandle(watcher);
    }
}

bool quitSignalled() {
    return signalled;
}

void quitSaved() {
    if (savedEvent != nullptr) {
        SetEvent(savedEvent);
    }
}

}  // namespace arcwing
