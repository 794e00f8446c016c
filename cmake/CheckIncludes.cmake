# cmake -DROOT=<source folder> -P CheckIncludes.cmake: fails when a C++ file of the project
# includes a path that climbs out of a folder ("../"). Such an include would reach another
# layer's headers past the include views (ZoraLibrary.cmake), which only allow a lower layer's
# headers to be named as "FOLDER/file.h".
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P CheckIncludes.cmake")
endif()
set(found "")
foreach(top IN ITEMS src tools tests bench fuzz)
  file(GLOB_RECURSE files ${ROOT}/${top}/*.h ${ROOT}/${top}/*.hpp ${ROOT}/${top}/*.cpp
       ${ROOT}/${top}/*.cc ${ROOT}/${top}/*.c ${ROOT}/${top}/*.inc)
  list(FILTER files EXCLUDE REGEX "/node_modules/")
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown ${ROOT} ${file})
      string(STRIP "${line}" line)
      string(APPEND found "  ${shown}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb out of a folder (name a header as \"FOLDER/file.h\"):\n${found}")
endif()
