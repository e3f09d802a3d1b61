/*
 * Wraps the Windows calls behind the host's start guard, update start, window decoration and
 * console set-up in plain C++ types. The functions keep no state of their own, but some belong
 * together: handles from createMutex and startHidden go back through closeHandle, and
 * initialiseCom is matched by uninitialiseCom. An update start takes its pieces from
 * powerShellPath and updateParameters and hands them to startHidden.
 */
#include "host/platform/win32/win32_calls.h"

#include <cstdio>
#include <dwmapi.h>
#include <io.h>
#include <iostream>
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

namespace tessaly::host::win32 {
namespace {

// Counts UTF-16 units including the terminating NUL, so the longest path that fits has 32767.
constexpr DWORD kModulePathUnits = 32768;
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kDarkModeAttribute = 20;
constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

HWND toWindow(std::uint64_t value) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

// A process without a console may have a null handle, an invalid one, or a stale value that refers
// to no open file; the three tests cover these in turn.
bool standardHandleConnected(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Points a C stream at the console; when that fails, at standard output's descriptor.
void reopenOnConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

void resyncStandardStreams() {
    // Output tried before a console existed may have left the C++ streams in an error state, in
    // which they drop everything. Clearing them lets later output through.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::wcout.clear();
    std::wcerr.clear();
}

} // namespace

std::string toUtf8(const wchar_t* text) {
    if (!text)
        return {};
    const int units =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminating NUL: 0 means refused, 1 means empty.
    if (units <= 1)
        return {};
    std::string out(static_cast<std::size_t>(units), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), units, nullptr,
                            nullptr) != units)
        return {};
    // For "é" both calls count 3 bytes, two of UTF-8 and the NUL. The cut to 2 keeps the NUL out
    // of the string's length.
    out.resize(static_cast<std::size_t>(units) - 1);
    return out;
}

std::vector<std::string> splitCommandLine(const wchar_t* commandLine) {
    if (!commandLine)
        return {};
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return {};
    std::vector<std::string> out;
    // Starts at 1 to skip the program name. An argument that cannot be converted still takes its
    // place, so the ones after it keep their positions.
    for (int i = 1; i < count; ++i)
        out.push_back(toUtf8(argv[i]));
    // The array and its strings share one block, so this single call frees them all and must come
    // after the last conversion.
    LocalFree(argv);
    return out;
}

std::vector<std::string> processArguments() {
    return splitCommandLine(GetCommandLineW());
}

std::wstring directoryOfModulePath(const wchar_t* path, std::uint32_t length) {
    // GetModuleFileNameW returns the full buffer size, 32768, when it had to truncate; the upper
    // limit turns that into a failure rather than a wrong folder.
    if (!path || length == 0 || length > kModulePathUnits - 1)
        return {};
    std::wstring full(path, length);
    const auto cut = full.find_last_of(L"\\/");
    if (cut == std::wstring::npos)
        return full;
    // C:\app\bin\host.exe becomes C:\app\bin, without the separator.
    full.resize(cut);
    return full;
}

std::wstring executableDirectory() {
    std::wstring buffer(kModulePathUnits, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kModulePathUnits);
    return directoryOfModulePath(buffer.c_str(), length);
}

bool fileExists(const std::wstring& path) {
    // True for folders as well as files, since both have attributes.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool setCurrentDirectory(const std::wstring& path) {
    return SetCurrentDirectoryW(path.c_str()) != FALSE;
}

MutexProbe probeMutex(const wchar_t* name) {
    if (HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name)) {
        CloseHandle(h);
        return MutexProbe::Present;
    }
    // A refusal still proves that the name exists, so it is kept apart from the other errors,
    // which read as Absent.
    return GetLastError() == ERROR_ACCESS_DENIED ? MutexProbe::AccessDenied : MutexProbe::Absent;
}

CreatedMutex createMutex(const wchar_t* name) {
    SetLastError(ERROR_SUCCESS); // a stale ERROR_ALREADY_EXISTS must not read as "held"
    HANDLE h = CreateMutexW(nullptr, FALSE, name);
    if (!h)
        return {};
    // CreateMutexW also returns a valid handle when the name already existed; only the last error
    // tells the cases apart, so no other call may come in between. The extra handle is closed
    // because it would keep the name alive after the first instance ends.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return {nullptr, true};
    }
    return {h, false};
}

void closeHandle(Handle handle) {
    if (handle)
        CloseHandle(handle);
}

bool restoreWindowOfClass(const wchar_t* className) {
    HWND window = FindWindowW(className, nullptr);
    if (!window)
        return false;
    ShowWindow(window, SW_RESTORE);
    // Windows may refuse the foreground, so the true below means that the window was found, not
    // that it is now in front.
    SetForegroundWindow(window);
    return true;
}

void allowAnyForegroundWindow() {
    AllowSetForegroundWindow(ASFW_ANY);
}

void showMessageBox(const std::wstring& text, const std::wstring& caption) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

std::wstring updateScriptPath(const std::wstring& executableDirectory) {
    return executableDirectory + L"\\release-tools\\Update-Client.ps1";
}

std::wstring powerShellPath() {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // On success the length leaves out the NUL. For a buffer that is too small it is the size
    // needed, so MAX_PATH or more means there is no usable path.
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(system, length) + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
}

std::wstring updateParameters(const std::wstring& scriptPath, std::uint32_t ownerProcessId,
                              std::uint64_t ownerWindow, bool startup) {
    // PowerShell hands everything after the -File path to the script, so its own options must come
    // first. The quotes keep a path with spaces in one piece. With process 4321, window 66 and
    // startup set, the text after the path reads: -OwnerProcessId 4321 -OwnerWindow 66 -Startup.
    std::wstring p = L"-NoProfile -NonInteractive -Sta -ExecutionPolicy Bypass -File \"";
    p += scriptPath;
    p += L"\" -OwnerProcessId ";
    p += std::to_wstring(ownerProcessId);
    p += L" -OwnerWindow ";
    p += std::to_wstring(ownerWindow);
    if (startup)
        p += L" -Startup";
    return p;
}

// So that a header change cannot quietly alter how the update process is started.
static_assert(sizeof(void*) != 8 || sizeof(SHELLEXECUTEINFOW) == 112);
static_assert((SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI) == 0x440);

StartedProcess startHidden(const std::wstring& file, const std::wstring& parameters,
                           std::uint64_t ownerWindow) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The first flag asks for the process handle, without which the caller could not follow the
    // process. The second stops the shell from showing its own error box, so a failure shows only
    // in the return value.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = toWindow(ownerWindow);
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr; // inherits ours: the install root of an installed release
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info))
        return {};
    return {true, info.hProcess};
}

bool processRunning(Handle process) {
    // A process handle becomes signalled when the process ends, and the zero timeout turns the
    // wait into a poll. A null handle reads as not running.
    return process && WaitForSingleObject(process, 0) != WAIT_OBJECT_0;
}

std::uint32_t currentProcessId() {
    return GetCurrentProcessId();
}

std::optional<std::uint32_t> readRegistryDword(const std::wstring& currentUserSubKey,
                                               const std::wstring& valueName) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type filter rejects values that are not a REG_DWORD, so a success has filled exactly the
    // four bytes of value.
    if (RegGetValueW(HKEY_CURRENT_USER, currentUserSubKey.c_str(), valueName.c_str(),
                     RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<bool> applySystemTheme(std::uint64_t window) {
    const auto light = readRegistryDword(kPersonalizeKey, L"AppsUseLightTheme");
    if (!light)
        return std::nullopt;
    // The registry value says whether apps are light, so the sense is reversed: 0 gives TRUE and 1
    // gives FALSE. The attribute is read as a four-byte BOOL, so a C++ bool would have the wrong
    // size.
    const BOOL dark = *light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(toWindow(window), kDarkModeAttribute, &dark, sizeof(dark));
    return dark == TRUE;
}

bool appendSystemMenuItem(std::uint64_t window, const std::wstring& text, unsigned commandId) {
    // FALSE returns this window's own copy of the menu for changing; TRUE would reset it to the
    // default and drop items added earlier.
    HMENU menu = GetSystemMenu(toWindow(window), FALSE);
    if (!menu)
        return false;
    return AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) &&
           AppendMenuW(menu, MF_STRING, commandId, text.c_str());
}

void attachDiagnosticConsole() {
    // A parent that redirected our output keeps it; only unconnected streams go to the console.
    const bool outConnected = standardHandleConnected(STD_OUTPUT_HANDLE);
    // Both states must be read before AttachConsole, which can change the standard handles.
    const bool errConnected = standardHandleConnected(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!outConnected)
            reopenOnConsole(stdout, 1);
        if (!errConnected)
            reopenOnConsole(stderr, 2);
        resyncStandardStreams();
        return;
    }
    // Reached when there was no parent console to attach to. With a new console both streams are
    // pointed at it, whatever they were connected to before.
    if (!IsDebuggerPresent() || !AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    resyncStandardStreams();
}

void initialiseCom() {
    // COM is set up per thread, so this covers only the calling thread. Shell launches such as
    // startHidden may rely on COM components that expect this apartment type.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void uninitialiseCom() {
    // Belongs on the thread that called initialiseCom, after its last use of COM.
    CoUninitialize();
}

} // namespace tessaly::host::win32
