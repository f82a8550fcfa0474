# The GUI side of a test session: pd-gui's own Tcl, of whichever Pd version
# $::pdtest::guidir holds, minus everything that needs a person in front of
# the screen.
#
# pd-gui.tcl itself is evaluated (without its final call to main) and then
# its main runs, as for "pd-gui.tcl :PORT", a GUI that waits for pd to
# connect.  Every package pd-gui.tcl (or a package it loads) requires is
# sourced from that version's folder, except the person-facing ones: the Pd
# window, the menus and menu commands, the GUI preferences, the dialog panels,
# the help browser, and the GUI's built-in plug-ins (deken, docsdir).  Those
# are stood in by procedures made from that version's own file: the same
# names, the same argument lists, the same exports, each only writing down
# that it was called.  Below the real procedures, Tk's modal dialogs and
# popup menus answer as if the person cancelled them.  pd-gui's pdsend
# writes through ::pdtest::send, which counts every byte sent to pd.
#
# Set by the C++ side before this file is sourced:
#   ::pdtest::guidir   pd-gui's Tcl folder (/usr/lib/puredata/tcl, or a
#                      host's own TREE/tcl)
#   ::pdtest::port     (optional) the port to listen on
# Commands the C++ side provides:
#   ::pdtest::_raw DATA          everything read from pd, as read
#   ::pdtest::_error MSG INFO CHUNK
#   ::pdtest::_note KIND WINDOW  canvas created/mapped/destroyed/raised,
#                                connection made/lost, exit requested

namespace eval ::pdtest {
    variable sock ""
    variable listener ""
    # the port to listen on, 0 for the system's choice
    variable port
    if {![info exists port]} {set port 0}
    # bytes still to read before the connection is dropped; "" for never
    variable drop_left ""
    # every call to a stand-in: {name arg...}
    variable calls {}
    # posts that would have gone to the Pd window: {level message}
    variable posts {}
    # the packages (files in guidir) that are stood in, as glob patterns
    variable standin_packages {
        pdwindow pd_menus pd_menucommands pd_guiprefs helpbrowser
        dialog_* preferencewindow scrollbox scrollboxwindow
    }
    # every package loaded from guidir: {name real|standin}
    variable packages {}
    variable fonts {8 5 11 10 6 13 12 7 16 16 10 19 24 14 29 36 22 44}
    variable fonts_zoom2 {16 10 22 20 12 26 24 14 32 32 20 38 48 28 58 72 44 88}
}

proc ::pdtest::record {args} {
    lappend ::pdtest::calls $args
    return ""
}

# ---------------------------------------------------------------------------
# stand-ins made from the real files

proc ::pdtest::qualify {name ns} {
    if {[string match ::* $name]} {return $name}
    return [string trimright $ns :]::$name
}

# Walks a script without running it, collecting {name arglist} of every
# "proc" in it (also inside namespace eval, if and other bodies), the
# "namespace export" patterns as {namespace pattern} and the packages it
# provides.
proc ::pdtest::scan_script {text ns procsVar exportsVar providesVar} {
    upvar 1 $procsVar procs $exportsVar exports $providesVar provides
    set cmd ""
    foreach line [split $text \n] {
        if {$cmd eq "" && [string index [string trimleft $line] 0] eq "#"} continue
        append cmd $line \n
        if {![info complete $cmd]} continue
        # as Tcl reads it: a backslash-newline and the blanks after it are a space
        regsub -all {\\\n[ \t]*} $cmd " " c
        set c [string trim $c]
        set cmd ""
        if {$c eq "" || [catch {llength $c} n] || $n < 1} continue
        set word [lindex $c 0]
        if {$word eq "proc" && $n == 4} {
            lappend procs [list [qualify [lindex $c 1] $ns] [lindex $c 2]]
            continue
        }
        if {$word eq "namespace" && [lindex $c 1] eq "export"} {
            foreach p [lrange $c 2 end] {
                if {$p ne "-clear"} {lappend exports [list $ns $p]}
            }
            continue
        }
        if {$word eq "package" && [lindex $c 1] eq "provide" && $n == 4} {
            lappend provides [lrange $c 2 3]
            continue
        }
        set inner $ns
        if {$word eq "namespace" && [lindex $c 1] eq "eval" && $n == 4} {
            set inner [qualify [lindex $c 2] $ns]
        }
        foreach w [lrange $c 1 end] {
            if {[string first \n $w] >= 0} {
                scan_script $w $inner procs exports provides
            }
        }
    }
}

# Defines a recording stand-in for every procedure the file defines, with
# its argument list, and the file's exports and packages.
proc ::pdtest::stand_in_file {path} {
    set f [open $path]
    set text [read $f]
    close $f
    set procs {}
    set exports {}
    set provides {}
    scan_script $text :: procs exports provides
    foreach p $procs {
        lassign $p name arglist
        namespace eval ::[namespace qualifiers $name] {}
        proc $name $arglist [list ::pdtest::record_call $name]
    }
    foreach e $exports {
        lassign $e ns pattern
        namespace eval $ns [list namespace export $pattern]
    }
    foreach p $provides {
        package provide {*}$p
    }
}

# The body of every stand-in: writes down the name and the arguments given.
proc ::pdtest::record_call {name} {
    ::pdtest::record $name {*}[lrange [info level -1] 1 end]
}

# Runs BEFORE, then pd-gui's own procedure NAME, then AFTER, each with the
# arguments in $args.  NAME keeps its place, so names imported from it still
# reach the wrapper; pd-gui's own body runs in NAME's namespace.
proc ::pdtest::wrap {name before {after {}}} {
    set name [uplevel 1 [list namespace which -command $name]]
    set real [namespace qualifiers $name]::pdtest_real_[namespace tail $name]
    set arglist {}
    foreach a [info args $name] {
        if {[info default $name $a d]} {lappend arglist [list $a $d]} else {lappend arglist $a}
    }
    proc $real $arglist [info body $name]
    proc $name {args} "$before
        set result \[[list $real] {*}\$args\]
        $after
        return \$result"
}

proc ::pdtest::is_standin {package} {
    foreach pattern $::pdtest::standin_packages {
        if {[string match $pattern $package]} {return 1}
    }
    return 0
}

# pd-gui's packages are the files in its folder; Tcl's own come from Tcl.
set ::pdtest::tcl_package_unknown [package unknown]
proc ::pdtest::package_unknown {name args} {
    set path [file join $::pdtest::guidir $name.tcl]
    if {[file isfile $path]} {
        if {[is_standin $name]} {
            lappend ::pdtest::packages [list $name standin]
            stand_in_file $path
        } else {
            lappend ::pdtest::packages [list $name real]
            uplevel #0 [list source $path]
        }
        return
    }
    uplevel #0 $::pdtest::tcl_package_unknown [list $name] $args
}
package unknown ::pdtest::package_unknown

# ---------------------------------------------------------------------------
# pd-gui.tcl, without the call to main at its end, as if run from its folder

set ::pdtest::own_script [info script]
info script [file join $::pdtest::guidir pd-gui.tcl]
apply {{} {
    set path [info script]
    set f [open $path]
    set text [read $f]
    close $f
    set end [string last "\nmain \$::argc \$::argv" $text]
    if {$end < 0} {error "no call to main found in $path"}
    uplevel #0 [string range $text 0 $end]
}}

# the Pd window: keeps what would be shown, sets the DSP state like pd-gui
proc ::pdwindow::logpost {object_id level message} {
    lappend ::pdtest::posts [list $level $message]
}
proc ::pdwindow::fatal {message} {logpost {} 0 $message}
proc ::pdwindow::error {message} {logpost {} 1 $message}
proc ::pdwindow::post {message} {logpost {} 2 $message}
proc ::pdwindow::debug {message} {logpost {} 3 $message}
proc ::pdwindow::bug {message} {logpost {} 1 \
    [concat consistency check failed: $message]}
proc ::pdwindow::pdtk_post {message} {post $message}
proc ::pdwindow::endpost {} {logpost {} 2 "\n"}
proc ::pdwindow::verbose {level message} {logpost {} [expr {$level + 4}] $message}
proc ::pdwindow::pdtk_pd_dsp {value} {
    set ::dsp [expr {$value eq "ON"}]
}

# Tk's modal dialogs and menus answer as if the person closed them
# unanswered (made once main has set Tk's file dialogs up)
proc ::pdtest::stand_in_dialogs {} {
    proc ::tk_messageBox {args} {
        ::pdtest::record tk_messageBox {*}$args
        set type ok
        if {[dict exists $args -type]} {set type [dict get $args -type]}
        switch -- $type {
            yesno {return no}
            ok {return ok}
            default {return cancel}
        }
    }
    foreach cmd {tk_getOpenFile tk_getSaveFile tk_chooseDirectory tk_chooseColor
                 tk_dialog tk_popup} {
        proc ::$cmd {args} "::pdtest::record $cmd {*}\$args; return {}"
    }
}
proc pdtk_yesnodialog {mytoplevel message default} {
    ::pdtest::record pdtk_yesnodialog $mytoplevel $message $default
    return 0
}

# pd's requests for a dialog or panel are written down, then run as pd-gui
# runs them
foreach cmd {::pdtk_canvas::pdtk_canvas_menuclose ::pdtk_canvas::pdtk_canvas_popup
             pdtk_canvas_saveas pdtk_openpanel pdtk_savepanel} {
    ::pdtest::wrap $cmd "::pdtest::record [namespace tail $cmd] {*}\$args"
}
unset cmd

# there is only this one GUI per session: no other instance to hand over to
proc check_for_running_instances {} {}

# pd-gui answers with the metrics it measured; a test session always
# sends pd's defaults so that sizes are the same on every machine
proc fit_font_into_metrics {family weight wantmetrics} {
    if {$wantmetrics eq $::font_zoom2_metrics} {return $::pdtest::fonts_zoom2}
    return $::pdtest::fonts
}

# the GUI's built-in plug-ins are stood in; any other plug-in is loaded as
# pd-gui does, and one that fails to load counts as a Tcl error
proc load_plugin_script {filename} {
    set basename [file tail $filename]
    if {[lsearch $::loaded_plugins $basename] > -1} {
        ::pdwindow::post "'$basename' already loaded, ignoring: '$filename'\n"
        return
    }
    if {[file dirname [file normalize $filename]] eq [file normalize $::sys_guidir]} {
        ::pdtest::record load_plugin_script $filename
        ::pdtest::stand_in_file $filename
        lappend ::loaded_plugins $basename
        return
    }
    set f [open $filename]
    set code [read $f]
    close $f
    if {[catch {uplevel #0 $code} err]} {
        ::pdtest::_error $err $::errorInfo "(plugin $filename)"
    } else {
        lappend ::loaded_plugins $basename
    }
}

# pd's first message to its GUI; the session is set up once it is done
::pdtest::wrap pdtk_pd_startup {} {::pdtest::_note init ""}

# pd (sys_stopgui) may tell the GUI to exit; that must not end the test
rename exit ::pdtest::real_exit
proc exit {{code 0}} {
    ::pdtest::_note exit $code
    ::pdtest::close_socket
}

# ---------------------------------------------------------------------------
# window bookkeeping for the tests

::pdtest::wrap pdtk_canvas_new {} {::pdtest::_note created [lindex $args 0]}
::pdtest::wrap pdtk_canvas_raise {::pdtest::_note raised [lindex $args 0]}
::pdtest::wrap ::pd_bindings::patch_map {::pdtest::_note mapped [lindex $args 0]}
::pdtest::wrap ::pd_bindings::patch_destroy {
    ::pdtest::_note destroyed [winfo toplevel [lindex $args 0]]
}

# errors in event handlers (bindings, after, fileevent): pd-gui would show
# Tk's error dialog
interp bgerror {} ::pdtest::bgerror
proc ::pdtest::bgerror {message options} {
    ::pdtest::_error $message [dict get $options -errorinfo] "(background)"
}

# ---------------------------------------------------------------------------
# the connection: pd connects to us, as to a pd-gui started before pd

# pd-gui's main, as "pd-gui.tcl :PORT"; the port is the system's choice, or
# ::pdtest::port where a GUI before this one had it (pd connects to the port
# it was given once)
proc ::pd_connect::create_socket {portno} {
    variable ::pdtest::listener
    set listener [socket -server ::pdtest::accept -myaddr 127.0.0.1 $::pdtest::port]
    set ::port [lindex [fconfigure $listener -sockname] 2]
    return $::port
}

proc ::pdtest::listen {} {
    info script [file join $::pdtest::guidir pd-gui.tcl]
    main 1 [list :1]
    info script $::pdtest::own_script
    stand_in_dialogs
    wm withdraw .
    return $::port
}

proc ::pdtest::accept {channel clientaddr clientport} {
    variable listener
    variable sock
    if {$sock ne ""} {
        close $channel
        return
    }
    close $listener
    set listener ""
    set sock $channel
    set ::pd_connect::pd_socket $channel
    # as ::pd_connect::configure_socket, but read by ::pdtest::readsocket
    fconfigure $channel -blocking 0 -buffering none -encoding utf-8
    fileevent $channel readable ::pdtest::readsocket
    ::pdtest::_note connected ""
}

proc ::pdtest::close_socket {} {
    variable sock
    if {$sock ne ""} {
        catch {close $sock}
        set sock ""
        set ::pd_connect::pd_socket ""
    }
}

# ::pd_connect::pd_readsocket, recording errors instead of posting them and
# staying alive when pd goes away
proc ::pdtest::readsocket {} {
    variable sock
    if {[eof $sock]} {
        close_socket
        ::pdtest::_note eof ""
        return
    }
    variable drop_left
    if {$drop_left eq ""} {
        set data [read $sock]
    } else {
        # in small reads, so that the drop comes as soon as the count is
        # reached and not after everything pd had to send
        set data [read $sock 16384]
    }
    ::pdtest::_raw $data
    ::pdtest::evaluate $data
    if {$drop_left ne ""} {
        set drop_left [expr {$drop_left - [string length $data]}]
        if {$drop_left <= 0} {
            set drop_left ""
            close_socket
            ::pdtest::_note dropped ""
        }
    }
}

# the GUI goes away once it has read this many more bytes from pd
proc ::pdtest::drop_after {bytes} {
    variable drop_left $bytes
}

proc ::pdtest::evaluate {data} {
    foreach {docmds ::pd_connect::cmdbuf} \
        [::pd_connect::assemble_cmd $::pd_connect::cmdbuf $data] {break}
    if {[string length $docmds] > 0} {
        if {[catch {uplevel #0 $docmds} errorname]} {
            ::pdtest::_error $errorname $::errorInfo $docmds
        }
    }
}

# ---------------------------------------------------------------------------
# everything written to pd: the C++ side's messages and round trips, and
# every pdsend of pd-gui's own Tcl (the "pd init" answer, pings, map, the
# bindings, the dialogs)
#
# pd reads this connection into a ring of 4096 bytes (INBUFSIZE in
# s_inter.c): byte N of the connection goes to index N mod 4096, since a
# read never runs past the ring's end and the next read goes on at index 0.
# It ends a message at every ";" whose preceding byte is not "\", except on
# index 0, where it does not look at the preceding byte: an escaped ";"
# there cuts its message in two.  Every byte written is counted here, as it
# goes on the wire (after the channel's encoding and line ends), and a
# message whose escaped ";" would fall on index 0 gets a blank in front,
# which moves it one byte on.  The count stays exact as long as pd drops
# nothing: it throws away what it holds and starts again at index 0 only
# when one unfinished message fills the ring.

namespace eval ::pdtest {
    variable ring 4096
    # bytes written to pd on this connection, and the last of them
    variable written 0
    variable last_byte ""
    # 0 lets escaped ";" fall on the seam (only for the harness's own test)
    variable seam_guard 1
    # the start of a message whose end has not been written yet: it is held
    # back until then, so that a blank can still go in front of it
    variable held ""
}

proc ::pdtest::send {text} {
    variable sock
    variable held
    variable seam_guard
    variable written
    variable last_byte
    if {$sock eq ""} {error "not connected to 'pd' process"}
    set text $held$text
    set held ""
    if {$seam_guard} {
        lassign [split_messages $text $last_byte] messages tail
        if {[string trim $tail] ne ""} {
            set held $tail
        } else {
            lappend messages $tail
        }
        set text [keep_off_seam $messages]
    }
    if {$text eq ""} return
    puts -nonewline $sock $text
    flush $sock
    set bytes [wire_bytes $text]
    incr written [string length $bytes]
    set last_byte [string index $bytes end]
}

# pd-gui's own, writing through ::pdtest::send; its importers keep reaching
# it under the same name
proc ::pd_connect::pdsend {message} {
    if {[catch {::pdtest::send "$message;\n"} errorname]} {
        puts stderr "pdsend errorname: >>$errorname<<"
        error "not connected to 'pd' process"
    }
}

# text as the socket puts it on the wire
proc ::pdtest::wire_bytes {text} {
    variable sock
    switch -- [lindex [fconfigure $sock -translation] end] {
        crlf {set text [string map {\n \r\n} $text]}
        cr {set text [string map {\n \r} $text]}
    }
    return [encoding convertto [fconfigure $sock -encoding] $text]
}

# {messages tail}: the messages in text (which follows the byte before on
# the connection), each up to and with the ";" that pd takes as its end, and
# what follows the last of them
proc ::pdtest::split_messages {text before} {
    set messages {}
    set from 0
    for {set i [string first ";" $text]} {$i >= 0} {set i [string first ";" $text $i+1]} {
        set prev [expr {$i > 0 ? [string index $text $i-1] : $before}]
        if {$prev ne "\\"} {
            lappend messages [string range $text $from $i]
            set from [expr {$i + 1}]
        }
    }
    return [list $messages [string range $text $from end]]
}

# The messages joined, those whose escaped ";" would land on the ring's
# index 0 with a blank in front.  A message starts after the ";" that ends
# the one before (or at the connection's start), where pd skips blanks.  One
# blank is enough for a message shorter than the ring; longer ones pd drops
# anyway.
proc ::pdtest::keep_off_seam {messages} {
    variable ring
    variable written
    variable last_byte
    set text [join $messages ""]
    set at $written
    set end [expr {$at + [string length [wire_bytes $text]]}]
    set seam [expr {($at + $ring - 1) / $ring * $ring}]
    if {$seam >= $end} {return $text}
    set out ""
    set before $last_byte
    foreach m $messages {
        set bytes [wire_bytes $m]
        set n [string length $bytes]
        while {$seam < $at} {incr seam $ring}
        if {$seam < $at + $n} {
            set k [expr {$seam - $at}]
            set prev [expr {$k > 0 ? [string index $bytes $k-1] : $before}]
            if {[string index $bytes $k] eq ";" && $prev eq "\\"} {
                set m " $m"
                incr n
            }
        }
        append out $m
        incr at $n
        if {$n > 0} {set before [string index $bytes end]}
    }
    return $out
}
