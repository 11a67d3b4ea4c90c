// A stand-in for the ADB client's two libraries, AdbWinApi.dll and AdbWinUsbApi.dll, in
// the Windows release built with them: a DLL that does nothing.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
