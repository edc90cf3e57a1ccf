#pragma once
// The game's image of the console's sound memory (SoundMemory, 64 KB beside the game memory)
// and the sound library's set-up record in the game memory (SoundDriverArea). The game's own
// set-up code lays them out at boot and reads port values back from them; the sound module
// never looks at either. The image travels with save states and rollback states
// (snd_state_driver_memory). Main thread only.
#include <stdint.h>
#include <stddef.h>

struct StateStream;

enum : uint32_t {
    SND_MEMORY_SIZE = 0x10000,
    SND_MEMORY_LAST_WORD = 0xFFFC,   // words are read and written at offsets up to here
    SND_MEMORY_CONSOLE = 0xA0800000, // the console's address of the image's first byte
    SND_DRIVER_MIN_VERSION = 1780,   // the oldest driver the library sets up
    SND_DRIVER_AREA_SIZE = 400,      // SoundDriverArea's bytes
    SND_PORT_LAYOUTS = 8,            // port layout records of SoundDriverArea
    SND_CONTROL_BLOCKS = 0xA0800100, // the console address of the first port's control block
    SND_CONTROL_BLOCK_STEP = 96,
    SND_PORT_LEVEL = 0x10A0, // gsnd_read_port_value's code of a port's level
    SND_PORT_PAN = 0x4A0,    // and of its pan
};

// SoundDriverArea, at block offset 0x1406BC (gmem_sound_area). Console addresses are those of
// the sound memory (SND_MEMORY_CONSOLE plus an offset of SoundMemory).
struct SoundPortLayout {
    uint16_t state; // 255 free, 0 laid out, 1 busy
    uint16_t reserved;
    uint32_t area;       // console address of the port's (second) area, -1 when free
    uint32_t first_area; // console address of a stereo port's first area; 0 mono, -1 free
    uint32_t reserved_12;
    uint32_t block_20; // console address of the port's control block + 20
    uint32_t block_4;  // + 4
    uint32_t block;    // + 0
};
static_assert(sizeof(SoundPortLayout) == 28, "SoundPortLayout");

struct SoundDriverArea {
    uint32_t zero_0;
    uint32_t console_base; // 0xA0800400
    uint32_t port_table;   // console address of the driver's port table pointer
    uint32_t driver_132;   // the driver's word at +132, as a console address
    uint32_t driver_128;   // the driver's word at +128, as a console address, + 0x10
    uint32_t memory_size;  // 0x200000 (mode 0) or 0x800000 (mode 512)
    uint32_t zero_24;
    uint32_t port_area_size; // set by gsnd_setup_ports
    uint8_t reserved_32[8];
    uint32_t driver_version; // the driver's word at +196
    uint32_t zero_44;
    uint8_t reserved_48[28];
    uint32_t zero_44_ref; // the GameRef of zero_44
    SoundPortLayout ports[SND_PORT_LAYOUTS];
    uint8_t channels[8][12]; // {u32 -1, u64 0} each
};
static_assert(sizeof(SoundDriverArea) == SND_DRIVER_AREA_SIZE, "SoundDriverArea");
static_assert(offsetof(SoundDriverArea, port_area_size) == 28 &&
                  offsetof(SoundDriverArea, driver_version) == 40 &&
                  offsetof(SoundDriverArea, zero_44_ref) == 76 && offsetof(SoundDriverArea, ports) == 80 &&
                  offsetof(SoundDriverArea, channels) == 304,
              "SoundDriverArea fields");

// The 64 KB image. Read and write it only through the functions below (their offsets are
// checked); tests may look at it directly.
uint8_t* snd_sound_memory(void);

// The image's 32-bit word at offset: 0 past SND_MEMORY_LAST_WORD; a write there is skipped.
uint32_t snd_sound_memory_word(uint64_t offset);
void snd_set_sound_memory_word(uint64_t offset, uint32_t value);

// Sets the driver up from its image (the file "AICADRV.BIN" as the game loaded it into the
// game memory): -256 on success, -1 for a driver older than version 1780 (or one that does not
// fit in the game memory), -2 for a mode other than 0 and 512. The driver's bytes are copied
// into the image up to its size word, 64 KB and the end of the game memory.
int gsnd_driver_init(const uint8_t* driver, int mode);

// Lays out mono and stereo ports in the image and in SoundDriverArea, then queues the set-up
// word 0xA1: 0, or -1 when mono + 2 x stereo exceeds 8, -2 for a non-zero flag, -3 when a port
// layout record is busy.
int gsnd_setup_ports(int mono, int stereo, int flag);

// A port's level (code SND_PORT_LEVEL) or pan (SND_PORT_PAN) as the driver left it in the
// image; -128 for port 8 or more or another code.
int gsnd_read_port_value(int port, int code);

// The sound glue's host part of states: the 64 KB image as 16 pages of the state stream's page
// form.
void snd_state_driver_memory(StateStream* stream);

// Consumes that part as it is read, changing nothing (clears ok when it is cut short): the
// staged load checks a whole state before it takes any of it.
void snd_state_driver_memory_check(StateStream* stream);
