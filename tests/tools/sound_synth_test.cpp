/*
 * Runs the sound-synth tool twice and checks that both runs write the same bytes, then loads the
 * results through the game's own sound code. Word lists naming every effect and stream are written
 * to the scratch folder and loaded into the parameter list, after which the backend is set up,
 * loads each effect and opens each stream. The test is built only when KESTRAN_SOUND_SYNTH is
 * defined.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/global_param_list.h"
#include "sound/sound_sdl.h"
#include "support/test_support.h"

#ifdef KESTRAN_SOUND_SYNTH
TEST(SoundSynth, TheSampleSoundsAreMadeTheSameEveryTimeAndAllDecode)
{
    scratch_folder folder;
    // The single quotes keep a tool path that contains spaces as one word for the shell.
    std::string command = std::string("'") + KESTRAN_SOUND_SYNTH + "' kestran";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string first = folder.read("kestran/streams/level1_music.ogg") + folder.read("kestran/sound_fx/explosion.wav");
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The second run must match the first byte for byte, so the output is reproducible.
    EXPECT_EQ(folder.read("kestran/streams/level1_music.ogg") + folder.read("kestran/sound_fx/explosion.wav"), first);
    // rfind from position 0 can only match at the start, so this checks that the stream begins
    // with the Ogg page marker "OggS".
    EXPECT_EQ(folder.read("kestran/streams/level1_music.ogg").rfind("OggS", 0), 0u);

    // The dummy driver lets the backend start without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<std::string> effects = {"ALARM",     "BIG_EXPLOSION", "BLOCK_BREAK", "ENEMY_SHOT", "EXPLOSION",
                                              "EXTRA_LIFE", "GAME_OVER",    "HIT",         "LASER",      "LEVEL_CLEAR",
                                              "MENU_MOVE", "MENU_SELECT",   "MISSILE",     "PICKUP",     "POWER_UP",
                                              "RESPAWN",   "SHOT",          "SMART_BOMB"};
    const std::vector<std::string> streams = {"BOSS_MUSIC", "LEVEL1_MUSIC", "LEVEL2_MUSIC", "TITLE_MUSIC"};
    // Each list's order gives the numbers checked below, so BOSS_MUSIC is stream 0 and LASER is
    // effect 8.
    write_word_lists(folder.path(), {{"SOUND_FX", effects, ".WAV"}, {"STREAMS", streams, ".OGG"}});
    GPL_load_global_parameter_list();
    SOUND_setup();
    ASSERT_TRUE(SOUND_backend_ready());
    SOUND_load_sound_effects();
    SOUND_open_sound_streams();
    for (int effect = 0; effect < (int)effects.size(); effect++) EXPECT_TRUE(SOUND_is_effect_loaded(effect)) << effects[effect];
    for (int stream = 0; stream < (int)streams.size(); stream++) EXPECT_TRUE(SOUND_is_stream_loaded(stream)) << streams[stream];
    EXPECT_EQ(SOUND_play_stream(0, 200, 0, 128, 1, 1), 0);
    SOUND_shutdown();
    GPL_destroy_lists();
}
#endif
