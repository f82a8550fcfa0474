// The point set's storage, a pure piece: every point's identifier,
// position, size and class in the order of their first appearance, a map
// from identifier to entry, the highlight list, which entries have an oval
// on the canvas, and a k-d tree over the positioned entries that answers
// which drawn points lie nearest a place on the plot. This is the state of
// the points: the GUI's dictionary is written from it and never read back.
//
// No host calls: memory comes from the allocator the owner passes (the
// host's getbytes, resizebytes and freebytes in the plug-in), nothing of
// the C++ runtime is used. Every change either takes effect whole or, where
// the allocator fails, changes nothing and reports it; the tree is only a
// cache of the entries, dropped and built again when memory is short, and
// a query answers without it if it cannot be built.
//
// An entry holds what the GUI's dictionary entry holds: the position x and
// y (set together), the size and the class (an index into the colour
// table), each present or not, and the order in which the three first
// appeared, which is the order of the keys in the dictionary's entry.
// Sizes are doubles: a highlight triples a size and divides it back, which
// in doubles gives back every float's value exactly. Entries share one
// table of the distinct (size, class, keys, order), styles, and each holds
// a 16-bit index into it (2 bytes a point); a table that fills drops the
// styles no entry holds, and once more than half of its 65536 are still
// held the indices become 32-bit.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <m_pd.h>

struct t_store_alloc {
    void *(*a_get)(size_t n);  // zeroed memory, or null
    void *(*a_resize)(void *p, size_t oldn, size_t newn);  // null: p kept
    void (*a_free)(void *p, size_t n);
};

// One entry. e_next holds the entry's successor in its hash chain in the
// low 29 bits and three flags above them.
struct t_store_entry {
    t_symbol *e_sym;
    t_float e_x, e_y;   // meaningful once positioned
    t_float e_number;   // the identifier as a number, for number identifiers
    uint32_t e_kid[2];  // the tree's children below this entry's node
    uint32_t e_next;
};

// A node that stays in the tree, holding the place and the children of an
// entry that has moved away, until the next rebuild.
struct t_store_ghost {
    t_float g_x, g_y;
    uint32_t g_tie;
    uint32_t g_kid[2];
};

// A size, class, the keys present and their order, as entries hold them;
// style 0 has no key. s_order lists the keys' groups in the order they
// first appeared, two bits each from the lowest: STORE_POSITION,
// STORE_SIZE, STORE_CLASS, 0 after the last.
struct t_store_style {
    double s_size;     // with STORE_SIZE
    uint32_t s_next;   // the next style in its hash chain
    uint8_t s_keys;    // STORE_SIZE, STORE_CLASS
    uint8_t s_class;   // with STORE_CLASS: index into the colour table
    uint8_t s_order;
};

enum { STORE_POSITION = 1, STORE_SIZE = 2, STORE_CLASS = 3 };
enum { STORE_HAS_SIZE = 1, STORE_HAS_CLASS = 2 };

struct t_store {
    t_store_alloc st_alloc;
    t_store_entry *st_entry;
    uint32_t st_n, st_cap;
    uint32_t *st_bucket;  // heads of the hash chains
    uint32_t st_nbucket;  // a power of two, or 0
    void *st_estyle;      // each entry's style: uint16_t, or uint32_t with st_wide
    uint32_t st_estylecap;
    int st_wide;
    t_store_style *st_style;
    uint32_t st_nstyle, st_stylecap;
    uint32_t *st_stylebucket;  // st_stylecap heads of hash chains
    uint32_t st_loadstyle;     // the style of the rows of a load
    // The tree: ghosts of moved entries, the root, how many entries it
    // holds; stale after a load or a failed allocation, until the next
    // query builds it.
    t_store_ghost *st_ghost;
    uint32_t st_nghost, st_ghostcap;
    uint32_t st_root;
    uint32_t st_intree;
    int st_stale;
    // The identifiers of the last highlight whose entries had a size, once
    // for each time they were named: the GUI's list, which outlives loads
    // and is forgotten by clear.
    t_symbol **st_lit;
    uint32_t st_nlit, st_litcap;
};

// The place (X, Y) and the view a query measures in: the ranges and the
// plot's unzoomed size in pixels.
struct t_store_query {
    t_float q_x, q_y;
    t_float q_xmin, q_xspan, q_ymin, q_yspan;
    double q_width, q_height;
};

struct t_store_hit {
    double h_dist;     // squared distance in unzoomed pixels
    uint32_t h_entry;  // index in the order of first appearance
};

void store_init(t_store *s, const t_store_alloc *alloc);
void store_free(t_store *s);
// clear: no entries and no highlight list.
void store_clear(t_store *s);

// --- changes; each returns 0, changing nothing, without memory -----------

// A load replaces every entry with the rows of a text, each getting the
// size and class given: store_load_begin makes the new entries' room in
// fresh, a store of its own; the rows go into fresh in order with
// store_load_row (a row naming an identifier seen before changes that
// entry's position and keeps its place and its kind); store_load_end puts
// them in place of s's, which go, and leaves fresh empty. The highlight
// list stays, as the GUI's outlives a load.
int store_load_begin(const t_store *s, t_store *fresh, uint32_t rows, double size, int cls);
void store_load_row(t_store *fresh, t_symbol *sym, int is_number, t_float number, t_float x,
                    t_float y);
void store_load_end(t_store *s, t_store *fresh);

// Room for that many more entries and styles, so that as many changes
// below as need no more than that cannot fail.
int store_reserve(t_store *s, uint32_t entries, uint32_t styles);

// The keys of the entry of sym, as "dict set" writes them: an entry for
// sym is added at the end if it has none. setpoint sets all four,
// pointsize the size, pointcolor and each row of setlabels the class.
int store_set_point(t_store *s, t_symbol *sym, t_float x, t_float y, double size, int cls);
int store_set_size(t_store *s, t_symbol *sym, double size);
int store_set_class(t_store *s, t_symbol *sym, int cls);

// A highlight: the sizes of the last list divided back by 3 (skipping
// identifiers whose entry or size is gone), then each of names (symbols)
// whose entry has a size tripled, as often as it is named, and listed.
// store_unhighlight is only the first half, for a refused highlight.
int store_highlight(t_store *s, int n, const t_atom *names);
int store_unhighlight(t_store *s);

// --- reading -------------------------------------------------------------

// The entry of sym, or -1.
long store_find(const t_store *s, t_symbol *sym);

inline int store_positioned(const t_store_entry *e) { return (e->e_next & 0x80000000u) != 0; }
inline int store_is_number(const t_store_entry *e) { return (e->e_next & 0x40000000u) != 0; }

inline const t_store_style *store_style(const t_store *s, uint32_t i)
{
    uint32_t k = s->st_wide ? ((const uint32_t *)s->st_estyle)[i]
                            : ((const uint16_t *)s->st_estyle)[i];
    return &s->st_style[k];
}

// Bytes the store holds besides the record itself.
size_t store_bytes(const t_store *s);

// --- the ovals on the canvas ---------------------------------------------

// Whether entry i has an oval on the canvas (shown or hidden), as the view
// last drew or changed it; store_forget_ovals for a canvas that has none.
inline int store_has_oval(const t_store *s, uint32_t i)
{
    return (s->st_entry[i].e_next & 0x20000000u) != 0;
}
void store_set_oval(t_store *s, uint32_t i, int has);
void store_forget_ovals(t_store *s);
// The nearest entry before i that has an oval, or -1.
long store_oval_before(const t_store *s, uint32_t i);

// --- nearest -------------------------------------------------------------

// Fills out with the at most k drawn entries nearest q's place, closest
// first, equal distances in the order of first appearance; returns how
// many. None when q's place is not finite.
uint32_t store_nearest(t_store *s, const t_store_query *q, uint32_t k, t_store_hit *out);
