// Pictures of the editor's screens, made by the real binary headless and
// compared with the reference images that docs/editor.md shows. Run with
// KESTRAN_UPDATE_IMAGES=1 (make docs-images) to make the references again
// after a deliberate change of a screen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {
std::string reference(const std::string &name) { return std::string(KESTRAN_SOURCE_DIR) + "/docs/images/" + name; }


struct screen {
    const char *image;
    std::vector<std::string> arguments;
    const char *script;
};

void expect_screen(const screen &s)
{
    scratch_folder folder;
    copy_sample_game(folder.path());
    folder.write("script.txt", s.script);
    std::vector<std::string> arguments = {"-headless", "-inputscript", "script.txt"};
    arguments.insert(arguments.end(), s.arguments.begin(), s.arguments.end());
    run_result run = run_kestran(arguments, folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string shot = folder.path() + "/shot.png";
    ASSERT_TRUE(fs::exists(shot)) << run.output;
    const char *update = getenv("KESTRAN_UPDATE_IMAGES");
    if (update && std::string(update) == "1") {
        fs::create_directories(fs::path(reference(s.image)).parent_path());
        fs::copy_file(shot, reference(s.image), fs::copy_options::overwrite_existing);
        return;
    }
    int differing = differing_pixels_per_mille(shot, reference(s.image), 48);
    EXPECT_GE(differing, 0) << s.image << ": the images cannot be compared";
    EXPECT_LE(differing, 5) << s.image << " differs from the reference; if the change is meant, run make docs-images";
}
} // namespace

TEST(EditorScreens, TheProjectChooserListsTheProjects)
{
    expect_screen({"editor_selector.png", {}, "wait 3\nscreenshot shot.png\nwait 2\n"});
}

TEST(EditorScreens, TheOverviewListsMapsAndTilesets)
{
    expect_screen({"editor_overview.png", {"-edit", "kestran"}, "mouse 60 60\nwait 3\nscreenshot shot.png\nwait 2\n"});
}

TEST(EditorScreens, TheTilemapEditorShowsTheMapAndItsPanel)
{
    expect_screen({"editor_tilemap.png", {"-edit", "kestran", "FOUNDRY"},
                   "wait 2\ntap W\nmouse 120 152\nwait 3\nscreenshot shot.png\nwait 2\n"});
}

TEST(EditorScreens, HoldingF1ShowsTheGeneralHelpPage)
{
    expect_screen({"editor_help.png", {"-edit", "kestran", "FOUNDRY"},
                   "mouse 120 152\nwait 2\ndown F1\nwait 3\nscreenshot shot.png\nwait 1\nup F1\nwait 1\n"});
}

TEST(EditorScreens, TheTilesetBoxOpensTheWordPicker)
{
    expect_screen({"editor_picker.png", {"-edit", "kestran", "FOUNDRY"},
                   "wait 2\nclick 500 288\nwait 2\nmouse 300 80\nwait 3\nscreenshot shot.png\nwait 2\n"});
}
