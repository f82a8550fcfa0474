// The copy of the point dictionary and its k-d tree (pick_index.h).
//
// The tree's nodes are the entries themselves: an entry with a finite
// position is a node, splitting on x at even depths and on y at odd ones.
// Nodes are ordered by the key (coordinate, entry index), so that every
// entry's place is found again by descending with its own key: smaller keys
// lie to the left, larger ones to the right. A cell is closed on both sides,
// since equal coordinates may lie on either side of a split.
//
// An entry that moves leaves the tree and goes in again by its new key. A
// leaf is simply taken out; an inner node leaves a ghost behind that keeps
// its old key and children, so nothing below it moves. Ghosts are dropped
// when their share grows past a sixteenth of the entries, by a rebuild
// of the whole tree: O(n log n) once every n / 16 moves. An insertion deeper
// than the height a 0.7-weight-balanced tree may have rebuilds the subtree
// of its deepest unbalanced ancestor (a scapegoat), which keeps the height
// within log n / log (1 / 0.7) and every descent O(log n); a subtree of m
// entries is rebuilt only after m / 3 or so insertions below it, at
// O(m log m), so that insertions in an order built to unbalance the tree
// cost O(log^2 n) amortized, and the usual ones O(log n).
#include "pick_index.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const uint32_t nil = 0xffffffffu;
static const uint32_t ghost_bit = 0x80000000u;
static const uint32_t chain_end = 0x3fffffffu;  // also the most entries, less one
static const uint32_t positioned = 0x80000000u;
static const uint32_t number = 0x40000000u;
static const int max_depth = 128;  // above the balanced height for 2^32 nodes

// --- numbers as the GUI holds them ---------------------------------------

#if PD_FLOATSIZE == 64
// The text "%f" writes, read back: the C library's printing and reading,
// exactly as the plug-in's lines and the GUI do.
double pick_gui_number(t_float f)
{
    char buf[400];  // the largest double takes 309 digits and ".000000"
    snprintf(buf, sizeof buf, "%f", f);
    return strtod(buf, 0);
}

static inline t_float stored(t_float f) { return pick_gui_number(f); }
static inline double value(t_float c) { return c; }
#else
double pick_gui_number(t_float f) { return pick_value(f); }

static inline t_float stored(t_float f) { return f; }
static inline double value(t_float c) { return pick_value(c); }
#endif

static inline int is_finite(t_float f) { return f - f == 0; }

// --- memory --------------------------------------------------------------

static inline size_t style_width(const t_pick *p) { return p->p_wide ? 4 : 2; }

static inline void set_style(t_pick *p, uint32_t i, uint32_t st)
{
    if (p->p_wide)
        ((uint32_t *)p->p_estyle)[i] = st;
    else
        ((uint16_t *)p->p_estyle)[i] = (uint16_t)st;
}

static void release(t_pick *p)
{
    if (p->p_entry) p->p_alloc.a_free(p->p_entry, p->p_cap * sizeof(t_pick_entry));
    if (p->p_bucket) p->p_alloc.a_free(p->p_bucket, p->p_nbucket * sizeof(uint32_t));
    if (p->p_ghost) p->p_alloc.a_free(p->p_ghost, p->p_ghostcap * sizeof(t_pick_ghost));
    if (p->p_estyle) p->p_alloc.a_free(p->p_estyle, p->p_estylecap * style_width(p));
    if (p->p_style) p->p_alloc.a_free(p->p_style, p->p_stylecap * sizeof(t_pick_style));
    if (p->p_stylebucket) p->p_alloc.a_free(p->p_stylebucket, p->p_stylecap * sizeof(uint32_t));
    p->p_entry = 0;
    p->p_bucket = 0;
    p->p_ghost = 0;
    p->p_estyle = 0;
    p->p_style = 0;
    p->p_stylebucket = 0;
    p->p_wide = 0;
    p->p_nstyle = p->p_stylecap = p->p_loadstyle = p->p_estylecap = 0;
    p->p_n = p->p_cap = p->p_nbucket = p->p_nghost = p->p_ghostcap = 0;
    p->p_root = nil;
    p->p_intree = 0;
    p->p_stale = 0;
}

// Out of memory: the copy can no longer follow the dictionary, so it holds
// nothing and answers nothing until it is emptied by a reset.
static void fail(t_pick *p)
{
    release(p);
    p->p_failed = 1;
}

static int resize(t_pick *p, void **ptr, size_t oldn, size_t newn)
{
    void *q = *ptr ? p->p_alloc.a_resize(*ptr, oldn, newn) : p->p_alloc.a_get(newn);
    if (!q) return 0;
    *ptr = q;
    return 1;
}

void pick_init(t_pick *p, const t_pick_alloc *alloc)
{
    memset(p, 0, sizeof *p);
    p->p_alloc = *alloc;
    p->p_root = nil;
}

void pick_forget_highlight(t_pick *p)
{
    if (p->p_lit) p->p_alloc.a_free(p->p_lit, p->p_litcap * sizeof(t_symbol *));
    p->p_lit = 0;
    p->p_nlit = p->p_litcap = 0;
    p->p_litlost = 0;
}

void pick_free(t_pick *p)
{
    release(p);
    pick_forget_highlight(p);
}

void pick_reset(t_pick *p)
{
    release(p);
    p->p_failed = p->p_litlost;
}

size_t pick_bytes(const t_pick *p)
{
    return p->p_cap * sizeof(t_pick_entry) + p->p_estylecap * style_width(p) +
           p->p_nbucket * sizeof(uint32_t) + p->p_ghostcap * sizeof(t_pick_ghost) +
           p->p_stylecap * (sizeof(t_pick_style) + sizeof(uint32_t)) +
           p->p_litcap * sizeof(t_symbol *);
}

// --- the map -------------------------------------------------------------

static inline uint32_t bucket_of(const t_pick *p, t_symbol *s)
{
    uint64_t h = (uint64_t)(uintptr_t)s * 0x9e3779b97f4a7c15ull;
    return (uint32_t)(h >> 32) & (p->p_nbucket - 1);
}

static inline uint32_t next_of(const t_pick_entry *e) { return e->e_next & chain_end; }

long pick_find(const t_pick *p, t_symbol *s)
{
    if (!p->p_nbucket) return -1;
    for (uint32_t i = p->p_bucket[bucket_of(p, s)]; i != chain_end; i = next_of(&p->p_entry[i]))
        if (p->p_entry[i].e_sym == s) return i;
    return -1;
}

static void chain_link(t_pick *p, uint32_t i)
{
    uint32_t *head = &p->p_bucket[bucket_of(p, p->p_entry[i].e_sym)];
    p->p_entry[i].e_next = (p->p_entry[i].e_next & ~chain_end) | *head;
    *head = i;
}

// Room for n entries and at least n / 2 chains (two entries a chain on
// average at most).
static int make_room(t_pick *p, uint32_t n, uint32_t cap)
{
    if (n >= chain_end) return 0;
    if (n > p->p_cap) {
        if (cap < n) cap = n;
        if (!resize(p, (void **)&p->p_entry, p->p_cap * sizeof(t_pick_entry),
                    cap * sizeof(t_pick_entry)))
            return 0;
        p->p_cap = cap;
    }
    if (n > p->p_estylecap) {
        uint32_t cap = p->p_cap;
        if (!resize(p, &p->p_estyle, p->p_estylecap * style_width(p), cap * style_width(p)))
            return 0;
        p->p_estylecap = cap;
    }
    if (n > 2 * (size_t)p->p_nbucket) {
        uint32_t nb = p->p_nbucket ? p->p_nbucket : 1;
        while (n > 2 * (size_t)nb) nb *= 2;
        uint32_t *b = (uint32_t *)p->p_alloc.a_get(nb * sizeof(uint32_t));
        if (!b) return 0;
        if (p->p_bucket) p->p_alloc.a_free(p->p_bucket, p->p_nbucket * sizeof(uint32_t));
        p->p_bucket = b;
        p->p_nbucket = nb;
        for (uint32_t k = 0; k < nb; k++) b[k] = chain_end;
        for (uint32_t i = 0; i < p->p_n; i++) chain_link(p, i);
    }
    return 1;
}

// A new entry at the end of the order. Single additions grow the array by a
// sixteenth, which keeps both the copying (amortized) and the unused room
// small.
static long append(t_pick *p, t_symbol *s, uint32_t flags, t_float num)
{
    uint32_t n = p->p_n + 1;
    if (!make_room(p, n, p->p_cap + p->p_cap / 16 + 16)) {
        fail(p);
        return -1;
    }
    t_pick_entry *e = &p->p_entry[p->p_n];
    e->e_sym = s;
    e->e_x = e->e_y = 0;
    e->e_number = num;
    e->e_kid[0] = e->e_kid[1] = nil;
    e->e_next = flags;
    set_style(p, p->p_n, 0);
    chain_link(p, p->p_n);
    return p->p_n++;
}

// --- styles --------------------------------------------------------------

// Every bit of the size reaches the low bits that pick the chain: whole
// sizes differ only in their top bits.
static inline uint32_t style_hash(double size, uint8_t keys, uint8_t cls)
{
    uint64_t b;
    memcpy(&b, &size, sizeof b);
    b ^= (uint64_t)keys << 8 | cls;
    b ^= b >> 33;
    b *= 0xff51afd7ed558ccdull;
    b ^= b >> 33;
    b *= 0xc4ceb9fe1a85ec53ull;
    b ^= b >> 33;
    return (uint32_t)b;
}

static void style_link(t_pick *p, uint32_t k)
{
    t_pick_style *s = &p->p_style[k];
    uint32_t *head =
        &p->p_stylebucket[style_hash(s->s_size, s->s_keys, s->s_class) & (p->p_stylecap - 1)];
    s->s_next = *head;
    *head = k;
}

static void style_relink(t_pick *p)
{
    for (uint32_t b = 0; b < p->p_stylecap; b++) p->p_stylebucket[b] = nil;
    for (uint32_t k = 0; k < p->p_nstyle; k++) style_link(p, k);
}

// Drops the styles that neither an entry nor the load holds, numbering the
// rest anew in their order. s_next marks and then renumbers.
static void style_collect(t_pick *p)
{
    t_pick_style *s = p->p_style;
    for (uint32_t k = 0; k < p->p_nstyle; k++) s[k].s_next = 0;
    s[0].s_next = s[p->p_loadstyle].s_next = 1;
    for (uint32_t i = 0; i < p->p_n; i++) s[pick_style_of(p, i)].s_next = 1;
    uint32_t live = 0;
    for (uint32_t k = 0; k < p->p_nstyle; k++) s[k].s_next = s[k].s_next ? live++ : nil;
    for (uint32_t i = 0; i < p->p_n; i++) set_style(p, i, s[pick_style_of(p, i)].s_next);
    p->p_loadstyle = s[p->p_loadstyle].s_next;
    for (uint32_t k = 0; k < p->p_nstyle; k++)
        if (s[k].s_next != nil) s[s[k].s_next] = s[k];  // to a place at or before k
    p->p_nstyle = live;
    style_relink(p);
}

// Entries' styles in 32 bits from now on.
static int style_widen(t_pick *p)
{
    uint32_t *w = (uint32_t *)p->p_alloc.a_get((p->p_estylecap ? p->p_estylecap : 1) * sizeof(uint32_t));
    if (!w) return 0;
    const uint16_t *n = (const uint16_t *)p->p_estyle;
    for (uint32_t i = 0; i < p->p_estylecap; i++) w[i] = n[i];
    if (p->p_estyle) p->p_alloc.a_free(p->p_estyle, p->p_estylecap * sizeof(uint16_t));
    p->p_estyle = w;
    p->p_wide = 1;
    return 1;
}

static int style_grow(t_pick *p, uint32_t cap)
{
    uint32_t *b = (uint32_t *)p->p_alloc.a_get(cap * sizeof(uint32_t));
    if (!b) return 0;
    if (!resize(p, (void **)&p->p_style, p->p_stylecap * sizeof(t_pick_style),
                cap * sizeof(t_pick_style))) {
        p->p_alloc.a_free(b, cap * sizeof(uint32_t));
        return 0;
    }
    if (p->p_stylebucket) p->p_alloc.a_free(p->p_stylebucket, p->p_stylecap * sizeof(uint32_t));
    p->p_stylebucket = b;
    p->p_stylecap = cap;
    style_relink(p);
    return 1;
}

// The style of (size, keys, cls), added if it is new; nil without memory.
// Styles that no entry holds any more are dropped when the table fills:
// with 16-bit indices at 65536 styles, after which more than half of them
// in use makes the indices 32-bit; with 32-bit ones at twice the entries.
static uint32_t style_of_keys(t_pick *p, double size, uint8_t keys, uint8_t cls)
{
    if (!(keys & PICK_HAS_SIZE)) size = 0;
    if (!(keys & PICK_HAS_CLASS)) cls = 0;
    if (!p->p_stylecap) {
        if (!style_grow(p, 16)) return nil;
        p->p_nstyle = 1;  // style 0, zeroed: neither key
        style_relink(p);
    }
    uint32_t h = style_hash(size, keys, cls);
    for (uint32_t k = p->p_stylebucket[h & (p->p_stylecap - 1)]; k != nil; k = p->p_style[k].s_next) {
        const t_pick_style *s = &p->p_style[k];
        if (s->s_keys == keys && s->s_class == cls && !memcmp(&s->s_size, &size, sizeof size))
            return k;
    }
    if (p->p_wide ? p->p_nstyle >= 2 * (uint64_t)p->p_n + 64 : p->p_nstyle == 65536) {
        style_collect(p);
        if (!p->p_wide && p->p_nstyle > 32768 && !style_widen(p)) return nil;
    }
    if (p->p_nstyle == p->p_stylecap && !style_grow(p, p->p_stylecap * 2)) return nil;
    uint32_t k = p->p_nstyle++;
    t_pick_style *s = &p->p_style[k];
    s->s_size = size;
    s->s_keys = keys;
    s->s_class = cls;
    style_link(p, k);
    return k;
}

// Entry i with its size, its class or both replaced.
static void restyle(t_pick *p, uint32_t i, uint8_t set, double size, int cls)
{
    double osize = 0;
    uint8_t keys = 0, ocls = 0;
    if (p->p_style) {
        const t_pick_style *o = &p->p_style[pick_style_of(p, i)];
        osize = o->s_size;
        keys = o->s_keys;
        ocls = o->s_class;
    }
    if (set & PICK_HAS_SIZE) osize = size;
    if (set & PICK_HAS_CLASS) ocls = (uint8_t)cls;
    uint32_t st = style_of_keys(p, osize, keys | set, ocls);
    if (st == nil)
        fail(p);
    else
        set_style(p, i, st);
}

static inline int in_tree(const t_pick_entry *e)
{
    return (e->e_next & positioned) && is_finite(e->e_x) && is_finite(e->e_y);
}

// --- the tree ------------------------------------------------------------

static inline uint32_t *kids(t_pick *p, uint32_t ref)
{
    return ref & ghost_bit ? p->p_ghost[ref & ~ghost_bit].g_kid : p->p_entry[ref].e_kid;
}

static inline t_float coord(const t_pick *p, uint32_t ref, int dim)
{
    if (ref & ghost_bit) {
        const t_pick_ghost *g = &p->p_ghost[ref & ~ghost_bit];
        return dim ? g->g_y : g->g_x;
    }
    return dim ? p->p_entry[ref].e_y : p->p_entry[ref].e_x;
}

static inline uint32_t tie(const t_pick *p, uint32_t ref)
{
    return ref & ghost_bit ? p->p_ghost[ref & ~ghost_bit].g_tie : ref;
}

// Whether entry i goes left of node ref: its key is smaller.
static inline int goes_left(const t_pick *p, uint32_t i, uint32_t ref, int dim)
{
    t_float a = coord(p, i, dim), b = coord(p, ref, dim);
    return a < b || (a == b && i < tie(p, ref));
}

// Points of a build, kept together so that the selection reads them in one
// sweep.
struct t_pick_point {
    t_float x, y;
    uint32_t i;
};

static inline int key_less(const t_pick_point *a, const t_pick_point *b, int dim)
{
    t_float ca = dim ? a->y : a->x, cb = dim ? b->y : b->x;
    return ca < cb || (ca == cb && a->i < b->i);
}

static inline void swap_points(t_pick_point *a, t_pick_point *b)
{
    t_pick_point t = *a;
    *a = *b;
    *b = t;
}

static inline uint32_t random_in(uint32_t lo, uint32_t hi, uint32_t *seed)
{
    *seed = *seed * 1664525u + 1013904223u;
    return lo + (uint32_t)(((uint64_t)*seed * (hi - lo)) >> 32);
}

// Puts the point of rank k (by key) at v[k], smaller keys before it and
// larger after. Keys are distinct; each pivot is the median of three points
// from a fixed pseudo-random sequence of places, so that no order of the
// input is a bad one.
static void select_rank(t_pick_point *v, uint32_t lo, uint32_t hi, uint32_t k, int dim,
                        uint32_t *seed)
{
    while (hi - lo > 8) {
        uint32_t a = random_in(lo, hi, seed), b = random_in(lo, hi, seed),
                 c = random_in(lo, hi, seed);
        if (key_less(&v[b], &v[a], dim)) {
            uint32_t t = a;
            a = b;
            b = t;
        }
        if (key_less(&v[c], &v[b], dim)) b = key_less(&v[c], &v[a], dim) ? a : c;
        swap_points(&v[lo], &v[b]);
        const t_pick_point pivot = v[lo];
        uint32_t i = lo, j = hi;
        for (;;) {
            do i++;
            while (i < hi && key_less(&v[i], &pivot, dim));
            do j--;
            while (key_less(&pivot, &v[j], dim));
            if (i >= j) break;
            swap_points(&v[i], &v[j]);
        }
        swap_points(&v[lo], &v[j]);
        if (k == j) return;
        if (k < j)
            hi = j;
        else
            lo = j + 1;
    }
    for (uint32_t i = lo + 1; i < hi; i++)
        for (uint32_t j = i; j > lo && key_less(&v[j], &v[j - 1], dim); j--)
            swap_points(&v[j], &v[j - 1]);
}

// A balanced tree of v[lo..hi) whose root lies at depth; returns the root.
static uint32_t build(t_pick *p, t_pick_point *v, uint32_t lo, uint32_t hi, int depth,
                      uint32_t *seed)
{
    if (lo >= hi) return nil;
    uint32_t mid = lo + (hi - lo) / 2;
    select_rank(v, lo, hi, mid, depth & 1, seed);
    uint32_t r = v[mid].i;
    uint32_t left = build(p, v, lo, mid, depth + 1, seed);
    uint32_t right = build(p, v, mid + 1, hi, depth + 1, seed);
    p->p_entry[r].e_kid[0] = left;
    p->p_entry[r].e_kid[1] = right;
    return r;
}

static void gather(t_pick *p, uint32_t ref, t_pick_point *v, uint32_t *n)
{
    while (ref != nil) {
        uint32_t *k = kids(p, ref);
        if (!(ref & ghost_bit)) {
            v[*n].x = p->p_entry[ref].e_x;
            v[*n].y = p->p_entry[ref].e_y;
            v[*n].i = ref;
            (*n)++;
        }
        gather(p, k[0], v, n);
        ref = k[1];
    }
}

static uint32_t count_nodes(t_pick *p, uint32_t ref)
{
    uint32_t n = 0;
    while (ref != nil) {
        uint32_t *k = kids(p, ref);
        n += 1 + count_nodes(p, k[0]);
        ref = k[1];
    }
    return n;
}

static t_pick_point *points(t_pick *p, uint32_t n)
{
    return (t_pick_point *)p->p_alloc.a_get((n ? n : 1) * sizeof(t_pick_point));
}

// The whole tree anew from the entries, without ghosts.
static void build_all(t_pick *p)
{
    if (p->p_ghost) p->p_alloc.a_free(p->p_ghost, p->p_ghostcap * sizeof(t_pick_ghost));
    p->p_ghost = 0;
    p->p_nghost = p->p_ghostcap = 0;
    p->p_root = nil;
    p->p_intree = 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < p->p_n; i++) n += in_tree(&p->p_entry[i]);
    if (!n) return;
    t_pick_point *v = points(p, n);
    if (!v) {
        fail(p);
        return;
    }
    n = 0;
    for (uint32_t i = 0; i < p->p_n; i++) {
        t_pick_entry *e = &p->p_entry[i];
        if (!in_tree(e)) continue;
        v[n].x = e->e_x;
        v[n].y = e->e_y;
        v[n].i = i;
        n++;
    }
    uint32_t seed = 12345;
    p->p_root = build(p, v, 0, n, 0, &seed);
    p->p_intree = n;
    p->p_alloc.a_free(v, n * sizeof(t_pick_point));
}

// The deepest a 0.7-weight-balanced tree of n nodes can be.
static int balanced_height(uint32_t n)
{
    int h = 0;
    for (double t = 1 / 0.7; t <= n; t /= 0.7) h++;
    return h;
}

// Entry i was just hung below path[depth - 1]; rebuilds the subtree of the
// deepest ancestor one of whose children holds more than 0.7 of it.
static void rebalance(t_pick *p, const uint32_t *path, int depth, uint32_t i)
{
    uint32_t child = i, csize = 1;
    for (int j = depth - 1; j >= 0; j--) {
        uint32_t node = path[j], *k = kids(p, node);
        uint32_t size = 1 + csize + count_nodes(p, k[0] == child ? k[1] : k[0]);
        if ((uint64_t)csize * 10 > (uint64_t)size * 7) {
            t_pick_point *v = points(p, size);
            if (!v) {
                fail(p);
                return;
            }
            uint32_t n = 0, seed = size;
            gather(p, node, v, &n);
            uint32_t r = build(p, v, 0, n, j, &seed);
            p->p_alloc.a_free(v, size * sizeof(t_pick_point));
            if (j == 0)
                p->p_root = r;
            else {
                uint32_t *pk = kids(p, path[j - 1]);
                pk[pk[0] == node ? 0 : 1] = r;
            }
            return;
        }
        child = node;
        csize = size;
    }
}

static void tree_insert(t_pick *p, uint32_t i)
{
    t_pick_entry *e = &p->p_entry[i];
    e->e_kid[0] = e->e_kid[1] = nil;
    p->p_intree++;
    if (p->p_root == nil) {
        p->p_root = i;
        return;
    }
    uint32_t path[max_depth];
    int depth = 0;
    uint32_t ref = p->p_root;
    for (;;) {
        if (depth == max_depth) {  // cannot happen while the height is kept
            build_all(p);
            return;
        }
        path[depth] = ref;
        uint32_t *k = kids(p, ref);
        int side = goes_left(p, i, ref, depth & 1) ? 0 : 1;
        depth++;
        if (k[side] == nil) {
            k[side] = i;
            break;
        }
        ref = k[side];
    }
    if (depth > balanced_height(p->p_intree + p->p_nghost)) rebalance(p, path, depth, i);
}

// Takes entry i out of the tree, by the key it holds now.
static void tree_remove(t_pick *p, uint32_t i)
{
    uint32_t ref = p->p_root, *link_to = &p->p_root;
    int depth = 0;
    while (ref != i) {
        if (ref == nil || depth == max_depth) {  // the tree lost it: start again
            build_all(p);
            return;
        }
        uint32_t *k = kids(p, ref);
        link_to = &k[goes_left(p, i, ref, depth & 1) ? 0 : 1];
        ref = *link_to;
        depth++;
    }
    t_pick_entry *e = &p->p_entry[i];
    p->p_intree--;
    if (e->e_kid[0] == nil && e->e_kid[1] == nil) {
        *link_to = nil;
        return;
    }
    if (p->p_nghost == p->p_ghostcap) {
        uint32_t cap = p->p_ghostcap + p->p_ghostcap / 2 + 16;
        size_t off = (char *)link_to - (char *)p->p_ghost;  // link_to may lie in a ghost
        int in_ghost = p->p_ghost && link_to != &p->p_root &&
                       (char *)link_to >= (char *)p->p_ghost &&
                       off < p->p_ghostcap * sizeof(t_pick_ghost);
        if (!resize(p, (void **)&p->p_ghost, p->p_ghostcap * sizeof(t_pick_ghost),
                    cap * sizeof(t_pick_ghost))) {
            fail(p);
            return;
        }
        p->p_ghostcap = cap;
        if (in_ghost) link_to = (uint32_t *)((char *)p->p_ghost + off);
    }
    t_pick_ghost *g = &p->p_ghost[p->p_nghost];
    g->g_x = e->e_x;
    g->g_y = e->e_y;
    g->g_tie = i;
    g->g_kid[0] = e->e_kid[0];
    g->g_kid[1] = e->e_kid[1];
    *link_to = ghost_bit | p->p_nghost++;
    e->e_kid[0] = e->e_kid[1] = nil;
}

// --- updates -------------------------------------------------------------

int pick_load_begin(t_pick *p, uint32_t rows)
{
    if (p->p_failed) return 0;
    if (!make_room(p, rows, rows)) {
        fail(p);
        return 0;
    }
    return 1;
}

void pick_load_row(t_pick *p, t_symbol *s, int is_number, t_float num, t_float x, t_float y)
{
    if (p->p_failed) return;
    long i = pick_find(p, s);
    if (i < 0) i = append(p, s, positioned | (is_number ? number : 0), num);
    if (i < 0) return;
    p->p_entry[i].e_x = stored(x);
    p->p_entry[i].e_y = stored(y);
    set_style(p, (uint32_t)i, p->p_loadstyle);
}

void pick_load_style(t_pick *p, double size, int cls)
{
    if (p->p_failed) return;
    uint32_t st = style_of_keys(p, size, PICK_HAS_SIZE | PICK_HAS_CLASS, (uint8_t)cls);
    if (st == nil)
        fail(p);
    else
        p->p_loadstyle = st;
}

static long find_or_add(t_pick *p, t_symbol *s)
{
    if (p->p_failed) return -1;
    long i = pick_find(p, s);
    return i < 0 ? append(p, s, 0, 0) : i;
}

void pick_set_size(t_pick *p, t_symbol *s, double size)
{
    long i = find_or_add(p, s);
    if (i >= 0) restyle(p, (uint32_t)i, PICK_HAS_SIZE, size, 0);
}

void pick_set_class(t_pick *p, t_symbol *s, int cls)
{
    long i = find_or_add(p, s);
    if (i >= 0) restyle(p, (uint32_t)i, PICK_HAS_CLASS, 0, cls);
}

// Tcl's "* 3" and "/ 3" on a double: the integer 3 as a double, one
// rounding.
void pick_scale_size(t_pick *p, uint32_t i, int by)
{
    if (p->p_failed || !p->p_style) return;
    const t_pick_style *o = &p->p_style[pick_style_of(p, i)];
    if (!(o->s_keys & PICK_HAS_SIZE)) return;
    double size = by < 0 ? o->s_size / 3.0 : o->s_size * 3.0;
    restyle(p, i, PICK_HAS_SIZE, size, 0);
}

void pick_unhighlight(t_pick *p)
{
    for (uint32_t k = 0; k < p->p_nlit; k++) {
        long i = pick_find(p, p->p_lit[k]);
        if (i >= 0) pick_scale_size(p, (uint32_t)i, -1);
    }
    int lost = p->p_litlost;
    pick_forget_highlight(p);
    p->p_litlost = lost;
}

// A list that could not be kept, or a highlight the emptied copy of a failure
// cannot follow, leaves the copy failed until clear forgets the list.
void pick_highlight(t_pick *p, int n, t_symbol *const *s)
{
    for (int k = 0; k < n; k++) {
        if (p->p_failed) {
            p->p_litlost = 1;
            return;
        }
        long i = pick_find(p, s[k]);
        if (i < 0 || !p->p_style ||
            !(p->p_style[pick_style_of(p, (uint32_t)i)].s_keys & PICK_HAS_SIZE))
            continue;
        if (p->p_nlit == p->p_litcap) {
            uint32_t cap = p->p_litcap * 2 + 16;
            if (!resize(p, (void **)&p->p_lit, p->p_litcap * sizeof(t_symbol *),
                        cap * sizeof(t_symbol *))) {
                p->p_litlost = 1;
                fail(p);
                return;
            }
            p->p_litcap = cap;
        }
        p->p_lit[p->p_nlit++] = s[k];
        pick_scale_size(p, (uint32_t)i, 1);
    }
}

void pick_load_end(t_pick *p)
{
    if (!p->p_failed) p->p_stale = 1;
}

void pick_touch(t_pick *p, t_symbol *s)
{
    if (!p->p_failed && pick_find(p, s) < 0) append(p, s, 0, 0);
}

void pick_set_position(t_pick *p, t_symbol *s, t_float fx, t_float fy)
{
    if (p->p_failed) return;
    long found = pick_find(p, s);
    if (found < 0) found = append(p, s, 0, 0);
    if (found < 0) return;
    uint32_t i = (uint32_t)found;
    t_pick_entry *e = &p->p_entry[i];
    t_float x = stored(fx), y = stored(fy);
    if (p->p_stale) {  // the tree will be built from the entries as they are
        e->e_x = x;
        e->e_y = y;
        e->e_next |= positioned;
        return;
    }
    int was = in_tree(e);
    if (was && e->e_x == x && e->e_y == y) return;
    if (was) tree_remove(p, i);
    if (p->p_failed) return;
    e->e_x = x;
    e->e_y = y;
    e->e_next |= positioned;
    if (in_tree(e)) tree_insert(p, i);
    if (!p->p_failed && p->p_nghost > p->p_intree / 16 + 16) build_all(p);
}

// --- queries -------------------------------------------------------------

int pick_is_candidate(const t_pick *p, uint32_t i, const t_pick_query *q)
{
    const t_pick_entry *e = &p->p_entry[i];
    if (!(e->e_next & positioned)) return 0;
    double sx = (value(e->e_x) - q->q_xmin) / q->q_xspan;
    double sy = (value(e->e_y) - q->q_ymin) / q->q_yspan;
    return sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1;
}

static inline double distance(double x, double y, const t_pick_query *q)
{
    double dx = (x - q->q_x) / q->q_xspan * q->q_width;
    double dy = (y - q->q_y) / q->q_yspan * q->q_height;
    return dx * dx + dy * dy;
}

double pick_distance(const t_pick *p, uint32_t i, const t_pick_query *q)
{
    return distance(value(p->p_entry[i].e_x), value(p->p_entry[i].e_y), q);
}

struct t_search {
    const t_pick *s_pick;
    const t_pick_query *s_q;
    t_pick_hit *s_heap;  // the best so far, the worst at the top
    uint32_t s_k, s_n;
};

static inline int worse(const t_pick_hit *a, const t_pick_hit *b)
{
    return a->h_dist > b->h_dist || (a->h_dist == b->h_dist && a->h_entry > b->h_entry);
}

static void sift_down(t_pick_hit *h, uint32_t n, uint32_t at)
{
    for (;;) {
        uint32_t c = 2 * at + 1;
        if (c >= n) return;
        if (c + 1 < n && worse(&h[c + 1], &h[c])) c++;
        if (!worse(&h[c], &h[at])) return;
        t_pick_hit t = h[c];
        h[c] = h[at];
        h[at] = t;
        at = c;
    }
}

static void offer(t_search *s, uint32_t i, double d)
{
    t_pick_hit hit = {d, i};
    t_pick_hit *h = s->s_heap;
    if (s->s_n < s->s_k) {
        uint32_t at = s->s_n++;
        h[at] = hit;
        while (at && worse(&h[at], &h[(at - 1) / 2])) {
            t_pick_hit t = h[at];
            h[at] = h[(at - 1) / 2];
            h[(at - 1) / 2] = t;
            at = (at - 1) / 2;
        }
    } else if (worse(&h[0], &hit)) {
        h[0] = hit;
        sift_down(h, s->s_n, 0);
    }
}

// The least of |(v - c) / span * size| over v in [lo, hi], or 0 when that
// cannot be told (NaN at a bound). v -> (v - c) / span * size is monotonic,
// rounding included, so the bounds give its extremes.
static inline double nearest_offset(double lo, double hi, double c, double span, double size)
{
    double a = (lo - c) / span * size, b = (hi - c) / span * size;
    if (a > 0 && b > 0) return a < b ? a : b;
    if (a < 0 && b < 0) return a < b ? -b : -a;
    return 0;
}

// Whether (v - min) / span can lie in 0..1 for some v in [lo, hi].
static inline int may_scale_in(double lo, double hi, double min, double span)
{
    double a = (lo - min) / span, b = (hi - min) / span;
    return !((a > 1 && b > 1) || (a < 0 && b < 0));
}

// Visits the subtree of ref at depth, whose points lie in the cell
// [lo[0], hi[0]] x [lo[1], hi[1]] of GUI values.
static void search(t_search *s, uint32_t ref, int depth, const double *cell_lo,
                   const double *cell_hi)
{
    const t_pick_query *q = s->s_q;
    t_pick *p = (t_pick *)s->s_pick;
    double lo[2] = {cell_lo[0], cell_lo[1]}, hi[2] = {cell_hi[0], cell_hi[1]};
    while (ref != nil) {
        if (!may_scale_in(lo[0], hi[0], q->q_xmin, q->q_xspan) ||
            !may_scale_in(lo[1], hi[1], q->q_ymin, q->q_yspan))
            return;
        if (s->s_n == s->s_k) {
            double mx = nearest_offset(lo[0], hi[0], q->q_x, q->q_xspan, q->q_width);
            double my = nearest_offset(lo[1], hi[1], q->q_y, q->q_yspan, q->q_height);
            // a tie may still go to an earlier entry: only a larger bound
            // rules the cell out
            if (mx * mx + my * my > s->s_heap[0].h_dist) return;
        }
        int dim = depth & 1;
        double split = value(coord(p, ref, dim));
        if (!(ref & ghost_bit)) {
            const t_pick_entry *e = &p->p_entry[ref];
            double x = dim ? value(e->e_x) : split, y = dim ? split : value(e->e_y);
            double sx = (x - q->q_xmin) / q->q_xspan, sy = (y - q->q_ymin) / q->q_yspan;
            if (sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1) offer(s, ref, distance(x, y, q));
        }
        const uint32_t *k = kids(p, ref);
        int near = (dim ? q->q_y : q->q_x) < split ? 0 : 1;
        // the nearer side by recursion, the farther one in this loop
        double nlo[2] = {lo[0], lo[1]}, nhi[2] = {hi[0], hi[1]};
        if (near) {
            nlo[dim] = split;
            hi[dim] = split;
        } else {
            nhi[dim] = split;
            lo[dim] = split;
        }
        search(s, k[near], depth + 1, nlo, nhi);
        ref = k[!near];
        depth++;
    }
}

uint32_t pick_nearest(t_pick *p, const t_pick_query *q, uint32_t k, t_pick_hit *out)
{
    if (p->p_stale && !p->p_failed) {
        build_all(p);
        p->p_stale = 0;
    }
    if (p->p_failed || !k || p->p_root == nil) return 0;
    if (q->q_x - q->q_x != 0 || q->q_y - q->q_y != 0) return 0;
    // with an empty or NaN span, or an endless or NaN start, every scaled
    // value is infinite or NaN: nothing is drawn
    if (q->q_xspan == 0 || q->q_yspan == 0 || q->q_xspan != q->q_xspan ||
        q->q_yspan != q->q_yspan || q->q_xmin - q->q_xmin != 0 || q->q_ymin - q->q_ymin != 0)
        return 0;
    t_search s = {p, q, out, k, 0};
    double lo[2] = {-HUGE_VAL, -HUGE_VAL}, hi[2] = {HUGE_VAL, HUGE_VAL};
    search(&s, p->p_root, 0, lo, hi);
    // heap to closest first
    for (uint32_t n = s.s_n; n > 1; n--) {
        t_pick_hit t = out[0];
        out[0] = out[n - 1];
        out[n - 1] = t;
        sift_down(out, n - 1, 0);
    }
    return s.s_n;
}
