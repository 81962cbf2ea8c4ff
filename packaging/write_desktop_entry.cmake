# Writes the desktop entry for the installed program (run at install time).
# In: ORVIK_DESKTOP_PROGRAM (the program's absolute path), ORVIK_DESKTOP_TEMPLATE,
# ORVIK_DESKTOP_FILE.
get_filename_component(program "${ORVIK_DESKTOP_PROGRAM}" ABSOLUTE)

# TryExec is a plain string value: only its backslashes are escaped.
string(REPLACE "\\" "\\\\" ORVIK_DESKTOP_TRY_EXEC "${program}")

# Exec is one quoted argument: ", `, $ and \ are escaped inside the quotes, a
# % is doubled, and then the value's backslashes are escaped once more.
set(exec "${program}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
set(ORVIK_DESKTOP_EXEC "${exec}")

configure_file("${ORVIK_DESKTOP_TEMPLATE}" "${ORVIK_DESKTOP_FILE}" @ONLY)
message(STATUS "Installing: ${ORVIK_DESKTOP_FILE}")
