// The point set: messages that load, change, highlight and clear the points
// kept in the GUI's point dictionary.
#include "pointset.h"

#include "numbers.h"
#include "pointset_rules.h"
#include "tclline.h"
#include "view.h"

// Sends one "dict set" line for the point named ident.
static void send_field(t_qplot *x, const char *ident, const char *key, const char *value)
{
    t_tclline l;
    tclline_start(&l);
    tclline_printf(&l, "dict set %lx_pointdict ", qplot_id(x));
    tclline_word(&l, ident);
    tclline_printf(&l, " %s %s", key, value);
    tclline_end(&l);
}

static void send_number(t_qplot *x, const char *ident, const char *key, double value)
{
    t_tclline l;
    tclline_start(&l);
    tclline_printf(&l, "dict set %lx_pointdict ", qplot_id(x));
    tclline_word(&l, ident);
    tclline_printf(&l, " %s %f", key, value);
    tclline_end(&l);
}

static void send_unset_points(t_qplot *x)
{
    sys_vgui("if {[info exists %lx_pointdict]} {unset %lx_pointdict}\n", qplot_id(x), qplot_id(x));
}

static void send_unset_highlight(t_qplot *x)
{
    sys_vgui("if {[info exists %lx_highlighted]} {unset %lx_highlighted}\n", qplot_id(x), qplot_id(x));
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

// The whole text goes to the GUI as one command (the ::qplot::load
// procedure), which is far cheaper for the GUI to read than a command per
// key and row and leaves the same dictionary.
static void qplot_setpoints(t_qplot *x, t_symbol *s)
{
    int n;
    t_atom *v;
    if (!qplot_readtext(x, s, "setpoints", qplot_points_text_ok, &n, &v)) return;
    qplot_pick_points(x, n, v);
    if (!qplot_have_gui()) return;
    send_unset_points(x);
    if (n) {
        t_tclline l;
        tclline_start(&l);
        tclline_printf(&l, "::qplot::load %lx_pointdict %f {", qplot_id(x), x->x_pointscale);
        for (int i = 0; i < n; i += 4) {
            tclline_word(&l, atom_gensym(&v[i])->s_name);
            tclline_text(&l, " ");
            tclline_number(&l, v[i + 1].a_w.w_float);
            tclline_text(&l, " ");
            tclline_number(&l, v[i + 2].a_w.w_float);
            tclline_text(&l, " ");
        }
        tclline_printf(&l, "}");
        tclline_end(&l);
    }
    qplot_redraw(x);
}

static void qplot_setlabels(t_qplot *x, t_symbol *s)
{
    int n;
    t_atom *v;
    if (!qplot_readtext(x, s, "setlabels", qplot_labels_text_ok, &n, &v)) return;
    qplot_pick_labels(x, n, v);
    if (!qplot_have_gui()) return;
    if (n) {
        t_tclline l;
        tclline_start(&l);
        tclline_printf(&l, "::qplot::labels %lx_pointdict {", qplot_id(x));
        for (int i = 0; i < n; i += 3) {
            tclline_word(&l, atom_gensym(&v[i])->s_name);
            tclline_printf(&l, " %s ", colours[qplot_label_index(&v[i + 1])]);
        }
        tclline_printf(&l, "}");
        tclline_end(&l);
    }
    qplot_redraw(x);
}

static void qplot_setpoint(t_qplot *x, t_symbol *s, t_floatarg fx, t_floatarg fy,
                                 t_floatarg size, t_floatarg colour)
{
    qplot_pick_setpoint(x, s, fx, fy);
    if (!qplot_have_gui()) return;
    send_number(x, s->s_name, "x", fx);
    send_number(x, s->s_name, "y", fy);
    if (size == 0) {
        send_number(x, s->s_name, "size", x->x_pointscale);
        send_field(x, s->s_name, "class", colours[0]);
    } else {
        // NaN truncates to 0 and so is raised to 1 like every size below 1.
        int whole = qplot_trunc(size);
        send_number(x, s->s_name, "size", whole < 1 ? 1 : whole);
        send_field(x, s->s_name, "class", colours[qplot_colour_index(colour)]);
    }
    qplot_update_point(x, s->s_name);
}

static void qplot_pointsize(t_qplot *x, t_symbol *s, t_floatarg size)
{
    qplot_pick_touch(x, s);
    if (!qplot_have_gui()) return;
    send_number(x, s->s_name, "size", size > 1 ? size : 1);
    qplot_update_point(x, s->s_name);
}

static void qplot_pointcolor(t_qplot *x, t_symbol *s, t_floatarg colour)
{
    qplot_pick_touch(x, s);
    if (!qplot_have_gui()) return;
    send_field(x, s->s_name, "class", colours[qplot_colour_index(colour)]);
    qplot_update_point(x, s->s_name);
}

static void send_highlight(t_qplot *x, const char *ident)
{
    unsigned long o = qplot_id(x);
    t_tclline l;
    tclline_start(&l);
    tclline_printf(&l, "if {[info exists %lx_pointdict] && [dict exists $%lx_pointdict ", o, o);
    tclline_word(&l, ident);
    tclline_printf(&l, " size]} {lappend %lx_highlighted ", o);
    tclline_word(&l, ident);
    tclline_printf(&l, "; dict set %lx_pointdict ", o);
    tclline_word(&l, ident);
    tclline_printf(&l, " size [expr {[dict get $%lx_pointdict ", o);
    tclline_word(&l, ident);
    tclline_printf(&l, " size] * 3}]}");
    tclline_end(&l);
}

// Highlighting triples the sizes of the listed points and remembers them, so
// that the next highlight can divide them back. Identifiers whose entry or
// size is gone are skipped on both sides, so the list is always removed and
// no size is divided that was not multiplied. Only the ovals of the points
// divided back and of those tripled change. A refused highlight has divided
// back the earlier one and redraws nothing, so the canvas keeps the old
// sizes until the next redraw; a redraw still queued for earlier messages is
// done first, since it would otherwise show the sizes divided back.
static void qplot_highlight(t_qplot *x, t_symbol *, int argc, t_atom *argv)
{
    unsigned long o = qplot_id(x);
    int gui = qplot_have_gui(), refused = 0;
    for (int i = 0; i < argc; i++)
        if (argv[i].a_type != A_SYMBOL) refused = 1;
    if (gui) {
        if (refused && x->x_redraw_queued) qplot_redraw_now(x);
        qplot_update_remember_highlight(x);
        sys_vgui("if { [info exists %lx_highlighted] } { \n", o);
        sys_vgui("  foreach item $%lx_highlighted { \n", o);
        sys_vgui("    if {[info exists %lx_pointdict] && [dict exists $%lx_pointdict $item size]} {dict set %lx_pointdict $item size [expr {[dict get $%lx_pointdict $item size] / 3}]}\n",
                 o, o, o, o);
        sys_vgui("}\n unset %lx_highlighted\n }\n", o);
    }
    if (refused) {
        pd_error(x, "[quarn.plotter]: highlight takes identifiers as symbols");
        return;
    }
    if (!gui) return;
    for (int i = 0; i < argc; i++) send_highlight(x, argv[i].a_w.w_symbol->s_name);
    t_tclline l;
    if (qplot_update_start(x, &l)) {
        for (int i = 0; i < argc; i++) qplot_update_add(&l, argv[i].a_w.w_symbol->s_name);
        tclline_end(&l);
    }
}

static void qplot_clear(t_qplot *x)
{
    qplot_pick_clear(x);
    if (!qplot_have_gui()) return;
    send_unset_points(x);
    send_unset_highlight(x);
    qplot_redraw(x);
}

// For the object's destruction: the copy for picking and the point
// dictionary and highlight list in the GUI go with it.
void qplot_pointset_free(t_qplot *x)
{
    qplot_pick_free(x);
    if (!qplot_have_gui()) return;
    send_unset_points(x);
    send_unset_highlight(x);
}

void qplot_pointset_setup(t_class *c)
{
    class_addmethod(c, (t_method)qplot_setpoints, gensym("setpoints"), A_SYMBOL, A_NULL);
    class_addmethod(c, (t_method)qplot_setlabels, gensym("setlabels"), A_SYMBOL, A_NULL);
    class_addmethod(c, (t_method)qplot_setpoint, gensym("setpoint"), A_SYMBOL, A_FLOAT, A_FLOAT,
                    A_DEFFLOAT, A_DEFFLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_highlight, gensym("highlight"), A_GIMME, A_NULL);
    class_addmethod(c, (t_method)qplot_pointsize, gensym("pointsize"), A_SYMBOL, A_FLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_pointcolor, gensym("pointcolor"), A_SYMBOL, A_FLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_clear, gensym("clear"), A_NULL);
}
