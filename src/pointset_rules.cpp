#include "pointset_rules.h"

#include <stdlib.h>
#include <string.h>

#include "numbers.h"

const char *colours[8] = {"black", "red", "green", "blue", "yellow", "magenta", "cyan", "orange"};

static int colour_number_index(long n)
{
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
    return colour_number_index(strtol(label->a_w.w_symbol->s_name, nullptr, 10));
}

static int needs_backslash(char c)
{
    return strchr(" \t\v\f\r\\$[]{};\"", c) != nullptr;
}

size_t qplot_tcl_plain_run(const char *text, size_t max)
{
    size_t n = 0;
    while (n < max && text[n] && text[n] != '\n' && !needs_backslash(text[n])) n++;
    return n;
}

size_t qplot_tcl_word_piece(char *out, size_t cap, const char **text, int first)
{
    const char *t = *text;
    size_t n = 0;
    if (first && !*t) {
        strcpy(out, "{}");
        return 2;
    }
    while (*t && n + 2 < cap) {
        // The GUI reads its socket with Tcl's line-end translation, which
        // turns a carriage return into a newline, and a backslash before a
        // newline joins two words: both travel as escapes.
        if (*t == '\n' || *t == '\r') {
            out[n++] = '\\';
            out[n++] = *t == '\n' ? 'n' : 'r';
        } else {
            if (needs_backslash(*t)) out[n++] = '\\';
            out[n++] = *t;
        }
        t++;
    }
    // A plain byte still fits where an escape did not.
    if (*t && n + 1 < cap && *t != '\n' && !needs_backslash(*t)) out[n++] = *t++;
    out[n] = 0;
    *text = t;
    return n;
}

static int is_identifier(const t_atom *a)
{
    return a->a_type == A_FLOAT || a->a_type == A_SYMBOL;
}

int qplot_points_text_ok(int n, const t_atom *v)
{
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
