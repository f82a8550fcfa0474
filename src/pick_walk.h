// The GUI's walk over the point dictionary (::qplot::walk in view.tcl), done
// by the plug-in on its copy (pick_index.h): which entries are drawn, the
// corners of their ovals and their fills, to the last bit of what Tcl's expr
// computes, and base64 text of little-endian numbers, which the GUI turns
// back into the same numbers with "binary decode base64" and "binary scan"
// (q* for doubles, iu* for 32-bit and cu* for 8-bit unsigned integers)
// without reading any number from text. No host calls, no memory taken.
//
// The walk's arithmetic, step by step as Tcl evaluates it: every value is a
// double except left, top, width and height, which the GUI reads as
// integers and expr turns into the nearest double where they meet one;
//   sx = (x - xmin) / xspan, sy = (y - ymin) / yspan, r = scale * size * 0.5
// in that order, where an operation whose result is NaN (a NaN operand,
// infinity minus infinity, 0 / 0, infinity times 0) is an error in Tcl and
// the walk passes the entry over; a result too large is an infinity there
// as here, not an error. Then the entry is drawn when sx and sy lie in
// 0..1, with
//   px = left + sx * width, py = top + (1 - sy) * height
// and the corners px - r, py - r, px + r, py + r, none of which can be NaN
// once px and py are finite. Each step is one IEEE operation in doubles:
// the file is compiled with -ffp-contract=off, since a fused multiply-add
// would round once where Tcl rounds twice.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pick_index.h"

// The view as the walk's line gives it to the GUI: the box's place and size
// in zoomed pixels ("%lld"), the ranges and the point scale as the doubles
// the GUI reads from their "%f" text (pick_gui_number).
struct t_pick_view {
    long long v_left, v_top, v_width, v_height;
    double v_xmin, v_xspan, v_ymin, v_yspan;
    double v_scale;
};

// Whether the walk draws entry i: its fill's index in the colour table,
// with the oval's corners (x1, y1, x2, y2) in box; -1 when the entry lacks
// a key or an expr fails or it lies out of range.
int pick_place(const t_pick *p, uint32_t i, const t_pick_view *v, double box[4]);

// The walk in pieces: from entry *from on, in the dictionary's order, the
// ovals of the drawn entries, at most room of them: 4 corners each in box,
// the entry's index in entry and its fill in fill. Returns how many were
// written; *from moves past the last entry looked at, p->p_n at the end.
uint32_t pick_walk(const t_pick *p, const t_pick_view *v, uint32_t *from, uint32_t room,
                   double *box, uint32_t *entry, uint8_t *fill);

// Base64 text written in pieces into bounded buffers. Each call encodes
// whole elements, as many as complete groups of four characters fit in the
// room left (bytes of the last element that do not complete a group wait
// for the next call), and returns how many it took; a full piece is sent
// and the writing goes on in a new one with b64_piece. A piece of at least
// 12 characters always takes one more element. b64_end writes the last
// group and padding, at most 4 characters.
struct t_b64 {
    char *b_out;
    size_t b_room, b_len;  // the piece: its size and what is written
    uint8_t b_wait[2];     // bytes that wait for a whole group
    int b_nwait;
};

// The characters n bytes take, padding included.
inline size_t b64_length(size_t n) { return (n + 2) / 3 * 4; }

void b64_start(t_b64 *b, char *out, size_t room);
// Goes on in a new piece; what waits is kept.
void b64_piece(t_b64 *b, char *out, size_t room);
size_t b64_doubles(t_b64 *b, const double *v, size_t n);
size_t b64_u32(t_b64 *b, const uint32_t *v, size_t n);
size_t b64_u8(t_b64 *b, const uint8_t *v, size_t n);
// Returns 0 when the room left is less than the 4 characters it may need.
int b64_end(t_b64 *b);
