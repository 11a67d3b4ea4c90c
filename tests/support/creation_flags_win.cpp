/*
 * Redirects two imports of Qt6Core.dll, CreateProcessW and GetConsoleWindow, to functions of its
 * own by overwriting their slots in that module's import table. Calls made through other modules'
 * tables are unaffected. The constructor swaps the slots and the destructor puts the previous
 * pointers back; in between, each process start passes through the recording function, which notes
 * the flags and forwards the call unchanged. The list and the real function's address are shared
 * by the whole file, so only one recorder may live at a time.
 */
#include "creation_flags.h"

#include <windows.h>

#include <cstring>

namespace {

QList<unsigned long> recorded;
decltype(&CreateProcessW) real_create_process = nullptr;

// Any window will do: QProcess only asks whether there is one.
HWND WINAPI pretended_console_window() {
    return GetDesktopWindow();
}

BOOL WINAPI recording_create_process(LPCWSTR application, LPWSTR command_line,
                                     LPSECURITY_ATTRIBUTES process_attributes,
                                     LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles,
                                     DWORD flags, LPVOID environment, LPCWSTR directory,
                                     LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information) {
    // Noted before the call, so a start that fails is listed too.
    recorded.append(flags);
    return real_create_process(application, command_line, process_attributes, thread_attributes,
                               inherit_handles, flags, environment, directory, startup,
                               information);
}

// The slot in Qt6Core.dll's import table through which it calls the function named.
void** import_slot(const char* function) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(L"Qt6Core.dll"));
    if (!base)
        return nullptr;
    const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The table ends with a descriptor whose fields are zero.
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name; ++module) {
        // Two parallel arrays: the first still holds the names after loading, the second the
        // addresses the loader filled in. An entry found at index 3 of one is called through index
        // 3 of the other, and is still found by name once its slot has been replaced.
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto* by_name =
                reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0)
                return reinterpret_cast<void**>(&slot->u1.Function);
        }
    }
    return nullptr;
}

void* exchange_slot(void** slot, void* function) {
    DWORD protection = 0;
    // The table may be read-only once loaded, and writing to it would then crash.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    void* previous = *slot;
    *slot = function;
    // The last argument must not be null, or the call fails and the page stays writable.
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return previous;
}

} // namespace

CreationFlagsRecorder::CreationFlagsRecorder() {
    recorded.clear();
    if (void** slot = import_slot("CreateProcessW")) {
        original = exchange_slot(slot, reinterpret_cast<void*>(&recording_create_process));
        real_create_process = reinterpret_cast<decltype(&CreateProcessW)>(original);
    }
    if (void** slot = import_slot("GetConsoleWindow"))
        original_console_window =
            exchange_slot(slot, reinterpret_cast<void*>(&pretended_console_window));
}

CreationFlagsRecorder::~CreationFlagsRecorder() {
    // A null original means that nothing was replaced.
    if (void** slot = import_slot("CreateProcessW"); slot && original)
        exchange_slot(slot, original);
    if (void** slot = import_slot("GetConsoleWindow"); slot && original_console_window)
        exchange_slot(slot, original_console_window);
}

QList<unsigned long> CreationFlagsRecorder::flags() const {
    return recorded;
}
