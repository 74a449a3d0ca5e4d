# The sample game's sounds: kestran_sound_synth synthesises the effects and
# music streams at build time into generated_game/kestran/, which `make game`
# copies over the sample game next to its scripts.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
add_executable(kestran_sound_synth ${CMAKE_SOURCE_DIR}/tools/sound_synth.cpp)
target_link_libraries(kestran_sound_synth PRIVATE PkgConfig::VORBISENC)

set(KESTRAN_SOUND_OUTPUT ${CMAKE_BINARY_DIR}/generated_game/kestran)
set(KESTRAN_SOUND_FILES)
foreach(effect shot hit explosion pickup select)
  list(APPEND KESTRAN_SOUND_FILES ${KESTRAN_SOUND_OUTPUT}/sound_fx/${effect}.wav)
endforeach()
foreach(stream title level1)
  list(APPEND KESTRAN_SOUND_FILES ${KESTRAN_SOUND_OUTPUT}/streams/${stream}.ogg)
endforeach()
add_custom_command(OUTPUT ${KESTRAN_SOUND_FILES}
  COMMAND kestran_sound_synth ${KESTRAN_SOUND_OUTPUT}
  DEPENDS kestran_sound_synth
  COMMENT "Synthesising the sample game's sounds")
add_custom_target(sample_game_sounds ALL DEPENDS ${KESTRAN_SOUND_FILES})

if(TARGET kestran_tests)
  target_compile_definitions(kestran_tests PRIVATE KESTRAN_SOUND_SYNTH="$<TARGET_FILE:kestran_sound_synth>")
  add_dependencies(kestran_tests kestran_sound_synth)
endif()
