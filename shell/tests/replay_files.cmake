# The loop's replay tests play files that the replays' recorder makes of the replays' scripted
# match game, played through the loop's own passes.
target_sources(shell_tests PRIVATE "${CMAKE_SOURCE_DIR}/replays/tests/scripted_match.cpp")
target_link_libraries(shell_tests PRIVATE vexa_testkit)
