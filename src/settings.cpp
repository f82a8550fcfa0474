// The settings a patch can change after creation: the send and receive
// names, the permanent outline and the latch mode.
#include "settings.h"

#include "view.h"

// "empty" means no name; any other name is expanded against the canvas.
static t_symbol *qplot_name_in_use(t_qplot *x, t_symbol *s)
{
    return s == gensym("empty") ? &s_ : canvas_realizedollar(x->x_glist, s);
}

// A new name that saving could not write so that the patch makes the box
// again with it is refused, and the name in use stays: a patch saved with it
// would lose the box.
static int qplot_name_refused(t_qplot *x, const char *which, t_symbol *s)
{
    const char *fault = qplot_name_fault(x, s);
    if (fault) pd_error(x, "[quarn.plotter]: %s name refused: %s", which, fault);
    return fault != 0;
}

// Each name is kept twice: expanded, to send to, and as written, to save and
// show. A name that expands to the one in use changes nothing, not even the
// written form.
void qplot_send(t_qplot *x, t_symbol *s)
{
    if (s == &s_) return;
    t_symbol *n = qplot_name_in_use(x, s);
    if (n == x->x_snd || qplot_name_refused(x, "send", s)) return;
    x->x_snd_set = 1;
    x->x_snd = n;
    x->x_snd_raw = s;
    // a send name stands in for the outlet nub
    qplot_draw_look(x);
}

// The receive name is bound to a small receiver that hands every message on
// to its plotter. A message to a name is delivered by walking the name's
// list of receivers, and unbinding frees the very element the walk stands
// on: a plotter renamed or freed by a message that reaches it through that
// name (shared by several plotters, say) must not unbind there and then. So
// the plotter lets go of its receiver instead, which from then on passes
// nothing on, and which unbinds and frees itself from its clock, once the
// delivery is over. Later messages to the old name in the same tick reach
// the orphaned receiver and are dropped: the plotter hears its new name
// alone from the moment it takes it.
struct t_receive_proxy {
    t_pd r_pd;
    t_symbol *r_sym;
    t_clock *r_clock;
    t_qplot *r_owner;  // null once let go
};

static t_class *receive_proxy_class;

static void receive_proxy_any(t_receive_proxy *r, t_symbol *s, int argc, t_atom *argv)
{
    if (r->r_owner) pd_typedmess(&r->r_owner->x_obj.ob_pd, s, argc, argv);
}

static void receive_proxy_free(t_receive_proxy *r)
{
    pd_unbind(&r->r_pd, r->r_sym);
    clock_free(r->r_clock);
    pd_free(&r->r_pd);
}

// Binds the plotter's receive name, if it has one.
void qplot_receive_bind(t_qplot *x)
{
    x->x_rcv_proxy = 0;
    if (x->x_rcv == &s_) return;
    t_receive_proxy *r = (t_receive_proxy *)pd_new(receive_proxy_class);
    r->r_sym = x->x_rcv;
    r->r_owner = x;
    r->r_clock = clock_new(r, (t_method)receive_proxy_free);
    pd_bind(&r->r_pd, r->r_sym);
    x->x_rcv_proxy = r;
}

void qplot_receive_release(t_qplot *x)
{
    t_receive_proxy *r = x->x_rcv_proxy;
    if (!r) return;
    x->x_rcv_proxy = 0;
    r->r_owner = 0;
    clock_delay(r->r_clock, 0);
}

// Let go of the old name, store, bind the new one, then redraw: the object
// hears its receive name exactly while it has one.
void qplot_receive(t_qplot *x, t_symbol *s)
{
    if (s == &s_) return;
    t_symbol *n = qplot_name_in_use(x, s);
    if (n == x->x_rcv || qplot_name_refused(x, "receive", s)) return;
    qplot_receive_release(x);
    x->x_rcv_set = 1;
    x->x_rcv = n;
    x->x_rcv_raw = s;
    qplot_receive_bind(x);
    // a receive name stands in for the inlet nubs
    qplot_draw_look(x);
}

// Anything but 0 turns the outline on, NaN included. The frame's border and
// the outline follow at once, not only at the next redraw, whenever that
// comes.
void qplot_outline(t_qplot *x, t_floatarg f)
{
    int v = f != 0;
    if (v == x->x_outline) return;
    x->x_outline = v;
    qplot_draw_look(x);
}

// Stored, saved and shown in the dialog; nothing else depends on it.
static void qplot_latch(t_qplot *x, t_floatarg f)
{
    x->x_latch = f != 0;
}

// "hover 0/1" switches the reports of the pointer moving over the plot, as
// "latch" its setting. "hover X Y" is such a report, which may reach this
// or another plotter through a receive name that is also a send name: it
// is taken and changes nothing, so that a report never switches hover.
static void qplot_hover(t_qplot *x, t_symbol *, int argc, t_atom *argv)
{
    if (argc < 2) x->x_hover = atom_getfloatarg(0, argc, argv) != 0;
}

void qplot_settings_setup(t_class *c)
{
    receive_proxy_class = class_new(gensym("quarn.plotter receive"), 0, 0,
                                    sizeof(t_receive_proxy), CLASS_PD, A_NULL);
    class_addanything(receive_proxy_class, (t_method)receive_proxy_any);
    class_addmethod(c, (t_method)qplot_outline, gensym("outline"), A_DEFFLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_latch, gensym("latch"), A_DEFFLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_hover, gensym("hover"), A_GIMME, A_NULL);
    class_addmethod(c, (t_method)qplot_send, gensym("send"), A_DEFSYM, A_NULL);
    class_addmethod(c, (t_method)qplot_receive, gensym("receive"), A_DEFSYM, A_NULL);
}
