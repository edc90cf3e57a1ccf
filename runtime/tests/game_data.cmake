# runtime/game_data.cpp is made by tools/gen_game_data.py and committed: the check makes it
# again and fails on any difference.
add_test(NAME GameData.TheCommittedModuleIsWhatItsScriptMakes
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_game_data.py --check)
