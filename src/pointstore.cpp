// The point set's storage (pointstore.h): entries, their identifier map,
// their styles and the highlight list. The tree is in pointstore_tree.cpp.
#include "pointstore.h"

#include <string.h>

#include "pointstore_tree.h"

static const uint32_t nil = store_nil;
static const uint32_t chain_end = store_chain_end;

// --- memory --------------------------------------------------------------

static inline size_t style_width(const t_store *s) { return s->st_wide ? 4 : 2; }

static inline uint32_t style_index(const t_store *s, uint32_t i)
{
    return s->st_wide ? ((const uint32_t *)s->st_estyle)[i] : ((const uint16_t *)s->st_estyle)[i];
}

static inline void set_style(t_store *s, uint32_t i, uint32_t st)
{
    if (s->st_wide)
        ((uint32_t *)s->st_estyle)[i] = st;
    else
        ((uint16_t *)s->st_estyle)[i] = (uint16_t)st;
}

static int resize(t_store *s, void **ptr, size_t oldn, size_t newn)
{
    void *q = *ptr ? s->st_alloc.a_resize(*ptr, oldn, newn) : s->st_alloc.a_get(newn);
    if (!q) return 0;
    *ptr = q;
    return 1;
}

static void give_back(t_store *s, void *p, size_t n)
{
    if (p) s->st_alloc.a_free(p, n);
}

// Everything but the highlight list.
static void release(t_store *s)
{
    give_back(s, s->st_entry, s->st_cap * sizeof(t_store_entry));
    give_back(s, s->st_bucket, s->st_nbucket * sizeof(uint32_t));
    give_back(s, s->st_estyle, s->st_estylecap * style_width(s));
    give_back(s, s->st_style, s->st_stylecap * sizeof(t_store_style));
    give_back(s, s->st_stylebucket, s->st_stylecap * sizeof(uint32_t));
    give_back(s, s->st_ghost, s->st_ghostcap * sizeof(t_store_ghost));
    t_store_alloc alloc = s->st_alloc;
    t_symbol **lit = s->st_lit;
    uint32_t nlit = s->st_nlit, litcap = s->st_litcap;
    memset(s, 0, sizeof *s);
    s->st_alloc = alloc;
    s->st_lit = lit;
    s->st_nlit = nlit;
    s->st_litcap = litcap;
    s->st_root = nil;
}

static void forget_highlight(t_store *s)
{
    give_back(s, s->st_lit, s->st_litcap * sizeof(t_symbol *));
    s->st_lit = 0;
    s->st_nlit = s->st_litcap = 0;
}

void store_init(t_store *s, const t_store_alloc *alloc)
{
    memset(s, 0, sizeof *s);
    s->st_alloc = *alloc;
    s->st_root = nil;
}

void store_free(t_store *s)
{
    release(s);
    forget_highlight(s);
}

void store_clear(t_store *s) { store_free(s); }

size_t store_bytes(const t_store *s)
{
    return s->st_cap * sizeof(t_store_entry) + s->st_estylecap * style_width(s) +
           s->st_nbucket * sizeof(uint32_t) + s->st_ghostcap * sizeof(t_store_ghost) +
           s->st_stylecap * (sizeof(t_store_style) + sizeof(uint32_t)) +
           s->st_litcap * sizeof(t_symbol *);
}

// --- the map -------------------------------------------------------------

static inline uint32_t bucket_of(const t_store *s, t_symbol *sym)
{
    uint64_t h = (uint64_t)(uintptr_t)sym * 0x9e3779b97f4a7c15ull;
    return (uint32_t)(h >> 32) & (s->st_nbucket - 1);
}

static inline uint32_t next_of(const t_store_entry *e) { return e->e_next & chain_end; }

long store_find(const t_store *s, t_symbol *sym)
{
    if (!s->st_nbucket) return -1;
    for (uint32_t i = s->st_bucket[bucket_of(s, sym)]; i != chain_end;
         i = next_of(&s->st_entry[i]))
        if (s->st_entry[i].e_sym == sym) return i;
    return -1;
}

static void chain_link(t_store *s, uint32_t i)
{
    uint32_t *head = &s->st_bucket[bucket_of(s, s->st_entry[i].e_sym)];
    s->st_entry[i].e_next = (s->st_entry[i].e_next & ~chain_end) | *head;
    *head = i;
}

// Room for n entries, growing to cap, and at least n / 2 chains (two
// entries a chain on average at most).
static int make_room(t_store *s, uint32_t n, uint32_t cap)
{
    if (n >= chain_end) return 0;
    if (n > s->st_cap) {
        if (cap < n || cap >= chain_end) cap = n;
        if (!resize(s, (void **)&s->st_entry, s->st_cap * sizeof(t_store_entry),
                    cap * sizeof(t_store_entry)))
            return 0;
        s->st_cap = cap;
    }
    if (n > s->st_estylecap) {
        if (!resize(s, &s->st_estyle, s->st_estylecap * style_width(s),
                    s->st_cap * style_width(s)))
            return 0;
        s->st_estylecap = s->st_cap;
    }
    if (n > 2 * (size_t)s->st_nbucket) {
        uint32_t nb = s->st_nbucket ? s->st_nbucket : 1;
        while (n > 2 * (size_t)nb) nb *= 2;
        uint32_t *b = (uint32_t *)s->st_alloc.a_get(nb * sizeof(uint32_t));
        if (!b) return 0;
        give_back(s, s->st_bucket, s->st_nbucket * sizeof(uint32_t));
        s->st_bucket = b;
        s->st_nbucket = nb;
        for (uint32_t k = 0; k < nb; k++) b[k] = chain_end;
        for (uint32_t i = 0; i < s->st_n; i++) chain_link(s, i);
    }
    return 1;
}

// A new entry at the end of the order, in room made before.
static uint32_t append(t_store *s, t_symbol *sym, uint32_t flags, t_float number)
{
    t_store_entry *e = &s->st_entry[s->st_n];
    e->e_sym = sym;
    e->e_x = e->e_y = 0;
    e->e_number = number;
    e->e_kid[0] = e->e_kid[1] = nil;
    e->e_next = flags;
    set_style(s, s->st_n, 0);
    chain_link(s, s->st_n);
    return s->st_n++;
}

// --- styles --------------------------------------------------------------

// Every bit of the size reaches the low bits that pick the chain: whole
// sizes differ only in their top bits.
static inline uint32_t style_hash(double size, uint8_t keys, uint8_t cls, uint8_t order)
{
    uint64_t b;
    memcpy(&b, &size, sizeof b);
    b ^= (uint64_t)order << 16 | (uint64_t)keys << 8 | cls;
    b ^= b >> 33;
    b *= 0xff51afd7ed558ccdull;
    b ^= b >> 33;
    b *= 0xc4ceb9fe1a85ec53ull;
    b ^= b >> 33;
    return (uint32_t)b;
}

static void style_link(t_store *s, uint32_t k)
{
    t_store_style *st = &s->st_style[k];
    uint32_t *head = &s->st_stylebucket[style_hash(st->s_size, st->s_keys, st->s_class,
                                                   st->s_order) &
                                        (s->st_stylecap - 1)];
    st->s_next = *head;
    *head = k;
}

static void style_relink(t_store *s)
{
    for (uint32_t b = 0; b < s->st_stylecap; b++) s->st_stylebucket[b] = nil;
    for (uint32_t k = 0; k < s->st_nstyle; k++) style_link(s, k);
}

// Drops the styles that neither an entry nor the load holds, numbering the
// rest anew in their order. s_next marks and then renumbers.
static void style_collect(t_store *s)
{
    t_store_style *st = s->st_style;
    for (uint32_t k = 0; k < s->st_nstyle; k++) st[k].s_next = 0;
    st[0].s_next = st[s->st_loadstyle].s_next = 1;
    for (uint32_t i = 0; i < s->st_n; i++) st[style_index(s, i)].s_next = 1;
    uint32_t live = 0;
    for (uint32_t k = 0; k < s->st_nstyle; k++) st[k].s_next = st[k].s_next ? live++ : nil;
    for (uint32_t i = 0; i < s->st_n; i++) set_style(s, i, st[style_index(s, i)].s_next);
    s->st_loadstyle = st[s->st_loadstyle].s_next;
    for (uint32_t k = 0; k < s->st_nstyle; k++)
        if (st[k].s_next != nil) st[st[k].s_next] = st[k];  // to a place at or before k
    s->st_nstyle = live;
    style_relink(s);
}

// Entries' styles in 32 bits from now on.
static int style_widen(t_store *s)
{
    uint32_t cap = s->st_estylecap ? s->st_estylecap : 1;
    uint32_t *w = (uint32_t *)s->st_alloc.a_get(cap * sizeof(uint32_t));
    if (!w) return 0;
    const uint16_t *narrow = (const uint16_t *)s->st_estyle;
    for (uint32_t i = 0; i < s->st_estylecap; i++) w[i] = narrow[i];
    give_back(s, s->st_estyle, s->st_estylecap * sizeof(uint16_t));
    s->st_estyle = w;
    s->st_estylecap = cap;
    s->st_wide = 1;
    return 1;
}

static int style_grow(t_store *s, uint32_t cap)
{
    uint32_t *b = (uint32_t *)s->st_alloc.a_get(cap * sizeof(uint32_t));
    if (!b) return 0;
    if (!resize(s, (void **)&s->st_style, s->st_stylecap * sizeof(t_store_style),
                cap * sizeof(t_store_style))) {
        s->st_alloc.a_free(b, cap * sizeof(uint32_t));
        return 0;
    }
    give_back(s, s->st_stylebucket, s->st_stylecap * sizeof(uint32_t));
    s->st_stylebucket = b;
    s->st_stylecap = cap;
    style_relink(s);
    return 1;
}

// Room for k new styles: a table that would pass 65536 with 16-bit indices
// drops the styles no entry holds first, and widens the indices if more
// than that are still held; with 32-bit ones unused styles go once they
// are twice the entries.
static int style_room(t_store *s, uint32_t k)
{
    if (!s->st_stylecap) {
        if (!style_grow(s, 16)) return 0;
        s->st_nstyle = 1;  // style 0, zeroed: no key
        style_relink(s);
    }
    uint64_t need = (uint64_t)s->st_nstyle + k;
    if (!s->st_wide && need > 65536) {
        style_collect(s);
        need = (uint64_t)s->st_nstyle + k;
        if (need > 65536 && !style_widen(s)) return 0;
    } else if (s->st_wide && need > 2 * (uint64_t)s->st_n + 64) {
        style_collect(s);
        need = (uint64_t)s->st_nstyle + k;
    }
    if (need > s->st_stylecap) {
        uint64_t cap = s->st_stylecap;
        while (cap < need) cap *= 2;
        if (cap > 0x80000000u || !style_grow(s, (uint32_t)cap)) return 0;
    }
    return 1;
}

// The style of (size, keys, cls, order), added if it is new, in room made
// before.
static uint32_t style_of(t_store *s, double size, uint8_t keys, uint8_t cls, uint8_t order)
{
    if (!(keys & STORE_HAS_SIZE)) size = 0;
    if (!(keys & STORE_HAS_CLASS)) cls = 0;
    uint32_t h = style_hash(size, keys, cls, order);
    for (uint32_t k = s->st_stylebucket[h & (s->st_stylecap - 1)]; k != nil;
         k = s->st_style[k].s_next) {
        const t_store_style *st = &s->st_style[k];
        if (st->s_keys == keys && st->s_class == cls && st->s_order == order &&
            !memcmp(&st->s_size, &size, sizeof size))
            return k;
    }
    uint32_t k = s->st_nstyle++;
    t_store_style *st = &s->st_style[k];
    st->s_size = size;
    st->s_keys = keys;
    st->s_class = cls;
    st->s_order = order;
    style_link(s, k);
    return k;
}

// The order of the keys' groups with group g last if it was not there.
static uint8_t order_with(uint8_t order, int g)
{
    for (int at = 0; at < 6; at += 2) {
        int here = (order >> at) & 3;
        if (here == g) return order;
        if (!here) return (uint8_t)(order | g << at);
    }
    return order;
}

// Entry i with its size, class or both set (and the position's group, for
// setpoint), in the order setpoint writes them: position, size, class.
static void restyle(t_store *s, uint32_t i, int position, uint8_t set, double size, int cls)
{
    const t_store_style *o = &s->st_style[style_index(s, i)];
    double nsize = set & STORE_HAS_SIZE ? size : o->s_size;
    uint8_t ncls = set & STORE_HAS_CLASS ? (uint8_t)cls : o->s_class;
    uint8_t order = o->s_order;
    if (position) order = order_with(order, STORE_POSITION);
    if (set & STORE_HAS_SIZE) order = order_with(order, STORE_SIZE);
    if (set & STORE_HAS_CLASS) order = order_with(order, STORE_CLASS);
    set_style(s, i, style_of(s, nsize, (uint8_t)(o->s_keys | set), ncls, order));
}

// --- changes -------------------------------------------------------------

int store_reserve(t_store *s, uint32_t entries, uint32_t styles)
{
    uint64_t n = (uint64_t)s->st_n + entries;
    if (n >= chain_end) return 0;
    // single additions grow the arrays by a sixteenth, which keeps both the
    // copying (amortized) and the unused room small
    uint64_t cap = (uint64_t)s->st_cap + s->st_cap / 16 + 16;
    if (entries && !make_room(s, (uint32_t)n, cap < chain_end ? (uint32_t)cap : (uint32_t)n))
        return 0;
    return style_room(s, styles);
}

int store_load_begin(const t_store *s, t_store *fresh, uint32_t rows, double size, int cls)
{
    store_init(fresh, &s->st_alloc);
    if (!rows) return 1;
    if (!make_room(fresh, rows, rows) || !style_room(fresh, 1)) {
        store_free(fresh);
        return 0;
    }
    uint8_t order = order_with(order_with(order_with(0, STORE_POSITION), STORE_SIZE), STORE_CLASS);
    fresh->st_loadstyle =
        style_of(fresh, size, STORE_HAS_SIZE | STORE_HAS_CLASS, (uint8_t)cls, order);
    return 1;
}

void store_load_row(t_store *fresh, t_symbol *sym, int is_number, t_float number, t_float x,
                    t_float y)
{
    long i = store_find(fresh, sym);
    if (i < 0)
        i = append(fresh, sym, store_positioned_bit | (is_number ? (uint32_t)store_number_bit : 0u), number);
    fresh->st_entry[i].e_x = x;
    fresh->st_entry[i].e_y = y;
    set_style(fresh, (uint32_t)i, fresh->st_loadstyle);
}

void store_load_end(t_store *s, t_store *fresh)
{
    t_symbol **lit = s->st_lit;
    uint32_t nlit = s->st_nlit, litcap = s->st_litcap;
    release(s);
    *s = *fresh;
    s->st_lit = lit;
    s->st_nlit = nlit;
    s->st_litcap = litcap;
    s->st_stale = 1;  // the first query builds the tree, O(n log n) once
    store_init(fresh, &s->st_alloc);
}

// The entry of sym, added at the end if it has none, in room made before.
static uint32_t entry_of(t_store *s, t_symbol *sym)
{
    long i = store_find(s, sym);
    return i >= 0 ? (uint32_t)i : append(s, sym, 0, 0);
}

// Entry i at a new place, the tree kept in step: an entry that moves leaves
// the tree and goes in again by its new key.
static void move_entry(t_store *s, uint32_t i, t_float x, t_float y)
{
    t_store_entry *e = &s->st_entry[i];
    if (s->st_stale) {  // the tree will be built from the entries as they are
        e->e_x = x;
        e->e_y = y;
        e->e_next |= store_positioned_bit;
        return;
    }
    int was = store_in_tree(e);
    if (was && e->e_x == x && e->e_y == y) {  // the same key (-0 is 0)
        e->e_x = x;
        e->e_y = y;
        return;
    }
    if (was) tree_remove(s, i);
    e->e_x = x;
    e->e_y = y;
    e->e_next |= store_positioned_bit;
    if (!s->st_stale && store_in_tree(e)) tree_insert(s, i);
    if (!s->st_stale) tree_tidy(s);
}

int store_set_point(t_store *s, t_symbol *sym, t_float x, t_float y, double size, int cls)
{
    if (!store_reserve(s, store_find(s, sym) < 0, 1)) return 0;
    uint32_t i = entry_of(s, sym);
    move_entry(s, i, x, y);
    restyle(s, i, 1, STORE_HAS_SIZE | STORE_HAS_CLASS, size, cls);
    return 1;
}

int store_set_size(t_store *s, t_symbol *sym, double size)
{
    if (!store_reserve(s, store_find(s, sym) < 0, 1)) return 0;
    restyle(s, entry_of(s, sym), 0, STORE_HAS_SIZE, size, 0);
    return 1;
}

int store_set_class(t_store *s, t_symbol *sym, int cls)
{
    if (!store_reserve(s, store_find(s, sym) < 0, 1)) return 0;
    restyle(s, entry_of(s, sym), 0, STORE_HAS_CLASS, 0, cls);
    return 1;
}

// Entry i's size times 3, or divided by 3 (by < 0), in doubles: the integer
// 3 as a double, one rounding; nothing if the entry has no size.
static void scale_size(t_store *s, uint32_t i, int by)
{
    const t_store_style *o = &s->st_style[style_index(s, i)];
    if (!(o->s_keys & STORE_HAS_SIZE)) return;
    restyle(s, i, 0, STORE_HAS_SIZE, by < 0 ? o->s_size / 3.0 : o->s_size * 3.0, 0);
}

static void unhighlight(t_store *s)
{
    for (uint32_t k = 0; k < s->st_nlit; k++) {
        long i = store_find(s, s->st_lit[k]);
        if (i >= 0) scale_size(s, (uint32_t)i, -1);
    }
    s->st_nlit = 0;
}

int store_unhighlight(t_store *s)
{
    if (!store_reserve(s, 0, s->st_nlit)) return 0;
    unhighlight(s);
    return 1;
}

int store_highlight(t_store *s, int n, const t_atom *names)
{
    if (n < 0) n = 0;
    if (!store_reserve(s, 0, s->st_nlit + (uint32_t)n)) return 0;
    if ((uint32_t)n > s->st_litcap) {
        if (!resize(s, (void **)&s->st_lit, s->st_litcap * sizeof(t_symbol *),
                    (size_t)n * sizeof(t_symbol *)))
            return 0;
        s->st_litcap = (uint32_t)n;
    }
    unhighlight(s);
    for (int k = 0; k < n; k++) {
        t_symbol *sym = names[k].a_w.w_symbol;
        long i = store_find(s, sym);
        if (i < 0 || !(s->st_style[style_index(s, (uint32_t)i)].s_keys & STORE_HAS_SIZE))
            continue;
        s->st_lit[s->st_nlit++] = sym;
        scale_size(s, (uint32_t)i, 1);
    }
    return 1;
}

// --- the ovals on the canvas ---------------------------------------------

void store_set_oval(t_store *s, uint32_t i, int has)
{
    if (has)
        s->st_entry[i].e_next |= store_oval_bit;
    else
        s->st_entry[i].e_next &= ~(uint32_t)store_oval_bit;
}

void store_forget_ovals(t_store *s)
{
    for (uint32_t i = 0; i < s->st_n; i++) s->st_entry[i].e_next &= ~(uint32_t)store_oval_bit;
}

long store_oval_before(const t_store *s, uint32_t i)
{
    while (i-- > 0)
        if (store_has_oval(s, i)) return i;
    return -1;
}
