/* [bindprobe]: a test-only object that reports what is bound to a name.
   "NAME" posts "bindprobe NAME: none" when nothing is bound to it, else the
   class name of the receiver ("bindlist" when several things are bound). */
#include <m_pd.h>

static t_class *bindprobe_class;

static void bindprobe_anything(t_pd *x, t_symbol *s, int argc, t_atom *argv)
{
    (void)x; (void)argc; (void)argv;
    post("bindprobe %s: '%s'", s->s_name,
         s->s_thing ? class_getname(pd_class(s->s_thing)) : "none");
}

static void *bindprobe_new(void)
{
    return pd_new(bindprobe_class);
}

void bindprobe_setup(void)
{
    bindprobe_class = class_new(gensym("bindprobe"), (t_newmethod)bindprobe_new, 0,
                                sizeof(t_object), CLASS_DEFAULT, 0);
    class_addanything(bindprobe_class, (t_method)bindprobe_anything);
}
