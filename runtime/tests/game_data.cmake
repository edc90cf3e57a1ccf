# runtime/game_data.cpp is made by tools/gen_game_data.py and committed: the check makes it
# again and fails on any difference.
add_test(NAME GameData.TheCommittedModuleIsWhatItsScriptMakes
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_game_data.py --check)

# The table test reads the sweep of the game's data beside the script, found from the test
# program's folder.
file(RELATIVE_PATH game_data_tools_from_tests "${CMAKE_CURRENT_BINARY_DIR}" "${CMAKE_SOURCE_DIR}/tools")
target_compile_definitions(runtime_tests PRIVATE GAME_DATA_TOOLS_FROM_TESTS="${game_data_tools_from_tests}")
