// The canvas view: drawing the plot, the host's widget operations on the
// box, presses and drags, and the ranges and point-size scale it draws with.
#pragma once

#include "plotter.h"
#include "tclline.h"
#include "view_geometry.h"

// The box on a canvas in zoomed pixels. Sizes, the zoom and the host's
// positions are ints; their products and sums are taken in 64 bits, where
// no size or zoom the object accepts can overflow.
struct t_qplot_box {
    long long left, top, width, height;
};

// view.cpp: drawing, the ranges and the point-size scale
t_qplot_box qplot_box(t_qplot *x, t_glist *glist);
t_plot_view qplot_plot_view(t_qplot *x, const t_qplot_box *b);
int qplot_isvisible(t_qplot *x);
void qplot_drawplot(t_qplot *x, t_glist *canvas);
void qplot_redraw(t_qplot *x);
void qplot_redraw_now(t_qplot *x);
// A single-point message's ovals: qplot_update_begin, qplot_update_entry for
// each entry it changed, qplot_update_end.
struct t_view_update {
    t_tclline *u_line;
    t_plot_view u_view;
    int u_on, u_changes;
};
void qplot_update_begin(t_qplot *x, t_view_update *u, t_tclline *l);
void qplot_update_entry(t_qplot *x, t_view_update *u, long e);
void qplot_update_end(t_qplot *x, t_view_update *u);
void qplot_update_one(t_qplot *x, long e);
void qplot_forget_unlit(t_qplot *x);
void qplot_view_free(t_qplot *x);
void qplot_draw_look(t_qplot *x);
void qplot_erase(t_qplot *x, t_glist *glist);
void qplot_vis(t_gobj *z, t_glist *glist, int vis);
void qplot_ranges_setup(t_class *c);

// view_walk.cpp: the ovals of a full redraw, from the store
void qplot_draw_ovals(t_qplot *x, t_glist *canvas, const t_qplot_box *b);

// view_widget.cpp: the host's widget operations, zoom and the size callback
void qplot_view_setup(t_class *c);

// view_pointer.cpp: presses and drags in the plot
int qplot_click(t_gobj *z, t_glist *glist, int xpix, int ypix, int shift, int alt, int dbl,
                int doit);
void qplot_pointer_setup(t_class *c);
