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
//
// Besides positions the copy holds each entry's size and class, as the
// drawing needs them (pick_walk.h): whether the entry has the key and its
// value, the size as the double the GUI holds (read back from "%f" text, or
// the result of a highlight's "* 3" and "/ 3" in Tcl), the class as an
// index into the colour table. Entries share one table of the distinct
// (size, class) pairs, styles, and each holds a 16-bit index into it (2
// bytes a point); a table that fills drops the styles no entry holds, and
// once more than half of its 65536 are still held the indices become 32-bit.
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

// A size and class as an entry holds them; style 0 is neither key.
struct t_pick_style {
    double s_size;      // with PICK_HAS_SIZE
    uint32_t s_next;    // the next style in its hash chain
    uint8_t s_keys;     // PICK_HAS_SIZE, PICK_HAS_CLASS
    uint8_t s_class;    // with PICK_HAS_CLASS: index into the colour table
};

enum { PICK_HAS_SIZE = 1, PICK_HAS_CLASS = 2 };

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
    void *p_estyle;      // each entry's style: uint16_t, or uint32_t with p_wide
    uint32_t p_estylecap;
    int p_wide;
    t_pick_style *p_style;
    uint32_t p_nstyle, p_stylecap;
    uint32_t *p_stylebucket;  // p_stylecap heads of hash chains
    uint32_t p_loadstyle;     // the style of the rows of a load
    // The identifiers of the last highlight whose entries had a size, once
    // for each time they were named: the GUI's list, which outlives loads
    // and is forgotten by clear.
    t_symbol **p_lit;
    uint32_t p_nlit, p_litcap;
    int p_litlost;       // the list could not be kept: the copy stays failed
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

#if PD_FLOATSIZE == 64
// A stored position is the GUI's double already.
inline double pick_value(t_float c) { return c; }
#else
// The GUI's double of a stored position, the float the message gave:
// f times 10^6 is exact in a double (24 + 14 significant bits), rounding it
// to a whole number by adding and taking away 2^52 is the "%f" rounding to
// six decimals (to nearest, ties to even, on the exact value), and dividing
// two exact doubles gives the double nearest to their quotient, which is
// what reading the decimal text back gives. Whole numbers above 2^52,
// infinities and NaN pass unchanged.
inline double pick_value(t_float c)
{
    const double big = 4503599627370496.0;  // 2^52
    double v = (double)c * 1e6;
    int neg = v < 0 || (v == 0 && 1 / v < 0);
    double a = neg ? -v : v;
    if (!(a < big)) return v / 1e6;
    double r = (a + big) - big;
    return (neg ? -r : r) / 1e6;
}
#endif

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

// The size and class every row of the load gets (setpoints: the point scale
// as the GUI reads it, and black); called after pick_load_begin. Without it
// rows have neither key.
void pick_load_style(t_pick *p, double size, int cls);

// The entry of s, or -1.
long pick_find(const t_pick *p, t_symbol *s);
// Gives s a position, adding an entry for it (named by the symbol) at the
// end if it has none. O(log n) amortized.
void pick_set_position(t_pick *p, t_symbol *s, t_float x, t_float y);
// Adds an entry without position for s unless it has one; it is never a
// candidate until pick_set_position gives it a position.
void pick_touch(t_pick *p, t_symbol *s);

// The size and class keys of an entry, as "dict set" writes them: adding an
// entry without position for s at the end if it has none. size is the
// double the GUI reads (pick_gui_number of the value written with "%f"),
// cls an index into the colour table. setpoint is pick_set_position,
// pick_set_size and pick_set_class in turn, pointsize and pointcolor one of
// them, setlabels pick_set_class for each row.
void pick_set_size(t_pick *p, t_symbol *s, double size);
void pick_set_class(t_pick *p, t_symbol *s, int cls);
// Entry i's size times 3, or divided by 3 (by < 0), in doubles as Tcl's
// "* 3" and "/ 3" give it; nothing if the entry has no size.
void pick_scale_size(t_pick *p, uint32_t i, int by);
// A highlight as the GUI does it: the sizes of the last highlight's list
// divided back (pick_unhighlight, also for a refused one), then each named
// identifier whose entry has a size tripled, as often as it is named, and
// kept on the list. pick_forget_highlight drops the list: clear calls it
// before pick_reset (the list outlives a reset, as the GUI's outlives a
// load). Calls follow the lines the GUI gets: none where none are sent.
void pick_unhighlight(t_pick *p);
void pick_highlight(t_pick *p, int n, t_symbol *const *s);
void pick_forget_highlight(t_pick *p);

inline uint32_t pick_style_of(const t_pick *p, uint32_t i)
{
    return p->p_wide ? ((const uint32_t *)p->p_estyle)[i] : ((const uint16_t *)p->p_estyle)[i];
}
inline int pick_entry_is_positioned(const t_pick_entry *e) { return (e->e_next & 0x80000000u) != 0; }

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
