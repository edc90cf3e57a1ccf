// The controls with SDL3: each scenario runs in a copy of this program beside the SDL3.dll
// stand-in (data\ASSETS\SDL3.dll), so that SDL is loaded by name as the game loads it. The
// ControlsChild tests are the scenarios; they only run inside such a child.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>

#include "menus/menu.h"
#include "menus/menu_state.h"
#include "shell/app_connect.h"
#include "base/cfg.h"
#include "shell/input.h"
#include "base/tests/test_files.h"
#include "shell/sdl3.h"
#include "shell/tests/sdl3_standin/sdl3_standin.h"
#include "shell/tests/window_test_support.h"

namespace {

// ---- the parent side ----

TEST(ControlsWithSdl, PlugAndUnplugAndAFifthControllerIgnored) {
    EXPECT_EQ(test_run_with_sdl_standin("ControlsChild.PlugAndUnplug"), 0);
}
TEST(ControlsWithSdl, TheSameKindOnAnotherPortIsStillThePlayers) {
    EXPECT_EQ(test_run_with_sdl_standin("ControlsChild.Assignment"), 0);
}
TEST(ControlsWithSdl, AMappingOnAxesThePadLacksIsMendedOnce) {
    EXPECT_EQ(test_run_with_sdl_standin("ControlsChild.MappingMended"), 0);
}
TEST(ControlsWithSdl, DeadzonesPlainJoysticksAndOppositeDirections) {
    EXPECT_EQ(test_run_with_sdl_standin("ControlsChild.ReadingPads"), 0);
}
TEST(ControlsWithSdl, APressAfterTheMomentCountsForTheNextFrame) {
    EXPECT_EQ(test_run_with_sdl_standin("ControlsChild.LatePress"), 0);
}
TEST(ControlsWithSdl, CaptureWaitsForAFreshButtonAndBindsTheDevice) {
    DesktopTestLock lock; // the capture also reads the raw keyboard
    EXPECT_EQ(test_run_with_sdl_standin("ControlsChild.Capture"), 0);
}
TEST(ControlsWithSdl, TheMenusCaptureBindsToTheSettingsAndTheChatKeyReadsNoPads) {
    // The lock lives to the end of the test body, so it is held until the child has finished.
    DesktopTestLock lock;
    EXPECT_EQ(test_run_with_sdl_standin("ControlsChild.MenuCapture"), 0);
}
TEST(ControlsWithSdl, SdlThatCannotStartLeavesTheKeyboard) {
    EXPECT_EQ(test_run_with_sdl_standin("ControlsChild.CannotStart"), 0);
}

// ---- the child side ----

struct Standin {
#define STANDIN_POINTER(ret, name, params) ret(*name) params;
    STANDIN_CONTROLS(STANDIN_POINTER)
#undef STANDIN_POINTER
};

// The stand-in as the controls load it; fetched before the controls so a test can script it
// first.
Standin& standin() {
    static Standin s;
    static bool loaded;
    if (!loaded) {
        // Windows gives back the module already loaded under a name, so the controls' later load
        // reaches this same copy and sees the devices scripted here. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        HMODULE dll = LoadLibraryA("SDL3.dll");
        EXPECT_NE(dll, nullptr);
// The entry's name is also the export's name, so a pointer stays null when the DLL has no such
// export.
#define STANDIN_FETCH(ret, name, params) s.name = (ret(*) params)(void*)GetProcAddress(dll, #name);
        STANDIN_CONTROLS(STANDIN_FETCH)
#undef STANDIN_FETCH
        loaded = true;
    }
    return s;
}

// Describes a gamepad of one fixed kind: 11 buttons, 6 axes and 1 hat. Tests tell pads apart by
// id, name, the last GUID byte and the path, and change single fields before plugging it in.
StandinDevice pad(uint32_t id, const char* name, uint8_t guid_last, const char* path = "\\\\?\\hid#pad") {
    StandinDevice d = {};
    d.id = id;
    d.gamepad = 1;
    d.type = SDL_GAMEPAD_TYPE_XBOX360;
    snprintf(d.name, sizeof d.name, "%s", name);
    snprintf(d.path, sizeof d.path, "%s", path);
    // Maker and product stand in the GUID with their low bytes first: 0x5e, 0x04 is 0x045e and
    // 0x8e, 0x02 is 0x028e. The log and the settings show these 16 bytes as 32 hex digits.
    const uint8_t guid[16] = {0x03, 0, 0, 0, 0x5e, 0x04, 0, 0, 0x8e, 0x02, 0, 0, 0, 0, 0, guid_last};
    memcpy(d.guid, guid, 16);
    d.vendor = 0x045e;
    d.product = 0x028e;
    d.buttons = 11;
    d.axes = 6;
    d.hats = 1;
    snprintf(d.mapping, sizeof d.mapping, "0300000000000000000000000000000%x,%s,a:b0,b:b1,leftx:a0,lefty:a1,",
             guid_last, name);
    return d;
}

// A scan runs at most once a millisecond.
void scan() {
    // Waits past that limit first, so that two scans in a row both do their work.
    Sleep(2);
    input_scan_controllers();
}

struct ControlsChild : ::testing::Test {
    void SetUp() override {
        if (!test_in_sdl_child()) GTEST_SKIP() << "runs in a child beside the SDL3 stand-in";
        memset(port_settings.keys, 0, sizeof port_settings.keys);
        memset(port_settings.pads, 0, sizeof port_settings.pads);
        memset(port_settings.device, 0, sizeof port_settings.device);
        for (auto& dz : port_settings.deadzones) {
            dz[0] = dz[1] = 10;
            dz[2] = dz[3] = 49;
        }
        port_settings.chat_key = 13;
        standin().standin_reset();
    }
};

TEST_F(ControlsChild, PlugAndUnplug) {
    // The mark is set before SDL is loaded, since the load itself writes the first line checked
    // below.
    size_t mark = test_log_mark();
    ASSERT_EQ(input_load_sdl(), INPUT_SDL_RUNNING);
    // By default SDL gives no joystick events while the program's window is in the background;
    // this hint has to be set for pads to be read then.
    EXPECT_TRUE(standin().standin_hint_set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"));
    // Five pads for four slots. The ids 11 to 15 also serve as the last GUID byte, so Pad 1 ends
    // in 0b and is easy to find in the log.
    for (uint32_t id = 11; id <= 15; id++) {
        char name[16];
        snprintf(name, sizeof name, "Pad %u", id - 10);
        StandinDevice d = pad(id, name, (uint8_t)id);
        standin().standin_plug(&d);
    }
    scan();
    for (int slot = 0; slot < 4; slot++) {
        ControllerState s;
        EXPECT_EQ(input_controller_state(slot, &s), 1);
    }
    EXPECT_EQ(standin().standin_open_calls(15), 0); // no slot for the fifth
    // Id 12 is Pad 2, so the second slot becomes free while the others keep their pads.
    standin().standin_unplug(12);
    scan();
    scan();
    // Exactly one open over the two scans: the waiting pad is taken once and not opened again
    // while it holds its slot.
    EXPECT_EQ(standin().standin_open_calls(15), 1); // it takes the slot freed
    std::string log = test_log_since(mark);
    EXPECT_EQ(test_count(log, "controllers: SDL 3.2.10, 0 layouts from SDL_GameControllerDB (data\\ASSETS\\"
                              "gamecontrollerdb.txt missing)"),
              1)
        << log;
    EXPECT_EQ(test_count(log,
                         "controllers: 1 is Pad 1 (its layout known; maker 045e, product 028e, 11 buttons, 6 "
                         "axes, 1 hats; SDL GUID 030000005e0400008e0200000000000b)"),
              1)
        << log;
    EXPECT_EQ(test_count(log, "controllers: 2 (Pad 2) unplugged"), 1);
    EXPECT_EQ(test_count(log, "controllers: 2 is Pad 5 ("), 1);
    EXPECT_EQ(test_count(log, "controllers: 1's layout: 0300000000000000000000000000000b,Pad 1,a:b0"), 1);

    // A device that cannot be opened: logged once, tried again at each scan.
    StandinDevice busy = pad(30, "Busy", 30);
    busy.fail_open = 1;
    // Frees the third slot, which is where the busy pad is then tried and logged. Its id 30
    // appears as 1e at the end of the GUID.
    standin().standin_unplug(13);
    standin().standin_plug(&busy);
    for (int i = 0; i < 5; i++)
        scan();
    // Every scan tries to open it again, so the pad would work as soon as it is free, while the
    // log line must stay single.
    EXPECT_GE(standin().standin_open_calls(30), 5);
    EXPECT_EQ(test_count(test_log_since(mark),
                         "controllers: 3 is Busy, which could not be opened (the device is busy; "
                         "SDL GUID 030000005e0400008e0200000000001e)"),
              1)
        << test_log_since(mark);
}

TEST_F(ControlsChild, Assignment) {
    ASSERT_EQ(input_load_sdl(), INPUT_SDL_RUNNING);
    StandinDevice first = pad(41, "First", 0x41, "\\\\?\\hid#port1");
    StandinDevice other = pad(42, "Same kind", 0x42, "\\\\?\\hid#port2");
    standin().standin_plug(&first);
    standin().standin_plug(&other);
    scan();
    // Player 1 had the second pad's kind on a port no longer there; player 2 has a binding.
    snprintf(port_settings.device[0], sizeof port_settings.device[0], "%s",
             "030000005e0400008e02000000000042|\\\\?\\hid#gone");
    // The stored device ends in 42 like the second pad's GUID, but its path is gone. The GUID
    // alone therefore decides: player 1 gets pad 42 although pad 41 was plugged in first, and
    // player 2 is given what is left.
    port_settings.pads[0][CFG_LP] = PAD_X;
    port_settings.pads[1][CFG_LP] = PAD_X;
    standin().standin_set_gamepad_button(42, SDL_GAMEPAD_BUTTON_WEST, 1);
    // There is no scan() here or below: reading a player picks up the new button state itself once
    // a moment has passed.
    Sleep(2);
    EXPECT_EQ(input_read_player(0), 0x400u);
    EXPECT_EQ(input_read_player(1), 0u); // player 2 gets the first pad, which holds nothing
    // Pressing the same button on the first pad now shows that player 2 really has it, and that
    // the zero before did not come from having no controller.
    standin().standin_set_gamepad_button(41, SDL_GAMEPAD_BUTTON_WEST, 1);
    Sleep(2);
    EXPECT_EQ(input_read_player(1), 0x400u);
    // Without any pad binding no controller is given.
    port_settings.pads[1][CFG_LP] = 0;
    // Both pads still hold the button, so the zero comes from the missing binding.
    Sleep(2);
    EXPECT_EQ(input_read_player(1), 0u);
}

TEST_F(ControlsChild, MappingMended) {
    size_t mark = test_log_mark();
    ASSERT_EQ(input_load_sdl(), INPUT_SDL_RUNNING);
    StandinDevice d = pad(51, "Two axes", 0x51);
    d.axes = 2;
    // The pad has axes 0 and 1 only, but the layout reads its lever from 3, 4 and 5. The
    // horizontal entries go to axis 0 and the vertical one to axis 1, with the minus sign and the
    // ~ kept: -a5~ becomes -a1~. The right stick's a2 and the hat are not part of the lever and
    // stay as they are.
    snprintf(
        d.mapping, sizeof d.mapping,
        "030000005e0400008e02000000000051,Two axes,a:b0,leftx:a4,lefty:-a5~,dpleft:-a3,+righty:a2,dpup:h0.1,"
        "platform:Windows,");
    standin().standin_plug(&d);
    scan();
    EXPECT_EQ(standin().standin_mapping_adds(), 1);
    char added[600];
    standin().standin_last_added_mapping(added, sizeof added);
    EXPECT_STREQ(added,
                 "030000005e0400008e02000000000051,Two axes,a:b0,leftx:a0,lefty:-a1~,dpleft:-a0,+righty:a2,"
                 "dpup:h0.1,platform:Windows,");
    // Plugged again, the mended layout is kept and nothing is mended twice.
    standin().standin_unplug(51);
    scan();
    // A device plugged in again gets a new id, so the mended layout has to be found by the
    // device's kind. The description still carries the bad layout, and yet the count of added
    // mappings stays at 1.
    d.id = 52;
    standin().standin_plug(&d);
    scan();
    std::string log = test_log_since(mark);
    EXPECT_EQ(
        test_count(log,
                   "controllers: 1's layout reads its lever on axes it does not have (it has 2): mended to "
                   "axes 0 and 1"),
        1)
        << log;
    EXPECT_EQ(standin().standin_mapping_adds(), 1);
}

TEST_F(ControlsChild, ReadingPads) {
    ASSERT_EQ(input_load_sdl(), INPUT_SDL_RUNNING);
    StandinDevice d = pad(61, "Pad", 0x61);
    standin().standin_plug(&d);
    // The d-pad, the left stick and a trigger are bound, but nothing on the right stick, which is
    // to work without a binding.
    port_settings.pads[0][CFG_LEFT] = PAD_LEFT;
    port_settings.pads[0][CFG_RIGHT] = PAD_RIGHT;
    port_settings.pads[0][CFG_UP] = PAD_LS_UP;
    port_settings.pads[0][CFG_HK] = PAD_RT;
    standin().standin_set_gamepad_axis(61, SDL_GAMEPAD_AXIS_RIGHTY, -32768); // up, at the end of its travel
    standin().standin_set_gamepad_axis(61, SDL_GAMEPAD_AXIS_LEFTY, -32768);
    standin().standin_set_gamepad_axis(61, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
    scan();
    ControllerState s;
    ASSERT_EQ(input_controller_state(0, &s), 1);
    // SDL counts a stick's y downwards and the state counts it upwards. The negated -32768 would
    // be 32768, one more than 16 bits hold, so it must end at 32767 and not wrap to full down.
    EXPECT_EQ(s.right_y, 32767);
    EXPECT_EQ(s.right_trigger, 255);
    // Three sources in one word: the right stick's own direction, UP from the bound left stick,
    // and 0x1 from the trigger bound to heavy kick. The trigger's 32767 has become 255.
    EXPECT_EQ(input_read_player(0), (uint32_t)(INPUT_RS_UP | INPUT_UP | 0x1));
    for (int i = 0; i < 4; i++)
        port_settings.deadzones[0][i] = 100;
    // At a deadzone of 100 even full travel counts as nothing, for both sticks and the trigger.
    Sleep(2);
    EXPECT_EQ(input_read_player(0), 0u);
    // Left and right together give neither.
    standin().standin_set_gamepad_button(61, SDL_GAMEPAD_BUTTON_DPAD_LEFT, 1);
    // The deadzones are still at 100, so what is read from here on comes from the d-pad, which has
    // none.
    standin().standin_set_gamepad_button(61, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, 1);
    Sleep(2);
    EXPECT_EQ(input_read_player(0), 0u);
    standin().standin_set_gamepad_button(61, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, 0);
    // Letting go of right brings left back without a new press: the two cancel out only while both
    // are held.
    Sleep(2);
    EXPECT_EQ(input_read_player(0), (uint32_t)INPUT_LEFT);

    // A plain joystick: buttons by number, its hat as the d-pad, axes 0 and 1 as the stick.
    standin().standin_unplug(61);
    StandinDevice j = pad(62, "Stick", 0x62);
    j.gamepad = 0;
    j.buttons = 12;
    j.axes = 2;
    standin().standin_plug(&j);
    standin().standin_set_button(62, 0, 1); // a
    standin().standin_set_button(62, 7, 1); // the right trigger
    standin().standin_set_button(62, 9, 1); // start
    standin().standin_set_hat(62, 0, SDL_HAT_UP | SDL_HAT_LEFT);
    standin().standin_set_axis(62, 1, -32768);
    scan();
    scan();
    ASSERT_EQ(input_controller_state(0, &s), 1);
    // Button 7 shows as a trigger and not among the buttons: pressed it is the full 255, as it has
    // no travel. The hat's two directions arrive as two d-pad bits.
    EXPECT_EQ(s.buttons, PAD_A | PAD_START | PAD_UP | PAD_LEFT);
    EXPECT_EQ(s.right_trigger, 255);
    EXPECT_EQ(s.left_trigger, 0);
    // Axis 1 is turned round and limited in the same way as a gamepad's stick.
    EXPECT_EQ(s.left_y, 32767);
}

TEST_F(ControlsChild, LatePress) {
    ASSERT_EQ(input_load_sdl(), INPUT_SDL_RUNNING);
    // The fake clock runs at 10000000 ticks a second, so a millisecond is 10000 ticks. It moves
    // only when the test moves it, which makes the lateness below exact.
    const int64_t F = 10000000;
    FakeClock::install(F);
    StandinDevice d = pad(71, "Pad", 0x71);
    standin().standin_plug(&d);
    port_settings.pads[0][CFG_LK] = PAD_A;
    input_set_controls_wanted(1);
    input_read_frame(0, 0); // starts the poll thread; nothing held
    const int64_t moment = FakeClock::now + F / 100;
    // The poll thread moves head on while the test reads it, hence the atomic load. Head is the
    // place of the next entry, so the newest one lies just before it; adding INPUT_RING keeps the
    // index from going negative when head is 0.
    auto newest = [] {
        const InputRing& r = input_rings[0];
        int head = __atomic_load_n(&r.head, __ATOMIC_ACQUIRE);
        return r.entries[(head + INPUT_RING - 1) % INPUT_RING].word;
    };
    // Pressed 2 ms after the frame's moment; the poll thread notes it then.
    FakeClock::now = moment + 2 * F / 1000;
    standin().standin_set_gamepad_button(71, SDL_GAMEPAD_BUTTON_SOUTH, 1);
    // The poll thread runs in real time, so the test waits for it, for about 3 seconds at most.
    for (int i = 0; i < 300 && newest() != 0x4; i++)
        Sleep(10);
    ASSERT_EQ(newest(), 0x4u);
    // The loop reads the frame 5 ms after its moment: what was held then.
    size_t mark = test_log_mark();
    FakeClock::now = moment + 5 * F / 1000;
    // The press came at 2 ms and the read at 5 ms, both after the moment. The result is what was
    // held at the moment itself, 0, although the newest entry is already 4.
    EXPECT_EQ(input_read_frame(0, moment), 0u);
    EXPECT_EQ(test_count(test_log_since(mark),
                         "controls: player 1 read 5.0 ms past the frame's moment: given what was "
                         "held then (00000000, now 00000004)"),
              1)
        << test_log_since(mark);
    // The next frame has it.
    const int64_t next = moment + F / 60;
    // The next moment is a sixtieth of a second on, about 16.7 ms, well after the press at 2 ms.
    // Being read 1 ms late changes nothing in the word, but makes this the second late frame.
    FakeClock::now = next + F / 1000;
    EXPECT_EQ(input_read_frame(0, next), 0x4u);

    // Controls no longer wanted: 100 ms later both rings are emptied.
    input_set_controls_wanted(0);
    // Real time for the poll thread to notice that the controls are no longer wanted, before the
    // fake clock jumps just past the 100 ms.
    Sleep(50);
    FakeClock::advance_ms(101);
    for (int i = 0; i < 300 && (input_rings[0].count || input_rings[1].count); i++)
        Sleep(10);
    EXPECT_EQ(input_rings[0].count, 0);
    EXPECT_EQ(input_rings[1].count, 0);
    EXPECT_EQ(input_rings[0].last_poll, 0);
    mark = test_log_mark();
    // The two late frames are the reads at 5 ms and at 1 ms; the line gives the 5.0 of the former.
    input_report_late();
    EXPECT_EQ(test_count(test_log_since(mark),
                         "controls: 2 late frames given what was held at their moment (the "
                         "latest 5.0 ms past it)"),
              1)
        << test_log_since(mark);
}

TEST_F(ControlsChild, Capture) {
    ASSERT_EQ(input_load_sdl(), INPUT_SDL_RUNNING);
    StandinDevice a = pad(81, "Pad A", 0x81, "\\\\?\\hid#a");
    StandinDevice b = pad(82, "Pad B", 0x82, "\\\\?\\hid#b");
    standin().standin_plug(&a);
    standin().standin_plug(&b);
    // The pad held here is the second one, so the later result also shows that the capture listens
    // to every controller and not just to the first.
    standin().standin_set_gamepad_button(82, SDL_GAMEPAD_BUTTON_EAST, 1); // held as the capture starts
    scan();
    int is_pad = -1;
    int32_t code = 0;
    input_capture_start(0, 0);
    // A button that is down when the capture starts is not taken; otherwise the press that opened
    // the capture could bind itself.
    EXPECT_FALSE(input_capture_binding(&is_pad, &code));
    standin().standin_set_gamepad_button(82, SDL_GAMEPAD_BUTTON_EAST, 0);
    // The release has to be seen by a scan of its own. Without it the button would look held all
    // along, and the next press would not count as fresh.
    scan();
    EXPECT_FALSE(input_capture_binding(&is_pad, &code));
    standin().standin_set_gamepad_button(82, SDL_GAMEPAD_BUTTON_EAST, 1);
    scan();
    ASSERT_TRUE(input_capture_binding(&is_pad, &code));
    EXPECT_EQ(is_pad, 1);
    EXPECT_EQ(code, PAD_B);
    // The captured controller becomes player 2's, and no longer player 1's.
    snprintf(port_settings.device[0], sizeof port_settings.device[0], "%s",
             "030000005e0400008e02000000000082|\\\\?\\hid#b");
    size_t mark = test_log_mark();
    // The index counts from 0, so 1 is player 2. The controller used in the last capture is stored
    // as its GUID and path, and the same entry is cleared from player 1, so that one controller
    // does not stand for both.
    input_bind_device(1);
    EXPECT_STREQ(port_settings.device[1], "030000005e0400008e02000000000082|\\\\?\\hid#b");
    EXPECT_STREQ(port_settings.device[0], "");
    EXPECT_EQ(test_count(test_log_since(mark),
                         "controllers: player 2's is Pad B (030000005e0400008e02000000000082|"),
              1)
        << test_log_since(mark);
}

TEST_F(ControlsChild, CannotStart) {
    size_t mark = test_log_mark();
    // The error has to be set before the load, since that is when SDL is started. Afterwards the
    // controls answer as if no controller were there, and the reason SDL gave is in the log.
    standin().standin_set_init_error("no gamepad support here");
    EXPECT_EQ(input_load_sdl(), INPUT_SDL_NOT_AVAILABLE);
    ControllerState s;
    EXPECT_EQ(input_controller_state(0, &s), 0);
    EXPECT_EQ(input_read_player(0), 0u);
    EXPECT_EQ(test_count(test_log_since(mark), "controllers: SDL could not start (no gamepad support here)"),
              1)
        << test_log_since(mark);
}

// The INPUT page's capture over the real controls: a pad button and a key land in vexa.ini,
// the pad press records the player's device; the chat key's capture reads no pads and Esc
// ends it.
TEST_F(ControlsChild, MenuCapture) {
    test_files::TempFolder folder("capture");
    // The settings file belongs beside the program's path given here, so the captures write into
    // the temporary folder.
    cfg_load_for((folder / "VEXA+.exe").c_str());
    // Cleared after the load, which may fill in bindings, so that a binding found later came from
    // the capture.
    memset(port_settings.pads, 0, sizeof port_settings.pads);
    test_use_key_table(false);
    app_connect_pages();
    ASSERT_EQ(input_load_sdl(), INPUT_SDL_RUNNING);
    StandinDevice b = pad(82, "Pad B", 0x82, "\\\\?\\hid#b");
    standin().standin_plug(&b);
    scan();
    // One frame of the menu: the pads are scanned first, so that the update sees a press made just
    // before.
    auto frame = [] {
        scan();
        return menu_update();
    };
    // The key is down for one frame and up for the next, so the menu sees one press, and Enter is
    // no longer held when the capture looks for a key.
    auto press_enter = [&] {
        test_keys[VK_RETURN] = true;
        frame();
        test_keys[VK_RETURN] = false;
        frame();
    };
    menu_open_at(MENU_PAGE_INPUT, 0, 4); // the fifth row: Light Punch
    // The list is built here so that the row can be checked before any key is pressed; a changed
    // page would otherwise send the capture to another setting.
    menu_build_items();
    ASSERT_EQ(menu_state.items[4].kind, MENU_ITEM_BINDING);
    ASSERT_EQ(menu_state.items[4].index, CFG_LP);
    menu_state.input_player = 1;
    frame();
    press_enter();
    ASSERT_EQ(menu_state.capturing, 1);
    standin().standin_set_gamepad_button(82, SDL_GAMEPAD_BUTTON_WEST, 1);
    frame();
    EXPECT_EQ(menu_state.capturing, 0);
    EXPECT_EQ(port_settings.pads[1][CFG_LP], PAD_X);
    EXPECT_STRNE(port_settings.device[1], "") << "the pad's controller is player 2's now";
    // The file is read straight after the capture, so the new binding has to be saved at once and
    // not when the menu closes.
    const std::string settings = test_files::read(folder / "vexa.ini");
    EXPECT_NE(settings.find("pad:x"), std::string::npos) << settings;
    // The button is let go before the next capture begins, so the key is the only new press there.
    standin().standin_set_gamepad_button(82, SDL_GAMEPAD_BUTTON_WEST, 0);
    frame();

    // A key.
    press_enter();
    ASSERT_EQ(menu_state.capturing, 1);
    test_keys['K'] = true;
    frame();
    test_keys['K'] = false;
    EXPECT_EQ(menu_state.capturing, 0);
    EXPECT_EQ(port_settings.keys[1][CFG_LP], 'K');
    EXPECT_NE(test_files::read(folder / "vexa.ini").find("key:K"), std::string::npos);

    // The chat key: a pad press is not taken, Esc ends the capture and changes nothing.
    frame();
    // The chat row is looked for by its kind, since its place in the list may change.
    menu_build_items();
    for (int i = 0; i < menu_state.item_count; i++)
        if (menu_state.items[i].kind == MENU_ITEM_ONLINE_CHAT) menu_state.selection = i;
    const int32_t chat = port_settings.chat_key;
    press_enter();
    ASSERT_EQ(menu_state.capturing, 1);
    standin().standin_set_gamepad_button(82, SDL_GAMEPAD_BUTTON_SOUTH, 1);
    frame();
    // Two frames with the button down give a pad press every chance to be taken; the capture must
    // still be waiting after them.
    frame();
    EXPECT_EQ(menu_state.capturing, 1) << "no pad is read for the chat key";
    test_keys[VK_ESCAPE] = true;
    frame();
    test_keys[VK_ESCAPE] = false;
    EXPECT_EQ(menu_state.capturing, 0);
    EXPECT_EQ(port_settings.chat_key, chat);
    EXPECT_EQ(menu_state.open, 1) << "Esc ended the capture only";
    // The menu's state is global, so the open menu is put away at the end.
    menu_state = MenuState{};
}

} // namespace
