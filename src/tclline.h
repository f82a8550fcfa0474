// One Tcl line for the GUI, written in bounded pieces: numbers and names go
// through a small buffer, identifier words are escaped piece by piece, and
// long plain stretches of an identifier go to the host straight from the
// symbol's own text. However long an identifier is, nothing of the
// plug-in's holds more than a piece of it.
#pragma once

#include <stddef.h>

#include <m_pd.h>

struct t_tclline {
    char l_buf[1024];
    size_t l_len;
};

void tclline_start(t_tclline *l);
// Appends formatted text whose length does not depend on the input
// (numbers, object ids, fixed words).
void tclline_printf(t_tclline *l, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Appends fixed text of a few bytes as it is.
void tclline_text(t_tclline *l, const char *text);
// Appends a number as the shortest text that reads back as it
// (number_text.h): a t_float, a double holding one (at the t_float's
// precision where it can), or any double.
void tclline_float(t_tclline *l, t_float v);
void tclline_value(t_tclline *l, double v);
void tclline_double(t_tclline *l, double v);
// Appends text as one literal Tcl word (pointset_rules.h).
void tclline_word(t_tclline *l, const char *text);
// Ends the line with a newline and sends what is left of it.
void tclline_end(t_tclline *l);
