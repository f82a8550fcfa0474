// The test session itself: what the plotter tests rely on.
#include "pd_gui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

using pdtest::PdGui;

// A new patch is a real window with a real canvas, objects on it are drawn,
// and a round trip waits for everything pd sent before it.
TEST(Harness, PatchObjectsAreDrawnAndPostsCaptured)
{
    PdGui gui;
    ASSERT_TRUE(gui.ok());
    std::string w = gui.open_patch("h");
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(gui.eval("winfo class " + w + ".c"), "Canvas");
    gui.obj("h", 10, 10, "print hello");
    gui.obj("h", 10, 50, "loadbang");
    gui.connect("h", 1, 0, 0, 0);
    gui.patch("h", "loadbang");
    gui.sync();
    EXPECT_NE(gui.stderr_text().find("hello: bang"), std::string::npos) << gui.stderr_text();
    // the print box: its text item says what it is
    bool found = false;
    for (const std::string& item : gui.all_items(w))
        if (gui.item_type(w, item) == "text" && gui.cget(w, item, "-text") == "print hello")
            found = true;
    EXPECT_TRUE(found);
}

// A Tcl error in a chunk is recorded, and aborts the rest of that chunk only.
TEST(Harness, TclErrorsAreRecordedPerChunk)
{
    PdGui gui;
    gui.expect_tcl_error("no_such_command");
    gui.inject("set ::a 1\nno_such_command\nset ::b 2\n");
    gui.inject("set ::c 3\n");
    ASSERT_EQ(gui.tcl_errors().size(), 1u);
    EXPECT_TRUE(gui.tcl_errors()[0].expected);
    EXPECT_TRUE(gui.var_exists("a"));
    EXPECT_FALSE(gui.var_exists("b"));
    EXPECT_TRUE(gui.var_exists("c"));
}

// A batch far larger than pd's input buffer arrives whole.
TEST(Harness, LargeBatchesArriveWhole)
{
    PdGui gui;
    std::string w = gui.open_patch("big");
    gui.obj("big", 10, 10, "text define -k big");
    std::string batch;
    for (int i = 0; i < 3000; i++) batch += "big addline row" + std::to_string(i) + " " + std::to_string(i) + " \\;;";
    gui.send(batch);
    gui.obj("big", 10, 50, "print count");
    gui.send("pd-big.pd obj 10 80 text size big;");
    gui.connect("big", 2, 0, 1, 0);
    gui.send("pd-big.pd obj 10 110 loadbang;");
    gui.connect("big", 3, 0, 2, 0);
    gui.patch("big", "loadbang");
    gui.sync();
    EXPECT_NE(gui.stderr_text().find("count: 3000"), std::string::npos) << gui.stderr_text();
    EXPECT_EQ(gui.stderr_text().find("dropped"), std::string::npos);
}

// The session runs the host it was given, with that host's own pd-gui Tcl.
// scripts/test.sh names the host of each run in QPLOT_HOST_VERSION
// ("0.56.5") and QPLOT_HOST_FLOATSIZE ("64"), so a run cannot silently test
// another host than it says.
TEST(Harness, RunsTheGivenHostWithItsOwnGui)
{
    PdGui gui;
    ASSERT_TRUE(gui.ok());
    std::string version =
        gui.eval("join [list $::PD_MAJOR_VERSION $::PD_MINOR_VERSION $::PD_BUGFIX_VERSION] .");
    const char* want_version = std::getenv("QPLOT_HOST_VERSION");
    if (want_version && *want_version) EXPECT_EQ(version, want_version);

    // 2^24 + 1 is 2^24 in a 32-bit float, not in a 64-bit one
    gui.open_patch("fs");
    gui.obj("fs", 10, 10, "loadbang");
    gui.msg("fs", 10, 40, "16777216");
    gui.obj("fs", 10, 70, "+ 1");
    gui.obj("fs", 10, 100, "== 16777216");
    gui.obj("fs", 10, 130, "print floatsize32");
    for (int i = 0; i < 4; i++) gui.connect("fs", i, 0, i + 1, 0);
    gui.patch("fs", "loadbang");
    gui.sync();
    std::string floatsize;
    if (gui.stderr_text().find("floatsize32: 1") != std::string::npos) floatsize = "32";
    if (gui.stderr_text().find("floatsize32: 0") != std::string::npos) floatsize = "64";
    EXPECT_FALSE(floatsize.empty()) << gui.stderr_text();
    const char* want_floatsize = std::getenv("QPLOT_HOST_FLOATSIZE");
    if (want_floatsize && *want_floatsize) EXPECT_EQ(floatsize, want_floatsize);

    // The ARM runs name the host's CPU in QPLOT_HOST_CPU ("arm64", "armv7"):
    // the first plug-in name its loader tries is that CPU's.
    const char* want_cpu = std::getenv("QPLOT_HOST_CPU");
    if (want_cpu && *want_cpu) {
        PdGui verbose({"-verbose", "-lib", "qplot_no_such_library"});
        ASSERT_TRUE(verbose.ok());
        verbose.sync();
        std::string out = verbose.stderr_text();
        std::size_t first = out.find("tried ");
        ASSERT_NE(first, std::string::npos) << out;
        std::string line = out.substr(first, out.find('\n', first) - first);
        EXPECT_EQ(line.substr(line.rfind('/') + 1),
                  "qplot_no_such_library.linux-" + std::string(want_cpu) + "-" + floatsize +
                      ".so and failed")
            << out;
    }

    // pd-gui's own files of that host, its main and its startup ran
    std::string dir = gui.eval("file normalize {" + PdGui::gui_dir() + "}");
    EXPECT_EQ(gui.eval("set ::sys_guidir"), dir);
    EXPECT_EQ(gui.eval("set ::done_init"), "1");
    for (const char* p : {"pd_connect", "pd_bindings", "pdtk_canvas", "pdtk_text"})
        EXPECT_NE(gui.eval("lsearch -exact $::pdtest::packages {" + std::string(p) + " real}"), "-1")
            << p << " in " << gui.eval("set ::pdtest::packages");
    EXPECT_NE(gui.eval("lsearch -exact $::pdtest::packages {pdwindow standin}"), "-1");
    std::cout << "host " << version << ", " << floatsize << "-bit floats, GUI " << dir << "\n";
}

namespace {

// Sends message with byte `at` of it landing `shift` bytes after a multiple
// of 4096 in the connection's byte count: blanks in front, and an empty
// message first when those would be too many for one piece.
void send_at_seam(PdGui& gui, const std::string& message, std::size_t at, int shift)
{
    const long ring = 4096;
    for (int tries = 0; tries < 4; tries++) {
        gui.sync();  // nothing left unacknowledged: send() adds no round trip
        long lands = static_cast<long>((gui.bytes_sent() + at) % ring);
        std::size_t blanks = static_cast<std::size_t>((2 * ring + shift - lands) % ring);
        if (blanks + message.size() < 2500) {
            gui.send(std::string(blanks, ' ') + message);
            return;
        }
        gui.send(std::string(blanks - 1000, ' ') + ";");
    }
    ADD_FAILURE() << "could not put the message on the seam";
}

}  // namespace

// pd reads the GUI's connection into a 4096-byte ring and takes a ';' on
// the ring's index 0 as a message's end even when a '\' escapes it.  Each
// message is put with its escaped ';' exactly there (or a byte before or
// after), by the count of everything sent before it: the handshake, the
// windows, round trips, pd-gui's own messages, the cases before, blanks,
// line ends and characters of two bytes.  Only on the seam and without the
// guard is it cut, as the host cuts it; with the guard it arrives whole.
TEST(Harness, EscapedSemicolonOnTheRingSeamArrivesWhole)
{
    PdGui gui;
    gui.open_patch("seam");
    gui.obj("seam", 10, 10, "r seam");
    gui.obj("seam", 10, 40, "print got");
    gui.connect("seam", 0, 0, 1, 0);
    struct Case {
        std::string head;  // the symbol up to its escaped ';', then "b"
        int shift;         // where that ';' lands, from the seam
        bool guard;
        bool whole;
    };
    const Case cases[] = {
        {"\xc3\xa9t\xc3\xa9", 0, false, false},  // "été": bytes, not characters
        {"r", 0, false, false},
        {"r", -1, false, true},
        {"r", 1, false, true},
        {"r", 0, true, true},
        {"\xc3\xa9t\xc3\xa9", 0, true, true},
        {"r", -1, true, true},
        {"r", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head + " shift " + std::to_string(c.shift) +
                     (c.guard ? " guarded" : " unguarded"));
        gui.set_seam_guard(c.guard);
        std::string message = "seam symbol " + c.head + "\\;b;";
        std::size_t from = gui.stderr_text().size();
        send_at_seam(gui, message, message.size() - 3, c.shift);
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        if (c.whole) {
            EXPECT_EQ(out, "got: symbol " + c.head + "\\;b\n");
        } else {
            EXPECT_NE(out.find("got: symbol " + c.head + "\\;\n"), std::string::npos) << out;
            EXPECT_NE(out.find("b: no such object"), std::string::npos) << out;
        }
    }
    gui.set_seam_guard(true);
}

// A large batch of messages full of escaped ';', of many lengths, crosses
// the seam many times, in pieces and with round trips between them: every
// message arrives whole.
TEST(Harness, BatchesOfEscapedSemicolonsArriveWhole)
{
    PdGui gui;
    gui.open_patch("seams");
    gui.obj("seams", 10, 10, "r seams");
    gui.obj("seams", 10, 40, "print got");
    gui.connect("seams", 0, 0, 1, 0);
    gui.sync();
    std::string batch, want;
    for (int i = 0; i < 2000; i++) {
        std::string word = std::to_string(i);
        for (int k = 0; k <= i % 23; k++) word += "\\;";
        batch += "seams symbol " + word + ";";
        want += "got: symbol " + word + "\n";
    }
    std::size_t from = gui.stderr_text().size(), before = gui.bytes_sent();
    gui.send(batch);
    gui.sync();
    EXPECT_GT(gui.bytes_sent() - before, 16 * 4096u);
    std::string out = gui.stderr_text().substr(from);
    EXPECT_TRUE(out == want) << out.substr(0, 4000);
}
