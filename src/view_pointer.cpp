// Presses, drags and hovering in the plot: the pointer's place, scaled into
// the plot's ranges, goes out of the outlet and then to the send name.
#include "view.h"

// Applies the upper bound first, then 0.
static double clamp(double v, int hi)
{
    if (v > hi) return hi;
    return v >= 0 ? v : 0;
}

// The place as "SEL X Y": a list for presses and drags, "hover" otherwise;
// 0 if what it reached freed the plotter.
static int qplot_output(t_qplot *x, t_symbol *sel)
{
    t_float fx = (t_float)x->x_cursor_x / (t_float)x->x_width * x->x_xspan + x->x_xmin;
    t_float fy = (t_float)x->x_cursor_y / (t_float)x->x_height * x->x_yspan + x->x_ymin;
    t_atom at[2];
    SETFLOAT(&at[0], fx);
    SETFLOAT(&at[1], fy);
    return qplot_deliver(x, sel, 2, at, 0);
}

// A drag moves the cursor by the pointer's movement, in unzoomed pixels and
// their fractions, so that every canvas pixel of the drag counts at any
// zoom; after the pointer has left the plot and come back the two no longer
// line up. The host calls once more with up set when the button is
// released; that is no step of the drag and outputs nothing. A plotter
// freed by what one of its drag's steps reached lets go of the grab with
// its box, and the host goes on reporting the drag to this function,
// without an object, until the button is released.
static void qplot_motion(void *z, t_floatarg dx, t_floatarg dy, t_floatarg up)
{
    t_qplot *x = (t_qplot *)z;
    if (!x || up != 0) return;
    x->x_cursor_x = clamp(x->x_cursor_x + (double)dx / x->x_zoom, x->x_width);
    x->x_cursor_y = clamp(x->x_cursor_y - (double)dy / x->x_zoom, x->x_height);
    qplot_output(x, &s_list);
}

// The host hands over presses inside the box's rectangle (doit set) and,
// on every motion over it with no button held and nothing being dragged,
// asks whether the box would take one (doit 0): it always would. Such a
// motion reports the place as "hover X Y" while hover is on, unless the
// canvas is being edited (with Ctrl held the host asks in edit mode too),
// and is otherwise neither output nor grabbed. The place is the pointer's
// own canvas pixel divided by the zoom, not rounded to the unzoomed grid, so
// that at zoom 2 a press reports where on the plot it was.
int qplot_click(t_gobj *z, t_glist *glist, int xpix, int ypix, int shift, int alt, int dbl,
                int doit)
{
    t_qplot *x = (t_qplot *)z;
    t_qplot_box b = qplot_box(x, glist);
    x->x_cursor_x = clamp((double)(xpix - b.left) / x->x_zoom, x->x_width);
    x->x_cursor_y = clamp(x->x_height - (double)(ypix - b.top) / x->x_zoom, x->x_height);
    if (!doit) {
        if (x->x_hover && !qplot_editing(x) && !glist_getcanvas(glist)->gl_edit)
            qplot_output(x, gensym("hover"));
        return 1;
    }
    if (!qplot_output(x, &s_list)) return 1;  // freed by what the press reached: no drag
    glist_grab(x->x_glist, &x->x_obj.te_g, qplot_motion, 0, xpix, ypix);
    return 1;
}

// Releasing the button over the frame reports here; nothing depends on it.
static void qplot_mouserelease(t_qplot *) {}

void qplot_pointer_setup(t_class *c)
{
    class_addmethod(c, (t_method)qplot_mouserelease, gensym("_mouserelease"), A_NULL);
}
