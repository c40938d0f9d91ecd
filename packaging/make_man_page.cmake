# Writes the man page OUT from what PROGRAM --help prints, so the two never
# disagree: the help text goes in as it is, in a no-fill block.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()
# troff: backslashes are escapes, and a line starting with '.' or ''' would
# be a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
file(WRITE ${OUT}.tmp
".TH ORVX 1 \"\" \"ORVX ${VERSION}\" \"User Commands\"
.SH NAME
orvx, ov11 \\- simulate analog and mixed-signal circuits
.SH SYNOPSIS
.B orvx
.RI @ commands
.RI [ switches ]
.br
.B orvx
.RI [ file ...]
.RI [ switches ]
.SH DESCRIPTION
The text of
.BR \"orvx \\-\\-help\" :
.PP
.nf
${help}.fi
.SH FILES
.TP
.I ~/.local/share/orvx
settings and logs (\\fB$XDG_DATA_HOME/orvx\\fR when set; \\fB/ROOT:\\fR\\fIfolder\\fR names another)
.TP
.I share/orvx
beside the installed programs' bin folder: the model library, the standard component libraries, the help
")
file(RENAME ${OUT}.tmp ${OUT})
