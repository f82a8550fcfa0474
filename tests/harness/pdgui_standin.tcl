# The GUI side of a test session: pd-gui's own Tcl, minus everything that
# needs a person in front of the screen.
#
# pd-gui.tcl itself is evaluated (without its final call to main), together
# with the real pd_connect, pd_bindings, pdtk_canvas, pdtk_text,
# pdtk_textwindow, wheredoesthisgo and opt_parser.  The Pd window, the
# menus, preferences, deken and the dialog panels are replaced by procedures
# that only write down that they were called; so are the few procedures that
# would open a modal dialog and wait for a click.
#
# Set by the C++ side before this file is sourced:
#   ::pdtest::guidir   pd-gui's Tcl folder (/usr/lib/puredata/tcl)
# Commands the C++ side provides:
#   ::pdtest::_raw DATA          everything read from pd, as read
#   ::pdtest::_error MSG INFO CHUNK
#   ::pdtest::_note KIND WINDOW  canvas created/mapped/destroyed/raised,
#                                connection made/lost, exit requested

namespace eval ::pdtest {
    variable sock ""
    variable listener ""
    # every call to a stand-in: {name arg...}
    variable calls {}
    # posts that would have gone to the Pd window: {level message}
    variable posts {}
    variable fonts {8 5 11 10 6 13 12 7 16 16 10 19 24 14 29 36 22 44}
    variable fonts_zoom2 {16 10 22 20 12 26 24 14 32 32 20 38 48 28 58 72 44 88}
}

proc ::pdtest::record {args} {
    lappend ::pdtest::calls $args
    return ""
}

# ---------------------------------------------------------------------------
# stand-ins for the packages that are not loaded

proc ::pdtest::standin_package {name procs} {
    namespace eval ::$name {}
    foreach p $procs {
        proc ::${name}::$p {args} \
            "::pdtest::record ::${name}::$p {*}\$args"
        namespace eval ::$name [list namespace export $p]
    }
    package provide $name 0.1
}

::pdtest::standin_package pd_menus {
    create_menubar configure_for_pdwindow configure_for_canvas
    configure_for_dialog update_window_menu update_undo_on_menu
    update_recentfiles_menu
}
::pdtest::standin_package pd_menucommands {
    menu_openfile menu_send menu_send_float scheduleAction
    menu_toggle_editmode menu_undo menu_redo set_filenewdir
}
::pdtest::standin_package pd_guiprefs {
    init update_recentfiles write_recentfiles write_loglevel
}
::pdtest::standin_package dialog_array {
    pdtk_array_dialog pdtk_array_listview_new pdtk_array_listview_fillpage
    pdtk_array_listview_setpage pdtk_array_listview_closeWindow
    listview_setpage listview_setdata listview_focus
}
::pdtest::standin_package dialog_audio {pdtk_audio_dialog}
::pdtest::standin_package dialog_canvas {pdtk_canvas_dialog}
::pdtest::standin_package dialog_data {pdtk_data_dialog}
::pdtest::standin_package dialog_find {pdtk_showfindresult focus_find}
::pdtest::standin_package dialog_font {pdtk_canvas_dofont update_font_dialog}
::pdtest::standin_package dialog_gatom {pdtk_gatom_dialog}
::pdtest::standin_package dialog_iemgui {pdtk_iemgui_dialog}
::pdtest::standin_package dialog_message {}
::pdtest::standin_package dialog_midi {pdtk_midi_dialog pdtk_alsa_midi_dialog}
::pdtest::standin_package dialog_path {pdtk_path_dialog}
::pdtest::standin_package dialog_startup {pdtk_startup_dialog}
::pdtest::standin_package helpbrowser {open_helpbrowser}
::pdtest::standin_package deken {set_platform open_search_objects}

# the Pd window: keeps what would be shown, sets the DSP state like pd-gui
::pdtest::standin_package pdwindow {
    busygrab busyrelease create_window configure_menubar
    create_window_finalize pdtk_pd_dio pdtk_pd_audio pdtk_pd_meters
    clear_console
}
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
namespace eval ::pdwindow {
    namespace export logpost fatal error post debug bug pdtk_post endpost \
        verbose pdtk_pd_dsp
}

# ---------------------------------------------------------------------------
# pd-gui's own files

foreach f {pd_connect wheredoesthisgo opt_parser pdtk_text pdtk_textwindow
           pd_bindings pdtk_canvas} {
    source [file join $::pdtest::guidir $f.tcl]
}
unset f

# these would wait for someone to click in a dialog
proc ::pdtk_canvas::pdtk_canvas_menuclose {mytoplevel reply_to_pd} {
    ::pdtest::record pdtk_canvas_menuclose $mytoplevel $reply_to_pd
}
proc ::pdtk_canvas::pdtk_canvas_popup {mytoplevel xcanvas ycanvas hasproperties hasopen} {
    set ::popup_xcanvas $xcanvas
    set ::popup_ycanvas $ycanvas
    ::pdtest::record pdtk_canvas_popup $mytoplevel $xcanvas $ycanvas \
        $hasproperties $hasopen
}
proc pdtk_canvas_saveas {mytoplevel initialfile initialdir destroyflag} {
    ::pdtest::record pdtk_canvas_saveas $mytoplevel $initialfile \
        $initialdir $destroyflag
}
proc pdtk_openpanel {target localdir {mode 0}} {
    ::pdtest::record pdtk_openpanel $target $localdir $mode
}
proc pdtk_savepanel {target localdir} {
    ::pdtest::record pdtk_savepanel $target $localdir
}

# pd-gui.tcl, without the call to main at its end
apply {{} {
    set path [file join $::pdtest::guidir pd-gui.tcl]
    set f [open $path]
    set text [read $f]
    close $f
    set end [string last "\nmain \$::argc \$::argv" $text]
    if {$end < 0} {error "no call to main found in $path"}
    uplevel #0 [string range $text 0 $end]
}}

# the parts of main that apply to a GUI that waits for pd to connect
set ::windowingsystem [tk windowingsystem]
set ::platform $::tcl_platform(os)
load_locale
set ::sys_guidir [file normalize $::pdtest::guidir]
set ::sys_libdir [file normalize [file join $::sys_guidir ".."]]
init_for_platform
wm withdraw .

# modal dialogs answer as if cancelled
proc pdtk_yesnodialog {mytoplevel message default} {
    ::pdtest::record pdtk_yesnodialog $mytoplevel $message $default
    return 0
}
foreach cmd {tk_messageBox tk_getOpenFile tk_getSaveFile tk_chooseDirectory
             tk_chooseColor tk_dialog} {
    proc $cmd {args} "::pdtest::record $cmd {*}\$args; return {}"
}
unset cmd

# pd-gui answers with the metrics it measured; a test session always
# sends pd's defaults so that sizes are the same on every machine
proc pdtk_pd_startup {major minor bugfix test
                      audio_apis midi_apis sys_font sys_fontweight} {
    set ::PD_MAJOR_VERSION $major
    set ::PD_MINOR_VERSION $minor
    set ::PD_BUGFIX_VERSION $bugfix
    set ::PD_TEST_VERSION $test
    set oldtclversion 0
    set ::audio_apilist $audio_apis
    set ::midi_apilist $midi_apis
    if {$::tcl_version >= 8.5} {find_default_font}
    set_base_font $sys_font $sys_fontweight
    set ::font_measured $::pdtest::fonts
    set ::font_zoom2_measured $::pdtest::fonts_zoom2
    ::pd_guiprefs::init
    pdsend "pd init [enquote_path [pwd]] $oldtclversion \
        $::font_measured $::font_zoom2_measured"
    ::pd_bindings::class_bindings
    ::pdtk_canvas::create_popup
    ::pdtest::load_plugins
    set ::done_init 1
    ::pdtest::_note init ""
}

# pd-gui's load_startup_plugins without the built-in deken and docsdir
# plugins; a plug-in that fails to load counts as a Tcl error
proc ::pdtest::load_plugins {} {
    foreach pathdir [concat $::sys_temppath $::sys_searchpath \
                         "/etc/pd/plugins-enabled" $::sys_staticpath] {
        set dir [file normalize $pathdir]
        if {![file isdirectory $dir]} {continue}
        foreach filename [glob -directory $dir -nocomplain -types {f} -- \
                              *-plugin/*-plugin.tcl *-plugin.tcl] {
            set basename [file tail $filename]
            if {[lsearch $::loaded_plugins $basename] > -1} {continue}
            set ::current_plugin_loadpath [file dirname $filename]
            set f [open $filename]
            set code [read $f]
            close $f
            if {[catch {uplevel #0 $code} err]} {
                ::pdtest::_error $err $::errorInfo "(plugin $filename)"
            } else {
                lappend ::loaded_plugins $basename
            }
        }
    }
}

# pd (sys_stopgui) may tell the GUI to exit; that must not end the test
rename exit ::pdtest::real_exit
proc exit {{code 0}} {
    ::pdtest::_note exit $code
    ::pdtest::close_socket
}

# ---------------------------------------------------------------------------
# window bookkeeping for the tests

rename pdtk_canvas_new ::pdtest::real_canvas_new
proc pdtk_canvas_new {mytoplevel width height geometry editable} {
    ::pdtest::real_canvas_new $mytoplevel $width $height $geometry $editable
    ::pdtest::_note created $mytoplevel
}

rename pdtk_canvas_raise ::pdtest::real_canvas_raise
proc pdtk_canvas_raise {mytoplevel} {
    ::pdtest::_note raised $mytoplevel
    ::pdtest::real_canvas_raise $mytoplevel
}

rename ::pd_bindings::patch_map ::pdtest::real_patch_map
proc ::pd_bindings::patch_map {mytoplevel} {
    ::pdtest::_note mapped $mytoplevel
    ::pdtest::real_patch_map $mytoplevel
}

rename ::pd_bindings::patch_destroy ::pdtest::real_patch_destroy
proc ::pd_bindings::patch_destroy {window} {
    set mytoplevel [winfo toplevel $window]
    ::pdtest::_note destroyed $mytoplevel
    ::pdtest::real_patch_destroy $window
}

# errors in event handlers (bindings, after, fileevent): pd-gui would show
# Tk's error dialog
interp bgerror {} ::pdtest::bgerror
proc ::pdtest::bgerror {message options} {
    ::pdtest::_error $message [dict get $options -errorinfo] "(background)"
}

# ---------------------------------------------------------------------------
# the connection: pd connects to us, as to a pd-gui started before pd

proc ::pdtest::listen {} {
    variable listener
    set listener [socket -server ::pdtest::accept -myaddr 127.0.0.1 0]
    set ::port [lindex [fconfigure $listener -sockname] 2]
    set ::host ""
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
    set data [read $sock]
    ::pdtest::_raw $data
    ::pdtest::evaluate $data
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

proc ::pdtest::send {text} {
    variable sock
    if {$sock eq ""} {error "not connected to 'pd' process"}
    puts -nonewline $sock $text
    flush $sock
}
