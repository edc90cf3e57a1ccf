# The program started again and again as a new player starts it, each start closed with
# Alt+F4 a few seconds later (scripts/starts.sh: an Xvfb and a Wine prefix of its own). Every
# start must run past 2 s, end on the request and end cleanly.
add_test(NAME Starts.EveryStartRunsAndEndsCleanlyOnAltF4 COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/starts.sh 3)
set_tests_properties(Starts.EveryStartRunsAndEndsCleanlyOnAltF4 PROPERTIES TIMEOUT 240
                     ENVIRONMENT "VEXA_BUILD=${CMAKE_BINARY_DIR}")
