// The console sound memory image: the driver's set-up, the port layout, the read-back of port
// values and the image's state part.
#include "runtime/gmem_ref.h"
#include "shell/tests/host_fixtures.h"
#include "sound/snd_image.h"
#include "sound/tests/gsnd_fixture.h"

namespace {

// These tests build a patterned driver image in the game memory, pass it to gsnd_driver_init, and
// check what lands in the sound memory and in the SoundDriverArea record. Port layout and port
// read-back build on that set-up: it marks the port records 255 and stores the table and usage
// addresses that later calls follow. Tests therefore poke sound memory words only after the
// set-up, whose copy would overwrite low ones. The last two tests exercise the image alone,
// without a driver.
class SoundImage : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        memset(snd_sound_memory(), 0, SND_MEMORY_SIZE);
    }
    SoundDriverArea* area() { return reinterpret_cast<SoundDriverArea*>(gmem_sound_area()); }
    // A driver image in the game memory: its version, size and the header words the set-up
    // reads; its other bytes patterned.
    uint8_t* driver(uint32_t version, uint32_t size, uint32_t at = 0x1000000) {
        uint8_t* image = gmem_base() + at;
        // The pattern runs past 64 KB so that a capped copy still has patterned bytes up to its
        // end, and stops at the committed end so that an image placed there is not written beyond
        // it.
        for (uint32_t i = 0; i < 0x11000 && at + i < GMEM_COMMITTED; ++i)
            image[i] = uint8_t(i * 7 + 3);
        // The header words go in after the pattern, which would otherwise overwrite them.
        put(image, 84, size);
        put(image, 128, 0x3000);
        put(image, 132, 0x2000);
        put(image, 196, version);
        put(image, 200, 0x1800);
        return image;
    }
    static void put(uint8_t* place, uint32_t offset, uint32_t word) { memcpy(place + offset, &word, 4); }
};

TEST_F(SoundImage, DriverSetUpRefusesOldDriversAndOtherModes) {
    EXPECT_EQ(gsnd_driver_init(driver(1779, 0x100), 0), -1);
    EXPECT_EQ(area()->driver_version, 1779u) << "kept before the refusal";
    EXPECT_EQ(snd_sound_memory()[0], 0) << "nothing copied";
    EXPECT_EQ(gsnd_driver_init(driver(1780, 0x100), 1), -2);
    // -256 is the success result although it is negative; mode 512 differs from mode 0 in
    // recording 0x800000 bytes of memory instead of 0x200000.
    EXPECT_EQ(gsnd_driver_init(driver(1780, 0x100), 512), -256);
    EXPECT_EQ(area()->memory_size, 0x800000u);
    static uint8_t outside[256];
    EXPECT_EQ(gsnd_driver_init(outside, 0), -1) << "a driver image outside the game memory";
}

TEST_F(SoundImage, DriverSetUpCopiesTheDriverAndLaysOutTheRecord) {
    uint8_t* image = driver(1800, 0x203);
    ASSERT_EQ(gsnd_driver_init(image, 0), -256);
    const uint8_t* memory = snd_sound_memory();
    // Only the first 0x50 bytes can be compared with the image, because the set-up then writes its
    // own values over words from 0x50 on.
    EXPECT_EQ(memcmp(memory, image, 0x50), 0);
    EXPECT_EQ(memory[0x1FF], image[0x1FF]) << "the size rounded down to 0x200";
    // The pattern holds 3 at 0x200, so a 0 here shows that the copy stopped before it.
    EXPECT_EQ(memory[0x200], 0);
    EXPECT_EQ(snd_sound_memory_word(0x50), 0u);
    for (uint32_t offset = 0x60; offset < 0x80; offset += 4)
        EXPECT_EQ(snd_sound_memory_word(offset), 0xFFFFFFFFu);
    SoundDriverArea* a = area();
    EXPECT_EQ(a->console_base, 0xA0800400u);
    EXPECT_EQ(a->port_table, 0xA0801800u);
    EXPECT_EQ(a->driver_132, 0xA0802000u);
    // Header word 128 plus 16, as a console address: 0x3000 + 0x10 + 0xA0800000. The port layout
    // tests put the driver's usage at that same offset, 0x3010.
    EXPECT_EQ(a->driver_128, 0xA0803010u);
    EXPECT_EQ(a->memory_size, 0x200000u);
    EXPECT_EQ(a->driver_version, 1800u);
    EXPECT_EQ(a->zero_44_ref, 0x7E000000u + 0x1406BC + 44);
    for (const SoundPortLayout& layout : a->ports) {
        EXPECT_EQ(layout.state, 255);
        EXPECT_EQ(layout.area, 0xFFFFFFFFu);
        EXPECT_EQ(layout.first_area, 0xFFFFFFFFu);
    }
    for (const auto& channel : a->channels) {
        uint32_t none;
        uint64_t zero;
        memcpy(&none, channel, 4);
        memcpy(&zero, channel + 4, 8);
        EXPECT_EQ(none, 0xFFFFFFFFu);
        EXPECT_EQ(zero, 0u);
    }
}

TEST_F(SoundImage, ADriverCopyStopsAt64KBAndAtTheEndOfTheGameMemory) {
    uint8_t* image = driver(1800, 0x20000);
    ASSERT_EQ(gsnd_driver_init(image, 0), -256);
    EXPECT_EQ(snd_sound_memory()[0xFFFF], image[0xFFFF]);

    // Without this clearing, the first copy's bytes would still lie at 0x1000 and hide where the
    // second one stops.
    memset(snd_sound_memory(), 0, SND_MEMORY_SIZE);
    image = driver(1800, 0x10000, GMEM_COMMITTED - 0x1000);
    ASSERT_EQ(gsnd_driver_init(image, 0), -256);
    EXPECT_EQ(snd_sound_memory()[0xFFF], image[0xFFF]);
    EXPECT_EQ(snd_sound_memory()[0x1000], 0) << "nothing read past the committed block";
}

TEST_F(SoundImage, TheBootsLayoutIsOneStereoPortWithTwoAreas) {
    ASSERT_EQ(gsnd_driver_init(driver(1800, 0x100), 0), -256);
    // Two areas share 0x9000: 0x4800 each, less 64, gives 0x47C0.
    snd_set_sound_memory_word(0x8C, 0x9000);    // the driver's free size: areas of 0x47C0, capped at 0x4000
    snd_set_sound_memory_word(0x3010, 0x10001); // what the driver uses, rounded up to 0x10020
    ASSERT_EQ(gsnd_setup_ports(0, 1, 0), 0);
    // Areas are handed out downwards from the end of memory: 0x200000 - 0x10020 - 0x4040 =
    // 0x1EBFA0, and the second lies 0x4040 lower, at 0x1E7F60.
    uint32_t top = 0x200000 - 0x10020 - (0x4000 + 64);
    SoundDriverArea* a = area();
    EXPECT_EQ(a->port_area_size, 0x4000u);
    EXPECT_EQ(snd_sound_memory_word(0xA0), 0u);
    EXPECT_EQ(snd_sound_memory_word(0xA4), 1u);
    EXPECT_EQ(snd_sound_memory_word(0xA8), 0x4040u);
    const SoundPortLayout& port = a->ports[0];
    EXPECT_EQ(port.state, 0);
    EXPECT_EQ(port.first_area, top + 0xA0800000);
    EXPECT_EQ(port.area, top - 0x4040 + 0xA0800000);
    EXPECT_EQ(port.block, 0xA0800100u);
    EXPECT_EQ(port.block_4, 0xA0800104u);
    EXPECT_EQ(port.block_20, 0xA0800114u);
    // The block in sound memory holds plain offsets, while the record holds the same places with
    // 0xA0800000 added.
    EXPECT_EQ(snd_sound_memory_word(0x100 + 16), top);
    EXPECT_EQ(snd_sound_memory_word(0x100 + 12), top - 0x4040);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(a->ports[i].state, 255) << "record " << i;
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{0xA1}));
}

TEST_F(SoundImage, MonoPortsComeFirstAndEachTakesOneArea) {
    ASSERT_EQ(gsnd_driver_init(driver(1800, 0x100), 0), -256);
    // Two mono ports and one stereo port need four areas, so 0x1100 / 4 - 64 = 0x400 each, below
    // the cap.
    snd_set_sound_memory_word(0x8C, 0x1000 + 64 * 4);
    ASSERT_EQ(gsnd_setup_ports(2, 1, 0), 0);
    uint32_t step = 0x400 + 64, top = 0x200000 - 0 - step; // the driver uses nothing here
    SoundDriverArea* a = area();
    EXPECT_EQ(a->port_area_size, 0x400u);
    EXPECT_EQ(a->ports[0].area, top + 0xA0800000);
    // A mono port has no first area, so the field is 0 rather than the unused mark.
    EXPECT_EQ(a->ports[0].first_area, 0u);
    EXPECT_EQ(a->ports[1].area, top - step + 0xA0800000);
    EXPECT_EQ(snd_sound_memory_word(0x100 + 96 + 12), top - step);
    EXPECT_EQ(a->ports[2].first_area, top - 2 * step + 0xA0800000);
    EXPECT_EQ(a->ports[2].area, top - 3 * step + 0xA0800000);
    EXPECT_EQ(a->ports[2].block, 0xA0800100u + 2 * 96);
    EXPECT_EQ(a->ports[3].state, 255);
}

TEST_F(SoundImage, PortLayoutsThatCannotBeMadeAreRefused) {
    ASSERT_EQ(gsnd_driver_init(driver(1800, 0x100), 0), -256);
    // Seven ports, but nine areas: five mono and two stereo with two each.
    EXPECT_EQ(gsnd_setup_ports(5, 2, 0), -1);
    EXPECT_EQ(gsnd_setup_ports(0, 1, 1), -2);
    // One record not marked 255 is enough to refuse, even one this layout would not fill.
    area()->ports[6].state = 1;
    EXPECT_EQ(gsnd_setup_ports(0, 1, 0), -3);
    EXPECT_TRUE(module_calls.words.empty());
    EXPECT_EQ(area()->ports[0].state, 255) << "nothing laid out";
}

TEST_F(SoundImage, PortValuesAreReadBackThroughTheDriversPortTable) {
    ASSERT_EQ(gsnd_driver_init(driver(1800, 0x100), 0), -256); // the table pointer lies at 0x1800
    snd_set_sound_memory_word(0x1800, 0x2000);
    // Entries are 32 bytes, so port 3's word is at 0x2074. It holds 0x5AB3: the level is the high
    // byte, 0x5A, and the pan is the low seven bits, 0x33, without the 0x80 bit.
    snd_set_sound_memory_word(0x2000 + 3 * 32 + 20, 0x5A00 | 0x80 | 0x33);
    EXPECT_EQ(gsnd_read_port_value(3, SND_PORT_LEVEL), 0x5A);
    EXPECT_EQ(gsnd_read_port_value(3, SND_PORT_PAN), 0x33);
    EXPECT_EQ(gsnd_read_port_value(8, SND_PORT_LEVEL), -128);
    EXPECT_EQ(gsnd_read_port_value(-1, SND_PORT_LEVEL), -128);
    EXPECT_EQ(gsnd_read_port_value(3, 0x11A0), -128);
    // Port 0's word would now be at 0xFFF0 + 20 = 0x10004.
    snd_set_sound_memory_word(0x1800, 0xFFF0);
    EXPECT_EQ(gsnd_read_port_value(0, SND_PORT_LEVEL), 0) << "a word past the image reads as 0";
}

TEST_F(SoundImage, WordsPastTheLastWordAreNeitherReadNorWritten) {
    snd_set_sound_memory_word(0xFFFC, 0x11223344);
    // These four bytes would overlap the word just written and run one byte past the end, so the
    // whole write must be dropped.
    snd_set_sound_memory_word(0xFFFD, 0x55667788);
    snd_set_sound_memory_word(0x100000000ull, 1);
    EXPECT_EQ(snd_sound_memory_word(0xFFFC), 0x11223344u);
    EXPECT_EQ(snd_sound_memory_word(0xFFFD), 0u);
}

TEST_F(SoundImage, TheImageTravelsInStatesAsPages) {
    uint8_t* memory = snd_sound_memory();
    // This fills exactly one page, and the | 1 keeps every byte nonzero; the byte at 0xFFFF makes
    // the last page the second one saved.
    for (int i = 0; i < 4096; ++i)
        memory[0x3000 + i] = uint8_t(i | 1);
    memory[0xFFFF] = 0x42;
    std::vector<uint8_t> saved = save_part(snd_state_driver_memory);
    EXPECT_EQ(saved.size(), 16u + 2 * 4096) << "zero pages are flags only";
    std::vector<uint8_t> before(memory, memory + SND_MEMORY_SIZE);
    // The filler proves that loading clears the pages saved as flags only, instead of skipping
    // them.
    memset(memory, 0x77, SND_MEMORY_SIZE);
    ASSERT_EQ(load_part(snd_state_driver_memory, saved), 1);
    EXPECT_EQ(std::vector<uint8_t>(memory, memory + SND_MEMORY_SIZE), before);
    saved.resize(100);
    EXPECT_EQ(load_part(snd_state_driver_memory, saved), 0) << "a short stream fails";
}

} // namespace
