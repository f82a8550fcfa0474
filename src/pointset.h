// The point set: the messages that load, change, highlight and clear the
// points, and the copy of them that picking answers from.
#pragma once

#include "plotter.h"

// pointset.cpp
void qplot_pointset_free(t_qplot *x);
void qplot_pointset_setup(t_class *c);

// picking.cpp: "nearest", and the copy of the dictionary it answers from
struct t_tclline;

void qplot_pick_new(t_qplot *x);
void qplot_pick_free(t_qplot *x);
int qplot_pick_points(t_qplot *x, int n, const t_atom *v);
void qplot_pick_labels(t_qplot *x, int n, const t_atom *v);
void qplot_pick_size(t_qplot *x, t_symbol *s, double size);
void qplot_pick_class(t_qplot *x, t_symbol *s, int cls);
void qplot_pick_setpoint(t_qplot *x, t_symbol *s, t_float fx, t_float fy, double size, int cls);
void qplot_pick_highlight(t_qplot *x, int argc, const t_atom *argv, int refused);
void qplot_pick_clear(t_qplot *x);
int qplot_pick_whole(t_qplot *x);
void qplot_pick_entry_word(t_qplot *x, t_tclline *l, t_symbol *s);
void qplot_pick_lit_words(t_qplot *x, t_tclline *l);
void qplot_picking_setup(t_class *c);
