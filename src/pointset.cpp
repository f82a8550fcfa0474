// The point set: the messages that load, change, highlight and clear the
// points. Each changes the store first (pointstore.h), whole or not at all:
// where memory runs out the message is refused with an error and nothing
// changes. Then, if a GUI takes lines, one call brings the GUI's dictionary
// in step with the store (the ::qplot procedures of pointset.tcl), and the
// drawing follows: a full redraw queued with the host, or, for single-point
// messages, only the ovals of the entries they changed.
#include "pointset.h"

#include <string.h>

#include "numbers.h"
#include "pointset_rules.h"
#include "tclline.h"
#include "view.h"

// The host's allocator, so that the store is the host's memory like the
// rest of the object.
static void *store_getbytes(size_t n) { return getbytes(n); }
static void *store_resizebytes(void *p, size_t oldn, size_t newn)
{
    return resizebytes(p, oldn, newn);
}
static void store_freebytes(void *p, size_t n) { freebytes(p, n); }

void qplot_pointset_new(t_qplot *x)
{
    static const t_store_alloc host = {store_getbytes, store_resizebytes, store_freebytes};
    store_init(&x->x_store, &host);
}

static void out_of_memory(t_qplot *x, const char *selector)
{
    pd_error(x, "[quarn.plotter]: %s: out of memory, the points stay as they were", selector);
}

// Starts the line "::qplot::PROC ID" of a message.
static void start_call(t_tclline *l, const char *proc, t_qplot *x)
{
    tclline_start(l);
    tclline_printf(l, "::qplot::%s %lx", proc, qplot_id(x));
}

// The line of a single-point message: "::qplot::PROC ID IDENT", to be ended
// by the caller after its values.
static void start_point_call(t_tclline *l, const char *proc, t_qplot *x, t_symbol *s)
{
    start_call(l, proc, x);
    tclline_text(l, " ");
    tclline_word(l, s->s_name);
}

// Reads the atoms of the text object named s once every row passes
// rows_ok; an empty text passes. Reports a missing text or a wrong row and
// returns 0 before anything is sent.
static int qplot_readtext(t_qplot *x, t_symbol *s, const char *selector,
                          int (*rows_ok)(int, const t_atom *), int *n, t_atom **v)
{
    t_binbuf *b = text_getbufbyname(s);
    if (!b) {
        pd_error(x, "[quarn.plotter]: %s: no text object named %s", selector, s->s_name);
        return 0;
    }
    *n = binbuf_getnatom(b);
    *v = binbuf_getvec(b);
    if (*n && !rows_ok(*n, *v)) {
        pd_error(x, "[quarn.plotter]: wrong format of text for %s", selector);
        return 0;
    }
    return 1;
}

t_symbol *qplot_key(const t_atom *a)
{
    return a->a_type == A_FLOAT ? atom_gensym((t_atom *)a) : a->a_w.w_symbol;
}

// The number an identifier atom gives a new entry, or null for a symbol.
static const t_float *number_of(const t_atom *a)
{
    return a->a_type == A_FLOAT ? &a->a_w.w_float : 0;
}

// The arguments of a single-point message, checked as the host checks
// typed ones: the identifier a symbol or a number, then numbers, at least
// need atoms in all; what follows the most it reads is not looked at.
static int point_args(t_qplot *x, t_symbol *sel, int argc, const t_atom *argv, int need,
                      int most)
{
    int ok = argc >= need && (argv[0].a_type == A_SYMBOL || argv[0].a_type == A_FLOAT);
    for (int i = 1; ok && i < most && i < argc; i++) ok = argv[i].a_type == A_FLOAT;
    if (!ok) pd_error(x, "bad arguments for message '%s' to object 'quarn.plotter'", sel->s_name);
    return ok;
}

// The rows replace every point: the new entries are made beside the old
// ones, which go only once the new are whole. An identifier named twice
// keeps the place of its first row and the values of its last; every
// point gets the point-size scale as its size, and black. The GUI gets the
// dictionary's own text, written from the store.
static void qplot_setpoints(t_qplot *x, t_symbol *s)
{
    int n;
    t_atom *v;
    if (!qplot_readtext(x, s, "setpoints", qplot_points_text_ok, &n, &v)) return;
    t_store fresh;
    if (!store_load_begin(&x->x_store, &fresh, (uint32_t)(n / 4), x->x_pointscale, 0)) {
        out_of_memory(x, "setpoints");
        return;
    }
    for (int i = 0; i < n; i += 4)
        store_load_row(&fresh, qplot_key(&v[i]), v[i].a_type == A_FLOAT,
                       v[i].a_type == A_FLOAT ? v[i].a_w.w_float : 0, v[i + 1].a_w.w_float,
                       v[i + 2].a_w.w_float);
    store_load_end(&x->x_store, &fresh);
    if (qplot_have_gui()) qplot_mirror_entries(x);
    qplot_redraw(x);
}

// The rows colour the points they name, a label that is a name by its
// place among the text's names (pointset_rules.h), so that the classes of
// a named data set differ; identifiers new to the point set get their
// place, without position, and the kind of their row's identifier. Each
// row can add an entry and a style, made room for first; a row's style is
// one of eight colours of a style that is there already, or of a new
// entry's.
static void qplot_setlabels(t_qplot *x, t_symbol *s)
{
    int n;
    t_atom *v;
    if (!qplot_readtext(x, s, "setlabels", qplot_labels_text_ok, &n, &v)) return;
    t_store *st = &x->x_store;
    uint32_t rows = (uint32_t)(n / 3);
    uint64_t styles = 8 * ((uint64_t)st->st_nstyle + 1);
    if (!store_reserve(st, rows, styles < rows ? (uint32_t)styles : rows)) {
        out_of_memory(x, "setlabels");
        return;
    }
    t_label_names names = {};
    for (int i = 0; i < n; i += 3)
        store_set_class(st, qplot_key(&v[i]), qplot_label_index(&v[i + 1], &names),
                        number_of(&v[i]));
    if (!qplot_have_gui()) return;
    if (n) {
        t_tclline l;
        start_call(&l, "labels", x);
        tclline_text(&l, " {");
        names = {};
        for (int i = 0; i < n; i += 3) {
            tclline_word(&l, qplot_key(&v[i])->s_name);
            tclline_printf(&l, " %s ", colours[qplot_label_index(&v[i + 1], &names)]);
        }
        tclline_text(&l, "}");
        tclline_end(&l);
    }
    qplot_redraw(x);
}

// "setpoint ID X Y [SIZE COLOUR]"; an absent size or colour counts as 0.
static void qplot_setpoint(t_qplot *x, t_symbol *sel, int argc, t_atom *argv)
{
    if (!point_args(x, sel, argc, argv, 3, 5)) return;
    t_symbol *s = qplot_key(&argv[0]);
    t_float fx = atom_getfloatarg(1, argc, argv), fy = atom_getfloatarg(2, argc, argv);
    t_float size = atom_getfloatarg(3, argc, argv), colour = atom_getfloatarg(4, argc, argv);
    double written;
    int cls;
    if (size == 0) {
        written = x->x_pointscale;
        cls = 0;
    } else {
        // NaN truncates to 0 and so is raised to 1 like every size below 1.
        int whole = qplot_trunc(size);
        written = whole < 1 ? 1 : whole;
        cls = qplot_colour_index(colour);
    }
    if (!store_set_point(&x->x_store, s, fx, fy, written, cls, number_of(&argv[0]))) {
        out_of_memory(x, "setpoint");
        return;
    }
    if (!qplot_have_gui()) return;
    t_tclline l;
    start_point_call(&l, "setpoint", x, s);
    tclline_text(&l, " ");
    tclline_float(&l, fx);
    tclline_text(&l, " ");
    tclline_float(&l, fy);
    tclline_text(&l, " ");
    tclline_value(&l, written);
    tclline_printf(&l, " %s", colours[cls]);
    tclline_end(&l);
    qplot_update_one(x, store_find(&x->x_store, s));
}

// "pointsize ID SIZE"
static void qplot_pointsize(t_qplot *x, t_symbol *sel, int argc, t_atom *argv)
{
    if (!point_args(x, sel, argc, argv, 2, 2)) return;
    t_symbol *s = qplot_key(&argv[0]);
    t_float size = atom_getfloatarg(1, argc, argv);
    t_float v = size > 1 ? size : 1;
    if (!store_set_size(&x->x_store, s, v, number_of(&argv[0]))) {
        out_of_memory(x, "pointsize");
        return;
    }
    if (!qplot_have_gui()) return;
    t_tclline l;
    start_point_call(&l, "pointsize", x, s);
    tclline_text(&l, " ");
    tclline_float(&l, v);
    tclline_end(&l);
    qplot_update_one(x, store_find(&x->x_store, s));
}

// "pointcolor ID COLOUR"
static void qplot_pointcolor(t_qplot *x, t_symbol *sel, int argc, t_atom *argv)
{
    if (!point_args(x, sel, argc, argv, 2, 2)) return;
    t_symbol *s = qplot_key(&argv[0]);
    int cls = qplot_colour_index(atom_getfloatarg(1, argc, argv));
    if (!store_set_class(&x->x_store, s, cls, number_of(&argv[0]))) {
        out_of_memory(x, "pointcolor");
        return;
    }
    if (!qplot_have_gui()) return;
    t_tclline l;
    start_point_call(&l, "pointcolor", x, s);
    tclline_printf(&l, " %s", colours[cls]);
    tclline_end(&l);
    qplot_update_one(x, store_find(&x->x_store, s));
}

// " IDENT SIZE" for the entry of s, if it has a size.
static void size_word(t_tclline *l, const t_store *st, t_symbol *s)
{
    long i = store_find(st, s);
    if (i < 0) return;
    const t_store_style *style = store_style(st, (uint32_t)i);
    if (!(style->s_keys & STORE_HAS_SIZE)) return;
    tclline_text(l, " ");
    tclline_word(l, s->s_name);
    tclline_text(l, " ");
    tclline_value(l, style->s_size);
}

// A highlight triples the sizes of the listed points that have one and
// lists them, after dividing back the sizes of the last list; identifiers
// whose entry or size is gone are skipped on both sides, so that no size is
// divided that was not multiplied. The GUI gets the new sizes and the new
// list, and the ovals of the points divided back and of those tripled
// change. A refused highlight has divided back the earlier one and changes
// no oval, so the canvas keeps the old sizes until the next message that
// draws; a redraw still queued for earlier messages is done first, since it
// would otherwise show the sizes divided back. Identifiers are symbols or
// numbers, each naming the point of its key (qplot_key); anything else
// (a pointer) refuses the highlight.
static void qplot_highlight(t_qplot *x, t_symbol *, int argc, t_atom *argv)
{
    int refused = 0;
    for (int i = 0; i < argc; i++)
        if (argv[i].a_type != A_SYMBOL && argv[i].a_type != A_FLOAT) refused = 1;
    enum { few = 64 };
    // the names as the symbols of their keys
    t_atom key_room[few], *keys = key_room;
    int nkeys = refused ? 0 : argc;
    if (nkeys > few && !(keys = (t_atom *)getbytes(nkeys * sizeof(t_atom)))) {
        out_of_memory(x, "highlight");
        return;
    }
    for (int i = 0; i < nkeys; i++) SETSYMBOL(&keys[i], qplot_key(&argv[i]));
    t_store *st = &x->x_store;
    if (refused && x->x_redraw_queued && qplot_have_gui()) qplot_redraw_now(x);
    // the last list, which the change replaces
    t_symbol *room[few], **last = room;
    uint32_t was = st->st_nlit;
    if (was > few && !(last = (t_symbol **)getbytes(was * sizeof(t_symbol *)))) {
        if (keys != key_room) freebytes(keys, nkeys * sizeof(t_atom));
        out_of_memory(x, "highlight");
        return;
    }
    if (was) memcpy(last, st->st_lit, was * sizeof(t_symbol *));
    int ok = refused ? store_unhighlight(st) : store_highlight(st, nkeys, keys);
    if (keys != key_room) freebytes(keys, nkeys * sizeof(t_atom));
    if (ok && qplot_have_gui()) {
        t_tclline l;
        start_call(&l, "highlight", x);
        tclline_text(&l, " {");
        for (uint32_t k = 0; k < st->st_nlit; k++) {
            tclline_text(&l, " ");
            tclline_word(&l, st->st_lit[k]->s_name);
        }
        tclline_text(&l, "} {");
        for (uint32_t k = 0; k < was; k++) size_word(&l, st, last[k]);
        for (uint32_t k = 0; k < st->st_nlit; k++) size_word(&l, st, st->st_lit[k]);
        tclline_text(&l, "}");
        tclline_end(&l);
        if (refused) {
            // kept for the next message that draws
            if (was && !x->x_unlit && last != room) {
                x->x_unlit = last;
                x->x_nunlit = was;
                last = room;
            } else if (was && !x->x_unlit &&
                       (x->x_unlit = (t_symbol **)getbytes(was * sizeof(t_symbol *)))) {
                memcpy(x->x_unlit, last, was * sizeof(t_symbol *));
                x->x_nunlit = was;
            }
        } else {
            t_view_update u;
            qplot_update_begin(x, &u, &l);
            for (uint32_t k = 0; k < was; k++) qplot_update_entry(x, &u, store_find(st, last[k]));
            for (uint32_t k = 0; k < st->st_nlit; k++)
                qplot_update_entry(x, &u, store_find(st, st->st_lit[k]));
            qplot_update_end(x, &u);
        }
    }
    if (last != room) freebytes(last, was * sizeof(t_symbol *));
    if (!ok)
        out_of_memory(x, "highlight");
    else if (refused)
        pd_error(x, "[quarn.plotter]: highlight takes identifiers as symbols");
}

static void qplot_clear(t_qplot *x)
{
    store_clear(&x->x_store);
    if (!qplot_have_gui()) return;
    sys_vgui("::qplot::clear %lx\n", qplot_id(x));
    qplot_redraw(x);
}

// For the object's destruction: the store goes, and in the GUI every
// variable the plotter had (its points, highlight list and what it drew).
void qplot_pointset_free(t_qplot *x)
{
    store_free(&x->x_store);
    if (qplot_have_gui()) sys_vgui("::qplot::forget %lx\n", qplot_id(x));
}

void qplot_pointset_setup(t_class *c)
{
    class_addmethod(c, (t_method)qplot_setpoints, gensym("setpoints"), A_SYMBOL, A_NULL);
    class_addmethod(c, (t_method)qplot_setlabels, gensym("setlabels"), A_SYMBOL, A_NULL);
    class_addmethod(c, (t_method)qplot_setpoint, gensym("setpoint"), A_GIMME, A_NULL);
    class_addmethod(c, (t_method)qplot_highlight, gensym("highlight"), A_GIMME, A_NULL);
    class_addmethod(c, (t_method)qplot_pointsize, gensym("pointsize"), A_GIMME, A_NULL);
    class_addmethod(c, (t_method)qplot_pointcolor, gensym("pointcolor"), A_GIMME, A_NULL);
    class_addmethod(c, (t_method)qplot_clear, gensym("clear"), A_NULL);
}
