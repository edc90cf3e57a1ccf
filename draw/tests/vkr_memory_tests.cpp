// The renderer's bookkeeping without a card: picture-memory blocks and their free ranges, the
// turns' buffers, refused and unfinished work, and the function table's checks. The
// backend's Vulkan calls go to fakes here.
#include "draw/vkr_internal.h"
#include "draw/vkr_stats.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

// Runs the backend's functions with no device behind them and checks what they return, what they
// leave in the globals vkr and vkr_fn, what the fakes recorded and which lines were logged. The
// fixture clears those globals and fills the function table before each of its tests. A test then
// sets the result a fake should give, calls the backend and compares. The fakes reach the running
// test's Fakes through one global pointer, so none may be called before SetUp, and two such tests
// cannot share a process at once. The last test uses no fixture, since it checks plain
// calculations.
static bool operator==(const VkrRange& a, const VkrRange& b) {
    return a.offset == b.offset && a.size == b.size;
}

namespace {

// Holds both what the fakes record and what they answer. It is a member of the fixture, so each
// test begins with empty lists and zero counts, and with results of VK_SUCCESS; a test sets just
// the failure it is about.
struct Fakes {
    std::vector<VkDeviceSize> allocations; // sizes asked of AllocateMemory
    std::vector<uint64_t> destroyed_buffers;
    // Starts above zero and rises by one, so no handle given out equals VK_NULL_HANDLE and no two
    // are alike.
    uint64_t next_handle = 0x1000;
    VkResult submit = VK_SUCCESS;
    VkResult wait = VK_SUCCESS;
    uint64_t last_timeout = 0;
    int waits = 0;
    const char* missing = nullptr; // the device (or instance) function the fake lookup lacks
    int lookups_elsewhere = 0;     // instance lookups not asked of the backend's instance
    // 64 bytes are exactly a 4 x 4 picture of 32-bit pixels. map_memory gives these same bytes for
    // any memory and offset, so a test must not let the backend touch more than 64 of them.
    std::vector<uint8_t> mapped = std::vector<uint8_t>(64);
};
// Vulkan's function signatures have no room for a test's own pointer, so the fakes find their
// record here.
Fakes* fakes;

template <typename T> T handle() {
    return reinterpret_cast<T>(fakes->next_handle++);
}

// Keeps the size asked for, so a test can tell a new allocation from a block that was reused.
VKAPI_ATTR VkResult VKAPI_CALL allocate_memory(VkDevice, const VkMemoryAllocateInfo* info,
                                               const VkAllocationCallbacks*, VkDeviceMemory* memory) {
    fakes->allocations.push_back(info->allocationSize);
    *memory = handle<VkDeviceMemory>();
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL free_memory(VkDevice, VkDeviceMemory, const VkAllocationCallbacks*) {}
VKAPI_ATTR VkResult VKAPI_CALL create_buffer(VkDevice, const VkBufferCreateInfo*,
                                             const VkAllocationCallbacks*, VkBuffer* buffer) {
    *buffer = handle<VkBuffer>();
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL destroy_buffer(VkDevice, VkBuffer buffer, const VkAllocationCallbacks*) {
    fakes->destroyed_buffers.push_back(reinterpret_cast<uint64_t>(buffer));
}
// The answer is the same for any buffer and ignores the size it was created with: 64 bytes,
// alignment 16, and type mask 1, which allows memory type 0 alone, the one type SetUp declares.
VKAPI_ATTR void VKAPI_CALL buffer_requirements(VkDevice, VkBuffer, VkMemoryRequirements* needs) {
    *needs = VkMemoryRequirements{64, 16, 1};
}
VKAPI_ATTR VkResult VKAPI_CALL bind_buffer(VkDevice, VkBuffer, VkDeviceMemory, VkDeviceSize) {
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL map_memory(VkDevice, VkDeviceMemory, VkDeviceSize, VkDeviceSize,
                                          VkMemoryMapFlags, void** data) {
    *data = fakes->mapped.data();
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL result_success(VkCommandBuffer) {
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL queue_submit(VkQueue, uint32_t, const VkSubmitInfo*, VkFence) {
    return fakes->submit;
}
// Returns at once with the result the test chose. The timeout is kept because a test cannot
// otherwise see how long the backend was ready to wait.
VKAPI_ATTR VkResult VKAPI_CALL wait_for_fences(VkDevice, uint32_t, const VkFence*, VkBool32,
                                               uint64_t timeout) {
    ++fakes->waits;
    fakes->last_timeout = timeout;
    return fakes->wait;
}
VKAPI_ATTR VkResult VKAPI_CALL reset_fences(VkDevice, uint32_t, const VkFence*) {
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL reset_commands(VkCommandBuffer, VkCommandBufferResetFlags) {
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL begin_commands(VkCommandBuffer, const VkCommandBufferBeginInfo*) {
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL barrier(VkCommandBuffer, VkPipelineStageFlags, VkPipelineStageFlags,
                                   VkDependencyFlags, uint32_t, const VkMemoryBarrier*, uint32_t,
                                   const VkBufferMemoryBarrier*, uint32_t, const VkImageMemoryBarrier*) {}
// Copies nothing, so a read-back returns whatever the test put into mapped.
VKAPI_ATTR void VKAPI_CALL copy_image(VkCommandBuffer, VkImage, VkImageLayout, VkBuffer, uint32_t,
                                      const VkBufferImageCopy*) {}
// The pointer returned is good for a null check and nothing more: its signature is wrong for
// nearly all names. After a fetch through this lookup a test must not call the fetched functions.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL device_proc(VkDevice, const char* name) {
    if (fakes->missing && strcmp(name, fakes->missing) == 0) return nullptr;
    return reinterpret_cast<PFN_vkVoidFunction>(&free_memory); // any non-null function
}

// Counts lookups with another instance because Vulkan's loader answers a null instance for global
// functions only; a real lookup made that way would fail.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL instance_proc(VkInstance instance, const char* name) {
    if (instance != vkr.instance) ++fakes->lookups_elsewhere;
    if (fakes->missing && strcmp(name, fakes->missing) == 0) return nullptr;
    return reinterpret_cast<PFN_vkVoidFunction>(&free_memory);
}

// Gives each test a cleared backend with one made-up device. The state lives in globals, so it is
// cleared both before and after a test, to keep one test's blocks and turns out of the next.
class VkrMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        fakes = &f;
        vkr = Vkr{};
        vkr_fn = VkrFunctions{};
        // Any non-null value will do: the fakes ignore the device.
        vkr.device = reinterpret_cast<VkDevice>(uintptr_t(1));
        // Clearing vkr leaves 0 here, which is a turn's index. -1 is the value that stands for no
        // open turn, as vkr_turn_submit leaves it.
        vkr.open_turn = -1;
        // One type with all three properties means that a search for device-local memory and one
        // for host-visible memory both end at index 0, the type the tests pass to vkr_block_alloc.
        vkr.memory.memoryTypeCount = 1;
        vkr.memory.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT |
                                                  VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                  VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        vkr_fn.AllocateMemory = allocate_memory;
        vkr_fn.FreeMemory = free_memory;
        vkr_fn.CreateBuffer = create_buffer;
        vkr_fn.DestroyBuffer = destroy_buffer;
        vkr_fn.GetBufferMemoryRequirements = buffer_requirements;
        vkr_fn.BindBufferMemory = bind_buffer;
        vkr_fn.MapMemory = map_memory;
        vkr_fn.EndCommandBuffer = result_success;
        vkr_fn.QueueSubmit = queue_submit;
        vkr_fn.WaitForFences = wait_for_fences;
        vkr_fn.ResetFences = reset_fences;
        vkr_fn.ResetCommandBuffer = reset_commands;
        vkr_fn.BeginCommandBuffer = begin_commands;
        vkr_fn.CmdPipelineBarrier = barrier;
        vkr_fn.CmdCopyImageToBuffer = copy_image;
        // The spare block's globals lie outside vkr, so clearing vkr does not reach them.
        vkr_spare_block = VK_NULL_HANDLE;
        vkr_spare_type = -1;
        vkr_block_thread_handle = nullptr;
    }
    void TearDown() override {
        // The thread has to end before the lists are freed and the globals cleared, as it works on
        // the same state and may call the fakes of this test.
        if (vkr_block_thread_handle) WaitForSingleObject(vkr_block_thread_handle, 5000);
        // The free lists and the deferred lists are heap memory. They must be freed before vkr is
        // cleared, because clearing it drops the pointers.
        for (uint32_t b = 0; b < vkr.block_count; ++b)
            free(vkr.blocks[b].free);
        for (RenderTurn& t : vkr.turns)
            free(t.deferred);
        vkr = Vkr{};
        vkr_fn = VkrFunctions{};
        vkr_spare_block = VK_NULL_HANDLE;
        vkr_spare_type = -1;
    }
    Fakes f;
    LogReader log;
};

constexpr VkDeviceSize MB = 1ull << 20;

// Copies the list in its stored order, so one comparison checks the offsets, the sizes, the order
// and the number of ranges together.
std::vector<VkrRange> ranges(const MemoryBlock& b) {
    return std::vector<VkrRange>(b.free, b.free + b.free_count);
}

// Ranges are written as offset and size. In the first case the freed 100 bytes at 100 end where
// the range at 200 starts and start where the range at 0 ends, so three ranges become one of 300
// and the list shrinks by one. In the second case only the left side touches, which leaves a gap
// from 150 to 200.
TEST_F(VkrMemory, FreedRangesMergeWithTheirNeighbours) {
    struct Case {
        const char* what;
        VkDeviceSize offset, size;
        std::vector<VkrRange> after;
    };
    // The block's free ranges before each case: [0, 100) and [200, 300); [400, 500) too.
    const Case cases[] = {
        {"between two: all three merge", 100, 100, {{0, 300}, {400, 100}}},
        {"after the first", 100, 50, {{0, 150}, {200, 100}, {400, 100}}},
        {"before the second", 150, 50, {{0, 100}, {150, 150}, {400, 100}}},
        {"alone in a gap", 320, 40, {{0, 100}, {200, 100}, {320, 40}, {400, 100}}},
        {"past the last", 600, 10, {{0, 100}, {200, 100}, {400, 100}, {600, 10}}},
    };
    for (const Case& c : cases) {
        // Each case needs a new block, because freeing a range changes the list.
        MemoryBlock block = {};
        // The second argument is the place in the list. The ranges go in by rising offset, the
        // order in which neighbours can be found.
        vkr_block_insert_range(&block, 0, 0, 100);
        vkr_block_insert_range(&block, 1, 200, 100);
        vkr_block_insert_range(&block, 2, 400, 100);
        vkr_block_free_range(&block, c.offset, c.size);
        EXPECT_EQ(ranges(block), c.after) << c.what;
        free(block.free);
    }
}

// vkr_block_alloc returns the block's index and writes the offset inside it. The three pictures
// show the search: 100 bytes go to 0, then 10 bytes aligned to 256 go to 256, which leaves 100 to
// 256 free, and then 156 bytes fill that gap exactly, so it disappears.
TEST_F(VkrMemory, BlocksAreTakenFirstFitWithAlignment) {
    VkDeviceSize offset = 0;
    EXPECT_EQ(vkr_block_alloc(0, 100, 1, &offset), 0);
    EXPECT_EQ(offset, 0u);
    ASSERT_EQ(f.allocations, std::vector<VkDeviceSize>{512 * MB});
    EXPECT_EQ(log.count("graphics memory: a block of 512 MB for the pictures (1 in all)"), 1) << log.since();
    EXPECT_EQ(log.count("made while a frame waited"), 0) << "the first block waits for nothing made before";
    EXPECT_EQ(vkr_block_alloc(0, 10, 256, &offset), 0);
    EXPECT_EQ(offset, 256u) << "aligned past the first picture";
    EXPECT_EQ(ranges(vkr.blocks[0]), (std::vector<VkrRange>{{100, 156}, {266, 512 * MB - 266}}))
        << "the gap before stays free";
    EXPECT_EQ(vkr_block_alloc(0, 156, 4, &offset), 0);
    EXPECT_EQ(offset, 100u) << "the gap is used first";
    // 100 + 10 + 156 = 266: used counts the bytes of pictures, not gaps left by alignment.
    EXPECT_EQ(vkr.blocks[0].used, 266u);
}

// 600 MB does not fit the usual 512 MB block, so the block is made to measure, with the alignment
// added. The 4096 bytes left over cannot hold another such picture, so call i must open block i.
// The refused call returns -1 and leaves the block count as it was.
TEST_F(VkrMemory, AHugePictureGetsABlockOfItsOwnAndTheSixtyFifthIsRefused) {
    VkDeviceSize offset = 0;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(vkr_block_alloc(0, 600 * MB, 4096, &offset), i);
    EXPECT_EQ(f.allocations[0], 600 * MB + 4096) << "600 MB and the alignment";
    EXPECT_EQ(vkr_block_alloc(0, 600 * MB, 4096, &offset), -1) << "at most 64 blocks";
    EXPECT_EQ(vkr.block_count, 64u);
    EXPECT_EQ(log.count("(made while a frame waited)"), 63) << "every block after the first";
}

// Three quarters of 512 MB is 384 MB. 383 MB stays below it, and one more MB reaches it exactly,
// so the limit itself already starts the thread. Only 128 MB are then free, so the 200 MB picture
// has to go to block 1.
TEST_F(VkrMemory, TheSpareBlockIsMadeAheadAtThreeQuartersAndTakenNext) {
    VkDeviceSize offset = 0;
    ASSERT_EQ(vkr_block_alloc(0, 383 * MB, 1, &offset), 0);
    EXPECT_EQ(vkr_block_thread_handle, nullptr) << "under 75 %: nothing ahead";
    ASSERT_EQ(vkr_block_alloc(0, 1 * MB, 1, &offset), 0);
    ASSERT_NE(vkr_block_thread_handle, nullptr);
    // The spare block is made on another thread; reading its globals or the allocation list before
    // the thread ends would race with it.
    WaitForSingleObject(vkr_block_thread_handle, 5000);
    ASSERT_NE(vkr_spare_block, VK_NULL_HANDLE);
    EXPECT_EQ(vkr_spare_type, 0);
    const size_t made = f.allocations.size();
    ASSERT_EQ(vkr_block_alloc(0, 200 * MB, 1, &offset), 1);
    EXPECT_EQ(f.allocations.size(), made) << "the spare block was taken, nothing allocated";
    EXPECT_EQ(vkr_spare_block, VK_NULL_HANDLE);
    EXPECT_EQ(log.count("made while a frame waited"), 0);
}

// The second piece starts at 1 MB, already a multiple of 256. The 9 MB piece does not fit 4 MB,
// nor 8 MB after one doubling, so the capacity becomes 16 MB. The new buffer is filled from 0,
// which is why used is 9 MB and not 10. An offset handed out before the growth belongs to the old
// buffer.
TEST_F(VkrMemory, TurnBuffersDoubleAndTheOldOneWaitsForTheTurn) {
    RenderTurn* turn = &vkr.turns[3];
    EXPECT_EQ(vkr_turn_alloc(turn, 1 * MB, 16), 0);
    EXPECT_EQ(turn->buffer.capacity, 4 * MB) << "4 MB first";
    EXPECT_EQ(log.count("graphics memory: a turn's buffer made of 4 MB in"), 1);
    EXPECT_EQ(log.count("(turn 3)"), 1);
    EXPECT_EQ(vkr_turn_alloc(turn, 100, 256), int64_t(1 * MB)) << "aligned after the first";
    // Read before the next allocation, which replaces the handle in the turn.
    const uint64_t old = reinterpret_cast<uint64_t>(turn->buffer.buffer);
    EXPECT_EQ(vkr_turn_alloc(turn, 9 * MB, 16), 0);
    EXPECT_EQ(turn->buffer.capacity, 16 * MB) << "doubled until it holds 9 MB";
    EXPECT_EQ(turn->used, 9 * MB);
    ASSERT_EQ(turn->deferred_count, 1u);
    EXPECT_TRUE(f.destroyed_buffers.empty()) << "commands recorded may still use the old buffer";
    // Releasing the turn is what destroys its deferred buffers, so it may happen only once the
    // card has finished with the turn's commands.
    vkr_turn_release(turn);
    EXPECT_EQ(f.destroyed_buffers, std::vector<uint64_t>{old});
    EXPECT_EQ(turn->deferred_count, 0u);
}

// A fence is signalled by work that was accepted. If a refused turn were marked as submitted, a
// wait without a time limit could hang, so submitted must stay 0 and the turn must still be
// closed.
TEST_F(VkrMemory, ARefusedSubmitIsNeverWaitedFor) {
    vkr_turn_begin();
    f.submit = VK_ERROR_DEVICE_LOST;
    RenderTurn* turn = vkr_turn_submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->submitted, 0);
    EXPECT_EQ(vkr.open_turn, -1);
    vkr_turn_begin();
    vkr_turn_submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
    EXPECT_EQ(log.count("Vulkan: work was refused by the graphics card"), 1) << "logged the first time only";
    // 1 means the turn is finished with: nothing was submitted, so there is nothing to wait for.
    EXPECT_EQ(vkr_turn_wait(turn, UINT64_MAX), 1);
    vkr_turns_settle();
    for (int i = 0; i < 8; ++i)
        vkr_turn_begin(), vkr_turn_submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
    EXPECT_EQ(f.waits, 0) << "no fence of a refused turn is waited for";
}

// Each failure must give a null picture, set the sizes to 0 and ask for the window's images to be
// remade. A success afterwards shows that a failure does not stick.
TEST_F(VkrMemory, ReadBacksGiveNoneWhenTheWorkIsRefusedOrUnfinished) {
    vkr.picture = GpuImage{
        reinterpret_cast<VkImage>(uintptr_t(7)), VK_NULL_HANDLE, -1, 0, VK_NULL_HANDLE, 4, 4, 1, 1, 64};
    struct Case {
        const char* what;
        VkResult submit, wait;
    };
    for (const Case& c :
         {Case{"refused", VK_ERROR_DEVICE_LOST, VK_SUCCESS}, Case{"not done in time", VK_SUCCESS, VK_TIMEOUT},
          Case{"device lost while waiting", VK_SUCCESS, VK_ERROR_DEVICE_LOST}}) {
        f.submit = c.submit;
        f.wait = c.wait;
        // The count and the remake flag are cleared for each case; otherwise the result of the
        // case before could satisfy the checks.
        f.waits = 0;
        vkr.images.remake = 0;
        // Starting at -1 proves that the function itself writes 0 on failure.
        int32_t w = -1, h = -1;
        EXPECT_EQ(vkr_read_game_picture(&w, &h), nullptr) << c.what;
        EXPECT_EQ(w, 0);
        EXPECT_EQ(vkr.images.remake, 1) << c.what << ": the window's images are made again";
        // Vulkan counts timeouts in nanoseconds, so the limit expected is 5 seconds. Work that was
        // refused must not reach the wait at all.
        if (c.submit == VK_SUCCESS)
            EXPECT_EQ(f.last_timeout, 5000000000ull) << c.what;
        else
            EXPECT_EQ(f.waits, 0) << c.what;
    }
    f.submit = VK_SUCCESS;
    f.wait = VK_SUCCESS;
    // One repeated byte gives the same word in any byte order, so the check does not depend on the
    // channel order. Pixel 15 is the last of the 16 and shows that the copy reaches the end.
    memset(f.mapped.data(), 0xAB, f.mapped.size());
    int32_t w = 0, h = 0;
    uint32_t* pixels = vkr_read_game_picture(&w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(pixels[15], 0xABABABABu);
    // The pixels belong to the caller, who releases them with free.
    free(pixels);
}

// A required function that is not found makes the fetch return 0 and names it in the log. The
// present wait differs: the fetch succeeds, but present_wait must drop to 0 so that nobody calls a
// null pointer.
TEST_F(VkrMemory, AMissingDeviceFunctionFailsTheOpening) {
    vkr_fn.GetDeviceProcAddr = device_proc;
    f.missing = "vkCmdDraw";
    EXPECT_EQ(vkr_fetch_device_functions(), 0);
    EXPECT_EQ(log.count("Vulkan: the graphics card's driver lacks vkCmdDraw"), 1);
    f.missing = "vkWaitForPresentKHR";
    vkr.present_wait = 1;
    EXPECT_EQ(vkr_fetch_device_functions(), 1) << "present wait is optional";
    EXPECT_EQ(vkr.present_wait, 0) << "and unusable without its function";
}

TEST_F(VkrMemory, AMissingInstanceFunctionFailsTheOpening) {
    vkr.instance = reinterpret_cast<VkInstance>(uintptr_t(2));
    vkr_fn.GetInstanceProcAddr = instance_proc;
    // The first, one in the middle and the last of the instance functions the backend needs.
    for (const char* name : {"vkDestroyInstance", "vkCreateDevice", "vkGetDeviceProcAddr",
                             "vkGetPhysicalDeviceSurfacePresentModesKHR"}) {
        f.missing = name;
        // Later counts must cover this name's lines only, not those of the names before it.
        log.mark();
        EXPECT_EQ(vkr_fetch_instance_functions(), 0) << name;
        EXPECT_EQ(log.count((std::string("Vulkan: the loader lacks ") + name).c_str()), 1)
            << name << log.since();
        EXPECT_EQ(log.count("Vulkan: the loader lacks"), 1) << "one line, for the first function missing";
    }
    f.missing = nullptr;
    log.mark();
    ASSERT_EQ(vkr_fetch_instance_functions(), 1);
    EXPECT_EQ(log.count("Vulkan:"), 0) << log.since();
    EXPECT_EQ(f.lookups_elsewhere, 0) << "every function is asked of the instance made";
// The backend's own list of instance functions is expanded into one check per entry, so a function
// added to the list is checked here without further work.
#define VKR_CHECK_FETCHED(name) EXPECT_NE(reinterpret_cast<void*>(vkr_fn.name), nullptr) << "vk" #name;
    VKR_INSTANCE_FUNCTIONS(VKR_CHECK_FETCHED)
#undef VKR_CHECK_FETCHED
}

// Blend values 0 to 63 map to 1 to 64, and anything outside shares 0 with opaque. The sampler
// results fit first x 9 + second x 3 + third with each part clamped to 0..2: 7, -1, 9 become 2, 0,
// 2 and give 20. The screen variants fit kind x 2 + mask - 1, where kind 3 counts as 0.
TEST(VkrTables, BlendsSamplersCrtVariantsAndPanelWords) {
    EXPECT_EQ(vkr_game_pipeline_index(-1), 0u);
    EXPECT_EQ(vkr_game_pipeline_index(12), 13u) << "source ONE, destination SRC_ALPHA";
    EXPECT_EQ(vkr_game_pipeline_index(63), 64u);
    EXPECT_EQ(vkr_game_pipeline_index(64), 0u) << "out of range: opaque";
    EXPECT_EQ(vkr_game_sampler_index(0, 2, 2), uint32_t(VKR_NEAREST_CLAMP));
    EXPECT_EQ(vkr_game_sampler_index(2, 1, 0), 21u);
    EXPECT_EQ(vkr_game_sampler_index(7, -1, 9), 20u) << "clamped into the table";
    struct Crt {
        uint32_t kind, mask;
        int32_t variant;
    };
    for (const Crt& c :
         {Crt{0, 0, -1}, Crt{0, 1, 0}, Crt{1, 0, 1}, Crt{1, 1, 2}, Crt{2, 0, 3}, Crt{2, 1, 4}, Crt{3, 1, 0}})
        EXPECT_EQ(vkr_crt_variant(c.kind, c.mask), c.variant) << c.kind << ", " << c.mask;
    EXPECT_EQ(vkr_premultiplied_word(0x00FFFFFFu), 0u) << "transparent";
    EXPECT_EQ(vkr_premultiplied_word(0xFF102030u), 0xFF302010u) << "opaque keeps its colour";
    // The lowest and third bytes change places and are scaled by alpha: 255 x 128 / 255 = 128, so
    // 0xFF in the lowest byte arrives as 0x80 in bits 16 to 23.
    EXPECT_EQ(vkr_premultiplied_word(0x800000FFu), 0x80800000u) << "red 255 at alpha 128";
}

} // namespace
