// The ovals of a full redraw, worked out from the store (view_geometry.h):
// the GUI gets the drawn ovals' entries, corners and fills as binary, in
// runs of a bounded number of ovals, and only moves, makes and deletes the
// ovals (::qplot::draw_begin, ::qplot::draw and ::qplot::draw_end in
// view.tcl).
#include "view.h"

#include "base64.h"

// Ovals in a run (one ::qplot::draw line), and the size of the text pieces
// a line is sent in. A run keeps what the GUI decodes at once small.
enum { walk_run = 1024, walk_piece = 8192 };

enum t_walk_word { walk_entries, walk_corners, walk_fills };

static void send_piece(t_b64 *b, char *out)
{
    if (!b->b_len) return;
    out[b->b_len] = 0;
    sys_vgui("%s", out);
    b64_piece(b, out, walk_piece);
}

// One word of a run's line: a blank and the base64 text of n elements.
static void send_word(t_walk_word word, const void *v, size_t n)
{
    char out[walk_piece + 1];
    t_b64 b;
    b64_start(&b, out, walk_piece);
    sys_vgui(" ");
    for (size_t done = 0; done < n;) {
        if (word == walk_entries)
            done += b64_u32(&b, (const uint32_t *)v + done, n - done);
        else if (word == walk_corners)
            done += b64_doubles(&b, (const double *)v + done, n - done);
        else
            done += b64_u8(&b, (const uint8_t *)v + done, n - done);
        if (done < n) send_piece(&b, out);
    }
    if (!b64_end(&b)) {
        send_piece(&b, out);
        b64_end(&b);
    }
    send_piece(&b, out);
}

void qplot_draw_ovals(t_qplot *x, t_glist *canvas, const t_qplot_box *b)
{
    t_store *s = &x->x_store;
    t_plot_view v = qplot_plot_view(x, b);
    unsigned long o = qplot_id(x), c = qplot_id(canvas);
    double box[4 * walk_run];
    uint32_t entry[walk_run];
    uint8_t fill[walk_run];
    // the GUI ends with an oval for every entry drawn, and none else
    store_forget_ovals(s);
    sys_vgui("::qplot::draw_begin %lx .x%lx.c\n", o, c);
    for (uint32_t from = 0; from < s->st_n;) {
        uint32_t n = plot_walk(s, &v, &from, walk_run, box, entry, fill);
        if (!n) continue;
        for (uint32_t k = 0; k < n; k++) store_set_oval(s, entry[k], 1);
        // the entry indices only where some entry between is passed over
        sys_vgui("::qplot::draw %lx .x%lx.c %lu", o, c, (unsigned long)entry[0]);
        if (entry[n - 1] - entry[0] == n - 1)
            sys_vgui(" {}");
        else
            send_word(walk_entries, entry, n);
        send_word(walk_corners, box, 4 * (size_t)n);
        send_word(walk_fills, fill, n);
        sys_vgui("\n");
    }
    sys_vgui("::qplot::draw_end %lx .x%lx.c\n", o, c);
}
