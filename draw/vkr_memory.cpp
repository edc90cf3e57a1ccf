// The renderer's turns (command buffer, fence, per-turn buffer, deferred destruction), its
// picture memory (first-fit ranges of large blocks, the next block made ahead by a thread)
// and its GPU pictures with their uploads. Main thread only, except vkr_block_thread.
#include "draw/vkr_internal.h"
#include "draw/vkr_stats.h"
#include "base/log.h"
#include <stdlib.h>
#include <string.h>

// Records graphics work into a ring of turns and hands out the memory behind pictures. An upload
// opens the current turn, reserves room in its mapped buffer, copies the pixels there and records
// a copy into the picture. Submitting closes the turn, and its slot is recorded again only after
// its fence has been waited for. Objects dropped meanwhile normally queue on the open turn and are
// destroyed when that slot comes round or is settled. Block ranges come from sorted free lists;
// when the blocks of a type fill up, a worker prepares a spare for the next block, handed over
// through vkr_spare_block and vkr_spare_type.
VkrCounters vkr_counters;
// Starts at -1.0 and is then stored atomically with the summed time of the turns that made up a
// frame, so a reader on another thread gets a whole value.
double vkr_frame_gpu_ms = -1.0;
uint32_t vkr_draw_calls;
// Set by the worker with release order and taken by the main thread with an exchange, so exactly
// one side owns the handle at a time.
VkDeviceMemory vkr_spare_block;
// Doubles as the worker's state: -1 means idle, a type with no spare block means the worker is
// busy, and a type with a spare block means that block is ready and belongs to that type.
int32_t vkr_spare_type = -1;
HANDLE vkr_block_thread_handle;

namespace {

constexpr uint64_t MB = 1ull << 20;

// Works by pointer difference, so the turn must be an element of vkr.turns and not a copy.
int turn_number(const RenderTurn* turn) {
    return int(turn - vkr.turns);
}

// Grows an array of records to at least count + 1 entries (new capacity 2n + extra).
template <typename T> int grow(T** array, uint32_t* capacity, uint32_t count, uint32_t extra) {
    // Callers add one entry at a time, so a single growth is enough. With extra 16 the capacity
    // goes 0, 16, 48, 112.
    if (count < *capacity) return 1;
    const uint32_t wanted = *capacity * 2 + extra;
    // realloc moves the records as raw bytes, so T must be plain data. On failure the old array
    // and its capacity stay valid, and the caller decides what to do.
    T* grown = static_cast<T*>(realloc(*array, size_t(wanted) * sizeof(T)));
    if (!grown) return 0;
    *array = grown;
    *capacity = wanted;
    return 1;
}

// Null handles are skipped, so one record type serves both loose buffers and pictures placed in a
// block. The view goes before its image, and both go before memory is released.
void destroy_deferred(const VkrDeferred& d) {
    if (d.view) vkr_fn.DestroyImageView(vkr.device, d.view, nullptr);
    if (d.image) vkr_fn.DestroyImage(vkr.device, d.image, nullptr);
    if (d.buffer) vkr_fn.DestroyBuffer(vkr.device, d.buffer, nullptr);
    if (d.memory) vkr_fn.FreeMemory(vkr.device, d.memory, nullptr);
    // A block index of -1 marks an entry that owns its memory or has none. For a picture in a
    // block, the memory handle is null and only the range returns to the block, which itself stays
    // allocated.
    if (d.block >= 0 && uint32_t(d.block) < vkr.block_count) {
        MemoryBlock& block = vkr.blocks[d.block];
        // Both numbers are unsigned, so the subtraction is clamped at zero instead of wrapping to
        // a huge value.
        block.used -= d.size < block.used ? d.size : block.used;
        vkr_block_free_range(&block, d.offset, d.size);
    }
}

void add_deferred(RenderTurn* turn, const VkrDeferred& entry) {
    if (!grow(&turn->deferred, &turn->deferred_capacity, turn->deferred_count, 16)) {
        // Nowhere to keep it: wait for the card instead of destroying it under its feet.
        vkr_fn.DeviceWaitIdle(vkr.device);
        destroy_deferred(entry);
        return;
    }
    turn->deferred[turn->deferred_count++] = entry;
}

void note_picture_bytes_down(VkDeviceSize size) {
    vkr.picture_bytes -= size < vkr.picture_bytes ? size : vkr.picture_bytes;
    // Lowers the logged step only after the total has fallen a full step below it, which keeps a
    // total hovering around a boundary from logging again and again. With steps of S and 3S
    // logged, falling to 2.5S changes nothing; falling to 1.9S sets it to 1S, and the next message
    // comes at 2S.
    if (vkr.step_logged >= vkr.picture_bytes + VKR_STEP_BYTES)
        vkr.step_logged = vkr.picture_bytes / VKR_STEP_BYTES * VKR_STEP_BYTES;
}

void start_block_thread(uint32_t type) {
    int32_t expected = -1;
    if (__atomic_load_n(&vkr_spare_block, __ATOMIC_ACQUIRE) != VK_NULL_HANDLE) return;
    // Claims the worker by moving the type from -1 to the wanted one. If a thread is still
    // running, or its block has not been taken, the exchange fails and no second thread starts.
    if (!__atomic_compare_exchange_n(&vkr_spare_type, &expected, int32_t(type), false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
        return;
    // The type was -1, so the previous thread's result has been consumed or has failed. Closing
    // its handle does not stop a thread, it only gives up the reference.
    if (vkr_block_thread_handle) CloseHandle(vkr_block_thread_handle);
    vkr_block_thread_handle = CreateThread(nullptr, 0, vkr_block_thread, nullptr, 0, nullptr);
    // Without a thread nobody else would reset the type, and the claim would block every later
    // attempt.
    if (!vkr_block_thread_handle) __atomic_store_n(&vkr_spare_type, -1, __ATOMIC_RELEASE);
}

// The first free range of a block at which a range of size bytes aligned to alignment fits:
// takes it and answers its start, or -1.
int64_t take_range(MemoryBlock& block, VkDeviceSize size, VkDeviceSize alignment) {
    for (uint32_t i = 0; i < block.free_count; ++i) {
        VkrRange& range = block.free[i];
        const VkDeviceSize start = vkr_round_up(range.offset, alignment);
        // The fit is tested with sums because aligning may push start beyond end, and the unsigned
        // difference end - start would then wrap and look like plenty of room.
        const VkDeviceSize end = range.offset + range.size;
        if (end < start + size) continue;
        // Alignment padding stays in the free list as the gap and is not counted as used. A range
        // at 100 of 1000 bytes, asked for 256 aligned to 256, gives start 256, a gap of 156 at 100
        // and a tail of 588 at 512.
        const VkDeviceSize gap = start - range.offset, tail = end - (start + size);
        if (gap && tail) {
            // Shrink the range before inserting the tail: the insertion may reallocate the free
            // array, after which this reference is no longer valid. Position i + 1 keeps the list
            // sorted by offset.
            range.size = gap;
            vkr_block_insert_range(&block, i + 1, start + size, tail);
        } else if (gap) {
            range.size = gap;
        } else if (tail) {
            range.offset = start + size;
            range.size = tail;
        } else {
            memmove(&block.free[i], &block.free[i + 1], (block.free_count - i - 1) * sizeof(VkrRange));
            --block.free_count;
        }
        block.used += size;
        return int64_t(start);
    }
    return -1;
}

// Also runs on the worker thread, so it must not touch the main thread's bookkeeping. Failure is
// answered with a null handle and logs nothing.
VkDeviceMemory allocate(uint32_t type, VkDeviceSize size) {
    VkMemoryAllocateInfo info = {VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, nullptr, size, type};
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (vkr_fn.AllocateMemory(vkr.device, &info, nullptr, &memory) != VK_SUCCESS) return VK_NULL_HANDLE;
    return memory;
}

} // namespace

// Start is a value from vkr_counter_now, in ticks. At 10,000,000 ticks a second, 25,000 ticks give
// 2.5 ms.
double vkr_ms_since(int64_t start) {
    return double(vkr_counter_now() - start) * 1000.0 / double(vkr_counter_frequency());
}

// ---------------------------------------------------------------- turns

RenderTurn* vkr_turn_begin(void) {
    // Calling this while a turn is open returns that same turn, so uploads, destructions and
    // drawing can each ask for it and land in one command buffer.
    if (vkr.open_turn >= 0) return &vkr.turns[vkr.open_turn];
    const int32_t t = vkr.next_turn;
    RenderTurn& turn = vkr.turns[t];
    // The slot may still be in use by the card from its last round. Everything below reuses its
    // fence, buffer, commands and dropped objects, so this wait has to come first.
    if (turn.submitted) {
        vkr_fn.WaitForFences(vkr.device, 1, &turn.fence, VK_TRUE, UINT64_MAX);
        turn.submitted = 0;
    }
    // Read the old times before the reset recorded below wipes the queries. Turn t owns queries 2t
    // and 2t + 1, its start and its end.
    if (turn.timestamps_written && vkr.timestamps) {
        turn.timestamps_written = 0;
        uint64_t stamps[2] = {0, 0};
        if (vkr_fn.GetQueryPoolResults(vkr.device, vkr.timestamps, uint32_t(2 * t), 2, sizeof stamps, stamps,
                                       sizeof(uint64_t), VK_QUERY_RESULT_64_BIT) == VK_SUCCESS &&
            stamps[1] >= stamps[0]) {
            const double ms = double(stamps[1] - stamps[0]) * vkr.tick_ms;
            // A frame may span several turns, because large uploads submit early. Times add up
            // until a presenting turn closes the sum: 1.5 ms of uploads and 4 ms of drawing make a
            // frame of 5.5 ms.
            vkr.gpu_running_ms += ms;
            if (turn.presenting) {
                const double frame = vkr.gpu_running_ms;
                __atomic_store(&vkr_frame_gpu_ms, &frame, __ATOMIC_RELAXED);
                vkr.gpu_running_ms = 0.0;
                // The sum and the longest time take in a frame only once this count reaches 2;
                // vkr_frame_gpu_ms is updated regardless.
                if (++vkr.presented_frames >= 2) {
                    ++vkr_counters.gpu_frames;
                    vkr_counters.gpu_ms_sum += frame;
                    if (frame > vkr_counters.gpu_ms_longest) vkr_counters.gpu_ms_longest = frame;
                }
            }
        }
    }
    vkr_fn.ResetFences(vkr.device, 1, &turn.fence);
    // The earlier round is over, so the objects dropped during it can go now. This must precede
    // new recording, since entries added from here on belong to the new round.
    vkr_turn_release(&turn);
    // The mapped buffer itself is kept and filled from the start again, so a turn normally needs
    // no new allocation.
    turn.used = 0;
    vkr_fn.ResetCommandBuffer(turn.commands, 0);
    VkCommandBufferBeginInfo begin = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO, nullptr,
                                      VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT, nullptr};
    vkr_fn.BeginCommandBuffer(turn.commands, &begin);
    turn.presenting = 0;
    if (vkr.timestamps) {
        // A query must be reset before it is written again, and both of this turn's are reset here
        // before the start time is recorded.
        vkr_fn.CmdResetQueryPool(turn.commands, vkr.timestamps, uint32_t(2 * t), 2);
        vkr_fn.CmdWriteTimestamp(turn.commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, vkr.timestamps,
                                 uint32_t(2 * t));
    }
    vkr.open_turn = t;
    // Advances at opening rather than at submission, so the ring moves on even if this turn is
    // later refused.
    vkr.next_turn = (t + 1) % int32_t(VKR_TURNS);
    return &turn;
}

// Either semaphore may be null, which leaves it out of the submission. Returns null when no turn
// is open; otherwise returns the turn even if the card refused it, so look at submitted to tell
// the two apart.
RenderTurn* vkr_turn_submit(VkSemaphore wait, VkSemaphore signal) {
    if (vkr.open_turn < 0) return nullptr;
    RenderTurn* turn = &vkr.turns[vkr.open_turn];
    // Closed before the outcome is known: after a refusal the next vkr_turn_begin still moves to
    // another slot, and this one is reset when its place comes round.
    vkr.open_turn = -1;
    const uint32_t t = uint32_t(turn_number(turn));
    if (vkr.timestamps)
        vkr_fn.CmdWriteTimestamp(turn->commands, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, vkr.timestamps,
                                 2 * t + 1);
    // Only colour output waits for the semaphore; copies and vertex work recorded in the turn may
    // start before it is signalled.
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit = {VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, wait ? 1u : 0u,  wait ? &wait : nullptr,
                           wait ? &stage : nullptr,       1,       &turn->commands, signal ? 1u : 0u,
                           signal ? &signal : nullptr};
    // A refused turn is never marked submitted: its fence will not be signalled, and nothing
    // may wait for it.
    if (vkr_fn.EndCommandBuffer(turn->commands) == VK_SUCCESS &&
        vkr_fn.QueueSubmit(vkr.queue, 1, &submit, turn->fence) == VK_SUCCESS) {
        turn->submitted = 1;
        turn->timestamps_written = vkr.timestamps != VK_NULL_HANDLE;
    } else {
        if (vkr.refused_submits++ == 0) log_line("Vulkan: work was refused by the graphics card");
        // Keeps vkr_turn_begin from reading queries that this round never wrote.
        turn->timestamps_written = 0;
    }
    return turn;
}

// Answers 1 also for a turn that was never submitted. On a timeout or error it answers 0 and
// leaves submitted set, so the wait can be repeated. Dropped objects are not released here; that
// is left to vkr_turn_begin.
int vkr_turn_wait(RenderTurn* turn, uint64_t timeout_ns) {
    if (!turn->submitted) return 1;
    if (vkr_fn.WaitForFences(vkr.device, 1, &turn->fence, VK_TRUE, timeout_ns) != VK_SUCCESS) return 0;
    turn->submitted = 0;
    return 1;
}

// Waits for each submitted turn and destroys what was queued on it. An open turn has submitted at
// 0, so it is skipped and keeps its queue and commands.
void vkr_turns_settle(void) {
    for (RenderTurn& turn : vkr.turns) {
        if (!turn.submitted) continue;
        vkr_fn.WaitForFences(vkr.device, 1, &turn.fence, VK_TRUE, UINT64_MAX);
        turn.submitted = 0;
        vkr_turn_release(&turn);
    }
}

// Returns an offset into turn->buffer, or -1. The buffer may be replaced during the call, so read
// turn->buffer only afterwards; offsets handed out earlier still refer to the previous buffer.
int64_t vkr_turn_alloc(RenderTurn* turn, VkDeviceSize size, VkDeviceSize alignment) {
    TurnBuffer& b = turn->buffer;
    const VkDeviceSize start = vkr_round_up(turn->used, alignment);
    if (b.buffer && b.capacity >= start + size) {
        turn->used = start + size;
        return int64_t(start);
    }
    VkDeviceSize capacity = b.capacity ? b.capacity * 2 : VKR_TURN_BUFFER_FIRST;
    // The new buffer starts empty, so it need only hold this request and not what was used before.
    // With 8 MB held and 20 MB asked for, the size goes 16, then 32 MB.
    while (capacity < size)
        capacity *= 2;
    // Copies already recorded in this turn read from the old buffer, so it is queued on the same
    // turn instead of being destroyed now.
    if (b.buffer) vkr_turn_defer(turn, VK_NULL_HANDLE, VK_NULL_HANDLE, b.buffer, b.memory);
    b = TurnBuffer{};
    const int64_t started = vkr_counter_now();
    const int made =
        vkr_buffer_create(&b, capacity,
                          VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT |
                              VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
    const double ms = vkr_ms_since(started);
    vkr_counters.staging_grown_ms += ms;
    if (!made) {
        // An empty record makes the next request try again from the first size.
        b = TurnBuffer{};
        return -1;
    }
    log_line("graphics memory: a turn's buffer made of %llu MB in %.2f ms (turn %d)",
             (unsigned long long)(capacity / MB), ms, turn_number(turn));
    // The request sits at offset 0, which meets any alignment.
    turn->used = size;
    return 0;
}

// For objects with memory of their own: the block index is -1, so release frees the memory handle
// and touches no free list. Null handles are allowed.
void vkr_turn_defer(RenderTurn* turn, VkImage image, VkImageView view, VkBuffer buffer,
                    VkDeviceMemory memory) {
    add_deferred(turn, VkrDeferred{image, view, buffer, memory, -1, 0, 0});
}

// The range travels with the handles and returns to its block only on release, so no new picture
// can be placed over memory the card may still be reading.
void vkr_turn_defer_image(RenderTurn* turn, GpuImage* image) {
    add_deferred(turn, VkrDeferred{image->image, image->view, VK_NULL_HANDLE, VK_NULL_HANDLE, image->block,
                                   image->offset, image->size});
}

// Call only once the card has finished the turn. The array keeps its capacity for the next round.
void vkr_turn_release(RenderTurn* turn) {
    for (uint32_t i = 0; i < turn->deferred_count; ++i)
        destroy_deferred(turn->deferred[i]);
    turn->deferred_count = 0;
}

// ---------------------------------------------------------------- buffers and pictures

int32_t vkr_memory_type(uint32_t allowed, VkMemoryPropertyFlags wanted) {
    // Bit i of allowed stands for memory type i. The first type having at least the wanted
    // properties wins, in the order the driver lists them; extra properties do not rule it out.
    for (uint32_t i = 0; i < vkr.memory.memoryTypeCount && i < VK_MAX_MEMORY_TYPES; ++i)
        if ((allowed & (1u << i)) && (vkr.memory.memoryTypes[i].propertyFlags & wanted) == wanted)
            return int32_t(i);
    return -1;
}

int vkr_buffer_create(TurnBuffer* record, VkDeviceSize size, VkBufferUsageFlags usage) {
    *record = TurnBuffer{};
    VkBufferCreateInfo info = {
        VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO, nullptr, 0, size, usage, VK_SHARING_MODE_EXCLUSIVE, 0, nullptr};
    VkBuffer buffer = VK_NULL_HANDLE;
    if (vkr_fn.CreateBuffer(vkr.device, &info, nullptr, &buffer) != VK_SUCCESS) return 0;
    VkMemoryRequirements needs;
    vkr_fn.GetBufferMemoryRequirements(vkr.device, buffer, &needs);
    // Coherent memory lets the processor's writes reach the card without explicit flushes, which
    // is why uploads just memcpy into the mapping.
    const VkMemoryPropertyFlags plain =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    int32_t type = -1;
    // A buffer that is only a copy target is meant for reading back, and processor reads are much
    // faster from cached memory. If no such type exists, the plain one is used.
    if (usage == VK_BUFFER_USAGE_TRANSFER_DST_BIT)
        type = vkr_memory_type(needs.memoryTypeBits, plain | VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
    if (type < 0) type = vkr_memory_type(needs.memoryTypeBits, plain);
    VkDeviceMemory memory = type >= 0 ? allocate(uint32_t(type), needs.size) : VK_NULL_HANDLE;
    void* mapped = nullptr;
    // The mapping stays in place for the buffer's whole life. Freeing the memory also ends it, so
    // no path has to unmap.
    if (!memory || vkr_fn.BindBufferMemory(vkr.device, buffer, memory, 0) != VK_SUCCESS ||
        vkr_fn.MapMemory(vkr.device, memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS || !mapped) {
        if (memory) vkr_fn.FreeMemory(vkr.device, memory, nullptr);
        vkr_fn.DestroyBuffer(vkr.device, buffer, nullptr);
        return 0;
    }
    *record = TurnBuffer{buffer, memory, static_cast<uint8_t*>(mapped), size};
    return 1;
}

// On failure the record is left empty with block -1, and everything made so far has been undone.
// On success the picture has no content yet and its layout is undefined until the first upload.
int vkr_image_create(GpuImage* image, uint32_t width, uint32_t height, uint32_t levels, VkFormat format,
                     VkImageUsageFlags usage, VkImageAspectFlags aspect) {
    *image = GpuImage{};
    image->block = -1;
    if (width == 0 || height == 0 || levels == 0) return 0;
    VkImageCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    info.mipLevels = levels;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage handle = VK_NULL_HANDLE;
    if (vkr_fn.CreateImage(vkr.device, &info, nullptr, &handle) != VK_SUCCESS) return 0;
    VkMemoryRequirements needs;
    vkr_fn.GetImageMemoryRequirements(vkr.device, handle, &needs);
    const int32_t type = vkr_memory_type(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkDeviceSize offset = 0;
    const int64_t started = vkr_counter_now();
    const int32_t block =
        type >= 0 ? vkr_block_alloc(uint32_t(type), needs.size, needs.alignment, &offset) : -1;
    ++vkr_counters.memory_allocations;
    vkr_counters.memory_ms += vkr_ms_since(started);
    if (block < 0 ||
        vkr_fn.BindImageMemory(vkr.device, handle, vkr.blocks[block].memory, offset) != VK_SUCCESS) {
        // No command has used this image yet, so its range can return at once instead of waiting
        // in a turn's queue. The used count is lowered by hand because vkr_block_free_range
        // changes only the free list.
        if (block >= 0) {
            vkr.blocks[block].used -= needs.size;
            vkr_block_free_range(&vkr.blocks[block], offset, needs.size);
        }
        vkr_fn.DestroyImage(vkr.device, handle, nullptr);
        return 0;
    }
    VkImageViewCreateInfo view = {VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO,
                                  nullptr,
                                  0,
                                  handle,
                                  VK_IMAGE_VIEW_TYPE_2D,
                                  format,
                                  {},
                                  {aspect, 0, levels, 0, 1}};
    VkImageView view_handle = VK_NULL_HANDLE;
    if (vkr_fn.CreateImageView(vkr.device, &view, nullptr, &view_handle) != VK_SUCCESS) {
        vkr.blocks[block].used -= needs.size;
        vkr_block_free_range(&vkr.blocks[block], offset, needs.size);
        vkr_fn.DestroyImage(vkr.device, handle, nullptr);
        return 0;
    }
    *image = GpuImage{
        handle, vkr.blocks[block].memory, block, offset, view_handle, width, height, levels, 0, needs.size};
    vkr.picture_bytes += needs.size;
    if (vkr.picture_bytes > vkr.picture_bytes_most) vkr.picture_bytes_most = vkr.picture_bytes;
    // Logs once per step reached, rounding down: with steps of S, a jump from 0.9S to 2.3S logs
    // once and records 2S.
    if (vkr.picture_bytes >= vkr.step_logged + VKR_STEP_BYTES) {
        vkr.step_logged = vkr.picture_bytes / VKR_STEP_BYTES * VKR_STEP_BYTES;
        log_line("graphics memory: the pictures take %llu MB of the card's %llu MB",
                 (unsigned long long)(vkr.picture_bytes / MB), (unsigned long long)(vkr.largest_heap / MB));
    }
    return 1;
}

void vkr_image_destroy(GpuImage* image) {
    // A record without an image is merely reset, so destroying it twice does no harm.
    if (!image->image) {
        *image = GpuImage{};
        image->block = -1;
        return;
    }
    // Opens a turn if none is open. Waiting on this turn's fence also covers work submitted
    // earlier to the same queue, so earlier turns that used the picture are finished too.
    vkr_turn_defer_image(vkr_turn_begin(), image);
    note_picture_bytes_down(image->size);
    *image = GpuImage{};
    image->block = -1;
}

// Covers levels 0 to levels - 1 of a single layer. From must match the picture's real layout, or
// be undefined, which lets the driver discard the contents.
void vkr_image_barrier(VkCommandBuffer commands, VkImage image, VkImageAspectFlags aspect, uint32_t levels,
                       VkImageLayout from, VkImageLayout to, VkPipelineStageFlags source_stages,
                       VkAccessFlags source_access, VkPipelineStageFlags destination_stages,
                       VkAccessFlags destination_access) {
    VkImageMemoryBarrier barrier = {VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
                                    nullptr,
                                    source_access,
                                    destination_access,
                                    from,
                                    to,
                                    VK_QUEUE_FAMILY_IGNORED,
                                    VK_QUEUE_FAMILY_IGNORED,
                                    image,
                                    {aspect, 0, levels, 0, 1}};
    vkr_fn.CmdPipelineBarrier(commands, source_stages, destination_stages, 0, 0, nullptr, 0, nullptr, 1,
                              &barrier);
}

namespace {

// Copies the staged regions into a picture and leaves it shader-readable.
void copy_into(RenderTurn* turn, GpuImage* image, const VkBufferImageCopy* regions, uint32_t count) {
    // A filled picture is moved from its shader layout so that texels outside the copied regions
    // survive, and the copy waits for earlier fragment reads. A new one starts from the undefined
    // layout, as there is nothing to keep.
    if (image->content)
        vkr_image_barrier(turn->commands, image->image, VK_IMAGE_ASPECT_COLOR_BIT, image->levels,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                          VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT,
                          VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT);
    else
        vkr_image_barrier(turn->commands, image->image, VK_IMAGE_ASPECT_COLOR_BIT, image->levels,
                          VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                          VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT,
                          VK_ACCESS_TRANSFER_WRITE_BIT);
    vkr_fn.CmdCopyBufferToImage(turn->commands, turn->buffer.buffer, image->image,
                                VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, count, regions);
    vkr_image_barrier(turn->commands, image->image, VK_IMAGE_ASPECT_COLOR_BIT, image->levels,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                      VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT);
    image->content = 1;
    // Sends a heavily filled turn early so its buffer does not keep growing. The turn may
    // therefore be closed on return, and callers must call vkr_turn_begin again before recording
    // more.
    if (turn->used > VKR_TURN_SUBMIT_AT) vkr_turn_submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
}

} // namespace

// Data holds the levels one after another, largest first, without padding and at 4 bytes a texel.
// A return of 1 means the copy was recorded, not that the card has done it.
int vkr_image_upload(GpuImage* image, const void* data) {
    if (!image->image || !data) return 0;
    VkBufferImageCopy regions[16];
    const uint32_t count = image->levels < 16 ? image->levels : 16;
    VkDeviceSize total = 0;
    uint32_t w = image->width, h = image->height;
    for (uint32_t level = 0; level < count; ++level) {
        regions[level] =
            VkBufferImageCopy{total, 0, 0, {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1}, {0, 0, 0}, {w, h, 1}};
        // Each side halves, rounding down but never below 1. A 5 x 3 picture with 3 levels takes
        // 60, 8 and 4 bytes at offsets 0, 60 and 68, 72 in all.
        total += VkDeviceSize(w) * h * 4;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    RenderTurn* turn = vkr_turn_begin();
    // A copy's buffer offset must be a multiple of the texel size; 16 meets that for these 4-byte
    // texels.
    const int64_t offset = vkr_turn_alloc(turn, total, 16);
    if (offset < 0) return 0;
    for (uint32_t level = 0; level < count; ++level)
        regions[level].bufferOffset += VkDeviceSize(offset);
    const int64_t started = vkr_counter_now();
    memcpy(turn->buffer.mapped + offset, data, size_t(total));
    vkr_counters.copy_ms += vkr_ms_since(started);
    copy_into(turn, image, regions, count);
    return 1;
}

// Stride counts pixels, not bytes. Only level 0 is written, so smaller levels keep their old
// contents. The picture must have been filled before, because the rest of it is kept.
int vkr_image_update_rect(GpuImage* image, const uint32_t* pixels, uint32_t stride, uint32_t x, uint32_t y,
                          uint32_t w, uint32_t h) {
    // A copy outside the picture can take the whole process down with some drivers.
    if (!image->image || !image->content || !pixels || w == 0 || h == 0 || stride < w || x >= image->width ||
        y >= image->height || w > image->width - x || h > image->height - y)
        return 0;
    RenderTurn* turn = vkr_turn_begin();
    const VkDeviceSize row = VkDeviceSize(w) * 4;
    const int64_t offset = vkr_turn_alloc(turn, row * h, 16);
    if (offset < 0) return 0;
    const int64_t started = vkr_counter_now();
    // Rows are packed tightly while staging, which matches the row length of 0 in the region
    // below.
    for (uint32_t r = 0; r < h; ++r)
        memcpy(turn->buffer.mapped + offset + r * row, pixels + size_t(r) * stride, size_t(row));
    vkr_counters.copy_ms += vkr_ms_since(started);
    VkBufferImageCopy region = {
        VkDeviceSize(offset),        0,        0, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1},
        {int32_t(x), int32_t(y), 0}, {w, h, 1}};
    copy_into(turn, image, &region, 1);
    return 1;
}

// ---------------------------------------------------------------- blocks

void vkr_block_insert_range(MemoryBlock* block, uint32_t position, VkDeviceSize offset, VkDeviceSize size) {
    // The caller gives the position that keeps the list sorted by offset; no merging with
    // neighbours happens here.
    if (!grow(&block->free, &block->free_capacity, block->free_count, 64)) return;
    if (position > block->free_count) position = block->free_count;
    memmove(&block->free[position + 1], &block->free[position],
            (block->free_count - position) * sizeof(VkrRange));
    block->free[position] = VkrRange{offset, size};
    ++block->free_count;
}

// Keeps the list sorted and joins ranges that touch, so space does not splinter. With {0, 100} and
// {300, 50} free, returning 200 bytes at 100 extends the first to 300, then swallows the second,
// leaving {0, 350}. The used count is the caller's job.
void vkr_block_free_range(MemoryBlock* block, VkDeviceSize offset, VkDeviceSize size) {
    uint32_t i = 0;
    while (i < block->free_count && block->free[i].offset < offset)
        ++i;
    if (i > 0 && block->free[i - 1].offset + block->free[i - 1].size == offset) {
        VkrRange& before = block->free[i - 1];
        before.size += size;
        if (i < block->free_count && before.offset + before.size == block->free[i].offset) {
            before.size += block->free[i].size;
            memmove(&block->free[i], &block->free[i + 1], (block->free_count - i - 1) * sizeof(VkrRange));
            --block->free_count;
        }
    } else if (i < block->free_count && block->free[i].offset == offset + size) {
        block->free[i].offset = offset;
        block->free[i].size += size;
    } else {
        vkr_block_insert_range(block, i, offset, size);
    }
}

int32_t vkr_block_alloc(uint32_t type, VkDeviceSize size, VkDeviceSize alignment, VkDeviceSize* offset) {
    // The first pass searches existing blocks and, failing that, adds one; the second pass takes
    // the range from it.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t b = 0; b < vkr.block_count; ++b) {
            if (vkr.blocks[b].type != type) continue;
            const int64_t start = take_range(vkr.blocks[b], size, alignment);
            if (start < 0) continue;
            *offset = VkDeviceSize(start);
            VkDeviceSize all = 0, used = 0;
            for (uint32_t k = 0; k < vkr.block_count; ++k)
                if (vkr.blocks[k].type == type) {
                    all += vkr.blocks[k].size;
                    used += vkr.blocks[k].used;
                }
            // Counts all blocks of this type together and asks for a spare at three quarters full:
            // with 128 MB held, 96 MB in use is enough. The thread can then allocate while frames
            // go on.
            if (used * 4 >= all * 3) start_block_thread(type);
            return int32_t(b);
        }
        if (pass == 1 || vkr.block_count >= VKR_MAX_BLOCKS) return -1;
        // A request too big for an ordinary block gets a larger one sized for it, with room for
        // alignment.
        const VkDeviceSize block_size =
            size + alignment <= VKR_BLOCK_SIZE ? VKR_BLOCK_SIZE : size + alignment;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        // The spare always has the ordinary size and one fixed type, so both must match. Type and
        // block are loaded with acquire order to pair with the worker's release stores.
        if (block_size == VKR_BLOCK_SIZE &&
            __atomic_load_n(&vkr_spare_type, __ATOMIC_ACQUIRE) == int32_t(type) &&
            __atomic_load_n(&vkr_spare_block, __ATOMIC_ACQUIRE) != VK_NULL_HANDLE) {
            memory = __atomic_exchange_n(&vkr_spare_block, VkDeviceMemory(VK_NULL_HANDLE), __ATOMIC_ACQ_REL);
            // Reset the type only after taking the block: -1 allows a new worker to start, and it
            // needs the slot empty.
            __atomic_store_n(&vkr_spare_type, -1, __ATOMIC_RELEASE);
        }
        if (!memory) {
            memory = allocate(type, block_size);
            if (!memory) return -1;
            // The very first block is not counted, since no spare could have been prepared before
            // it.
            if (vkr.block_count > 0) ++vkr.blocks_made_waiting;
        }
        MemoryBlock& block = vkr.blocks[vkr.block_count++];
        block.memory = memory;
        block.type = type;
        block.size = block_size;
        block.used = 0;
        block.free_count = 0;
        // A fresh block is a single free range covering all of it.
        vkr_block_insert_range(&block, 0, 0, block_size);
        log_line("graphics memory: a block of %llu MB for the pictures (%d in all)%s",
                 (unsigned long long)(block_size / MB), int(vkr.block_count),
                 vkr.blocks_made_waiting ? " (made while a frame waited)" : "");
    }
    return -1;
}

// On success the type stays set, telling the main thread what the spare is and holding off another
// worker until it is taken. On failure the type returns to -1, so a later allocation may try
// again.
DWORD WINAPI vkr_block_thread(void*) {
    const int32_t type = __atomic_load_n(&vkr_spare_type, __ATOMIC_ACQUIRE);
    VkDeviceMemory memory = type >= 0 ? allocate(uint32_t(type), VKR_BLOCK_SIZE) : VK_NULL_HANDLE;
    if (memory)
        __atomic_store_n(&vkr_spare_block, memory, __ATOMIC_RELEASE);
    else
        __atomic_store_n(&vkr_spare_type, -1, __ATOMIC_RELEASE);
    return 0;
}
