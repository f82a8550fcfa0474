// The dialog's Tcl on its own, in a plain Tcl interpreter: the file is valid
// Tcl, the table the plug-in sends is exactly the file's lines, and the OK
// reply carries a word for every field in its place whatever the entries hold.
#include <gtest/gtest.h>
#include <tcl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings_dialog_lines.h"

namespace {

// The file without its leading comment block, which is not sent.
std::string dialog_script()
{
    std::ifstream f(QPLOT_DIALOG_TCL);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    std::size_t start = 0;
    while (start < text.size() && text[start] == '#') start = text.find('\n', start) + 1;
    return text.substr(start);
}

class DialogTcl : public ::testing::Test {
protected:
    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        // the GUI's pdsend, writing down what would go to pd
        eval("proc pdsend {message} {lappend ::sent $message}");
        std::string script = dialog_script();
        ASSERT_EQ(Tcl_EvalEx(interp, script.c_str(), (int)script.size(), TCL_EVAL_GLOBAL), TCL_OK)
            << Tcl_GetStringResult(interp);
    }
    void TearDown() override { Tcl_DeleteInterp(interp); }

    std::string eval(const std::string& script)
    {
        int r = Tcl_EvalEx(interp, script.c_str(), (int)script.size(), TCL_EVAL_GLOBAL);
        std::string result = Tcl_GetStringResult(interp);
        EXPECT_EQ(r, TCL_OK) << script << "\n -> " << result;
        return result;
    }

    void set_global(const std::string& name, const std::string& value)
    {
        Tcl_SetVar(interp, name.c_str(), value.c_str(), TCL_GLOBAL_ONLY);
    }

    Tcl_Interp* interp = nullptr;
};

TEST_F(DialogTcl, SentLinesAreTheFilesLinesOneEach)
{
    std::string joined;
    for (const char* line : settings_dialog_lines) {
        std::string l = line;
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.find('\n'), l.size() - 1) << "not one line: " << l;
        EXPECT_EQ(l.find('%'), std::string::npos) << l;
        joined += l;
    }
    EXPECT_EQ(joined, dialog_script());
    Tcl_Obj* whole = Tcl_NewStringObj(joined.c_str(), (int)joined.size());
    Tcl_IncrRefCount(whole);
    Tcl_SetVar2Ex(interp, "whole", nullptr, whole, TCL_GLOBAL_ONLY);
    Tcl_DecrRefCount(whole);
    EXPECT_EQ(eval("info complete $whole"), "1");
}

// The shim defines pd where there is none; the procedures take the
// arguments the plug-in and the buttons pass.
TEST_F(DialogTcl, ProceduresTakeTheirArguments)
{
    EXPECT_EQ(eval("info args pd"), "args");
    EXPECT_EQ(eval("info args qplot_ok"), "id");
    EXPECT_EQ(eval("info args qplot_cancel"), "id");
    EXPECT_EQ(eval("info args qplot_properties"), "id width height outline latch snd rcv hover");
    // a pd that already exists is left alone
    eval("rename pd {}; proc pd {args} {lappend ::mine $args}");
    std::string script = dialog_script();
    ASSERT_EQ(Tcl_EvalEx(interp, script.c_str(), (int)script.size(), TCL_EVAL_GLOBAL), TCL_OK);
    EXPECT_EQ(eval("info body pd"), "lappend ::mine $args");
}

// Every value goes as one word: names escape dollars and white space and
// lose ; , \ { }; widths and heights are escaped the same way, so nothing
// typed into them can end the reply; an empty value is sent as "empty".
// Hover comes last, after the six values an "ok" had before it.
TEST_F(DialogTcl, OkReplyHasAWordForEveryFieldInItsPlace)
{
    const struct {
        std::vector<std::string> entries;  // width height outline latch send receive hover
        std::string reply;
    } cases[] = {
        {{"10", "10", "1", "0", "empty", "empty", "0"}, ".gfxstub1 ok 10 10 1 0 empty empty 0 ;"},
        {{" 250.9 ", "\t-5\n", "0", "1", " out ", "in", "1"},
         ".gfxstub1 ok 250.9 -5 0 1 out in 1 ;"},
        {{"", "  ", "1", "0", "", " ", "0"}, ".gfxstub1 ok empty empty 1 0 empty empty 0 ;"},
        {{"100; pd dsp 1", "50, 60", "1", "0", "s", "r", "0"},
         ".gfxstub1 ok 100\\ pd\\ dsp\\ 1 50\\ 60 1 0 s r 0 ;"},
        {{"10", "10", "1", "0", "$0-out", "$1", "0"}, ".gfxstub1 ok 10 10 1 0 \\$0-out \\$1 0 ;"},
        {{"10", "10", "1", "0", "a b", "c  d", "0"}, ".gfxstub1 ok 10 10 1 0 a\\ b c\\ \\ d 0 ;"},
        {{"10", "10", "1", "0", "a;b,c\\d{e}f", ";,\\{}", "0"},
         ".gfxstub1 ok 10 10 1 0 abcdef empty 0 ;"},
        // line breaks go as escaped carriage returns, which the plug-in refuses
        {{"10", "10", "1", "0", "a\tb\rc", "d\ne", "0"},
         ".gfxstub1 ok 10 10 1 0 a\\\tb\\\rc d\\\re 0 ;"},
        {{"10", "10", "1", "0", "[exit 3]", "\"q\"", "0"},
         ".gfxstub1 ok 10 10 1 0 [exit\\ 3] \"q\" 0 ;"},
    };
    const char* vars[] = {"var_width_gfxstub1", "var_height_gfxstub1", "var_outline_gfxstub1",
                          "var_latch_gfxstub1", "var_snd_gfxstub1",    "var_rcv_gfxstub1",
                          "var_hover_gfxstub1"};
    for (const auto& c : cases) {
        for (int i = 0; i < 7; i++) set_global(vars[i], c.entries[i]);
        eval("set ::sent {}");
        eval("qplot_ok .gfxstub1");
        EXPECT_EQ(eval("lindex $::sent 0"), c.reply) << ::testing::PrintToString(c.entries);
        EXPECT_EQ(eval("lindex $::sent 1"), ".gfxstub1 cancel ;");
        EXPECT_EQ(eval("llength $::sent"), "2");
    }
}

}  // namespace
