// The box in the patch editor: its rectangle, moving, selecting and deleting
// it, the canvas zoom, and the size callback that redraws the plot.
#include "view.h"

#include "numbers.h"
#include "settings.h"

static void qplot_getrect(t_gobj *z, t_glist *glist, int *x1, int *y1, int *x2, int *y2)
{
    t_qplot *x = (t_qplot *)z;
    t_qplot_box b = qplot_box(x, glist);
    *x1 = (int)b.left;
    *y1 = (int)b.top;
    *x2 = qplot_clamp_int(b.left + b.width);
    *y2 = qplot_clamp_int(b.top + b.height);
}

// dx and dy are unzoomed; the canvas moves by them times the zoom.
static void qplot_displace(t_gobj *z, t_glist *glist, int dx, int dy)
{
    t_qplot *x = (t_qplot *)z;
    x->x_obj.te_xpix += dx;
    x->x_obj.te_ypix += dy;
    if (!qplot_isvisible(x)) return;
    unsigned long c = qplot_id(glist_getcanvas(glist)), o = qplot_id(x);
    long long mx = (long long)dx * x->x_zoom, my = (long long)dy * x->x_zoom;
    sys_vgui(".x%lx.c move %lx_outline %lld %lld\n", c, o, mx, my);
    sys_vgui(".x%lx.c move %lx_frame %lld %lld\n", c, o, mx, my);
    sys_vgui(".x%lx.c move %lx_points %lld %lld\n", c, o, mx, my);
    if (x->x_rcv == &s_) sys_vgui(".x%lx.c move %lx_in %lld %lld\n", c, o, mx, my);
    if (x->x_snd == &s_) sys_vgui(".x%lx.c move %lx_out %lld %lld\n", c, o, mx, my);
    canvas_fixlinesfor(glist, &x->x_obj);
}

// The host selects and deselects the box in the canvas that holds it; the
// outline turns blue or back (qplot_draw_look).
static void qplot_select(t_gobj *z, t_glist *, int state)
{
    t_qplot *x = (t_qplot *)z;
    x->x_selected = state ? 1 : 0;
    qplot_draw_look(x);
}

// The host removes the box's own items through vis; the cords are ours to
// remove.
static void qplot_delete(t_gobj *z, t_glist *glist)
{
    canvas_deletelinesfor(glist, (t_text *)z);
}

// The host calls this directly with the canvas's new zoom, also while a
// window is still being made; the host shows the box again at the new size
// right after. The pointer divides by the zoom, so anything below 1 (or not
// a number) is 1.
static void qplot_zoom(t_qplot *x, t_floatarg f)
{
    int z = qplot_trunc(f);
    x->x_zoom = z < 1 || z == INT_MAX ? 1 : z;
    qplot_draw_look(x);
}

// A confirmation that the box has the given size: if it does, the frame and
// points are drawn again over the old ones, and in edit mode the outline
// setting is turned on.
static void qplot_size_callback(t_qplot *x, t_floatarg w, t_floatarg h)
{
    post("callback");
    if ((t_float)x->x_width != w || (t_float)x->x_height != h) {
        pd_error(x, "strange size");
        return;
    }
    if (!qplot_isvisible(x)) return;
    post("visible");
    t_glist *canvas = glist_getcanvas(x->x_glist);
    post("----callback");
    qplot_drawplot(x, canvas);
    post("----called-back");
    canvas_fixlinesfor(x->x_glist, &x->x_obj);
    if (qplot_editing(x) || x->x_outline) qplot_outline(x, 1);
}

static t_widgetbehavior qplot_widgetbehavior;

void qplot_view_setup(t_class *c)
{
    qplot_widgetbehavior.w_getrectfn = qplot_getrect;
    qplot_widgetbehavior.w_displacefn = qplot_displace;
    qplot_widgetbehavior.w_selectfn = qplot_select;
    qplot_widgetbehavior.w_activatefn = 0;
    qplot_widgetbehavior.w_deletefn = qplot_delete;
    qplot_widgetbehavior.w_visfn = qplot_vis;
    qplot_widgetbehavior.w_clickfn = qplot_click;
    class_setwidget(c, &qplot_widgetbehavior);
    qplot_ranges_setup(c);
    class_addmethod(c, (t_method)qplot_zoom, gensym("zoom"), A_CANT, A_NULL);
    class_addmethod(c, (t_method)qplot_size_callback, gensym("_qplotsize"), A_DEFFLOAT,
                    A_DEFFLOAT, A_NULL);
}
