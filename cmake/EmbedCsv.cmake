# zora_write_if_changed(OUTPUT TEXT): writes TEXT to OUTPUT only when it differs from what the file
# holds, so that a re-configure does not rebuild what includes a generated table.
function(zora_write_if_changed output text)
  if(EXISTS ${output})
    file(READ ${output} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${output} "${text}")
endfunction()

# zora_embed_csv(CSV OUTPUT): turns a numeric CSV table into C++ initialiser rows
# ("{a, b, ...},") in OUTPUT, so that reference tables are built into the program
# and nothing is read from a data folder at run time. Lines starting with '#' and
# the first non-comment line (the column names) are skipped; a field that is not
# a number is written as a string literal. The file is regenerated when the CSV
# changes (it is a configure dependency).
function(zora_embed_csv csv output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${csv})
  file(STRINGS ${csv} lines)
  set(body "// Generated from ${csv} at configure time; do not edit.\n")
  set(seen_header FALSE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT seen_header)
      set(seen_header TRUE)
      continue()
    endif()
    string(REPLACE "," ";" fields "${line}")
    set(row "")
    foreach(field IN LISTS fields)
      if(NOT field MATCHES "^[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?$")
        set(field "\"${field}\"")
      endif()
      string(APPEND row "${field},")
    endforeach()
    string(APPEND body "{${row}},\n")
  endforeach()
  zora_write_if_changed(${output} "${body}")
endfunction()

zora_embed_csv(${PROJECT_SOURCE_DIR}/data/astro/ayanamsa.csv
               ${PROJECT_BINARY_DIR}/generated/astro/ayanamsa_table.inc)
zora_embed_csv(${PROJECT_SOURCE_DIR}/data/astro/minor_planet_elements.csv
               ${PROJECT_BINARY_DIR}/generated/astro/minor_planet_elements.inc)
