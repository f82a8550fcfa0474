// The plot on the patch canvas: frame, points and nubs, and showing and
// hiding them with the window.
#include "qplot.h"

static unsigned long id(const void *p) { return (unsigned long)p; }

// The Tk canvas of the patch window exists only while the window is mapped
// and the box is shown in it; a line sent to it at any other time raises
// "invalid command name" in the GUI. Every drawing path except vis, which the
// host calls exactly when showing or hiding the box, checks this first.
int qplot_isvisible(t_qplot *x)
{
    return glist_isvisible(x->x_glist) && gobj_shouldvis(&x->x_obj.te_g, x->x_glist);
}

// The frame, then a walk over the point dictionary inside the GUI that
// creates one oval per point within the ranges. The walk runs in its own
// scope, so it leaves no globals behind, and skips entries that lack a key or
// hold no numbers instead of failing halfway through the dictionary.
// Earlier frames and ovals are deleted first so a redraw never piles up items.
static void qplot_drawplot(t_qplot *x, t_glist *canvas)
{
    int z = x->x_zoom;
    int left = text_xpix(&x->x_obj, x->x_glist), top = text_ypix(&x->x_obj, x->x_glist);
    int w = x->x_width * z, h = x->x_height * z;
    unsigned long c = id(canvas), o = id(x);

    sys_vgui(".x%lx.c delete %lx_frame\n", c, o);
    sys_vgui(".x%lx.c delete %lx_points\n", c, o);
    sys_vgui(".x%lx.c create rectangle %d %d %d %d -width %d -outline %s -fill white -tags %lx_frame\n",
             c, left, top, left + w, top + h, z, x->x_outline ? "black" : "white", o);
    sys_vgui("if {[info exists %lx_pointdict]} {apply {{d} {\n", o);
    sys_vgui("  dict for {key val} $d {\n");
    sys_vgui("    if {!([dict exists $val x] && [dict exists $val y] && [dict exists $val size] && [dict exists $val class])} continue\n");
    sys_vgui("    dict with val {}\n");
    sys_vgui("    if {[catch {\n");
    sys_vgui("      set scaledx [expr {($x - %f) / %f}]\n", x->x_xmin, x->x_xspan);
    sys_vgui("      set scaledy [expr {($y - %f) / %f}]\n", x->x_ymin, x->x_yspan);
    sys_vgui("      set halfsize [expr {%f * $size * 0.5}]\n", x->x_pointscale);
    sys_vgui("    }]} continue\n");
    sys_vgui("    if {$scaledx >= 0 && $scaledx <= 1 && $scaledy >= 0 && $scaledy <= 1} {\n");
    sys_vgui("      set xP [expr {%d + $scaledx * %d}]\n", left, w);
    sys_vgui("      set yP [expr {%d + (1 - $scaledy) * %d}]\n", top, h);
    sys_vgui("      .x%lx.c create oval [expr {$xP - $halfsize}] [expr {$yP - $halfsize}] [expr {$xP + $halfsize}] [expr {$yP + $halfsize}] -fill $class -tags %lx_points\n",
             c, o);
    sys_vgui("    }\n");
    sys_vgui("  }\n");
    sys_vgui("}} $%lx_pointdict}\n", o);
}

// Inlet and outlet nubs show only in edit mode, and only for the ends that
// no receive or send name stands in for.
void qplot_draw_io_let(t_qplot *x)
{
    int z = x->x_zoom;
    int left = text_xpix(&x->x_obj, x->x_glist), top = text_ypix(&x->x_obj, x->x_glist);
    int right = left + x->x_width * z, bottom = top + x->x_height * z;
    unsigned long c = id(glist_getcanvas(x->x_glist)), o = id(x);

    sys_vgui(".x%lx.c delete %lx_in\n", c, o);
    if (x->x_edit && x->x_rcv == &s_) {
        sys_vgui(".x%lx.c create rectangle %d %d %d %d -fill black -tags %lx_in\n",
                 c, left, top, left + 7 * z, top + 3 * z, o);
        sys_vgui(".x%lx.c create rectangle %d %d %d %d -fill black -tags %lx_in\n",
                 c, right, top, right - 7 * z, top + 3 * z, o);
    }
    sys_vgui(".x%lx.c delete %lx_out\n", c, o);
    if (x->x_edit && x->x_snd == &s_)
        sys_vgui(".x%lx.c create rectangle %d %d %d %d -fill black -tags %lx_out\n",
                 c, left, bottom, left + 7 * z, bottom - 3 * z, o);
}

static void qplot_draw(t_qplot *x, t_glist *canvas)
{
    qplot_drawplot(x, canvas);
    sys_vgui(".x%lx.c bind %lx_frame <ButtonRelease> {pdsend [concat %s _mouserelease \\;]}\n",
             id(canvas), id(x), x->x_bindname->s_name);
    qplot_draw_io_let(x);
}

// Ends every message that changes the points or the ranges.
void qplot_redraw(t_qplot *x)
{
    if (!qplot_isvisible(x)) return;
    qplot_draw(x, glist_getcanvas(x->x_glist));
}

void qplot_erase(t_qplot *x, t_glist *glist)
{
    unsigned long c = id(glist_getcanvas(glist)), o = id(x);
    sys_vgui(".x%lx.c delete %lx_frame\n", c, o);
    sys_vgui(".x%lx.c delete %lx_points\n", c, o);
    sys_vgui(".x%lx.c delete %lx_outline\n", c, o);
    sys_vgui(".x%lx.c delete %lx_in\n", c, o);
    sys_vgui(".x%lx.c delete %lx_out\n", c, o);
}

static void qplot_vis(t_gobj *z, t_glist *glist, int vis)
{
    t_qplot *x = (t_qplot *)z;
    if (vis)
        qplot_draw(x, glist_getcanvas(glist));
    else
        qplot_erase(x, glist);
}

static void qplot_getrect(t_gobj *z, t_glist *glist, int *x1, int *y1, int *x2, int *y2)
{
    t_qplot *x = (t_qplot *)z;
    *x1 = text_xpix(&x->x_obj, glist);
    *y1 = text_ypix(&x->x_obj, glist);
    *x2 = *x1 + x->x_width * x->x_zoom;
    *y2 = *y1 + x->x_height * x->x_zoom;
}

static void qplot_delete(t_gobj *z, t_glist *glist)
{
    canvas_deletelinesfor(glist, (t_text *)z);
}

// Releasing the button over the frame reports here; nothing depends on it.
void qplot_mouserelease(t_qplot *) {}

t_widgetbehavior qplot_widgetbehavior;

void qplot_view_setup(t_class *c)
{
    qplot_widgetbehavior.w_getrectfn = qplot_getrect;
    qplot_widgetbehavior.w_deletefn = qplot_delete;
    qplot_widgetbehavior.w_visfn = qplot_vis;
    class_setwidget(c, &qplot_widgetbehavior);
}
