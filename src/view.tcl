# The GUI's side of drawing a plotter: the canvas items the plug-in tells it
# to make, move, recolour, show, hide and delete. The plug-in works out
# every oval from its copy of the points and names it by the index of its
# entry there; nothing here computes a coordinate or reads the dictionary.
#
# A full redraw is ::qplot::draw_begin, one ::qplot::draw for each run of
# ovals, then ::qplot::draw_end; single-point messages change their ovals
# with ::qplot::ovals. The plot is one stretch of the canvas's stacking
# order: the frame, the ovals in the order of their entries, the outline,
# the nubs. It stays where the plot's first drawing put it, below the boxes
# made after it: the frame is made once and then moved, new ovals go just
# above the oval of the entry before theirs, and the outline and the nubs
# just above the frame and the ovals (::qplot::restack).
#
# A drawn plotter keeps, in the namespace ::qplot::O of its id:
#   frame    the frame's item
#   top      the topmost of the frame and the ovals
#   runs     the runs of ovals of the last full redraw (::qplot::item), in
#            which a single-point message finds an entry's oval
#   starts   the first entry index of each run, for finding its run
#   drawn    how many ovals the runs hold
#   fills    their fills as drawn, in order, one byte each
#   touched  the places among them of the ovals changed since (both go
#            once there are more places than ovals, or an oval is made)
#   added    entry index -> oval, for the ovals single-point messages made
#   old      the ovals there were, their fills and the places changed,
#            between ::qplot::draw_begin and ::qplot::draw_end
#   first, made  the items made by the redraw under way, {FIRST LAST} each
namespace eval ::qplot {}

# The frame at these corners, with this line width and border: made when
# the plotter has none, otherwise moved, which keeps its place among the
# canvas's items.
proc ::qplot::draw_frame {o c x1 y1 x2 y2 width border} {
    namespace upvar [of $o] frame frame top top
    if {[info exists frame] && "${o}_frame" in [$c gettags $frame]} {
        $c coords $frame $x1 $y1 $x2 $y2
        $c itemconfigure $frame -width $width -outline $border
        return
    }
    set frame [$c create rectangle $x1 $y1 $x2 $y2 -width $width -outline $border -fill white \
        -tags ${o}_frame]
    set top $frame
}

# The outline and the nubs just above the frame and the ovals, in this
# order, wherever those lie among the canvas's items.
proc ::qplot::restack {o c} {
    namespace upvar [of $o] top top
    if {![info exists top]} return
    $c raise ${o}_out $top
    $c raise ${o}_in $top
    $c raise ${o}_outline $top
}

# Forgets what the plotter drew, when its items are deleted.
proc ::qplot::forget_drawn {o} {
    namespace upvar [of $o] frame frame top top runs runs starts starts drawn drawn \
        fills fills touched touched added added old old made made
    unset -nocomplain frame top runs starts drawn fills touched added old made
}

# Draws the ovals the plug-in worked out for plotter o on canvas c, over its
# frame: ::qplot::draw_begin, one ::qplot::draw for each run of ovals, then
# ::qplot::draw_end. A run gives the entry index of its first oval and three
# lists, base64 text of little-endian binary in the order drawn: each
# oval's entry index (32-bit, rising; {} where they follow each other from
# the first), its corners (four doubles) and its fill (an 8-bit index into
# ::qplot::colours).
#
# The ovals already on the canvas are drawn anew, in their stacking order,
# which moving them keeps: moving an oval costs Tk a third of deleting it
# and creating another, and a run whose ovals keep the fills they had, with
# none of them changed since, is only moved. Ovals left over are deleted;
# those still missing are made and go just above the last of the others,
# or the frame. The entry indices stay as they came until a single-point
# message looks one up.
proc ::qplot::draw_begin {o c} {
    namespace upvar [of $o] runs runs starts starts drawn drawn fills fills touched touched \
        old old added added made made
    set old [list [$c find withtag ${o}_points] {} {}]
    if {[info exists fills]} {
        lset old 1 $fills
        lset old 2 [lsort -integer -unique $touched]
    }
    set runs {}
    set starts {}
    set drawn 0
    set fills {}
    set touched {}
    set made {}
    unset -nocomplain added
}

proc ::qplot::draw {o c first entries corners fills} {
    namespace upvar [of $o] runs runs starts starts drawn base fills drawnfills old old made made
    variable colours
    lassign $old olditems oldfills oldtouched
    binary scan [binary decode base64 $corners] q* corners
    set bytes [binary decode base64 $fills]
    binary scan $bytes cu* fills
    set n [llength $fills]
    set moved [expr {min($n, [llength $olditems] - $base)}]
    set items {}
    if {$moved > 0} {
        set last [expr {$base + $moved - 1}]
        set items [lrange $olditems $base $last]
        set some [lrange $corners 0 [expr {4 * $moved - 1}]]
        set t [lsearch -sorted -integer -bisect $oldtouched $last]
        if {[string range $oldfills $base $last] eq [string range $bytes 0 $moved-1]
            && ($t < 0 || [lindex $oldtouched $t] < $base)} {
            foreach {x1 y1 x2 y2} $some item $items {
                $c coords $item $x1 $y1 $x2 $y2
            }
        } else {
            foreach {x1 y1 x2 y2} $some f [lrange $fills 0 $moved-1] item $items {
                $c coords $item $x1 $y1 $x2 $y2
                $c itemconfigure $item -fill [lindex $colours $f] -state normal
            }
        }
        set corners [lrange $corners [expr {4 * $moved}] end]
        set fills [lrange $fills $moved end]
    }
    # the ovals still missing, made one after the other: their items follow
    # each other
    set created [expr {$n - max($moved, 0)}]
    set tag ${o}_points
    foreach {x1 y1 x2 y2} $corners f $fills {
        set new [$c create oval $x1 $y1 $x2 $y2 -fill [lindex $colours $f] -tags $tag]
    }
    if {$created > 0} {
        set one [expr {$new - $created + 1}]
        lappend made [list $one $new]
    }
    # the run's items: the first where they follow each other, as they do
    # when made in one loop and as the earlier ones were drawn
    if {$moved <= 0} {
        set items $one
    } elseif {[lindex $items 0] + $moved - 1 == [lindex $items end]
              && ($created == 0 || [lindex $items end] + 1 == $one)
              && [lsort -integer $items] eq $items} {
        set items [lindex $items 0]
    } elseif {$created > 0} {
        for {set i $one} {$i <= $new} {incr i} {lappend items $i}
    }
    append drawnfills $bytes
    lappend starts $first
    lappend runs [list $base $first $n $entries 0 $items]
    incr base $n
}

proc ::qplot::draw_end {o c} {
    namespace upvar [of $o] drawn drawn old old frame frame top top made made
    set olditems [lindex $old 0]
    set moved [expr {min($drawn, [llength $olditems])}]
    if {[llength $olditems] > $moved} {$c delete {*}[lrange $olditems $moved end]}
    set top [expr {$moved ? [lindex $olditems $moved-1] : $frame}]
    if {[llength $made]} {
        settle $c $top $made
        set top [lindex $made end end]
    }
    unset old made
}

# The items made (ranges {FIRST LAST}) went on top of the canvas; they
# belong just above the item under. What lay above it before goes back over
# them, or, where that is more than was made, they go down instead.
proc ::qplot::settle {c under made} {
    set first [lindex $made 0 0]
    set count 0
    foreach range $made {incr count [expr {[lindex $range 1] - [lindex $range 0] + 1}]}
    set lift {}
    set i $under
    while {[set i [$c find above $i]] ne "" && $i < $first} {
        if {[llength $lift] == $count} {
            set prev $under
            foreach range $made {
                for {set i [lindex $range 0]} {$i <= [lindex $range 1]} {incr i} {
                    $c raise $i $prev
                    set prev $i
                }
            }
            return
        }
        lappend lift $i
    }
    foreach i $lift {$c raise $i}
}

# The oval of the entry at index e, and its place among the ovals of the
# runs if it has one there; {} where it has none. A run of ovals is {BASE
# FIRST N ENTRIES DECODED ITEMS}: its ovals' place among those of all runs
# (drawn in all, their fills in fills), its first entry index, how many
# ovals it has, their entry indices, and their items. The indices are {}
# where they follow each other, otherwise base64 as they came until the
# first lookup decodes them for good; the items are the first where they
# follow each other, otherwise their list.
proc ::qplot::item {o e} {
    namespace upvar [of $o] added added runs runs starts starts
    if {[info exists added] && [dict exists $added $e]} {return [list [dict get $added $e]]}
    if {![info exists runs]} return
    set r [lsearch -sorted -integer -bisect $starts $e]
    if {$r < 0} return
    lassign [lindex $runs $r] base first n entries decoded ovals
    if {$entries eq ""} {
        set k [expr {$e - $first}]
        if {$k >= $n} return
    } else {
        set k [lsearch -sorted -integer -exact [entries $o $r] $e]
        if {$k < 0} return
    }
    return [list [nth $ovals $k] [expr {$base + $k}]]
}

# The item of the k-th oval of a run whose items are ovals.
proc ::qplot::nth {ovals k} {
    if {[llength $ovals] == 1} {return [expr {$ovals + $k}]}
    return [lindex $ovals $k]
}

# The entry indices of run r, as a list.
proc ::qplot::entries {o r} {
    namespace upvar [of $o] runs runs
    lassign [lindex $runs $r] base first n entries decoded
    if {$entries eq ""} {
        set l {}
        for {set i $first} {$i < $first + $n} {incr i} {lappend l $i}
        return $l
    }
    if {!$decoded} {
        binary scan [binary decode base64 $entries] iu* entries
        lset runs $r 3 $entries
        lset runs $r 4 1
    }
    return $entries
}

# The ovals of single entries, as the plug-in worked them out after a
# single-point message changed them, each change one of
#   {E}                      E's oval hidden
#   {E X1 Y1 X2 Y2 FILL}     E's oval at these corners, with this fill, shown
#   {E X1 Y1 X2 Y2 FILL A}   E has no oval yet: one is made and goes just
#                            above the oval of entry A (-1: the frame)
# A hidden oval keeps its place in the stacking order until it shows again.
proc ::qplot::ovals {o c args} {
    namespace upvar [of $o] fills fills touched touched drawn drawn added added top top \
        frame frame
    foreach change $args {
        lassign $change e x1 y1 x2 y2 fill above
        if {[llength $change] == 7} {
            # the corners go by coords, which reads "-inf" as a number where
            # create would take it for an option
            set item [$c create oval 0 0 0 0 -fill $fill -tags ${o}_points]
            $c coords $item $x1 $y1 $x2 $y2
            set under [expr {$above < 0 ? $frame : [lindex [item $o $above] 0]}]
            $c raise $item $under
            if {$under == $top} {set top $item}
            dict set added $e $item
            # the ovals' places no longer match the fills kept
            unset -nocomplain fills touched
            continue
        }
        lassign [item $o $e] item at
        if {$item eq ""} continue
        # a record of the changes kept no longer than the drawing is
        if {$at ne "" && [info exists fills]} {
            lappend touched $at
            if {[llength $touched] > $drawn} {unset fills touched}
        }
        if {[llength $change] == 1} {
            $c itemconfigure $item -state hidden
        } else {
            $c coords $item $x1 $y1 $x2 $y2
            $c itemconfigure $item -fill $fill -state normal
        }
    }
}
