// The plot on the patch canvas: frame, points, nubs and outline, and showing
// and hiding them with the window. The host's other widget operations are in
// view_widget.cpp, presses and drags in view_pointer.cpp.
#include "view.h"

#include "pointset_rules.h"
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
// host calls exactly when showing or hiding the box, checks this first; it
// also makes sure that the GUI has our procedures (qplot_have_gui).
int qplot_isvisible(t_qplot *x)
{
    return glist_isvisible(x->x_glist) && gobj_shouldvis(&x->x_obj.te_g, x->x_glist) &&
           qplot_have_gui();
}

t_plot_view qplot_plot_view(t_qplot *x, const t_qplot_box *b)
{
    return {b->left,   b->top,    b->width, b->height,      x->x_xmin,
            x->x_xspan, x->x_ymin, x->x_yspan, x->x_pointscale};
}

// The frame's border colour: black with the outline setting, white (the
// patch's own background) without.
static const char *qplot_border_colour(t_qplot *x)
{
    return x->x_outline ? "black" : "white";
}

// The frame, then one oval per point within the ranges, in the order of
// the entries, worked out from the store (view_walk.cpp). The frame is made
// by the first drawing and moved by every later one, and the ovals already
// there are moved, so that the plot keeps the place in the canvas's
// stacking order that its first drawing gave it.
void qplot_drawplot(t_qplot *x, t_glist *canvas)
{
    t_qplot_box b = qplot_box(x, x->x_glist);
    qplot_forget_unlit(x);
    sys_vgui("::qplot::draw_frame %lx .x%lx.c %lld %lld %lld %lld %d %s\n", qplot_id(x),
             qplot_id(canvas), b.left, b.top, b.left + b.width, b.top + b.height, x->x_zoom,
             qplot_border_colour(x));
    qplot_draw_ovals(x, canvas, &b);
}

// The box's look, worked out from the record alone and drawn whole, as it
// must be now: the frame's border colour; the outline rectangle, blue while
// selected, otherwise black while the canvas is edited or the outline
// setting is on, and none else; the inlet and outlet nubs while the canvas
// is edited, for the ends that no receive or send name stands in for. The
// outline and nubs are deleted and made anew, so there is never more than
// one of each, and go just above the frame and the points, below whatever
// lay above those (::qplot::restack). Every change to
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
    sys_vgui("::qplot::restack %lx .x%lx.c\n", o, c);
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

// Single-point messages change only the ovals of the entries they changed,
// worked out here exactly as a full redraw would draw them, unless the box
// is not shown or a full redraw is already on its way. The GUI is told each
// entry's oval by the entry's index: hidden, or at its corners with its
// fill; an entry that has no oval yet gets one just above the oval of the
// nearest entry before it that has one (or the frame), so that the ovals
// stay in the order of their entries. The corners go as the shortest text
// that reads back as the same doubles, which the GUI gets as binary from a
// full redraw.
void qplot_update_begin(t_qplot *x, t_view_update *u, t_tclline *l)
{
    u->u_line = l;
    u->u_changes = 0;
    u->u_on = !x->x_redraw_queued && qplot_isvisible(x);
    if (!u->u_on) return;
    t_qplot_box b = qplot_box(x, x->x_glist);
    u->u_view = qplot_plot_view(x, &b);
    // the ovals a refused highlight left as they were come up to date now
    for (uint32_t k = 0; k < x->x_nunlit; k++)
        qplot_update_entry(x, u, store_find(&x->x_store, x->x_unlit[k]));
    qplot_forget_unlit(x);
}

void qplot_update_entry(t_qplot *x, t_view_update *u, long entry)
{
    if (!u->u_on || entry < 0) return;
    t_store *s = &x->x_store;
    t_tclline *l = u->u_line;
    uint32_t e = (uint32_t)entry;
    double box[4];
    int fill = plot_oval(s, e, &u->u_view, box);
    int has = store_has_oval(s, e);
    if (fill < 0 && !has) return;
    if (!u->u_changes++) {
        tclline_start(l);
        tclline_printf(l, "::qplot::ovals %lx .x%lx.c", qplot_id(x),
                       qplot_id(glist_getcanvas(x->x_glist)));
    }
    tclline_printf(l, " {%lu", (unsigned long)e);
    if (fill >= 0) {
        for (double c : box) {
            tclline_text(l, " ");
            tclline_double(l, c);
        }
        tclline_printf(l, " %s", colours[fill]);
        if (!has) {
            tclline_printf(l, " %ld", store_oval_before(s, e));
            store_set_oval(s, e, 1);
        }
    }
    tclline_text(l, "}");
}

void qplot_update_end(t_qplot *, t_view_update *u)
{
    if (u->u_changes) tclline_end(u->u_line);
}

void qplot_update_one(t_qplot *x, long e)
{
    t_tclline l;
    t_view_update u;
    qplot_update_begin(x, &u, &l);
    qplot_update_entry(x, &u, e);
    qplot_update_end(x, &u);
}

void qplot_forget_unlit(t_qplot *x)
{
    if (x->x_unlit) freebytes(x->x_unlit, x->x_nunlit * sizeof(t_symbol *));
    x->x_unlit = 0;
    x->x_nunlit = 0;
}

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
    qplot_forget_unlit(x);
}
void qplot_erase(t_qplot *x, t_glist *glist)
{
    unsigned long c = qplot_id(glist_getcanvas(glist)), o = qplot_id(x);
    store_forget_ovals(&x->x_store);
    qplot_forget_unlit(x);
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
    if (!qplot_have_gui()) return;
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
