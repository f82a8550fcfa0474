// Creation arguments of [quarn.plotter], read without touching the host.
#pragma once

#include <m_pd.h>

struct t_qplot_args {
    int width = 10;
    int height = 10;
    int outline = 1;
    int latch = 0;
    int hover = 0;
    t_symbol *snd = nullptr;     // null: no send name given
    t_symbol *rcv = nullptr;     // null: no receive name given
    int flag_send = 0;
    int flag_receive = 0;
    int flagmode = 0;
    // Which argument gave the name in use, counted from 0; -1 for none. The
    // object's own text holds that argument, as written, one atom further on.
    int snd_at = -1;
    int rcv_at = -1;
};

// The largest width or height of a box, in unzoomed pixels: wider than any
// screen, and small enough that every size is exact as a float atom, which
// is how saving, undo and the dialog carry it.
enum { QPLOT_MAX_SIZE = 16384 };

// A size argument: truncated, 10 for anything below 10 or not a finite int,
// and held to QPLOT_MAX_SIZE.
int qplot_arg_size(t_float f);

// A switch argument: 1 unless exactly zero (NaN counts as on).
int qplot_arg_switch(t_float f);

// Reads width, height, outline and latch positionally, then the send and
// receive names (only after all four numbers), then the flags "-outline",
// "-latch", "-hover", "-send NAME" and "-receive NAME". Returns 0 for
// improper args.
int qplot_parse_args(int argc, const t_atom *argv, t_qplot_args *out);
