// The point set's k-d tree (pointstore_tree.h), over which nearest
// searches the drawn points.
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

// --- nearest -------------------------------------------------------------

struct t_search {
    const t_store *s_store;
    const t_store_query *s_q;
    t_store_hit *s_heap;  // the best so far, the worst at the top
    uint32_t s_k, s_n;
};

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

static void offer(t_search *f, uint32_t i, double d)
{
    t_store_hit hit = {d, i};
    t_store_hit *h = f->s_heap;
    if (f->s_n < f->s_k) {
        uint32_t at = f->s_n++;
        h[at] = hit;
        while (at && worse(&h[at], &h[(at - 1) / 2])) {
            t_store_hit t = h[at];
            h[at] = h[(at - 1) / 2];
            h[(at - 1) / 2] = t;
            at = (at - 1) / 2;
        }
    } else if (worse(&h[0], &hit)) {
        h[0] = hit;
        sift_down(h, f->s_n, 0);
    }
}

// Entry i with its place (x, y), if the plot draws it.
static inline void consider(t_search *f, uint32_t i, t_float x, t_float y)
{
    const t_store_query *q = f->s_q;
    double sx = plot_scaled(x, q->q_xmin, q->q_xspan), sy = plot_scaled(y, q->q_ymin, q->q_yspan);
    if (!plot_inside(sx, sy)) return;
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

// Whether (v - min) / span can lie in 0..1 for some v in [lo, hi].
static inline int may_scale_in(double lo, double hi, double min, double span)
{
    double a = (lo - min) / span, b = (hi - min) / span;
    return !((a > 1 && b > 1) || (a < 0 && b < 0));
}

// Visits the subtree of ref at depth, whose points lie in the cell
// [lo[0], hi[0]] x [lo[1], hi[1]].
static void search(t_search *f, uint32_t ref, int depth, const double *cell_lo,
                   const double *cell_hi)
{
    const t_store_query *q = f->s_q;
    t_store *s = (t_store *)f->s_store;
    double lo[2] = {cell_lo[0], cell_lo[1]}, hi[2] = {cell_hi[0], cell_hi[1]};
    while (ref != nil) {
        if (!may_scale_in(lo[0], hi[0], q->q_xmin, q->q_xspan) ||
            !may_scale_in(lo[1], hi[1], q->q_ymin, q->q_yspan))
            return;
        if (f->s_n == f->s_k) {
            double mx = nearest_offset(lo[0], hi[0], q->q_x, q->q_xspan, q->q_width);
            double my = nearest_offset(lo[1], hi[1], q->q_y, q->q_yspan, q->q_height);
            // a tie may still go to an earlier entry: only a larger bound
            // rules the cell out
            if (mx * mx + my * my > f->s_heap[0].h_dist) return;
        }
        int dim = depth & 1;
        t_float split = coord(s, ref, dim);
        if (!(ref & ghost_bit)) {
            const t_store_entry *e = &s->st_entry[ref];
            consider(f, ref, e->e_x, e->e_y);
        }
        const uint32_t *k = kids(s, ref);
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
        search(f, k[near], depth + 1, nlo, nhi);
        ref = k[!near];
        depth++;
    }
}

uint32_t store_nearest(t_store *s, const t_store_query *q, uint32_t k, t_store_hit *out)
{
    if (!k || !s->st_n) return 0;
    if (q->q_x - q->q_x != 0 || q->q_y - q->q_y != 0) return 0;
    // with a NaN span, or an endless or NaN start, every scaled value is
    // NaN: nothing is drawn
    if (q->q_xspan != q->q_xspan || q->q_yspan != q->q_yspan || q->q_xmin - q->q_xmin != 0 ||
        q->q_ymin - q->q_ymin != 0)
        return 0;
    t_search f = {s, q, out, k, 0};
    if (s->st_stale) build_all(s);
    if (!s->st_stale) {
        double lo[2] = {-HUGE_VAL, -HUGE_VAL}, hi[2] = {HUGE_VAL, HUGE_VAL};
        search(&f, s->st_root, 0, lo, hi);
    } else {
        // no memory for the tree: every entry in turn
        for (uint32_t i = 0; i < s->st_n; i++) {
            const t_store_entry *e = &s->st_entry[i];
            if (store_positioned(e)) consider(&f, i, e->e_x, e->e_y);
        }
    }
    // heap to closest first
    for (uint32_t n = f.s_n; n > 1; n--) {
        t_store_hit t = out[0];
        out[0] = out[n - 1];
        out[n - 1] = t;
        sift_down(out, n - 1, 0);
    }
    return f.s_n;
}
