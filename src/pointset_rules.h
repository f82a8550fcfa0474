// The pure pieces of the point set: colour numbers, identifier words and
// the layout tests of text buffers. No host calls.
#pragma once

#include <stddef.h>

#include <m_pd.h>

#include "qplot.h"

// The eight fill colours; colour number n names entry n + 1.
QPLOT_EXPORT const char *colours[8];

// A colour argument of setpoint or pointcolor: truncated toward zero, then
// held to -1..6. Returns the table index 0..7.
int qplot_colour_index(t_float f);

// A setlabels label: a float truncated toward zero, a symbol's text read as a
// base-10 integer, then held to -1..6. Returns the table index 0..7.
int qplot_label_index(const t_atom *label);

// Bytes needed to write text as one Tcl word, its terminating zero included.
size_t qplot_tcl_word_size(const char *text);

// Writes text as exactly one literal Tcl word, so that the GUI stores the
// text itself and substitutes nothing: white space, backslash, $, brackets,
// braces, ; and " get a backslash, a newline becomes \n, a carriage return
// \r, and the empty text
// becomes {}. out must hold qplot_tcl_word_size(text) bytes.
void qplot_tcl_word(char *out, const char *text);

// Rows of "identifier x y ;" (setpoints) and "identifier label ;"
// (setlabels), counted by position; an identifier is a float or a symbol.
int qplot_points_text_ok(int n, const t_atom *v);
int qplot_labels_text_ok(int n, const t_atom *v);
