// Colour numbers and identifier words, checked without a host; words are
// checked by evaluating them in a real Tcl interpreter.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "pointset_rules.h"
#include "tcl_word.h"

namespace {

// Pins down how numbers and symbol text become palette entries, and how arbitrary text becomes a
// single Tcl word. The colour tests compare names instead of indices, so they hold the palette's
// order as well as the clamping. The word tests go through one helper that joins pieces until the
// text is used up. Its result is compared with literal words, evaluated in a live interpreter and
// rebuilt with several buffer sizes.
std::string colour(t_float f) { return colours[qplot_colour_index(f)]; }

TEST(ColourNumbers, ArgumentsTruncateAndClamp)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Converting NaN, an infinity or 1e30 to an integer directly is undefined in C++, so these
    // rows demand a fixed answer: NaN gives red, the rest the nearer end. Fractions drop towards
    // zero, so -0.5 is red like 0, while -1.5 becomes -1, black.
    const struct {
        t_float f;
        const char *name;
    } cases[] = {
        {-1, "black"},   {0, "red"},       {6, "orange"},    {7, "orange"},  {-0.5f, "red"},
        {0.9f, "red"},   {-1.5f, "black"}, {-7, "black"},    {5.9f, "cyan"}, {2, "blue"},
        {1e30f, "orange"}, {-1e30f, "black"}, {inf, "orange"}, {-inf, "black"}, {NAN, "red"},
    };
    for (const auto &c : cases) EXPECT_EQ(colour(c.f), c.name) << c.f;
}

TEST(ColourNumbers, LabelsReadFloatsAndSymbolText)
{
    t_symbol syms[] = {{"2", nullptr, nullptr},   {"  3abc", nullptr, nullptr},
                       {"-1", nullptr, nullptr},  {"abc", nullptr, nullptr},
                       {"", nullptr, nullptr},    {"99", nullptr, nullptr},
                       {"-12", nullptr, nullptr}, {"99999999999999999999", nullptr, nullptr},
                       {"+5", nullptr, nullptr}};
    // Paired with syms by position, so a new symbol needs its name at the same place here. Leading
    // blanks and trailing letters are ignored ("  3abc" is 3, yellow), text without digits counts
    // as 0, red, and twenty nines still clamp to orange.
    const char *sym_names[] = {"blue", "yellow", "black", "red", "red", "orange", "black", "orange", "cyan"};
    for (size_t i = 0; i < sizeof(syms) / sizeof(*syms); i++) {
        t_atom a;
        SETSYMBOL(&a, &syms[i]);
        EXPECT_EQ(colours[qplot_label_index(&a)], std::string(sym_names[i])) << syms[i].s_name;
    }
    const struct {
        t_float f;
        const char *name;
    } floats[] = {{-1, "black"}, {0, "red"}, {6, "orange"}, {6.9f, "orange"}, {7, "orange"},
                  {-2, "black"}, {3.7f, "yellow"}, {-0.9f, "red"}, {NAN, "red"}};
    for (const auto &c : floats) {
        t_atom a;
        SETFLOAT(&a, c.f);
        EXPECT_EQ(colours[qplot_label_index(&a)], std::string(c.name)) << c.f;
    }
}

// The whole word, put together from pieces of at most cap - 1 bytes.
std::string word(const std::string &text, size_t cap = 64)
{
    std::string out;
    std::vector<char> piece(cap);
    const char *t = text.c_str();
    int first = 1;
    // The body runs before the test because empty text is at its end already, yet must still yield
    // "{}".
    do {
        size_t n = qplot_tcl_word_piece(piece.data(), cap, &t, first);
        EXPECT_LT(n, cap);
        EXPECT_EQ(n, strlen(piece.data()));
        EXPECT_TRUE(n > 0 || !*t) << "no progress";
        // Without this, a call that writes nothing while text remains would loop forever.
        if (n == 0) break;
        out += piece.data();
        first = 0;
    } while (*t);
    return out;
}

TEST(IdentifierWords, PlainTextIsUnchanged)
{
    EXPECT_EQ(word("a"), "a");
    EXPECT_EQ(word("slice-12.wav"), "slice-12.wav");
    EXPECT_EQ(word("3.5"), "3.5");
    EXPECT_EQ(word(""), "{}");
    EXPECT_EQ(word("a b"), "a\\ b");
    // The expected word holds a backslash and the letter n, which Tcl turns back into a line end.
    EXPECT_EQ(word("x\ny"), "x\\ny");
    EXPECT_EQ(word("x\ry"), "x\\ry");
}

TEST(IdentifierWords, TclReadsBackExactlyTheText)
{
    Tcl_Interp *interp = Tcl_CreateInterp();
    const std::string texts[] = {
        "",          "a b",         "$x",        "[set ::ran 1]", "{",       "}",        "{a",
        "a}",        ";",           "\"",        "\\",            "a\\",     "tab\there", "line\nbreak", "cr\rhere",
        "#comment",  "$::env(HOME)", "\\n",      "a;set ::ran 2", "{*}list", "%s%d",     "ünï cødé",
        " lead",     "trail ",      "\r\v\f",    "[[]]",          "x\\{",
    };
    for (const std::string &t : texts) {
        std::string script = "set ::got " + word(t);
        // Stops here on failure, since ::got would then be missing or still hold the previous
        // text.
        ASSERT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << script << ": " << Tcl_GetStringResult(interp);
        EXPECT_EQ(std::string(Tcl_GetVar(interp, "::got", TCL_GLOBAL_ONLY)), t) << script;
        // As a key of "dict set", between other words, as the plug-in sends it.
        script = "dict set ::d " + word(t) + " x 1.000000";
        ASSERT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << script;
        ASSERT_EQ(Tcl_Eval(interp, "dict keys $::d"), TCL_OK);
        // Read as a list because the result's string form carries Tcl's own quoting, "a b" showing
        // as "{a b}". The object is borrowed from the interpreter, so it must be used before the
        // next Tcl_Eval.
        Tcl_Obj *keys = Tcl_GetObjResult(interp);
        int n = 0;
        Tcl_ListObjLength(interp, keys, &n);
        ASSERT_EQ(n, 1) << script;
        Tcl_Obj *k;
        Tcl_ListObjIndex(interp, keys, 0, &k);
        EXPECT_EQ(std::string(Tcl_GetString(k)), t) << script;
        // Otherwise the next text would add a second key and the count of 1 would fail.
        Tcl_UnsetVar(interp, "::d", TCL_GLOBAL_ONLY);
        // A line end inside a word would split the GUI's chunk of lines
        // (the GUI's socket reads a carriage return as one).
        EXPECT_EQ(word(t).find('\n'), std::string::npos);
        EXPECT_EQ(word(t).find('\r'), std::string::npos);
    }
    // Two of the texts hold commands that set ::ran; a null here means neither was executed.
    EXPECT_EQ(Tcl_GetVar(interp, "::ran", TCL_GLOBAL_ONLY), nullptr);
    Tcl_DeleteInterp(interp);
}

// However small the pieces, they join into the same word: no escape is ever
// cut in two, and every piece fits its buffer.
TEST(IdentifierWords, PiecesJoinIntoTheSameWord)
{
    const std::string texts[] = {
        "", "a", "a b", "{", "\\\\", "line\nbreak\n", "$$$$$$$$$", "x{y}z[w]v;u\"t",
        "ünï cødé with blanks", std::string(300, 'q') + "{" + std::string(300, ' '),
    };
    for (const std::string &t : texts) {
        const std::string whole = word(t, 4096);
        // 3 is the smallest useful size: a two-byte escape and the closing zero.
        for (size_t cap : {3, 4, 5, 7, 16, 1024}) EXPECT_EQ(word(t, cap), whole) << t << " in " << cap;
    }
}

TEST(IdentifierWords, PlainRunsStopAtTheFirstEscape)
{
    EXPECT_EQ(qplot_tcl_plain_run("abc def", 100), 3u);
    EXPECT_EQ(qplot_tcl_plain_run("abc", 100), 3u);
    EXPECT_EQ(qplot_tcl_plain_run("abcdef", 4), 4u);
    EXPECT_EQ(qplot_tcl_plain_run("x\ny", 100), 1u);
    EXPECT_EQ(qplot_tcl_plain_run("{x", 100), 0u);
    EXPECT_EQ(qplot_tcl_plain_run("", 100), 0u);
    // The run counts bytes, not characters: ü takes two in UTF-8 and needs no escape, so only the
    // $ ends it.
    EXPECT_EQ(qplot_tcl_plain_run("ü$", 100), 2u);
}

}  // namespace
