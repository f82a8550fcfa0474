// The settings a patch can change after creation: the send and receive
// names, the permanent outline and the latch mode.
#include "qplot.h"

static unsigned long id(const void *p) { return (unsigned long)(t_int)p; }

// "empty" means no name; any other name is expanded against the canvas.
static t_symbol *qplot_name_in_use(t_qplot *x, t_symbol *s)
{
    return s == gensym("empty") ? &s_ : canvas_realizedollar(x->x_glist, s);
}

// Each name is kept twice: expanded, to send to, and as written, to save and
// show. A name that expands to the one in use changes nothing, not even the
// written form.
void qplot_send(t_qplot *x, t_symbol *s)
{
    if (s == &s_) return;
    t_symbol *n = qplot_name_in_use(x, s);
    if (n == x->x_snd) return;
    x->x_snd_set = 1;
    x->x_snd = n;
    x->x_snd_raw = s;
    if (!x->x_edit || !qplot_isvisible(x)) return;
    // a send name stands in for the outlet nub
    if (x->x_snd == &s_)
        qplot_draw_io_let(x);
    else
        sys_vgui(".x%lx.c delete %lx_out\n", id(glist_getcanvas(x->x_glist)), id(x));
}

// Unbind the old name, store, bind the new one, then redraw: the object is
// bound to its receive name exactly while it has one.
void qplot_receive(t_qplot *x, t_symbol *s)
{
    if (s == &s_) return;
    t_symbol *n = qplot_name_in_use(x, s);
    if (n == x->x_rcv) return;
    if (x->x_rcv != &s_) pd_unbind(&x->x_obj.ob_pd, x->x_rcv);
    x->x_rcv_set = 1;
    x->x_rcv = n;
    x->x_rcv_raw = s;
    if (n != &s_) pd_bind(&x->x_obj.ob_pd, n);
    if (!x->x_edit || !qplot_isvisible(x)) return;
    // a receive name stands in for the inlet nubs
    if (n != &s_)
        sys_vgui(".x%lx.c delete %lx_in\n", id(glist_getcanvas(x->x_glist)), id(x));
    else
        qplot_draw_io_let(x);
}

// Anything but 0 turns the outline on, NaN included. The frame's border,
// drawn black with the outline and white without, follows at once, not only
// at the next redraw, whenever that comes.
void qplot_outline(t_qplot *x, t_floatarg f)
{
    int v = f != 0;
    if (v == x->x_outline) return;
    x->x_outline = v;
    if (!qplot_isvisible(x)) return;
    sys_vgui(".x%lx.c itemconfigure %lx_frame -outline %s\n", id(glist_getcanvas(x->x_glist)),
             id(x), v ? "black" : "white");
    qplot_draw_outline(x);
}

// Stored, saved and shown in the dialog; nothing else depends on it.
static void qplot_latch(t_qplot *x, t_floatarg f)
{
    x->x_latch = f != 0;
}

void qplot_settings_setup(t_class *c)
{
    class_addmethod(c, (t_method)qplot_outline, gensym("outline"), A_DEFFLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_latch, gensym("latch"), A_DEFFLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_send, gensym("send"), A_DEFSYM, A_NULL);
    class_addmethod(c, (t_method)qplot_receive, gensym("receive"), A_DEFSYM, A_NULL);
}
