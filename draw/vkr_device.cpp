// The Vulkan backend's opening (loader, instance, surface, card, device, function table and
// the fixed objects) and the window's images (the swapchain) with the rules for remaking
// them. Main thread only.
#include "draw/vkr_internal.h"
#include "draw/draw_hooks.h"
#include "draw/renderer.h"
#include "base/log.h"
#include "ui/ui_list.h"
#include <stdlib.h>
#include <string.h>

// Fills the function table and the backend state below in a strict order: loader entry, instance
// functions, surface, card, device, device functions, then the objects made from them, each step
// using handles that an earlier one stored. vkr_init runs that chain and returns 0 at the first
// required step that fails; it makes no swapchain. vkr_make_swapchain does that for a given
// present mode, retiring the one before it. vkr_resize renews the picture targets at once, but for
// the window's images it only raises a flag and a reason, which the next vkr_make_swapchain clears
// and logs.
VkrFunctions vkr_fn;
Vkr vkr;

namespace {

// The first four are the sizes of arrays on the stack. They go to Vulkan as the capacity, so a
// longer list is cut short: a ninth card, for example, is not considered.
enum : uint32_t {
    MAX_DEVICES = 8,
    MAX_FAMILIES = 16,
    MAX_FORMATS = 32,
    MAX_PRESENT_MODES = 16,
    // Once this many "images kept" lines are logged, vkr_resize stays silent about it, so dragging
    // a window cannot flood the log.
    KEPT_ON_RESIZE_LINES = 5,
};

// Both texts are passed to log_line as the format itself, so a percent sign in them would be read
// as a conversion.
const char* const NO_CARD = "Vulkan: no graphics card with Vulkan 1.3 can show pictures in the window";
const char* const SET_UP_FAILED = "Vulkan: set-up failed";

// With a count of 0 the list is not touched, so a null list is fine then.
int has_extension(const VkExtensionProperties* list, uint32_t count, const char* name) {
    for (uint32_t i = 0; i < count; ++i)
        if (strcmp(list[i].extensionName, name) == 0) return 1;
    return 0;
}

// The device's extensions (at most 256 read); the caller frees.
VkExtensionProperties* device_extensions(VkPhysicalDevice device, uint32_t* count) {
    *count = 0;
    // Asked first with no list, Vulkan only writes the number of extensions, which sizes the array
    // for the second call.
    if (vkr_fn.EnumerateDeviceExtensionProperties(device, nullptr, count, nullptr) != VK_SUCCESS)
        return nullptr;
    if (*count > 256) *count = 256;
    // At least one element is allocated, so a device with no extensions still gives a list that is
    // not null.
    auto* list =
        static_cast<VkExtensionProperties*>(calloc(*count ? *count : 1, sizeof(VkExtensionProperties)));
    if (!list) {
        *count = 0;
        return nullptr;
    }
    // The count goes in as the capacity and comes out as the number written. VK_INCOMPLETE means
    // that more exist than fitted; those written are still good, so only other results empty the
    // list.
    VkResult r = vkr_fn.EnumerateDeviceExtensionProperties(device, nullptr, count, list);
    if (r != VK_SUCCESS && r != VK_INCOMPLETE) *count = 0;
    return list;
}

// Gives 0 x 0 when there is no window or Windows cannot tell its size. The comparisons keep a
// reversed rectangle from wrapping round to a huge unsigned size.
void client_size(uint32_t* width, uint32_t* height) {
    RECT r = {0, 0, 0, 0};
    if (!vkr.window || !GetClientRect(vkr.window, &r)) r = RECT{0, 0, 0, 0};
    *width = r.right > r.left ? uint32_t(r.right - r.left) : 0;
    *height = r.bottom > r.top ? uint32_t(r.bottom - r.top) : 0;
}

// The images belong to the swapchain, so they are only forgotten; the views and semaphores are
// ours and are destroyed. The device must no longer be using them, which is why vkr_make_swapchain
// waits for idle first. Null handles are skipped, so a half-made last slot is handled too.
void destroy_window_image_objects(void) {
    VkrWindowImages& w = vkr.images;
    for (uint32_t i = 0; i < w.count; ++i) {
        if (w.views[i]) vkr_fn.DestroyImageView(vkr.device, w.views[i], nullptr);
        if (w.present[i]) vkr_fn.DestroySemaphore(vkr.device, w.present[i], nullptr);
        w.views[i] = VK_NULL_HANDLE;
        w.present[i] = VK_NULL_HANDLE;
        w.images[i] = VK_NULL_HANDLE;
    }
    w.count = 0;
}

// Failure comes back as a null handle, which callers test instead of a result code. The caller
// owns the semaphore.
VkSemaphore new_semaphore(void) {
    VkSemaphoreCreateInfo info = {VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, nullptr, 0};
    VkSemaphore semaphore = VK_NULL_HANDLE;
    if (vkr_fn.CreateSemaphore(vkr.device, &info, nullptr, &semaphore) != VK_SUCCESS) return VK_NULL_HANDLE;
    return semaphore;
}

// Takes the rate of the monitor nearest the window, so 144 Hz gives about 6.94 ms. If any query
// fails the period set earlier stays, at worst the 60 Hz that vkr_init starts with.
void read_refresh_period(void) {
    HMONITOR monitor = MonitorFromWindow(vkr.window, MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXA info;
    memset(&info, 0, sizeof info);
    // The size tells Windows that this is the longer structure with szDevice in it, the name
    // needed below to ask for the display mode.
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoA(monitor, &info)) return;
    DEVMODEA mode;
    memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    // Windows reports 0 or 1 for "the hardware's default rate", which is no frequency, so neither
    // may be divided by.
    if (EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1)
        vkr.refresh_period_ms = 1000.0 / double(mode.dmDisplayFrequency);
}

const char* mode_words(VkPresentModeKHR mode) {
    if (mode == VK_PRESENT_MODE_FIFO_KHR) return "on the refresh";
    if (mode == VK_PRESENT_MODE_MAILBOX_KHR) return "at the latest refresh";
    return "at once";
}

// Gives each turn its own command buffer, fence and acquire semaphore from one shared pool. The
// pool's reset flag lets one turn's buffer be recorded again without resetting those of the
// others. Any failure returns 0, and vkr_init stops there.
int make_turns(void) {
    VkCommandPoolCreateInfo pool = {VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO, nullptr,
                                    VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT, vkr.family};
    if (vkr_fn.CreateCommandPool(vkr.device, &pool, nullptr, &vkr.pool) != VK_SUCCESS) return 0;
    for (RenderTurn& turn : vkr.turns) {
        VkCommandBufferAllocateInfo allocate = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO, nullptr,
                                                vkr.pool, VK_COMMAND_BUFFER_LEVEL_PRIMARY, 1};
        // Flags of 0 make the fence unsignalled, so a wait on it before the turn's first
        // submission would not be satisfied.
        VkFenceCreateInfo fence = {VK_STRUCTURE_TYPE_FENCE_CREATE_INFO, nullptr, 0};
        if (vkr_fn.AllocateCommandBuffers(vkr.device, &allocate, &turn.commands) != VK_SUCCESS) return 0;
        if (vkr_fn.CreateFence(vkr.device, &fence, nullptr, &turn.fence) != VK_SUCCESS) return 0;
        turn.acquire = new_semaphore();
        if (!turn.acquire) return 0;
    }
    // The first turn to use is 0. The other three hold -1, which is no index into turns and so
    // stands for "none yet".
    vkr.next_turn = 0;
    vkr.open_turn = -1;
    vkr.last_presented_turn = -1;
    vkr.turn_before_last = -1;
    return 1;
}

// Makes one descriptor set layout and two pipeline layouts that share it. The window layout
// differs only in having a push constant range of VKR_PUSH_BYTES, seen by both stages.
int make_layouts(void) {
    const VkShaderStageFlags both = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
    // The binding numbers are a contract with the shaders: 0 the uniform buffer for both stages, 1
    // the image and 2 the sampler for the fragment stage only. Changing one here means changing
    // the shaders as well.
    VkDescriptorSetLayoutBinding bindings[3] = {
        {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, both, nullptr},
        {1, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {2, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    };
    // The push descriptor flag means bindings are written straight into the command buffer, so no
    // descriptor pool or sets are made. It depends on the extension that vkr_choose_device insists
    // on.
    VkDescriptorSetLayoutCreateInfo set = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO, nullptr,
                                           VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR, 3,
                                           bindings};
    if (vkr_fn.CreateDescriptorSetLayout(vkr.device, &set, nullptr, &vkr.set_layout) != VK_SUCCESS) return 0;
    VkPipelineLayoutCreateInfo game = {
        VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO, nullptr, 0, 1, &vkr.set_layout, 0, nullptr};
    if (vkr_fn.CreatePipelineLayout(vkr.device, &game, nullptr, &vkr.game_layout) != VK_SUCCESS) return 0;
    VkPushConstantRange push = {both, 0, VKR_PUSH_BYTES};
    VkPipelineLayoutCreateInfo window = game;
    window.pushConstantRangeCount = 1;
    window.pPushConstantRanges = &push;
    return vkr_fn.CreatePipelineLayout(vkr.device, &window, nullptr, &vkr.window_layout) == VK_SUCCESS;
}

// Picks immediate before mailbox before FIFO, whatever order the driver lists them in. With
// mailbox, FIFO, immediate the choice goes to mailbox and then to immediate; with immediate first,
// a later mailbox is ignored because its test needs the choice to be FIFO still.
void choose_no_vsync_mode(void) {
    VkPresentModeKHR modes[MAX_PRESENT_MODES];
    uint32_t count = MAX_PRESENT_MODES;
    VkResult r = vkr_fn.GetPhysicalDeviceSurfacePresentModesKHR(vkr.physical, vkr.surface, &count, modes);
    if (r != VK_SUCCESS && r != VK_INCOMPLETE) count = 0;
    // FIFO is the one mode Vulkan requires of a surface, so it serves as the fallback even when
    // the list cannot be read.
    vkr.no_vsync_mode = VK_PRESENT_MODE_FIFO_KHR;
    for (uint32_t i = 0; i < count && i < MAX_PRESENT_MODES; ++i) {
        if (modes[i] == VK_PRESENT_MODE_IMMEDIATE_KHR) vkr.no_vsync_mode = VK_PRESENT_MODE_IMMEDIATE_KHR;
        if (modes[i] == VK_PRESENT_MODE_MAILBOX_KHR && vkr.no_vsync_mode == VK_PRESENT_MODE_FIFO_KHR)
            vkr.no_vsync_mode = VK_PRESENT_MODE_MAILBOX_KHR;
    }
}

// Needs the device functions already fetched, as it asks for the queue and may make a query pool.
void read_card_properties(void) {
    vkr_fn.GetDeviceQueue(vkr.device, vkr.family, 0, &vkr.queue);
    vkr_fn.GetPhysicalDeviceMemoryProperties(vkr.physical, &vkr.memory);
    vkr.largest_heap = 0;
    // Only heaps on the card itself count, and the largest one is kept rather than their sum.
    for (uint32_t i = 0; i < vkr.memory.memoryHeapCount && i < VK_MAX_MEMORY_HEAPS; ++i)
        if ((vkr.memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) &&
            vkr.memory.memoryHeaps[i].size > vkr.largest_heap)
            vkr.largest_heap = vkr.memory.memoryHeaps[i].size;
    vkr_fn.GetPhysicalDeviceProperties(vkr.physical, &vkr.properties);
    vkr.timestamps = VK_NULL_HANDLE;
    vkr.tick_ms = 0.0;
    // Without timestamps on the graphics queue, or with a tick of no length, the pool stays null
    // and tick_ms stays 0. Otherwise the pool has two queries for each turn.
    if (vkr.properties.limits.timestampComputeAndGraphics && vkr.properties.limits.timestampPeriod > 0.0f) {
        VkQueryPoolCreateInfo pool = {
            VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO, nullptr, 0, VK_QUERY_TYPE_TIMESTAMP, 2 * VKR_TURNS, 0};
        if (vkr_fn.CreateQueryPool(vkr.device, &pool, nullptr, &vkr.timestamps) != VK_SUCCESS)
            vkr.timestamps = VK_NULL_HANDLE;
        // timestampPeriod is nanoseconds per tick, so a period of 10 gives 0.00001 ms. This is set
        // even if the pool could not be made, so the null pool and not tick_ms tells that there is
        // no timing.
        vkr.tick_ms = double(vkr.properties.limits.timestampPeriod) / 1000000.0;
    }
}

} // namespace

// ---------------------------------------------------------------- functions by name

int vkr_fetch_instance_functions(void) {
// The list macro expands this once per function name, which is both the table's member and, with
// "vk" in front, the text looked up. The return sits inside the macro, so the first name not found
// ends the whole function with 0.
#define VKR_FETCH(name)                                                                                      \
    vkr_fn.name = reinterpret_cast<PFN_vk##name>(vkr_fn.GetInstanceProcAddr(vkr.instance, "vk" #name));      \
    if (!vkr_fn.name) {                                                                                      \
        log_line("Vulkan: the loader lacks %s", "vk" #name);                                                 \
        return 0;                                                                                            \
    }
    // vkr.instance must be set before this runs, as each lookup is made for that instance.
    VKR_INSTANCE_FUNCTIONS(VKR_FETCH)
#undef VKR_FETCH
    return 1;
}

int vkr_fetch_device_functions(void) {
// Looked up through the device rather than the instance, so the pointers lead to this device's
// driver without the loader's dispatch between. They are valid for this device only.
#define VKR_FETCH(name)                                                                                      \
    vkr_fn.name = reinterpret_cast<PFN_vk##name>(vkr_fn.GetDeviceProcAddr(vkr.device, "vk" #name));          \
    if (!vkr_fn.name) {                                                                                      \
        log_line("Vulkan: the graphics card's driver lacks %s", "vk" #name);                                 \
        return 0;                                                                                            \
    }
    VKR_DEVICE_FUNCTIONS(VKR_FETCH)
#undef VKR_FETCH
    vkr_fn.WaitForPresentKHR = nullptr;
    // This function is optional, unlike those in the list: if it is not found, waiting for
    // presents is switched off and opening goes on. vkr_init's closing log line reads the flag
    // after this.
    if (vkr.present_wait) {
        vkr_fn.WaitForPresentKHR = reinterpret_cast<PFN_vkWaitForPresentKHR>(
            vkr_fn.GetDeviceProcAddr(vkr.device, "vkWaitForPresentKHR"));
        if (!vkr_fn.WaitForPresentKHR) vkr.present_wait = 0;
    }
    return 1;
}

// ---------------------------------------------------------------- opening

int vkr_choose_device(int32_t* present_wait_extensions) {
    *present_wait_extensions = 0;
    VkPhysicalDevice devices[MAX_DEVICES];
    uint32_t count = MAX_DEVICES;
    // count is the capacity going in and the number of cards coming out. VK_INCOMPLETE is
    // accepted, as the cards that fitted can still be judged.
    VkResult r = vkr_fn.EnumeratePhysicalDevices(vkr.instance, &count, devices);
    if ((r != VK_SUCCESS && r != VK_INCOMPLETE) || count == 0) return 0;
    // Starts below the lowest real score, so a usable card that scores 0 is still taken, and a
    // value still negative at the end means none was usable.
    int best_score = -1;
    for (uint32_t d = 0; d < count && d < MAX_DEVICES; ++d) {
        VkPhysicalDeviceProperties properties;
        vkr_fn.GetPhysicalDeviceProperties(devices[d], &properties);
        // The version is packed with the major number highest and the patch lowest, so a plain
        // comparison works: 1.3 with any patch passes and 1.2 does not.
        if (properties.apiVersion < VK_MAKE_API_VERSION(0, 1, 3, 0)) continue;
        VkQueueFamilyProperties families[MAX_FAMILIES];
        uint32_t family_count = MAX_FAMILIES;
        vkr_fn.GetPhysicalDeviceQueueFamilyProperties(devices[d], &family_count, families);
        int32_t family = -1;
        // Takes the first family that can both draw and present to this surface, since the backend
        // uses a single queue for both. A card that has these only in separate families is passed
        // over.
        for (uint32_t f = 0; f < family_count && f < MAX_FAMILIES && family < 0; ++f) {
            VkBool32 presents = VK_FALSE;
            if ((families[f].queueFlags & VK_QUEUE_GRAPHICS_BIT) &&
                vkr_fn.GetPhysicalDeviceSurfaceSupportKHR(devices[d], f, vkr.surface, &presents) ==
                    VK_SUCCESS &&
                presents)
                family = int32_t(f);
        }
        if (family < 0) continue;
        uint32_t extension_count = 0;
        VkExtensionProperties* extensions = device_extensions(devices[d], &extension_count);
        const int usable = has_extension(extensions, extension_count, VK_KHR_SWAPCHAIN_EXTENSION_NAME) &&
                           has_extension(extensions, extension_count, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME);
        // The wait extensions are a bonus, not a condition: a card without them stays usable.
        const int wait = has_extension(extensions, extension_count, VK_KHR_PRESENT_ID_EXTENSION_NAME) &&
                         has_extension(extensions, extension_count, VK_KHR_PRESENT_WAIT_EXTENSION_NAME);
        free(extensions);
        if (!usable) continue;
        // The kind of card outweighs the extensions: a discrete card without them scores 4 and
        // beats an integrated one with them at 3. Between two cards of the same kind the extra 1
        // decides.
        const int score = wait + (properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU     ? 4
                                  : properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU ? 2
                                                                                                    : 0);
        // The strict comparison leaves ties with the card listed first. Card, family and extension
        // flag are stored together so that they always describe the same card.
        if (score > best_score) {
            best_score = score;
            vkr.physical = devices[d];
            vkr.family = uint32_t(family);
            *present_wait_extensions = wait;
        }
    }
    return best_score >= 0;
}

void vkr_surface_format(VkFormat* format, VkColorSpaceKHR* colour_space) {
    VkSurfaceFormatKHR formats[MAX_FORMATS];
    uint32_t count = MAX_FORMATS;
    VkResult r = vkr_fn.GetPhysicalDeviceSurfaceFormatsKHR(vkr.physical, vkr.surface, &count, formats);
    // With no list to choose from, a common pair is handed back so that the caller has something
    // to try; a refusal then shows up when the swapchain is created.
    if ((r != VK_SUCCESS && r != VK_INCOMPLETE) || count == 0) {
        *format = VK_FORMAT_B8G8R8A8_UNORM;
        *colour_space = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
        return;
    }
    // Takes the first 8-bit UNORM format in the driver's order. UNORM matters because an sRGB
    // format would encode the shader's output again on writing. If neither layout is offered, the
    // first listed format is used whatever it is.
    for (uint32_t i = 0; i < count && i < MAX_FORMATS; ++i) {
        if ((formats[i].format == VK_FORMAT_B8G8R8A8_UNORM ||
             formats[i].format == VK_FORMAT_R8G8B8A8_UNORM) &&
            formats[i].colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) {
            *format = formats[i].format;
            *colour_space = formats[i].colorSpace;
            return;
        }
    }
    *format = formats[0].format;
    *colour_space = formats[0].colorSpace;
}

VkShaderModule vkr_shader_module(const uint32_t* words, size_t bytes) {
    // SPIR-V is a run of 32-bit words, so a size such as 10 bytes cannot be a whole module and is
    // turned down before Vulkan sees it.
    if (!words || bytes == 0 || bytes % 4) return VK_NULL_HANDLE;
    uint32_t* copy = static_cast<uint32_t*>(malloc(bytes));
    if (!copy) return VK_NULL_HANDLE;
    memcpy(copy, words, bytes);
    VkShaderModuleCreateInfo info = {VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO, nullptr, 0, bytes, copy};
    VkShaderModule module = VK_NULL_HANDLE;
    if (vkr_fn.CreateShaderModule(vkr.device, &info, nullptr, &module) != VK_SUCCESS) module = VK_NULL_HANDLE;
    // Vulkan reads the code only during the create call, so the copy can go at once, whether or
    // not the module was made.
    free(copy);
    return module;
}

// Returns 1 when the backend is ready except for the window's images, and 0 otherwise. The steps
// cannot be reordered freely, as most read handles or flags that the ones above stored in vkr.
int vkr_init(void* window) {
    vkr.window = static_cast<HWND>(window);
    // A working value of 60 Hz until a swapchain is made and the monitor is asked.
    vkr.refresh_period_ms = 1000.0 / 60.0;
    vkr.open_turn = -1;
    vkr.last_presented_turn = vkr.turn_before_last = -1;

    // 1. The loader.
    vkr.loader = LoadLibraryA("vulkan-1.dll");
    if (!vkr.loader) return 0;
    // The only Vulkan function taken from the library by name; the others are obtained through it,
    // directly or by way of the tables.
    vkr_fn.GetInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(
        reinterpret_cast<void*>(GetProcAddress(vkr.loader, "vkGetInstanceProcAddr")));
    if (!vkr_fn.GetInstanceProcAddr) return 0;
    // Asked with a null instance because none exists yet, which Vulkan allows only for a few
    // functions such as this one.
    vkr_fn.CreateInstance = reinterpret_cast<PFN_vkCreateInstance>(
        vkr_fn.GetInstanceProcAddr(VK_NULL_HANDLE, "vkCreateInstance"));
    if (!vkr_fn.CreateInstance) return 0;

    // 2. The instance.
    VkApplicationInfo application = {VK_STRUCTURE_TYPE_APPLICATION_INFO, nullptr, "Vexalon", 1, "VEXA+", 1,
                                     VK_MAKE_API_VERSION(0, 1, 3, 0)};
    const char* instance_extensions[] = {VK_KHR_SURFACE_EXTENSION_NAME, VK_KHR_WIN32_SURFACE_EXTENSION_NAME};
    VkInstanceCreateInfo instance = {
        VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO, nullptr, 0, &application, 0, nullptr, 2, instance_extensions};
    if (vkr_fn.CreateInstance(&instance, nullptr, &vkr.instance) != VK_SUCCESS) return 0;
    if (!vkr_fetch_instance_functions()) return 0;

    // 3. The window's surface and the card.
    VkWin32SurfaceCreateInfoKHR surface = {VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR, nullptr, 0,
                                           GetModuleHandleA(nullptr), vkr.window};
    int32_t wait_extensions = 0;
    // The surface comes first because the choice of card tests whether each can present to it.
    if (vkr_fn.CreateWin32SurfaceKHR(vkr.instance, &surface, nullptr, &vkr.surface) != VK_SUCCESS ||
        !vkr_choose_device(&wait_extensions)) {
        log_line(NO_CARD);
        return 0;
    }

    // 4. Features.
    VkPhysicalDevicePresentWaitFeaturesKHR wait_features = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_WAIT_FEATURES_KHR, nullptr, VK_FALSE};
    VkPhysicalDevicePresentIdFeaturesKHR id_features = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_ID_FEATURES_KHR, nullptr, VK_FALSE};
    VkPhysicalDeviceVulkan13Features features13 = {};
    features13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    // Structures of an extension may be chained only if the card has it. Left out of the chain,
    // both stay VK_FALSE, so present_wait below becomes 0.
    if (wait_extensions) {
        features13.pNext = &id_features;
        id_features.pNext = &wait_features;
    }
    VkPhysicalDeviceFeatures2 features = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &features13, {}};
    vkr_fn.GetPhysicalDeviceFeatures2(vkr.physical, &features);
    if (!features13.dynamicRendering) {
        log_line("Vulkan: the card cannot draw without render passes (dynamic rendering)");
        return 0;
    }
    // Listing an extension does not mean that its feature is on, so both feature bits are needed
    // as well.
    vkr.present_wait = wait_extensions && id_features.presentId && wait_features.presentWait;

    // 5. The device.
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue = {
        VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO, nullptr, 0, vkr.family, 1, &priority};
    // The two required extensions stand first and the optional two last, so passing a count of 2
    // instead of 4 drops just the optional ones. Keep that order when adding any.
    const char* device_extensions_wanted[4] = {
        VK_KHR_SWAPCHAIN_EXTENSION_NAME, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME,
        VK_KHR_PRESENT_ID_EXTENSION_NAME, VK_KHR_PRESENT_WAIT_EXTENSION_NAME};
    // A fresh chain is built for switching on. Passing the queried one back would enable every
    // feature the card reported, not only those used here.
    VkPhysicalDeviceVulkan13Features on13 = {};
    on13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    on13.dynamicRendering = VK_TRUE;
    VkPhysicalDevicePresentIdFeaturesKHR id_on = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_ID_FEATURES_KHR,
                                                  nullptr, VK_TRUE};
    VkPhysicalDevicePresentWaitFeaturesKHR wait_on = {
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_WAIT_FEATURES_KHR, nullptr, VK_TRUE};
    if (vkr.present_wait) {
        on13.pNext = &id_on;
        id_on.pNext = &wait_on;
    }
    VkPhysicalDeviceFeatures2 on = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &on13, {}};
    // These three are copied from the card's own answer, since asking for a feature it lacks would
    // make device creation fail.
    on.features.depthClamp = features.features.depthClamp;
    on.features.samplerAnisotropy = features.features.samplerAnisotropy;
    on.features.textureCompressionBC = features.features.textureCompressionBC;
    vkr.depth_clamp = features.features.depthClamp;
    // The features travel in the pNext chain, so the last member, the older way of passing them,
    // has to be null.
    VkDeviceCreateInfo device = {VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO,
                                 &on,
                                 0,
                                 1,
                                 &queue,
                                 0,
                                 nullptr,
                                 vkr.present_wait ? 4u : 2u,
                                 device_extensions_wanted,
                                 nullptr};
    if (vkr_fn.CreateDevice(vkr.physical, &device, nullptr, &vkr.device) != VK_SUCCESS) {
        log_line("Vulkan: the graphics card could not be opened");
        return 0;
    }

    // 6-8. Functions, queue, memory and the card's properties.
    if (!vkr_fetch_device_functions()) return 0;
    read_card_properties();
    vkr.anisotropy = on.features.samplerAnisotropy;
    vkr.bc7 = 0;
    // bc7 is set only if the compression feature was enabled on the device and the format can be
    // sampled with optimal tiling.
    if (features.features.textureCompressionBC) {
        VkFormatProperties bc7;
        vkr_fn.GetPhysicalDeviceFormatProperties(vkr.physical, VK_FORMAT_BC7_UNORM_BLOCK, &bc7);
        vkr.bc7 = (bc7.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) != 0;
    }

    // 9. The vertex colours' format.
    VkFormatProperties colours;
    vkr_fn.GetPhysicalDeviceFormatProperties(vkr.physical, VK_FORMAT_B8G8R8A8_UNORM, &colours);
    // Buffer support is reported apart from image support: a card can sample this format and still
    // be unable to fetch it as a vertex attribute.
    if (!(colours.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT)) {
        log_line("Vulkan: the card cannot read vertex colours as stored");
        return 0;
    }

    // 10-12.
    choose_no_vsync_mode();
    if (!make_turns() || !make_layouts()) {
        log_line(SET_UP_FAILED);
        return 0;
    }

    // 13. Shaders and the game pipelines.
    int modules = 1;
    // The loop goes on past a refused module and the result is tested once after it; the game
    // pipelines are then not attempted.
    for (uint32_t i = 0; i < VKR_SHADER_MODULES; ++i) {
        vkr.modules[i] = vkr_shader_module(vkr_shader_code[i].words, vkr_shader_code[i].bytes);
        if (!vkr.modules[i]) modules = 0;
    }
    if (!modules || !vkr_make_game_pipelines()) {
        log_line("Vulkan: the shaders were not accepted");
        return 0;
    }

    // 14. Samplers, the window pipelines for the format the window will likely get, the white
    // texture and the picture-size targets.
    vkr_make_samplers();
    VkFormat format;
    VkColorSpaceKHR colour_space;
    vkr_surface_format(&format, &colour_space);
    // Built before any swapchain exists, so that vkr_make_swapchain builds them again only if the
    // real format differs from window_pipelines_format.
    vkr_make_window_pipelines(format);
    // All four bytes are 0xFF, so the pixel is opaque white in any channel order.
    const uint32_t white_pixel = 0xFFFFFFFFu;
    if (!vkr_image_create(&vkr.white, 1, 1, 1, VK_FORMAT_R8G8B8A8_UNORM,
                          VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT) ||
        !vkr_image_upload(&vkr.white, &white_pixel) || !vkr_make_picture_targets()) {
        log_line(SET_UP_FAILED);
        return 0;
    }

    // Static, so that a pointer kept to the table stays valid after vkr_init returns.
    static const UiTextureHooks ui_hooks = {vkr_ui_texture_create, vkr_ui_texture_update,
                                            vkr_ui_texture_destroy};
    ui_set_texture_hooks(&ui_hooks);

    // 15.
    const uint32_t api = vkr.properties.apiVersion, driver = vkr.properties.driverVersion;
    // The packed version has the major number from bit 22 and the minor in the ten bits from bit
    // 12. For 1.3, 0x403000 shifted by 22 gives 1, and shifted by 12 gives 0x403, whose low ten
    // bits are 3.
    log_line("Vulkan %u.%u on %s (driver %u.%u); %s", (api >> 22) & 0x7F, (api >> 12) & 0x3FF,
             vkr.properties.deviceName, driver >> 22, (driver >> 14) & 0xFF,
             vkr.present_wait ? "frames are started when the display has shown the last one"
                              : "frames wait inside the hand-over");
    return 1;
}

// ---------------------------------------------------------------- the window's images

int vkr_make_swapchain(VkPresentModeKHR mode) {
    VkrWindowImages& w = vkr.images;
    const char* reason = nullptr;
    // Read before the fields are cleared below. It stays null when there is no swapchain to
    // replace, at the first making or after a minimised spell, and then the making is neither
    // counted as a remake nor given a reason in the log.
    if (w.swapchain) reason = w.reason ? w.reason : "asked for";

    // Frames already submitted may still use the views and semaphores destroyed below, so the
    // device has to finish first.
    vkr_fn.DeviceWaitIdle(vkr.device);
    vkr_turns_settle();

    // The swapchain retired by the previous remake goes only now, so at most one retired swapchain
    // is held.
    if (w.old_swapchain) vkr_fn.DestroySwapchainKHR(vkr.device, w.old_swapchain, nullptr);
    w.old_swapchain = VK_NULL_HANDLE;
    destroy_window_image_objects();
    // Held in a local while the field is null, so an early return leaves no swapchain on record.
    // Each path below must either destroy it or hand it on.
    VkSwapchainKHR replaced = w.swapchain;
    w.swapchain = VK_NULL_HANDLE;
    // Cleared up front; the failures further down that want another attempt set it again.
    w.remake = 0;
    w.reason = nullptr;
    // Present ids must rise within one swapchain, and a new one starts its own count.
    w.present_id = 0;
    w.presents_on_new = 0;

    VkSurfaceCapabilitiesKHR caps;
    if (vkr_fn.GetPhysicalDeviceSurfaceCapabilitiesKHR(vkr.physical, vkr.surface, &caps) != VK_SUCCESS) {
        // The counter lets only the first failure be logged, as this may be tried again and again.
        if (vkr.surface_unreadable_lines++ == 0) log_line("Vulkan: the window's surface cannot be read");
        if (replaced) vkr_fn.DestroySwapchainKHR(vkr.device, replaced, nullptr);
        return 0;
    }
    VkExtent2D extent = caps.currentExtent;
    // This width is Vulkan's sign that the surface has no size of its own and takes that of the
    // swapchain, so the window's client area is used.
    if (extent.width == 0xFFFFFFFFu) client_size(&extent.width, &extent.height);
    // Some window systems (Wine's) report a minimised window's surface as 1 x 1: its client
    // area is what tells.
    uint32_t client_width = 0, client_height = 0;
    client_size(&client_width, &client_height);
    if (IsIconic(vkr.window) || client_width == 0 || client_height == 0) extent = VkExtent2D{0, 0};
    // Vulkan does not allow a swapchain of zero size, so none is made. The old one is destroyed,
    // and remake stays 0 with the swapchain null.
    if (extent.width == 0 || extent.height == 0) {
        if (vkr.no_size_lines++ == 0)
            log_line("Vulkan: the window has no size (minimised?): nothing shown until it has");
        if (replaced) vkr_fn.DestroySwapchainKHR(vkr.device, replaced, nullptr);
        return 0;
    }

    VkFormat format;
    VkColorSpaceKHR colour_space;
    vkr_surface_format(&format, &colour_space);
    // Aims for three images within the surface's limits, where a maximum of 0 means no limit. A
    // minimum of 2 with no maximum gives 3, and a minimum and maximum of 2 give 2. The array size
    // is applied last because the handles must fit in it.
    uint32_t count = caps.minImageCount > 3 ? caps.minImageCount : 3;
    if (caps.maxImageCount && count > caps.maxImageCount) count = caps.maxImageCount;
    if (count > VKR_MAX_WINDOW_IMAGES) count = VKR_MAX_WINDOW_IMAGES;
    VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    // If opaque is not offered, the lowest supported bit is taken, as a value and its two's
    // complement share only that bit: 0xC and 0xFFFFFFF4 give 0x4.
    if (!(caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) && caps.supportedCompositeAlpha)
        alpha =
            VkCompositeAlphaFlagBitsKHR(caps.supportedCompositeAlpha & (~caps.supportedCompositeAlpha + 1));
    VkSwapchainCreateInfoKHR info = {};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = vkr.surface;
    info.minImageCount = count;
    info.imageFormat = format;
    info.imageColorSpace = colour_space;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = alpha;
    info.presentMode = mode;
    info.clipped = VK_TRUE;
    // Naming the old swapchain lets the driver reuse its resources. It is retired by this call
    // even if the call fails, so it cannot be put back into use.
    info.oldSwapchain = replaced;
    VkResult r = vkr_fn.CreateSwapchainKHR(vkr.device, &info, nullptr, &w.swapchain);
    if (r != VK_SUCCESS) {
        log_line("Vulkan: the window's images were refused (%d; %u images of %ux%u, format %d, mode %d)",
                 int(r), count, extent.width, extent.height, int(format), int(mode));
        w.swapchain = VK_NULL_HANDLE;
    }
    // After success the old one is kept until the next remake; after a failure there is nothing to
    // follow it and it is destroyed here.
    if (replaced) {
        if (w.swapchain)
            w.old_swapchain = replaced;
        else
            vkr_fn.DestroySwapchainKHR(vkr.device, replaced, nullptr);
    }
    // Pipelines are tied to the format they draw into, so they are rebuilt only when it has
    // changed.
    if (!w.swapchain || (format != vkr.window_pipelines_format && !vkr_make_window_pipelines(format))) {
        log_line("Vulkan: the window's images could not be made");
        return 0;
    }
    w.format = format;
    w.colour_space = colour_space;
    w.extent = extent;

    uint32_t image_count = VKR_MAX_WINDOW_IMAGES;
    r = vkr_fn.GetSwapchainImagesKHR(vkr.device, w.swapchain, &image_count, w.images);
    if (r != VK_SUCCESS && r != VK_INCOMPLETE) image_count = 0;
    for (uint32_t i = 0; i < image_count && i < VKR_MAX_WINDOW_IMAGES; ++i) {
        VkImageViewCreateInfo view = {VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO,
                                      nullptr,
                                      0,
                                      w.images[i],
                                      VK_IMAGE_VIEW_TYPE_2D,
                                      format,
                                      {},
                                      {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}};
        if (vkr_fn.CreateImageView(vkr.device, &view, nullptr, &w.views[i]) != VK_SUCCESS)
            w.views[i] = VK_NULL_HANDLE;
        w.present[i] = new_semaphore();
        // The count is raised before the check so that destroy_window_image_objects also covers
        // the slot that has just failed.
        w.count = i + 1;
        if (!w.views[i] || !w.present[i]) {
            log_line("Vulkan: the window's images could not be made");
            destroy_window_image_objects();
            // The new swapchain itself stays in place; the next attempt takes it as the one to
            // replace.
            w.remake = 1;
            return 0;
        }
    }
    if (w.count == 0) {
        log_line("Vulkan: the window's images could not be made");
        w.remake = 1;
        return 0;
    }
    // An acquire on the old swapchain may have left a semaphore signalled with nothing to wait on
    // it. Such a semaphore cannot be reset, so each is replaced, which the idle wait above
    // permits.
    for (RenderTurn& turn : vkr.turns) {
        if (turn.acquire) vkr_fn.DestroySemaphore(vkr.device, turn.acquire, nullptr);
        turn.acquire = new_semaphore();
    }

    // Kept, with the extent, for vkr_surface_unchanged to compare against.
    w.transform = caps.currentTransform;
    w.mode = mode;
    vkr_start_vblank_waiter();
    // The window may by now be on another monitor with another rate.
    read_refresh_period();
    if (reason) ++vkr.remakes;
    log_line("Vulkan: %u window images of %ux%u, frames shown %s%s%s%s", w.count, extent.width, extent.height,
             mode_words(mode), reason ? " (made again: " : "", reason ? reason : "", reason ? ")" : "");
    return 1;
}

// Works out the extent from the surface as vkr_make_swapchain does and compares it and the
// transform with those of the current images. A surface that cannot be read counts as changed, so
// doubt leads to a remake.
int vkr_surface_unchanged(void) {
    VkSurfaceCapabilitiesKHR caps;
    if (vkr_fn.GetPhysicalDeviceSurfaceCapabilitiesKHR(vkr.physical, vkr.surface, &caps) != VK_SUCCESS)
        return 0;
    VkExtent2D extent = caps.currentExtent;
    if (extent.width == 0xFFFFFFFFu) client_size(&extent.width, &extent.height);
    return extent.width == vkr.images.extent.width && extent.height == vkr.images.extent.height &&
           caps.currentTransform == vkr.images.transform;
}

void vkr_resize(void) {
    // A size message can come before vkr_init has opened a device; there is nothing to resize
    // then.
    if (!vkr.device) return;
    vkr_make_picture_targets();
    // The images are kept only if they exist, no remake is already due and the surface still
    // matches. An earlier request is therefore never cancelled here.
    if (vkr.images.swapchain && !vkr.images.remake && vkr_surface_unchanged()) {
        if (vkr.kept_on_resize_lines < KEPT_ON_RESIZE_LINES) {
            ++vkr.kept_on_resize_lines;
            log_line("Vulkan: told of a new size, the window's the same: its images kept");
        }
        return;
    }
    // Only a request: the remake waits for a call of vkr_make_swapchain, which uses the reason in
    // its log line.
    vkr.images.remake = 1;
    vkr.images.reason = "the window's or the picture's size changed";
}

// The fallback keeps callers from getting a period of 0 if they ask before vkr_init has set one.
double vkr_refresh_period_ms(void) {
    return vkr.refresh_period_ms > 0.0 ? vkr.refresh_period_ms : 1000.0 / 60.0;
}

uint64_t vkr_picture_memory_bytes(void) {
    return vkr.picture_bytes;
}

// The entries are matched to RendererOps by position, so a member added or moved there needs the
// same change here.
const RendererOps vkr_renderer = {
    "Vulkan",
    vkr_init,
    vkr_resize,
    vkr_texture_upload,
    vkr_texture_destroy,
    vkr_draw_frame,
    vkr_present,
    vkr_refresh_timing,
    vkr_gpu_busy,
    vkr_picture_shown,
    vkr_read_game_picture,
    vkr_read_composition,
    vkr_read_panel_target,
    vkr_compressed_upload,
    vkr_bc7_supported,
    vkr_read_layer,
};
