// The edit proxy: a hidden receiver bound to the canvas's own name, so that
// the plotter hears its window's editor messages and can show its nubs and
// edit outline while the canvas is being edited.
#include "edit_proxy.h"

#include "view.h"

static t_class *edit_proxy_class;

// The canvas, bound to its name before anything it holds, hears each
// message after the proxy, and it changes its edit mode in more ways than
// "editmode": placing a box from the Put menu, selecting all, pasting, undo
// and redo, among others, and not when a patch places a box itself. So the
// proxy does not guess from the message: every message to the canvas name
// arms the clock, which then, after the delivery and whatever the canvas did
// with it, makes the plotter's edit state the canvas's own.
static void edit_proxy_any(t_edit_proxy *p, t_symbol *, int, t_atom *)
{
    if (p->p_owner) clock_delay(p->p_clock, 0);
}

// The owner can be freed while a message to the canvas name is being
// delivered to this very proxy, so an orphaned proxy unbinds and frees
// itself only from its clock, once that delivery is over.
static void edit_proxy_tick(t_edit_proxy *p)
{
    t_qplot *x = p->p_owner;
    if (x) {
        int v = x->x_glist->gl_edit;
        if (v == x->x_edit) return;
        x->x_edit = v;
        qplot_draw_look(x);
        return;
    }
    pd_unbind(&p->p_obj.ob_pd, p->p_sym);
    clock_free(p->p_clock);
    pd_free(&p->p_obj.ob_pd);
}

t_edit_proxy *edit_proxy_new(t_qplot *owner, t_symbol *canvasname)
{
    t_edit_proxy *p = (t_edit_proxy *)pd_new(edit_proxy_class);
    p->p_owner = owner;
    p->p_sym = canvasname;
    pd_bind(&p->p_obj.ob_pd, p->p_sym);
    p->p_clock = clock_new(p, (t_method)edit_proxy_tick);
    return p;
}

void edit_proxy_release(t_edit_proxy *p)
{
    p->p_owner = 0;
    clock_delay(p->p_clock, 0);
}

void edit_proxy_setup(void)
{
    edit_proxy_class = class_new(0, 0, 0, sizeof(t_edit_proxy), CLASS_PD | CLASS_NOINLET, A_NULL);
    class_addanything(edit_proxy_class, (t_method)edit_proxy_any);
}
