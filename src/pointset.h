// The point set: the messages that load, change, highlight and clear the
// points kept in the plotter's store (pointstore.h), the GUI's mirror of
// them, and nearest.
#pragma once

#include "plotter.h"

// pointset.cpp
void qplot_pointset_new(t_qplot *x);
void qplot_pointset_free(t_qplot *x);
void qplot_pointset_setup(t_class *c);

// pointset_mirror.cpp: the GUI's dictionary and highlight list, written from
// the store
void qplot_mirror_entries(t_qplot *x);
void qplot_pointset_mirror(t_qplot *x);

// picking.cpp: nearest
void qplot_picking_setup(t_class *c);
