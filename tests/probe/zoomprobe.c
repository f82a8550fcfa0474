/* [zoomprobe]: a test-only object that calls the "zoom" method of whatever
   is bound to a name, as the host does when a canvas is zoomed, with values
   the host itself never passes. "NAME F" calls it with F; "NAME nan" with a
   NaN, which no message can carry. */
#include <math.h>
#include <string.h>

#include <m_pd.h>

typedef void (*t_zoomfn)(void *x, t_floatarg f);

static t_class *zoomprobe_class;

static void zoomprobe_anything(t_pd *x, t_symbol *s, int argc, t_atom *argv)
{
    t_float f = 0;
    t_zoomfn fn;
    (void)x;
    if (argc > 0 && argv[0].a_type == A_FLOAT)
        f = argv[0].a_w.w_float;
    else if (argc > 0 && argv[0].a_type == A_SYMBOL && !strcmp(argv[0].a_w.w_symbol->s_name, "nan"))
        f = NAN;
    if (!s->s_thing || !(fn = (t_zoomfn)zgetfn(s->s_thing, gensym("zoom"))))
    {
        post("zoomprobe %s: no zoom method", s->s_name);
        return;
    }
    fn(s->s_thing, f);
    post("zoomprobe %s: called", s->s_name);
}

static void *zoomprobe_new(void)
{
    return pd_new(zoomprobe_class);
}

void zoomprobe_setup(void)
{
    zoomprobe_class = class_new(gensym("zoomprobe"), (t_newmethod)zoomprobe_new, 0,
                                sizeof(t_object), CLASS_DEFAULT, 0);
    class_addanything(zoomprobe_class, (t_method)zoomprobe_anything);
}
