// The point set: messages that load, change, highlight and clear the points
// kept in the GUI's point dictionary.
#include "pointset.h"

#include "numbers.h"
#include "pointset_rules.h"
#include "tclline.h"
#include "view.h"

// Starts the line "::qplot::PROC ID" of a message.
static void start_call(t_tclline *l, const char *proc, t_qplot *x)
{
    tclline_start(l);
    tclline_printf(l, "::qplot::%s %lx", proc, qplot_id(x));
}

// The line of a single-point message: "::qplot::PROC ID VIEW IDENT", to be
// ended by the caller after its values.
static void start_point_call(t_tclline *l, const char *proc, t_qplot *x, t_symbol *s)
{
    start_call(l, proc, x);
    if (qplot_view_begin(x, l)) {
        qplot_pick_entry_word(x, l, s);
        qplot_view_end(l);
    }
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

// The whole text goes to the GUI as one command, which is far cheaper for
// the GUI to read than a command per key and row and leaves the same
// dictionary. A text that names every identifier once goes as the
// dictionary's own text (::qplot::load_entries), which the GUI takes as it
// is; any other as its rows (::qplot::load), which the GUI sets in order.
static void qplot_setpoints(t_qplot *x, t_symbol *s)
{
    int n;
    t_atom *v;
    if (!qplot_readtext(x, s, "setpoints", qplot_points_text_ok, &n, &v)) return;
    int distinct = qplot_pick_points(x, n, v);
    if (!qplot_have_gui()) return;
    t_tclline l;
    start_call(&l, distinct ? "load_entries" : "load", x);
    char size[QPLOT_FIXED6_MAX + 1];
    size[qplot_fixed6(size, x->x_pointscale)] = 0;
    if (!distinct) tclline_printf(&l, " %s", size);
    tclline_text(&l, " {");
    for (int i = 0; i < n; i += 4) {
        tclline_word(&l, atom_gensym(&v[i])->s_name);
        tclline_text(&l, distinct ? " {x " : " ");
        tclline_number(&l, v[i + 1].a_w.w_float);
        tclline_text(&l, distinct ? " y " : " ");
        tclline_number(&l, v[i + 2].a_w.w_float);
        if (distinct) {
            tclline_text(&l, " size ");
            tclline_text(&l, size);
            tclline_text(&l, " class black}");
        }
        tclline_text(&l, " ");
    }
    tclline_text(&l, "}");
    tclline_end(&l);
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
        start_call(&l, "labels", x);
        tclline_text(&l, " {");
        for (int i = 0; i < n; i += 3) {
            tclline_word(&l, atom_gensym(&v[i])->s_name);
            tclline_printf(&l, " %s ", colours[qplot_label_index(&v[i + 1])]);
        }
        tclline_text(&l, "}");
        tclline_end(&l);
    }
    qplot_redraw(x);
}

static void qplot_setpoint(t_qplot *x, t_symbol *s, t_floatarg fx, t_floatarg fy,
                                 t_floatarg size, t_floatarg colour)
{
    // the size as written and as the GUI reads it back
    double written, read;
    int cls;
    if (size == 0) {
        written = x->x_pointscale;
        read = pick_gui_number(x->x_pointscale);
        cls = 0;
    } else {
        // NaN truncates to 0 and so is raised to 1 like every size below 1.
        int whole = qplot_trunc(size);
        written = read = whole < 1 ? 1 : whole;
        cls = qplot_colour_index(colour);
    }
    qplot_pick_setpoint(x, s, fx, fy, read, cls);
    if (!qplot_have_gui()) return;
    t_tclline l;
    start_point_call(&l, "setpoint", x, s);
    tclline_text(&l, " ");
    tclline_number(&l, fx);
    tclline_text(&l, " ");
    tclline_number(&l, fy);
    tclline_text(&l, " ");
    tclline_number(&l, written);
    tclline_printf(&l, " %s", colours[cls]);
    tclline_end(&l);
}

static void qplot_pointsize(t_qplot *x, t_symbol *s, t_floatarg size)
{
    t_float v = size > 1 ? size : 1;
    qplot_pick_size(x, s, pick_gui_number(v));
    if (!qplot_have_gui()) return;
    t_tclline l;
    start_point_call(&l, "pointsize", x, s);
    tclline_text(&l, " ");
    tclline_number(&l, v);
    tclline_end(&l);
}

static void qplot_pointcolor(t_qplot *x, t_symbol *s, t_floatarg colour)
{
    int cls = qplot_colour_index(colour);
    qplot_pick_class(x, s, cls);
    if (!qplot_have_gui()) return;
    t_tclline l;
    start_point_call(&l, "pointcolor", x, s);
    tclline_printf(&l, " %s", colours[cls]);
    tclline_end(&l);
}

// Highlighting (::qplot::highlight in the GUI) triples the sizes of the
// listed points and remembers them, so that the next highlight can divide
// them back. Identifiers whose entry or size is gone are skipped on both
// sides, so the list is always removed and no size is divided that was not
// multiplied. Only the ovals of the points divided back and of those
// tripled change. A refused highlight has divided back the earlier one and
// redraws nothing, so the canvas keeps the old sizes until the next redraw;
// a redraw still queued for earlier messages is done first, since it would
// otherwise show the sizes divided back.
static void qplot_highlight(t_qplot *x, t_symbol *, int argc, t_atom *argv)
{
    int refused = 0;
    for (int i = 0; i < argc; i++)
        if (argv[i].a_type != A_SYMBOL) refused = 1;
    int gui = qplot_have_gui();
    if (gui && refused && x->x_redraw_queued) qplot_redraw_now(x);
    // the view's entry indices name the last highlight's list, so they are
    // written before the copy takes the new one
    t_tclline l;
    if (gui) {
        start_call(&l, refused ? "unhighlight" : "highlight", x);
        if (qplot_view_begin(x, &l)) {
            qplot_pick_lit_words(x, &l);
            for (int i = 0; i < argc && !refused; i++)
                qplot_pick_entry_word(x, &l, argv[i].a_w.w_symbol);
            qplot_view_end(&l);
        }
    }
    qplot_pick_highlight(x, argc, argv, refused);
    if (gui) {
        for (int i = 0; i < argc && !refused; i++) {
            tclline_text(&l, " ");
            tclline_word(&l, argv[i].a_w.w_symbol->s_name);
        }
        tclline_end(&l);
    }
    if (refused) pd_error(x, "[quarn.plotter]: highlight takes identifiers as symbols");
}

static void send_call(t_qplot *x, const char *proc)
{
    sys_vgui("::qplot::%s %lx\n", proc, qplot_id(x));
}

static void qplot_clear(t_qplot *x)
{
    qplot_pick_clear(x);
    if (!qplot_have_gui()) return;
    send_call(x, "clear");
    qplot_redraw(x);
}

// For the object's destruction: the copy for picking goes, and in the GUI
// every variable the plotter had (its points, highlight list and what it
// drew).
void qplot_pointset_free(t_qplot *x)
{
    qplot_pick_free(x);
    if (qplot_have_gui()) send_call(x, "forget");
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
