// The plot on the patch canvas: frame, points, nubs and outline, and showing
// and hiding them with the window. The host's other widget operations are in
// view_widget.cpp, presses and drags in view_pointer.cpp.
#include "qplot.h"
#include "tclline.h"

static unsigned long id(const void *p) { return (unsigned long)(t_int)p; }

t_qplot_box qplot_box(t_qplot *x, t_glist *glist)
{
    long long z = x->x_zoom;
    return {text_xpix(&x->x_obj, glist), text_ypix(&x->x_obj, glist), x->x_width * z,
            x->x_height * z};
}

// The Tk canvas of the patch window exists only while the window is mapped
// and the box is shown in it; a line sent to it at any other time raises
// "invalid command name" in the GUI. Every drawing path except vis, which the
// host calls exactly when showing or hiding the box, checks this first.
int qplot_isvisible(t_qplot *x)
{
    return glist_isvisible(x->x_glist) && gobj_shouldvis(&x->x_obj.te_g, x->x_glist);
}

// The frame, then the walk over the point dictionary inside the GUI
// (::qplot::walk in view.tcl), which creates one oval per point within the
// ranges and skips entries that lack a key or hold no numbers. The earlier
// frame and ovals are deleted first, so that redraws never pile up items.
void qplot_drawplot(t_qplot *x, t_glist *canvas)
{
    t_qplot_box b = qplot_box(x, x->x_glist);
    unsigned long c = id(canvas), o = id(x);

    sys_vgui(".x%lx.c delete %lx_frame\n", c, o);
    sys_vgui(".x%lx.c delete %lx_points\n", c, o);
    sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -width %d -outline %s -fill white -tags %lx_frame\n",
             c, b.left, b.top, b.left + b.width, b.top + b.height, x->x_zoom,
             x->x_outline ? "black" : "white", o);
    sys_vgui("::qplot::walk %lx .x%lx.c %lld %lld %lld %lld %f %f %f %f %f\n", o, c, b.left,
             b.top, b.width, b.height, x->x_xmin, x->x_xspan, x->x_ymin, x->x_yspan,
             x->x_pointscale);
    // the new frame and ovals went on top of everything: the outline of a
    // selected or edited box and the nubs go back over them
    sys_vgui("foreach t {outline in out} {.x%lx.c raise %lx_$t}\n", c, o);
}

// Inlet and outlet nubs show only in edit mode, and only for the ends that
// no receive or send name stands in for.
void qplot_draw_io_let(t_qplot *x)
{
    t_qplot_box b = qplot_box(x, x->x_glist);
    long long z = x->x_zoom, left = b.left, top = b.top;
    long long right = left + b.width, bottom = top + b.height;
    unsigned long c = id(glist_getcanvas(x->x_glist)), o = id(x);

    sys_vgui(".x%lx.c delete %lx_in\n", c, o);
    if (qplot_editing(x) && x->x_rcv == &s_) {
        sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -fill black -tags %lx_in\n",
                 c, left, top, left + 7 * z, top + 3 * z, o);
        sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -fill black -tags %lx_in\n",
                 c, right, top, right - 7 * z, top + 3 * z, o);
    }
    sys_vgui(".x%lx.c delete %lx_out\n", c, o);
    if (qplot_editing(x) && x->x_snd == &s_)
        sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -fill black -tags %lx_out\n",
                 c, left, bottom, left + 7 * z, bottom - 3 * z, o);
}

static void qplot_draw(t_qplot *x, t_glist *canvas)
{
    qplot_drawplot(x, canvas);
    sys_vgui(".x%lx.c bind %lx_frame <ButtonRelease> {pdsend [concat %s _mouserelease \\;]}\n",
             id(canvas), id(x), x->x_bindname->s_name);
    qplot_draw_io_let(x);
}

static void qplot_redraw_queued(t_gobj *client, t_glist *)
{
    t_qplot *x = (t_qplot *)client;
    x->x_redraw_queued = 0;
    if (!qplot_isvisible(x)) return;
    qplot_draw(x, glist_getcanvas(x->x_glist));
}

// Draws everything now, superseding a redraw that is still queued.
void qplot_redraw_now(t_qplot *x)
{
    sys_unqueuegui(x);
    qplot_redraw_queued(&x->x_obj.te_g, x->x_glist);
}

// Ends every message that changes the points or the ranges. The dictionary
// lines of the message have gone out already; the redraw waits in the host's
// GUI queue until the host next updates the GUI, so that any number of
// messages in between cost one redraw, and the host holds the queue back
// while the GUI has not caught up with what it was sent before.
void qplot_redraw(t_qplot *x)
{
    if (!qplot_isvisible(x)) return;
    x->x_redraw_queued = 1;
    sys_queuegui(x, x->x_glist, qplot_redraw_queued);
}

// Single-point messages change only their points' ovals, through
// ::qplot::update in the GUI, which is told the geometry a full redraw would
// use. Nothing is sent while the object is not shown or while a full redraw
// is on its way, which will draw those points anyway.
int qplot_update_start(t_qplot *x, t_tclline *l)
{
    if (x->x_redraw_queued || !qplot_isvisible(x)) return 0;
    t_qplot_box b = qplot_box(x, x->x_glist);
    tclline_start(l);
    tclline_printf(l, "::qplot::update %lx .x%lx.c %lld %lld %lld %lld %f %f %f %f %f", id(x),
                   id(glist_getcanvas(x->x_glist)), b.left, b.top, b.width, b.height, x->x_xmin,
                   x->x_xspan, x->x_ymin, x->x_yspan, x->x_pointscale);
    return 1;
}

void qplot_update_add(t_tclline *l, const char *ident)
{
    tclline_printf(l, " ");
    tclline_word(l, ident);
}

void qplot_update_point(t_qplot *x, const char *ident)
{
    t_tclline l;
    if (!qplot_update_start(x, &l)) return;
    qplot_update_add(&l, ident);
    tclline_end(&l);
}

// Before a highlight's undo script: the points it is about to divide back
// will need their ovals brought up to date by the next update, also when
// the highlight itself is refused and that update comes with a later
// message.
void qplot_update_remember_highlight(t_qplot *x)
{
    if (x->x_redraw_queued || !qplot_isvisible(x)) return;
    sys_vgui("if {[info exists %lx_highlighted]} {lappend %lx_unhighlighted {*}$%lx_highlighted}\n",
             id(x), id(x), id(x));
}

// Removes the GUI's record of the object's drawn points.
static void qplot_forget_drawn(t_qplot *x)
{
    unsigned long o = id(x);
    sys_vgui("unset -nocomplain %lx_items %lx_topitem %lx_known %lx_unhighlighted\n", o, o, o, o);
}

// Forgets the object's queued redraw and its drawn points; for the object's
// destruction.
void qplot_view_free(t_qplot *x)
{
    sys_unqueuegui(x);
    if (qplot_have_gui()) qplot_forget_drawn(x);
}

void qplot_erase(t_qplot *x, t_glist *glist)
{
    unsigned long c = id(glist_getcanvas(glist)), o = id(x);
    sys_vgui(".x%lx.c delete %lx_frame\n", c, o);
    sys_vgui(".x%lx.c delete %lx_points\n", c, o);
    sys_vgui(".x%lx.c delete %lx_outline\n", c, o);
    sys_vgui(".x%lx.c delete %lx_in\n", c, o);
    sys_vgui(".x%lx.c delete %lx_out\n", c, o);
    qplot_forget_drawn(x);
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
    sys_unqueuegui(x);
    x->x_redraw_queued = 0;
    qplot_draw(x, glist_getcanvas(glist));
    if (qplot_editing(x) && !x->x_outline) qplot_outline_rect(x, glist, "black");
}

// The outline rectangle over the plot in glist, in the colour given. It
// replaces any outline the object had, so there is never more than one.
void qplot_outline_rect(t_qplot *x, t_glist *glist, const char *colour)
{
    t_qplot_box b = qplot_box(x, glist);
    unsigned long c = id(glist_getcanvas(glist)), o = id(x);
    sys_vgui(".x%lx.c delete %lx_outline\n", c, o);
    sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -tags %lx_outline -outline %s -width %d\n",
             c, b.left, b.top, b.left + b.width, b.top + b.height, o, colour, x->x_zoom);
}

// With the outline setting on the outline shows (blue while selected); off,
// it goes, except in edit mode, where the edit outline stays until editing
// ends. Callers make the visibility test.
void qplot_draw_outline(t_qplot *x)
{
    if (x->x_outline)
        qplot_outline_rect(x, x->x_glist, x->x_selected ? "blue" : "black");
    else if (!qplot_editing(x))
        sys_vgui(".x%lx.c delete %lx_outline\n", id(glist_getcanvas(x->x_glist)), id(x));
}
