// Pictures of the editor's screens, made by the real binary headless and
// compared with the reference images that docs/editor.md shows. Run with
// KESTRAN_UPDATE_IMAGES=1 (make docs-images) to make the references again
// after a deliberate change of a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {
struct screen {
    const char *image;
    std::vector<std::string> arguments;
    const char *script;
};
// Each field goes unchanged to expect_editor_screen: the reference image's file name, the editor's
// command-line arguments and the text of its input script.
void expect_screen(const screen &s) { expect_editor_screen(s.image, s.arguments, s.script); }
} // namespace

TEST(EditorScreens, TheProjectChooserListsTheProjects)
{
    // With no arguments the editor opens on its project chooser; every script here takes its
    // picture as shot.png and then waits before it ends.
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
    // F1 goes down before the picture and comes up only after it, so the picture is taken while
    // the key is held, not after a tap.
    expect_screen({"editor_help.png", {"-edit", "kestran", "FOUNDRY"},
                   "mouse 120 152\nwait 2\ndown F1\nwait 3\nscreenshot shot.png\nwait 1\nup F1\nwait 1\n"});
}

TEST(EditorScreens, TheTilesetBoxOpensTheWordPicker)
{
    expect_screen({"editor_picker.png", {"-edit", "kestran", "FOUNDRY"},
                   "wait 2\nclick 500 288\nwait 2\nmouse 300 80\nwait 3\nscreenshot shot.png\nwait 2\n"});
}

TEST(EditorScreens, TheRoomZoneEditorShowsASelectedZoneAndItsPanel)
{
    // F4 switches to the room-zone mode before the click, so the click at 10 10 lands in that
    // mode.
    expect_screen({"editor_room_zones.png", {"-edit", "kestran", "FOUNDRY"},
                   "wait 2\ntap F4\nwait 1\nclick 10 10\nwait 1\nmouse 200 120\nwait 3\nscreenshot shot.png\nwait 2\n"});
}

TEST(EditorScreens, TheAutozoneDialogueAsksItsQuestionsInTurn)
{
    // The two clicks, each followed by a wait, answer the dialogue's questions one after the other
    // before the picture.
    expect_screen({"editor_autozone.png", {"-edit", "kestran", "FOUNDRY"},
                   "wait 2\ntap F4\nwait 1\nclick 416 310\nwait 2\nclick 96 160\nwait 2\nmouse 200 200\nwait 3\n"
                   "screenshot shot.png\nwait 2\n"});
}
