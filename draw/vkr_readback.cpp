// Copies of what the renderer drew, read back from the card: the window's composition, the
// panel target and the game picture. Each ends the open turn and waits for it (at most 5 s);
// every failure answers null without a log line. Main thread only.
#include "draw/vkr_internal.h"
#include "draw/draw_hooks.h"
#include "draw/renderer.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include <stdlib.h>
#include <string.h>

namespace {

// Submits the open turn and waits for it. 0 when the card refused it, lost the device or did
// not finish in time: then the window's images are made again at the next present.
int finish_turn(void) {
    // The wait is tried only for a turn that was submitted. A missing turn, a refused one and a
    // wait that runs out all fall through to the same marks below.
    RenderTurn* turn = vkr_turn_submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
    if (turn && turn->submitted && vkr_turn_wait(turn, VKR_READ_BACK_TIMEOUT_NS)) return 1;
    vkr.images.remake = 1;
    // The first reason stays: a reason already set by an earlier failure is not written over.
    if (!vkr.images.reason) vkr.images.reason = "the graphics card lost";
    return 0;
}

// Records the copy of the whole image into the start of the buffer. The image must already be in
// the transfer-source layout, and the buffer must hold width * height * 4 bytes: the zero row
// length and image height in the region mean tightly packed rows.
void copy_to_buffer(VkCommandBuffer commands, const GpuImage& image, const TurnBuffer& buffer) {
    VkBufferImageCopy region = {
        0, 0, 0, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1}, {0, 0, 0}, {image.width, image.height, 1}};
    vkr_fn.CmdCopyImageToBuffer(commands, image.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer.buffer, 1,
                                &region);
    // Waiting for the turn does not by itself make the copy's writes visible to the processor.
    // This barrier does, so the later memcpy from the mapped memory reads the finished pixels.
    VkMemoryBarrier host = {VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, VK_ACCESS_TRANSFER_WRITE_BIT,
                            VK_ACCESS_HOST_READ_BIT};
    vkr_fn.CmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                              &host, 0, nullptr, 0, nullptr);
}

// Hands the buffer and its memory to the turn that vkr_turn_begin returns instead of freeing them
// here, because after a wait that ran out the card may still be copying into them. The struct is
// cleared, so a second call finds no buffer and does nothing.
void let_go_of_buffer(TurnBuffer* buffer) {
    if (buffer->buffer)
        vkr_turn_defer(vkr_turn_begin(), VK_NULL_HANDLE, VK_NULL_HANDLE, buffer->buffer, buffer->memory);
    *buffer = TurnBuffer{};
}

// Reads a shader-readable picture-size target whole: the bytes as stored, or null.
uint32_t* read_target(const GpuImage& image) {
    if (!vkr.device || !image.image) return nullptr;
    // Widened to 64 bits before the multiplication, so that a large picture cannot wrap a 32-bit
    // product.
    const VkDeviceSize bytes = VkDeviceSize(image.width) * image.height * 4;
    TurnBuffer buffer;
    // The buffer is made before anything is recorded, so a failure here leaves the turn's commands
    // and the image's layout as they were.
    if (!vkr_buffer_create(&buffer, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT)) return nullptr;
    VkCommandBuffer commands = vkr_turn_begin()->commands;
    // The layout change waits for both the drawing into the target and the shaders that sample it,
    // since earlier commands of this same turn may do either.
    vkr_image_barrier(commands, image.image, VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                      VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                      VK_ACCESS_TRANSFER_READ_BIT);
    copy_to_buffer(commands, image, buffer);
    // Puts the target back in the layout the shaders expect, within the same turn. Without it the
    // next draw that samples the target would find it in the transfer layout.
    vkr_image_barrier(commands, image.image, VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, 0, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                      VK_ACCESS_SHADER_READ_BIT);
    uint32_t* pixels = nullptr;
    // The mapped bytes are read only after a finished wait. The caller owns the malloc'd copy;
    // when malloc fails the answer is null, but the buffer is still let go of below.
    if (finish_turn()) {
        pixels = static_cast<uint32_t*>(malloc(size_t(bytes)));
        if (pixels) memcpy(pixels, buffer.mapped, size_t(bytes));
    }
    let_go_of_buffer(&buffer);
    return pixels;
}

// Ends a read-back of an image drawn in this turn's commands: copies it to the buffer, waits for
// the turn, and hands back its words as 0xAARRGGBB (malloc'd, null when the turn failed); the image
// and the buffer are let go of in every case.
uint32_t* read_drawn_image(VkCommandBuffer commands, GpuImage* image, TurnBuffer* buffer, VkFormat format,
                           int32_t* width, int32_t* height) {
    const uint32_t W = image->width, H = image->height;
    const VkDeviceSize bytes = VkDeviceSize(W) * H * 4;
    vkr_image_barrier(commands, image->image, VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT);
    copy_to_buffer(commands, *image, *buffer);
    uint32_t* pixels = nullptr;
    // Width and height are written only together with pixels, so after a failure they keep the
    // zeros the callers stored first.
    if (finish_turn()) {
        pixels = static_cast<uint32_t*>(malloc(size_t(bytes)));
        if (pixels) {
            memcpy(pixels, buffer->mapped, size_t(bytes));
            // In this format red lies in the low byte, so red and blue change places while alpha
            // and green stay: bytes 10 20 30 FF (hex) read as 0xFF302010 and become 0xFF102030.
            // Words of another format are handed on unchanged.
            if (format == VK_FORMAT_R8G8B8A8_UNORM)
                for (size_t i = 0; i < size_t(W) * H; ++i) {
                    const uint32_t p = pixels[i];
                    pixels[i] = (p & 0xFF00FF00u) | (p & 0xFF) << 16 | ((p >> 16) & 0xFF);
                }
            *width = int32_t(W);
            *height = int32_t(H);
        }
    }
    let_go_of_buffer(buffer);
    vkr_image_destroy(image);
    return pixels;
}

} // namespace

// Takes a word with red in its low byte and gives 0xAARRGGBB with each colour multiplied by alpha,
// rounded down. For example 0x800064FF (alpha 128, red 255, green 100, blue 0) gives 0x80803200:
// 255 * 128 / 255 = 128 and 100 * 128 / 255 = 50.
uint32_t vkr_premultiplied_word(uint32_t rgba_bytes) {
    const uint32_t r = rgba_bytes & 0xFF, g = (rgba_bytes >> 8) & 0xFF, b = (rgba_bytes >> 16) & 0xFF,
                   a = rgba_bytes >> 24;
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

// Draws the composition once more into an image of its own, at the window's client size, and reads
// that one. The window's own images are not touched.
uint32_t* vkr_read_composition(int32_t* width, int32_t* height) {
    *width = *height = 0;
    const VkFormat format = vkr.images.format;
    RECT r = {0, 0, 0, 0};
    // Vulkan pipelines fit only the target format they were built for, so the image must have the
    // format of the window's pipelines. An empty client area also answers null, as an image cannot
    // have a zero side.
    if (!vkr.device || format == VK_FORMAT_UNDEFINED || format != vkr.window_pipelines_format ||
        !GetClientRect(vkr.window, &r) || r.right - r.left <= 0 || r.bottom - r.top <= 0)
        return nullptr;
    const uint32_t W = uint32_t(r.right - r.left), H = uint32_t(r.bottom - r.top);
    GpuImage image;
    if (!vkr_image_create(&image, W, H, 1, format,
                          VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT))
        return nullptr;
    // Sized from the picture itself: a copy past a buffer's end can kill the process.
    const VkDeviceSize bytes = VkDeviceSize(image.width) * image.height * 4;
    TurnBuffer buffer;
    if (!vkr_buffer_create(&buffer, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT)) {
        vkr_image_destroy(&image);
        return nullptr;
    }
    VkCommandBuffer commands = vkr_turn_begin()->commands;
    // The image is new, so its old contents may be dropped (layout undefined) and there is no
    // earlier work to wait for.
    vkr_image_barrier(commands, image.image, VK_IMAGE_ASPECT_COLOR_BIT, 1, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    vkr_compose(commands, image.view, VkExtent2D{W, H});
    return read_drawn_image(commands, &image, &buffer, format, width, height);
}

uint32_t* vkr_read_panel_target(int32_t* width, int32_t* height) {
    *width = *height = 0;
    if (!vkr.late || !vkr.panel.content) return nullptr;
    uint32_t* pixels = read_target(vkr.panel);
    if (!pixels) return nullptr;
    // The target's words are converted in place, in the malloc'd copy; the panel image itself
    // keeps its stored values.
    for (size_t i = 0; i < size_t(vkr.panel.width) * vkr.panel.height; ++i)
        pixels[i] = vkr_premultiplied_word(pixels[i]);
    *width = int32_t(vkr.panel.width);
    *height = int32_t(vkr.panel.height);
    return pixels;
}

// Hands back the words just as the picture's image stores them, with no change of byte order or
// alpha, unlike the other read-backs here.
uint32_t* vkr_read_game_picture(int32_t* width, int32_t* height) {
    *width = *height = 0;
    uint32_t* pixels = read_target(vkr.picture);
    if (!pixels) return nullptr;
    *width = int32_t(vkr.picture.width);
    *height = int32_t(vkr.picture.height);
    return pixels;
}

uint32_t* vkr_read_layer(int32_t layer, int32_t* width, int32_t* height) {
    *width = *height = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    // The range is tested before painting, so a layer number outside it never reaches
    // paint_overlay_layer. A null list leaves content null, which the test below turns into a null
    // answer.
    const UiDrawList* list =
        layer >= 0 && layer < int32_t(OVERLAY_LAYERS) ? paint_overlay_layer(layer, &x, &y, &w, &h) : nullptr;
    const UiDrawList* content = list ? ui_list_to_draw(list) : nullptr;
    const VkFormat format = vkr.images.format;
    // The canvas sides are tested for being above zero before they are cast: -1 as unsigned would
    // be 4294967295. Sides past the card's limit are refused before an image is asked for.
    if (!vkr.device || !content || format == VK_FORMAT_UNDEFINED || format != vkr.window_pipelines_format ||
        content->canvas_width <= 0 || content->canvas_height <= 0 ||
        uint32_t(content->canvas_width) > vkr.properties.limits.maxImageDimension2D ||
        uint32_t(content->canvas_height) > vkr.properties.limits.maxImageDimension2D)
        return nullptr;
    const uint32_t W = uint32_t(content->canvas_width), H = uint32_t(content->canvas_height);
    GpuImage image;
    if (!vkr_image_create(&image, W, H, 1, format,
                          VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT))
        return nullptr;
    const VkDeviceSize bytes = VkDeviceSize(image.width) * image.height * 4;
    TurnBuffer buffer;
    if (!vkr_buffer_create(&buffer, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT)) {
        vkr_image_destroy(&image);
        return nullptr;
    }
    // The composition's own extent is put back after: the layer is drawn at its canvas size.
    const VkImageView kept_view = vkr.compose_view;
    const VkExtent2D kept_extent = vkr.compose_extent;
    VkCommandBuffer commands = vkr_turn_begin()->commands;
    vkr_image_barrier(commands, image.image, VK_IMAGE_ASPECT_COLOR_BIT, 1, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    vkr_compose_list_alone(commands, image.view, VkExtent2D{W, H}, list);
    // Restored as soon as the layer is recorded and before the turn is submitted, so every outcome
    // of the read leaves the composition's state as it was found.
    vkr.compose_view = kept_view;
    vkr.compose_extent = kept_extent;
    return read_drawn_image(commands, &image, &buffer, format, width, height);
}
