// What the port's menus need of the controls: binding changes, capturing the next input for
// the bindings page, names, menu button masks, prompts and a menu-time read of a player.
// Main thread; the controller slots under the controller lock.
#include "shell/input.h"
#include "shell/input_internal.h"

#include <stdio.h>
#include <string.h>

#include "base/cfg.h"
#include "base/log.h"

// The rows of the pad name table, in its order.
static const int32_t PAD_ROWS[INPUT_PAD_CODES] = {
    PAD_A,  PAD_B,    PAD_X,    PAD_Y,     PAD_LB, PAD_RB, PAD_START, PAD_BACK,    PAD_LS,      PAD_RS,
    PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_LT, PAD_RT, PAD_LS_UP, PAD_LS_DOWN, PAD_LS_LEFT, PAD_LS_RIGHT};

// The named keys of the settings, in their table's order.
static const int32_t NAMED_KEYS[] = {
    38,  40,  37,  39,  13,  27,  32,  9,   8,   16,  17,  18,  160, 161, 162, 163, 45,  46,  36,
    35,  33,  34,  188, 190, 191, 186, 222, 189, 187, 219, 221, 220, 96,  97,  98,  99,  100, 101,
    102, 103, 104, 105, 269, 110, 107, 109, 106, 111, 113, 114, 115, 116, 117, 118, 119, 120, 121};
// Beyond the digits and letters, input_capture_binding tries only the keys in this list, so a key
// missing here can't be captured for a binding.
static_assert(sizeof NAMED_KEYS / sizeof NAMED_KEYS[0] == 57, "the settings name 57 keys");

// A row outside 0-19 gives 0, the same value the binding functions take as "no binding", so a
// caller need not check the row first.
int32_t input_pad_code_of_row(int row) {
    return row >= 0 && row < INPUT_PAD_CODES ? PAD_ROWS[row] : 0;
}

// ---- binding changes ----

void input_bind_key(int player, int action, int32_t vk) {
    if (player < 0 || player >= CFG_PLAYERS || action < 0 || action >= CFG_ACTIONS) return;
    // A key serves one action across both players. If player 1 has 32 on some action and player 0
    // binds 32, player 1's entry becomes 0. The sweep has to come before the final write, or it
    // would wipe the new binding too. A vk of 0 just unbinds this action and needs no sweep.
    if (vk)
        for (auto& keys : port_settings.keys)
            for (int32_t& key : keys)
                if (key == vk) cfg_write_int(&key, 0);
    cfg_write_int(&port_settings.keys[player][action], vk);
}

void input_bind_pad(int player, int action, int32_t code) {
    if (player < 0 || player >= CFG_PLAYERS || action < 0 || action >= CFG_ACTIONS) return;
    // Unlike keys, a pad code is cleared only from this player's own actions, since both players
    // may use the same button on their own controllers.
    if (code)
        for (int32_t& pad : port_settings.pads[player])
            if (pad == code) cfg_write_int(&pad, 0);
    cfg_write_int(&port_settings.pads[player][action], code);
}

// Takes the key away from any action of either player. The opposite clash is kept out during an
// action capture, where capturable refuses the current chat key.
void input_set_chat_key(int32_t vk) {
    cfg_write_int(&port_settings.chat_key, vk);
    if (!vk) return;
    for (auto& keys : port_settings.keys)
        for (int32_t& key : keys)
            if (key == vk) cfg_write_int(&key, 0);
}

void input_reset_chat_key(void) {
    // 13 is Enter. Going through input_set_chat_key also unbinds any action that holds Enter.
    input_set_chat_key(13);
}

int32_t input_chat_key(void) {
    return cfg_read_int(&port_settings.chat_key);
}

// ---- capture ----

static uint8_t capture_keys[INPUT_KEYS];   // held when the capture began or since
// Bit i stands for PAD_ROWS[i]. Bits only drop out during a capture, as inputs are released.
static uint32_t capture_pads[INPUT_SLOTS]; // pad rows held when the capture began
// input_bind_device reads this after a pad capture, so it must be called before a further pass
// that finds nothing puts it back to -1.
static int32_t capture_slot = -1;          // the slot of the last pad capture
static int32_t capture_player;
static int32_t capture_chat_key;

uint32_t input_pad_codes_held(const ControllerState* state, int player) {
    uint32_t rows = 0;
    // PAD_X is row 2, so holding it alone gives 1 << 2 = 4. The 20 rows fit in the 32-bit word.
    for (int row = 0; row < INPUT_PAD_CODES; row++)
        if (input_pad_held(state, PAD_ROWS[row], player)) rows |= 1u << row;
    return rows;
}

void input_capture_start(int player, int chat_key) {
    capture_player = player == 1 ? 1 : 0;
    capture_chat_key = chat_key ? 1 : 0;
    capture_slot = -1;
    // Without this snapshot, the key or button that opened the capture, still held, would be taken
    // as the new binding at once.
    for (int vk = 1; vk < INPUT_KEYS; vk++)
        capture_keys[vk] = input_key_held(vk) ? 1 : 0;
    for (int slot = 0; slot < INPUT_SLOTS; slot++) {
        ControllerState state;
        capture_pads[slot] =
            input_controller_state(slot, &state) ? input_pad_codes_held(&state, capture_player) : 0;
    }
}

// The key may be captured: action keys never take the chat key; the chat key is never Esc or
// Backspace (they leave and edit the chat line).
static bool capturable(int32_t vk) {
    if (capture_chat_key) return vk != VK_BACK && vk != VK_ESCAPE;
    return vk != input_chat_key();
}

static int capture_key(int32_t vk, int* is_pad, int32_t* code) {
    // Seeing the key up clears its mark, so the next press counts as new.
    if (!input_key_held(vk)) {
        capture_keys[vk] = 0;
        return 0;
    }
    // A captured key isn't marked here, so another pass while it is held would report it again.
    // input_capture_start marks it before the next capture.
    if (capture_keys[vk] || !capturable(vk)) return 0;
    *is_pad = 0;
    *code = vk;
    return 1;
}

int input_capture_binding(int* is_pad, int32_t* code) {
    // The chat key is a keyboard key, so controllers are left out of its capture.
    if (!capture_chat_key) {
        for (int slot = 0; slot < INPUT_SLOTS; slot++) {
            ControllerState state;
            if (!input_controller_state(slot, &state)) {
                capture_pads[slot] = 0;
                continue;
            }
            const uint32_t now = input_pad_codes_held(&state, capture_player);
            // With rows 0 and 2 held at the start (binary 101) and rows 1 and 2 held now (110),
            // the mask shrinks to 100 and fresh is 010, which is row 1, PAD_B. Row 0 has left the
            // mask, so pressing it again will count. When several rows are fresh, the lowest wins.
            capture_pads[slot] &= now;
            const uint32_t fresh = now & ~capture_pads[slot];
            if (!fresh) continue;
            *is_pad = 1;
            *code = PAD_ROWS[__builtin_ctz(fresh)];
            capture_slot = slot;
            return 1;
        }
    }
    for (int32_t vk = '0'; vk <= '9'; vk++)
        if (capture_key(vk, is_pad, code)) return 1;
    for (int32_t vk = 'A'; vk <= 'Z'; vk++)
        if (capture_key(vk, is_pad, code)) return 1;
    // Shift and Control without a side are skipped because they read as held along with their left
    // and right keys (160-163). They come earlier in the list and would win over the sided key.
    // Alt (18) stays and stands for either side.
    for (int32_t vk : NAMED_KEYS)
        if (vk != VK_SHIFT && vk != VK_CONTROL && capture_key(vk, is_pad, code)) return 1;
    capture_slot = -1;
    return 0;
}

void input_bind_device(int player) {
    const int slot = capture_slot;
    // The slot is -1 when no pad input has been captured since the start, so calling this after
    // such a key capture changes nothing.
    if (slot < 0 || slot >= INPUT_SLOTS || (player != 0 && player != 1)) return;
    if (!input_lock_controllers()) return;
    const ControllerSlot& s = input_slots[slot];
    // The controller may have been unplugged since the capture, leaving the slot empty. The
    // player's setting is then kept.
    if (s.id && s.device[0]) {
        snprintf(port_settings.device[player], sizeof port_settings.device[player], "%s", s.device);
        char* other = port_settings.device[1 - player];
        // A device belongs to one player: taking it empties the other player's setting.
        if (!strcmp(other, s.device)) other[0] = 0;
        log_line("controllers: player %d's is %s (%s)", player + 1, s.name, s.device);
    }
    input_unlock_controllers();
}

// ---- menu masks ----

struct MenuKey {
    uint32_t bit;
    int32_t vk;
};
// Bits may be shared or doubled: both Enter keys give 0x10, and F alone sets the two bits of
// 0x180. input_menu_bits_of_pad uses the same layout, so the two masks can be OR-ed.
static const MenuKey MENU_KEYS[] = {
    {0x1, VK_UP},    {0x2, VK_DOWN},    {0x4, VK_LEFT}, {0x8, VK_RIGHT},   {0x10, VK_RETURN}, {0x10, 269},
    {0x20, VK_BACK}, {0x40, VK_ESCAPE}, {0x180, 'F'},   {0x200, VK_SPACE}, {0x400, 'R'},      {0x800, 'E'},
    {0x1000, 'D'},   {0x2000, 'Q'},     {0x4000, 'A'},  {0x8000, '1'},     {0x10000, '3'}};

uint32_t input_menu_keys_held(void) {
    uint32_t bits = 0;
    for (const MenuKey& k : MENU_KEYS)
        if (input_key_held(k.vk)) bits |= k.bit;
    return bits;
}

// Sticks count as directions beyond a fixed 20000 of 32767, about 61% of their travel, and
// triggers above 128 of 255. The players' deadzone settings play no part here.
uint32_t input_menu_bits_of_pad(const ControllerState* s) {
    const uint16_t b = s->buttons;
    uint32_t bits = 0;
    if ((b & PAD_UP) || s->left_y > 20000) bits |= 0x1;
    if ((b & PAD_DOWN) || s->left_y < -20000) bits |= 0x2;
    if ((b & PAD_LEFT) || s->left_x < -20000) bits |= 0x4;
    if ((b & PAD_RIGHT) || s->left_x > 20000) bits |= 0x8;
    if (b & PAD_A) bits |= 0x10;
    if (b & PAD_B) bits |= 0x20;
    if (b & PAD_BACK) bits |= 0x40;
    if (b & PAD_Y) bits |= 0x180;
    if (b & PAD_START) bits |= 0x200;
    if (b & PAD_X) bits |= 0x400;
    if (b & PAD_RB) bits |= 0x800;
    if (s->left_trigger > 128) bits |= 0x1000;
    if (b & PAD_LB) bits |= 0x2000;
    if (s->right_trigger > 128) bits |= 0x4000;
    if (b & PAD_LS) bits |= 0x8000;
    if (b & PAD_RS) bits |= 0x10000;
    return bits;
}

uint32_t input_menu_pad_buttons_held(void) {
    if (input_load_sdl() != INPUT_SDL_RUNNING) return 0;
    input_scan_controllers();
    uint32_t bits = 0;
    input_lock_controllers();
    for (int slot = 0; slot < INPUT_SLOTS; slot++) {
        const ControllerSlot& s = input_slots[slot];
        if (!s.id) continue;
        const uint32_t mine = input_menu_bits_of_pad(&s.state);
        bits |= mine;
        const ControllerState& st = s.state;
        // The loop runs on after a hit, so with two controllers pressed at once the higher slot
        // becomes the one used last. The store is atomic because input_prompt_style loads it
        // before taking the lock.
        if (mine && (st.buttons || st.left_trigger > 128 || st.right_trigger > 128 || st.left_x > 20000 ||
                     st.left_x < -20000 || st.left_y > 20000 || st.left_y < -20000))
            __atomic_store_n(&input_last_slot, slot, __ATOMIC_RELAXED);
    }
    input_unlock_controllers();
    return bits;
}

// ---- the game's own screens ----

uint32_t input_read_menu(int player, int keyboard_on, int enter_as_start) {
    if (player != 0 && player != 1) return 0;
    // The keyboard drives player 0 only; player 1 gets menu input from a controller alone.
    const uint32_t keys = keyboard_on && player == 0 ? input_menu_keys_held() : 0;
    ControllerState pad;
    const bool has_pad = input_player_controller(player, &pad) != 0;
    const uint32_t bits = keys | (has_pad ? input_menu_bits_of_pad(&pad) : 0);
    uint32_t word = 0;
    if (bits & 0x1) word |= INPUT_UP;
    if (bits & 0x2) word |= INPUT_DOWN;
    if (bits & 0x4) word |= INPUT_LEFT;
    if (bits & 0x8) word |= INPUT_RIGHT;
    if (bits & 0x10) word |= 0x4;
    if (bits & 0x20) word |= 0x2;
    if (bits & 0x200) word |= INPUT_START;
    // Tests keys, not bits, because a controller's A shares 0x10 and must not become Start. Enter
    // then gives both 0x4 and INPUT_START, 0xC together.
    if (enter_as_start && (keys & 0x10)) word |= INPUT_START; // the keyboard's Enter
    // Here too only the keyboard counts: a controller's Back also sets 0x40, but a controller
    // pauses through its own CFG_PAUSE binding below, where 0 means unbound.
    if (keys & 0x40) word |= INPUT_PAUSE;
    const int32_t pause = cfg_read_int(&port_settings.pads[player][CFG_PAUSE]);
    if (has_pad && pause && input_pad_held(&pad, pause, player)) word |= INPUT_PAUSE;
    // Keyboard and controller are merged by now, so Up on one and Down on the other cancel as
    // well.
    return input_cancel_opposites(word);
}

// ---- prompts ----

int input_prompt_style(void) {
    const int32_t chosen = cfg_read_int(&port_settings.button_prompts);
    // Settings 1-3 force styles 0-2, so 2 gives 1, PlayStation. Any other value follows the
    // controller used last, and falls back to 0 when its slot is empty or SDL isn't running.
    if (chosen >= 1 && chosen <= 3) return chosen - 1;
    const int slot = __atomic_load_n(&input_last_slot, __ATOMIC_RELAXED);
    int style = 0;
    if (slot >= 0 && slot < INPUT_SLOTS && input_lock_controllers()) {
        if (input_slots[slot].id) style = input_slots[slot].prompt_style;
        input_unlock_controllers();
    }
    return style;
}

int input_last_press_was_pad(void) {
    return __atomic_load_n(&input_last_press_pad, __ATOMIC_RELAXED);
}
void input_set_last_press_was_pad(int flag) {
    __atomic_store_n(&input_last_press_pad, flag ? 1 : 0, __ATOMIC_RELAXED);
}
