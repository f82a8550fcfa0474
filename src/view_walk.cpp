// The walk over the points, done by the plug-in on its copy of the point
// dictionary (pick_walk.h): the GUI gets the drawn ovals' entries, corners
// and fills as binary, and only creates the ovals (::qplot::draw in
// view.tcl). The GUI's own walk (::qplot::walk) draws instead while the copy
// is not whole.
#include "view.h"

#include "pick_walk.h"
#include "pointset.h"

// Ovals worked out at a time, and the size of the text pieces sent.
enum { walk_chunk = 256, walk_piece = 8192 };

enum t_walk_part { walk_entries, walk_corners, walk_fills };

static void send_piece(t_b64 *b, char *out)
{
    if (!b->b_len) return;
    out[b->b_len] = 0;
    sys_vgui("%s", out);
    b64_piece(b, out, walk_piece);
}

// One of the three words of the line: the part asked for of every drawn
// oval, as base64 text, or {} when nothing is drawn. The walk runs once for
// each part; it costs far less than the text it gives.
static void send_part(const t_pick *p, const t_pick_view *v, t_walk_part part)
{
    char out[walk_piece + 1];
    double box[4 * walk_chunk];
    uint32_t entry[walk_chunk];
    uint8_t fill[walk_chunk];
    t_b64 b;
    b64_start(&b, out, walk_piece);
    sys_vgui(" ");
    int any = 0;
    for (uint32_t from = 0; from < p->p_n;) {
        uint32_t n = pick_walk(p, v, &from, walk_chunk, box, entry, fill);
        size_t total = part == walk_corners ? 4 * (size_t)n : n, done = 0;
        while (done < total) {
            if (part == walk_entries)
                done += b64_u32(&b, entry + done, total - done);
            else if (part == walk_corners)
                done += b64_doubles(&b, box + done, total - done);
            else
                done += b64_u8(&b, fill + done, total - done);
            if (done < total) send_piece(&b, out);
        }
        any |= n != 0;
    }
    if (!b64_end(&b)) {
        send_piece(&b, out);
        b64_end(&b);
    }
    if (!any) sys_vgui("{}");
    send_piece(&b, out);
}

int qplot_walk_copy(t_qplot *x, t_glist *canvas, const t_qplot_box *b)
{
    const t_pick *p = &x->x_pick;
    if (!qplot_pick_whole(x)) return 0;
    t_pick_view v = {b->left,
                     b->top,
                     b->width,
                     b->height,
                     pick_gui_number(x->x_xmin),
                     pick_gui_number(x->x_xspan),
                     pick_gui_number(x->x_ymin),
                     pick_gui_number(x->x_yspan),
                     pick_gui_number(x->x_pointscale)};
    sys_vgui("::qplot::draw %lx .x%lx.c", qplot_id(x), qplot_id(canvas));
    send_part(p, &v, walk_entries);
    send_part(p, &v, walk_corners);
    send_part(p, &v, walk_fills);
    sys_vgui("\n");
    return 1;
}
