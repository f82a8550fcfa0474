// The long run of the message fuzzer:
//   message_fuzz [--seconds N] [--seed S] [--messages M] [--steps-per-seed K]
//                [--shrink SECONDS]
// runs seeds S, S+1, ... (K steps each, in a fresh pd) until M messages have
// run or N seconds have passed, and prints every seed, the messages run, the
// model mismatches, Tcl errors and sanitizer reports. A failing seed is
// shrunk to a short sequence, printed as C++ for a regression test.
#include "fuzz_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

using namespace fuzz;

namespace {

double seconds = 60;
std::uint64_t first_seed = 0;
bool seed_given = false;
std::size_t max_messages = 100000;
std::size_t per_seed = 2000;
double shrink_seconds = 300;

double now_s()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TEST(MessageFuzz, LongRun)
{
    Options o;
    o.editor_weight = 1.0;
    double end = now_s() + seconds;
    std::size_t messages = 0, steps = 0, mismatches = 0, tcl = 0, san = 0, seeds = 0;
    std::map<std::string, long> coverage;
    std::uint64_t seed = seed_given ? first_seed : static_cast<std::uint64_t>(std::time(nullptr));
    std::printf("message fuzzer: seeds from %llu, %zu steps each, up to %zu messages or %.0f s\n",
                static_cast<unsigned long long>(seed), per_seed, max_messages, seconds);
    while (messages < max_messages && now_s() < end) {
        Outcome r = run_seed(seed, per_seed, o);
        seeds++;
        messages += r.messages;
        steps += r.steps;
        tcl += r.tcl_errors;
        san += r.sanitizer_reports;
        for (const auto& c : r.coverage) coverage[c.first] += c.second;
        std::printf("seed %llu: %zu steps, %zu messages, %s, %zu Tcl errors, %zu sanitizer reports\n",
                    static_cast<unsigned long long>(seed), r.steps, r.messages,
                    r.mismatch ? "MISMATCH" : "no mismatch", r.tcl_errors, r.sanitizer_reports);
        std::fflush(stdout);
        if (r.mismatch && r.steps == 0) break;  // the session itself failed
        if (r.mismatch) {
            mismatches++;
            std::printf("%s\n", describe(r).c_str());
            if (shrink_seconds > 0) {
                std::vector<Step> s = shrink(r.sequence, o, shrink_seconds);
                Outcome again = replay(s, o);
                std::printf("shrunk to %zu steps:\n%s\nas C++:\n", s.size(), describe(again).c_str());
                for (const Step& st : s) std::printf("    %s,\n", st.cpp().c_str());
            }
            std::fflush(stdout);
        }
        seed++;
    }
    std::printf("covered:\n");
    for (const auto& c : coverage) std::printf("  %-32s %ld\n", c.first.c_str(), c.second);
    std::printf("summary: %zu seeds, %zu steps, %zu messages, %zu model mismatches, %zu Tcl errors, "
                "%zu sanitizer reports\n",
                seeds, steps, messages, mismatches, tcl, san);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(tcl, 0u);
    EXPECT_EQ(san, 0u);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--seconds") seconds = std::atof(next());
        else if (a == "--seed") { first_seed = std::strtoull(next(), nullptr, 10); seed_given = true; }
        else if (a == "--messages") max_messages = std::strtoull(next(), nullptr, 10);
        else if (a == "--steps-per-seed") per_seed = std::strtoull(next(), nullptr, 10);
        else if (a == "--shrink") shrink_seconds = std::atof(next());
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
