#pragma once
// The Vulkan backend's own records: the function table, the device and its fixed objects, the
// turns, picture memory, the window's images and the refresh timing. Shared by the vkr_*
// files only; the rest of the program goes through the renderer's operations table (vkr.h).
// Everything here is used on the main thread, except the refresh timing record (under its
// lock) and the spare block words (atomic), which the renderer's two threads share.

#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#define VK_NO_PROTOTYPES
#define VK_USE_PLATFORM_WIN32_KHR
#include "vulkan_core.h"
#include "vulkan_win32.h"
#include "draw/vkr.h"

struct ConvertedSlot;
struct DrawFrame;
struct UiDrawList;

// ---------------------------------------------------------------- the function table

// Every instance-level function the backend calls (fetched with vkGetInstanceProcAddr).
#define VKR_INSTANCE_FUNCTIONS(X)                                                                            \
    X(DestroyInstance)                                                                                       \
    X(EnumeratePhysicalDevices)                                                                              \
    X(GetPhysicalDeviceProperties)                                                                           \
    X(GetPhysicalDeviceQueueFamilyProperties)                                                                \
    X(GetPhysicalDeviceMemoryProperties)                                                                     \
    X(GetPhysicalDeviceFeatures2)                                                                            \
    X(GetPhysicalDeviceFormatProperties)                                                                     \
    X(EnumerateDeviceExtensionProperties)                                                                    \
    X(CreateDevice)                                                                                          \
    X(GetDeviceProcAddr)                                                                                     \
    X(CreateWin32SurfaceKHR)                                                                                 \
    X(GetPhysicalDeviceSurfaceSupportKHR)                                                                    \
    X(GetPhysicalDeviceSurfaceCapabilitiesKHR)                                                               \
    X(GetPhysicalDeviceSurfaceFormatsKHR)                                                                    \
    X(GetPhysicalDeviceSurfacePresentModesKHR)

// Every device-level function the backend calls (fetched with vkGetDeviceProcAddr), all
// required; the present-wait function is optional and kept apart.
#define VKR_DEVICE_FUNCTIONS(X)                                                                              \
    X(GetDeviceQueue)                                                                                        \
    X(DeviceWaitIdle)                                                                                        \
    X(CreateSwapchainKHR)                                                                                    \
    X(DestroySwapchainKHR)                                                                                   \
    X(GetSwapchainImagesKHR)                                                                                 \
    X(AcquireNextImageKHR)                                                                                   \
    X(QueuePresentKHR)                                                                                       \
    X(CreateImage)                                                                                           \
    X(DestroyImage)                                                                                          \
    X(CreateImageView)                                                                                       \
    X(DestroyImageView)                                                                                      \
    X(GetImageMemoryRequirements)                                                                            \
    X(GetBufferMemoryRequirements)                                                                           \
    X(AllocateMemory)                                                                                        \
    X(FreeMemory)                                                                                            \
    X(BindImageMemory)                                                                                       \
    X(BindBufferMemory)                                                                                      \
    X(MapMemory)                                                                                             \
    X(CreateBuffer)                                                                                          \
    X(DestroyBuffer)                                                                                         \
    X(CreateSampler)                                                                                         \
    X(CreateShaderModule)                                                                                    \
    X(DestroyShaderModule)                                                                                   \
    X(CreatePipelineLayout)                                                                                  \
    X(CreateDescriptorSetLayout)                                                                             \
    X(CreateGraphicsPipelines)                                                                               \
    X(DestroyPipeline)                                                                                       \
    X(CreateCommandPool)                                                                                     \
    X(AllocateCommandBuffers)                                                                                \
    X(BeginCommandBuffer)                                                                                    \
    X(EndCommandBuffer)                                                                                      \
    X(ResetCommandBuffer)                                                                                    \
    X(QueueSubmit)                                                                                           \
    X(CreateFence)                                                                                           \
    X(WaitForFences)                                                                                         \
    X(GetFenceStatus)                                                                                        \
    X(ResetFences)                                                                                           \
    X(CreateSemaphore)                                                                                       \
    X(DestroySemaphore)                                                                                      \
    X(CmdPipelineBarrier)                                                                                    \
    X(CmdCopyBufferToImage)                                                                                  \
    X(CmdCopyImageToBuffer)                                                                                  \
    X(CmdClearColorImage)                                                                                    \
    X(CmdBeginRendering)                                                                                     \
    X(CmdEndRendering)                                                                                       \
    X(CmdBindPipeline)                                                                                       \
    X(CmdSetViewport)                                                                                        \
    X(CmdSetScissor)                                                                                         \
    X(CmdSetDepthWriteEnable)                                                                                \
    X(CmdSetDepthCompareOp)                                                                                  \
    X(CmdBindVertexBuffers)                                                                                  \
    X(CmdBindIndexBuffer)                                                                                    \
    X(CmdPushDescriptorSetKHR)                                                                               \
    X(CmdDrawIndexed)                                                                                        \
    X(CmdDraw)                                                                                               \
    X(CmdPushConstants)                                                                                      \
    X(CreateQueryPool)                                                                                       \
    X(CmdResetQueryPool)                                                                                     \
    X(CmdWriteTimestamp)                                                                                     \
    X(GetQueryPoolResults)

#define VKR_FUNCTION_MEMBER(name) PFN_vk##name name;
struct VkrFunctions {
    PFN_vkGetInstanceProcAddr GetInstanceProcAddr;
    PFN_vkCreateInstance CreateInstance;
    VKR_INSTANCE_FUNCTIONS(VKR_FUNCTION_MEMBER)
    VKR_DEVICE_FUNCTIONS(VKR_FUNCTION_MEMBER)
    PFN_vkWaitForPresentKHR WaitForPresentKHR; // null unless present wait is usable
};
#undef VKR_FUNCTION_MEMBER
extern VkrFunctions vkr_fn;

// ---------------------------------------------------------------- limits

enum : uint32_t {
    VKR_TURNS = 8,
    VKR_MAX_WINDOW_IMAGES = 8,
    VKR_MAX_BLOCKS = 64,
    VKR_GAME_PIPELINES = 65,
    VKR_GAME_SAMPLERS = 27,
    VKR_NEAREST_CLAMP = 8, // game sampler (filter 0, U clamp, V clamp)
    VKR_CRT_VARIANTS = 5,
    VKR_SHADER_MODULES = 10,
    VKR_FRAME_CONSTANTS_BYTES = 1088,
    VKR_PUSH_BYTES = 64,
    VKR_UI_TEXTURES = 128,
};
constexpr VkDeviceSize VKR_BLOCK_SIZE = 0x20000000;          // 512 MB
constexpr VkDeviceSize VKR_TURN_BUFFER_FIRST = 0x400000;     // 4 MB
constexpr VkDeviceSize VKR_TURN_SUBMIT_AT = 0x6000000;       // 96 MB of uploads end a turn
constexpr VkDeviceSize VKR_STEP_BYTES = 256ull << 20;        // picture-memory log steps
constexpr uint64_t VKR_READ_BACK_TIMEOUT_NS = 5000000000ull; // 5 s
constexpr float VKR_BLUR_RADIUS_MAX = 64.0f;                 // window pixels

// ---------------------------------------------------------------- memory records

// A host-visible buffer with its own memory, mapped whole (turn buffers and read-backs).
struct TurnBuffer {
    VkBuffer buffer;
    VkDeviceMemory memory;
    uint8_t* mapped;
    VkDeviceSize capacity;
};

// An object the card may still use, destroyed when its turn is next opened.
struct VkrDeferred {
    VkImage image;
    VkImageView view;
    VkBuffer buffer;
    VkDeviceMemory memory; // a buffer's own memory (never a block's)
    int32_t block;         // -1 none: else the range (offset, size) goes back to that block
    VkDeviceSize offset, size;
};

struct RenderTurn {
    VkCommandBuffer commands;
    VkFence fence;
    VkSemaphore acquire;
    int32_t submitted; // 1 from an accepted submit until its fence was waited for
    TurnBuffer buffer;
    VkDeviceSize used;
    VkrDeferred* deferred;
    uint32_t deferred_count, deferred_capacity;
    int32_t timestamps_written;
    int32_t presenting;
};

// A picture on the card, its memory a range of a block.
struct GpuImage {
    VkImage image;
    VkDeviceMemory memory;
    int32_t block;
    VkDeviceSize offset;
    VkImageView view;
    uint32_t width, height, levels;
    int32_t content;
    VkDeviceSize size;
};

struct VkrRange {
    VkDeviceSize offset, size;
};

struct MemoryBlock {
    VkDeviceMemory memory;
    uint32_t type;
    VkDeviceSize size, used;
    VkrRange* free; // sorted by offset, never overlapping
    uint32_t free_count, free_capacity;
};

// ---------------------------------------------------------------- window images

struct VkrWindowImages {
    VkSwapchainKHR swapchain;
    uint32_t count;
    VkImage images[VKR_MAX_WINDOW_IMAGES];
    VkImageView views[VKR_MAX_WINDOW_IMAGES];
    VkSemaphore present[VKR_MAX_WINDOW_IMAGES];
    VkExtent2D extent;
    VkFormat format; // UNDEFINED until the first window images chose it
    VkColorSpaceKHR colour_space;
    VkPresentModeKHR mode;
    VkSurfaceTransformFlagBitsKHR transform;
    VkSwapchainKHR old_swapchain;
    uint32_t presents_on_new;
    uint64_t present_id;
    int32_t remake;
    const char* reason;
};

// ---------------------------------------------------------------- refresh timing

enum : uint32_t { VKR_REFRESH_SAMPLES = 120 };

// The vertical-blank waiter's record (under the timing lock). The filter's arithmetic is in
// vkr_timing_* so that tests can feed it blank times.
struct VkrRefreshTiming {
    int64_t last;    // counter moment of the last blank, 0 none
    double smoothed; // the filtered moment of the last refresh
    int64_t samples[VKR_REFRESH_SAMPLES];
    uint32_t index, count;
};

// Where the waiter's blanks come from: the display driver in the program, a script in tests.
// monitor answers the monitor nearest the window (0 none); open_adapter opens the display
// adapter of a monitor (1 on success, with the adapter in *adapter); close_adapter closes one;
// wait blocks until the next blank (0 on a blank); has_wait says whether a wait exists at all.
struct VkrBlankSource {
    void* context;
    uintptr_t (*monitor)(void* context);
    int (*has_wait)(void* context);
    int (*open_adapter)(void* context, uintptr_t monitor, uint32_t* adapter, uint32_t* source_id);
    void (*close_adapter)(void* context, uint32_t adapter);
    int (*wait)(void* context, uint32_t adapter, uint32_t source_id);
    int64_t (*now)(void* context);
    void (*sleep_ms)(void* context, uint32_t ms);
};

// The waiter's own state between steps.
struct VkrBlankWaiter {
    uintptr_t monitor; // last seen, 0 none
    int32_t reopen;    // open the adapter again without counting a monitor change
    int32_t adapter_open;
    uint32_t adapter, source_id;
    int32_t no_wait; // the source has no wait: the waiter stopped
    int32_t wait_failure_logged;
};

// ---------------------------------------------------------------- the backend

struct Vkr {
    HMODULE loader;
    VkInstance instance;
    HWND window;
    VkSurfaceKHR surface;
    VkPhysicalDevice physical;
    uint32_t family;
    VkDevice device;
    VkQueue queue;
    VkPhysicalDeviceProperties properties;
    VkPhysicalDeviceMemoryProperties memory;
    VkDeviceSize largest_heap;
    int32_t present_wait;
    int32_t bc7;
    int32_t depth_clamp;
    int32_t anisotropy;
    VkQueryPool timestamps;
    double tick_ms;
    VkPresentModeKHR no_vsync_mode;

    VkCommandPool pool;
    RenderTurn turns[VKR_TURNS];
    int32_t next_turn, open_turn;                  // open_turn -1 when none is open
    int32_t last_presented_turn, turn_before_last; // -1 none

    VkDescriptorSetLayout set_layout;
    VkPipelineLayout game_layout, window_layout;
    VkShaderModule modules[VKR_SHADER_MODULES];
    VkPipeline game_pipelines[VKR_GAME_PIPELINES];
    VkSampler samplers[VKR_GAME_SAMPLERS];
    VkSampler linear_clamp;
    GpuImage white;

    // Picture-size targets and what the last draw frame left for the composition.
    GpuImage picture, depth, panel;
    uint32_t scan_kind, mask, panels_over_layers, late_into_picture, late;

    // Window pipelines, for window_pipelines_format.
    VkFormat window_pipelines_format;
    VkPipeline present_pipeline, over_pipeline, ui_pipeline, ui_accumulating, layer_pipeline, blur_pipeline;
    VkPipeline crt_pipelines[VKR_CRT_VARIANTS];
    GpuImage blur_a, blur_b;
    GpuImage ui_textures[VKR_UI_TEXTURES];

    // The composition being recorded.
    VkImageView compose_view;
    VkExtent2D compose_extent;

    VkrWindowImages images;
    double refresh_period_ms;

    // Picture memory.
    MemoryBlock blocks[VKR_MAX_BLOCKS];
    uint32_t block_count;
    int32_t blocks_made_waiting;
    VkDeviceSize picture_bytes, picture_bytes_most, step_logged;

    // Card time.
    double gpu_running_ms;
    uint32_t presented_frames;

    // Counters for the log.
    uint32_t remakes, kept_on_resize_lines, surface_unreadable_lines, no_size_lines;
    uint32_t not_handed_over, kept_suboptimal, long_present_lines, refused_submits;

    // The vertical-blank waiter.
    int32_t waiter_started;
    HANDLE waiter;
};
extern Vkr vkr;

// The spare picture-memory block made by the graphics block thread (atomic words).
extern VkDeviceMemory vkr_spare_block;
extern int32_t vkr_spare_type;         // the type being made or ready, -1 none
extern HANDLE vkr_block_thread_handle; // the last graphics block thread started

// The refresh timing record and its lock; the published refresh timing is read through
// vkr_refresh_timing.
extern VkrRefreshTiming vkr_timing;
extern CRITICAL_SECTION vkr_timing_lock;

// ---------------------------------------------------------------- device (vkr_device.cpp)

int vkr_init(void* window);
int vkr_choose_device(int32_t* present_wait_extensions);
void vkr_surface_format(VkFormat* format, VkColorSpaceKHR* colour_space);
int vkr_make_swapchain(VkPresentModeKHR mode);
void vkr_resize(void);
int vkr_surface_unchanged(void);
VkShaderModule vkr_shader_module(const uint32_t* words, size_t bytes);
// Fetches every function of a list by name: 0 (and a log line naming the first missing one)
// when one is absent.
int vkr_fetch_instance_functions(void);
int vkr_fetch_device_functions(void);

// ---------------------------------------------------------------- memory (vkr_memory.cpp)

RenderTurn* vkr_turn_begin(void);
// Ends and submits the open turn. Returns the turn; its submitted flag tells whether the
// card took it.
RenderTurn* vkr_turn_submit(VkSemaphore wait, VkSemaphore signal);
int64_t vkr_turn_alloc(RenderTurn* turn, VkDeviceSize size, VkDeviceSize alignment);
void vkr_turn_defer(RenderTurn* turn, VkImage image, VkImageView view, VkBuffer buffer,
                    VkDeviceMemory memory);
void vkr_turn_defer_image(RenderTurn* turn, GpuImage* image);
void vkr_turn_release(RenderTurn* turn);
// Waits for every submitted turn and releases its objects (before a remake of the window
// images).
void vkr_turns_settle(void);
// Waits at most timeout_ns for a submitted turn's fence: 1 done (or never submitted), 0 not.
int vkr_turn_wait(RenderTurn* turn, uint64_t timeout_ns);
int vkr_buffer_create(TurnBuffer* record, VkDeviceSize size, VkBufferUsageFlags usage);
int vkr_image_create(GpuImage* image, uint32_t width, uint32_t height, uint32_t levels, VkFormat format,
                     VkImageUsageFlags usage, VkImageAspectFlags aspect);
void vkr_image_destroy(GpuImage* image);
int vkr_image_upload(GpuImage* image, const void* data);
int vkr_image_update_rect(GpuImage* image, const uint32_t* pixels, uint32_t stride, uint32_t x, uint32_t y,
                          uint32_t w, uint32_t h);
void vkr_image_barrier(VkCommandBuffer commands, VkImage image, VkImageAspectFlags aspect, uint32_t levels,
                       VkImageLayout from, VkImageLayout to, VkPipelineStageFlags source_stages,
                       VkAccessFlags source_access, VkPipelineStageFlags destination_stages,
                       VkAccessFlags destination_access);
int32_t vkr_block_alloc(uint32_t type, VkDeviceSize size, VkDeviceSize alignment, VkDeviceSize* offset);
void vkr_block_insert_range(MemoryBlock* block, uint32_t position, VkDeviceSize offset, VkDeviceSize size);
// Gives a range back to its block's free list, merging it with its neighbours.
void vkr_block_free_range(MemoryBlock* block, VkDeviceSize offset, VkDeviceSize size);
DWORD WINAPI vkr_block_thread(void* parameter);
int32_t vkr_memory_type(uint32_t allowed, VkMemoryPropertyFlags wanted);

// ---------------------------------------------------------------- frame (vkr_frame.cpp)

enum VkrPipelineKind { VKR_GAME_KIND, VKR_WINDOW_KIND };
enum VkrBlend { VKR_BLEND_NONE, VKR_BLEND_PREMULTIPLIED, VKR_BLEND_ACCUMULATING };

int vkr_draw_frame(const DrawFrame* frame);
int vkr_make_game_pipelines(void);
int vkr_make_samplers(void);
VkPipeline vkr_pipeline_create(VkrPipelineKind kind, VkShaderModule vertex, VkShaderModule fragment,
                               const VkPipelineColorBlendAttachmentState* blend, VkFormat colour_format,
                               const VkSpecializationInfo* specialisation, const char* vertex_entry,
                               const char* fragment_entry);
void vkr_push_game_descriptors(VkCommandBuffer commands, VkBuffer buffer, VkDeviceSize constants_offset,
                               VkImageView view, VkSampler sampler);
// Pushes bindings 1 and 2 (the picture and its sampler), and binding 0 (the frame's
// constants at constants_offset) when a buffer is given, for a pipeline of that layout.
void vkr_push_descriptors(VkCommandBuffer commands, VkPipelineLayout layout, VkBuffer buffer,
                          VkDeviceSize constants_offset, VkImageView view, VkSampler sampler);
VkRenderingAttachmentInfo vkr_colour_attachment(VkImageView view, VkAttachmentLoadOp load,
                                                VkClearColorValue clear);
void vkr_set_viewport(VkCommandBuffer commands, float x, float y, float w, float h);
void vkr_set_scissor(VkCommandBuffer commands, int32_t x, int32_t y, uint32_t w, uint32_t h);
int vkr_make_picture_targets(void);
int vkr_texture_upload(ConvertedSlot* slot, const uint32_t* pixels, uint32_t width, uint32_t height,
                       uint32_t levels);
void vkr_texture_destroy(ConvertedSlot* slot);
int vkr_slot_upload(ConvertedSlot* slot, const uint32_t* pixels, uint32_t width, uint32_t height,
                    uint32_t levels);
int vkr_bc7_supported(void);
int vkr_compressed_upload(ConvertedSlot* slot, const void* blocks, uint32_t width, uint32_t height,
                          uint32_t levels);
// The game pipeline index of a batch's blend word (-1 opaque), and the game sampler index.
uint32_t vkr_game_pipeline_index(int32_t blend);
uint32_t vkr_game_sampler_index(int32_t filter, int32_t u_address, int32_t v_address);

// ---------------------------------------------------------------- present (vkr_present.cpp)

int vkr_present(uint32_t vsync, int keep_mode);
int vkr_hand_over(void);
int vkr_refresh_timing(int64_t* moment, double* period);
int vkr_gpu_busy(void);
int vkr_picture_shown(void);
DWORD WINAPI vkr_vblank_thread(void* parameter);
// Starts the vertical-blank waiter for the window (once).
void vkr_start_vblank_waiter(void);
// The refresh filter: one blank at counter moment now.
void vkr_timing_note_blank(VkrRefreshTiming* timing, int64_t now, int64_t frequency, double period_ms);
// The refresh timing's evaluation at counter moment now (see vkr_refresh_timing).
int vkr_timing_evaluate(const VkrRefreshTiming* timing, int64_t now, int64_t frequency, int64_t* moment,
                        double* period);
void vkr_timing_clear(VkrRefreshTiming* timing);
// Makes the timing lock (once); the waiter's start does it, and so must anything else that
// runs vkr_vblank_step.
void vkr_timing_lock_init(void);
// One round of the waiter's loop over a source of blanks; 0 once the waiter has stopped.
int vkr_vblank_step(VkrBlankWaiter* waiter, const VkrBlankSource* source, int64_t frequency);
// The display driver's blanks (gdi32's D3DKMT calls).
extern const VkrBlankSource vkr_driver_blanks;
int64_t vkr_counter_frequency(void);
int64_t vkr_counter_now(void);

// ---------------------------------------------------------------- read-backs (vkr_readback.cpp)

uint32_t* vkr_read_composition(int32_t* width, int32_t* height);
uint32_t* vkr_read_panel_target(int32_t* width, int32_t* height);
uint32_t* vkr_read_game_picture(int32_t* width, int32_t* height);
uint32_t* vkr_read_layer(int32_t layer, int32_t* width, int32_t* height);
// The premultiplied 0xAARRGGBB word of an R, G, B, A pixel (bytes in memory).
uint32_t vkr_premultiplied_word(uint32_t rgba_bytes);

// ---------------------------------------------------------------- composition (vkr_compose.cpp)

int vkr_make_window_pipelines(VkFormat format);
void vkr_compose(VkCommandBuffer commands, VkImageView target, VkExtent2D extent);
// One UI list alone over transparent black, filling the target.
void vkr_compose_list_alone(VkCommandBuffer commands, VkImageView target, VkExtent2D extent,
                            const UiDrawList* list);
void vkr_draw_game_picture(VkCommandBuffer commands, VkPipeline pipeline, const GpuImage* source,
                           VkSampler sampler, int32_t x, int32_t y, int32_t w, int32_t h);
void vkr_draw_panel_target(VkCommandBuffer commands);
void vkr_draw_ui_list(VkCommandBuffer commands, const UiDrawList* list, int32_t x, int32_t y, int32_t w,
                      int32_t h, int part, int accumulating);
int vkr_make_blur_targets(VkExtent2D extent);
// The CRT variant for scanline kind k (0-2) and mask m, -1 for the present pipeline.
int32_t vkr_crt_variant(uint32_t scan_kind, uint32_t mask);
int vkr_ui_texture_create(int32_t id, int32_t w, int32_t h);
void vkr_ui_texture_update(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels);
void vkr_ui_texture_destroy(int32_t id);

// ---------------------------------------------------------------- shaders (generated)

struct VkrShaderCode {
    const uint32_t* words;
    size_t bytes;
    const char* entry;
};
enum VkrShader : uint32_t {
    VKR_SHADER_VS,
    VKR_SHADER_PS,
    VKR_SHADER_PRESENT_VS,
    VKR_SHADER_PRESENT_PS,
    VKR_SHADER_UI_VS,
    VKR_SHADER_OVER_PS,
    VKR_SHADER_CRT_PS,
    VKR_SHADER_UI_PS,
    VKR_SHADER_BLUR_PS,
    VKR_SHADER_LAYER_PS,
};
extern const VkrShaderCode vkr_shader_code[VKR_SHADER_MODULES];

// ---------------------------------------------------------------- small helpers

inline VkDeviceSize vkr_round_up(VkDeviceSize value, VkDeviceSize alignment) {
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}
double vkr_ms_since(int64_t start);
