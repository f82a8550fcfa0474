/* [bindprobe]: a test-only object that reports what is bound to a name.
   "NAME" posts "bindprobe NAME: 'none'" when nothing is bound to it, else the
   class name of the receiver ('bindlist' when several things are bound),
   then "bindprobe NAME holds N" with the number of receivers. */
#include <string.h>

#include <m_pd.h>

/* the host's list of receivers of one name (m_pd.c), read only */
typedef struct _bindelem
{
    t_pd *e_who;
    struct _bindelem *e_next;
} t_bindelem;

typedef struct _bindlist
{
    t_pd b_pd;
    t_bindelem *b_list;
} t_bindlist;

static t_class *bindprobe_class;

static void bindprobe_anything(t_pd *x, t_symbol *s, int argc, t_atom *argv)
{
    (void)x; (void)argc; (void)argv;
    int n = 0;
    post("bindprobe %s: '%s'", s->s_name,
         s->s_thing ? class_getname(pd_class(s->s_thing)) : "none");
    if (s->s_thing && !strcmp(class_getname(pd_class(s->s_thing)), "bindlist"))
    {
        t_bindelem *e;
        for (e = ((t_bindlist *)s->s_thing)->b_list; e; e = e->e_next)
            n++;
    }
    else if (s->s_thing)
        n = 1;
    post("bindprobe %s holds %d", s->s_name, n);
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
