// The picking index against the plain reading of pick_model.h: any sequence
// of loads, moves, additions, entries without position, sizes, classes,
// highlights and resets, each followed by queries whose answers (entries and
// distances, in order) must be the model's, and by the walk, whose ovals
// must be the model's to the bit. Positions, sizes and ranges come from a
// table of edge values or are any float at all.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "pick_index.h"
#include "pick_model.h"

using namespace pickmodel;

namespace {

// Drives the picking index and a simple model through the same operations, decoded from the
// fuzzer's bytes, and traps at the first difference. check compares nearest hits, lookup, styles
// and oval places; it runs whenever the input asks for it and once more at the end. Each change
// must reach both sides with the same values, so values are read into variables first and then
// passed twice. After the index is freed, the allocator's records must show nothing bad and
// nothing still held.
const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-7f, -1e-7f, 5e-7f, 1e-6f, 2.0f,
                       0.25f, 0.75f, 1.0000001f, 0.9999999f, 3.4e38f, -3.4e38f,
                       __builtin_inff(), -__builtin_inff(), __builtin_nanf(""), 0.0078125f};

// Half of the byte values pick from the table, three eighths give 64ths (160 gives 0.5), and the
// rest take four more bytes as a raw float.
t_float value(FuzzInput &in)
{
    uint8_t b = in.byte();
    if (b < 128) return edges[b % (sizeof edges / sizeof *edges)];
    if (b < 224) return (t_float)(b - 128) / 64;  // 0 .. 1.5 in 64ths: many ties
    return (t_float)in.raw_float();
}

// Compares bits, so 0 and -0 differ, but any NaN matches any other.
bool same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

void check(t_pick &p, const Model &m, FuzzInput &in)
{
    t_float x = value(in), y = value(in);
    t_float xmin = value(in), xspan = value(in), ymin = value(in), yspan = value(in);
    // Half of the queries use the unit range, where most of the 64ths fall; the bytes for the
    // other range are consumed either way.
    if (in.byte() % 2) xmin = 0, xspan = 1, ymin = 0, yspan = 1;
    int w = 10 + in.byte(), h = 10 + in.byte();
    size_t k = 1 + in.byte() % 12;
    t_pick_query q = query(x, y, xmin, xspan, ymin, yspan, w, h);
    std::vector<t_pick_hit> want = m.nearest(q, k), got(k);
    got.resize(pick_nearest(&p, &q, (uint32_t)k, got.data()));
    // Must come before the loop, which indexes both lists by the same i.
    if (got.size() != want.size()) __builtin_trap();
    for (size_t i = 0; i < got.size(); i++)
        if (got[i].h_entry != want[i].h_entry || !same(got[i].h_dist, want[i].h_dist))
            __builtin_trap();
    // Each symbol must be found at the very index the model gives it, so the order of entries is
    // checked too.
    for (size_t i = 0; i < m.entries.size(); i++)
        if (pick_find(&p, m.entries[i].sym) != (long)i) __builtin_trap();
    static const long long pixels[] = {0, -7, 100, 2147483647LL, (long long)1000 << 31};
    // Initialisers in braces run left to right, so the same input always builds the same view. The
    // last pixel value is beyond 32 bits, and -7 gives a third or fourth field of 3.
    t_pick_view v = {pixels[in.byte() % 5], pixels[in.byte() % 5], 10 + pixels[in.byte() % 5],
                     10 + pixels[in.byte() % 5], q.q_xmin, q.q_xspan, q.q_ymin, q.q_yspan,
                     pick_gui_number(value(in))};
    for (size_t i = 0; i < m.entries.size(); i++) {
        const Entry &e = m.entries[i];
        // Without a style table the entry counts as having no keys, and the model must then have
        // neither size nor class.
        const t_pick_style *st = p.p_style ? &p.p_style[pick_style_of(&p, (uint32_t)i)] : nullptr;
        int keys = st ? st->s_keys : 0;
        if (keys != ((e.has_size ? PICK_HAS_SIZE : 0) | (e.has_class ? PICK_HAS_CLASS : 0)))
            __builtin_trap();
        // st cannot be null here: the keys were just found equal to the model's, so a size or
        // class means a style exists.
        if (e.has_size && !same(st->s_size, e.size)) __builtin_trap();
        if (e.has_class && st->s_class != e.cls) __builtin_trap();
        double want[4], got[4];
        int cw = m.place(i, v, want), cg = pick_place(&p, (uint32_t)i, &v, got);
        if (cw != cg) __builtin_trap();
        // Coordinates count only when the result is not negative. Unlike same, this wants even
        // NaNs to match bit for bit.
        if (cw >= 0 && memcmp(want, got, sizeof want)) __builtin_trap();
    }
}

double size_value(FuzzInput &in)
{
    uint8_t b = in.byte();
    if (b < 200) return pick_gui_number(value(in));
    // 201 gives 1.1, since 201 % 8 is 1.
    return 1 + b % 8 * 0.1;  // 1.1 and the like: awkward after * 3 and / 3
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Kept across inputs, so a name has the same symbol pointer in every run.
    static Symbols *syms = new Symbols;
    FuzzInput in{data, size};
    Allocations mem;
    t_pick_alloc alloc = mem.alloc();
    t_pick p;
    pick_init(&p, &alloc);
    Model m;
    while (!in.done()) {
        uint8_t op = in.byte();
        // Only 40 names, so operations often hit entries that already exist. The byte is consumed
        // even by operations that do not use s.
        t_symbol *s = syms->get("s" + std::to_string(in.byte() % 40));
        switch (op % 13) {
        case 0: {
            size_t n = in.byte() % 64;
            pick_reset(&p);
            m.reset();
            // A load goes in a fixed order: reset, begin with the row count, an optional style,
            // the rows, end. Above 40 rows some symbol must repeat.
            pick_load_begin(&p, (uint32_t)n);
            if (in.byte() % 4) {
                double size = size_value(in);
                int cls = in.byte() % 8;
                pick_load_style(&p, size, cls);
                m.load_style(size, cls);
            }
            for (size_t i = 0; i < n; i++) {
                t_symbol *r = syms->get("s" + std::to_string(in.byte() % 40));
                bool number = in.byte() % 2;
                t_float x = value(in), y = value(in);
                pick_load_row(&p, r, number, (t_float)i, x, y);
                m.load_row(r, number, (t_float)i, x, y);
            }
            pick_load_end(&p);
            break;
        }
        case 1:
            pick_touch(&p, s);
            m.touch(s);
            break;
        case 2:
            pick_reset(&p);
            m.reset();
            break;
        case 3:
            check(p, m, in);
            break;
        case 8: {
            double size = size_value(in);
            pick_set_size(&p, s, size);
            m.set_size(s, size);
            break;
        }
        case 9: {
            int cls = in.byte() % 8;
            pick_set_class(&p, s, cls);
            m.set_class(s, cls);
            break;
        }
        case 10:
        case 11: {
            std::vector<t_symbol *> names(in.byte() % 5);
            // Parity is that of the whole byte, not of the case: 10 draws from 40 names, 23 is
            // also case 10 but draws from 4. The list may be empty or hold a name twice.
            for (auto &n : names) n = syms->get("s" + std::to_string(in.byte() % (op % 2 ? 4 : 40)));
            pick_unhighlight(&p);
            m.unhighlight();
            if (in.byte() % 8) {  // else a refused one: divided back only
                pick_highlight(&p, (int)names.size(), names.data());
                m.highlight(names);
            }
            break;
        }
        case 12:
            // Drops the highlight on both sides without undoing it, which is why the reset follows
            // at once.
            pick_forget_highlight(&p);
            pick_reset(&p);
            m.lit.clear();
            m.reset();
            break;
        // Remainders 4 to 7 land here, so setting positions is the most frequent operation.
        default: {
            t_float x = value(in), y = value(in);
            pick_set_position(&p, s, x, y);
            m.set_position(s, x, y);
        }
        }
    }
    // Also covers inputs that never asked for a check. The input is used up, so every byte reads
    // 0: one nearest entry to (0, 0), with zero spans and a 10 by 10 box.
    check(p, m, in);
    pick_free(&p);
    if (mem.bad || !mem.held.empty()) __builtin_trap();
    return 0;
}
