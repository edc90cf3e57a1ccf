# The loop's replay tests play files that the replays' recorder makes of the replays' scripted
# match game, played through the loop's own passes.
target_link_libraries(shell_tests PRIVATE scripted_match vexa_testkit)
