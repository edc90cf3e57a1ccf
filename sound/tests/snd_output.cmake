# The output path's tests: a probe program run with the environment each case needs (Wine's
# audio drivers read it when the process starts).
add_executable(snd_output_probe probe/snd_output_probe.cpp snd_test_support.cpp)
target_link_libraries(snd_output_probe PRIVATE vexa_sound test_files)
set(snd_probe $<TARGET_FILE:snd_output_probe>)
set(snd_wine_run ${CMAKE_BINARY_DIR}/wine-run)
set(snd_probe_dir ${CMAKE_CURRENT_BINARY_DIR}/output)
file(MAKE_DIRECTORY ${snd_probe_dir})
# No sound server and no ALSA device at all; ALSA's null device (faster than real time).
file(WRITE ${snd_probe_dir}/alsa-none.conf "# no devices\n")
file(WRITE ${snd_probe_dir}/alsa-null.conf "</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n")
set(snd_no_pulse "PULSE_SERVER=unix:${snd_probe_dir}/no-server")

add_test(NAME SoundOutput.WithoutADeviceDelaysGoByOnTheOwnClock
         COMMAND ${snd_wine_run} ${snd_probe} clock - WORKING_DIRECTORY ${snd_probe_dir})
set_tests_properties(SoundOutput.WithoutADeviceDelaysGoByOnTheOwnClock PROPERTIES TIMEOUT 60
                     ENVIRONMENT "${snd_no_pulse};ALSA_CONFIG_PATH=${snd_probe_dir}/alsa-none.conf")

add_test(NAME SoundOutput.AlsaNullDeviceIsOpenedAndRefilled
         COMMAND ${snd_wine_run} ${snd_probe} device - WORKING_DIRECTORY ${snd_probe_dir})
set_tests_properties(SoundOutput.AlsaNullDeviceIsOpenedAndRefilled PROPERTIES TIMEOUT 60
                     ENVIRONMENT "${snd_no_pulse};ALSA_CONFIG_PATH=${snd_probe_dir}/alsa-null.conf")

# It runs alone: the sound server, Wine's driver thread and the recorder are ordinary
# processes, which a machine busy on every processor leaves without their turn for tens of
# milliseconds, so that the sink plays silence while the program's buffer is still full.
add_test(NAME SoundOutput.PulseAudioNullSinkHearsTheSequence
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/snd_output_pulse.sh ${snd_wine_run} ${snd_probe})
set_tests_properties(SoundOutput.PulseAudioNullSinkHearsTheSequence PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
