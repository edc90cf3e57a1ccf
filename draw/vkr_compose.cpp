// The window's composition: the wallpaper, the game picture in its rectangle (plain or
// through a CRT filter), the panel target and the overlay layers (the program's UI draw
// lists), with the window layer's blurred extra pictures; the window pipelines and the UI
// toolkit's textures. Main thread only.
#include "draw/vkr_internal.h"
#include "draw/draw_hooks.h"
#include "draw/renderer.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include <string.h>

namespace {

// One block serves two kinds of draw, which fill it differently. vkr_draw_ui_list puts scale and
// origin, pixel size, tint and band in it; vkr_draw_fullscreen_pass puts the blur step and radius,
// the used part of the source with its half texel, and the opacity in it. A change of layout must
// therefore suit both, as well as their shaders.
struct UiPush {
    float place[4];
    float window[4];
    float fade[4];
    float band[4];
};
static_assert(sizeof(UiPush) == VKR_PUSH_BYTES, "UiPush");

const VkColorComponentFlags ALL_CHANNELS =
    VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;

// The colour is source + target * (1 - source alpha), but the target's alpha is simply replaced by
// the source's. Drawing alpha 0.5 over alpha 0.5 leaves 0.5.
const VkPipelineColorBlendAttachmentState PREMULTIPLIED = {
    VK_TRUE,         VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
    VK_BLEND_OP_ADD, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ZERO,
    VK_BLEND_OP_ADD, ALL_CHANNELS};
// Alpha builds up like the colour: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. A picture drawn into
// a transparent blur target needs this, because its alpha is used again when the result is laid
// over the window.
const VkPipelineColorBlendAttachmentState ACCUMULATING = {
    VK_TRUE,         VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
    VK_BLEND_OP_ADD, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
    VK_BLEND_OP_ADD, ALL_CHANNELS};

// The CRT variants in order: (scan strength, mask).
struct CrtVariant {
    float scan;
    int32_t mask;
};
// The order is tied to the arithmetic in vkr_crt_variant, whose result indexes the pipelines built
// from this table. Reordering the rows means changing both.
const CrtVariant CRT_VARIANTS[VKR_CRT_VARIANTS] = {{0.0f, 1}, {0.15f, 0}, {0.15f, 1}, {0.25f, 0}, {0.25f, 1}};

// Set near the start of vkr_compose and read again by vkr_draw_panel_target, so that the panels
// are filtered like the game picture beneath them.
VkSampler g_picture_sampler; // the game picture's sampler of the composition being recorded

void push_picture(VkCommandBuffer commands, VkPipelineLayout layout, VkImageView view, VkSampler sampler) {
    vkr_push_descriptors(commands, layout, VK_NULL_HANDLE, 0, view, sampler);
}

void begin_rendering(VkCommandBuffer commands, VkImageView view, VkExtent2D area, VkAttachmentLoadOp load,
                     VkClearColorValue clear) {
    VkRenderingAttachmentInfo colour = vkr_colour_attachment(view, load, clear);
    VkRenderingInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    info.renderArea = {{0, 0}, area};
    info.layerCount = 1;
    info.colorAttachmentCount = 1;
    info.pColorAttachments = &colour;
    vkr_fn.CmdBeginRendering(commands, &info);
}

// Colour writes of one pass made visible to the next pass's loads and samples.
void attachment_writes_done(VkCommandBuffer commands) {
    // Ending a pass and beginning another on the same image does not order them by itself. Without
    // this barrier, a pass that loads its target might not see the colours written just before.
    VkMemoryBarrier barrier = {VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr,
                               VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                               VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT};
    vkr_fn.CmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                              VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, 1, &barrier, 0, nullptr, 0,
                              nullptr);
}

// Layers without a list are skipped. The others are drawn whole (part 0) with the ordinary blend,
// inside the pass that is already open.
void draw_layer(VkCommandBuffer commands, uint32_t n) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    const UiDrawList* list = paint_overlay_layer(int32_t(n), &x, &y, &w, &h);
    if (list) vkr_draw_ui_list(commands, list, x, y, w, h, 0, 0);
}

// Null handles are skipped and destroyed ones are set to null, so this also cleans up after a
// creation that failed halfway, and running it twice does no harm.
void destroy_window_pipelines(void) {
    VkPipeline* all[] = {&vkr.present_pipeline, &vkr.over_pipeline,  &vkr.ui_pipeline,
                         &vkr.ui_accumulating,  &vkr.layer_pipeline, &vkr.blur_pipeline};
    for (VkPipeline* p : all) {
        if (*p) vkr_fn.DestroyPipeline(vkr.device, *p, nullptr);
        *p = VK_NULL_HANDLE;
    }
    for (VkPipeline& p : vkr.crt_pipelines) {
        if (p) vkr_fn.DestroyPipeline(vkr.device, p, nullptr);
        p = VK_NULL_HANDLE;
    }
}

// Blurs and fades extra picture n of the window layer over the composition target (the
// window pass ended; it is ended again afterwards).
void blur_layer_picture(VkCommandBuffer commands, int32_t n, int32_t lx, int32_t ly, int32_t lw, int32_t lh);

} // namespace

// ---------------------------------------------------------------- pipelines

int32_t vkr_crt_variant(uint32_t scan_kind, uint32_t mask) {
    // Scan kinds wrap at 3. Kind 0 without a mask gives -1, which vkr_compose takes as the plain
    // present pipeline; with a mask it gives 0. Kind 2 with a mask gives 2 * 2 - 1 + 1 = 4, the
    // row {0.25, 1}.
    const uint32_t k = scan_kind % 3, m = mask ? 1 : 0;
    if (k == 0) return m ? 0 : -1;
    return int32_t(k * 2 - 1 + m);
}

// Builds the complete set for one target format, or none of it: if a single pipeline fails, all
// are destroyed and 0 is returned. The format is recorded only on success, so a value other than
// VK_FORMAT_UNDEFINED means that the set is complete.
int vkr_make_window_pipelines(VkFormat format) {
    if (vkr.window_pipelines_format != VK_FORMAT_UNDEFINED) {
        // Submitted work may still be using the old pipelines, and Vulkan forbids destroying them
        // until it has finished.
        vkr_fn.DeviceWaitIdle(vkr.device);
        destroy_window_pipelines();
        vkr.window_pipelines_format = VK_FORMAT_UNDEFINED;
    }
    VkShaderModule* m = vkr.modules;
    const VkShaderModule present_vs = m[VKR_SHADER_PRESENT_VS], ui_vs = m[VKR_SHADER_UI_VS];
    vkr.present_pipeline = vkr_pipeline_create(VKR_GAME_KIND, present_vs, m[VKR_SHADER_PRESENT_PS], nullptr,
                                               format, nullptr, "present_vs", "present_ps");
    vkr.over_pipeline = vkr_pipeline_create(VKR_GAME_KIND, present_vs, m[VKR_SHADER_OVER_PS], &PREMULTIPLIED,
                                            format, nullptr, "present_vs", "over_ps");
    int all = vkr.present_pipeline && vkr.over_pipeline;
    // Constant 0 is read from bytes 0 to 3 and constant 1 from bytes 4 to 7, which are scan and
    // mask in CrtVariant. Changing that struct means changing these offsets.
    const VkSpecializationMapEntry entries[2] = {{0, 0, 4}, {1, 4, 4}};
    for (uint32_t i = 0; i < VKR_CRT_VARIANTS; ++i) {
        const CrtVariant data = CRT_VARIANTS[i];
        VkSpecializationInfo specialisation = {2, entries, sizeof data, &data};
        vkr.crt_pipelines[i] = vkr_pipeline_create(VKR_GAME_KIND, present_vs, m[VKR_SHADER_CRT_PS], nullptr,
                                                   format, &specialisation, "present_vs", "crt_ps");
        if (!vkr.crt_pipelines[i]) all = 0;
    }
    // The two UI pipelines share their shaders and differ only in how they blend alpha.
    // vkr_draw_ui_list picks one through its accumulating argument.
    vkr.ui_pipeline = vkr_pipeline_create(VKR_WINDOW_KIND, ui_vs, m[VKR_SHADER_UI_PS], &PREMULTIPLIED, format,
                                          nullptr, "ui_vs", "ui_ps");
    vkr.ui_accumulating = vkr_pipeline_create(VKR_WINDOW_KIND, ui_vs, m[VKR_SHADER_UI_PS], &ACCUMULATING,
                                              format, nullptr, "ui_vs", "ui_ps");
    vkr.layer_pipeline = vkr_pipeline_create(VKR_WINDOW_KIND, present_vs, m[VKR_SHADER_LAYER_PS],
                                             &PREMULTIPLIED, format, nullptr, "present_vs", "layer_ps");
    vkr.blur_pipeline = vkr_pipeline_create(VKR_WINDOW_KIND, present_vs, m[VKR_SHADER_BLUR_PS], nullptr,
                                            format, nullptr, "present_vs", "blur_ps");
    all = all && vkr.ui_pipeline && vkr.ui_accumulating && vkr.layer_pipeline && vkr.blur_pipeline;
    if (!all) {
        destroy_window_pipelines();
        return 0;
    }
    vkr.window_pipelines_format = format;
    return 1;
}

// ---------------------------------------------------------------- drawing steps

void vkr_draw_game_picture(VkCommandBuffer commands, VkPipeline pipeline, const GpuImage* source,
                           VkSampler sampler, int32_t x, int32_t y, int32_t w, int32_t h) {
    // A missing pipeline, a source that was never made or an empty rectangle draws nothing, so
    // callers need not check first.
    if (!pipeline || !source->view || w <= 0 || h <= 0) return;
    vkr_fn.CmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    // The viewport does the placing: the three vertices fill clip space, which is mapped onto the
    // rectangle, while the scissor stays at the whole target.
    vkr_set_viewport(commands, float(x), float(y), float(w), float(h));
    vkr_set_scissor(commands, 0, 0, vkr.compose_extent.width, vkr.compose_extent.height);
    push_picture(commands, vkr.game_layout, source->view, sampler);
    vkr_fn.CmdDraw(commands, 3, 1, 0, 0);
    ++vkr_draw_calls;
}

// Takes its sampler from g_picture_sampler, so it belongs after vkr_compose has chosen one. It
// covers the same rectangle as the game picture.
void vkr_draw_panel_target(VkCommandBuffer commands) {
    int32_t x, y, w, h;
    paint_game_picture_rect(&x, &y, &w, &h);
    vkr_draw_game_picture(commands, vkr.over_pipeline, &vkr.panel, g_picture_sampler, x, y, w, h);
}

// Draws a list, or one side of its split, into the open pass. Part 0 is the whole list, part 1 the
// vertices before the split and part 2 those from the split on. The vertices are copied into the
// turn's buffer, then each command is drawn with its own texture. It relies on compose_extent
// being the size of the target bound now, which also holds for the blur targets.
void vkr_draw_ui_list(VkCommandBuffer commands, const UiDrawList* list, int32_t x, int32_t y, int32_t w,
                      int32_t h, int part, int accumulating) {
    const UiDrawList* content = ui_list_to_draw(list);
    if (!content || content->vertex_count <= 0 || !content->vertices || content->canvas_width == 0 ||
        content->canvas_height == 0)
        return;
    const int32_t count = content->vertex_count;
    const int32_t split = content->split < 0 ? 0 : content->split;
    int32_t first = 0, last = count;
    // With 900 vertices and a split at 600, part 1 is 0 to 600 and part 2 is 600 to 900. A split
    // at or past the end puts everything in part 1 and leaves part 2 empty; a negative one counts
    // as 0 and does the reverse.
    if (part == 1) last = split < count ? split : count;
    if (part == 2) first = split;
    if (first >= last) return;
    const VkExtent2D e = vkr.compose_extent;
    const int32_t left = x > 0 ? x : 0, top = y > 0 ? y : 0;
    // The sums are made in 64 bits because x + w can overflow 32 bits for a rectangle far to the
    // right. They are then limited to the target's size before being narrowed.
    const int64_t right64 = int64_t(x) + w, bottom64 = int64_t(y) + h;
    const int32_t right = int32_t(right64 < int64_t(e.width) ? right64 : int64_t(e.width));
    const int32_t bottom = int32_t(bottom64 < int64_t(e.height) ? bottom64 : int64_t(e.height));
    if (right <= left || bottom <= top) return;

    RenderTurn* turn = vkr_turn_begin();
    // All the vertices are copied, even for one part, because the commands' first_vertex values
    // index the whole array.
    const VkDeviceSize bytes = VkDeviceSize(count) * sizeof(UiVertex);
    const int64_t offset = vkr_turn_alloc(turn, bytes, 16);
    // When the turn's buffer has no room, the list is left out of this picture without a message.
    if (offset < 0) return;
    memcpy(turn->buffer.mapped + offset, content->vertices, size_t(bytes));

    UiPush push = {};
    // Scales canvas units to pixels: a canvas 800 wide shown 1200 wide gives 1.5.
    push.place[0] = float(w) / float(content->canvas_width);
    push.place[1] = float(h) / float(content->canvas_height);
    push.place[2] = float(x > 0 ? x : 0);
    push.place[3] = float(y > 0 ? y : 0);
    // Clip space is 2 units across, so this is the size of one pixel in it.
    push.window[0] = 2.0f / float(e.width);
    push.window[1] = 2.0f / float(e.height);
    const uint32_t tint = content->tint;
    // The tint holds alpha in its top byte, but the shader's vector takes it last: 0x80FFFFFF
    // becomes {1.0, 1.0, 1.0, 0.502}.
    push.fade[0] = float((tint >> 16) & 0xFF) / 255.0f;
    push.fade[1] = float((tint >> 8) & 0xFF) / 255.0f;
    push.fade[2] = float(tint & 0xFF) / 255.0f;
    push.fade[3] = float(tint >> 24) / 255.0f;
    memcpy(push.band, content->band, sizeof push.band);

    vkr_fn.CmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS,
                           accumulating ? vkr.ui_accumulating : vkr.ui_pipeline);
    vkr_set_viewport(commands, 0.0f, 0.0f, float(e.width), float(e.height));
    vkr_set_scissor(commands, left, top, uint32_t(right - left), uint32_t(bottom - top));
    const VkBuffer buffer = turn->buffer.buffer;
    const VkDeviceSize vertex_offset = VkDeviceSize(offset);
    vkr_fn.CmdBindVertexBuffers(commands, 0, 1, &buffer, &vertex_offset);
    vkr_fn.CmdPushConstants(commands, vkr.window_layout,
                            VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof push, &push);
    for (int32_t c = 0; c < content->command_count && content->commands; ++c) {
        const UiDrawCommand& command = content->commands[c];
        // Each command is cut to the chosen part, so one that straddles the split is shared
        // between the two draws. With the split at 600, a command covering 500 to 700 draws 500 to
        // 600 in part 1 and 600 to 700 in part 2. The end is computed in 64 bits so that the sum
        // cannot overflow.
        int64_t from = command.first_vertex, to = int64_t(command.first_vertex) + command.vertex_count;
        if (from < first) from = first;
        if (to > last) to = last;
        if (from >= to) continue;
        VkImageView view = vkr.white.view;
        const int32_t id = command.picture;
        // A texture is used only once it has content. An unknown or empty id falls back to texture
        // 0, and to the white picture if that is empty too, so a view is bound for every draw.
        if (id >= 0 && id < int32_t(VKR_UI_TEXTURES) && vkr.ui_textures[id].content)
            view = vkr.ui_textures[id].view;
        else if (vkr.ui_textures[0].content)
            view = vkr.ui_textures[0].view;
        push_picture(commands, vkr.window_layout, view, vkr.linear_clamp);
        vkr_fn.CmdDraw(commands, uint32_t(to - from), 1, uint32_t(from), 0);
        ++vkr_draw_calls;
    }
}

// ---------------------------------------------------------------- blur passes

int vkr_make_blur_targets(VkExtent2D extent) {
    // Looking at blur_a is enough, since the two targets are made and destroyed as a pair. They
    // take the target's full size, because vkr_draw_ui_list scales and clips by compose_extent.
    if (vkr.blur_a.image && vkr.blur_a.width == extent.width && vkr.blur_a.height == extent.height) return 1;
    vkr_image_destroy(&vkr.blur_a);
    vkr_image_destroy(&vkr.blur_b);
    const VkImageUsageFlags usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // The targets use the window pipelines' format, since those same pipelines draw into them and
    // Vulkan requires the two formats to match. The pipelines must therefore be made first.
    if (!vkr_image_create(&vkr.blur_a, extent.width, extent.height, 1, vkr.window_pipelines_format, usage,
                          VK_IMAGE_ASPECT_COLOR_BIT) ||
        !vkr_image_create(&vkr.blur_b, extent.width, extent.height, 1, vkr.window_pipelines_format, usage,
                          VK_IMAGE_ASPECT_COLOR_BIT)) {
        vkr_image_destroy(&vkr.blur_a);
        vkr_image_destroy(&vkr.blur_b);
        return 0;
    }
    return 1;
}

// Opens a pass on a blur target. Its old contents are given up through the undefined layout, and
// the barrier waits for earlier shader reads of the image, because the two targets take turns as
// source and destination. Without clear, pixels the pass does not draw are undefined; a UI list,
// which need not cover everything, asks for the clear.
void vkr_begin_blur_pass(VkCommandBuffer commands, const GpuImage* target, uint32_t w, uint32_t h,
                         int clear) {
    vkr_image_barrier(commands, target->image, VK_IMAGE_ASPECT_COLOR_BIT, 1, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    VkClearColorValue transparent = {{0.0f, 0.0f, 0.0f, 0.0f}};
    begin_rendering(commands, target->view, VkExtent2D{w, h},
                    clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_DONT_CARE, transparent);
}

void vkr_end_blur_pass(VkCommandBuffer commands, const GpuImage* target) {
    vkr_fn.CmdEndRendering(commands);
    // The next pass samples this image, so the colour writes must be finished and the layout
    // changed before its fragment shader reads it.
    vkr_image_barrier(commands, target->image, VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT);
}

// Reopens the pass on the target kept in compose_view. Loading instead of clearing preserves what
// has been composed so far, and the barrier comes first so that the load sees it.
void vkr_resume_window_pass(VkCommandBuffer commands) {
    attachment_writes_done(commands);
    VkClearColorValue unused = {};
    begin_rendering(commands, vkr.compose_view, vkr.compose_extent, VK_ATTACHMENT_LOAD_OP_LOAD, unused);
}

// Draws source over the given rectangle of the open pass. uv_x and uv_y say what share of the
// source, from its top left corner, holds the picture. A blur gets a step of one texel along a
// single axis; the plain copies pass zero for step and radius.
void vkr_draw_fullscreen_pass(VkCommandBuffer commands, VkPipeline pipeline, const GpuImage* source,
                              float uv_x, float uv_y, float x, float y, float w, float h, float step_x,
                              float step_y, float radius, float opacity) {
    vkr_fn.CmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    vkr_set_viewport(commands, x, y, w, h);
    vkr_set_scissor(commands, 0, 0, vkr.compose_extent.width, vkr.compose_extent.height);
    push_picture(commands, vkr.window_layout, source->view, vkr.linear_clamp);
    UiPush push = {{step_x, step_y, radius, 0.0f},
                   {uv_x, uv_y, 0.5f / float(source->width), 0.5f / float(source->height)},
                   {0.0f, 0.0f, 0.0f, opacity},
                   {0.0f, 0.0f, 0.0f, 0.0f}};
    vkr_fn.CmdPushConstants(commands, vkr.window_layout,
                            VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof push, &push);
    vkr_fn.CmdDraw(commands, 3, 1, 0, 0);
    ++vkr_draw_calls;
}

namespace {

// Renders one extra picture into blur_a, blurs it between the two targets and lays the result over
// the composition. It must be called with no pass open and leaves none open, also when it returns
// early, so that calls can follow each other. Written as a negated test, the opacity check also
// rejects NaN.
void blur_layer_picture(VkCommandBuffer commands, int32_t n, int32_t lx, int32_t ly, int32_t lw, int32_t lh) {
    float radius = 0.0f, offset = 0.0f, opacity = 0.0f;
    const UiDrawList* list = paint_layer_picture(n, &radius, &offset, &opacity);
    if (!list || !(opacity > 0.0f)) return;
    // A picture slides down by its offset: within the window, a whole number of pixels.
    if (!(offset >= 0.0f)) offset = 0.0f;
    // After the two limits the offset lies between 0 and lh, with NaN already turned into 0, so
    // the conversion to an integer is defined. Adding 0.5 rounds to the nearest pixel: 2.4 gives 2
    // and 2.5 gives 3.
    if (offset > float(lh)) offset = float(lh);
    const int32_t down = int32_t(offset + 0.5f);
    // The shader's loop runs ceil(3 sigma) steps: a wild radius must not stall the card.
    if (!(radius >= 0.0f)) radius = 0.0f;
    if (radius > VKR_BLUR_RADIUS_MAX) radius = VKR_BLUR_RADIUS_MAX;
    const uint32_t W = vkr.compose_extent.width, H = vkr.compose_extent.height;
    // Halves round up so that an odd size keeps its last column and row: a width of 1921 gives
    // 961.
    const uint32_t Wh = (W + 1) / 2, Hh = (H + 1) / 2;
    GpuImage* a = &vkr.blur_a;
    GpuImage* b = &vkr.blur_b;

    // The picture starts from transparent black and uses the accumulating blend, so its alpha ends
    // up as the coverage the final overlay needs.
    vkr_begin_blur_pass(commands, a, W, H, 1);
    vkr_draw_ui_list(commands, list, lx, ly + down, lw, lh, 0, 1);
    vkr_end_blur_pass(commands, a);

    // Up to a radius of 0.05 neither branch runs, and the picture in blur_a is used unblurred at
    // full size.
    const GpuImage* result = a;
    float uv_x = 1.0f, uv_y = 1.0f;
    // Small radii are blurred at full size, first along x from a to b, then along y from b back to
    // a, so result stays a. Splitting the axes costs two short runs of samples per pixel instead
    // of a whole square.
    if (radius > 0.05f && radius <= 3.0f) {
        vkr_begin_blur_pass(commands, b, W, H, 0);
        vkr_draw_fullscreen_pass(commands, vkr.blur_pipeline, a, 1.0f, 1.0f, 0.0f, 0.0f, float(W), float(H),
                                 1.0f / float(W), 0.0f, radius, 1.0f);
        vkr_end_blur_pass(commands, b);
        vkr_begin_blur_pass(commands, a, W, H, 0);
        vkr_draw_fullscreen_pass(commands, vkr.blur_pipeline, b, 1.0f, 1.0f, 0.0f, 0.0f, float(W), float(H),
                                 0.0f, 1.0f / float(H), radius, 1.0f);
        vkr_end_blur_pass(commands, a);
    } else if (radius > 3.0f) {
        // Larger radii work on a half size copy kept in the top left corner of the full size
        // targets. For a width of 1921 the used share is 961 / 1921, slightly over one half, which
        // is why it is computed and not assumed.
        uv_x = float(Wh) / float(W);
        uv_y = float(Hh) / float(H);
        vkr_begin_blur_pass(commands, b, W, H, 0);
        // This pass only shrinks: it reads the whole of a and writes the small copy into b, with
        // step and radius zero.
        vkr_draw_fullscreen_pass(commands, vkr.blur_pipeline, a, 1.0f, 1.0f, 0.0f, 0.0f, float(Wh), float(Hh),
                                 0.0f, 0.0f, 0.0f, 1.0f);
        vkr_end_blur_pass(commands, b);
        vkr_begin_blur_pass(commands, a, W, H, 0);
        // On the half size copy, half the radius spans the same distance: 8 pixels become 4. The
        // step is still 1 / W because the texture keeps its full width and the small copy occupies
        // only a corner of it.
        vkr_draw_fullscreen_pass(commands, vkr.blur_pipeline, b, uv_x, uv_y, 0.0f, 0.0f, float(Wh), float(Hh),
                                 1.0f / float(W), 0.0f, radius / 2.0f, 1.0f);
        vkr_end_blur_pass(commands, a);
        vkr_begin_blur_pass(commands, b, W, H, 0);
        vkr_draw_fullscreen_pass(commands, vkr.blur_pipeline, a, uv_x, uv_y, 0.0f, 0.0f, float(Wh), float(Hh),
                                 0.0f, 1.0f / float(H), radius / 2.0f, 1.0f);
        vkr_end_blur_pass(commands, b);
        // Three passes were made here, a to b, b to a and a to b, so the finished picture is in b
        // and not in a.
        result = b;
    }
    vkr_resume_window_pass(commands);
    // The used corner is stretched back over the whole target and blended with the picture's
    // opacity. The earlier passes did not apply that opacity.
    vkr_draw_fullscreen_pass(commands, vkr.layer_pipeline, result, uv_x, uv_y, 0.0f, 0.0f, float(W), float(H),
                             0.0f, 0.0f, 0.0f, opacity);
    vkr_fn.CmdEndRendering(commands);
}

} // namespace

// ---------------------------------------------------------------- the composition

void vkr_compose(VkCommandBuffer commands, VkImageView target, VkExtent2D extent) {
    // The drawing steps read the target and its size from these two fields, and
    // vkr_resume_window_pass reopens the pass through them, so they must be set before anything is
    // drawn.
    vkr.compose_view = target;
    vkr.compose_extent = extent;
    VkClearColorValue black = {{0.0f, 0.0f, 0.0f, 1.0f}};
    begin_rendering(commands, target, extent, VK_ATTACHMENT_LOAD_OP_CLEAR, black);

    int32_t x, y, w, h;
    paint_game_picture_rect(&x, &y, &w, &h);
    const uint32_t picture_height = vkr.picture.height;
    // A whole multiple of the picture's height is shown with nearest sampling, anything else with
    // linear. A 480 line picture shown 960 high gives 960 % 480 = 0, so nearest; at 1080 the
    // remainder is 120, so linear. The first test also avoids a division by zero before a picture
    // exists.
    g_picture_sampler = picture_height && h > 0 && uint32_t(h) % picture_height == 0
                            ? vkr.samplers[VKR_NEAREST_CLAMP]
                            : vkr.linear_clamp;
    draw_layer(commands, OVERLAY_WALLPAPER);
    const int32_t crt = vkr_crt_variant(vkr.scan_kind, vkr.mask);
    vkr_draw_game_picture(commands, crt < 0 ? vkr.present_pipeline : vkr.crt_pipelines[crt], &vkr.picture,
                          g_picture_sampler, x, y, w, h);
    const int panels = vkr.late && vkr.panel.content;
    // The panels' place in the stack depends on two switches. late_into_picture puts them right on
    // the game picture, below the corner and placed layers; panels_over_layers puts them above
    // those but below the window; with neither set, they are drawn last, over everything.
    if (panels && vkr.late_into_picture) vkr_draw_panel_target(commands);

    draw_layer(commands, OVERLAY_CORNER);
    for (uint32_t n = OVERLAY_PLACED_FIRST; n < OVERLAY_PLACED_FIRST + PLACED_LAYERS; ++n)
        draw_layer(commands, n);
    if (panels && vkr.panels_over_layers) vkr_draw_panel_target(commands);

    int32_t lx = 0, ly = 0, lw = 0, lh = 0;
    const UiDrawList* window = paint_overlay_layer(OVERLAY_WINDOW, &lx, &ly, &lw, &lh);
    if (window) {
        const int32_t pictures = paint_layer_picture_count();
        // If the blur targets cannot be made, the window is still drawn whole below, only without
        // its extra pictures.
        if (pictures > 0 && vkr_make_blur_targets(extent)) {
            // The window's list is drawn in two parts so that the blurred pictures land between
            // them: above what comes before the split and below what comes after it. The open pass
            // has to end in between, because each blur pass renders to another image and passes
            // cannot be nested.
            vkr_draw_ui_list(commands, window, lx, ly, lw, lh, 1, 0);
            vkr_fn.CmdEndRendering(commands);
            for (int32_t i = 0; i < pictures; ++i)
                blur_layer_picture(commands, i, lx, ly, lw, lh);
            vkr_resume_window_pass(commands);
            vkr_draw_ui_list(commands, window, lx, ly, lw, lh, 2, 0);
        } else {
            vkr_draw_ui_list(commands, window, lx, ly, lw, lh, 0, 0);
        }
    }
    draw_layer(commands, OVERLAY_OVER);
    draw_layer(commands, OVERLAY_ONLINE);
    if (panels && !vkr.late_into_picture && !vkr.panels_over_layers) vkr_draw_panel_target(commands);
    vkr_fn.CmdEndRendering(commands);
}

// Draws a single list stretched over the whole target, starting from transparent rather than
// opaque black. It overwrites compose_view and compose_extent, since vkr_draw_ui_list takes its
// scale and clipping from them.
void vkr_compose_list_alone(VkCommandBuffer commands, VkImageView target, VkExtent2D extent,
                            const UiDrawList* list) {
    vkr.compose_view = target;
    vkr.compose_extent = extent;
    VkClearColorValue clear = {{0.0f, 0.0f, 0.0f, 0.0f}};
    begin_rendering(commands, target, extent, VK_ATTACHMENT_LOAD_OP_CLEAR, clear);
    vkr_draw_ui_list(commands, list, 0, 0, int32_t(extent.width), int32_t(extent.height), 0, 0);
    vkr_fn.CmdEndRendering(commands);
}

// ---------------------------------------------------------------- the UI toolkit's textures

int vkr_ui_texture_create(int32_t id, int32_t w, int32_t h) {
    // Sizes above the device's limit are refused before anything changes. Past this check the id's
    // previous texture is destroyed, so a failed creation leaves the id without the old picture.
    if (!vkr.device || id < 0 || id >= int32_t(VKR_UI_TEXTURES) || w <= 0 || h <= 0 ||
        uint32_t(w) > vkr.properties.limits.maxImageDimension2D ||
        uint32_t(h) > vkr.properties.limits.maxImageDimension2D)
        return 0;
    GpuImage* texture = &vkr.ui_textures[id];
    vkr_image_destroy(texture);
    if (!vkr_image_create(texture, uint32_t(w), uint32_t(h), 1, VK_FORMAT_B8G8R8A8_UNORM,
                          VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT))
        return 0;
    RenderTurn* turn = vkr_turn_begin();
    // The old layout is undefined because a new image holds nothing worth keeping. The clear below
    // needs the transfer layout and may not be recorded inside a rendering pass, so the turn's
    // commands must have none open here.
    vkr_image_barrier(turn->commands, texture->image, VK_IMAGE_ASPECT_COLOR_BIT, 1, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT);
    VkClearColorValue transparent = {{0.0f, 0.0f, 0.0f, 0.0f}};
    VkImageSubresourceRange range = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Updates may fill only part of the texture, so the rest has to start out as transparent
    // instead of undefined.
    vkr_fn.CmdClearColorImage(turn->commands, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                              &transparent, 1, &range);
    vkr_image_barrier(turn->commands, texture->image, VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                      VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT);
    // From here on vkr_draw_ui_list binds this texture instead of a fallback, and
    // vkr_ui_texture_update accepts it.
    texture->content = 1;
    return 1;
}

void vkr_ui_texture_update(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels) {
    if (id < 0 || id >= int32_t(VKR_UI_TEXTURES) || x < 0 || y < 0 || w <= 0 || h <= 0) return;
    GpuImage* texture = &vkr.ui_textures[id];
    // An update for an id that has no texture is dropped; the texture has to be created first.
    if (!texture->content) return;
    vkr_image_update_rect(texture, pixels, uint32_t(w), uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h));
}

// Lists may still name this id afterwards: without content, vkr_draw_ui_list uses texture 0 or the
// white picture in its place.
void vkr_ui_texture_destroy(int32_t id) {
    if (id < 0 || id >= int32_t(VKR_UI_TEXTURES)) return;
    vkr_image_destroy(&vkr.ui_textures[id]);
}
