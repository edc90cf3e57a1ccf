// Pictures: handles 1-1024 and the failures, the sheet or an own texture by size, drawing
// with the texture's coordinates in rectangles (mirrored, flipped, turned), quads and
// triangles, freeing, and the sheet's pictures put back after a restart, also when they no
// longer find room.
#include "ui/tests/ui_fixture.h"
#include "shell/tests/host_fixtures.h"

namespace {

using UiPictures = UiTest;

// Makes a white w x h picture in which just the first pixel differs, because the recorder keeps
// that pixel of an upload as first_pixel and a test can then tell which picture was sent. Both
// sides must be at least 1, since p[0] is written without a check.
std::vector<uint32_t> pixels_of(int32_t w, int32_t h, uint32_t first = 0xFF102030) {
    std::vector<uint32_t> p(size_t(w) * size_t(h), 0xFFFFFFFF);
    p[0] = first;
    return p;
}

TEST_F(UiPictures, HandlesRunFromOneTo1024AndTheFreedOneIsTakenAgain) {
    const std::vector<uint32_t> dot = pixels_of(1, 1);
    // Fills every record, so the next add must fail for want of a record and a later one can
    // succeed only where a handle was freed.
    for (int32_t i = 1; i <= UI_PICTURES; ++i)
        ASSERT_EQ(ui_picture_add(1, 1, dot.data()), i);
    // A failed add returns 0, which is why handles start at 1.
    EXPECT_EQ(ui_picture_add(1, 1, dot.data()), 0) << "the 1025th";
    ui_picture_free(5);
    // Both start at -1 so that the zeros expected below must have been written by ui_picture_size,
    // not left over.
    int32_t w = -1, h = -1;
    ui_picture_size(5, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(ui_picture_add(1, 1, dot.data()), 5) << "the lowest free record";
    ui_picture_size(5, &w, &h);
    EXPECT_EQ(w, 1);
    // Handles outside 1-1024 or not in use are ignored.
    for (UiPicture bad : {0, -1, 1025, 1 << 30})
        ui_picture_free(bad);
    ui_picture_free(7);
    // The second free finds the record already unused and must change nothing; handle 7 is then
    // handed out as usual.
    ui_picture_free(7);
    EXPECT_EQ(ui_picture_add(1, 1, dot.data()), 7);
}

// Runs the ways an add can fail one after another on the same records, then checks that none of
// them used up a record. The 400 x 400 buffer holds enough pixels for the largest size asked for.
TEST_F(UiPictures, RefusedPictures) {
    const std::vector<uint32_t> p = pixels_of(400, 400);
    struct Case {
        int32_t w, h;
        // Both are switches: hooks 0 takes the texture hooks away, and create_fails 1 makes the
        // recorder refuse to create a texture.
        int hooks, create_fails;
        const char* what;
    };
    // The two create_fails rows take different paths: 400 x 400 is over the sheet's limit and
    // needs a texture of its own, while 10 x 10 belongs in the sheet, whose texture has not been
    // made yet at this point.
    for (const Case& c : {Case{0, 10, 1, 0, "no width"}, Case{10, -1, 1, 0, "negative height"},
                          Case{10, 10, 0, 0, "no renderer yet"}, Case{400, 400, 1, 1, "no own texture"},
                          Case{10, 10, 1, 1, "no sheet texture"}}) {
        ui_set_texture_hooks(c.hooks ? &ui_recording_hooks : nullptr);
        ui_recorder.create_fails = c.create_fails;
        EXPECT_EQ(ui_picture_add(c.w, c.h, p.data()), 0) << c.what;
    }
    // The last row leaves texture creation failing, so both switches are put back before the add
    // that has to succeed.
    ui_set_texture_hooks(&ui_recording_hooks);
    ui_recorder.create_fails = 0;
    EXPECT_EQ(ui_picture_add(10, 10, p.data()), 1) << "the refused ones left every record free";
}

// The limit is 320 on either side, not an area: 320 x 320 goes into the sheet, while 321 x 10 has
// far fewer pixels and still gets its own texture.
TEST_F(UiPictures, SmallPicturesGoIntoTheSheetLargerOnesGetTexturesOfTheirOwn) {
    const std::vector<uint32_t> small = pixels_of(320, 320, 0xFF000001),
                                wide = pixels_of(321, 10, 0xFF000002);
    const UiPicture a = ui_picture_add(320, 320, small.data());
    const UiPicture b = ui_picture_add(321, 10, wide.data());
    ASSERT_EQ(a, 1);
    ASSERT_EQ(b, 2);
    // The recorder marks its calls by a letter: 'c' for create, 'u' for update and 'd' for
    // destroy.
    const std::vector<UiTextureCall> creates = calls_of('c'), updates = calls_of('u');
    ASSERT_EQ(creates.size(), 2u);
    // Texture 0 is the sheet, created when the first picture needs it. Own textures count from 1
    // apart from the handles, so handle 2 has texture 1 here.
    EXPECT_EQ(creates[0].id, 0);
    EXPECT_EQ(creates[0].w, 4096);
    EXPECT_EQ(creates[0].h, 4096);
    EXPECT_EQ(creates[1].id, 1);
    EXPECT_EQ(creates[1].w, 321);
    EXPECT_EQ(creates[1].h, 10);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].id, 0);
    EXPECT_EQ(updates[0].x, 1) << "inside the one-pixel gutter";
    EXPECT_EQ(updates[0].y, 1);
    EXPECT_EQ(updates[0].first_pixel, 0xFF000001u);
    EXPECT_EQ(updates[1].id, 1);
    // An own texture has no gutter, so its pixels start at 0.
    EXPECT_EQ(updates[1].x, 0);
    EXPECT_EQ(updates[1].first_pixel, 0xFF000002u);

    // Drawn: the sheet picture with the sheet's coordinates, the own one with its own.
    const double xs[4] = {0, 10, 10, 0}, ys[4] = {0, 0, 10, 10};
    // Coordinates run from 0 to 1 over the picture, whichever texture holds it; the draw call
    // turns them into that texture's coordinates.
    const double us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    ui_list_begin(&list, 100, 100);
    ui_draw_picture_quad(&list, a, xs, ys, us, vs, 0xFFFFFFFF);
    ui_draw_picture_quad(&list, b, xs, ys, us, vs, 0x80808080);
    ui_draw_picture_quad(&list, 3, xs, ys, us, vs, 0xFFFFFFFF);
    ASSERT_EQ(list.vertex_count, 12) << "nothing for a handle not in use";
    // The two pictures lie in different textures, so they cannot share a command.
    ASSERT_EQ(list.command_count, 2);
    EXPECT_EQ(list.commands[0].picture, 0);
    EXPECT_EQ(list.commands[1].picture, 1);
    const UiVertex& sheet_corner = list.vertices[2]; // bottom-right
    // The picture starts at 1 and is 320 wide, so its right edge is at 1 + 320 = 321 of the
    // sheet's 4096.
    EXPECT_FLOAT_EQ(sheet_corner.u, 321.0f / 4096);
    EXPECT_FLOAT_EQ(sheet_corner.v, 321.0f / 4096);
    EXPECT_FLOAT_EQ(list.vertices[0].u, 1.0f / 4096);
    EXPECT_EQ(sheet_corner.flags, uint32_t(UI_SHAPE_PICTURE));
    EXPECT_EQ(sheet_corner.colour1, 0xFFFFFFFFu);
    // Vertex 8 is the second quad's bottom-right corner, as vertex 2 is the first's; 6 vertices
    // lie between them.
    EXPECT_EQ(list.vertices[8].u, 1.0f);
    EXPECT_EQ(list.vertices[8].v, 1.0f);
    EXPECT_EQ(list.vertices[8].colour1, 0x80808080u);

    // Freed: the own texture is let go and its slot taken again.
    ui_picture_free(b);
    ASSERT_EQ(calls_of('d').size(), 1u);
    EXPECT_EQ(calls_of('d')[0].id, 1);
    // Both numbers come back: the record gives handle 2 and the texture slot gives id 1.
    EXPECT_EQ(ui_picture_add(321, 10, wide.data()), 2);
    EXPECT_EQ(calls_of('c').back().id, 1);
}

// At 330 wide each picture needs its own texture, so the 127 texture slots run out while most of
// the 1024 records are still free.
TEST_F(UiPictures, The128thOwnTextureFailsWithRecordsFree) {
    const std::vector<uint32_t> p = pixels_of(330, 1);
    for (int32_t i = 1; i <= UI_OWN_TEXTURES; ++i)
        ASSERT_EQ(ui_picture_add(330, 1, p.data()), i);
    EXPECT_EQ(ui_picture_add(330, 1, p.data()), 0);
    // The refused add did not reach the renderer: the last texture created is still the 127th.
    EXPECT_EQ(calls_of('c').back().id, 127);
    ui_picture_free(40);
    // With nothing in the sheet, handles and texture ids run in step, so freeing 40 gives back
    // both numbers.
    EXPECT_EQ(ui_picture_add(330, 1, p.data()), 40);
    EXPECT_EQ(calls_of('c').back().id, 40);
}

TEST_F(UiPictures, AFullSheetStartsAgainOnceAndKeepsItsPicturesHandles) {
    LogReader log;
    // 320 x 320 pictures take 322 x 322: 12 to a shelf, 12 shelves fill the sheet.
    std::vector<UiPicture> handles;
    for (int32_t i = 0; i < 144; ++i) {
        // The first pixel carries the index, so handle i + 1 can be recognised by 0xFF000000 + i
        // when the restart uploads it again.
        const std::vector<uint32_t> p = pixels_of(320, 320, 0xFF000000u + uint32_t(i));
        handles.push_back(ui_picture_add(320, 320, p.data()));
        ASSERT_EQ(handles.back(), i + 1);
    }
    // The generation counts the sheet's restarts; 144 pictures fit without one.
    EXPECT_EQ(ui_generation(), 0u);
    const std::vector<uint32_t> more = pixels_of(320, 320, 0xFFABCDEF);
    // The add restarts the sheet, puts all 144 back, finds it full again and gives up. It must not
    // restart a second time, or it would go on for ever with the same result.
    EXPECT_EQ(ui_picture_add(320, 320, more.data()), 0) << "the pictures alone fill the sheet again";
    EXPECT_EQ(ui_generation(), 1u);

    // With most of them freed, the restart makes room: the rest move, their handles stay.
    for (int32_t i = 0; i < 144; ++i)
        if (i % 4 != 3) ui_picture_free(handles[size_t(i)]);
    // Drops the calls made so far, so that the counts below belong to the next restart alone.
    ui_recorder.calls.clear();
    // Handles 4, 8 and so on up to 144 are kept, 36 in all. Freeing the others did not reopen
    // their places in the sheet, so this add needs another restart; it then takes handle 1, the
    // lowest one freed.
    const UiPicture added = ui_picture_add(320, 320, more.data());
    EXPECT_EQ(added, 1);
    EXPECT_EQ(ui_generation(), 2u);
    const std::vector<UiTextureCall> destroys = calls_of('d'), updates = calls_of('u');
    ASSERT_EQ(destroys.size(), 1u);
    EXPECT_EQ(destroys[0].id, 0);
    ASSERT_EQ(updates.size(), 37u) << "36 put back, then the new one";
    // Handle 4 (the first kept) moved to the sheet's first place and is drawn from there.
    EXPECT_EQ(updates[0].first_pixel, 0xFF000003u);
    EXPECT_EQ(updates[0].x, 1);
    EXPECT_EQ(updates[0].y, 1);
    // The kept pictures go back first and the new one is placed after them, so it is the last
    // upload.
    EXPECT_EQ(updates[36].first_pixel, 0xFFABCDEFu);
    const double xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    ui_list_begin(&list, 10, 10);
    // A handle stands for the record, not for a place in the sheet: drawing looks the place up, so
    // a caller's handle outlives a restart.
    ui_draw_picture_quad(&list, 4, xs, ys, us, vs, 0xFFFFFFFF);
    ASSERT_EQ(list.vertex_count, 6);
    EXPECT_FLOAT_EQ(list.vertices[0].u, 1.0f / 4096);
    EXPECT_FLOAT_EQ(list.vertices[0].v, 1.0f / 4096);
    // Both restarts are logged, the one that made no room as well as the one that did.
    EXPECT_EQ(log.count("overlays: the letters' sheet was full and is started again"), 2);
}

// The texture coordinates of a quad's four corners (vertices 0, 1, 2 and 5).
std::vector<std::pair<float, float>> corner_uvs(const UiDrawList& list, int first = 0) {
    std::vector<std::pair<float, float>> out;
    // Vertices 3 and 4 repeat corners 0 and 2. The factor 4096 turns sheet coordinates into whole
    // texels, and as a power of two it is exact in a float, so the results can be compared with
    // ==.
    for (int i : {0, 1, 2, 5})
        out.push_back({list.vertices[first + i].u * 4096, list.vertices[first + i].v * 4096});
    return out;
}

// A 2 x 1 picture has sides of different lengths, so a turn cannot pass for a mirror or a flip: u
// runs from 1 to 3 and v from 1 to 2.
TEST_F(UiPictures, RectanglesMirrorFlipAndTurnThePicture) {
    const std::vector<uint32_t> p = pixels_of(2, 1);
    const UiPicture picture = ui_picture_add(2, 1, p.data()); // in the sheet at (1, 1)
    ASSERT_EQ(picture, 1);
    using UV = std::vector<std::pair<float, float>>;
    struct Case {
        uint32_t flags;
        UV want; // top-left, top-right, bottom-right, bottom-left
    };
    // A turn swaps u and v, and mirroring then acts on the picture's own u. With both, the
    // top-right corner (1, 0) becomes (0, 1) by the turn and (1, 1) by the mirror, which is texel
    // (3, 2).
    const Case cases[] = {
        {0, {{1, 1}, {3, 1}, {3, 2}, {1, 2}}},
        {UI_PICTURE_MIRROR, {{3, 1}, {1, 1}, {1, 2}, {3, 2}}},
        {UI_PICTURE_FLIP, {{1, 2}, {3, 2}, {3, 1}, {1, 1}}},
        {UI_PICTURE_TURN, {{1, 1}, {1, 2}, {3, 2}, {3, 1}}},
        // A quarter turn: the top-left corner shows the picture's top-right, the bottom-left its
        // top-left.
        {UI_PICTURE_MIRROR | UI_PICTURE_TURN, {{3, 1}, {3, 2}, {1, 2}, {1, 1}}},
    };
    for (const Case& c : cases) {
        ui_list_begin(&list, 100, 100);
        // The four numbers are left, top, right and bottom, not a size: the bottom corners lie at
        // 60, not at 20 + 60.
        ui_draw_picture(&list, picture, 10, 20, 30, 60, 0x80808080, c.flags);
        ASSERT_EQ(list.vertex_count, 6);
        EXPECT_EQ(corner_uvs(list), c.want) << "flags " << c.flags;
        EXPECT_EQ(list.vertices[0].x, 10.0f);
        EXPECT_EQ(list.vertices[5].y, 60.0f);
        EXPECT_EQ(list.vertices[0].colour1, 0x80808080u);
        EXPECT_EQ(list.vertices[0].flags, uint32_t(UI_SHAPE_PICTURE));
    }
    ui_list_begin(&list, 100, 100);
    ui_draw_picture(&list, 2, 0, 0, 5, 5, 0xFFFFFFFF, 0);
    // A failed add returns 0, so its result can be drawn without a check and shows nothing.
    ui_draw_picture(&list, 0, 0, 0, 5, 5, 0xFFFFFFFF, 0);
    EXPECT_EQ(list.vertex_count, 0) << "handles not in use";
}

TEST_F(UiPictures, TrianglesAreDrawnInWhiteAndNeverClipped) {
    const std::vector<uint32_t> p = pixels_of(400, 300); // an own texture
    const UiPicture picture = ui_picture_add(400, 300, p.data());
    ASSERT_EQ(picture, 1);
    ui_list_begin(&list, 100, 100);
    // The clip lies wholly outside the triangle, which ends at x 40 and y 30, so a clipped draw
    // would write no vertices.
    const UiRect clip = {80, 80, 90, 90};
    ui_list_set_clip(&list, &clip);
    const double xs[3] = {0, 40, 0}, ys[3] = {0, 0, 30}, us[3] = {0, 1, 0}, vs[3] = {0, 0, 0.5};
    ui_draw_picture_triangle(&list, picture, xs, ys, us, vs);
    ASSERT_EQ(list.vertex_count, 6);
    // The clip is on again after the triangle, so later shapes are still clipped.
    EXPECT_EQ(list.clip_on, 1);
    EXPECT_EQ(list.commands[0].picture, 1);
    // The triangle is written as a quad whose last corner repeats the third: the second half, 0,
    // 2, 2, has no area.
    const int corners[6] = {0, 1, 2, 0, 2, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.vertices[i].x, float(xs[corners[i]]));
        EXPECT_EQ(list.vertices[i].v, float(vs[corners[i]]));
        EXPECT_EQ(list.vertices[i].colour1, 0xFFFFFFFFu);
    }
}

TEST_F(UiPictures, SheetPicturesWithoutRoomAfterARestartMoveToTexturesOfTheirOwnOrShowNothing) {
    LogReader log;
    std::vector<UiPicture> small;
    // Handles 1 to 3 lie in the sheet, and their first pixels end in 0x10, 0x11 and 0x12 to tell
    // them apart.
    for (uint32_t i = 0; i < 3; ++i) {
        const std::vector<uint32_t> p = pixels_of(10, 10, 0xFF000010u + i);
        small.push_back(ui_picture_add(10, 10, p.data()));
    }
    // All own textures but one are taken.
    const std::vector<uint32_t> large = pixels_of(330, 1);
    for (int32_t i = 0; i < UI_OWN_TEXTURES - 1; ++i)
        ASSERT_NE(ui_picture_add(330, 1, large.data()), 0);
    ui_recorder.calls.clear();
    // The sheet's pictures put back into a sheet that has no room left.
    ui_glyph_sheet.shelf_count = 0;
    // With no shelf to search and the whole height used up, neither an old shelf nor a new one can
    // take a picture.
    ui_glyph_sheet.total_height = UI_SHEET_SIZE;
    ui_sheet_refill_pictures();
    const std::vector<UiTextureCall> creates = calls_of('c'), updates = calls_of('u');
    ASSERT_EQ(creates.size(), 1u);
    // The pictures are put back in handle order: the first takes the last free own texture, and
    // the other two find neither sheet nor texture.
    EXPECT_EQ(creates[0].id, UI_OWN_TEXTURES);
    EXPECT_EQ(creates[0].w, 10);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].id, UI_OWN_TEXTURES);
    EXPECT_EQ(updates[0].first_pixel, 0xFF000010u);
    EXPECT_EQ(
        log.count(
            "overlays: picture 2 finds no room after the letters' sheet started again; it is not shown"),
        1);
    // Picture 3 fails in the same way but adds no line; the log names just the first one.
    EXPECT_EQ(log.count("finds no room"), 1) << "once";
    ui_list_begin(&list, 100, 100);
    for (UiPicture handle : small)
        ui_draw_picture(&list, handle, 0, 0, 10, 10, 0xFFFFFFFF, 0);
    ASSERT_EQ(list.vertex_count, 6) << "the pictures without room draw nothing";
    EXPECT_EQ(list.commands[0].picture, UI_OWN_TEXTURES);
    // corner_uvs multiplies by 4096 here too, so 4096 stands for a coordinate of 1.
    EXPECT_EQ(corner_uvs(list)[2], (std::pair<float, float>{4096, 4096})) << "its whole own texture";
    int32_t w = 0, h = 0;
    ui_picture_size(small[2], &w, &h);
    EXPECT_EQ(w, 10) << "the handle stays valid";
    // A restart with room puts them back into the sheet.
    ui_sheet_restart();
    ui_list_begin(&list, 100, 100);
    for (UiPicture handle : small)
        ui_draw_picture(&list, handle, 0, 0, 10, 10, 0xFFFFFFFF, 0);
    ASSERT_EQ(list.vertex_count, 18);
    EXPECT_EQ(list.commands[list.command_count - 1].picture, 0);
}

} // namespace
