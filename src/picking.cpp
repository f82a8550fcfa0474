// Picking: "nearest X Y [K]", "within X Y R [K]" and "inside X1 Y1 X2 Y2"
// answer at once, from the store (pointstore.h), with the drawn points
// they find on the plot as the user sees it: the candidates are exactly
// the points a redraw draws, and distances are measured in the plot's
// pixels (view_geometry.h).
#include "pointset.h"

#include "numbers.h"

static t_symbol *s_picked;

// A query that arrives while one of this plotter's answers is still being
// delivered is refused, so that an answer that finds its way back as a
// query cannot loop.
static int may_answer(t_qplot *x, const char *selector)
{
    if (!qplot_answering(x)) return 1;
    pd_error(x, "[quarn.plotter]: %s: refused while the answer to the last one is being delivered",
             selector);
    return 0;
}

static t_store_query query_at(t_qplot *x, t_float fx, t_float fy)
{
    return {fx,        fy,         x->x_xmin,          x->x_xspan,
            x->x_ymin, x->x_yspan, (double)x->x_width, (double)x->x_height};
}

// K is truncated toward zero and counts as 1 below 1 (also NaN).
static uint32_t count_of(t_float fk)
{
    int k = qplot_trunc(fk);
    return k < 1 ? 1 : (uint32_t)k;
}

// The answer "picked ID...": the entries of a query's hits, in their
// order, numbers for entries a number made and symbols for the others.
// The selector is not a query's, so that a plotter whose answer reaches
// its own receive name, or another plotter's, does not take it for one.
enum { few = 16 };
struct t_answer {
    t_atom a_room[few];
    t_atom *a_atoms;
    uint32_t a_n;
};

// The entries come as hits (hits) or as their indices (at).
static int answer_make(t_qplot *x, const char *selector, t_answer *a, const t_store_hit *hits,
                       const uint32_t *at, uint32_t n)
{
    a->a_n = n;
    a->a_atoms = n > few ? (t_atom *)getbytes(n * sizeof(t_atom)) : a->a_room;
    if (!a->a_atoms) {
        pd_error(x, "[quarn.plotter]: %s: out of memory, no answer", selector);
        return 0;
    }
    const t_store *s = &x->x_store;
    for (uint32_t i = 0; i < n; i++) {
        const t_store_entry *e = &s->st_entry[hits ? hits[i].h_entry : at[i]];
        if (store_is_number(e))
            SETFLOAT(&a->a_atoms[i], e->e_number);
        else
            SETSYMBOL(&a->a_atoms[i], e->e_sym);
    }
    return 1;
}

// Delivers the answer; the plotter may be gone afterwards.
static void answer_send(t_qplot *x, t_answer *a)
{
    qplot_deliver(x, s_picked, (int)a->a_n, a->a_atoms, 1);
    if (a->a_atoms != a->a_room) freebytes(a->a_atoms, a->a_n * sizeof(t_atom));
}

static void no_memory(t_qplot *x, const char *selector)
{
    pd_error(x, "[quarn.plotter]: %s: out of memory, no answer", selector);
}

// The K (absent: 1) drawn points nearest to (X, Y), closest first, equal
// distances in the order of first appearance; none when X or Y is not a
// finite number.
static void qplot_nearest(t_qplot *x, t_floatarg fx, t_floatarg fy, t_floatarg fk)
{
    if (!may_answer(x, "nearest")) return;
    t_store *s = &x->x_store;
    uint32_t k = count_of(fk);
    uint32_t want = k < s->st_n ? k : s->st_n;
    t_store_query q = query_at(x, fx, fy);
    t_store_hit room[few], *hits = room;
    if (want > few && !(hits = (t_store_hit *)getbytes(want * sizeof(t_store_hit)))) {
        no_memory(x, "nearest");
        return;
    }
    uint32_t n = store_nearest(s, &q, want, hits);
    t_answer a;
    int made = answer_make(x, "nearest", &a, hits, 0, n);
    if (hits != room) freebytes(hits, want * sizeof(t_store_hit));
    if (made) answer_send(x, &a);
}

// "within X Y R [K]": every drawn point whose centre lies within R of
// (X, Y), in unzoomed pixels of the plot, nearest first as nearest orders
// them; at most K (read as nearest reads it) when K is given. The
// arguments are checked as the host checks typed ones, which cannot tell
// an absent K from 0.
static void qplot_within(t_qplot *x, t_symbol *sel, int argc, t_atom *argv)
{
    int ok = argc >= 3;
    for (int i = 0; ok && i < argc && i < 4; i++) ok = argv[i].a_type == A_FLOAT;
    if (!ok) {
        pd_error(x, "bad arguments for message '%s' to object 'quarn.plotter'", sel->s_name);
        return;
    }
    if (!may_answer(x, "within")) return;
    t_store_query q = query_at(x, atom_getfloatarg(0, argc, argv), atom_getfloatarg(1, argc, argv));
    uint32_t k = argc > 3 ? count_of(atom_getfloatarg(3, argc, argv)) : 0xffffffffu;
    // the hits, in the store's memory, go back before the answer leaves
    t_store_hits h;
    if (!store_within(&x->x_store, &q, atom_getfloatarg(2, argc, argv), k, &h)) {
        no_memory(x, "within");
        return;
    }
    t_answer a;
    int made = answer_make(x, "within", &a, h.h_hit, 0, h.h_n);
    store_hits_free(&x->x_store, &h);
    if (made) answer_send(x, &a);
}

// "inside X1 Y1 X2 Y2": every drawn point in the rectangle of those
// corners, in the ranges' units and in any order, edges included, in the
// order of first appearance.
static void qplot_inside(t_qplot *x, t_floatarg x1, t_floatarg y1, t_floatarg x2, t_floatarg y2)
{
    if (!may_answer(x, "inside")) return;
    t_store_query q = query_at(x, 0, 0);
    t_store_entries e;
    if (!store_inside(&x->x_store, &q, x1, y1, x2, y2, &e)) {
        no_memory(x, "inside");
        return;
    }
    t_answer a;
    int made = answer_make(x, "inside", &a, 0, e.e_at, e.e_n);
    store_entries_free(&x->x_store, &e);
    if (made) answer_send(x, &a);
}

// An answer that reaches a plotter, its own or another's, through a send
// name that is also a receive name: taken and dropped.
static void qplot_picked(t_qplot *, t_symbol *, int, t_atom *) {}

void qplot_picking_setup(t_class *c)
{
    s_picked = gensym("picked");
    class_addmethod(c, (t_method)qplot_picked, s_picked, A_GIMME, A_NULL);
    class_addmethod(c, (t_method)qplot_nearest, gensym("nearest"), A_FLOAT, A_FLOAT, A_DEFFLOAT,
                    A_NULL);
    class_addmethod(c, (t_method)qplot_within, gensym("within"), A_GIMME, A_NULL);
    class_addmethod(c, (t_method)qplot_inside, gensym("inside"), A_FLOAT, A_FLOAT, A_FLOAT,
                    A_FLOAT, A_NULL);
}
