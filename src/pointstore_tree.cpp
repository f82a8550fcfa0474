// The point set's k-d tree (pointstore_tree.h), over which nearest, within
// and inside search the drawn points.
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
//
// The tree is a cache of the entries' places: where memory for a ghost or a
// rebuild is missing it goes, and the next query builds it again, or, if
// that fails too, looks at every entry in turn.
#include "pointstore_tree.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "view_geometry.h"

static const uint32_t nil = store_nil;
static const uint32_t ghost_bit = 0x80000000u;
static const int max_depth = 128;  // above the balanced height for 2^32 nodes

static int resize(t_store *s, void **ptr, size_t oldn, size_t newn)
{
    void *q = *ptr ? s->st_alloc.a_resize(*ptr, oldn, newn) : s->st_alloc.a_get(newn);
    if (!q) return 0;
    *ptr = q;
    return 1;
}

void tree_drop(t_store *s)
{
    if (s->st_ghost) s->st_alloc.a_free(s->st_ghost, s->st_ghostcap * sizeof(t_store_ghost));
    s->st_ghost = 0;
    s->st_nghost = s->st_ghostcap = 0;
    s->st_root = nil;
    s->st_intree = 0;
    s->st_stale = 1;
}

static inline uint32_t *kids(t_store *s, uint32_t ref)
{
    return ref & ghost_bit ? s->st_ghost[ref & ~ghost_bit].g_kid : s->st_entry[ref].e_kid;
}

static inline t_float coord(const t_store *s, uint32_t ref, int dim)
{
    if (ref & ghost_bit) {
        const t_store_ghost *g = &s->st_ghost[ref & ~ghost_bit];
        return dim ? g->g_y : g->g_x;
    }
    return dim ? s->st_entry[ref].e_y : s->st_entry[ref].e_x;
}

static inline uint32_t tie(const t_store *s, uint32_t ref)
{
    return ref & ghost_bit ? s->st_ghost[ref & ~ghost_bit].g_tie : ref;
}

// Whether entry i goes left of node ref: its key is smaller.
static inline int goes_left(const t_store *s, uint32_t i, uint32_t ref, int dim)
{
    t_float a = coord(s, i, dim), b = coord(s, ref, dim);
    return a < b || (a == b && i < tie(s, ref));
}

// Points of a build, kept together so that the selection reads them in one
// sweep.
struct t_tree_point {
    t_float x, y;
    uint32_t i;
};

static inline int key_less(const t_tree_point *a, const t_tree_point *b, int dim)
{
    t_float ca = dim ? a->y : a->x, cb = dim ? b->y : b->x;
    return ca < cb || (ca == cb && a->i < b->i);
}

static inline void swap_points(t_tree_point *a, t_tree_point *b)
{
    t_tree_point t = *a;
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
static void select_rank(t_tree_point *v, uint32_t lo, uint32_t hi, uint32_t k, int dim,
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
        const t_tree_point pivot = v[lo];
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
static uint32_t build(t_store *s, t_tree_point *v, uint32_t lo, uint32_t hi, int depth,
                      uint32_t *seed)
{
    if (lo >= hi) return nil;
    uint32_t mid = lo + (hi - lo) / 2;
    select_rank(v, lo, hi, mid, depth & 1, seed);
    uint32_t r = v[mid].i;
    uint32_t left = build(s, v, lo, mid, depth + 1, seed);
    uint32_t right = build(s, v, mid + 1, hi, depth + 1, seed);
    s->st_entry[r].e_kid[0] = left;
    s->st_entry[r].e_kid[1] = right;
    return r;
}

static void gather(t_store *s, uint32_t ref, t_tree_point *v, uint32_t *n)
{
    while (ref != nil) {
        uint32_t *k = kids(s, ref);
        if (!(ref & ghost_bit)) {
            v[*n].x = s->st_entry[ref].e_x;
            v[*n].y = s->st_entry[ref].e_y;
            v[*n].i = ref;
            (*n)++;
        }
        gather(s, k[0], v, n);
        ref = k[1];
    }
}

static uint32_t count_nodes(t_store *s, uint32_t ref)
{
    uint32_t n = 0;
    while (ref != nil) {
        uint32_t *k = kids(s, ref);
        n += 1 + count_nodes(s, k[0]);
        ref = k[1];
    }
    return n;
}

static t_tree_point *points(t_store *s, uint32_t n)
{
    return (t_tree_point *)s->st_alloc.a_get((n ? n : 1) * sizeof(t_tree_point));
}

// The whole tree anew from the entries, without ghosts; 0 (and no tree)
// without memory.
static int build_all(t_store *s)
{
    if (s->st_ghost) s->st_alloc.a_free(s->st_ghost, s->st_ghostcap * sizeof(t_store_ghost));
    s->st_ghost = 0;
    s->st_nghost = s->st_ghostcap = 0;
    s->st_root = nil;
    s->st_intree = 0;
    uint32_t n = 0;
    s->st_stale = 0;
    for (uint32_t i = 0; i < s->st_n; i++) n += store_in_tree(&s->st_entry[i]);
    if (!n) return 1;
    t_tree_point *v = points(s, n);
    if (!v) {
        tree_drop(s);
        return 0;
    }
    n = 0;
    for (uint32_t i = 0; i < s->st_n; i++) {
        t_store_entry *e = &s->st_entry[i];
        if (!store_in_tree(e)) continue;
        v[n].x = e->e_x;
        v[n].y = e->e_y;
        v[n].i = i;
        n++;
    }
    uint32_t seed = 12345;
    s->st_root = build(s, v, 0, n, 0, &seed);
    s->st_intree = n;
    s->st_alloc.a_free(v, n * sizeof(t_tree_point));
    return 1;
}

// The deepest a 0.7-weight-balanced tree of n nodes can be.
static int balanced_height(uint32_t n)
{
    int h = 0;
    for (double t = 1 / 0.7; t <= n; t /= 0.7) h++;
    return h;
}

// Entry i was just hung below path[depth - 1]; rebuilds the subtree of the
// deepest ancestor one of whose children holds more than 0.7 of it. Without
// memory the tree stays as it is, deeper than it should be until the next
// rebuild, and right.
static void rebalance(t_store *s, const uint32_t *path, int depth, uint32_t i)
{
    uint32_t child = i, csize = 1;
    for (int j = depth - 1; j >= 0; j--) {
        uint32_t node = path[j], *k = kids(s, node);
        uint32_t size = 1 + csize + count_nodes(s, k[0] == child ? k[1] : k[0]);
        if ((uint64_t)csize * 10 > (uint64_t)size * 7) {
            t_tree_point *v = points(s, size);
            if (!v) return;
            uint32_t n = 0, seed = size;
            gather(s, node, v, &n);
            uint32_t r = build(s, v, 0, n, j, &seed);
            s->st_alloc.a_free(v, size * sizeof(t_tree_point));
            if (j == 0)
                s->st_root = r;
            else {
                uint32_t *pk = kids(s, path[j - 1]);
                pk[pk[0] == node ? 0 : 1] = r;
            }
            return;
        }
        child = node;
        csize = size;
    }
}

void tree_insert(t_store *s, uint32_t i)
{
    t_store_entry *e = &s->st_entry[i];
    e->e_kid[0] = e->e_kid[1] = nil;
    s->st_intree++;
    if (s->st_root == nil) {
        s->st_root = i;
        return;
    }
    uint32_t path[max_depth];
    int depth = 0;
    uint32_t ref = s->st_root;
    for (;;) {
        if (depth == max_depth) {  // cannot happen while the height is kept
            build_all(s);
            return;
        }
        path[depth] = ref;
        uint32_t *k = kids(s, ref);
        int side = goes_left(s, i, ref, depth & 1) ? 0 : 1;
        depth++;
        if (k[side] == nil) {
            k[side] = i;
            break;
        }
        ref = k[side];
    }
    if (depth > balanced_height(s->st_intree + s->st_nghost)) rebalance(s, path, depth, i);
}

void tree_remove(t_store *s, uint32_t i)
{
    uint32_t ref = s->st_root, *link_to = &s->st_root;
    int depth = 0;
    while (ref != i) {
        if (ref == nil || depth == max_depth) {  // the tree lost it: start again
            tree_drop(s);
            return;
        }
        uint32_t *k = kids(s, ref);
        link_to = &k[goes_left(s, i, ref, depth & 1) ? 0 : 1];
        ref = *link_to;
        depth++;
    }
    t_store_entry *e = &s->st_entry[i];
    s->st_intree--;
    if (e->e_kid[0] == nil && e->e_kid[1] == nil) {
        *link_to = nil;
        return;
    }
    if (s->st_nghost == s->st_ghostcap) {
        uint32_t cap = s->st_ghostcap + s->st_ghostcap / 2 + 16;
        size_t off = (char *)link_to - (char *)s->st_ghost;  // link_to may lie in a ghost
        int in_ghost = s->st_ghost && link_to != &s->st_root &&
                       (char *)link_to >= (char *)s->st_ghost &&
                       off < s->st_ghostcap * sizeof(t_store_ghost);
        if (!resize(s, (void **)&s->st_ghost, s->st_ghostcap * sizeof(t_store_ghost),
                    cap * sizeof(t_store_ghost))) {
            tree_drop(s);
            return;
        }
        s->st_ghostcap = cap;
        if (in_ghost) link_to = (uint32_t *)((char *)s->st_ghost + off);
    }
    t_store_ghost *g = &s->st_ghost[s->st_nghost];
    g->g_x = e->e_x;
    g->g_y = e->e_y;
    g->g_tie = i;
    g->g_kid[0] = e->e_kid[0];
    g->g_kid[1] = e->e_kid[1];
    *link_to = ghost_bit | s->st_nghost++;
    e->e_kid[0] = e->e_kid[1] = nil;
}

void tree_tidy(t_store *s)
{
    if (s->st_nghost > s->st_intree / 16 + 16) build_all(s);
}

// --- queries -------------------------------------------------------------
//
// A query rules out the cells of the tree whose bounds show that none of
// their points can be in its answer, and tests the points of the others
// with the plot's own arithmetic. nearest visits the nearer side of each
// node first, so that the best points so far rule out the most; within
// and inside, whose answers do not depend on the order, walk the cells as
// they come (walk_within), which lets the fetching of the nodes overlap,
// and are sorted at the end.

// A search for the nearest entries, the k nearest or all of them within a
// distance: a heap of the best so far, the worst at the top, that grows in
// the store's memory where the answer's size is not known beforehand.
struct t_search {
    t_store *s_store;
    const t_store_query *s_q;
    t_store_hit *s_heap;   // in the order found until it holds s_k, then a heap
    uint32_t s_k, s_n, s_cap;
    int s_bounded;         // only distances up to s_bound count
    double s_bound;
    int s_boxed;           // and only places in the box, where those lie
    t_float s_box_lo[2], s_box_hi[2];
    t_store_hits *s_grow;  // the heap's memory, where it may grow; or null
    int s_failed;          // it could not grow: the answer is lost
};

// What is known of every point of a cell: its x or y lies in its range.
enum { in_x = 1, in_y = 2 };

static inline int worse(const t_store_hit *a, const t_store_hit *b)
{
    return a->h_dist > b->h_dist || (a->h_dist == b->h_dist && a->h_entry > b->h_entry);
}

static void sift_down(t_store_hit *h, uint32_t n, uint32_t at)
{
    for (;;) {
        uint32_t c = 2 * at + 1;
        if (c >= n) return;
        if (c + 1 < n && worse(&h[c + 1], &h[c])) c++;
        if (!worse(&h[c], &h[at])) return;
        t_store_hit t = h[c];
        h[c] = h[at];
        h[at] = t;
        at = c;
    }
}

static void heapify(t_store_hit *h, uint32_t n)
{
    for (uint32_t at = n / 2; at-- > 0;) sift_down(h, n, at);
}

// Sorts n hits best first: a quicksort on the middle of three, which
// recurses into the smaller side, down to runs of a few sorted by
// insertion.
static void sort_hits(t_store_hit *h, uint32_t n)
{
    while (n > 16) {
        t_store_hit *a = &h[0], *b = &h[n / 2], *c = &h[n - 1], *m;
        if (worse(a, b))
            m = worse(b, c) ? b : worse(a, c) ? c : a;
        else
            m = worse(a, c) ? a : worse(b, c) ? c : b;
        t_store_hit pivot = *m;
        uint32_t i = 0, j = n - 1;
        for (;;) {
            while (worse(&pivot, &h[i])) i++;
            while (worse(&h[j], &pivot)) j--;
            if (i >= j) break;
            t_store_hit t = h[i];
            h[i] = h[j];
            h[j] = t;
            i++;
            j--;
        }
        // h[0..j] are no worse than the pivot, h[j + 1..n) no better
        uint32_t left = j + 1;
        if (left >= n) break;  // not with a middle of three: insertion sorts it
        if (left < n - left) {
            sort_hits(h, left);
            h += left;
            n -= left;
        } else {
            sort_hits(h + left, n - left);
            n = left;
        }
    }
    for (uint32_t i = 1; i < n; i++)
        for (uint32_t j = i; j > 0 && worse(&h[j - 1], &h[j]); j--) {
            t_store_hit t = h[j];
            h[j] = h[j - 1];
            h[j - 1] = t;
        }
}

static int grow(t_store *s, t_store_hits *h, uint32_t most)
{
    uint64_t cap = h->h_cap ? 2 * (uint64_t)h->h_cap : 64;
    if (cap > most) cap = most;
    if (cap <= h->h_cap || cap > 0xffffffffu / sizeof(t_store_hit)) return 0;
    void *p = h->h_hit;
    size_t oldn = h->h_cap * sizeof(t_store_hit), newn = (size_t)cap * sizeof(t_store_hit);
    p = p ? s->st_alloc.a_resize(p, oldn, newn) : s->st_alloc.a_get(newn);
    if (!p) return 0;
    h->h_hit = (t_store_hit *)p;
    h->h_cap = (uint32_t)cap;
    return 1;
}

// The hits are kept as they come until there are k of them, which then
// become a heap of the best k.
static void offer(t_search *f, uint32_t i, double d)
{
    if (f->s_bounded && !(d <= f->s_bound)) return;
    t_store_hit hit = {d, i};
    t_store_hit *h = f->s_heap;
    if (f->s_n < f->s_k) {
        if (f->s_n == f->s_cap) {
            if (f->s_failed || !f->s_grow || !grow(f->s_store, f->s_grow, f->s_k)) {
                f->s_failed = 1;
                return;
            }
            h = f->s_heap = f->s_grow->h_hit;
            f->s_cap = f->s_grow->h_cap;
        }
        h[f->s_n++] = hit;
        if (f->s_n == f->s_k) heapify(h, f->s_n);
    } else if (worse(&h[0], &hit)) {
        h[0] = hit;
        sift_down(h, f->s_n, 0);
    }
}

// Entry i with its place (x, y), if the plot draws it (known: what is
// known of the cell it lies in).
static inline void consider(t_search *f, uint32_t i, t_float x, t_float y, int known)
{
    const t_store_query *q = f->s_q;
    if (f->s_boxed && !(x >= f->s_box_lo[0] && x <= f->s_box_hi[0] && y >= f->s_box_lo[1] &&
                        y <= f->s_box_hi[1]))
        return;
    if ((known & (in_x | in_y)) != (in_x | in_y) &&
        !plot_inside(plot_scaled(x, q->q_xmin, q->q_xspan), plot_scaled(y, q->q_ymin, q->q_yspan)))
        return;
    double dx = plot_offset(x, q->q_x, q->q_xspan, q->q_width);
    double dy = plot_offset(y, q->q_y, q->q_yspan, q->q_height);
    offer(f, i, dx * dx + dy * dy);
}

// The least of |(v - c) / span * size| over v in [lo, hi], or 0 when that
// cannot be told (NaN at a bound). v -> (v - c) / span * size is monotonic,
// rounding included, so the bounds give its extremes.
static inline double nearest_offset(double lo, double hi, double c, double span, double size)
{
    double a = plot_offset(lo, c, span, size), b = plot_offset(hi, c, span, size);
    if (a > 0 && b > 0) return a < b ? a : b;
    if (a < 0 && b < 0) return a < b ? -b : -a;
    return 0;
}

// Whether (v - min) / span can lie in 0..1 for some v in [lo, hi], and
// whether it does for every one.
static inline int may_scale_in(double lo, double hi, double min, double span)
{
    double a = (lo - min) / span, b = (hi - min) / span;
    return !((a > 1 && b > 1) || (a < 0 && b < 0));
}

static inline int scales_in(double lo, double hi, double min, double span)
{
    double a = (lo - min) / span, b = (hi - min) / span;
    return a >= 0 && a <= 1 && b >= 0 && b <= 1;
}

// A cell of the tree: the node at its top and its depth, the bounds of
// every place below it, and what is known of those places.
static const t_float endless = (t_float)HUGE_VAL;

struct t_cell {
    uint32_t c_ref;
    int c_depth, c_known;
    t_float c_lo[2], c_hi[2];  // t_float values or endless, as the splits are
};

// Whether a point of cell c may lie in the ranges; what is found to hold
// for every one goes into its c_known, and holds for every cell it splits
// into.
static inline int may_be_drawn(const t_store_query *q, t_cell *c)
{
    if (!(c->c_known & in_x)) {
        if (!may_scale_in(c->c_lo[0], c->c_hi[0], q->q_xmin, q->q_xspan)) return 0;
        if (scales_in(c->c_lo[0], c->c_hi[0], q->q_xmin, q->q_xspan)) c->c_known |= in_x;
    }
    if (!(c->c_known & in_y)) {
        if (!may_scale_in(c->c_lo[1], c->c_hi[1], q->q_ymin, q->q_yspan)) return 0;
        if (scales_in(c->c_lo[1], c->c_hi[1], q->q_ymin, q->q_yspan)) c->c_known |= in_y;
    }
    return 1;
}

// The least distance a point of cell c can have from q's place, rounded as
// its own would be.
static inline double least_distance(const t_store_query *q, const t_cell *c)
{
    double mx = nearest_offset(c->c_lo[0], c->c_hi[0], q->q_x, q->q_xspan, q->q_width);
    double my = nearest_offset(c->c_lo[1], c->c_hi[1], q->q_y, q->q_yspan, q->q_height);
    return mx * mx + my * my;
}

// Whether a point of cell c may belong to f's answer; a tie may still go to
// an earlier entry, so only a larger bound rules the cell out.
static int may_answer(t_search *f, t_cell *c)
{
    if (!may_be_drawn(f->s_q, c)) return 0;
    if (f->s_boxed && (c->c_hi[0] < f->s_box_lo[0] || c->c_lo[0] > f->s_box_hi[0] ||
                       c->c_hi[1] < f->s_box_lo[1] || c->c_lo[1] > f->s_box_hi[1]))
        return 0;
    int full = f->s_n == f->s_k;
    if (!full && (!f->s_bounded || f->s_boxed)) return 1;
    double least = least_distance(f->s_q, c);
    if (f->s_bounded && least > f->s_bound) return 0;
    return !full || least <= f->s_heap[0].h_dist;
}

// The cells below and above the key of c's node, on the axis of its depth.
static inline void split_cell(t_store *s, const t_cell *c, int side, t_cell *out)
{
    int dim = c->c_depth & 1;
    t_float split = coord(s, c->c_ref, dim);
    *out = *c;
    out->c_ref = kids(s, c->c_ref)[side];
    out->c_depth = c->c_depth + 1;
    if (side)
        out->c_lo[dim] = split;
    else
        out->c_hi[dim] = split;
}

// Visits the subtree of cell c, nearer side first: the best so far rule
// out the most that way.
static void search(t_search *f, t_cell c)
{
    t_store *s = f->s_store;
    const t_store_query *q = f->s_q;
    while (c.c_ref != nil && may_answer(f, &c)) {
        if (!(c.c_ref & ghost_bit)) {
            const t_store_entry *e = &s->st_entry[c.c_ref];
            consider(f, c.c_ref, e->e_x, e->e_y, c.c_known);
        }
        int dim = c.c_depth & 1;
        int near = (dim ? q->q_y : q->q_x) < coord(s, c.c_ref, dim) ? 0 : 1;
        t_cell nearer, farther;
        split_cell(s, &c, near, &nearer);
        split_cell(s, &c, !near, &farther);
        search(f, nearer);
        c = farther;
    }
}

// A walk over the cells of the tree in the order they are found, for the
// queries whose answer does not depend on it: the nodes are entries that
// lie anywhere in the store, and a few cells wait in a ring, each of whose
// nodes is fetched from memory as it goes in, so that their fetching
// overlaps; a walk whose ring is full hands the next cell to a walk of its
// own.
enum { ring_size = 32 };
struct t_ring {
    t_cell r_cell[ring_size];
    uint32_t r_head, r_n;
};

// (GCC drops a prefetch that an if chooses as dead code: the address is
// chosen instead.)
static inline void fetch(const t_store *s, uint32_t ref)
{
    const void *at = ref & ghost_bit ? (const void *)&s->st_ghost[ref & ~ghost_bit]
                                     : (const void *)&s->st_entry[ref];
    __builtin_prefetch(at);
}

// Walks the subtree of cell c, which may hold points within f's distance,
// as its cells come: each cell stays in the ring until the cells it splits
// into are in too, straight where they wait (a cell written and read back
// at once would stall on its copy); a walk whose ring is full hands the
// next cell to a walk of its own.
static void walk_within(t_search *f, const t_cell *top)
{
    t_store *s = f->s_store;
    t_ring r;
    r.r_head = 0;
    r.r_n = 1;
    fetch(s, top->c_ref);
    r.r_cell[0] = *top;
    while (r.r_n) {
        t_cell *c = &r.r_cell[r.r_head];
        // a heap that filled since the cell went in may rule it out now
        if (f->s_n < f->s_k || may_answer(f, c)) {
            if (!(c->c_ref & ghost_bit)) {
                const t_store_entry *e = &s->st_entry[c->c_ref];
                consider(f, c->c_ref, e->e_x, e->e_y, c->c_known);
            }
            for (int side = 0; side < 2; side++) {
                if (kids(s, c->c_ref)[side] == nil) continue;
                t_cell spare, *part = r.r_n < ring_size
                                          ? &r.r_cell[(r.r_head + r.r_n) % ring_size]
                                          : &spare;
                split_cell(s, c, side, part);
                if (!may_answer(f, part)) continue;
                if (part == &spare) {
                    walk_within(f, part);
                    continue;
                }
                fetch(s, part->c_ref);
                r.r_n++;
            }
        }
        r.r_head = (r.r_head + 1) % ring_size;
        r.r_n--;
    }
}

// Sorts n hits best first, with room for as many hits and n + 1 counts, as
// squared distances from a place are spread: about evenly for points
// spread evenly around it. Counted into n buckets of even width from the
// least distance to the largest, the hits come almost in their order,
// which one insertion sort finishes; buckets that hold many are sorted on
// their own first, so that no spread costs more than a quicksort's work.
// Returns 0, sorting nothing, where a distance is not finite.
static int spread_sort(t_store_hit *h, uint32_t n, t_store_hit *room, uint32_t *count)
{
    double lo = h[0].h_dist, hi = lo;
    for (uint32_t i = 0; i < n; i++) {
        if (h[i].h_dist - h[i].h_dist != 0) return 0;
        if (h[i].h_dist < lo) lo = h[i].h_dist;
        if (h[i].h_dist > hi) hi = h[i].h_dist;
    }
    double scale = hi > lo ? (n - 1) / (hi - lo) : 0;
    if (!(scale < HUGE_VAL)) scale = 0;  // a spread too narrow or too wide: one bucket
    memset(count, 0, (n + 1) * sizeof *count);
    for (uint32_t i = 0; i < n; i++) count[1 + (uint32_t)((h[i].h_dist - lo) * scale)]++;
    for (uint32_t b = 1; b <= n; b++) count[b] += count[b - 1];
    for (uint32_t i = 0; i < n; i++) room[count[(uint32_t)((h[i].h_dist - lo) * scale)]++] = h[i];
    memcpy(h, room, n * sizeof *h);
    // count[b] is now where bucket b ends
    for (uint32_t b = 0, from = 0; b < n; b++) {
        if (count[b] - from > 16) sort_hits(h + from, count[b] - from);
        from = count[b];
    }
    for (uint32_t i = 1; i < n; i++) {
        if (!worse(&h[i - 1], &h[i])) continue;
        t_store_hit t = h[i];
        uint32_t j = i;
        do {
            h[j] = h[j - 1];
            j--;
        } while (j > 0 && worse(&h[j - 1], &t));
        h[j] = t;
    }
    return 1;
}

// Sorts the n hits of f best first: few by insertion, more by their
// spread, in memory of the store's where they are many (a quicksort where
// it has none).
static void order_hits(t_search *f)
{
    uint32_t n = f->s_n;
    if (n <= 16) {
        sort_hits(f->s_heap, n);
        return;
    }
    enum { few = 128 };
    t_store_hit room_few[few];
    uint32_t count_few[few + 1];
    t_store_hit *room = room_few;
    uint32_t *count = count_few;
    const t_store_alloc *a = &f->s_store->st_alloc;
    if (n > few) {
        room = (t_store_hit *)a->a_get(n * sizeof *room);
        count = (uint32_t *)a->a_get((n + 1) * sizeof *count);
    }
    if (!room || !count || !spread_sort(f->s_heap, n, room, count)) sort_hits(f->s_heap, n);
    if (n > few) {
        if (room) a->a_free(room, n * sizeof *room);
        if (count) a->a_free(count, (n + 1) * sizeof *count);
    }
}

// Whether nothing is drawn in q's view: with a NaN span, or an endless or
// NaN start, every scaled value is NaN.
static int draws_nothing(const t_store_query *q)
{
    return q->q_xspan != q->q_xspan || q->q_yspan != q->q_yspan || q->q_xmin - q->q_xmin != 0 ||
           q->q_ymin - q->q_ymin != 0;
}

// Runs f over the tree, nearest first for nearest and as found for within,
// or over every entry in turn where there is no memory for the tree, and
// leaves its hits best first.
static void run_search(t_search *f)
{
    t_store *s = f->s_store;
    if (s->st_stale) build_all(s);
    if (!s->st_stale) {
        t_cell top = {s->st_root, 0, 0, {-endless, -endless}, {endless, endless}};
        if (!f->s_bounded)
            search(f, top);
        else if (top.c_ref != nil && may_answer(f, &top))
            walk_within(f, &top);
    } else {
        for (uint32_t i = 0; i < s->st_n; i++) {
            const t_store_entry *e = &s->st_entry[i];
            if (store_positioned(e)) consider(f, i, e->e_x, e->e_y, 0);
        }
    }
    order_hits(f);
}

// t_float values in their order as unsigned integers of their width, so
// that they can be searched by halves.
#if PD_FLOATSIZE == 64
typedef uint64_t t_order;
#define PD_FLOAT_MAX_VALUE DBL_MAX
#else
typedef uint32_t t_order;
#define PD_FLOAT_MAX_VALUE FLT_MAX
#endif
static const t_order order_sign = (t_order)1 << (8 * sizeof(t_order) - 1);

static inline t_order order_of(t_float f)
{
    t_order b;
    memcpy(&b, &f, sizeof b);
    return b & order_sign ? ~b : b | order_sign;
}

static inline t_float value_of(t_order k)
{
    t_order b = k & order_sign ? k & ~order_sign : ~k;
    t_float f;
    memcpy(&f, &b, sizeof f);
    return f;
}

// Whether v's offset from c, as the distance is measured, squared, is at
// most r2.
static inline int near_enough(t_float v, t_float c, double span, double size, double r2)
{
    double o = plot_offset(v, c, span, size);
    return o * o <= r2;
}

// The t_float farthest from c toward end whose offset from c is near
// enough: the offset's size grows with the distance from c, rounding
// included, so every value between c and it is near enough and none
// beyond it. A distance is at most r2 only where both its offsets are, so
// no place outside the box of these reaches lies within it. c is finite,
// span finite and not 0, size above 0.
static t_float reach(t_float c, t_float end, double span, double size, double r2)
{
    if (near_enough(end, c, span, size, r2)) return end;
    t_order near = order_of(c), far = order_of(end);
    // near is near enough and far is not; the reach lies from near on.
    // It lies about sqrt(r2) / size spans away: a few values either side
    // of that, where they hold it, are all that is searched.
    double guess = (double)c + (end > c ? 1 : -1) * sqrt(r2) / size * fabs(span);
    if (guess > -PD_FLOAT_MAX_VALUE && guess < PD_FLOAT_MAX_VALUE) {
        t_order g = order_of((t_float)guess), a = g - 8, b = g + 8;
        if (near > far) {
            a = g + 8;
            b = g - 8;
        }
        if ((near < far ? a > near && b < far : a < near && b > far) &&
            near_enough(value_of(a), c, span, size, r2) &&
            !near_enough(value_of(b), c, span, size, r2)) {
            near = a;
            far = b;
        }
    }
    while (near < far ? far - near > 1 : near - far > 1) {
        t_order mid = near < far ? near + (far - near) / 2 : far + (near - far) / 2;
        if (near_enough(value_of(mid), c, span, size, r2))
            near = mid;
        else
            far = mid;
    }
    return value_of(near);
}

uint32_t store_nearest(t_store *s, const t_store_query *q, uint32_t k, t_store_hit *out)
{
    if (!k || !s->st_n) return 0;
    if (q->q_x - q->q_x != 0 || q->q_y - q->q_y != 0 || draws_nothing(q)) return 0;
    t_search f = {s, q, out, k, 0, k, 0, 0, 0, {0, 0}, {0, 0}, 0, 0};
    run_search(&f);
    return f.s_n;
}

void store_hits_free(t_store *s, t_store_hits *h)
{
    if (h->h_hit) s->st_alloc.a_free(h->h_hit, h->h_cap * sizeof(t_store_hit));
    h->h_hit = 0;
    h->h_n = h->h_cap = 0;
}

int store_within(t_store *s, const t_store_query *q, double r, uint32_t k, t_store_hits *out)
{
    out->h_hit = 0;
    out->h_n = out->h_cap = 0;
    if (!k || !s->st_n || !(r >= 0)) return 1;
    if (q->q_x - q->q_x != 0 || q->q_y - q->q_y != 0 || draws_nothing(q)) return 1;
    if (k > s->st_n) k = s->st_n;
    t_search f = {s, q, 0, k, 0, 0, 1, r * r, 0, {0, 0}, {0, 0}, out, 0};
    // the box of the places near enough on each axis, where it can be
    // told: ruling a cell out by it takes comparisons only
    t_float end = PD_FLOAT_MAX_VALUE;
    if (r * r < HUGE_VAL && store_finite(q->q_xspan) && store_finite(q->q_yspan) &&
        q->q_xspan != 0 && q->q_yspan != 0 && q->q_width > 0 && q->q_height > 0) {
        f.s_boxed = 1;
        f.s_box_lo[0] = reach(q->q_x, -end, q->q_xspan, q->q_width, f.s_bound);
        f.s_box_hi[0] = reach(q->q_x, end, q->q_xspan, q->q_width, f.s_bound);
        f.s_box_lo[1] = reach(q->q_y, -end, q->q_yspan, q->q_height, f.s_bound);
        f.s_box_hi[1] = reach(q->q_y, end, q->q_yspan, q->q_height, f.s_bound);
    }
    run_search(&f);
    if (f.s_failed) {
        store_hits_free(s, out);
        return 0;
    }
    out->h_n = f.s_n;
    return 1;
}

// --- inside --------------------------------------------------------------

// A search for the drawn entries in a rectangle of the ranges' units: the
// rectangle is cut to the values the plot draws on each axis first, so
// that an entry is in the answer exactly where its place lies in the cut
// rectangle, edges included.
struct t_rect_search {
    t_store *r_store;
    t_float r_lo[2], r_hi[2];
    t_store_entries *r_out;
    int r_failed;
};

// Whether v scales into the plot from its lower edge on (up) or up to its
// upper edge (!up), as plot_scaled places it.
static inline int scales_from(t_float v, t_float min, t_float span, int up)
{
    double sv = plot_scaled(v, min, span);
    return (span > 0) == up ? sv >= 0 : sv <= 1;
}

// The last key from -endless on at which scales_from(up) is as it is at
// -endless: it is false there and true at endless for up, the other way
// round for !up, and changes once between, since v -> (v - min) / span is
// monotonic, rounding included.
static t_order edge_key(t_float min, t_float span, int up)
{
    t_order a = order_of(-endless), b = order_of(endless);
    while (b - a > 1) {
        t_order mid = a + (b - a) / 2;
        if (scales_from(value_of(mid), min, span, up) == !up)
            a = mid;
        else
            b = mid;
    }
    return a;
}

// Cuts lo..hi to the values that min and span place in the plot, which lie
// between two values; 0 if none is left.
static int cut_to_drawn(t_float *lo, t_float *hi, t_float min, t_float span)
{
    if (span == 0) return 0;  // every place divides to an endless or NaN one
    if (span - span != 0) {   // every finite place scales to 0
        if (*lo < -PD_FLOAT_MAX_VALUE) *lo = -PD_FLOAT_MAX_VALUE;
        if (*hi > PD_FLOAT_MAX_VALUE) *hi = PD_FLOAT_MAX_VALUE;
        return *lo <= *hi;
    }
    // the usual rectangle lies in the plot, and is not cut
    if (scales_from(*lo, min, span, 1) && scales_from(*hi, min, span, 0)) return 1;
    t_order first = edge_key(min, span, 1) + 1, last = edge_key(min, span, 0);
    if (first > last) return 0;
    if (order_of(*lo) < first) *lo = value_of(first);
    if (order_of(*hi) > last) *hi = value_of(last);
    return *lo <= *hi;
}

// Room in the answer for one more entry, or r_failed set.
static void take_room(t_rect_search *f)
{
    t_store_entries *e = f->r_out;
    uint64_t cap = e->e_cap ? 2 * (uint64_t)e->e_cap : 256;
    if (cap > f->r_store->st_n) cap = f->r_store->st_n;
    const t_store_alloc *a = &f->r_store->st_alloc;
    size_t oldn = e->e_cap * sizeof(uint32_t), newn = (size_t)cap * sizeof(uint32_t);
    void *p = f->r_failed || cap <= e->e_cap ? 0
              : e->e_at                      ? a->a_resize(e->e_at, oldn, newn)
                                             : a->a_get(newn);
    if (!p) {
        f->r_failed = 1;
        return;
    }
    e->e_at = (uint32_t *)p;
    e->e_cap = (uint32_t)cap;
}

static inline int in_rect(const t_rect_search *f, t_float x, t_float y)
{
    return x >= f->r_lo[0] && x <= f->r_hi[0] && y >= f->r_lo[1] && y <= f->r_hi[1];
}

// Takes every entry of the subtree of ref, at the depth whose axis is dim,
// that lies in the rectangle: a side of a node is walked where the
// rectangle reaches the node's key on its axis. The nodes are entries that
// lie anywhere in the store: the walk goes breadth first through a ring,
// each node fetched from memory as it goes in, so that their fetching
// overlaps (the ring holds the widest level of the usual answers); a walk
// whose ring is full hands what does not fit to a walk of its own. Whether
// a node is taken or a side walked is told by comparisons that choose no
// branch, since the rectangle's edges make them unforeseeable. The ring
// holds each node's axis in a bit no reference uses.
static void walk_inside(t_rect_search *f, uint32_t ref, uint32_t dim)
{
    enum { size = 512 };
    static const uint32_t y_bit = 0x40000000u;
    t_store *s = f->r_store;
    const t_store_entry *entry = s->st_entry;
    const t_float lo[2] = {f->r_lo[0], f->r_lo[1]}, hi[2] = {f->r_hi[0], f->r_hi[1]};
    t_store_entries *out = f->r_out;
    uint32_t *taken = out->e_at, ntaken = out->e_n, room = out->e_cap;
    uint32_t ring[size];
    uint32_t head = 0, n = 1;
    fetch(s, ref);
    ring[0] = ref | (dim ? y_bit : 0);
    while (n) {
        uint32_t r = ring[head] & ~y_bit, d = ring[head] >> 30 & 1, next = (d ^ 1) * y_bit;
        head = (head + 1) % size;
        n--;
        t_float split;
        uint32_t below, above;
        if (!(r & ghost_bit)) {
            if (ntaken == room) {
                out->e_n = ntaken;
                take_room(f);
                if (f->r_failed) return;
                taken = out->e_at;
                room = out->e_cap;
            }
            const t_store_entry *e = &entry[r];
            t_float x = e->e_x, y = e->e_y;
            taken[ntaken] = r;
            ntaken += (x >= lo[0]) & (x <= hi[0]) & (y >= lo[1]) & (y <= hi[1]);
            split = d ? y : x;
            below = e->e_kid[0];
            above = e->e_kid[1];
        } else {
            const t_store_ghost *g = &s->st_ghost[r & ~ghost_bit];
            split = d ? g->g_y : g->g_x;
            below = g->g_kid[0];
            above = g->g_kid[1];
        }
        uint32_t walk_below = (below != nil) & (lo[d] <= split);
        uint32_t walk_above = (above != nil) & (hi[d] >= split);
        if (n > size - 2) {
            out->e_n = ntaken;
            if (walk_below) walk_inside(f, below, d ^ 1);
            if (walk_above && !f->r_failed) walk_inside(f, above, d ^ 1);
            if (f->r_failed) return;
            taken = out->e_at;
            ntaken = out->e_n;
            room = out->e_cap;
            continue;
        }
        ring[(head + n) % size] = below | next;
        fetch(s, walk_below ? below : r);
        n += walk_below;
        ring[(head + n) % size] = above | next;
        fetch(s, walk_above ? above : r);
        n += walk_above;
    }
    out->e_n = ntaken;
}

// Sorts n entry indices below top, least first, with room for as many:
// returns where they end up, e or room. In as few passes of at most 11 bits
// as they need, least significant first; in place where there are few.
static uint32_t *sort_entries(uint32_t *e, uint32_t *room, uint32_t n, uint32_t top)
{
    if (n <= 32) {
        for (uint32_t i = 1; i < n; i++) {
            uint32_t v = e[i], j = i;
            for (; j > 0 && e[j - 1] > v; j--) e[j] = e[j - 1];
            e[j] = v;
        }
        return e;
    }
    int bits = 1;
    while (bits < 32 && top >> bits) bits++;
    int passes = (bits + 10) / 11, width = (bits + passes - 1) / passes;
    uint32_t mask = (1u << width) - 1, count[2048];
    uint32_t *from = e, *to = room;
    for (int p = 0; p < passes; p++) {
        int shift = width * p;
        memset(count, 0, (mask + 1) * sizeof *count);
        for (uint32_t i = 0; i < n; i++) count[(from[i] >> shift) & mask]++;
        for (uint32_t b = 0, sum = 0; b <= mask; b++) {
            uint32_t c = count[b];
            count[b] = sum;
            sum += c;
        }
        for (uint32_t i = 0; i < n; i++) to[count[(from[i] >> shift) & mask]++] = from[i];
        uint32_t *t = from;
        from = to;
        to = t;
    }
    return from;
}

void store_entries_free(t_store *s, t_store_entries *e)
{
    if (e->e_at) s->st_alloc.a_free(e->e_at, e->e_cap * sizeof(uint32_t));
    e->e_at = 0;
    e->e_n = e->e_cap = 0;
}

int store_inside(t_store *s, const t_store_query *q, t_float x1, t_float y1, t_float x2,
                 t_float y2, t_store_entries *out)
{
    out->e_at = 0;
    out->e_n = out->e_cap = 0;
    if (!s->st_n || x1 != x1 || y1 != y1 || x2 != x2 || y2 != y2 || draws_nothing(q)) return 1;
    t_rect_search f = {s, {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2},
                       {x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1}, out, 0};
    if (!cut_to_drawn(&f.r_lo[0], &f.r_hi[0], q->q_xmin, q->q_xspan) ||
        !cut_to_drawn(&f.r_lo[1], &f.r_hi[1], q->q_ymin, q->q_yspan))
        return 1;
    if (s->st_stale) build_all(s);
    if (!s->st_stale) {
        if (s->st_root != nil) walk_inside(&f, s->st_root, 0);
    } else {
        for (uint32_t i = 0; i < s->st_n; i++) {
            const t_store_entry *e = &s->st_entry[i];
            if (!store_positioned(e) || !in_rect(&f, e->e_x, e->e_y)) continue;
            if (out->e_n == out->e_cap) take_room(&f);
            if (f.r_failed) break;
            out->e_at[out->e_n++] = i;
        }
    }
    // to the order of first appearance
    if (!f.r_failed && out->e_n <= 32) {
        sort_entries(out->e_at, 0, out->e_n, s->st_n);
        return 1;
    }
    t_store_entries room = {0, 0, 0};
    if (!f.r_failed) {
        room.e_at = (uint32_t *)s->st_alloc.a_get(out->e_n * sizeof(uint32_t));
        if (!room.e_at) f.r_failed = 1;
    }
    if (f.r_failed) {
        store_entries_free(s, out);
        return 0;
    }
    room.e_n = room.e_cap = out->e_n;
    if (sort_entries(out->e_at, room.e_at, out->e_n, s->st_n) == room.e_at) {
        store_entries_free(s, out);
        *out = room;
    } else {
        store_entries_free(s, &room);
    }
    return 1;
}
