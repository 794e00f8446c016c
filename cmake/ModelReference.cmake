# docs/model-reference.md is the output of `zora model reference`.
#   cmake -DZORA=path/to/zora -DDOC=docs/model-reference.md -DMODE=write -P ModelReference.cmake
# writes it; MODE=check fails when the checked-in file differs from what the tool prints.
execute_process(COMMAND ${ZORA} model reference OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zora model reference failed (${rc})")
endif()
if(MODE STREQUAL "write")
  file(WRITE ${DOC} "${text}")
else()
  if(EXISTS ${DOC})
    file(READ ${DOC} current)
  else()
    set(current "")
  endif()
  if(NOT current STREQUAL text)
    message(FATAL_ERROR "${DOC} is not current: run `cmake --build BUILD --target model_reference_doc` "
                        "and commit the file")
  endif()
endif()
