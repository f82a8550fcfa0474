// The plot's arithmetic, a pure piece: where a point lies on the plot,
// whether it is drawn and the corners of its oval, and how far on the plot
// two places are apart. Everything is worked out from the points' own
// float values and the box's integer pixels, in doubles, one IEEE
// operation at a time (the plug-in is built with -ffp-contract=off, so
// that no step is fused with the next), and is the same whichever path
// draws: a full redraw, a single-point message, or nearest choosing among
// the points drawn.
//
// A value v lies at (v - min) / span of its range, 0 at the start and 1 at
// the end. A point is drawn when both its x and its y lie in 0..1, edges
// included (a NaN lies nowhere); its oval's radius is scale * size * 0.5
// pixels around
//   px = left + sx * width,  py = top + (1 - sy) * height.
// Distances for nearest are measured in the plot's unzoomed pixels, so that
// axes in different units weigh as they look.
#pragma once

#include <stdint.h>

#include "pointstore.h"

// The box's place and size in zoomed pixels, the ranges and the point-size
// scale.
struct t_plot_view {
    long long v_left, v_top, v_width, v_height;
    t_float v_xmin, v_xspan, v_ymin, v_yspan;
    t_float v_scale;
};

inline double plot_scaled(t_float v, t_float min, t_float span)
{
    return ((double)v - (double)min) / (double)span;
}

inline int plot_inside(double sx, double sy) { return sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1; }

// The distance on the plot, in units of span / size: (a - b) / span * size.
inline double plot_offset(double a, double b, double span, double size)
{
    return (a - b) / span * size;
}

// Whether entry i is drawn: its fill's index in the colour table, with the
// oval's corners (x1, y1, x2, y2) in box; -1 when it has no position or
// lies out of range.
int plot_oval(const t_store *s, uint32_t i, const t_plot_view *v, double box[4]);

// The ovals of a full redraw in pieces: from entry *from on, in order, the
// ovals of the drawn entries, at most room of them: 4 corners each in box,
// the entry's index in entry and its fill in fill. Returns how many were
// written; *from moves past the last entry looked at, s->st_n at the end.
uint32_t plot_walk(const t_store *s, const t_plot_view *v, uint32_t *from, uint32_t room,
                   double *box, uint32_t *entry, uint8_t *fill);
