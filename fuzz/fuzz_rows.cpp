// The row tests of text buffers, and the colour rules of labels and colour
// arguments, against a second reading of the same rules. The atoms are of
// every type a buffer can hold; symbol labels have arbitrary text, and
// those that are names take their colour by their place among the names
// before them, one symbol to a text as the host interns them.
#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "pointset_rules.h"

namespace {

const t_atomtype types[] = {A_FLOAT, A_SYMBOL, A_SEMI,   A_COMMA,  A_DOLLAR, A_DOLLSYM,
                            A_POINTER, A_NULL, A_DEFFLOAT, A_DEFSYM, A_GIMME, A_CANT};
const char *const labels[] = {"2", "-1", "6", "7", "  3abc", "+5", "-", "abc", "",
                              "99999999999999999999", "-99999999999999999999", "\t\n 4", "0x5", "06",
                              "setosa", "versicolor", "virginica", "a", "b", "c", "d", "e", "+", " x"};

bool identifier(const t_atom &a) { return a.a_type == A_FLOAT || a.a_type == A_SYMBOL; }

bool points_ok(int n, const t_atom *v)
{
    if (n % 4 != 0) return false;
    for (int r = 0; r < n / 4; r++) {
        const t_atom *row = v + 4 * r;
        if (!identifier(row[0]) || row[1].a_type != A_FLOAT || row[2].a_type != A_FLOAT ||
            row[3].a_type != A_SEMI)
            return false;
    }
    return true;
}

bool labels_ok(int n, const t_atom *v)
{
    if (n % 3 != 0) return false;
    for (int r = 0; r < n / 3; r++) {
        const t_atom *row = v + 3 * r;
        if (!identifier(row[0]) || !identifier(row[1]) || row[2].a_type != A_SEMI) return false;
    }
    return true;
}

int held(double n) { return n < -1 ? 0 : n > 6 ? 7 : (int)n + 1; }

// Truncated toward zero; NaN reads as 0.
int colour_rule(float f) { return isnan(f) ? 1 : held(trunc((double)f)); }

// A symbol label: leading white space, a sign, the digits up to the first
// non-digit; a text without them is a name, numbered by its place among
// the distinct names before it.
int label_text_rule(const char *text, std::vector<std::string> &names)
{
    const char *s = text;
    while (isspace((unsigned char)*s)) s++;
    bool minus = *s == '-';
    if (*s == '-' || *s == '+') s++;
    if (*s < '0' || *s > '9') {
        size_t k = 0;
        while (k < names.size() && names[k] != text) k++;
        if (k == names.size()) names.push_back(text);
        return held((double)k);
    }
    double n = 0;
    for (; *s >= '0' && *s <= '9'; s++) n = n < 1e6 ? n * 10 + (*s - '0') : n;
    return held(minus ? -n : n);
}

[[noreturn]] void fail(const char *what, int n, const t_atom *v)
{
    fprintf(stderr, "rows: %s differs for %d atoms of types:", what, n);
    for (int i = 0; i < n; i++) fprintf(stderr, " %d", (int)v[i].a_type);
    fprintf(stderr, "\n");
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    int n = in.byte() % 64;
    static std::map<std::string, t_symbol> *interned = new std::map<std::string, t_symbol>;
    // Exactly n atoms on the heap, so that reading past them is caught.
    t_atom *v = new t_atom[n ? n : 1];
    for (int i = 0; i < n; i++) {
        uint8_t tag = in.byte();
        // Mostly well-formed atoms, so that long valid prefixes are common.
        t_atomtype t = tag < 64 ? types[tag % 3] : types[tag % (sizeof types / sizeof *types)];
        v[i].a_type = t;
        if (t == A_SYMBOL || t == A_DOLLSYM || t == A_DEFSYM) {
            std::string text = tag & 1 ? in.text() : labels[in.byte() % (sizeof labels / sizeof *labels)];
            auto at = interned->find(text);
            if (at == interned->end()) {
                at = interned->emplace(text, t_symbol{nullptr, nullptr, nullptr}).first;
                at->second.s_name = at->first.c_str();
            }
            v[i].a_w.w_symbol = &at->second;
        } else if (t == A_FLOAT || t == A_DEFFLOAT) {
            v[i].a_w.w_float = tag & 1 ? in.raw_float() : (float)(int8_t)in.byte() / 4;
        } else if (t == A_DOLLAR) {
            v[i].a_w.w_index = in.byte();
        } else {
            v[i].a_w.w_gpointer = nullptr;
        }
    }
    if (!qplot_points_text_ok(n, v) != !points_ok(n, v)) fail("setpoints layout", n, v);
    if (!qplot_labels_text_ok(n, v) != !labels_ok(n, v)) fail("setlabels layout", n, v);
    t_label_names names = {};
    std::vector<std::string> model_names;
    for (int i = 0; i < n; i++) {
        if (v[i].a_type == A_FLOAT) {
            float f = v[i].a_w.w_float;
            if (qplot_colour_index(f) != colour_rule(f)) fail("colour argument", n, v);
            if (qplot_label_index(&v[i], &names) != colour_rule(f)) fail("float label", n, v);
        } else if (v[i].a_type == A_SYMBOL) {
            int got = qplot_label_index(&v[i], &names);
            if (got != label_text_rule(v[i].a_w.w_symbol->s_name, model_names)) {
                fprintf(stderr, "label '%s' gives %d\n", v[i].a_w.w_symbol->s_name, got);
                fail("symbol label", n, v);
            }
        }
    }
    delete[] v;
    return 0;
}
