// The plot's arithmetic (view_geometry.h).
#include "view_geometry.h"

int plot_oval(const t_store *s, uint32_t i, const t_plot_view *v, double box[4])
{
    const t_store_entry *e = &s->st_entry[i];
    if (!store_positioned(e)) return -1;
    double sx = plot_scaled(e->e_x, v->v_xmin, v->v_xspan);
    double sy = plot_scaled(e->e_y, v->v_ymin, v->v_yspan);
    if (!plot_inside(sx, sy)) return -1;
    // a positioned entry always has its size and class
    const t_store_style *st = store_style(s, i);
    // Scale 2 and size 5 give a radius of 5 pixels, an oval 10 across.
    double r = (double)v->v_scale * st->s_size * 0.5;
    double px = (double)v->v_left + sx * (double)v->v_width;
    // Canvas y grows downwards, so sy is flipped: with top 20 and height 100, sy 0.25 lands at 95.
    double py = (double)v->v_top + (1.0 - sy) * (double)v->v_height;
    box[0] = px - r;
    box[1] = py - r;
    box[2] = px + r;
    box[3] = py + r;
    return st->s_class;
}

uint32_t plot_walk(const t_store *s, const t_plot_view *v, uint32_t *from, uint32_t room,
                   double *box, uint32_t *entry, uint8_t *fill)
{
    uint32_t i = *from, n = 0;
    for (; i < s->st_n && n < room; i++) {
        // The corners go straight into slot n, which advances only for a drawn entry, so a skipped
        // one leaves no gap.
        int c = plot_oval(s, i, v, box + 4 * n);
        if (c < 0) continue;
        entry[n] = i;
        fill[n] = (uint8_t)c;
        n++;
    }
    *from = i;
    // Fewer than room means the store is exhausted.
    return n;
}
