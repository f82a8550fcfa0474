// The plot on the patch canvas: frame, points, nubs and outline, and showing
// and hiding them with the window. The host's other widget operations are in
// view_widget.cpp, presses and drags in view_pointer.cpp.
#include "qplot.h"

static unsigned long id(const void *p) { return (unsigned long)(t_int)p; }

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
void qplot_drawplot(t_qplot *x, t_glist *canvas)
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

static void qplot_send_release_binding(t_qplot *x, t_glist *canvas)
{
    sys_vgui(".x%lx.c bind %lx_frame <ButtonRelease> {pdsend [concat %s _mouserelease \\;]}\n",
             id(canvas), id(x), x->x_bindname->s_name);
}

// Ends every message that changes the points or the ranges.
void qplot_redraw(t_qplot *x)
{
    if (!qplot_isvisible(x)) return;
    t_glist *canvas = glist_getcanvas(x->x_glist);
    qplot_drawplot(x, canvas);
    qplot_send_release_binding(x, canvas);
    qplot_draw_io_let(x);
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

// Showing draws what the box has in its canvas's current mode: while the
// canvas is edited that includes the edit outline, which otherwise only
// entering edit mode draws (a zoom shows every box again while editing goes
// on).
void qplot_vis(t_gobj *z, t_glist *glist, int vis)
{
    t_qplot *x = (t_qplot *)z;
    if (!vis) {
        qplot_erase(x, glist);
        return;
    }
    t_glist *canvas = glist_getcanvas(glist);
    qplot_drawplot(x, canvas);
    qplot_send_release_binding(x, canvas);
    if (x->x_edit && !x->x_outline) qplot_outline_rect(x, glist, "black");
    qplot_draw_io_let(x);
}

// The outline rectangle over the plot in glist, in the colour given. It
// replaces any outline the object had, so there is never more than one.
void qplot_outline_rect(t_qplot *x, t_glist *glist, const char *colour)
{
    int z = x->x_zoom;
    int left = text_xpix(&x->x_obj, glist), top = text_ypix(&x->x_obj, glist);
    unsigned long c = id(glist_getcanvas(glist)), o = id(x);
    sys_vgui(".x%lx.c delete %lx_outline\n", c, o);
    sys_vgui(".x%lx.c create rectangle %d %d %d %d -tags %lx_outline -outline %s -width %d\n",
             c, left, top, left + x->x_width * z, top + x->x_height * z, o, colour, z);
}

// With the outline setting on the outline shows (blue while selected); off,
// it goes, except in edit mode, where the edit outline stays until editing
// ends. Callers make the visibility test.
void qplot_draw_outline(t_qplot *x)
{
    if (x->x_outline)
        qplot_outline_rect(x, x->x_glist, x->x_selected ? "blue" : "black");
    else if (!x->x_edit)
        sys_vgui(".x%lx.c delete %lx_outline\n", id(glist_getcanvas(x->x_glist)), id(x));
}
