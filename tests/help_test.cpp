// The help patch as a user meets it: opened from the box's context menu,
// with every message box in it clicked in run mode.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace pdtest;

namespace {

// Where the message boxes of a patch file's main window are.
std::vector<std::pair<int, int>> message_boxes(const std::string& patch)
{
    std::vector<std::pair<int, int>> out;
    std::istringstream in(patch);
    std::string line;
    int depth = -1;
    while (std::getline(in, line)) {
        if (line.compare(0, 9, "#N canvas") == 0) depth++;
        if (line.compare(0, 10, "#X restore") == 0) depth--;
        if (depth == 0 && line.compare(0, 7, "#X msg ") == 0) {
            std::istringstream words(line.substr(7));
            int x = 0, y = 0;
            if (words >> x >> y) out.emplace_back(x, y);
        }
    }
    return out;
}

}  // namespace

TEST(Help, OpensFromTheContextMenuAndEveryMessageRuns)
{
    PdGui gui;
    std::string w = gui.open_patch("user");
    add_plotter(gui, "user", w, 30, 40, "80 80");
    std::size_t since = gui.canvas_events().size();
    gui.send(w + " done-popup 2 50 60;");
    std::string help = gui.wait_new_window(since);
    ASSERT_FALSE(help.empty());
    std::string id = newest_plotter(gui, help);
    ASSERT_FALSE(id.empty());
    EXPECT_FALSE(ovals(gui, help, id).empty());  // loaded at open

    std::vector<std::pair<int, int>> boxes =
        message_boxes(read_file(PdGui::default_plugin_dir() + "/quarn.plotter-help.pd"));
    ASSERT_GT(boxes.size(), 10u);
    for (const auto& b : boxes) {
        std::string x = std::to_string(b.first + 4), y = std::to_string(b.second + 6);
        gui.send(help + " mouse " + x + " " + y + " 1 0;" + help + " mouseup " + x + " " + y +
                 " 1 0;");
    }
    gui.send(help + " mouse 550 270 1 0;" + help + " mouseup 550 270 1 0;");
    gui.sync();
    EXPECT_EQ(gui.pd_output().find("error"), std::string::npos) << gui.pd_output();
    EXPECT_NE(gui.stderr_text().find("help-pointer"), std::string::npos) << "the press in the plot";
}
