// The plotter's shared record and the functions its modules offer each other.
#pragma once

#include <m_pd.h>
#include <g_canvas.h>

// Symbols the host or other binaries may see; everything else is hidden.
#define QPLOT_EXPORT extern "C" __attribute__((visibility("default")))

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
    int x_redraw_queued;       // a full redraw waits in the host's GUI queue
};

struct t_edit_proxy {
    t_object p_obj;
    t_symbol *p_sym;           // ".x<canvas>": the canvas's editor messages
    t_clock *p_clock;          // frees the proxy one tick after its owner went
    t_qplot *p_owner;          // null once the owner is freed
};

// view.cpp
QPLOT_EXPORT t_widgetbehavior qplot_widgetbehavior;
void qplot_view_setup(t_class *c);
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
void qplot_erase(t_qplot *x, t_glist *glist);
void qplot_mouserelease(t_qplot *x);

// pointset.cpp
void qplot_pointset_setup(t_class *c);

// gui_procs.cpp: the shared Tcl procedures, sent once at load
void qplot_send_gui_procs(void);

// edit_proxy.cpp
void edit_proxy_setup(void);
t_edit_proxy *edit_proxy_new(t_qplot *owner, t_symbol *canvasname);
void edit_proxy_release(t_edit_proxy *p);
