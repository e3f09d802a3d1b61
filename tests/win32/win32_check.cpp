// Checks of the host's Windows layer against the real Windows API (run under wine by CTest).
//
//   win32_check.exe --flag "a phrase"
//
// The two arguments are part of the check: the program reads its own command line back.
// Started with -NoProfile as its first argument it plays the update script's PowerShell
// instead: it records what it was started with and waits to be released.

#include "host/platform/win32/win32_calls.h"

// windows.h must come before the headers that build on it.
// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaly::host::win32;

namespace {

// The check functions share these counters and do not return results. wmain turns them into the
// summary and the exit code.
int gPassed = 0;
int gFailed = 0;
int gSkipped = 0;
// Each check function sets this first, because failure and skip messages name the group they came
// from.
const char* gGroup = "";

std::string narrow(const std::wstring& w) {
    // Lossy on purpose: only for failure messages, never for what is being checked.
    std::string out;
    for (wchar_t c : w)
        out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return out;
}
std::string clip(const std::string& s) {
    return s.size() > 120 ? s.substr(0, 120) + "..." : s;
}
std::string show(const std::string& s) {
    return '"' + clip(s) + '"';
}
// The L prefix keeps wide and narrow text apart in a message.
std::string show(const std::wstring& s) {
    return "L\"" + clip(narrow(s)) + '"';
}
std::string show(bool b) {
    return b ? "true" : "false";
}
// Fallback for types without an overload above, and the order of the branches matters. Enums come
// first because to_string does not take a scoped enum. Containers are shown element by element, so
// {"a", "b"} prints as written here, and an empty optional prints none. Elements and optional
// values go through show again and may pick a plain overload, such as the one for bool.
template <typename T> std::string show(const T& v) {
    if constexpr (std::is_enum_v<T>)
        return std::to_string(static_cast<int>(v));
    else if constexpr (requires {
                           v.size();
                           v.begin();
                       }) {
        std::string out = "{";
        // The text holds just the opening brace before the first element, so a length above 1
        // means a comma is due.
        for (const auto& e : v)
            out += (out.size() > 1 ? ", " : "") + show(e);
        return out + "}";
    } else if constexpr (requires { v.has_value(); }) {
        return v ? show(*v) : std::string("none");
    } else
        return std::to_string(v);
}

// A failure is counted and printed but does not stop the run, so code after a failed check still
// has to cope with the bad value.
void record(bool ok, int line, const std::string& what) {
    if (ok) {
        ++gPassed;
        return;
    }
    ++gFailed;
    std::printf("FAIL [%s] line %d: %s\n", gGroup, line, what.c_str());
}

#define CHECK(cond) record((cond), __LINE__, #cond)
// Both arguments are bound to references, so each is evaluated once although it is used for the
// comparison and for the message. The do-while makes the macro a single statement, which lets it
// stand as the body of a loop without braces.
#define CHECK_EQ(actual, expected)                                                                 \
    do {                                                                                           \
        const auto& a_ = (actual);                                                                 \
        const auto& e_ = (expected);                                                               \
        record(a_ == e_, __LINE__,                                                                 \
               std::string(#actual) + " is " + show(a_) + ", expected " + show(e_));               \
    } while (0)

// A skip is reported but does not make the program fail.
void skip(const char* why) {
    ++gSkipped;
    std::printf("skipped [%s]: %s\n", gGroup, why);
}

// GetTempPathW returns a path ending in a backslash. It is trimmed because callers add their own
// separator, and because the update process check compares this path with a working directory
// reported without one.
std::wstring tempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring path(buffer, n);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

// Checker and child both build this file name and the two event names from the checker's process
// id, so they meet without passing names around and parallel runs stay apart.
std::wstring childArgsFile(const std::wstring& ownerPid) {
    return tempFolder() + L"\\tessaly-check-" + ownerPid + L".args";
}
// The Local prefix places the event in the session's own namespace, which the checker and its
// child share.
std::wstring readyEventName(const std::wstring& ownerPid) {
    return L"Local\\Tessaly.Check.Ready." + ownerPid;
}
std::wstring releaseEventName(const std::wstring& ownerPid) {
    return L"Local\\Tessaly.Check.Release." + ownerPid;
}

std::wstring currentDirectory() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, n);
}

// The update process stand-in: writes its arguments (UTF-8, one per line), whether it was
// asked to stay hidden and its working directory, then waits for the checker.
int runAsUpdateProcess(int argc, wchar_t** argv) {
    std::wstring ownerPid;
    // Stops one short of the end so that a value always follows the flag. If the flag came twice,
    // the later value would count.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == L"-OwnerProcessId")
            ownerPid = argv[i + 1];
    if (ownerPid.empty())
        return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    // wShowWindow means something only when the flag is set, so both are tested.
    const bool hidden = (startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_HIDE;
    {
        // The stream lives in its own block so that the file is flushed and closed before the
        // ready event is set. The checker reads it as soon as it sees that event.
        std::ofstream out(childArgsFile(ownerPid).c_str(), std::ios::binary);
        // Uses the host's own argument reader, not argv, so the checker's comparison covers
        // quoting on one side and parsing on the other.
        for (const std::string& a : processArguments())
            out << a << '\n';
        out << "hidden=" << (hidden ? "yes" : "no") << '\n';
        out << "cwd=" << toUtf8(currentDirectory().c_str()) << '\n';
    }
    // These calls open and do not create, so the checker must have made both events before
    // starting this process. Each handle asks just for the right it needs: setting one event and
    // waiting on the other.
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, readyEventName(ownerPid).c_str());
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, releaseEventName(ownerPid).c_str());
    // The early exit wakes the checker too, since it waits on the process as well as on the ready
    // event.
    if (!ready || !release)
        return 3;
    SetEvent(ready);
    // Never outlive a checker that died.
    WaitForSingleObject(release, 60000);
    return 0;
}

void checkUpdateParameters() {
    gGroup = "update parameters";
    struct Case {
        std::wstring script;
        std::uint32_t pid;
        std::uint64_t window;
        bool startup;
        std::wstring expected;
    };
    // The script path is quoted whether or not it has spaces, the window handle is written in
    // decimal (0xA0B2C is 658220), and -Startup appears only when asked for. The last case uses
    // the largest 32-bit and 64-bit values, which a signed conversion would print as negative
    // numbers.
    const Case cases[] = {
        {L"C:\\T\\releases\\1.2.17+20\\release-tools\\Update-Client.ps1", 4242,
         0x00000000000A0B2Cull, true,
         L"-NoProfile -NonInteractive -Sta -ExecutionPolicy Bypass -File "
         L"\"C:\\T\\releases\\1.2.17+20\\release-tools\\Update-Client.ps1\" -OwnerProcessId 4242 "
         L"-OwnerWindow 658220 -Startup"},
        {L"C:\\Program Files\\Tessaly\\release-tools\\Update-Client.ps1", 7, 0, false,
         L"-NoProfile -NonInteractive -Sta -ExecutionPolicy Bypass -File "
         L"\"C:\\Program Files\\Tessaly\\release-tools\\Update-Client.ps1\" -OwnerProcessId 7 "
         L"-OwnerWindow 0"},
        {L"x.ps1", 4294967295u, 18446744073709551615ull, false,
         L"-NoProfile -NonInteractive -Sta -ExecutionPolicy Bypass -File \"x.ps1\" "
         L"-OwnerProcessId 4294967295 -OwnerWindow 18446744073709551615"},
    };
    for (const Case& c : cases)
        CHECK_EQ(updateParameters(c.script, c.pid, c.window, c.startup), c.expected);

    CHECK_EQ(updateScriptPath(L"C:\\T\\releases\\1.2.17+20"),
             std::wstring(L"C:\\T\\releases\\1.2.17+20\\release-tools\\Update-Client.ps1"));

    // The system directory is asked for, since Windows need not be installed on drive C.
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    CHECK_EQ(powerShellPath(),
             std::wstring(system, n) + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
}

void checkUtf8() {
    gGroup = "utf-8";
    CHECK_EQ(toUtf8(nullptr), std::string());
    CHECK_EQ(toUtf8(L""), std::string());
    CHECK_EQ(toUtf8(L"Tessaly --flag"), std::string("Tessaly --flag"));
    // Covers the longer encodings: two bytes for U+00E9, three for U+20AC and four for U+1F600,
    // which is a surrogate pair in a Windows wide string.
    CHECK_EQ(toUtf8(L"\u00e9\u20ac\U0001F600"),
             std::string("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
    // One unpaired surrogate makes the whole result empty. The valid letters around it are not
    // kept and no replacement character is inserted, and a pair in the wrong order counts as
    // unpaired.
    const wchar_t loneHigh[] = {L'a', 0xD800, L'b', 0};
    const wchar_t loneLow[] = {0xDC00, 0};
    const wchar_t reversed[] = {0xDE00, 0xD83D, 0};
    CHECK_EQ(toUtf8(loneHigh), std::string());
    CHECK_EQ(toUtf8(loneLow), std::string());
    CHECK_EQ(toUtf8(reversed), std::string());
}

void checkCommandLine() {
    gGroup = "command line";
    using Args = std::vector<std::string>;
    // The program name is dropped, so the result starts at the first real argument, and a command
    // line with nothing else gives an empty list.
    CHECK_EQ(splitCommandLine(L"prog.exe --flag \"a phrase\""), (Args{"--flag", "a phrase"}));
    CHECK_EQ(splitCommandLine(L"\"C:\\Program Files\\Tessaly\\Tessaly.exe\""), Args{});
    // An empty quoted argument still counts as an argument and keeps its place before x.
    CHECK_EQ(splitCommandLine(L"\"C:\\Program Files\\Tessaly\\Tessaly.exe\" \"\" x"),
             (Args{"", "x"}));
    CHECK_EQ(splitCommandLine(L"prog.exe \u00e9t\u00e9"), Args{"\xc3\xa9t\xc3\xa9"});
    // The argument that cannot be converted becomes an empty string instead of vanishing, so b
    // stays the third argument.
    const wchar_t withLoneSurrogate[] = {L'p', L' ', L'a', L' ', 0xD800, L' ', L'b', 0};
    CHECK_EQ(splitCommandLine(withLoneSurrogate), (Args{"a", "", "b"}));
    CHECK_EQ(splitCommandLine(nullptr), Args{});
    // Our own command line, as the test started us.
    CHECK_EQ(processArguments(), (Args{"--flag", "a phrase"}));
}

void checkDirectories() {
    gGroup = "directories";
    struct Case {
        std::wstring path;
        std::wstring expected;
    };
    // The path is cut at its last separator, whichever of the two kinds it is, and the separators
    // before it stay as they are. A file in the root of a drive gives "C:" without a backslash,
    // and a name without a separator comes back unchanged.
    const Case cases[] = {
        {L"C:\\T\\releases\\1.2.17+20\\Tessaly.exe", L"C:\\T\\releases\\1.2.17+20"},
        {L"C:/T/bin\\Tessaly.exe", L"C:/T/bin"},
        {L"C:\\T/bin/Tessaly.exe", L"C:\\T/bin"},
        {L"\\\\?\\C:\\T\\Tessaly.exe", L"\\\\?\\C:\\T"},
        {L"C:\\Tessaly.exe", L"C:"},
        {L"Tessaly.exe", L"Tessaly.exe"},
    };
    for (const Case& c : cases)
        CHECK_EQ(directoryOfModulePath(c.path.c_str(), static_cast<std::uint32_t>(c.path.size())),
                 c.expected);
    // Unreadable (0) and truncated (the whole buffer) both give "".
    const std::wstring longest(32767, L'a');
    // A length of 32768 counts as a full buffer and so as truncated, while 32767 is still
    // accepted. The longest text has no separator, so it returns whole.
    const std::wstring tooLong(32768, L'a');
    CHECK_EQ(directoryOfModulePath(L"C:\\T\\x.exe", 0), std::wstring());
    CHECK_EQ(directoryOfModulePath(tooLong.c_str(), 32768), std::wstring());
    CHECK_EQ(directoryOfModulePath(longest.c_str(), 32767), longest);

    const std::wstring exeDir = executableDirectory();
    CHECK(!exeDir.empty());
    // The emptiness test is repeated because back() on an empty string is undefined and the check
    // above does not stop the function.
    CHECK(!exeDir.empty() && exeDir.back() != L'\\' && exeDir.back() != L'/');
    CHECK(fileExists(exeDir + L"\\win32_check.exe"));
    // A directory also counts as existing.
    CHECK(fileExists(exeDir));
    CHECK(!fileExists(exeDir + L"\\no-such-file.json"));

    // The working directory belongs to the whole process, so it is saved here and restored for the
    // checks that follow.
    const std::wstring before = currentDirectory();
    const std::wstring folder = tempFolder() + L"\\tessaly-check-cwd";
    CreateDirectoryW(folder.c_str(), nullptr);
    CHECK(setCurrentDirectory(folder));
    CHECK_EQ(currentDirectory(), folder);
    // A failed change must leave the directory where it was, which the next line confirms.
    CHECK(!setCurrentDirectory(folder + L"\\missing"));
    CHECK_EQ(currentDirectory(), folder);
    // Has to happen before the removal, because Windows does not remove a directory that is some
    // process's current one.
    setCurrentDirectory(before);
    RemoveDirectoryW(folder.c_str());
}

void checkMutexes() {
    gGroup = "mutexes";
    // Assumes that no updater is running in this session; its mutex would make this check fail.
    CHECK_EQ(probeMutex(kUpdatingMutexName), MutexProbe::Absent);

    // The updater creates (and owns) the updating mutex while it installs.
    HANDLE updater = CreateMutexW(nullptr, TRUE, kUpdatingMutexName);
    CHECK(updater != nullptr);
    CHECK_EQ(probeMutex(kUpdatingMutexName), MutexProbe::Present);
    // A named mutex disappears with its last handle, so the probe must report it absent straight
    // away.
    CloseHandle(updater);
    CHECK_EQ(probeMutex(kUpdatingMutexName), MutexProbe::Absent);

    // An updater running with rights we lack: the mutex exists but may not be opened.
    // Wine grants the owner everything, so the mutex is given to SYSTEM there.
    bool denied = false;
    // The first descriptor denies everyone full access. The second makes SYSTEM the owner and the
    // only account granted access. The loop ends at the first one that really leads to a refusal.
    for (const wchar_t* sddl : {L"D:(D;;GA;;;WD)", L"O:SYD:(A;;GA;;;SY)"}) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd,
                                                                  nullptr))
            continue;
        SECURITY_ATTRIBUTES sa{sizeof(sa), sd, FALSE};
        HANDLE locked = CreateMutexW(&sa, FALSE, kUpdatingMutexName);
        // The conversion allocates the descriptor and leaves it to the caller to free. It is no
        // longer needed once the mutex has been created.
        LocalFree(sd);
        if (!locked)
            continue;
        // Opens the mutex directly to learn whether this system refuses at all. The probe is
        // judged only if it does, and GetLastError is read before another call can change it.
        HANDLE raw = OpenMutexW(SYNCHRONIZE, FALSE, kUpdatingMutexName);
        if (!raw && GetLastError() == ERROR_ACCESS_DENIED) {
            denied = true;
            CHECK_EQ(probeMutex(kUpdatingMutexName), MutexProbe::AccessDenied);
        }
        if (raw)
            CloseHandle(raw);
        CloseHandle(locked);
        if (denied)
            break;
    }
    if (!denied)
        skip("this system does not deny opening a mutex; access denied not checked");

    // The probe never leaves the mutex behind.
    CHECK_EQ(probeMutex(kUpdatingMutexName), MutexProbe::Absent);
    // A handle left open by a probe would keep the name alive, so failing to open it shows that
    // the earlier probes closed theirs.
    HANDLE after = OpenMutexW(SYNCHRONIZE, FALSE, kUpdatingMutexName);
    CHECK(after == nullptr);

    // CreateMutexW reports an existing mutex through the last error, so a stale value is planted
    // here. The first creation must still be reported as new.
    SetLastError(ERROR_ALREADY_EXISTS);
    const CreatedMutex first = createMutex(kRunningMutexName);
    CHECK(first.handle != nullptr);
    CHECK(!first.alreadyExists);
    // A second creation hands out no handle, so the first handle alone decides how long the name
    // lives. That is why closing it below is enough for the mutex to be created anew.
    const CreatedMutex second = createMutex(kRunningMutexName);
    CHECK(second.alreadyExists);
    CHECK(second.handle == nullptr);
    // Not initially owned: anyone may still wait on it.
    HANDLE other = OpenMutexW(SYNCHRONIZE, FALSE, kRunningMutexName);
    CHECK(other != nullptr);
    if (other)
        CloseHandle(other);
    closeHandle(first.handle);
    const CreatedMutex again = createMutex(kRunningMutexName);
    CHECK(again.handle != nullptr);
    CHECK(!again.alreadyExists);
    closeHandle(again.handle);
    // Closing a null handle must be harmless.
    closeHandle(nullptr);
}

// Opened in binary mode so that a stray carriage return would show up in the comparison. A file
// that cannot be opened gives no lines.
std::vector<std::string> readLines(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The checker's half of the exchange: it starts this same program as the updater, waits until the
// child has written its report, compares the report, then releases the child and watches it end.
void checkUpdateProcess() {
    gGroup = "update process";
    const std::wstring pid = std::to_wstring(currentProcessId());
    CHECK_EQ(currentProcessId(), static_cast<std::uint32_t>(GetCurrentProcessId()));

    // Both events are manual-reset and start unset. They are created before the child is started
    // because it gives up if it cannot open them.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyEventName(pid).c_str());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, releaseEventName(pid).c_str());
    // Removes what an aborted run with the same process id may have left, so an old report cannot
    // be taken for the new one.
    DeleteFileW(childArgsFile(pid).c_str());

    const std::wstring before = currentDirectory();
    const std::wstring root = tempFolder();
    // The child reports its working directory, so the checker moves to a known folder for the
    // start and goes back right after it.
    setCurrentDirectory(root);
    // The file need not exist, because the child only records the path. The space in it tests that
    // the quoted path arrives as one argument.
    const std::wstring script = L"C:\\Program Files\\Tessaly\\release-tools\\Update-Client.ps1";
    const StartedProcess started =
        startHidden(executableDirectory() + L"\\win32_check.exe",
                    updateParameters(script, currentProcessId(), 0xA0B2C, true), 0);
    setCurrentDirectory(before);
    CHECK(started.started);
    CHECK(started.process != nullptr);
    // Without a process the waits below have nothing to wait for, so only the events are cleaned
    // up.
    if (!started.process) {
        CloseHandle(ready);
        CloseHandle(release);
        return;
    }

    // The result gives the position in this array: WAIT_OBJECT_0 is the ready event, and a child
    // that ended early without setting it gives one more.
    HANDLE waits[] = {ready, started.process};
    CHECK_EQ(WaitForMultipleObjects(2, waits, FALSE, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    CHECK(processRunning(started.process));
    // -NoProfile has to come first, since that is how wmain recognises the child's role. The last
    // two entries are not arguments but the state that the child adds to its report.
    const std::vector<std::string> expected = {"-NoProfile",
                                               "-NonInteractive",
                                               "-Sta",
                                               "-ExecutionPolicy",
                                               "Bypass",
                                               "-File",
                                               toUtf8(script.c_str()),
                                               "-OwnerProcessId",
                                               toUtf8(pid.c_str()),
                                               "-OwnerWindow",
                                               "658220",
                                               "-Startup",
                                               "hidden=yes",
                                               "cwd=" + toUtf8(root.c_str())};
    CHECK_EQ(readLines(childArgsFile(pid)), expected);

    // The child exits by itself after this. Its handle stays open until after the second
    // processRunning call, which still needs it.
    SetEvent(release);
    CHECK_EQ(WaitForSingleObject(started.process, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    CHECK(!processRunning(started.process));
    closeHandle(started.process);
    // No process counts as one that is not running.
    CHECK(!processRunning(nullptr));
    DeleteFileW(childArgsFile(pid).c_str());
    CloseHandle(ready);
    CloseHandle(release);

    // A program that is not there starts nothing, and asks nobody about it.
    const StartedProcess missing =
        startHidden(L"C:\\no\\such\\folder\\powershell.exe", L"-NoProfile", 0);
    CHECK(!missing.started);
    CHECK(missing.process == nullptr);
}

void setDword(const wchar_t* key, const wchar_t* name, DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}
// The registry wants the size in bytes including the terminator: L"7" takes two characters of two
// bytes, so 4.
void setText(const wchar_t* key, const wchar_t* name, const wchar_t* value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value,
                    static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

// Reads a scratch value first, then checks what the theme setting leads to. The window may be 0
// when none could be created, and the same answers are expected then.
void checkTheme(std::uint64_t window) {
    gGroup = "theme";
    const wchar_t* scratch = L"Software\\Tessaly.Check";
    // Clears leftovers of an aborted run, so the first read really finds no value.
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch);
    CHECK_EQ(readRegistryDword(scratch, L"Value"), std::optional<std::uint32_t>());
    // A value of the wrong type reads as if it were not there; the text is not converted to 7.
    setText(scratch, L"Value", L"7");
    CHECK_EQ(readRegistryDword(scratch, L"Value"), std::optional<std::uint32_t>());
    setDword(scratch, L"Value", 7);
    CHECK_EQ(readRegistryDword(scratch, L"Value"), std::optional<std::uint32_t>(7));
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch);

    // This prefix is the test's own, so the user's theme setting may be rewritten freely.
    const wchar_t* personalize =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme");
    CHECK_EQ(applySystemTheme(window), std::optional<bool>());
    // The text "0" must not pass for the number 0, so the answer is still no value rather than
    // true.
    setText(personalize, L"AppsUseLightTheme", L"0");
    CHECK_EQ(applySystemTheme(window), std::optional<bool>());
    setDword(personalize, L"AppsUseLightTheme", 0);
    // The answer is the reverse of the setting: 0 turns light apps off and gives true. A value
    // other than 0 gives false, as the 2 below shows.
    CHECK_EQ(applySystemTheme(window), std::optional<bool>(true));
    setDword(personalize, L"AppsUseLightTheme", 1);
    CHECK_EQ(applySystemTheme(window), std::optional<bool>(false));
    setDword(personalize, L"AppsUseLightTheme", 2);
    CHECK_EQ(applySystemTheme(window), std::optional<bool>(false));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme");
}

// Creates a window of the host's class that starts out hidden, since WS_VISIBLE is not set. The
// result is null where no window can be made, and the callers have to allow for that.
HWND createMainWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kMainWindowClass;
    RegisterClassW(&wc);
    return CreateWindowExW(0, kMainWindowClass, L"Tessaly", WS_OVERLAPPEDWINDOW, 10, 10, 1280, 720,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

// The buffer starts zeroed, so a failed read gives an empty string.
std::wstring menuText(HMENU menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

void checkWindows(HWND window) {
    gGroup = "windows";
    if (!window) {
        // With no window of the class around, the restore has to report that it found nothing.
        CHECK(!restoreWindowOfClass(kMainWindowClass));
        skip("no display: system menu and window restore not checked");
        return;
    }
    CHECK(!restoreWindowOfClass(L"Tessaly.Check.NoSuchClass"));
    // Minimising first gives the restore something to undo. Afterwards the window must be both
    // visible and no longer an icon.
    ShowWindow(window, SW_MINIMIZE);
    CHECK(IsIconic(window));
    CHECK(restoreWindowOfClass(kMainWindowClass));
    CHECK(!IsIconic(window));
    CHECK(IsWindowVisible(window));

    // Passing FALSE gives the window's own copy of the system menu, the one that can be changed.
    // TRUE would reset it.
    HMENU menu = GetSystemMenu(window, FALSE);
    CHECK(menu != nullptr);
    const int before = menu ? GetMenuItemCount(menu) : 0;
    CHECK(appendSystemMenuItem(reinterpret_cast<std::uint64_t>(window),
                               L"Check for Tessaly updates...", 0x1FF0));
    menu = GetSystemMenu(window, FALSE);
    // One call adds two entries, a separator and then the item. A menu of 7 entries would get the
    // separator at position 7 and the item at position 8.
    CHECK_EQ(GetMenuItemCount(menu), before + 2);
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof(separator);
    separator.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu, before, TRUE, &separator);
    CHECK(separator.fType & MFT_SEPARATOR);
    CHECK_EQ(GetMenuItemID(menu, before + 1), 0x1FF0u);
    CHECK_EQ(menuText(menu, before + 1), std::wstring(L"Check for Tessaly updates..."));
    // A window handle of 0 must be reported as a failure.
    CHECK(!appendSystemMenuItem(0, L"x", 0x1FF0));
}

// The key names the language and code page in hexadecimal: 0409 and 04e4, which is 1252, the same
// pair that the translation check expects. VerQueryValueW returns a pointer into info, and the
// text is copied out on return.
std::wstring versionString(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || !value)
        return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

void checkResources() {
    gGroup = "resources";
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(self, &ignored);
    CHECK(size > 0);
    // At least one byte is allocated, so data() points to real storage even when the size query
    // failed.
    std::vector<char> info(size ? size : 1);
    CHECK(GetFileVersionInfoW(self, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    if (fixed) {
        CHECK_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(2, 1)));
        CHECK_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(20, 17)));
        CHECK_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(2, 1)));
        CHECK_EQ(fixed->dwProductVersionLS, static_cast<DWORD>(MAKELONG(20, 17)));
        CHECK_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
        CHECK_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    }
    WORD* translation = nullptr;
    UINT translationLength = 0;
    CHECK(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                         reinterpret_cast<void**>(&translation), &translationLength));
    // The block holds pairs of 16-bit values, language and code page, so one pair needs 4 bytes.
    if (translation && translationLength >= 4) {
        CHECK_EQ(translation[0], static_cast<WORD>(0x0409));
        CHECK_EQ(translation[1], static_cast<WORD>(1252));
    }
    CHECK_EQ(versionString(info, L"FileVersion"), std::wstring(L"1.2.17+20"));
    CHECK_EQ(versionString(info, L"ProductVersion"), std::wstring(L"1.2.17+20"));
    CHECK_EQ(versionString(info, L"ProductName"), std::wstring(L"Tessaly"));
    CHECK_EQ(versionString(info, L"OriginalFilename"), std::wstring(L"Tessaly.exe"));
    CHECK(versionString(info, L"CompanyName") != L"<missing>");
    CHECK(versionString(info, L"FileDescription") != L"<missing>");

    CHECK(FindResourceW(nullptr, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr);
    // Finding the icon group is not enough; loading it shows that the image in it is usable.
    CHECK(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)) != nullptr);

    HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(manifest != nullptr);
    if (manifest) {
        const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, manifest)));
        // Resource data has no terminator, so the length must come from SizeofResource.
        const std::string xml(text, SizeofResource(nullptr, manifest));
        CHECK(xml.find("level=\"asInvoker\" uiAccess=\"false\"") != std::string::npos);
        CHECK(xml.find(">PerMonitorV2<") != std::string::npos);
        CHECK(xml.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
        // Each search starts one character after the last hit, so the loop moves on and ends.
        // Exactly one entry may be listed, which makes the identifier checked above the only one.
        std::size_t entries = 0;
        for (auto at = xml.find("<supportedOS"); at != std::string::npos;
             at = xml.find("<supportedOS", at + 1))
            ++entries;
        CHECK_EQ(entries, std::size_t(1));
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Must come before the checks. Otherwise the child started by checkUpdateProcess would run
    // them too and start a child of its own.
    if (argc > 1 && std::wstring(argv[1]) == L"-NoProfile")
        return runAsUpdateProcess(argc, argv);

    checkUpdateParameters();
    checkUtf8();
    checkCommandLine();
    checkDirectories();
    checkMutexes();
    checkUpdateProcess();
    // One window serves the theme and the window checks, and it is destroyed only after the last
    // group has run.
    HWND window = createMainWindow();
    checkTheme(reinterpret_cast<std::uint64_t>(window));
    checkWindows(window);
    checkResources();
    if (window)
        DestroyWindow(window);

    std::printf("win32_check: %d passed, %d failed, %d skipped\n", gPassed, gFailed, gSkipped);
    // Skipped checks do not count as failures, so a run without a display can still pass.
    return gFailed == 0 ? 0 : 1;
}
