// Picking: "nearest X Y [K]" answers at once, from the plug-in's own copy of
// the point dictionary (pick_index.h), with the K drawn points nearest to
// (X, Y) on the plot as the user sees it. Every message that changes the
// dictionary keeps the copy in step through the functions here, whether or
// not any line goes to the GUI.
#include "pointset.h"

#include "numbers.h"
#include "pointset_rules.h"
#include "tclline.h"

static t_symbol *s_picked;

// The benchmark builds the plug-in once more without the copy, to measure
// what keeping it costs and gives (bench/CMakeLists.txt); nearest then finds
// nothing, and the GUI walks its dictionary itself.
#ifdef QPLOT_BENCH_NO_COPY
enum { keep_copy = 0 };
#else
enum { keep_copy = 1 };
#endif

// The host's allocator, so that the copy is the host's memory like the rest
// of the object.
static void *pick_getbytes(size_t n) { return getbytes(n); }
static void *pick_resizebytes(void *p, size_t oldn, size_t newn)
{
    return resizebytes(p, oldn, newn);
}
static void pick_freebytes(void *p, size_t n) { freebytes(p, n); }

void qplot_pick_new(t_qplot *x)
{
    static const t_pick_alloc host = {pick_getbytes, pick_resizebytes, pick_freebytes};
    pick_init(&x->x_pick, &host);
    x->x_pick_gone = 0;
}

// The object can be freed by something its answer reaches; the answer,
// still on its way, then learns it through x_pick_gone and touches nothing
// of the object's any more.
void qplot_pick_free(t_qplot *x)
{
    if (x->x_pick_gone) *x->x_pick_gone = 1;
    pick_free(&x->x_pick);
}

// The rows of a setpoints text that passed the format test (none for an
// empty text): the copy holds exactly them, in the GUI's order. Returns
// whether the copy is whole and found every row's identifier new, which is
// how the GUI's dictionary will have as many entries as the text rows.
int qplot_pick_points(t_qplot *x, int n, const t_atom *v)
{
    t_pick *p = &x->x_pick;
    if (!keep_copy) return 0;
    pick_reset(p);
    if (!n) return 1;
    if (!pick_load_begin(p, (uint32_t)(n / 4))) return 0;
    pick_load_style(p, pick_gui_number(x->x_pointscale), 0);
    for (int i = 0; i < n; i += 4) {
        int is_number = v[i].a_type == A_FLOAT;
        t_symbol *s = is_number ? atom_gensym((t_atom *)&v[i]) : v[i].a_w.w_symbol;
        pick_load_row(p, s, is_number, is_number ? v[i].a_w.w_float : 0, v[i + 1].a_w.w_float,
                      v[i + 2].a_w.w_float);
    }
    pick_load_end(p);
    return !p->p_failed && p->p_n == (uint32_t)(n / 4);
}

// The rows of a setlabels text: identifiers new to the dictionary get their
// place in it, without position.
void qplot_pick_labels(t_qplot *x, int n, const t_atom *v)
{
    if (!keep_copy) return;
    for (int i = 0; i < n; i += 3)
        pick_set_class(&x->x_pick, atom_gensym((t_atom *)&v[i]), qplot_label_index(&v[i + 1]));
}

// Sizes are the numbers the GUI holds (pick_gui_number of what "%f"
// writes), classes indices into the colour table.
void qplot_pick_size(t_qplot *x, t_symbol *s, double size)
{
    if (keep_copy) pick_set_size(&x->x_pick, s, size);
}

void qplot_pick_class(t_qplot *x, t_symbol *s, int cls)
{
    if (keep_copy) pick_set_class(&x->x_pick, s, cls);
}

void qplot_pick_setpoint(t_qplot *x, t_symbol *s, t_float fx, t_float fy, double size, int cls)
{
    if (!keep_copy) return;
    pick_set_position(&x->x_pick, s, fx, fy);
    pick_set_size(&x->x_pick, s, size);
    pick_set_class(&x->x_pick, s, cls);
}

// A refused highlight only divides back the last one, as the GUI does.
void qplot_pick_highlight(t_qplot *x, int argc, const t_atom *argv, int refused)
{
    if (!keep_copy) return;
    pick_unhighlight(&x->x_pick);
    if (refused) return;
    enum { few = 64 };
    t_symbol *room[few];
    for (int i = 0; i < argc; i += few) {
        int n = argc - i < few ? argc - i : few;
        for (int j = 0; j < n; j++) room[j] = argv[i + j].a_w.w_symbol;
        pick_highlight(&x->x_pick, n, room);
    }
}

void qplot_pick_clear(t_qplot *x)
{
    pick_forget_highlight(&x->x_pick);
    pick_reset(&x->x_pick);
}

// Whether the copy holds the whole dictionary, so that the plug-in can walk
// it for the GUI.
int qplot_pick_whole(t_qplot *x) { return keep_copy && !x->x_pick.p_failed; }

// The entry indices the GUI finds the ovals of the runs by (view.tcl): " I"
// for s, its entry's index in the dictionary (-1 for none), and the same
// for each identifier on the last highlight's list, in the list's order.
// Nothing while the copy is not whole: the GUI then does without.
void qplot_pick_entry_word(t_qplot *x, t_tclline *l, t_symbol *s)
{
    if (qplot_pick_whole(x)) tclline_printf(l, " %ld", pick_find(&x->x_pick, s));
}

void qplot_pick_lit_words(t_qplot *x, t_tclline *l)
{
    if (!qplot_pick_whole(x)) return;
    for (uint32_t i = 0; i < x->x_pick.p_nlit; i++)
        tclline_printf(l, " %ld", pick_find(&x->x_pick, x->x_pick.p_lit[i]));
}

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
    uint32_t want = (uint32_t)k < x->x_pick.p_n ? (uint32_t)k : x->x_pick.p_n;
    t_pick_query q = {fx,
                      fy,
                      pick_gui_number(x->x_xmin),
                      pick_gui_number(x->x_xspan),
                      pick_gui_number(x->x_ymin),
                      pick_gui_number(x->x_yspan),
                      (double)x->x_width,
                      (double)x->x_height};
    enum { few = 16 };
    t_pick_hit hit_room[few];
    t_atom atom_room[few];
    t_pick_hit *hits = hit_room;
    t_atom *atoms = atom_room;
    if (want > few) {
        hits = (t_pick_hit *)getbytes(want * sizeof(t_pick_hit));
        atoms = (t_atom *)getbytes(want * sizeof(t_atom));
        if (!hits || !atoms) {
            if (hits) freebytes(hits, want * sizeof(t_pick_hit));
            if (atoms) freebytes(atoms, want * sizeof(t_atom));
            return;
        }
    }
    uint32_t n = pick_nearest(&x->x_pick, &q, want, hits);
    for (uint32_t i = 0; i < n; i++) {
        const t_pick_entry *e = &x->x_pick.p_entry[hits[i].h_entry];
        if (pick_entry_is_number(e))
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
        freebytes(hits, want * sizeof(t_pick_hit));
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
