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

// The names a setlabels text has given as labels so far, in the order of
// their first appearance: a name's colour number is its place among them,
// and only the first seven places have a colour of their own. Zeroed
// before the text's first row.
struct t_label_names {
    t_symbol *n_sym[7];
    int n_count;
};

// A setlabels label: a float truncated toward zero, a symbol's text read as a
// base-10 integer, then held to -1..6. A symbol whose text holds no such
// integer at its start is a name, whose number is its place among the
// text's names (0 for the first, then 1, ...), held to 6 as well. Returns
// the table index 0..7.
int qplot_label_index(const t_atom *label, t_label_names *names);

// Rows of "identifier x y ;" (setpoints) and "identifier label ;"
// (setlabels), counted by position; an identifier is a float or a symbol.
int qplot_points_text_ok(int n, const t_atom *v);
int qplot_labels_text_ok(int n, const t_atom *v);
