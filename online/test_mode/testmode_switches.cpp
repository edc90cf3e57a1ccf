// The online test mode's switches, read from the environment once at start-up. No normal run
// sets them.
#include <stdio.h>
#include <stdlib.h>

#include "online/lobby_test.h"
#include "online/test_mode/testmode.h"
#include "base/log.h"

// Environment variables are turned here into the one set of switches that the test mode's other
// code consults. testmode_switches_read fills it on the first call and does nothing afterwards,
// while testmode_reread always reads again. The remaining functions look only at the stored
// values, so a changed variable counts only after a new read.
TestModeSwitches testmode_switches;

// A whole decimal number within [low, high]; else fallback (with one log line when set).
static int32_t read_number(const char* name, int32_t low, int32_t high, int32_t fallback) {
    char value[32];
    if (!lobby_test_variable(name, value, sizeof value)) return fallback;
    char* end = nullptr;
    const long n = strtol(value, &end, 10);
    // A value is taken whole or not at all, never moved to the nearest bound: for a width from 64
    // to 4096, "63" and "12x" both give the fallback.
    if (end == value || *end != 0 || n < low || n > high) {
        log_line("online test: %s is not a number from %d to %d: not taken", name, int(low), int(high));
        return fallback;
    }
    return int32_t(n);
}

static void read_text(const char* name, char* out, size_t size) {
    char value[256];
    // The smaller of the two sizes is passed, so the lookup knows the field's limit. Without a
    // value the field is not touched and keeps what the clearing in read_switches left.
    if (lobby_test_variable(name, value, size < sizeof value ? size : sizeof value))
        snprintf(out, size, "%s", value);
}

static void read_switches(void) {
    TestModeSwitches& d = testmode_switches;
    // Cleared first, because read_text leaves a field alone when its variable is unset and an
    // earlier text would survive a reread.
    d = TestModeSwitches{};
    d.switches_read = 1;
    // 0 is a real screen number, so -1 stands for unset; testmode_on relies on this with its test
    // for 0 or more.
    d.screen = read_number("VEXA_ONLINE_TEST_SCREEN", 0, 25, -1);
    d.account_variant = read_number("VEXA_ONLINE_TEST_ACCOUNT_PAGE", 0, 9, -1);
    d.long_names = read_number("VEXA_ONLINE_TEST_LONG_NAMES", 0, 1, 0);
    read_text("VEXA_ONLINE_TEST_COMMANDS", d.command_file, sizeof d.command_file);
    d.test_log = read_number("VEXA_ONLINE_TEST_LOG", 0, 1, 0);
    d.press_wait_ms = uint32_t(read_number("VEXA_ONLINE_TEST_PRESS_WAIT", 0, 60000, 600));
    read_text("VEXA_ONLINE_TEST_FORM", d.form, sizeof d.form);
    read_text("VEXA_ONLINE_TEST_LOGIN", d.login, sizeof d.login);
    read_text("VEXA_ONLINE_TEST_PASSWORD", d.password, sizeof d.password);
    read_text("VEXA_ONLINE_TEST_NAME", d.display_name, sizeof d.display_name);
    // The automatic player acts for roles 1 to 4 and takes no steps for 0 and 5.
    d.role = read_number("VEXA_ONLINE_TEST_ROLE", 0, 5, 0);
    read_text("VEXA_ONLINE_TEST_PLAYER", d.name, sizeof d.name);
    read_text("VEXA_ONLINE_TEST_PARTNER", d.partner, sizeof d.partner);
    d.first_to = read_number("VEXA_ONLINE_TEST_FIRST_TO", 0, 10, 1);
    d.select_type = read_number("VEXA_ONLINE_TEST_SELECT_TYPE", 0, 255, 0);
    d.team_change = read_number("VEXA_ONLINE_TEST_TEAM_CHANGE", 0, 255, 0);
    d.join_delay_ms = uint32_t(read_number("VEXA_ONLINE_TEST_JOIN_DELAY", 0, 3600000, 25000));
    d.ready_sets = read_number("VEXA_ONLINE_TEST_READY_SETS", 0, 1000, 1);
    d.no_ready = read_number("VEXA_ONLINE_TEST_NO_READY", 0, 1, 0);
    d.delay_test = read_number("VEXA_ONLINE_TEST_DELAY_TEST", 0, 1, 0);
    read_text("VEXA_ONLINE_TEST_CONCEPT", d.concept_folder, sizeof d.concept_folder);
    d.concept_width = read_number("VEXA_ONLINE_TEST_CONCEPT_WIDTH", 64, 4096, 1920);
    d.concept_height = read_number("VEXA_ONLINE_TEST_CONCEPT_HEIGHT", 64, 4096, 1080);
}

// Settings that only tune a run, such as waits, sizes or the number of sets, do not turn the mode
// on by themselves.
int testmode_on(void) {
    const TestModeSwitches& d = testmode_switches;
    return d.screen >= 0 || d.account_variant >= 0 || d.long_names || d.command_file[0] || d.test_log ||
           d.form[0] || d.role != 0 || d.name[0] || d.concept_folder[0];
}

void testmode_reread(void) {
    read_switches();
}

void testmode_switches_read(void) {
    if (!testmode_switches.switches_read) read_switches();
}

const char* testmode_player_name(void) {
    const TestModeSwitches& d = testmode_switches;
    // A name without a role turns the mode on but gives null here.
    return d.role != 0 && d.name[0] ? d.name : nullptr;
}
