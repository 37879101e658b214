# add_basic_program(NAME SOURCE [CONSOLE]): a BASIC program as an executable target NAME.
#
# At build time kvarn translates SOURCE (kvarn --emit-cpp) into NAME.cpp in the build folder,
# again whenever the source changes, and the generated C++ is compiled as an ordinary executable
# linked with the runtime. CONSOLE builds a console program (PRINT and INPUT on the terminal, no
# window). Files the source pulls in with $INCLUDE are looked for beside it; list them in the
# source's folder property OBJECT_DEPENDS to have changes to them rebuild it too.
#
# Inside this project it uses the targets kvarn and runtime; a project of its own uses the
# installed ones after find_package(kvarn) (which includes this file).
function(add_basic_program name source)
    cmake_parse_arguments(PARSE_ARGV 2 _basic "CONSOLE" "" "")
    if(_basic_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "add_basic_program: unexpected ${_basic_UNPARSED_ARGUMENTS}")
    endif()
    if(TARGET kvarn AND TARGET runtime)
        set(_translator $<TARGET_FILE:kvarn>)
        set(_translator_target kvarn)
        set(_runtime runtime)
    elseif(TARGET kvarn::kvarn AND TARGET kvarn::runtime)
        set(_translator $<TARGET_FILE:kvarn::kvarn>)
        set(_translator_target kvarn::kvarn)
        set(_runtime kvarn::runtime)
    else()
        message(FATAL_ERROR "add_basic_program: no kvarn (use find_package(kvarn))")
    endif()
    get_filename_component(_source "${source}" ABSOLUTE)
    set(_cpp "${CMAKE_CURRENT_BINARY_DIR}/basic/${name}.cpp")
    set(_flags "")
    if(_basic_CONSOLE)
        list(APPEND _flags --console)
    endif()
    add_custom_command(
        OUTPUT "${_cpp}"
        COMMAND ${_translator} --emit-cpp ${_flags} -o "${_cpp}" "${_source}"
        DEPENDS "${_source}" ${_translator_target}
        COMMENT "Translating ${source}"
        VERBATIM)
    add_executable(${name} "${_cpp}")
    target_link_libraries(${name} PRIVATE ${_runtime})
endfunction()
