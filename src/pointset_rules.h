// The pure pieces of the point set: colour numbers and the layout tests of
// text buffers. No host calls.
#pragma once

#include <stddef.h>

#include <m_pd.h>

// The eight fill colours; colour number n names entry n + 1.
extern const char *colours[8];

// A colour argument of setpoint or pointcolor: truncated toward zero, then
// held to -1..6. Returns the table index 0..7.
int qplot_colour_index(t_float f);

// A setlabels label: a float truncated toward zero, a symbol's text read as a
// base-10 integer, then held to -1..6. Returns the table index 0..7.
int qplot_label_index(const t_atom *label);

// Rows of "identifier x y ;" (setpoints) and "identifier label ;"
// (setlabels), counted by position; an identifier is a float or a symbol.
int qplot_points_text_ok(int n, const t_atom *v);
int qplot_labels_text_ok(int n, const t_atom *v);
