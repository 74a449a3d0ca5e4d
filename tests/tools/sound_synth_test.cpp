#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "compiler/global_param_list.h"
#include "sound/sound_sdl.h"
#include "support/test_support.h"

#ifdef KESTRAN_SOUND_SYNTH
TEST(SoundSynth, TheSampleSoundsAreMadeTheSameEveryTimeAndAllDecode)
{
    scratch_folder folder;
    std::string command = std::string("'") + KESTRAN_SOUND_SYNTH + "' kestran";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string first = folder.read("kestran/streams/level1.ogg") + folder.read("kestran/sound_fx/explosion.wav");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(folder.read("kestran/streams/level1.ogg") + folder.read("kestran/sound_fx/explosion.wav"), first);
    EXPECT_EQ(folder.read("kestran/streams/level1.ogg").rfind("OggS", 0), 0u);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    write_word_lists(folder.path(), {{"SOUND_FX", {"EXPLOSION", "HIT", "PICKUP", "SELECT", "SHOT"}, ".WAV"},
                                     {"STREAMS", {"LEVEL1", "TITLE"}, ".OGG"}});
    GPL_load_global_parameter_list();
    SOUND_setup();
    ASSERT_TRUE(SOUND_backend_ready());
    SOUND_load_sound_effects();
    SOUND_open_sound_streams();
    for (int effect = 0; effect < 5; effect++) EXPECT_TRUE(SOUND_is_effect_loaded(effect)) << effect;
    for (int stream = 0; stream < 2; stream++) EXPECT_TRUE(SOUND_is_stream_loaded(stream)) << stream;
    EXPECT_EQ(SOUND_play_stream(0, 200, 0, 128, 1, 1), 0);
    SOUND_shutdown();
    GPL_destroy_lists();
}
#endif
