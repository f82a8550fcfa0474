#include "tclline.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <m_pd.h>

#include "number_text.h"
#include "tcl_word.h"

// Plain stretches of an identifier at least direct_run bytes long go to the
// host straight from the text, in pieces of at most plain_piece bytes. Once
// the host's GUI buffer is full it grows it on nearly every call, so a few
// large pieces cost it far less copying than many small ones.
static const size_t direct_run = 256;
static const size_t plain_piece = 65536;

static void tclline_flush(t_tclline *l)
{
    if (!l->l_len) return;
    l->l_buf[l->l_len] = 0;
    sys_vgui("%s", l->l_buf);
    l->l_len = 0;
}

void tclline_start(t_tclline *l) { l->l_len = 0; }

void tclline_printf(t_tclline *l, const char *fmt, ...)
{
    for (int attempt = 0; attempt < 2; attempt++) {
        size_t room = sizeof(l->l_buf) - l->l_len;
        va_list ap;
        va_start(ap, fmt);
        int n = vsnprintf(l->l_buf + l->l_len, room, fmt, ap);
        va_end(ap);
        if (n < 0) return;
        if ((size_t)n < room) {
            l->l_len += (size_t)n;
            return;
        }
        l->l_buf[l->l_len] = 0;  // undo the truncated piece, send, retry
        tclline_flush(l);
    }
}

void tclline_text(t_tclline *l, const char *text)
{
    size_t n = strlen(text);
    if (sizeof(l->l_buf) - l->l_len <= n) tclline_flush(l);
    memcpy(l->l_buf + l->l_len, text, n);
    l->l_len += n;
}

// Room for the longest number.
static char *number_room(t_tclline *l)
{
    if (sizeof(l->l_buf) - l->l_len < NUMBER_TEXT_MAX) tclline_flush(l);
    return l->l_buf + l->l_len;
}

void tclline_float(t_tclline *l, t_float v) { l->l_len += number_text(number_room(l), v); }

void tclline_value(t_tclline *l, double v) { l->l_len += number_text_value(number_room(l), v); }

void tclline_double(t_tclline *l, double v) { l->l_len += number_text_double(number_room(l), v); }

void tclline_word(t_tclline *l, const char *text)
{
    // the usual word: short and plain, copied as it is
    size_t plain = qplot_tcl_plain_run(text, direct_run);
    if (plain && !text[plain]) {
        if (sizeof(l->l_buf) - l->l_len <= plain) tclline_flush(l);
        memcpy(l->l_buf + l->l_len, text, plain);
        l->l_len += plain;
        return;
    }
    int first = 1;
    do {
        size_t run = qplot_tcl_plain_run(text, plain_piece);
        if (run >= direct_run) {
            tclline_flush(l);
            sys_vgui("%.*s", (int)run, text);
            text += run;
            first = 0;
            continue;
        }
        if (sizeof(l->l_buf) - l->l_len < 3) tclline_flush(l);
        l->l_len += qplot_tcl_word_piece(l->l_buf + l->l_len, sizeof(l->l_buf) - l->l_len, &text, first);
        first = 0;
    } while (*text);
}

void tclline_end(t_tclline *l)
{
    tclline_printf(l, "\n");
    tclline_flush(l);
}
