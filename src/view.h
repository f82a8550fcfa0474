// The canvas view: drawing the plot, the host's widget operations on the
// box, presses and drags, and the ranges and point-size scale it draws with.
#pragma once

#include "plotter.h"

struct t_tclline;

// The box on a canvas in zoomed pixels. Sizes, the zoom and the host's
// positions are ints; their products and sums are taken in 64 bits, where
// no size or zoom the object accepts can overflow.
struct t_qplot_box {
    long long left, top, width, height;
};

// view.cpp: drawing, the ranges and the point-size scale
t_qplot_box qplot_box(t_qplot *x, t_glist *glist);
int qplot_isvisible(t_qplot *x);
void qplot_drawplot(t_qplot *x, t_glist *canvas);
void qplot_redraw(t_qplot *x);
void qplot_redraw_now(t_qplot *x);
void qplot_view_free(t_qplot *x);
int qplot_view_begin(t_qplot *x, t_tclline *l);
void qplot_view_end(t_tclline *l);
void qplot_draw_look(t_qplot *x);
void qplot_erase(t_qplot *x, t_glist *glist);
void qplot_vis(t_gobj *z, t_glist *glist, int vis);
void qplot_ranges_setup(t_class *c);

// view_walk.cpp: the walk over the plug-in's copy of the points, if whole
int qplot_walk_copy(t_qplot *x, t_glist *canvas, const t_qplot_box *b);

// view_widget.cpp: the host's widget operations, zoom and the size callback
void qplot_view_setup(t_class *c);

// view_pointer.cpp: presses and drags in the plot
int qplot_click(t_gobj *z, t_glist *glist, int xpix, int ypix, int shift, int alt, int dbl,
                int doit);
void qplot_pointer_setup(t_class *c);
