/*
 * Maps colour numbers and labels to table indexes through one shared clamp, and checks atom lists
 * row by row against a fixed layout.
 */
#include "pointset_rules.h"

#include <stdlib.h>

#include "numbers.h"

const char *colours[8] = {"black", "red", "green", "blue", "yellow", "magenta", "cyan", "orange"};

static int colour_number_index(long n)
{
    // Clamped while still long, so the narrowing below cannot overflow: 9 becomes 6, index 7.
    if (n < -1) n = -1;
    if (n > 6) n = 6;
    return (int)n + 1;
}

int qplot_colour_index(t_float f)
{
    return colour_number_index(qplot_trunc(f));
}

int qplot_label_index(const t_atom *label)
{
    if (label->a_type == A_FLOAT) return colour_number_index(qplot_trunc(label->a_w.w_float));
    // Text without a leading number reads as 0, giving index 1, red.
    return colour_number_index(strtol(label->a_w.w_symbol->s_name, nullptr, 10));
}

static int is_identifier(const t_atom *a)
{
    return a->a_type == A_FLOAT || a->a_type == A_SYMBOL;
}

int qplot_points_text_ok(int n, const t_atom *v)
{
    // Whole rows only, which keeps v[i + 3] in bounds; an empty list passes.
    if (n % 4) return 0;
    for (int i = 0; i < n; i += 4) {
        if (!is_identifier(&v[i]) || v[i + 1].a_type != A_FLOAT || v[i + 2].a_type != A_FLOAT ||
            v[i + 3].a_type != A_SEMI)
            return 0;
    }
    return 1;
}

int qplot_labels_text_ok(int n, const t_atom *v)
{
    if (n % 3) return 0;
    for (int i = 0; i < n; i += 3) {
        if (!is_identifier(&v[i]) || !is_identifier(&v[i + 1]) || v[i + 2].a_type != A_SEMI)
            return 0;
    }
    return 1;
}
