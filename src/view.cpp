// The plot on the patch canvas: frame, points, nubs and outline, and showing
// and hiding them with the window. The host's other widget operations are in
// view_widget.cpp, presses and drags in view_pointer.cpp.
#include "view.h"

#include "tclline.h"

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

// The frame's border colour: black with the outline setting, white (the
// patch's own background) without.
static const char *qplot_border_colour(t_qplot *x)
{
    return x->x_outline ? "black" : "white";
}

// The frame, then one oval per point within the ranges, in the dictionary's
// order, passing over entries that lack a key or hold no numbers: worked
// out by the plug-in from its copy of the points (view_walk.cpp), or, while
// the copy is not whole, by the walk over the dictionary inside the GUI
// (::qplot::walk in view.tcl). The earlier frame is deleted first, and so
// are the earlier ovals before the GUI's walk, so that redraws never pile
// up items; the plug-in's ovals move those already there instead, which
// keeps the plot's place among the canvas's items.
void qplot_drawplot(t_qplot *x, t_glist *canvas)
{
    t_qplot_box b = qplot_box(x, x->x_glist);
    unsigned long c = qplot_id(canvas), o = qplot_id(x);

    sys_vgui(".x%lx.c delete %lx_frame\n", c, o);
    sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -width %d -outline %s -fill white -tags %lx_frame\n",
             c, b.left, b.top, b.left + b.width, b.top + b.height, x->x_zoom,
             qplot_border_colour(x), o);
    if (!qplot_walk_copy(x, canvas, &b)) {
        sys_vgui(".x%lx.c delete %lx_points\n", c, o);
        sys_vgui("::qplot::walk %lx .x%lx.c %lld %lld %lld %lld %f %f %f %f %f\n", o, c, b.left,
                 b.top, b.width, b.height, x->x_xmin, x->x_xspan, x->x_ymin, x->x_yspan,
                 x->x_pointscale);
    }
    // the new frame and ovals may have gone on top of everything: the
    // outline of a selected or edited box and the nubs go back over them
    sys_vgui("foreach t {outline in out} {.x%lx.c raise %lx_$t}\n", c, o);
}

// The box's look, worked out from the record alone and drawn whole, as it
// must be now: the frame's border colour; the outline rectangle, blue while
// selected, otherwise black while the canvas is edited or the outline
// setting is on, and none else; the inlet and outlet nubs while the canvas
// is edited, for the ends that no receive or send name stands in for. The
// outline and nubs are deleted and made anew, so there is never more than
// one of each and they lie over the frame and the points. Every change to
// the selection, the outline setting, the edit mode, the names or the zoom
// ends in qplot_draw_look, which draws only while the box is shown; a whole
// draw, which the host's vis also makes, draws the look unasked. The edit
// mode drawn is kept, so that the edit proxy draws again when the canvas
// has left it since, also when that was between two of its ticks.
static void draw_look(t_qplot *x)
{
    t_qplot_box b = qplot_box(x, x->x_glist);
    long long z = x->x_zoom, left = b.left, top = b.top;
    long long right = left + b.width, bottom = top + b.height;
    unsigned long c = qplot_id(glist_getcanvas(x->x_glist)), o = qplot_id(x);
    int editing = qplot_editing(x);
    x->x_edit = editing;

    sys_vgui(".x%lx.c itemconfigure %lx_frame -outline %s\n", c, o, qplot_border_colour(x));
    sys_vgui(".x%lx.c delete %lx_outline\n", c, o);
    if (x->x_selected || editing || x->x_outline)
        sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -tags %lx_outline -outline %s -width %d\n",
                 c, left, top, right, bottom, o, x->x_selected ? "blue" : "black", x->x_zoom);
    sys_vgui(".x%lx.c delete %lx_in\n", c, o);
    if (editing && x->x_rcv == &s_) {
        sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -fill black -tags %lx_in\n",
                 c, left, top, left + 7 * z, top + 3 * z, o);
        sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -fill black -tags %lx_in\n",
                 c, right, top, right - 7 * z, top + 3 * z, o);
    }
    sys_vgui(".x%lx.c delete %lx_out\n", c, o);
    if (editing && x->x_snd == &s_)
        sys_vgui(".x%lx.c create rectangle %lld %lld %lld %lld -fill black -tags %lx_out\n",
                 c, left, bottom, left + 7 * z, bottom - 3 * z, o);
}

void qplot_draw_look(t_qplot *x)
{
    if (qplot_isvisible(x)) draw_look(x);
}

static void qplot_draw(t_qplot *x, t_glist *canvas)
{
    qplot_drawplot(x, canvas);
    sys_vgui(".x%lx.c bind %lx_frame <ButtonRelease> {pdsend [concat %s _mouserelease \\;]}\n",
             qplot_id(canvas), qplot_id(x), x->x_bindname->s_name);
    draw_look(x);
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
// use and where the points are in the dictionary: their calls carry both as
// one word, or {} while the object is not shown or a full redraw is on its
// way, which will draw those points anyway. qplot_view_begin writes the
// word up to the list of entry indices and returns 1, or writes {} and
// returns 0; the caller writes the indices and ends the word with
// qplot_view_end.
int qplot_view_begin(t_qplot *x, t_tclline *l)
{
    if (x->x_redraw_queued || !qplot_isvisible(x)) {
        tclline_text(l, " {}");
        return 0;
    }
    t_qplot_box b = qplot_box(x, x->x_glist);
    tclline_printf(l, " {.x%lx.c %lld %lld %lld %lld", qplot_id(glist_getcanvas(x->x_glist)),
                   b.left, b.top, b.width, b.height);
    // one number at a time: with 64-bit floats each may take 300 digits
    const t_float v[] = {x->x_xmin, x->x_xspan, x->x_ymin, x->x_yspan, x->x_pointscale};
    for (t_float f : v) {
        tclline_text(l, " ");
        tclline_number(l, f);
    }
    tclline_text(l, " {");
    return 1;
}

void qplot_view_end(t_tclline *l) { tclline_text(l, "}}"); }

// Removes the GUI's record of the object's drawn points.
static void qplot_forget_drawn(t_qplot *x)
{
    sys_vgui("::qplot::forget_drawn %lx\n", qplot_id(x));
}

// Forgets the object's queued redraw; for the object's destruction, where
// the point set's teardown forgets everything the GUI holds for it.
void qplot_view_free(t_qplot *x)
{
    sys_unqueuegui(x);
}
void qplot_erase(t_qplot *x, t_glist *glist)
{
    unsigned long c = qplot_id(glist_getcanvas(glist)), o = qplot_id(x);
    sys_vgui(".x%lx.c delete %lx_frame\n", c, o);
    sys_vgui(".x%lx.c delete %lx_points\n", c, o);
    sys_vgui(".x%lx.c delete %lx_outline\n", c, o);
    sys_vgui(".x%lx.c delete %lx_in\n", c, o);
    sys_vgui(".x%lx.c delete %lx_out\n", c, o);
    qplot_forget_drawn(x);
}

// Showing draws the box whole, with the look its record calls for.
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
}

// The point-size scale and the ranges change what every point's oval looks
// like, so each ends in a full redraw.
static void qplot_pointsizescale(t_qplot *x, t_floatarg scale)
{
    x->x_pointscale = scale > 1 ? scale : 1;
    qplot_redraw(x);
}

// A range runs from start at the left (bottom) edge to end at the right
// (top) edge; an empty range would divide by zero, so it spans 1 instead.
static void set_range(t_float *min, t_float *span, t_float start, t_float end)
{
    t_float d = end - start;
    *min = start;
    *span = d == 0 ? 1 : d;
}

static void qplot_xrange(t_qplot *x, t_floatarg start, t_floatarg end)
{
    set_range(&x->x_xmin, &x->x_xspan, start, end);
    qplot_redraw(x);
}

static void qplot_yrange(t_qplot *x, t_floatarg start, t_floatarg end)
{
    set_range(&x->x_ymin, &x->x_yspan, start, end);
    qplot_redraw(x);
}

static void qplot_range(t_qplot *x, t_floatarg start, t_floatarg end)
{
    set_range(&x->x_xmin, &x->x_xspan, start, end);
    set_range(&x->x_ymin, &x->x_yspan, start, end);
    qplot_redraw(x);
}

void qplot_ranges_setup(t_class *c)
{
    class_addmethod(c, (t_method)qplot_pointsizescale, gensym("pointsizescale"), A_FLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_xrange, gensym("xrange"), A_FLOAT, A_FLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_yrange, gensym("yrange"), A_FLOAT, A_FLOAT, A_NULL);
    class_addmethod(c, (t_method)qplot_range, gensym("range"), A_FLOAT, A_FLOAT, A_NULL);
}
