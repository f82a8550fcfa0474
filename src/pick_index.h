// The plug-in's copy of the point dictionary, for picking: each entry's
// identifier and position in the dictionary's order, a map from identifier
// to entry, and a k-d tree over the positioned entries that answers which
// drawn points are nearest to a place on the plot. No host calls: memory
// comes from the allocator the owner passes (the host's getbytes,
// resizebytes and freebytes in the plug-in), nothing of the C++ runtime is
// used.
//
// Positions are the numbers the GUI holds: the plug-in writes each value
// with "%f" and the GUI reads that text back, so a position is the double
// nearest to the value rounded to six decimals (pick_gui_number). Candidates
// are exactly the entries the GUI's walk draws: those whose scaled x and y,
// (x - xmin) / xspan and (y - ymin) / yspan in doubles, lie in 0..1. Tcl's
// expr raises an error where IEEE arithmetic gives NaN (a NaN operand,
// infinity minus infinity, 0 / 0) and the walk then skips the entry, and
// a NaN fails the same test here, so the two agree on every value; a
// division by a span of 0 gives an infinity or NaN in both, and draws
// nothing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <m_pd.h>

struct t_pick_alloc {
    void *(*a_get)(size_t n);  // zeroed memory, or null
    void *(*a_resize)(void *p, size_t oldn, size_t newn);
    void (*a_free)(void *p, size_t n);
};

// One dictionary entry. With 32-bit floats a position is kept as the float
// the message gave and turned into the GUI's double when needed (both are
// exact, see pick_gui_number); with 64-bit floats as that double itself.
// e_next holds the entry's successor in its hash chain in the low 30 bits
// and two flags in the top two.
struct t_pick_entry {
    t_symbol *e_sym;
    t_float e_x, e_y;    // meaningful with PICK_POSITIONED
    t_float e_number;    // the identifier as a number, with PICK_NUMBER
    uint32_t e_kid[2];   // the tree's children below this entry's node
    uint32_t e_next;
};

// A node that stays in the tree, holding the place and the children of an
// entry that has moved away, until the next rebuild.
struct t_pick_ghost {
    t_float g_x, g_y;
    uint32_t g_tie;
    uint32_t g_kid[2];
};

struct t_pick {
    t_pick_alloc p_alloc;
    t_pick_entry *p_entry;
    uint32_t p_n, p_cap;
    uint32_t *p_bucket;  // heads of the hash chains
    uint32_t p_nbucket;  // a power of two, or 0
    t_pick_ghost *p_ghost;
    uint32_t p_nghost, p_ghostcap;
    uint32_t p_root;
    uint32_t p_intree;   // entries in the tree
    int p_stale;         // a load happened: the next query builds the tree
    int p_failed;        // an allocation failed: the copy is no longer whole
};

// The query: the place (X, Y) in the plot's units and the view it is
// measured in. The ranges are the GUI's doubles (pick_gui_number of the
// object's fields), width and height the plot's unzoomed size.
struct t_pick_query {
    double q_x, q_y;
    double q_xmin, q_xspan, q_ymin, q_yspan;
    double q_width, q_height;
};

struct t_pick_hit {
    double h_dist;       // squared distance in unzoomed pixels
    uint32_t h_entry;    // index in the dictionary's order
};

inline int pick_entry_is_number(const t_pick_entry *e) { return (e->e_next & 0x40000000u) != 0; }

// The double the GUI reads from the "%f" text of f.
double pick_gui_number(t_float f);

void pick_init(t_pick *p, const t_pick_alloc *alloc);
void pick_free(t_pick *p);
// Empties the copy (clear, and setpoints before its rows).
void pick_reset(t_pick *p);

// Loading a text: pick_reset, pick_load_begin with the number of rows, one
// pick_load_row per row in order, then pick_load_end. A row naming an
// identifier seen before changes that entry's position and keeps its place
// and its kind. The tree is built by the first query after the load
// (O(n log n) once), so that a load costs little more than its rows, and
// single updates until then only change the entries.
int pick_load_begin(t_pick *p, uint32_t rows);
void pick_load_row(t_pick *p, t_symbol *s, int is_number, t_float number, t_float x, t_float y);
void pick_load_end(t_pick *p);

// The entry of s, or -1.
long pick_find(const t_pick *p, t_symbol *s);
// Gives s a position, adding an entry for it (named by the symbol) at the
// end if it has none. O(log n) amortized.
void pick_set_position(t_pick *p, t_symbol *s, t_float x, t_float y);
// Adds an entry without position for s unless it has one; it is never a
// candidate until pick_set_position gives it a position.
void pick_touch(t_pick *p, t_symbol *s);

// Whether entry i is drawn under q's ranges, by the walk's own test.
int pick_is_candidate(const t_pick *p, uint32_t i, const t_pick_query *q);
// The squared distance of entry i from q's place.
double pick_distance(const t_pick *p, uint32_t i, const t_pick_query *q);

// Fills out with the at most k candidates nearest to q's place, closest
// first, equal distances in the dictionary's order; returns how many. None
// when q's place is not finite.
uint32_t pick_nearest(t_pick *p, const t_pick_query *q, uint32_t k, t_pick_hit *out);

// Bytes the copy holds besides the record itself.
size_t pick_bytes(const t_pick *p);
