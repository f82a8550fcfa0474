// What the plotter is meant to do, kept apart from it: the point dictionary
// and highlight list the GUI must hold, the object's settings, the items it
// must have on the canvas, and what it prints and outputs.
#pragma once

#include "dict_model.h"
#include "fuzz_steps.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fuzz {

using Entry = dictmodel::Entry;
using Dict = dictmodel::Dict;

struct Rect {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Item {
    bool present = false;
    Rect r;
    std::string colour;  // fill of an oval, outline colour of a rectangle
    int width = 1;
    long seq = 0;        // creation order: the canvas stacks items so
};

// What must be on the canvas for the object.
struct View {
    Item frame;
    std::vector<Item> ovals;
    std::vector<Item> in;   // 0 or 2
    Item out;
    Item outline;
    bool release_bound = false;
    void clear();
};

struct Plotter {
    int width = 10, height = 10, outline = 1, latch = 0, edit = 0, selected = 0, zoom = 1;
    int hover = 0;
    std::string snd, rcv;  // as used; "" for none
    std::string snd_raw, rcv_raw;
    double scale = 3, xmin = 0, xspan = 1, ymin = 0, yspan = 1;  // t_float values
    double cx = 0, cy = 0;  // unzoomed, fractions of a pixel at zoom 2
    int xpix = 20, ypix = 60;  // unzoomed place on the canvas
};

class Model {
public:
    Model();
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // --- the patch around the plotter, as the runner changes it --------
    bool exists = true;       // the plotter is on the patch
    bool ok_enabled = false;  // the class has the dialog's "ok" method
    bool window_open = true;
    int canvas_edit = 0;     // the host's edit flag (one bit)
    int canvas_zoom = 1;
    bool others_selected = false;
    bool grabbing = false;
    int grab_x = 0, grab_y = 0;
    std::string dollar_zero;  // the patch's $0
    // atoms of the texts fz_pts and fz_lab
    std::vector<Atom> texts[2];
    std::vector<std::string> big_ids;  // rows of a generated text: ids
    std::vector<std::pair<std::string, std::string>> big_xy;
    bool text_big[2] = {false, false};

    Plotter p;
    Dict dict;  // the point dictionary and the highlight list
    View view;

    // Expected console output and outlet/send output, in order.
    std::string out;

    bool visible() const { return window_open; }
    int left() const { return p.xpix * canvas_zoom; }
    int top() const { return p.ypix * canvas_zoom; }

    // A message reaching the plotter's left inlet, or its right inlet.
    void message(const std::string& sel, const std::vector<Atom>& args, bool right);
    // Editor messages to the canvas name and the patch name.
    void canvas_name_message(const std::string& sel, const std::vector<Atom>& args);
    void patch_message(const std::string& sel, const std::vector<Atom>& args);
    // Mouse events on the canvas, in canvas pixels.
    void mouse_down(int x, int y);
    void mouse_motion(int x, int y);
    void mouse_up(int x, int y);
    void key_arrow(const std::string& key, int shift);
    void click_empty();      // a press and release on an empty spot
    void cut();
    void create(const std::vector<Atom>& args, int x, int y);  // a new box
    void close_window();
    void open_window();

    // Plug-in pieces, mirrored.
    void redraw();
    void update();
    void drawplot();
    void vis();
    void erase();
    void look();
    void select(int state);
    void zoom_method(double z);


private:
    bool hit(int x, int y) const;
    void output(const std::string& sel = "");
    void error(const std::string& text);
    void post(const std::string& text);
    void setpoints(const std::string& name);
    void setlabels(const std::string& name);
    void setpoint(const std::string& id, double x, double y, double size, double colour);
    void highlight(const std::vector<Atom>& args);
    void send(const std::string& s);
    void receive(const std::string& s);
    void outline_msg(double f);
    void ok(const std::vector<Atom>& args);
    void size_callback(double w, double h);
    void follow_edit();
    void canvas_editmode(double f);
    void canvas_selectall();
    std::string realize(const std::string& s) const;
    std::string atom_text(const Atom& a) const;  // atom_gensym

    long seq_ = 0;
};

// Methods of the plotter's class: the argument types as registered.
// 'f' A_FLOAT, 'F' A_DEFFLOAT, 's' A_SYMBOL, 'S' A_DEFSYM, 'g' A_GIMME,
// 'c' A_CANT.
const std::map<std::string, std::string>& method_table(bool with_ok);

}  // namespace fuzz
