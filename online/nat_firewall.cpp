// The Windows Firewall: whether it lets this program's UDP traffic in on the networks the
// computer is on now, and the inbound rule added through the elevation prompt when the player
// agrees. Both run on a worker thread; the outcome is one state word.
#include <winsock2.h>
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <netfw.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "online/lobby_test.h"
#include "online/nat.h"
#include "base/log.h"

namespace {

// The firewall's class and interfaces: the import library of the build's headers lacks them.
const CLSID CLSID_NET_FW_POLICY2 = {
    0xE2B3C97F, 0x6AE1, 0x41AC, {0x81, 0x7A, 0xF6, 0xF9, 0x21, 0x66, 0xD7, 0xDD}};
const IID IID_NET_FW_POLICY2 = {0x98325047, 0xC671, 0x4174, {0x8D, 0x81, 0xDE, 0xFC, 0xD3, 0xF0, 0x31, 0x86}};
const IID IID_NET_FW_RULE = {0xAF230D27, 0xBABA, 0x4E42, {0xAC, 0xED, 0xF5, 0x24, 0xF2, 0x2C, 0xFC, 0xE2}};
const IID IID_ENUM_VARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

const wchar_t RULE_NAME[] = L"Vexalon PC (online)";
// PATH_MAX_CHARS is MAX_PATH (260) less the terminating zero. PARAMETERS_MAX leaves the zero out
// too, so the buffers are declared one larger.
enum { OWN_RULES_MAX = 1024, PATH_MAX_CHARS = 259, PARAMETERS_MAX = 1079 };

// Holds a NatFirewallState value. Its zero start is FIREWALL_NOT_CHECKED, the state
// nat_firewall_check_start looks for. Readers take no lock, hence the atomic access.
int32_t firewall_word;
// The last worker's handle, guarded by worker_lock. It stays set after the thread has ended, until
// worker_free finds it finished and closes it.
HANDLE worker;
SRWLOCK worker_lock = SRWLOCK_INIT;

void set_state(int state) {
    __atomic_exchange_n(&firewall_word, state, __ATOMIC_ACQ_REL);
}

const char DO_NOT_LET_IN[] =
    "do not let it in (other players' packets from where it did not write are dropped)";

// Picks the profiles that are in use, have the firewall on and block by default. With
// current_profiles 6 (private and public), both enabled, private blocking and public allowing, the
// result is 2.
int blocking_mask(const NatFirewallView* v) {
    int mask = 0;
    for (int i = 0; i < 3; i++) {
        const int bit = 1 << i;
        if ((v->current_profiles & bit) && v->enabled[i] && v->inbound_action[i] == 0) mask |= bit;
    }
    return mask;
}

// The check through the firewall's policy object: 2, 3 or 4, with its log line.
int check(void) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A return equal to the buffer size means the path was cut, and a cut path would match none of
    // the program's rules.
    if (length == 0 || length >= MAX_PATH) return FIREWALL_UNKNOWN;
    INetFwPolicy2* policy = nullptr;
    if (FAILED(CoCreateInstance(CLSID_NET_FW_POLICY2, nullptr, CLSCTX_INPROC_SERVER, IID_NET_FW_POLICY2,
                                reinterpret_cast<void**>(&policy))) ||
        !policy)
        return FIREWALL_UNKNOWN;
    NatFirewallView view = {};
    LONG current = 0;
    int result = FIREWALL_UNKNOWN;
    int readable = SUCCEEDED(policy->get_CurrentProfileTypes(&current));
    view.current_profiles = int32_t(current);
    for (int i = 0; i < 3 && readable; i++) {
        // A profile not in use keeps the zeros of view's initialisation; blocking_mask passes over
        // it because its bit is missing from current_profiles.
        if (!(current & (1 << i))) continue;
        VARIANT_BOOL enabled = VARIANT_FALSE;
        NET_FW_ACTION action = NET_FW_ACTION_ALLOW;
        readable = SUCCEEDED(policy->get_FirewallEnabled(NET_FW_PROFILE_TYPE2(1 << i), &enabled)) &&
                   SUCCEEDED(policy->get_DefaultInboundAction(NET_FW_PROFILE_TYPE2(1 << i), &action));
        view.enabled[i] = enabled != VARIANT_FALSE;
        view.inbound_action[i] = action == NET_FW_ACTION_BLOCK ? 0 : 1;
    }
    // With no blocking profile the answer is given without listing the rules, just as
    // nat_firewall_verdict would answer for the same mask.
    if (readable && blocking_mask(&view) == 0) {
        log_line("firewall: off for this network (or letting everything in)");
        policy->Release();
        return FIREWALL_LETS_IN;
    }
    INetFwRules* rules = nullptr;
    IUnknown* unknown = nullptr;
    IEnumVARIANT* items = nullptr;
    if (readable && SUCCEEDED(policy->get_Rules(&rules)) && rules &&
        SUCCEEDED(rules->get__NewEnum(&unknown)) && unknown &&
        SUCCEEDED(unknown->QueryInterface(IID_ENUM_VARIANT, reinterpret_cast<void**>(&items))) && items) {
        // When the allocation fails, the loop below is skipped and the result is FIREWALL_UNKNOWN.
        NatFirewallRule* own = static_cast<NatFirewallRule*>(calloc(OWN_RULES_MAX, sizeof(NatFirewallRule)));
        int count = 0;
        VARIANT item;
        VariantInit(&item);
        ULONG fetched = 0;
        while (own && items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
            INetFwRule* rule = nullptr;
            // QueryInterface adds a reference of its own, given back by rule->Release(); the one
            // held by the VARIANT goes with VariantClear before the next item is fetched.
            if (item.vt == VT_DISPATCH && item.pdispVal &&
                SUCCEEDED(item.pdispVal->QueryInterface(IID_NET_FW_RULE, reinterpret_cast<void**>(&rule))) &&
                rule) {
                BSTR application = nullptr;
                NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_OUT;
                VARIANT_BOOL enabled = VARIANT_FALSE;
                LONG protocol = 0, profiles = 0;
                NET_FW_ACTION action = NET_FW_ACTION_BLOCK;
                // A rule counts when it names this program's path, compared without regard to
                // case, and all its properties can be read. Matches past OWN_RULES_MAX are left
                // out.
                if (SUCCEEDED(rule->get_ApplicationName(&application)) && application &&
                    _wcsicmp(application, path) == 0 && SUCCEEDED(rule->get_Direction(&direction)) &&
                    SUCCEEDED(rule->get_Enabled(&enabled)) && SUCCEEDED(rule->get_Protocol(&protocol)) &&
                    SUCCEEDED(rule->get_Profiles(&profiles)) && SUCCEEDED(rule->get_Action(&action)) &&
                    count < OWN_RULES_MAX) {
                    NatFirewallRule& r = own[count++];
                    r.inbound = direction == NET_FW_RULE_DIR_IN;
                    r.enabled = enabled != VARIANT_FALSE;
                    r.protocol = int32_t(protocol);
                    r.profiles = int32_t(profiles);
                    r.allow = action == NET_FW_ACTION_ALLOW;
                }
                if (application) SysFreeString(application);
                rule->Release();
            }
            VariantClear(&item);
        }
        view.rules = own;
        view.rule_count = count;
        const char* words = "";
        result = own ? nat_firewall_verdict(&view, &words) : FIREWALL_UNKNOWN;
        if (own) log_line("firewall: on for this network; the game's own rules %s", words);
        free(own);
    }
    // A step of the chain above may have failed and left the later pointers null, so each is
    // tested.
    if (items) items->Release();
    if (unknown) unknown->Release();
    if (rules) rules->Release();
    policy->Release();
    return result;
}

DWORD WINAPI check_worker(void*) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // check() has released its COM objects when it returns, which must happen before
    // CoUninitialize.
    set_state(check());
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

// Returns 0 or a Windows error code; a declined prompt comes back as such an error. On success the
// caller owns *process and has to close it.
unsigned long elevate(const wchar_t* file, const wchar_t* parameters, void* owner, void** process) {
    if (lobby_test_hooks.elevate) return lobby_test_hooks.elevate(file, parameters, owner, process);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // Without this flag hProcess is not filled in, and add_worker would have nothing to wait for.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = static_cast<HWND>(owner);
    info.lpVerb = L"runas";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) return GetLastError();
    *process = info.hProcess;
    return 0;
}

DWORD WINAPI add_worker(void* owner) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The system directory is at most 259 characters once checked; "\cmd.exe" and the zero add 9,
    // so 268 of the 276 places are used.
    wchar_t path[PATH_MAX_CHARS + 1], command[MAX_PATH + 16], parameters[PARAMETERS_MAX + 1];
    const DWORD length = GetModuleFileNameW(nullptr, path, PATH_MAX_CHARS + 1);
    const UINT system = GetSystemDirectoryW(command, MAX_PATH);
    if (length == 0 || length > PATH_MAX_CHARS || system == 0 || system >= MAX_PATH ||
        !nat_firewall_parameters(path, parameters, PARAMETERS_MAX + 1)) {
        log_line(
            "firewall: the program's path holds a character the command line would change (%%, ! or \") or "
            "is too long: no rule added");
        set_state(FIREWALL_NOT_ADDED);
    } else {
        wcscat(command, L"\\cmd.exe");
        void* process = nullptr;
        const unsigned long error = elevate(command, parameters, owner, &process);
        if (error) {
            log_line("firewall: the permission was not given (error %lu)", error);
            set_state(FIREWALL_NOT_ADDED);
        } else {
            if (process) {
                WaitForSingleObject(process, 30000);
                CloseHandle(process);
            }
            // The command's exit code is not read: a fresh check decides whether the rule took
            // effect. FIREWALL_UNKNOWN counts as not added.
            const int state = check() == FIREWALL_LETS_IN ? FIREWALL_ADDED : FIREWALL_NOT_ADDED;
            set_state(state);
            log_line("firewall: the rule %s", state == FIREWALL_ADDED
                                                  ? "added: other players' games reach this one"
                                                  : "could not be added");
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

// 1 when no worker runs (a finished one's handle is closed). Under the worker lock.
int worker_free(void) {
    if (!worker) return 1;
    // A wait of zero only asks whether the thread has ended, so the lock is not held for the
    // length of a running worker.
    if (WaitForSingleObject(worker, 0) != WAIT_OBJECT_0) return 0;
    CloseHandle(worker);
    worker = nullptr;
    return 1;
}

} // namespace

// Allow rules must cover all blocking profiles together. With blocking 6 and one allow rule for
// profile 2, 6 & 2 is 2, not 6, so the traffic is kept out; a second rule for profile 4 would turn
// that into "let it in".
int nat_firewall_verdict(const NatFirewallView* v, const char** words) {
    const int blocking = blocking_mask(v);
    if (blocking == 0) {
        *words = "off";
        return FIREWALL_LETS_IN;
    }
    int allowed = 0, blocked = 0;
    for (int i = 0; i < v->rule_count; i++) {
        const NatFirewallRule& r = v->rules[i];
        if (!r.inbound || !r.enabled || (r.protocol != 17 && r.protocol != 256)) continue;
        (r.allow ? allowed : blocked) |= r.profiles;
    }
    // Tested before the allow rules because in the Windows Firewall a block rule wins over an
    // allow rule.
    if (blocking & blocked) {
        *words = "block it";
        return FIREWALL_KEEPS_OUT;
    }
    if ((blocking & allowed) != blocking) {
        *words = DO_NOT_LET_IN;
        return FIREWALL_KEEPS_OUT;
    }
    *words = "let it in";
    return FIREWALL_LETS_IN;
}

int nat_firewall_parameters(const wchar_t* program_path, wchar_t* out, unsigned capacity) {
    if (!program_path || wcslen(program_path) > PATH_MAX_CHARS || wcspbrk(program_path, L"%!\"")) return 0;
    // The delete comes first, since a leftover block rule for this path would outweigh the new
    // allow rule. The single & runs the add even when there was nothing to delete. With /s, cmd
    // strips just the outermost quotes, so those around the paths survive.
    const int n =
        swprintf(out, capacity,
                 L"/s /c \"netsh advfirewall firewall delete rule name=all dir=in program=\"%ls\" & netsh "
                 L"advfirewall firewall add rule name=\"%ls\" dir=in action=allow program=\"%ls\" "
                 L"protocol=UDP profile=any enable=yes\"",
                 program_path, RULE_NAME, program_path);
    return n > 0 && unsigned(n) < capacity && n <= PARAMETERS_MAX;
}

int nat_firewall_state(void) {
    return __atomic_load_n(&firewall_word, __ATOMIC_ACQUIRE);
}

void nat_firewall_set_state_for_tests(int state) {
    set_state(state);
}

void nat_firewall_check_start(void) {
    AcquireSRWLockExclusive(&worker_lock);
    // The lock keeps two callers from both seeing FIREWALL_NOT_CHECKED and starting a worker each.
    if (nat_firewall_state() == FIREWALL_NOT_CHECKED && worker_free()) {
        // Set before the thread exists; afterwards it could overwrite the result of a worker that
        // finished quickly.
        set_state(FIREWALL_CHECKING);
        worker = CreateThread(nullptr, 0, check_worker, nullptr, 0, nullptr);
        if (!worker) set_state(FIREWALL_UNKNOWN);
    }
    ReleaseSRWLockExclusive(&worker_lock);
}

void nat_firewall_add_start(void* owner_window) {
    AcquireSRWLockExclusive(&worker_lock);
    // The state is not tested here, unlike in the check's start, so a player who declined the
    // prompt can ask again.
    if (worker_free()) {
        set_state(FIREWALL_ADDING);
        worker = CreateThread(nullptr, 0, add_worker, owner_window, 0, nullptr);
        if (!worker) set_state(FIREWALL_UNKNOWN);
    }
    ReleaseSRWLockExclusive(&worker_lock);
}

int nat_firewall_worker_ended(unsigned wait_ms) {
    AcquireSRWLockExclusive(&worker_lock);
    // Only the handle is read under the lock. Waiting while holding it would stall the start
    // functions.
    const HANDLE running = worker;
    ReleaseSRWLockExclusive(&worker_lock);
    return !running || WaitForSingleObject(running, wait_ms) == WAIT_OBJECT_0;
}
