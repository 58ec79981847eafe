# Writes the manual page from the program's own --help and --version.
# cmake -DPROGRAM=path/to/varnok -DOUT=path/to/varnok.1 -P manpage.cmake
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE help_status)
execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT help_status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${help_status})")
endif()

# roff: backslashes and hyphens escaped, a line that starts with a control character
# made plain text.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(FIND "${help}" "\n" end_of_usage)
string(SUBSTRING "${help}" 0 ${end_of_usage} usage)
math(EXPR body_start "${end_of_usage} + 1")
string(SUBSTRING "${help}" ${body_start} -1 body)
string(REGEX REPLACE "^Usage: " "" usage "${usage}")

file(WRITE "${OUT}" ".TH VARNOK 1 \"\" \"${version}\" \"User Commands\"
.SH NAME
varnok \\- an auto\\-clicker for the desktop
.SH SYNOPSIS
.B ${usage}
.SH DESCRIPTION
.nf
${body}.fi
")
