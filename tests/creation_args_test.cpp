// The creation grammar on its own, without a host: every field it sets.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "plotter_args.h"

namespace {

// Symbols for the grammar; it looks only at their text.
struct Symbols {
    std::deque<std::string> texts;
    std::deque<t_symbol> syms;
    t_symbol *get(const std::string &text)
    {
        texts.push_back(text);
        syms.push_back(t_symbol{texts.back().c_str(), nullptr, nullptr});
        return &syms.back();
    }
};

// Atoms from words: a word that reads as a number becomes a float, "'w" is
// the symbol w even if w looks like a number.
std::vector<t_atom> atoms(Symbols &s, const std::vector<std::string> &words)
{
    std::vector<t_atom> v;
    for (const std::string &w : words) {
        t_atom a;
        char *end = nullptr;
        double d = strtod(w.c_str(), &end);
        if (!w.empty() && w[0] != '\'' && *end == 0) {
            a.a_type = A_FLOAT;
            a.a_w.w_float = (t_float)d;
        } else {
            a.a_type = A_SYMBOL;
            a.a_w.w_symbol = s.get(w[0] == '\'' ? w.substr(1) : w);
        }
        v.push_back(a);
    }
    return v;
}

struct Case {
    std::vector<std::string> args;
    int width, height, outline, latch;
    const char *snd, *rcv;  // null: none
    int flag_send, flag_receive, flagmode;
    int hover = 0;
};

std::string name(t_symbol *s) { return s ? s->s_name : "(none)"; }

TEST(CreationArgs, ProperArgumentsSetEveryField)
{
    const Case cases[] = {
        {{}, 10, 10, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"5", "5"}, 10, 10, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"9.99", "10.7"}, 10, 10, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"10", "11.9"}, 10, 11, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"-200", "250.9"}, 10, 250, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"1e12", "nan"}, 10, 10, 1, 0, nullptr, nullptr, 0, 0, 0},
        // sizes are held to 16384, where every size is exact as a float
        {{"16384", "16385"}, 16384, 16384, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"2147483520", "16383.9"}, 16384, 16383, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"inf", "-inf"}, 10, 10, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"100", "50", "0", "0.5"}, 100, 50, 0, 1, nullptr, nullptr, 0, 0, 0},
        {{"100", "50", "nan", "0"}, 100, 50, 1, 0, nullptr, nullptr, 0, 0, 0},
        {{"100", "50", "1", "0", "out", "in"}, 100, 50, 1, 0, "out", "in", 0, 0, 0},
        {{"100", "50", "1", "0", "out"}, 100, 50, 1, 0, "out", nullptr, 0, 0, 0},
        {{"100", "50", "1", "0", "empty", "in"}, 100, 50, 1, 0, nullptr, "in", 0, 0, 0},
        // After four numbers the next atom is a name even when it looks like a flag.
        {{"100", "50", "0", "0", "-latch"}, 100, 50, 0, 0, "-latch", nullptr, 0, 0, 0},
        {{"100", "50", "0", "0", "-send", "-receive"}, 100, 50, 0, 0, "-send", "-receive", 0, 0, 0},
        {{"100", "50", "-outline"}, 100, 50, 1, 0, nullptr, nullptr, 0, 0, 1},
        {{"-latch"}, 10, 10, 1, 1, nullptr, nullptr, 0, 0, 1},
        {{"20", "-send", "s1", "-latch"}, 20, 10, 1, 1, "s1", nullptr, 1, 0, 1},
        {{"-receive", "empty"}, 10, 10, 1, 0, nullptr, nullptr, 0, 1, 1},
        {{"-receive", "r1", "-receive", "r2"}, 10, 10, 1, 0, nullptr, "r2", 0, 1, 1},
        {{"-receive", "r1", "-receive", "empty"}, 10, 10, 1, 0, nullptr, "r1", 0, 1, 1},
        {{"100", "50", "0", "0", "out", "in", "-send", "s2", "-outline"}, 100, 50, 1, 0, "s2", "in", 1, 0, 1},
        {{"30", "30", "0", "1", "out", "in", "-latch"}, 30, 30, 0, 1, "out", "in", 0, 0, 1},
        // hover only as a flag: after the six positional arguments, or in
        // place of them; as the fifth atom it is a send name
        {{"100", "50", "1", "0", "out", "in", "-hover"}, 100, 50, 1, 0, "out", "in", 0, 0, 1, 1},
        {{"-hover"}, 10, 10, 1, 0, nullptr, nullptr, 0, 0, 1, 1},
        {{"40", "-hover", "-latch", "-hover"}, 40, 10, 1, 1, nullptr, nullptr, 0, 0, 1, 1},
        {{"100", "50", "0", "0", "-hover"}, 100, 50, 0, 0, "-hover", nullptr, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Symbols s;
        std::vector<t_atom> v = atoms(s, c.args);
        t_qplot_args a;
        std::string what = ::testing::PrintToString(c.args);
        ASSERT_TRUE(qplot_parse_args((int)v.size(), v.data(), &a)) << what;
        EXPECT_EQ(a.width, c.width) << what;
        EXPECT_EQ(a.height, c.height) << what;
        EXPECT_EQ(a.outline, c.outline) << what;
        EXPECT_EQ(a.latch, c.latch) << what;
        EXPECT_EQ(name(a.snd), c.snd ? c.snd : "(none)") << what;
        EXPECT_EQ(name(a.rcv), c.rcv ? c.rcv : "(none)") << what;
        EXPECT_EQ(a.flag_send, c.flag_send) << what;
        EXPECT_EQ(a.flag_receive, c.flag_receive) << what;
        EXPECT_EQ(a.flagmode, c.flagmode) << what;
        EXPECT_EQ(a.hover, c.hover) << what;
    }
}

// Saving reads each name again from the argument that gave the name in use:
// the last flag that set it, or the positional name that no flag replaced.
TEST(CreationArgs, NamesRememberTheArgumentThatGaveThem)
{
    const struct {
        std::vector<std::string> args;
        int snd_at, rcv_at;
    } cases[] = {
        {{}, -1, -1},
        {{"100", "50", "1", "0"}, -1, -1},
        {{"100", "50", "1", "0", "out"}, 4, -1},
        {{"100", "50", "1", "0", "out", "in"}, 4, 5},
        {{"100", "50", "1", "0", "empty", "in"}, -1, 5},
        {{"100", "50", "1", "0", "out", "in", "-latch"}, 4, 5},
        {{"100", "50", "1", "0", "out", "in", "-receive", "r2"}, 4, 7},
        {{"100", "50", "1", "0", "out", "in", "-send", "empty"}, 4, 5},
        {{"100", "50", "1", "0", "-send", "in", "-send", "s2"}, 7, 5},
        {{"20", "-send", "s1", "-latch"}, 2, -1},
        {{"-send", "a", "-send", "b"}, 3, -1},
        {{"-send", "empty", "-send", "b"}, 3, -1},
        {{"-send", "a", "-send", "empty"}, 1, -1},
        {{"-receive", "empty"}, -1, -1},
        {{"-receive", "r1", "-outline", "-receive", "r2"}, -1, 4},
    };
    for (const auto &c : cases) {
        Symbols s;
        std::vector<t_atom> v = atoms(s, c.args);
        t_qplot_args a;
        std::string what = ::testing::PrintToString(c.args);
        ASSERT_TRUE(qplot_parse_args((int)v.size(), v.data(), &a)) << what;
        EXPECT_EQ(a.snd_at, c.snd_at) << what;
        EXPECT_EQ(a.rcv_at, c.rcv_at) << what;
        if (c.snd_at >= 0) EXPECT_EQ(a.snd, v[c.snd_at].a_w.w_symbol) << what;
        if (c.rcv_at >= 0) EXPECT_EQ(a.rcv, v[c.rcv_at].a_w.w_symbol) << what;
    }
}

TEST(CreationArgs, ImproperArgumentsAreRefused)
{
    const std::vector<std::string> cases[] = {
        {"100", "50", "out"},                  // a name before the fourth number
        {"foo"},
        {"-latch", "1"},                       // numbers never follow a flag
        {"100", "50", "0", "0", "1"},          // fifth atom a number
        {"100", "50", "0", "0", "out", "2"},   // sixth atom a number
        {"100", "50", "0", "0", "out", "in", "x"},
        {"-send"},
        {"-send", "3"},
        {"-receive"},
        {"-receive", "7"},
        {"-outline", "-bogus"},
    };
    for (const auto &c : cases) {
        Symbols s;
        std::vector<t_atom> v = atoms(s, c);
        t_qplot_args a;
        EXPECT_FALSE(qplot_parse_args((int)v.size(), v.data(), &a)) << ::testing::PrintToString(c);
    }
}

}  // namespace
