// The folder the install rule lays out, as users keep externals: a host that
// has only the folder's parent on its path finds the object there by its own
// "NAME/NAME.EXT" rule, and the folder carries the papers that go with it:
// the README (every file it links to in the folder too), the licence, the
// help patch and the demo, which runs from there.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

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

// The targets of the Markdown links and images in text that name files
// beside it: neither a URL, nor an anchor, nor inside code (indented lines
// and `spans`, where brackets are shell words).
std::vector<std::string> relative_links(const std::string& text)
{
    std::vector<std::string> out;
    const std::regex link(R"(\]\(([^)\s]+)\))"), code("`[^`]*`");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "    ") == 0) continue;
        std::string prose = std::regex_replace(line, code, "");
        for (std::sregex_iterator m(prose.begin(), prose.end(), link), end; m != end; ++m) {
            std::string target = (*m)[1];
            if (target.find("://") != std::string::npos || target[0] == '#' ||
                target.compare(0, 7, "mailto:") == 0)
                continue;
            out.push_back(target.substr(0, target.find('#')));
        }
    }
    return out;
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

TEST(Installed, ReadmeLinksOnlyFilesTheFolderHolds)
{
    const std::string folder = QPLOT_INSTALLED "/quarn.plotter";
    std::string readme = read_file(folder + "/README.md");
    ASSERT_FALSE(readme.empty());
    std::vector<std::string> links = relative_links(readme);
    EXPECT_FALSE(links.empty()) << "the README shows the demo's picture";
    for (const std::string& target : links)
        EXPECT_TRUE(is_file(folder + "/" + target)) << "README.md links " << target;
}

// The demo opened from the installed folder, with only the folder's parent
// on the path: the plug-in comes from the folder, the recording is found and
// every slice is plotted, as from the source tree.
TEST(Installed, DemoRunsFromTheFolder)
{
    const std::string parent = QPLOT_INSTALLED;
    const std::string folder = parent + "/quarn.plotter";
    ASSERT_TRUE(is_file(folder + "/demo/demo.pd"));
    PdGui gui({"-verbose"}, parent);
    std::string w = gui.open_file(folder + "/demo/demo.pd");
    ASSERT_FALSE(w.empty());
    ASSERT_TRUE(gui.wait_for_stderr("slices: "));
    gui.sync();
    std::string out = gui.stderr_text();
    EXPECT_TRUE(loaded_from(out, folder)) << out;
    int slices = std::atoi(out.c_str() + out.find("slices: ") + 8);
    EXPECT_GT(slices, 100);
    std::string id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(gui.dict_keys(id + "_pointdict").size(), static_cast<std::size_t>(slices));
    EXPECT_FALSE(ovals(gui, w, id).empty());
    EXPECT_EQ(gui.pd_output().find("error"), std::string::npos) << gui.pd_output();
}
