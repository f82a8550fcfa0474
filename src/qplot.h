// The plotter's shared record and the functions its modules offer each other.
#pragma once

#include <m_pd.h>
#include <g_canvas.h>

#include "pick_index.h"

// Symbols the host or other binaries may see; everything else is hidden.
#ifdef _WIN32
#define QPLOT_EXPORT extern "C" __declspec(dllexport)
#else
#define QPLOT_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct t_edit_proxy;
struct t_tclline;

struct t_qplot {
    t_object x_obj;
    t_glist *x_glist;          // canvas that holds the box; never changes
    t_edit_proxy *x_proxy;
    t_symbol *x_bindname;      // "#<object id>": how the GUI reaches us
    int x_zoom;
    int x_width;               // unzoomed pixels, at least 10
    int x_height;              // unzoomed pixels, at least 10
    int x_cursor_x;            // 0..x_width from the left edge
    int x_cursor_y;            // 0..x_height from the bottom edge
    int x_snd_set;
    int x_rcv_set;
    int x_edit;                // canvas edit mode as last seen
    int x_selected;
    int x_outline;
    int x_flag_send;
    int x_flag_receive;
    int x_flagmode;
    int x_latch;
    t_symbol *x_rcv;           // bound receive name, or &s_
    t_symbol *x_rcv_raw;
    t_symbol *x_snd;           // send name for output, or &s_
    t_symbol *x_snd_raw;
    t_outlet *x_outlet;
    t_binbuf *x_textbuf;       // borrowed from the text object last read
    t_float x_pointscale;
    t_float x_xmin;
    t_float x_xspan;           // never 0
    t_float x_ymin;
    t_float x_yspan;           // never 0
    // The atoms of the object's own text that gave the send and receive
    // names at creation, 0 for none: where saving finds them as written.
    int x_snd_at;
    int x_rcv_at;
    int x_redraw_queued;       // a full redraw waits in the host's GUI queue
    t_pick x_pick;             // the points' identifiers and positions, for picking
    int *x_pick_gone;          // while an answer is delivered: set if we are freed
};

struct t_edit_proxy {
    t_object p_obj;
    t_symbol *p_sym;           // ".x<canvas>": the canvas's editor messages
    t_clock *p_clock;          // frees the proxy one tick after its owner went
    t_qplot *p_owner;          // null once the owner is freed
};

// view.cpp: drawing
int qplot_isvisible(t_qplot *x);
void qplot_drawplot(t_qplot *x, t_glist *canvas);
void qplot_redraw(t_qplot *x);
void qplot_redraw_now(t_qplot *x);
void qplot_view_free(t_qplot *x);
int qplot_update_start(t_qplot *x, t_tclline *l);
void qplot_update_add(t_tclline *l, const char *ident);
void qplot_update_point(t_qplot *x, const char *ident);
void qplot_update_remember_highlight(t_qplot *x);
void qplot_draw_io_let(t_qplot *x);
void qplot_outline_rect(t_qplot *x, t_glist *glist, const char *colour);
void qplot_draw_outline(t_qplot *x);
void qplot_erase(t_qplot *x, t_glist *glist);
void qplot_vis(t_gobj *z, t_glist *glist, int vis);

// view_widget.cpp: the host's widget operations, zoom and the size callback
QPLOT_EXPORT t_widgetbehavior qplot_widgetbehavior;
void qplot_view_setup(t_class *c);

// view_pointer.cpp: presses and drags in the plot
int qplot_click(t_gobj *z, t_glist *glist, int xpix, int ypix, int shift, int alt, int dbl,
                int doit);
void qplot_pointer_setup(t_class *c);

// settings.cpp: send, receive, outline and latch
void qplot_send(t_qplot *x, t_symbol *s);
void qplot_receive(t_qplot *x, t_symbol *s);
void qplot_outline(t_qplot *x, t_floatarg f);
void qplot_settings_setup(t_class *c);

// plotter_save.cpp: the patch line and the names as written
void qplot_get_snd_rcv(t_qplot *x);
void qplot_save_setup(t_class *c);

// settings_dialog.cpp: the properties dialog
QPLOT_EXPORT void qplot_properties(t_gobj *z, t_glist *owner);
void qplot_dialog_setup(t_class *c);

// pointset.cpp
void qplot_pointset_setup(t_class *c);

// picking.cpp: "nearest", and the copy of the dictionary it answers from
void qplot_pick_new(t_qplot *x);
void qplot_pick_free(t_qplot *x);
void qplot_pick_points(t_qplot *x, int n, const t_atom *v);
void qplot_pick_labels(t_qplot *x, int n, const t_atom *v);
void qplot_pick_touch(t_qplot *x, t_symbol *s);
void qplot_pick_setpoint(t_qplot *x, t_symbol *s, t_float fx, t_float fy);
void qplot_pick_clear(t_qplot *x);
void qplot_picking_setup(t_class *c);

// gui_procs.cpp: the shared Tcl procedures, sent once at load
void qplot_send_gui_procs(void);

// edit_proxy.cpp
void edit_proxy_setup(void);
t_edit_proxy *edit_proxy_new(t_qplot *owner, t_symbol *canvasname);
void edit_proxy_release(t_edit_proxy *p);
