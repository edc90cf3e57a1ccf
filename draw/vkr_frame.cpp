// The game's frame on the card: the 65 blend pipelines and 27 samplers of the console's
// graphics chip, the picture-size targets, the draw-frame operation that draws paint's
// batches into the game picture (and the late ones into the panel target), and the texture
// operations that give converted slots their GPU pictures. Main thread only.
#include "draw/vkr_internal.h"
#include "draw/paint_frame.h"
#include "draw/renderer.h"
#include "draw/tex_slots.h"
#include <stdlib.h>
#include <string.h>

namespace {

// Turns paint's list of batches into Vulkan commands. The pipelines, samplers and targets are made
// first and kept in the shared vkr record; vkr_draw_frame returns 0 while there is no picture
// target. A frame's vertices, indices and constants are copied into the open turn's buffer, the
// early batches are rendered, flags are left in vkr for the composition, then late batches are
// rendered and the turn is submitted. Batches pick pipelines and samplers through two index
// functions, whose arithmetic must match the order in which the tables were filled. Converted
// slots own the pictures that batches sample.
struct BlendMode {
    VkBlendFactor source_colour, source_alpha, destination_colour, destination_alpha;
};

// Indexed by a three-bit blend factor. Each row holds the factor's meaning on both sides, because
// row 2 (and its inverse, row 3) means "the other colour": the destination's when used as the
// source factor, the source's when used as the destination factor. The remaining rows read the
// same on either side. Alpha has its own columns because Vulkan takes separate colour and alpha
// factors.
const BlendMode BLEND_MODES[8] = {
    {VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ZERO},
    {VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE},
    {VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_DST_ALPHA, VK_BLEND_FACTOR_SRC_COLOR,
     VK_BLEND_FACTOR_SRC_ALPHA},
    {VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA,
     VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
    {VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_SRC_ALPHA,
     VK_BLEND_FACTOR_SRC_ALPHA},
    {VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
     VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
    {VK_BLEND_FACTOR_DST_ALPHA, VK_BLEND_FACTOR_DST_ALPHA, VK_BLEND_FACTOR_DST_ALPHA,
     VK_BLEND_FACTOR_DST_ALPHA},
    {VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA,
     VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA},
};

const VkColorComponentFlags ALL_CHANNELS =
    VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;

// Indexed by the address value 0 to 2 that vkr_game_sampler_index clamps to, so the order is part
// of the sampler numbering.
const VkSamplerAddressMode ADDRESS_MODES[3] = {VK_SAMPLER_ADDRESS_MODE_REPEAT,
                                               VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT,
                                               VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE};

// Returns a null handle on failure, which callers count as a failed setup. One filter serves both
// magnification and minification; only the choice between mip levels is separate.
VkSampler make_sampler(VkFilter filter, VkSamplerMipmapMode mip, int anisotropic, VkSamplerAddressMode u,
                       VkSamplerAddressMode v) {
    VkSamplerCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = filter;
    info.minFilter = filter;
    info.mipmapMode = mip;
    info.addressModeU = u;
    info.addressModeV = v;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    // Vulkan forbids turning this on unless the device feature was enabled, so a request for it
    // quietly becomes plain filtering when vkr.anisotropy is 0.
    info.anisotropyEnable = anisotropic && vkr.anisotropy ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = info.anisotropyEnable ? 8.0f : 1.0f;
    info.minLod = 0.0f;
    // High enough to leave every mip level of a picture reachable; the view's own level count is
    // then the limit.
    info.maxLod = 1000.0f;
    VkSampler sampler = VK_NULL_HANDLE;
    if (vkr_fn.CreateSampler(vkr.device, &info, nullptr, &sampler) != VK_SUCCESS) return VK_NULL_HANDLE;
    return sampler;
}

// Records the batches of one pass (late 0 or 1) into the open rendering.
void draw_batches(VkCommandBuffer commands, const DrawFrame* frame, int32_t late, VkBuffer buffer,
                  VkDeviceSize constants) {
    // No pipeline has this index, so the first batch drawn always binds one. The value is local to
    // the call, so the panel pass binds afresh too.
    uint32_t bound = UINT32_MAX;
    for (uint32_t i = 0; i < frame->batch_count; ++i) {
        const DrawBatch& batch = frame->batches[i];
        if ((batch.late ? 1 : 0) != late) continue;
        // Skips batches that are empty or reach past the frame's indices. The start is checked
        // first so that the subtraction can't wrap, and no sum is formed that could overflow. With
        // 100 indices, a batch starting at 90 may use at most 10: a count of 12 is skipped, a
        // count of 10 is drawn.
        if (batch.index_count == 0 || batch.first_index >= frame->index_count ||
            batch.index_count > frame->index_count - batch.first_index)
            continue;
        const uint32_t pipeline = vkr_game_pipeline_index(batch.blend);
        if (pipeline != bound) {
            vkr_fn.CmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, vkr.game_pipelines[pipeline]);
            bound = pipeline;
        }
        // Depth writing and comparison are dynamic states of the game pipelines, so they are set
        // per batch instead of multiplying the 65 pipelines by every depth setting.
        vkr_fn.CmdSetDepthWriteEnable(commands, batch.depth_write ? VK_TRUE : VK_FALSE);
        // The mask keeps the value within Vulkan's eight compare operations, 0 (never) to 7
        // (always), whatever the batch holds; 9 would become 1 (less).
        vkr_fn.CmdSetDepthCompareOp(commands, VkCompareOp(batch.depth_compare & 7));
        // Bound for batches with a negative slot, so the same pixel shader and descriptor layout
        // serve textured and untextured drawing.
        VkImageView view = vkr.white.view;
        if (batch.slot >= 0) {
            const ConvertedSlot* slot = tex_slot(batch.slot);
            const GpuImage* picture = slot ? static_cast<const GpuImage*>(slot->texture) : nullptr;
            // A slot without a picture shows as untextured white rather than failing the frame.
            if (picture && picture->view) view = picture->view;
        }
        vkr_push_game_descriptors(
            commands, buffer, constants, view,
            vkr.samplers[vkr_game_sampler_index(batch.filter, batch.u_address, batch.v_address)]);
        // The vertex offset is 0, so a batch's indices count from the start of the frame's whole
        // vertex array, not from the batch's first vertex.
        vkr_fn.CmdDrawIndexed(commands, batch.index_count, 1, batch.first_index, 0, 0);
        ++vkr_draw_calls;
    }
}

// Opens a pass over the whole target with colour and depth both cleared, and leaves it open: the
// caller must end it. The pass always uses vkr.depth, which is made at the same size as the
// picture and the panel. Viewport and scissor are dynamic, so they have to be set before anything
// is drawn.
void begin_game_rendering(VkCommandBuffer commands, const GpuImage& target, VkClearColorValue clear,
                          float clear_depth) {
    VkRenderingAttachmentInfo colour = vkr_colour_attachment(target.view, VK_ATTACHMENT_LOAD_OP_CLEAR, clear);
    VkRenderingAttachmentInfo depth = {};
    depth.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    depth.imageView = vkr.depth.view;
    depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
    depth.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    // Depth matters only within one pass. The next pass clears it again, so the card needn't write
    // it back to memory.
    depth.storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    depth.clearValue.depthStencil = {clear_depth, 0};
    VkRenderingInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    info.renderArea = {{0, 0}, {target.width, target.height}};
    info.layerCount = 1;
    info.colorAttachmentCount = 1;
    info.pColorAttachments = &colour;
    info.pDepthAttachment = &depth;
    vkr_fn.CmdBeginRendering(commands, &info);
    vkr_set_viewport(commands, 0.0f, 0.0f, float(target.width), float(target.height));
    vkr_set_scissor(commands, 0, 0, target.width, target.height);
}

// Must be recorded before begin_game_rendering, since barriers like these don't belong inside an
// open rendering. Coming from the undefined layout lets the card discard the old contents, which
// is fine only because both attachments are then cleared; a pass that loaded its target would need
// the real old layout.
void to_attachment(VkCommandBuffer commands, const GpuImage& colour) {
    // The layout change waits for fragment shaders that sampled this image earlier. They only read
    // it, so there are no writes to make visible and the source access is 0.
    vkr_image_barrier(commands, colour.image, VK_IMAGE_ASPECT_COLOR_BIT, 1, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    // The one depth image serves both passes of a frame, so the second pass's clear has to wait
    // for the first pass's depth writes. Both fragment test stages are named because depth can be
    // read and written in either.
    vkr_image_barrier(commands, vkr.depth.image, VK_IMAGE_ASPECT_DEPTH_BIT, 1, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL,
                      VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                      VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                      VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                          VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT);
}

// Counterpart of to_attachment, recorded after the rendering has ended. It makes the colour writes
// visible to shaders that sample the image and to transfer copies. The layout it leaves is the one
// vkr_push_descriptors declares for pictures.
void to_readable(VkCommandBuffer commands, const GpuImage& colour) {
    vkr_image_barrier(commands, colour.image, VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                      VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT,
                      VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_TRANSFER_READ_BIT);
}

void bind_frame_buffers(VkCommandBuffer commands, VkBuffer buffer, VkDeviceSize vertices,
                        VkDeviceSize indices) {
    vkr_fn.CmdBindVertexBuffers(commands, 0, 1, &buffer, &vertices);
    vkr_fn.CmdBindIndexBuffer(commands, buffer, indices, VK_INDEX_TYPE_UINT32);
}

} // namespace

// Entry 0 draws without blending; the 64 blend words follow it, shifted by one. A word is the
// source factor times 8 plus the destination factor: source 4 with destination 5 is 37 and gives
// pipeline 38, ordinary alpha blending. Anything outside 0 to 63, such as -1 or 64, gives 0, so
// the result always fits the table.
uint32_t vkr_game_pipeline_index(int32_t blend) {
    return blend >= 0 && blend < 64 ? uint32_t(blend) + 1 : 0;
}

// Reads the three values as the digits of a base-3 number, filter first. Each is clamped to 0 to
// 2, so the result stays within 0 to 26 for any input. Filter 0 with both addresses 2 gives (0 * 3
// + 2) * 3 + 2 = 8, which is VKR_NEAREST_CLAMP.
uint32_t vkr_game_sampler_index(int32_t filter, int32_t u_address, int32_t v_address) {
    auto clamp3 = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 2 ? 2 : v); };
    return (clamp3(filter) * 3 + clamp3(u_address)) * 3 + clamp3(v_address);
}

// Builds every pipeline, the game's and the window's. The vertex module decides the vertex layout
// and whether depth is used, while kind only selects the pipeline layout, so the two must agree. A
// null blend means opaque drawing, and specialisation constants reach the fragment shader alone.
// Returns a null handle if a module is missing or creation fails.
VkPipeline vkr_pipeline_create(VkrPipelineKind kind, VkShaderModule vertex, VkShaderModule fragment,
                               const VkPipelineColorBlendAttachmentState* blend, VkFormat colour_format,
                               const VkSpecializationInfo* specialisation, const char* vertex_entry,
                               const char* fragment_entry) {
    if (!vertex || !fragment) return VK_NULL_HANDLE;
    VkPipelineShaderStageCreateInfo stages[2] = {
        {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_VERTEX_BIT, vertex,
         vertex_entry, nullptr},
        {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
         fragment, fragment_entry, specialisation},
    };
    // The vertex input follows the vertex shader: the game's vertices, the UI's, or none.
    const VkVertexInputBindingDescription game_binding = {0, sizeof(DrawVertex), VK_VERTEX_INPUT_RATE_VERTEX};
    // Offsets in bytes into DrawVertex, which must change together with that struct and the vertex
    // shader. The B8G8R8A8 format reads a little-endian 0xAARRGGBB word and hands the shader its
    // channels in R, G, B, A order.
    const VkVertexInputAttributeDescription game_attributes[5] = {
        {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0}, {1, 0, VK_FORMAT_R32G32_SFLOAT, 12},
        {2, 0, VK_FORMAT_B8G8R8A8_UNORM, 20},  {3, 0, VK_FORMAT_B8G8R8A8_UNORM, 24},
        {4, 0, VK_FORMAT_R32_UINT, 28},
    };
    // The stride is the sum of the attributes below: the last starts at byte 44 and takes 4,
    // making 48.
    const VkVertexInputBindingDescription ui_binding = {0, 48, VK_VERTEX_INPUT_RATE_VERTEX};
    const VkVertexInputAttributeDescription ui_attributes[6] = {
        {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},     {1, 0, VK_FORMAT_R32G32_SFLOAT, 12},
        {2, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 20}, {3, 0, VK_FORMAT_B8G8R8A8_UNORM, 36},
        {4, 0, VK_FORMAT_B8G8R8A8_UNORM, 40},      {5, 0, VK_FORMAT_R32_UINT, 44},
    };
    // Stays at zero bindings for any other vertex shader, which then has to make its vertices
    // without a vertex buffer. The arrays are declared outside the branches because this record
    // points at them until the pipeline is created.
    VkPipelineVertexInputStateCreateInfo input = {};
    input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    if (vertex == vkr.modules[VKR_SHADER_VS]) {
        input.vertexBindingDescriptionCount = 1;
        input.pVertexBindingDescriptions = &game_binding;
        input.vertexAttributeDescriptionCount = 5;
        input.pVertexAttributeDescriptions = game_attributes;
    } else if (vertex == vkr.modules[VKR_SHADER_UI_VS]) {
        input.vertexBindingDescriptionCount = 1;
        input.pVertexBindingDescriptions = &ui_binding;
        input.vertexAttributeDescriptionCount = 6;
        input.pVertexAttributeDescriptions = ui_attributes;
    }
    const int game = vertex == vkr.modules[VKR_SHADER_VS];
    VkPipelineInputAssemblyStateCreateInfo assembly = {
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO, nullptr, 0,
        VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, VK_FALSE};
    // One viewport and one scissor, with null pointers because both are dynamic and set while
    // recording.
    VkPipelineViewportStateCreateInfo viewport = {
        VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO, nullptr, 0, 1, nullptr, 1, nullptr};
    VkPipelineRasterizationStateCreateInfo raster = {};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    // With clamping on, geometry beyond the near or far depth is kept and its depth limited,
    // instead of being clipped away. It is a device feature, so it is requested only when
    // available.
    raster.depthClampEnable = game && vkr.depth_clamp ? VK_TRUE : VK_FALSE;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // Triangles are drawn whichever way they wind, so the front face setting doesn't decide
    // visibility.
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample = {};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineDepthStencilStateCreateInfo depth = {};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    // The test stays on for all game drawing because Vulkan also drops depth writes when the test
    // is off. A batch that wants no test uses the "always" comparison instead. For game pipelines
    // the write and compare values below are replaced by the dynamic states.
    depth.depthTestEnable = game ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = game ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = VK_COMPARE_OP_ALWAYS;
    VkPipelineColorBlendAttachmentState no_blend = {};
    no_blend.colorWriteMask = ALL_CHANNELS;
    VkPipelineColorBlendStateCreateInfo blending = {};
    blending.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blending.attachmentCount = 1;
    blending.pAttachments = blend ? blend : &no_blend;
    // The order matters: pipelines other than the game's take only the first two entries, viewport
    // and scissor.
    const VkDynamicState dynamic_states[4] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                              VK_DYNAMIC_STATE_DEPTH_WRITE_ENABLE,
                                              VK_DYNAMIC_STATE_DEPTH_COMPARE_OP};
    VkPipelineDynamicStateCreateInfo dynamic = {VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO, nullptr,
                                                0, game ? 4u : 2u, dynamic_states};
    // Takes the place of a render pass object. These formats must match the attachments given when
    // rendering begins, so D32 here goes with the depth target in vkr_make_picture_targets, and
    // window pipelines can be used only without a depth attachment.
    VkPipelineRenderingCreateInfo rendering = {};
    rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &colour_format;
    rendering.depthAttachmentFormat = game ? VK_FORMAT_D32_SFLOAT : VK_FORMAT_UNDEFINED;
    VkGraphicsPipelineCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.pNext = &rendering;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blending;
    info.pDynamicState = &dynamic;
    info.layout = kind == VKR_GAME_KIND ? vkr.game_layout : vkr.window_layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (vkr_fn.CreateGraphicsPipelines(vkr.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) !=
        VK_SUCCESS)
        return VK_NULL_HANDLE;
    return pipeline;
}

// Needs the device, the layout and the shader modules to exist. A failure doesn't stop the loop:
// the failed entry stays null, the rest are still made, and the result is 0.
int vkr_make_game_pipelines(void) {
    VkShaderModule vs = vkr.modules[VKR_SHADER_VS], ps = vkr.modules[VKR_SHADER_PS];
    vkr.game_pipelines[0] =
        vkr_pipeline_create(VKR_GAME_KIND, vs, ps, nullptr, VK_FORMAT_R8G8B8A8_UNORM, nullptr, "vs", "ps");
    int all = vkr.game_pipelines[0] != VK_NULL_HANDLE;
    for (uint32_t s = 0; s < 8; ++s)
        for (uint32_t d = 0; d < 8; ++d) {
            // The source factor comes from row s and the destination factor from row d, each from
            // its own side's columns. For s = 2 and d = 0 the drawn colour is multiplied by the
            // colour already there, and the old colour adds nothing.
            VkPipelineColorBlendAttachmentState blend = {VK_TRUE,
                                                         BLEND_MODES[s].source_colour,
                                                         BLEND_MODES[d].destination_colour,
                                                         VK_BLEND_OP_ADD,
                                                         BLEND_MODES[s].source_alpha,
                                                         BLEND_MODES[d].destination_alpha,
                                                         VK_BLEND_OP_ADD,
                                                         ALL_CHANNELS};
            // The same numbering as vkr_game_pipeline_index: s * 8 + d is the blend word, and 1
            // skips the opaque entry.
            VkPipeline& p = vkr.game_pipelines[1 + s * 8 + d];
            p = vkr_pipeline_create(VKR_GAME_KIND, vs, ps, &blend, VK_FORMAT_R8G8B8A8_UNORM, nullptr, "vs",
                                    "ps");
            if (!p) all = 0;
        }
    return all;
}

// Filter 0 takes the nearest texel, 1 smooths within one mip level, and 2 also blends between
// levels and asks for anisotropy. As with the pipelines, all are attempted and one failure makes
// the result 0.
int vkr_make_samplers(void) {
    int all = 1;
    for (uint32_t filter = 0; filter < 3; ++filter)
        for (uint32_t u = 0; u < 3; ++u)
            for (uint32_t v = 0; v < 3; ++v) {
                VkSampler& s = vkr.samplers[(filter * 3 + u) * 3 + v];
                s = make_sampler(filter == 0 ? VK_FILTER_NEAREST : VK_FILTER_LINEAR,
                                 filter == 2 ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST,
                                 filter == 2, ADDRESS_MODES[u], ADDRESS_MODES[v]);
                if (!s) all = 0;
            }
    // Kept outside the table of 27, since batches select only from that table.
    vkr.linear_clamp =
        make_sampler(VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, 0,
                     VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
    return all && vkr.linear_clamp;
}

// The constants come first in the array so that leaving them out is just a matter of starting one
// entry later with a count of 2. The view must already be in the shader-read layout when the draw
// runs. The local records may go out of scope afterwards because the push command reads them while
// it is being recorded.
void vkr_push_descriptors(VkCommandBuffer commands, VkPipelineLayout layout, VkBuffer buffer,
                          VkDeviceSize constants_offset, VkImageView view, VkSampler sampler) {
    VkDescriptorBufferInfo constants = {buffer, constants_offset, VKR_FRAME_CONSTANTS_BYTES};
    VkDescriptorImageInfo image = {VK_NULL_HANDLE, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkDescriptorImageInfo sampling = {sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
    VkWriteDescriptorSet writes[3] = {
        {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET, nullptr, VK_NULL_HANDLE, 0, 0, 1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,
         nullptr, &constants, nullptr},
        {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET, nullptr, VK_NULL_HANDLE, 1, 0, 1, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE,
         &image, nullptr, nullptr},
        {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET, nullptr, VK_NULL_HANDLE, 2, 0, 1, VK_DESCRIPTOR_TYPE_SAMPLER,
         &sampling, nullptr, nullptr},
    };
    vkr_fn.CmdPushDescriptorSetKHR(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, buffer ? 3 : 2,
                                   buffer ? writes : writes + 1);
}

void vkr_push_game_descriptors(VkCommandBuffer commands, VkBuffer buffer, VkDeviceSize constants_offset,
                               VkImageView view, VkSampler sampler) {
    vkr_push_descriptors(commands, vkr.game_layout, buffer, constants_offset, view, sampler);
}

// The clear value counts only when load is the clear operation. The result is always stored,
// because colour targets are read after their pass.
VkRenderingAttachmentInfo vkr_colour_attachment(VkImageView view, VkAttachmentLoadOp load, VkClearColorValue clear) {
    VkRenderingAttachmentInfo colour = {};
    colour.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    colour.imageView = view;
    colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    colour.loadOp = load;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.clearValue.color = clear;
    return colour;
}

void vkr_set_viewport(VkCommandBuffer commands, float x, float y, float w, float h) {
    VkViewport viewport = {x, y, w, h, 0.0f, 1.0f};
    vkr_fn.CmdSetViewport(commands, 0, 1, &viewport);
}

void vkr_set_scissor(VkCommandBuffer commands, int32_t x, int32_t y, uint32_t w, uint32_t h) {
    VkRect2D scissor = {{x, y}, {w, h}};
    vkr_fn.CmdSetScissor(commands, 0, 1, &scissor);
}

// Cheap to call repeatedly: an unchanged size returns 1 at once. A new size replaces all three
// targets together, since a pass needs its colour and depth images to match. Returns 0 if one
// can't be made.
int vkr_make_picture_targets(void) {
    const uint32_t width = uint32_t(paint_metrics.picture_width),
                   height = uint32_t(paint_metrics.picture_height);
    if (vkr.picture.image && vkr.picture.width == width && vkr.picture.height == height) return 1;
    vkr_image_destroy(&vkr.panel);
    vkr_image_destroy(&vkr.picture);
    vkr_image_destroy(&vkr.depth);
    // The flag described the old panel's contents; the new panel has none until a frame draws late
    // batches.
    vkr.late = 0;
    if (!vkr_image_create(&vkr.panel, width, height, 1, VK_FORMAT_R8G8B8A8_UNORM,
                          VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                              VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT) ||
        !vkr_image_create(&vkr.picture, width, height, 1, VK_FORMAT_R8G8B8A8_UNORM,
                          VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                              VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT) ||
        !vkr_image_create(&vkr.depth, width, height, 1, VK_FORMAT_D32_SFLOAT,
                          VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, VK_IMAGE_ASPECT_DEPTH_BIT))
        return 0;
    // Gives the picture defined contents, opaque black, before any frame is drawn, and leaves it
    // in the layout that shaders sample. The commands are only recorded into the open turn here,
    // not submitted. The panel isn't cleared, as late stays 0 until it has been drawn.
    RenderTurn* turn = vkr_turn_begin();
    vkr_image_barrier(turn->commands, vkr.picture.image, VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                      VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT,
                      VK_ACCESS_TRANSFER_WRITE_BIT);
    VkClearColorValue black = {{0.0f, 0.0f, 0.0f, 1.0f}};
    VkImageSubresourceRange range = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkr_fn.CmdClearColorImage(turn->commands, vkr.picture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &black,
                              1, &range);
    vkr_image_barrier(turn->commands, vkr.picture.image, VK_IMAGE_ASPECT_COLOR_BIT, 1,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                      VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT);
    vkr.picture.content = 1;
    return 1;
}

// Returns 0 without recording any drawing if the picture target or the frame is missing, or if the
// turn has no room for the data. A frame without batches is still a valid frame: it clears the
// picture and updates the composition flags.
int vkr_draw_frame(const DrawFrame* frame) {
    RenderTurn* turn = vkr_turn_begin();
    if (!vkr.picture.image || !frame) return 0;
    VkCommandBuffer commands = turn->commands;
    VkDeviceSize vertices = 0, indices = 0, constants = 0;
    const int batches = frame->batch_count > 0 && frame->vertices && frame->indices && frame->constants;
    if (batches) {
        // One allocation holds vertices, indices and constants in that order, each part rounded up
        // to 256 bytes so the next starts aligned. Uniform offsets need this, as Vulkan allows
        // devices to require up to 256. With 1024 bytes of vertices and 100 indices (400 bytes,
        // rounded to 512), an allocation at 4096 puts the indices at 5120 and the constants at
        // 5632. Widening before multiplying keeps large counts from overflowing 32 bits.
        const VkDeviceSize v = vkr_round_up(VkDeviceSize(frame->vertex_count) * sizeof(DrawVertex), 256);
        const VkDeviceSize i = vkr_round_up(VkDeviceSize(frame->index_count) * 4, 256);
        const int64_t at = vkr_turn_alloc(turn, v + i + VKR_FRAME_CONSTANTS_BYTES, 256);
        if (at < 0) return 0;
        vertices = VkDeviceSize(at);
        indices = vertices + v;
        constants = indices + i;
        memcpy(turn->buffer.mapped + vertices, frame->vertices,
               size_t(frame->vertex_count) * sizeof(DrawVertex));
        memcpy(turn->buffer.mapped + indices, frame->indices, size_t(frame->index_count) * 4);
        memcpy(turn->buffer.mapped + constants, frame->constants, VKR_FRAME_CONSTANTS_BYTES);
    }
    // Taken after the allocation, so the handle and the offsets refer to the same buffer.
    const VkBuffer buffer = turn->buffer.buffer;

    to_attachment(commands, vkr.picture);
    // The word is 0xRRGGBB in its low 24 bits; its top byte is ignored and alpha is always 1. For
    // example 0xFF8000 clears to 1.0, 0.502, 0.0.
    const uint32_t c = frame->clear_colour;
    VkClearColorValue clear = {
        {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f, 1.0f}};
    begin_game_rendering(commands, vkr.picture, clear, frame->clear_depth);
    if (batches) {
        bind_frame_buffers(commands, buffer, vertices, indices);
        draw_batches(commands, frame, 0, buffer, constants);
    }
    vkr_fn.CmdEndRendering(commands);
    to_readable(commands, vkr.picture);

    // Left in vkr for the composition, which runs separately from this call. The remainder keeps
    // the scanline kind within the 0 to 2 that vkr_crt_variant takes.
    vkr.scan_kind = frame->scanline_kind % 3;
    vkr.mask = frame->mask ? 1 : 0;
    vkr.panels_over_layers = frame->panels_over_layers ? 1 : 0;
    vkr.late_into_picture = frame->late_into_picture ? 1 : 0;
    vkr.late = 0;
    // Stops at the first late batch. When batches is 0 the flag stays 0, so the panel pass below
    // never runs without valid buffer offsets. A late batch that draw_batches skips still counts,
    // and the panel is then merely cleared.
    for (uint32_t i = 0; batches && i < frame->batch_count && !vkr.late; ++i)
        vkr.late = frame->batches[i].late ? 1 : 0;

    // The panel starts fully transparent, so only what the late batches draw covers anything
    // beneath it. Its depth is cleared again, so late batches are tested against each other and
    // never against the game picture's depth.
    if (vkr.late && vkr.panel.image) {
        to_attachment(commands, vkr.panel);
        VkClearColorValue clear_panel = {{0.0f, 0.0f, 0.0f, 0.0f}};
        begin_game_rendering(commands, vkr.panel, clear_panel, frame->clear_depth);
        bind_frame_buffers(commands, buffer, vertices, indices);
        draw_batches(commands, frame, 1, buffer, constants);
        vkr_fn.CmdEndRendering(commands);
        to_readable(commands, vkr.panel);
        vkr.panel.content = 1;
    }
    // No semaphores are needed because these passes touch no window image. Whether the card
    // accepted the work is told by the turn's submitted flag, not by this function's result.
    vkr_turn_submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
    return 1;
}

// ---------------------------------------------------------------- textures of converted slots

int vkr_slot_upload(ConvertedSlot* slot, const uint32_t* pixels, uint32_t width, uint32_t height,
                    uint32_t levels) {
    // Rejects empty input before touching the slot, so a picture it already has stays in place.
    if (!slot || !pixels || width == 0 || height == 0 || levels == 0) return 0;
    // The slot owns this heap record through an untyped pointer. Matching size and level count
    // allow new pixels to go into the existing image; if that upload fails, the slot keeps its
    // picture and 0 is returned.
    GpuImage* picture = static_cast<GpuImage*>(slot->texture);
    if (picture && picture->image && picture->width == width && picture->height == height &&
        picture->levels == levels)
        return vkr_image_upload(picture, pixels);
    // For a different size only the image is replaced and the record is reused. A new record is
    // zeroed, so its handles start out null.
    if (picture) {
        vkr_image_destroy(picture);
    } else {
        picture = static_cast<GpuImage*>(calloc(1, sizeof(GpuImage)));
        if (!picture) return 0;
    }
    if (!vkr_image_create(picture, width, height, levels, VK_FORMAT_R8G8B8A8_UNORM,
                          VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT) ||
        !vkr_image_upload(picture, pixels)) {
        // Clearing the pointer after the free matters: draw_batches looks at it for each textured
        // batch, and null makes the slot draw as white instead of reading freed memory.
        vkr_image_destroy(picture);
        free(picture);
        slot->texture = nullptr;
        return 0;
    }
    slot->texture = picture;
    return 1;
}

int vkr_texture_upload(ConvertedSlot* slot, const uint32_t* pixels, uint32_t width, uint32_t height,
                       uint32_t levels) {
    return vkr_slot_upload(slot, pixels, width, height, levels);
}

// Releases both the image and the record from vkr_slot_upload. Calling it for a null slot, or
// twice for the same one, does nothing further because the pointer is cleared.
void vkr_texture_destroy(ConvertedSlot* slot) {
    if (!slot || !slot->texture) return;
    GpuImage* picture = static_cast<GpuImage*>(slot->texture);
    vkr_image_destroy(picture);
    free(picture);
    slot->texture = nullptr;
}

// Reports only what the device can do. vkr_compressed_upload refuses all input regardless,
// returning 0 and leaving the slot unchanged.
int vkr_bc7_supported(void) {
    return vkr.bc7;
}

int vkr_compressed_upload(ConvertedSlot*, const void*, uint32_t, uint32_t, uint32_t) {
    return 0; // HD pictures stay uncompressed: nothing calls this
}
