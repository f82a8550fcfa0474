// The edit proxy: a hidden receiver bound to the canvas's own name, so that
// the plotter hears its window's editor messages and can show its nubs and
// edit outline while the canvas is being edited.
#include "numbers.h"
#include "qplot.h"

static t_class *edit_proxy_class;

// The editor messages that place a new box, then "selectall": placed by hand
// (the Put menu), a box and selecting all switch the canvas to editing
// without an "editmode" that the proxy would hear. The first five also come
// with a place and contents (obj X Y CLASS ...) when a patch builds itself;
// the host then puts the box without touching edit mode. The GUI boxes
// after them are always placed by hand, whatever their arguments.
static const char *const editing_selectors[] = {
    "obj", "msg", "floatatom", "symbolatom", "text", "bng", "toggle", "numbox",
    "vslider", "hslider", "vradio", "hradio", "vumeter", "mycnv", "selectall",
};
static const int n_editing = sizeof(editing_selectors) / sizeof(*editing_selectors);
static const int n_placeable = 5;
static t_symbol *s_editmode;
static t_symbol *s_editing[n_editing];

static void edit_proxy_draw_editing(t_qplot *x)
{
    if (!qplot_isvisible(x)) return;
    if (!x->x_outline) qplot_outline_rect(x, x->x_glist, "black");
    qplot_draw_io_let(x);
}

static void edit_proxy_leave_editing(t_qplot *x)
{
    if (!qplot_isvisible(x)) return;
    unsigned long c = (unsigned long)(t_int)glist_getcanvas(x->x_glist);
    unsigned long o = (unsigned long)(t_int)x;
    if (!x->x_outline) sys_vgui(".x%lx.c delete %lx_outline\n", c, o);
    sys_vgui(".x%lx.c delete %lx_in\n", c, o);
    sys_vgui(".x%lx.c delete %lx_out\n", c, o);
}

static void edit_proxy_any(t_edit_proxy *p, t_symbol *s, int argc, t_atom *argv)
{
    t_qplot *x = p->p_owner;
    if (!x) return;
    if (s == s_editmode) {
        // Without a number there is no edit mode to follow.
        if (argc < 1 || argv[0].a_type != A_FLOAT) return;
        int v = qplot_trunc(argv[0].a_w.w_float);
        if (v == x->x_edit) return;
        x->x_edit = v;
        if (v)
            edit_proxy_draw_editing(x);
        else
            edit_proxy_leave_editing(x);
        return;
    }
    for (int i = 0; i < n_editing; i++) {
        if (s == s_editing[i]) {
            if (i < n_placeable && argc >= 2) return;
            if (x->x_edit == 1) return;
            x->x_edit = 1;
            edit_proxy_draw_editing(x);
            return;
        }
    }
}

// The owner can be freed while a message to the canvas name is being
// delivered to this very proxy, so it unbinds and frees itself only here,
// from a clock, once that delivery is over.
static void edit_proxy_free(t_edit_proxy *p)
{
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
    p->p_clock = clock_new(p, (t_method)edit_proxy_free);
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
    s_editmode = gensym("editmode");
    for (int i = 0; i < n_editing; i++) s_editing[i] = gensym(editing_selectors[i]);
}
