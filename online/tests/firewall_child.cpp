// The firewall tests' child: adds the program's rule as the lobby pages would, with the
// elevated start answered by a hook, from whatever folder it was copied into. Its exit code is
// the firewall state times 10 plus the number of elevated starts asked for.
#include <windows.h>

#include "online/lobby_test.h"
#include "online/nat.h"
#include "base/log.h"

static int asked;

static unsigned long refuse(const wchar_t*, const wchar_t*, void*, void**) {
    asked++;
    return ERROR_CANCELLED;
}

int main() {
    char log[MAX_PATH + 16];
    const DWORD n = GetModuleFileNameA(nullptr, log, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    lstrcpyA(strrchr(log, '\\') + 1, "port.log");
    log_open(log);
    lobby_test_hooks.elevate = refuse;
    nat_firewall_add_start(nullptr);
    if (!nat_firewall_worker_ended(10000)) return 2;
    log_flush();
    return nat_firewall_state() * 10 + asked;
}
