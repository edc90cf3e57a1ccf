// The console sound memory image and the sound library's set-up record: the driver's set-up,
// the port layout and the read-back of port values.
#include "sound/snd_image.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/state.h"
#include "base/log.h"
#include "sound/snd_glue.h"
#include <string.h>

namespace {

// Keeps a byte image of the console's sound memory, together with a set-up record that lives in
// the game memory. gsnd_driver_init has to come first: it copies the driver into the image and
// fills the record. gsnd_setup_ports then takes its sizes from both and lays the port areas out
// downwards from the top of the sound memory. gsnd_read_port_value follows the record's port table
// address back into the image.
alignas(16) uint8_t g_sound_memory[SND_MEMORY_SIZE];

constexpr uint32_t SETUP_MODE = 0x50, ALL_ONES = 0x60, ALL_ONES_END = 0x80, FREE_SIZE = 0x8C;
constexpr uint32_t MONO_PORTS = 0xA0, STEREO_PORTS = 0xA4, PORT_AREA_SIZE = 0xA8;
constexpr uint32_t DRIVER_SIZE = 84, DRIVER_128 = 128, DRIVER_132 = 132, DRIVER_VERSION = 196,
                   DRIVER_PORT_TABLE = 200, DRIVER_HEADER = 204;
constexpr uint32_t SETUP_WORD = 0xA1;
constexpr uint32_t MAX_PORT_AREA = 0x4000, PORT_AREA_EXTRA = 64, MAX_LAID_OUT = 8;
// A port that gsnd_setup_ports has laid out has state 0, which is neither of these.
constexpr uint16_t LAYOUT_FREE = 255, LAYOUT_BUSY = 1;

SoundDriverArea* driver_area(void) {
    return reinterpret_cast<SoundDriverArea*>(gmem_sound_area());
}

uint32_t driver_word(const uint8_t* driver, uint32_t offset) {
    uint32_t word;
    memcpy(&word, driver + offset, 4);
    return word;
}

// The image offset of a console address of the sound memory (any other address lands past
// the image, where reads give 0).
uint64_t image_offset(uint32_t console_address) {
    // The subtraction stays in 32 bits, so an address one below the base becomes 0xFFFFFFFF and
    // not a small offset.
    return uint32_t(console_address - SND_MEMORY_CONSOLE);
}

void free_layout(SoundPortLayout& layout) {
    layout.state = LAYOUT_FREE;
    layout.area = 0xFFFFFFFF;
    layout.first_area = 0xFFFFFFFF;
}

} // namespace

uint8_t* snd_sound_memory(void) {
    return g_sound_memory;
}

uint32_t snd_sound_memory_word(uint64_t offset) {
    // The offset is 64 bits wide so that sums made by callers cannot wrap back into the image.
    if (offset > SND_MEMORY_LAST_WORD) return 0;
    uint32_t word;
    memcpy(&word, g_sound_memory + offset, 4);
    return word;
}

void snd_set_sound_memory_word(uint64_t offset, uint32_t value) {
    if (offset > SND_MEMORY_LAST_WORD) return;
    memcpy(g_sound_memory + offset, &value, 4);
}

int gsnd_driver_init(const uint8_t* driver, int mode) {
    SoundDriverArea* area = driver_area();
    const uint8_t* base = gmem_base();
    uintptr_t at = uintptr_t(driver), start = uintptr_t(base);
    // Leaves room for the whole 204-byte header, so every driver word read below lies inside the
    // game memory.
    if (!driver || at < start || at - start > GMEM_COMMITTED - DRIVER_HEADER) {
        log_line("sound: the sound driver's image lies outside the game memory");
        return -1;
    }
    uint64_t available = GMEM_COMMITTED - (at - start);
    area->driver_version = driver_word(driver, DRIVER_VERSION);
    // The version is already stored by now, so a refused driver still leaves its version in the
    // record.
    if (area->driver_version < SND_DRIVER_MIN_VERSION) return -1;
    if (mode != 0 && mode != 512) return -2;
    area->memory_size = mode == 512 ? 0x800000 : 0x200000;
    // Copies whole words only, and no more than the image holds or the game memory still has after
    // the driver's start.
    uint64_t size = driver_word(driver, DRIVER_SIZE) & ~3u;
    if (size > SND_MEMORY_SIZE) size = SND_MEMORY_SIZE;
    if (size > available) size = available;
    memcpy(g_sound_memory, driver, size);
    // These words are set after the copy, which would otherwise overwrite them with the driver's
    // own bytes.
    snd_set_sound_memory_word(SETUP_MODE, uint32_t(mode));
    for (uint32_t offset = ALL_ONES; offset < ALL_ONES_END; offset += 4)
        snd_set_sound_memory_word(offset, 0xFFFFFFFF);
    for (auto& channel : area->channels) {
        const uint32_t none = 0xFFFFFFFF;
        const uint64_t zero = 0;
        memcpy(channel, &none, 4);
        memcpy(channel + 4, &zero, 8);
    }
    for (SoundPortLayout& layout : area->ports)
        free_layout(layout);
    area->zero_0 = 0;
    area->console_base = 0xA0800400;
    // The driver holds offsets. Adding the console base turns them into console addresses, which
    // image_offset undoes later.
    area->port_table = driver_word(driver, DRIVER_PORT_TABLE) + SND_MEMORY_CONSOLE;
    area->driver_132 = driver_word(driver, DRIVER_132) + SND_MEMORY_CONSOLE;
    area->driver_128 = driver_word(driver, DRIVER_128) + SND_MEMORY_CONSOLE + 0x10;
    area->zero_24 = 0;
    area->zero_44 = 0;
    area->zero_44_ref = gmem_ref_of_plain(&area->zero_44);
    return -256;
}

int gsnd_setup_ports(int mono, int stereo, int flag) {
    SoundDriverArea* area = driver_area();
    // A stereo port takes two areas, so 2 mono and 3 stereo ports use all 8.
    int n = mono + 2 * stereo;
    if (n > int(MAX_LAID_OUT)) return -1;
    if (flag) return -2;
    // The refusals all come before the first write, so a refused call changes nothing.
    for (const SoundPortLayout& layout : area->ports)
        if (layout.state == LAYOUT_BUSY) return -3;
    snd_set_sound_memory_word(MONO_PORTS, uint32_t(mono));
    snd_set_sound_memory_word(STEREO_PORTS, uint32_t(stereo));
    uint32_t size = 0, top = 0;
    if (n > 0) {
        uint32_t free = snd_sound_memory_word(FREE_SIZE);
        // Each area gives up 64 bytes, and its size is rounded down to a multiple of 32. With
        // 65536 free, 8 areas get 8128 bytes each, while 2 would get 32704 and are cut to 16384.
        size = ((free - PORT_AREA_EXTRA * uint32_t(n)) / uint32_t(n)) & ~31u;
        if (size > MAX_PORT_AREA) size = MAX_PORT_AREA;
        area->port_area_size = size;
        uint32_t used = (snd_sound_memory_word(image_offset(area->driver_128)) + 31) & ~31u;
        // This is the start of the highest area. The loop below moves down from it by one step for
        // each area.
        top = area->memory_size - used - (size + PORT_AREA_EXTRA);
    }
    snd_set_sound_memory_word(PORT_AREA_SIZE, n > 0 ? size + PORT_AREA_EXTRA : 0);
    uint32_t step = size + PORT_AREA_EXTRA;
    int next = 0;
    for (int port = 0; port < mono + stereo && next < int(SND_PORT_LAYOUTS); ++port, ++next) {
        SoundPortLayout& layout = area->ports[next];
        uint32_t block = SND_CONTROL_BLOCKS + SND_CONTROL_BLOCK_STEP * uint32_t(next);
        uint64_t block_offset = image_offset(block);
        layout.state = 0;
        if (port < mono) {
            layout.area = top + SND_MEMORY_CONSOLE;
            layout.first_area = 0;
            snd_set_sound_memory_word(block_offset + 12, top);
            snd_set_sound_memory_word(block_offset + 16, 0);
            top -= step;
        } else {
            // With top 0x1F0000 and step 0x4040, the areas start at 0x1F0000 and 0x1EBFC0, and the
            // next port begins at 0x1E7F80. The control block receives these offsets, the layout
            // record the console addresses.
            uint32_t first = top, second = top - step;
            layout.first_area = first + SND_MEMORY_CONSOLE;
            layout.area = second + SND_MEMORY_CONSOLE;
            snd_set_sound_memory_word(block_offset + 16, first);
            snd_set_sound_memory_word(block_offset + 12, second);
            top = second - step;
        }
        layout.block_20 = block + 20;
        layout.block_4 = block + 4;
        layout.block = block;
    }
    // Entries beyond the requested ports are marked free, so none keeps an earlier layout.
    for (; next < int(SND_PORT_LAYOUTS); ++next)
        free_layout(area->ports[next]);
    return snd_queue_message(SETUP_WORD);
}

// Values lie between 0 and 127, so -128 can only mean a bad port or code.
int gsnd_read_port_value(int port, int code) {
    if (port < 0 || port >= int(SND_PORT_LAYOUTS)) return -128;
    if (code != int(SND_PORT_LEVEL) && code != int(SND_PORT_PAN)) return -128;
    uint64_t table = snd_sound_memory_word(image_offset(driver_area()->port_table));
    // Each port has 32 bytes in the table, so port 3 is read at table + 116. A word of 0x4A20
    // means level 0x4A and pan 0x20.
    uint32_t word = snd_sound_memory_word(table + uint64_t(port) * 32 + 20);
    return code == int(SND_PORT_PAN) ? int(word & 0x7F) : int((word >> 8) & 0x7F);
}

void snd_state_driver_memory(StateStream* stream) {
    state_stream_pages(stream, g_sound_memory, SND_MEMORY_SIZE);
}

void snd_state_driver_memory_check(StateStream* stream) {
    // Has to skip the same size that snd_state_driver_memory reads, or whatever follows in the
    // stream would be checked from the wrong place.
    state_stream_skip_pages(stream, SND_MEMORY_SIZE);
}
