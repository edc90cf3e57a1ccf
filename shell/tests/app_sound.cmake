# The game's run with a sound device: the whole test program run again for the one case, with
# ALSA's null device as the only device (no sound server), which Wine's audio drivers read from
# the environment the process starts with.
set(app_sound_dir ${CMAKE_CURRENT_BINARY_DIR}/app_sound)
file(MAKE_DIRECTORY ${app_sound_dir})
file(WRITE ${app_sound_dir}/alsa-null.conf "</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n")
add_test(NAME AppRunSound.OnTheNullDevice
         COMMAND ${CMAKE_BINARY_DIR}/wine-run $<TARGET_FILE:shell_tests>
                 --gtest_filter=AppRunSoundChild.TheSoundModuleStartsOnTheDeviceAndReportsAtTheEnd
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(AppRunSound.OnTheNullDevice PROPERTIES TIMEOUT 180 RESOURCE_LOCK desktop
    ENVIRONMENT "VEXA_TEST_NULL_SOUND=1;PULSE_SERVER=unix:${app_sound_dir}/no-server;ALSA_CONFIG_PATH=${app_sound_dir}/alsa-null.conf"
    ENVIRONMENT_MODIFICATION "VEXA_TEST_LOCKS=set:desktop")
