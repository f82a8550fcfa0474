// The creation-argument grammar against a second reading of the same rules,
// on atom lists made of floats of every bit pattern and symbols both from
// the grammar's own words and arbitrary.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <deque>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "plotter_args.h"

namespace {

// The values sit around the limits of size_rule and the zero test: 9.99 truncates to 9 and is
// raised to 10, while 2147483520 is the largest float that still fits an int.
const float interesting[] = {0, -0.0f, 1, 0.5f, -1, 9, 9.99f, 10, 10.7f, 11.9f, -5, 1e12f,
                             2147483520.0f, 2147483648.0f, -2147483648.0f, INFINITY, -INFINITY,
                             NAN};
// Near misses stand beside the real words: wrong case, a trailing space, an extra letter, and "10"
// as a symbol rather than a float.
const char *const words[] = {"-outline", "-latch", "-send",  "-receive", "empty",
                             "-",        "",       "out",    "in",       "-Send",
                             "-outline ", "emptyy", "10",    "-hover",   "-hover "};

// The atoms point into syms, and those symbols point into texts. Both are deques because push_back
// leaves existing elements in place; a growing vector would move them and leave the pointers
// dangling.
struct Atoms {
    std::deque<std::string> texts;
    std::deque<t_symbol> syms;
    std::vector<t_atom> v;

    void symbol(const std::string &text)
    {
        texts.push_back(text);
        syms.push_back(t_symbol{texts.back().c_str(), nullptr, nullptr});
        t_atom a;
        SETSYMBOL(&a, &syms.back());
        v.push_back(a);
    }
    void number(float f)
    {
        t_atom a;
        SETFLOAT(&a, f);
        v.push_back(a);
    }
};

bool is_number(const t_atom &a) { return a.a_type == A_FLOAT; }
bool is_word(const t_atom &a, const char *w)
{
    return a.a_type == A_SYMBOL && std::string(a.a_w.w_symbol->s_name) == w;
}
bool is_empty_name(t_symbol *s) { return std::string(s->s_name) == "empty"; }

int size_rule(float f)
{
    double t = trunc((double)f);
    // The range is tested before the cast, since converting an out-of-range double or NaN to int
    // is undefined.
    if (!isfinite(t) || t > 2147483647.0 || t < -2147483648.0) return 10;
    // 10.7 gives 10, -5 gives 10, and 2147483520 gives 16384.
    return t <= 9 ? 10 : t > 16384 ? 16384 : (int)t;
}

// The grammar read as three phases, written independently of the plug-in.
bool reference(const std::vector<t_atom> &v, t_qplot_args *r)
{
    size_t i = 0, n = v.size();
    int numbers = 0;
    // A fifth float is not taken here; it reaches the name phase and is rejected there.
    while (i < n && numbers < 4 && is_number(v[i])) {
        float f = v[i].a_w.w_float;
        if (numbers == 0) r->width = size_rule(f);
        if (numbers == 1) r->height = size_rule(f);
        // NaN compares unequal to zero, so it turns the option on, while -0.0 turns it off.
        if (numbers == 2) r->outline = !(f == 0);
        if (numbers == 3) r->latch = !(f == 0);
        numbers++, i++;
    }
    // Positional names need all four numbers first. Any symbol fits, so after 100 100 1 0 the word
    // -latch becomes the send name, not a flag.
    if (numbers == 4) {
        for (int k = 0; k < 2 && i < n; k++, i++) {
            if (v[i].a_type != A_SYMBOL) return false;
            t_symbol *s = v[i].a_w.w_symbol;
            // "empty" uses up its position but leaves the name as it was.
            if (!is_empty_name(s)) (k == 0 ? r->snd : r->rcv) = s;
        }
    }
    while (i < n) {
        const t_atom &a = v[i];
        if (is_word(a, "-outline"))
            r->outline = 1, i++;
        else if (is_word(a, "-latch"))
            r->latch = 1, i++;
        else if (is_word(a, "-hover"))
            r->hover = 1, i++;
        else if (is_word(a, "-send") || is_word(a, "-receive")) {
            // The value may be any symbol, even another flag word, but not a float or the end of
            // the list.
            if (i + 1 == n || v[i + 1].a_type != A_SYMBOL) return false;
            t_symbol *s = v[i + 1].a_w.w_symbol;
            if (is_word(a, "-send")) {
                // Set even when the name is "empty"; in that case an earlier name stays.
                r->flag_send = 1;
                if (!is_empty_name(s)) r->snd = s;
            } else {
                r->flag_receive = 1;
                if (!is_empty_name(s)) r->rcv = s;
            }
            i += 2;
        } else
            return false;
        r->flagmode = 1;
    }
    return true;
}

void fail(const char *what, const Atoms &a)
{
    fprintf(stderr, "creation arguments: %s differs for:", what);
    for (const t_atom &x : a.v) {
        // Nine significant digits identify any finite float exactly.
        if (x.a_type == A_FLOAT)
            fprintf(stderr, " %.9g", x.a_w.w_float);
        else
            fprintf(stderr, " '%s'", x.a_w.w_symbol->s_name);
    }
    fprintf(stderr, "\n");
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    Atoms a;
    while (!in.done() && a.v.size() < 40) {
        uint8_t tag = in.byte();
        // The low two bits pick the kind of atom and the rest index the table: tag 9 gives kind 1,
        // entry 2, the number 1.
        switch (tag % 4) {
        case 0: a.number(in.raw_float()); break;
        case 1: a.number(interesting[(tag / 4) % (sizeof interesting / sizeof *interesting)]); break;
        case 2: a.symbol(words[(tag / 4) % (sizeof words / sizeof *words)]); break;
        case 3: a.symbol(in.text()); break;
        }
    }
    // The grammar reads exactly argc atoms: give it no slack to read past.
    t_atom *argv = new t_atom[a.v.size() ? a.v.size() : 1];
    for (size_t i = 0; i < a.v.size(); i++) argv[i] = a.v[i];
    t_qplot_args got, want;
    int ok = qplot_parse_args((int)a.v.size(), argv, &got);
    bool want_ok = reference(a.v, &want);
    delete[] argv;
    if (!!ok != want_ok) fail("proper or improper", a);
    // After a rejection the reference may have filled only some fields, so none are compared.
    if (!ok) return 0;
    if (got.width != want.width) fail("width", a);
    if (got.height != want.height) fail("height", a);
    // Checked apart from the reference, so it holds even if both readings agree on a smaller size.
    if (got.width < 10 || got.height < 10) fail("minimum size", a);
    if (got.outline != want.outline) fail("outline", a);
    if (got.latch != want.latch) fail("latch", a);
    if (got.hover != want.hover) fail("hover", a);
    // Pointers are compared, not text, so taking the wrong one of two equally spelled symbols
    // still shows. They point into a, which outlives argv.
    if (got.snd != want.snd) fail("send name", a);
    if (got.rcv != want.rcv) fail("receive name", a);
    if (got.flag_send != want.flag_send) fail("-send flag", a);
    if (got.flag_receive != want.flag_receive) fail("-receive flag", a);
    if (got.flagmode != want.flagmode) fail("flag mode", a);
    return 0;
}
