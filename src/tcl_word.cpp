#include "tcl_word.h"

#include <string.h>

// The bytes that get a backslash, and the newline, which becomes \n: a
// table, since every byte of every identifier is looked up.
struct t_special {
    bool escaped[256];
    bool plain[256];  // neither, nor the end of the text
};

static constexpr t_special make_special()
{
    t_special t{};
    for (const char *c = " \t\v\f\r\\$[]{};\""; *c; c++) t.escaped[(unsigned char)*c] = true;
    for (int i = 0; i < 256; i++) t.plain[i] = !t.escaped[i] && i != '\n' && i != 0;
    return t;
}

static constexpr t_special special = make_special();

static int needs_backslash(char c) { return special.escaped[(unsigned char)c]; }

size_t qplot_tcl_plain_run(const char *text, size_t max)
{
    size_t n = 0;
    while (n < max && special.plain[(unsigned char)text[n]]) n++;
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
