// Seeded message sequences against the plotter in the real pd, each step
// checked against the model: the point dictionary and highlight list, the
// items on the canvas, the bindings, the outlet's output and the console.
#include "fuzz_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

using namespace fuzz;

namespace {

void run_seeds(std::initializer_list<std::uint64_t> seeds, std::size_t steps, Options o)
{
    for (std::uint64_t seed : seeds) {
        Outcome r = run_seed(seed, steps, o);
        EXPECT_FALSE(r.mismatch) << describe(r);
        EXPECT_EQ(r.tcl_errors, 0u) << "seed " << seed;
        EXPECT_EQ(r.sanitizer_reports, 0u) << "seed " << seed;
        EXPECT_FALSE(r.pd_died) << "seed " << seed;
    }
}

}  // namespace

// Mostly messages to the plotter, with hostile identifiers and names.
TEST(MessageFuzz, MessagesFromFixedSeeds)
{
    Options o;
    o.editor_weight = 0.3;
    run_seeds({1, 2, 3}, 400, o);
}

// Messages mixed with presses, edit mode, zoom, moving, deleting and
// re-creating the box, closing and opening its window and patching around
// it; one run loads a text of 50,000 rows.
TEST(MessageFuzz, EditingFromFixedSeeds)
{
    Options o;
    o.editor_weight = 2.5;
    run_seeds({11, 12}, 400, o);
    o.big_at = 150;
    run_seeds({13}, 400, o);
}
