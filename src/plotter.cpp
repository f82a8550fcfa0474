// The [quarn.plotter] class: registration, creation and teardown.
#include <stdio.h>

#include "plotter.h"

#include "edit_proxy.h"
#include "plotter_args.h"
#include "pointset.h"
#include "settings.h"
#include "view.h"

static t_class *qplot_class;

static void *qplot_new(t_symbol *, int argc, t_atom *argv)
{
    t_qplot *x = (t_qplot *)pd_new(qplot_class);
    t_qplot_args args;

    // Read the arguments before anything is bound or made, so that a refused
    // box leaves no proxy, binding or inlet behind.
    if (!qplot_parse_args(argc, argv, &args)) {
        pd_error(x, "[quarn.plotter]: improper args");
        pd_free(&x->x_obj.ob_pd);
        return 0;
    }

    qplot_pointset_new(x);
    inlet_new(&x->x_obj, &x->x_obj.ob_pd, gensym("setlabels"), gensym("setlabels"));
    x->x_glist = canvas_getcurrent();
    x->x_zoom = x->x_glist->gl_zoom;

    // The host names a canvas ".x%lx" of its address read as a t_int (on
    // 64-bit Windows only the low half fits); the proxy must hear that name.
    char name[64];
    snprintf(name, sizeof(name), ".x%lx", qplot_id(x->x_glist));
    x->x_proxy = edit_proxy_new(x, gensym(name));

    snprintf(name, sizeof(name), "#%lx", qplot_id(x));
    x->x_bindname = gensym(name);
    pd_bind(&x->x_obj.ob_pd, x->x_bindname);

    x->x_latch = args.latch;
    x->x_hover = args.hover;
    x->x_rcv = x->x_rcv_raw = x->x_snd = x->x_snd_raw = &s_;
    x->x_edit = x->x_glist->gl_edit;
    x->x_outline = args.outline;
    x->x_pointscale = 3;
    x->x_width = args.width;
    x->x_height = args.height;
    x->x_xmin = 0;
    x->x_xspan = 1;
    x->x_ymin = 0;
    x->x_yspan = 1;
    if (args.snd) x->x_snd = args.snd;
    if (args.rcv) x->x_rcv = args.rcv;
    // argument i is atom i + 1 of the object's own text, after the class name
    x->x_snd_at = args.snd_at + 1;
    x->x_rcv_at = args.rcv_at + 1;

    qplot_receive_bind(x);
    x->x_outlet = outlet_new(&x->x_obj, &s_bang);
    qplot_gui_add(x);
    return x;
}

static void qplot_free(t_qplot *x)
{
    if (!x->x_proxy) return;  // refused at creation: nothing was set up
    qplot_deliveries_end(x);
    qplot_gui_remove(x);
    qplot_receive_release(x);
    pd_unbind(&x->x_obj.ob_pd, x->x_bindname);
    qplot_view_free(x);
    qplot_pointset_free(x);
    edit_proxy_release(x->x_proxy);
    gfxstub_deleteforkey(x);
}

QPLOT_EXPORT void setup_quarn0x2eplotter(void)
{
    qplot_class = class_new(gensym("quarn.plotter"), (t_newmethod)qplot_new,
                            (t_method)qplot_free, sizeof(t_qplot), CLASS_DEFAULT,
                            A_GIMME, 0);
    qplot_settings_setup(qplot_class);
    qplot_view_setup(qplot_class);
    qplot_pointer_setup(qplot_class);
    qplot_pointset_setup(qplot_class);
    qplot_picking_setup(qplot_class);
    edit_proxy_setup();
    qplot_save_setup(qplot_class);
    qplot_dialog_setup(qplot_class);
    qplot_gui_setup();
}
