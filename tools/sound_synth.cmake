# The sample game's sounds: kestran_sound_synth synthesises the effects and
# music streams at build time into generated_game/kestran/ (the folder of
# generated files that mirrors game/, see CMakeLists.txt), which `make game`
# copies over the sample game next to its scripts.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
add_executable(kestran_sound_synth ${CMAKE_SOURCE_DIR}/tools/sound_synth.cpp)
target_link_libraries(kestran_sound_synth PRIVATE PkgConfig::VORBISENC)

set(KESTRAN_SOUND_OUTPUT ${KESTRAN_GENERATED_GAME}/kestran)
set(KESTRAN_SOUND_FILES)
foreach(effect shot enemy_shot hit explosion big_explosion pickup power_up extra_life smart_bomb respawn
               menu_move menu_select laser missile block_break alarm level_clear game_over)
  list(APPEND KESTRAN_SOUND_FILES ${KESTRAN_SOUND_OUTPUT}/sound_fx/${effect}.wav)
endforeach()
foreach(stream title_music level1_music level2_music boss_music)
  list(APPEND KESTRAN_SOUND_FILES ${KESTRAN_SOUND_OUTPUT}/streams/${stream}.ogg)
endforeach()
# Old files of a renamed sound must not stay behind in the game's lists.
add_custom_command(OUTPUT ${KESTRAN_SOUND_FILES}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KESTRAN_SOUND_OUTPUT}/sound_fx ${KESTRAN_SOUND_OUTPUT}/streams
  COMMAND kestran_sound_synth ${KESTRAN_SOUND_OUTPUT}
  DEPENDS kestran_sound_synth
  COMMENT "Synthesising the sample game's sounds")
add_custom_target(sample_game_sounds ALL DEPENDS ${KESTRAN_SOUND_FILES})

if(TARGET kestran_tests)
  target_compile_definitions(kestran_tests PRIVATE KESTRAN_SOUND_SYNTH="$<TARGET_FILE:kestran_sound_synth>")
  add_dependencies(kestran_tests kestran_sound_synth sample_game_sounds)
endif()
