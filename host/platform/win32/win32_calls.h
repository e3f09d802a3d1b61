#pragma once

// The host's Windows API work, free of Qt so that it can be built and checked on its own with
// a cross compiler. The Qt adapters of the platform interfaces call these.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::host::win32 {

inline constexpr const wchar_t* kUpdatingMutexName = L"Global\\Tessaly.A7D29F3E.Updating";
inline constexpr const wchar_t* kRunningMutexName = L"Global\\Tessaly.A7D29F3E.Running";
inline constexpr const wchar_t* kMainWindowClass = L"RUNNER_WIN32_WINDOW";

// Kernel object handle (HANDLE); kept as a plain pointer so this header needs no windows.h.
using Handle = void*;

// --- text and command line ---

// UTF-16 to UTF-8; null, empty and unconvertible input (unpaired surrogates) give "".
std::string toUtf8(const wchar_t* text);

// The arguments of a command line without the program name, in UTF-8; an element that cannot
// be converted becomes "". Empty when the line cannot be parsed.
std::vector<std::string> splitCommandLine(const wchar_t* commandLine);
// The same for this process's own command line.
std::vector<std::string> processArguments();

// --- files and folders ---

// The folder part of a module path of `length` units: cut before the last "\" or "/", the whole
// path when it has neither; "" when the path could not be read (length 0 or truncated).
std::wstring directoryOfModulePath(const wchar_t* path, std::uint32_t length);
std::wstring executableDirectory();
bool fileExists(const std::wstring& path);
bool setCurrentDirectory(const std::wstring& path);

// --- global mutexes ---

enum class MutexProbe { Absent, Present, AccessDenied };

// Opens the mutex for SYNCHRONIZE only, never creating it.
MutexProbe probeMutex(const wchar_t* name);

struct CreatedMutex {
    Handle handle = nullptr;    // set when this process created it
    bool alreadyExists = false; // another process has it; our handle is already closed
};
CreatedMutex createMutex(const wchar_t* name);
void closeHandle(Handle handle);

// --- windows and dialogs ---

// Restores the top-level window of that class and brings it forward; false when there is none.
bool restoreWindowOfClass(const wchar_t* className);
// Lets whichever process we hand over to take the foreground from us.
void allowAnyForegroundWindow();
void showMessageBox(const std::wstring& text, const std::wstring& caption);

// --- update process ---

std::wstring updateScriptPath(const std::wstring& executableDirectory);
// <system directory>\WindowsPowerShell\v1.0\powershell.exe, or "" when the system directory
// cannot be read.
std::wstring powerShellPath();
// The parameters the update script is started with.
std::wstring updateParameters(const std::wstring& scriptPath, std::uint32_t ownerProcessId,
                              std::uint64_t ownerWindow, bool startup);
struct StartedProcess {
    bool started = false;
    Handle process = nullptr; // may stay null even when started; the caller closes it
};
// Starts `file` hidden and detached, the window as the owner of any prompt it raises.
StartedProcess startHidden(const std::wstring& file, const std::wstring& parameters,
                           std::uint64_t ownerWindow);
// Never blocks.
bool processRunning(Handle process);
std::uint32_t currentProcessId();

// --- window decoration ---

// A REG_DWORD value; none when the key or value is missing or of another type.
std::optional<std::uint32_t> readRegistryDword(const std::wstring& currentUserSubKey,
                                               const std::wstring& valueName);
// Sets the title bar dark or light after the user's app theme. Returns the dark flag it set,
// or none when the theme could not be read and nothing changed.
std::optional<bool> applySystemTheme(std::uint64_t window);
// Separator and a string item at the end of the window's system menu.
bool appendSystemMenuItem(std::uint64_t window, const std::wstring& text, unsigned commandId);

// --- process set-up ---

// The parent's console when there is one; a console of our own only under a debugger.
void attachDiagnosticConsole();
// Single-threaded COM apartment for this thread, and its end.
void initialiseCom();
void uninitialiseCom();

} // namespace tessaly::host::win32
