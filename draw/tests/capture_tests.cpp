// The capture and the frame lists: what is kept, in which order, what a mark takes back, what
// overflows, and which set paint reads.
#include "draw/tests/draw_fixture.h"

namespace {

using Capture = DrawTest;

TEST_F(Capture, ModifierVolumesAndEmptyStripsAreNotStored) {
    capture(LIST_TRANSLUCENT_MODIFIER, 12);
    capture(LIST_OPAQUE_MODIFIER, 12);
    StripState s = strip_state();
    // A null vertex pointer is passed with a count of zero, and the strip has to leave no record
    // at all, not an empty one.
    paint_capture_strip(LIST_TRANSLUCENT, &s, nullptr, 0, 0);
    EXPECT_EQ(paint_capture_counts().strips, 0u);
    EXPECT_EQ(paint_capture_counts().vertices, 0u);
    paint_sort_frame_lists();
    EXPECT_TRUE(frame_records().empty());
}

TEST_F(Capture, FrameListHoldsOpaqueInSubmissionOrderThenTranslucentThenPunchThrough) {
    // The last argument comes back as the record's texture word, so the words 1 to 5 number the
    // strips in the order they were submitted.
    capture(LIST_PUNCH_THROUGH, 3, 0, 1);
    capture(LIST_TRANSLUCENT, 3, 0, 2);
    capture(LIST_OPAQUE, 3, 0, 3);
    capture(LIST_TRANSLUCENT, 4, 0, 4);
    capture(LIST_OPAQUE, 5, 0, 5);
    // One list number is given for each strip already emitted. Only the two opaque strips are
    // there before the sort; the other three wait for it.
    EXPECT_EQ(frame_lists(), (std::vector<uint32_t>{0, 0})) << "opaque strips reach the list at once";
    paint_sort_frame_lists();
    std::vector<FrameStrip> records = frame_records();
    ASSERT_EQ(records.size(), 5u);
    const uint32_t words[] = {3, 5, 2, 4, 1};
    // Each first vertex is the sum of the counts before it: 0, 3, 3 + 5 = 8, 8 + 3 = 11, 11 + 4 =
    // 15.
    const uint32_t firsts[] = {0, 3, 8, 11, 15}, counts[] = {3, 5, 3, 4, 3};
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].state.texture_word, words[i]);
        EXPECT_EQ(records[i].first_vertex, firsts[i]) << "into the frame list's own vertices";
        EXPECT_EQ(records[i].vertex_count, counts[i]);
    }
}

TEST_F(Capture, StripsCarryThePanelWordAndSceneMarkInForce) {
    paint_set_panel_word(3);
    capture(LIST_OPAQUE, 3);
    paint_set_scene_mark(1);
    EXPECT_EQ(paint_capture_counts().strips, 4u) << "the four markers of lists 1 to 4 wait; list 0's is gone";
    paint_set_panel_word(0);
    capture(LIST_TRANSLUCENT, 3);
    // The mark goes back to 0 before the sort, so the translucent strip can only show 1 if it kept
    // the mark in force when it was captured.
    paint_set_scene_mark(0);
    paint_sort_frame_lists();
    std::vector<FrameStrip> records = frame_records();
    ASSERT_EQ(records.size(), 2u) << "markers emit nothing";
    EXPECT_EQ(records[0].panel_word, 3u);
    EXPECT_EQ(records[0].scene_mark, 0u);
    EXPECT_EQ(records[1].panel_word, 0u);
    EXPECT_EQ(records[1].scene_mark, 1u);
}

TEST_F(Capture, RewindTakesBackEverythingSinceTheMark) {
    capture(LIST_TRANSLUCENT, 3);
    // The counts are taken with one strip already stored, which shows that the rewind stops at the
    // mark and does not empty the capture.
    const CaptureCounts before = paint_capture_counts();
    paint_capture_mark();
    for (int i = 0; i < 3; ++i)
        capture(LIST_TRANSLUCENT, 4);
    paint_capture_rewind();
    const CaptureCounts after = paint_capture_counts();
    EXPECT_EQ(after.strips, before.strips);
    EXPECT_EQ(after.vertices, before.vertices);
    EXPECT_EQ(after.mark, -1);
    paint_capture_rewind(); // without a mark: nothing
    paint_capture_commit();
    EXPECT_EQ(paint_capture_counts().strips, before.strips);
}

TEST_F(Capture, AnOpaqueStripAfterAMarkIsEmittedAtTheCommit) {
    // While a mark is set, opaque strips are held back too, since a rewind could not take back a
    // strip that had already gone to the frame list.
    paint_capture_mark();
    capture(LIST_OPAQUE, 3);
    capture(LIST_TRANSLUCENT, 3);
    EXPECT_TRUE(frame_records().empty());
    paint_capture_commit();
    EXPECT_EQ(frame_lists(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(paint_capture_counts().strips, 1u) << "the translucent strip waits for the sort";
}

TEST_F(Capture, AFrameThatDrawsNothingKeepsThePreviousListForARepaint) {
    capture(LIST_OPAQUE, 3, 0, 7);
    paint_sort_frame_lists();
    paint_swap_frame_lists();
    EXPECT_EQ(paint_capture_counts().previous_records, 1u);
    // This frame captures nothing, so the swap must leave the record of word 7 in the previous
    // set.
    paint_sort_frame_lists();
    paint_swap_frame_lists(); // nothing drawn
    EXPECT_EQ(paint_capture_counts().previous_records, 1u);

    EXPECT_TRUE(frame_records().empty());
    // The flag makes the reader turn to the previous set. It is cleared before the assertion,
    // which leaves the test on failure and would otherwise leave the flag set.
    paint_repainting = 1;
    std::vector<FrameStrip> previous = frame_records();
    paint_repainting = 0;
    ASSERT_EQ(previous.size(), 1u);
    EXPECT_EQ(previous[0].state.texture_word, 7u);
}

TEST_F(Capture, TheStripArrayOverflowIsLoggedOnceInTheRun) {
    LogReader log;
    for (int frame = 0; frame < 2; ++frame) {
        // The bound is inclusive, so each frame submits one strip too many. They are translucent
        // because opaque strips leave the capture at once and would not fill it.
        for (uint32_t i = 0; i <= CAPTURE_MAX_STRIPS; ++i)
            capture(LIST_TRANSLUCENT, 1);
        EXPECT_EQ(paint_capture_counts().strips, CAPTURE_MAX_STRIPS);
        paint_swap_frame_lists();
    }
    EXPECT_EQ(log.count("drawing handed over: more than 262144 strips in a frame, the rest left out"), 1);
}

TEST_F(Capture, AStripPastTheVertexLimitIsDroppedWholeAndASmallerOneStillFits) {
    LogReader log;
    // With 1,048,575 vertices stored, two more would pass the limit of 1,048,576 and are refused
    // together. A single one then reaches the limit exactly and is accepted.
    std::vector<CaptureVertex> many(CAPTURE_MAX_VERTICES - 1, vertex(1, 1, 1));
    StripState s = strip_state();
    paint_capture_strip(LIST_TRANSLUCENT, &s, many.data(), uint32_t(many.size()), 0);
    capture(LIST_TRANSLUCENT, 2); // 1,048,577 in all
    EXPECT_EQ(paint_capture_counts().strips, 1u);
    capture(LIST_TRANSLUCENT, 1);
    EXPECT_EQ(paint_capture_counts().strips, 2u);
    EXPECT_EQ(paint_capture_counts().vertices, CAPTURE_MAX_VERTICES);
    EXPECT_EQ(log.count("drawing handed over: more than 1048576 vertices in a frame, the rest left out"), 1);
}

// The frame lists are smaller than the capture; what they cannot hold is left out and said
// once in the run.
TEST_F(Capture, FrameListOverflowsAreLoggedOnce) {
    LogReader log;
    for (int frame = 0; frame < 2; ++frame) {
        // Opaque strips go to the frame list as they are captured, so it can be filled and read
        // here without a sort.
        for (uint32_t i = 0; i <= FRAME_LIST_MAX_RECORDS; ++i)
            capture(LIST_OPAQUE, 1);
        EXPECT_EQ(frame_records().size(), size_t(FRAME_LIST_MAX_RECORDS));
        paint_swap_frame_lists();
    }
    EXPECT_EQ(log.count("drawing handed over: more than 32768 strips in a frame's list, the rest left out"),
              1);

    // Room is left for two vertices. The strip of five is cut to two, and the strip of three keeps
    // its record with none, unlike the capture, which drops a strip whole.
    capture(LIST_OPAQUE, FRAME_LIST_MAX_VERTICES - 2);
    capture(LIST_OPAQUE, 5);
    capture(LIST_OPAQUE, 3);
    std::vector<FrameStrip> records = frame_records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].vertex_count, 2u) << "cut at the list's vertex limit";
    EXPECT_EQ(records[2].vertex_count, 0u);
    EXPECT_EQ(paint_capture_counts().frame_vertices, FRAME_LIST_MAX_VERTICES);
    EXPECT_EQ(
        log.count("drawing handed over: more than 262144 vertices in a frame's list, the rest left out"), 1);
}

} // namespace
