// The folder the install rule lays out, as users keep externals: a host that
// has only the folder's parent on its path finds the object there by its own
// "NAME/NAME.EXT" rule, and the folder carries the papers that go with it.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>

using namespace pdtest;

namespace {

bool is_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the host's -verbose output says it loaded one of the plug-ins in
// folder (whichever suits this host).
bool loaded_from(const std::string& out, const std::string& folder)
{
    const std::string head = "tried " + folder + "/quarn.plotter.", tail = " and succeeded";
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t p = line.find(head);
        if (p != std::string::npos && line.size() >= p + head.size() + tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
            line.find('/', p + head.size()) == std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

TEST(Installed, HostFindsTheObjectInItsFolder)
{
    const std::string parent = QPLOT_INSTALLED;
    const std::string folder = parent + "/quarn.plotter";
    PdGui gui({"-verbose"}, parent);
    std::string w = gui.open_patch("installed");
    std::string id = add_plotter(gui, "installed", w, 20, 30, "100 80 1 0 empty inst");
    ASSERT_FALSE(id.empty()) << gui.stderr_text();
    EXPECT_TRUE(loaded_from(gui.stderr_text(), folder)) << gui.stderr_text();

    // the plug-in loaded from there works: a point set by message is drawn
    gui.send("inst setpoint a 0.5 0.5;");
    gui.sync();
    EXPECT_EQ(ovals(gui, w, id).size(), 1u);

    for (const char* paper : {"README.md", "LICENSE"})
        EXPECT_TRUE(is_file(folder + "/" + paper)) << paper;
    if (is_file(QPLOT_SOURCE_DIR "/quarn.plotter-help.pd") ||
        is_file(QPLOT_SOURCE_DIR "/help/quarn.plotter-help.pd"))
        EXPECT_TRUE(is_file(folder + "/quarn.plotter-help.pd"));
}
