// Picking: "nearest X Y [K]" answers at once, from the store (pointstore.h),
// with the K drawn points nearest to (X, Y) on the plot as the user sees
// it: the candidates are exactly the points a redraw draws, and distances
// are measured in the plot's pixels (view_geometry.h).
#include "pointset.h"

#include "numbers.h"

static t_symbol *s_picked;

// K is truncated toward zero and counts as 1 below 1 (also when absent or
// NaN). The answer's selector is not "nearest", so that a plotter whose
// answer reaches its own receive name, or another plotter's, does not take
// it for a query; a query that arrives while this plotter's answer is still
// being delivered is refused.
static void qplot_nearest(t_qplot *x, t_floatarg fx, t_floatarg fy, t_floatarg fk)
{
    if (x->x_pick_gone) {
        pd_error(x, "[quarn.plotter]: nearest: refused while the answer to the last one is "
                    "being delivered");
        return;
    }
    int k = qplot_trunc(fk);
    if (k < 1) k = 1;
    t_store *s = &x->x_store;
    uint32_t want = (uint32_t)k < s->st_n ? (uint32_t)k : s->st_n;
    t_store_query q = {fx,          fy,         x->x_xmin,          x->x_xspan,
                       x->x_ymin,   x->x_yspan, (double)x->x_width, (double)x->x_height};
    enum { few = 16 };
    t_store_hit hit_room[few];
    t_atom atom_room[few];
    t_store_hit *hits = hit_room;
    t_atom *atoms = atom_room;
    if (want > few) {
        hits = (t_store_hit *)getbytes(want * sizeof(t_store_hit));
        atoms = (t_atom *)getbytes(want * sizeof(t_atom));
        if (!hits || !atoms) {
            if (hits) freebytes(hits, want * sizeof(t_store_hit));
            if (atoms) freebytes(atoms, want * sizeof(t_atom));
            return;
        }
    }
    uint32_t n = store_nearest(s, &q, want, hits);
    for (uint32_t i = 0; i < n; i++) {
        const t_store_entry *e = &s->st_entry[hits[i].h_entry];
        if (store_is_number(e))
            SETFLOAT(&atoms[i], e->e_number);
        else
            SETSYMBOL(&atoms[i], e->e_sym);
    }
    int gone = 0;
    x->x_pick_gone = &gone;
    outlet_anything(x->x_outlet, s_picked, (int)n, atoms);
    if (!gone && x->x_snd != &s_ && x->x_snd->s_thing)
        pd_typedmess(x->x_snd->s_thing, s_picked, (int)n, atoms);
    if (!gone) x->x_pick_gone = 0;
    if (want > few) {
        freebytes(hits, want * sizeof(t_store_hit));
        freebytes(atoms, want * sizeof(t_atom));
    }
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
}
