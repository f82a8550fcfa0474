# The GUI's side of drawing a plotter's points. The plug-in draws the frame
# and then sends the ovals it worked out from its copy of the points
# (::qplot::draw_begin, ::qplot::draw, ::qplot::draw_end), or, while that
# copy is not whole, calls ::qplot::walk, which creates one oval per entry
# of the point dictionary that lies within the ranges; single-point
# messages call ::qplot::update, which changes only the ovals of the points
# they name.
#
# Besides the dictionary, a drawn plotter O keeps, all removed when it is
# erased or freed:
#   O_items     dictionary: identifier -> its oval (hidden while the point is
#               out of range or incomplete). The walk appends to it as a flat
#               list, which becomes a dictionary once the GUI is idle, after
#               the ovals are shown, or at the first update before then
#   O_topitem   the topmost of the frame and the ovals: a point added to the
#               dictionary later is drawn just above it, as a walk would
#   O_known     how many entries the dictionary had when the walk ran, plus
#               those added since
#   O_unhighlighted  identifiers whose size a highlight has divided back
#               since the ovals were last brought up to date
#   O_keys      the dictionary's keys, between ::qplot::draw_begin and
#               ::qplot::draw_end
namespace eval ::qplot {}

# Every drawing of a point, by the walk and by an update, goes through the
# same steps, so that both give the same coordinates to the last bit. An
# entry that lacks a key or holds no numbers is passed over, not an error.
# An entry in the form the loader makes (x, y, size and class in this order)
# is read as a list, any other as a dictionary.
#
# ::qplot::place sets box (the oval's corners) and fill in the caller and
# returns whether the point is drawn.
proc ::qplot::place {v left top w h xmin xspan ymin yspan scale} {
    upvar box box fill fill
    if {([catch {lassign $v kx x ky y ks size kc fill}]
         || !($kx eq "x" && $ky eq "y" && $ks eq "size" && $kc eq "class" && [llength $v] == 8))
        && [catch {
            set x [dict get $v x]
            set y [dict get $v y]
            set size [dict get $v size]
            set fill [dict get $v class]
        }]} {return 0}
    if {[catch {
        set sx [expr {($x - $xmin) / $xspan}]
        set sy [expr {($y - $ymin) / $yspan}]
        set r [expr {$scale * $size * 0.5}]
    }]} {return 0}
    if {!($sx >= 0 && $sx <= 1 && $sy >= 0 && $sy <= 1)} {return 0}
    set px [expr {$left + $sx * $w}]
    set py [expr {$top + (1 - $sy) * $h}]
    set box [list [expr {$px - $r}] [expr {$py - $r}] [expr {$px + $r}] [expr {$py + $r}]]
    return 1
}

# Draws every point of plotter o on canvas c, in the dictionary's order, over
# the frame just drawn: the walk the GUI does itself when the plug-in's copy
# of the points is not whole, and when an update needs every point placed
# anew. It only appends what it drew to a list and leaves making that list a
# dictionary, which updates look points up in, until after the ovals are
# shown.
proc ::qplot::walk {o c left top w h xmin xspan ymin yspan scale} {
    upvar #0 ${o}_pointdict d ${o}_items items ${o}_topitem above ${o}_known known
    unset -nocomplain items ::${o}_unhighlighted
    set items {}
    set above [lindex [$c find withtag ${o}_frame] end]
    set known 0
    if {![info exists d]} return
    set known [dict size $d]
    set tag ${o}_points
    dict for {key v} $d {
        if {[place $v $left $top $w $h $xmin $xspan $ymin $yspan $scale]} {
            lappend items $key [$c create oval {*}$box -fill $fill -tags $tag]
        }
    }
    if {[llength $items]} {
        set above [lindex $items end]
        after idle [list ::qplot::index $o]
    }
}

# Forgets what the plotter drew, when its ovals are erased or it is freed.
proc ::qplot::forget_drawn {o} {
    unset -nocomplain ::${o}_items ::${o}_topitem ::${o}_known ::${o}_unhighlighted \
        ::${o}_keys
}

# Draws the ovals the plug-in worked out from its copy of the dictionary for
# plotter o on canvas c, over the frame just drawn, and keeps what the walk
# keeps: ::qplot::draw_begin, one ::qplot::draw for each run of ovals, then
# ::qplot::draw_end. The three lists of a run are base64 text of
# little-endian binary, in the order drawn: each oval's entry index in the
# dictionary (32-bit), its corners (four doubles) and its fill (an 8-bit
# index into ::qplot::colours). The corners are the very doubles the walk's
# expr would give, so both ways of drawing leave the same canvas. Between
# begin and end ${o}_keys holds the dictionary's keys.
proc ::qplot::draw_begin {o c} {
    upvar #0 ${o}_pointdict d ${o}_items items ${o}_topitem above ${o}_known known \
        ${o}_keys keys
    unset -nocomplain items ::${o}_unhighlighted
    set items {}
    set above [lindex [$c find withtag ${o}_frame] end]
    set known 0
    set keys {}
    if {[info exists d]} {
        set known [dict size $d]
        set keys [dict keys $d]
    }
}

proc ::qplot::draw {o c entries corners fills} {
    upvar #0 ${o}_items items ${o}_keys keys
    variable colours
    binary scan [binary decode base64 $entries] iu* entries
    binary scan [binary decode base64 $corners] q* corners
    binary scan [binary decode base64 $fills] cu* fills
    set tag ${o}_points
    foreach i $entries {x1 y1 x2 y2} $corners f $fills {
        lappend items [lindex $keys $i] \
            [$c create oval $x1 $y1 $x2 $y2 -fill [lindex $colours $f] -tags $tag]
    }
}

proc ::qplot::draw_end {o} {
    upvar #0 ${o}_items items ${o}_topitem above
    unset -nocomplain ::${o}_keys
    if {[llength $items]} {
        set above [lindex $items end]
        after idle [list ::qplot::index $o]
    }
}

# Makes the walk's list of drawn points the dictionary that updates read,
# if the object still has one.
proc ::qplot::index {o} {
    upvar #0 ${o}_items items
    if {[info exists items]} {dict size $items}
}

# Brings the ovals of the named points (and of those a highlight divided
# back) up to date after their entries changed, leaving every other item as
# it is. A point keeps its place in the stacking order while it moves, hides
# or shows again; a point new to the dictionary goes on top of the others.
# Only an entry the last walk passed over that now has to be drawn needs a
# new walk, since nothing short of one knows where it lies among the others.
proc ::qplot::update {o c left top w h xmin xspan ymin yspan scale args} {
    upvar #0 ${o}_pointdict d ${o}_items items ${o}_topitem above ${o}_known known \
        ${o}_unhighlighted undone
    if {[info exists undone]} {
        set args [concat $undone $args]
        unset undone
    }
    if {![info exists above] || ![info exists d]} return
    foreach key $args {
        if {![dict exists $d $key]} continue
        set shown [place [dict get $d $key] $left $top $w $h $xmin $xspan $ymin $yspan $scale]
        if {[dict exists $items $key]} {
            set item [dict get $items $key]
            if {$shown} {
                $c coords $item {*}$box
                $c itemconfigure $item -fill $fill -state normal
            } else {
                $c itemconfigure $item -state hidden
            }
        } elseif {[dict size $d] > $known} {
            incr known
            if {$shown} {
                set item [$c create oval {*}$box -fill $fill -tags ${o}_points]
            } else {
                set item [$c create oval 0 0 0 0 -state hidden -tags ${o}_points]
            }
            $c raise $item $above
            set above $item
            dict set items $key $item
        } elseif {$shown} {
            $c delete ${o}_points
            walk $o $c $left $top $w $h $xmin $xspan $ymin $yspan $scale
            $c raise ${o}_outline
            $c raise ${o}_in
            $c raise ${o}_out
            return
        }
    }
}
