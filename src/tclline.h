// One Tcl line for the GUI, written in bounded pieces: numbers and names go
// through a small buffer, identifier words are escaped piece by piece, and
// long plain stretches of an identifier go to the host straight from the
// symbol's own text. However long an identifier is, nothing of the
// plug-in's holds more than a piece of it.
#pragma once

#include <stddef.h>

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
// Appends v as "%f" prints it (pointset_rules.h), without the C library's
// formatting: the numbers of a large text are written one by one.
void tclline_number(t_tclline *l, double v);
// Appends text as one literal Tcl word (pointset_rules.h).
void tclline_word(t_tclline *l, const char *text);
// Ends the line with a newline and sends what is left of it.
void tclline_end(t_tclline *l);
