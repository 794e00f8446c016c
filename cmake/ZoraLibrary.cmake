# zora_library(NAME FOLDER [EXCLUDE REGEX] [DEPS...]): a static library of every .cpp under
# src/FOLDER (sub-folders included), less the files matching EXCLUDE.
#
# Layering is enforced through the include path: a library's headers are included as
# "FOLDER/file.h", and the only folder a library puts on its include path is a view holding
# its own FOLDER. It sees a lower layer's headers only by linking that layer's library (whose
# view comes with it), so an include of a higher layer fails to compile.
function(zora_library name folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${srcs})
  zora_include_view(${name} ${folder})
  # Files generated at configure time (tables, the help document) belong to the layer that
  # includes them, and to no other: each layer's go to build/generated/FOLDER/, the only
  # generated folder on its (private) include path, and are included by their bare name.
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/generated/${folder})
  target_link_libraries(${name} PUBLIC ${ARG_UNPARSED_ARGUMENTS} Threads::Threads)
endfunction()

# zora_include_view(TARGET FOLDER [HEADERS...]): puts on TARGET's public include path a view
# of src/FOLDER: the whole folder, or only the listed headers of it.
function(zora_include_view target folder)
  set(view ${PROJECT_BINARY_DIR}/include_views/${target})
  if(ARGN)
    file(MAKE_DIRECTORY ${view}/${folder})
    foreach(header IN LISTS ARGN)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder}/${header} ${view}/${folder}/${header}
           SYMBOLIC)
    endforeach()
  else()
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${view})
endfunction()
