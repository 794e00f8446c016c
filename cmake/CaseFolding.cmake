# zora_case_folding_table(INPUT OUTPUT): turns Unicode's CaseFolding.txt into C++ initialiser
# rows ("{0x0041, 0x0061},") in OUTPUT: the simple case folding, i.e. the entries of status C
# (common) and S (simple); F (full, one letter to several) and T (Turkic) are left out. The
# rows keep the file's order (by code point). The file is regenerated when INPUT changes (it is
# a configure dependency).
function(zora_case_folding_table input output)
  if(NOT EXISTS ${input})
    message(FATAL_ERROR "${input} not found: install the Debian package unicode-data "
                        "(scripts/setup.sh) or set ZORA_CASE_FOLDING_FILE")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
  file(STRINGS ${input} lines REGEX "^[0-9A-F]+; [CS]; ")
  file(STRINGS ${input} version LIMIT_COUNT 1)
  set(body "// Generated from ${input} (${version}) at configure time; do not edit.\n")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9A-F]+); [CS]; ([0-9A-F]+);")
      message(FATAL_ERROR "${input}: unexpected line: ${line}")
    endif()
    string(APPEND body "{0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}},\n")
  endforeach()
  zora_write_if_changed(${output} "${body}")
endfunction()

# The e-mail address comparisons of zora_base fold letter case with this table.
set(ZORA_CASE_FOLDING_FILE /usr/share/unicode/CaseFolding.txt CACHE FILEPATH
    "Unicode's CaseFolding.txt (Debian package unicode-data)")
zora_case_folding_table(${ZORA_CASE_FOLDING_FILE}
                        ${PROJECT_BINARY_DIR}/generated/base/case_folding.inc)
