/* [colourstandin]: a test-only library that exports a colour table of the
   same name as the plotter's own, as an unrelated external might. */
#include <m_pd.h>

const char *colours[8] = {"pink", "pink", "pink", "pink", "pink", "pink", "pink", "pink"};

void colourstandin_setup(void)
{
    post("colourstandin: loaded, %s", colours[0]);
}
