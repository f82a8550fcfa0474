#include "tcl_word.h"

#include <string.h>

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
