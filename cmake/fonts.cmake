# Code-page-437 glyph tables, generated at build time from Debian's console-data fonts.
#
# The font data are GPL-2.0 and stay out of the repository: scripts/setup.sh unpacks the package
# into .deps/, tools/font_gen turns the fonts into ${CMAKE_BINARY_DIR}/generated/font_data.cpp,
# which defines the arrays runtime/platform/glyph_bits.h declares.
#
# cp865 is the classic set except for four glyphs per size; those come from sister fonts of the
# same package (the substitutions below).

get_filename_component(_rt_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(_rt_font_files
    cp865-8x16.psf.gz cp857-8x16.psf.gz iso08.f16.psf.gz def2_8x16.psf.gz cp850-8x16.psf.gz
    cp865-8x8.psf.gz cp857-8x8.psf.gz cp850-8x8.psf.gz)

function(_rt_font_dir_complete dir result)
    set(ok TRUE)
    foreach(f ${_rt_font_files})
        if(NOT EXISTS "${dir}/${f}")
            set(ok FALSE)
        endif()
    endforeach()
    set(${result} ${ok} PARENT_SCOPE)
endfunction()

# Unpacked by scripts/setup.sh, or installed with the console-data package.
set(_rt_font_candidates "${_rt_root}/.deps/console-data/usr/share/consolefonts"
                        "/usr/share/consolefonts")

set(RT_FONT_DIR "")
foreach(dir ${_rt_font_candidates})
    _rt_font_dir_complete("${dir}" _rt_ok)
    if(_rt_ok)
        set(RT_FONT_DIR "${dir}")
        break()
    endif()
endforeach()
if(NOT RT_FONT_DIR)
    list(JOIN _rt_font_candidates ", " _rt_where)
    list(JOIN _rt_font_files " " _rt_what)
    message(FATAL_ERROR
        "Console fonts not found (looked in: ${_rt_where}; need ${_rt_what}).\n"
        "Run scripts/setup.sh to unpack Debian's console-data package into .deps/.")
endif()
message(STATUS "Console fonts: ${RT_FONT_DIR}")
# Fonts that disappear after configuring send the next build back here, to the message above.
foreach(f ${_rt_font_files})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${RT_FONT_DIR}/${f}")
endforeach()

find_program(RT_GZIP gzip REQUIRED)

# Host tool; sanitizer flags from the lane do no harm here.
add_executable(font_gen ${_rt_root}/tools/font_gen.cpp)

set(_rt_fd "${RT_FONT_DIR}")
set(_rt_font_out "${CMAKE_BINARY_DIR}/generated/font_data.cpp")
add_custom_command(
    OUTPUT ${_rt_font_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND font_gen --gzip ${RT_GZIP} --out ${_rt_font_out}
        --table font_8x16_bits 16 ${_rt_fd}/cp865-8x16.psf.gz
            --sub 143 ${_rt_fd}/cp857-8x16.psf.gz 143
            --sub 155 ${_rt_fd}/iso08.f16.psf.gz 162
            --sub 157 ${_rt_fd}/def2_8x16.psf.gz 157
            --sub 175 ${_rt_fd}/cp850-8x16.psf.gz 175
        --table font_8x8_bits 8 ${_rt_fd}/cp865-8x8.psf.gz
            --sub 145 ${_rt_fd}/cp857-8x8.psf.gz 145
            --sub 155 ${_rt_fd}/cp850-8x8.psf.gz 189
            --sub 157 ${_rt_fd}/cp850-8x8.psf.gz 190
            --sub 175 ${_rt_fd}/cp850-8x8.psf.gz 175
    DEPENDS font_gen ${_rt_root}/tools/font_gen.cpp
        ${_rt_fd}/cp865-8x16.psf.gz ${_rt_fd}/cp857-8x16.psf.gz ${_rt_fd}/iso08.f16.psf.gz
        ${_rt_fd}/def2_8x16.psf.gz ${_rt_fd}/cp850-8x16.psf.gz ${_rt_fd}/cp865-8x8.psf.gz
        ${_rt_fd}/cp857-8x8.psf.gz ${_rt_fd}/cp850-8x8.psf.gz
    COMMENT "Generating code-page-437 glyph tables from console-data"
    VERBATIM)

set(RT_FONT_SOURCE ${_rt_font_out})
add_custom_target(rt_font_data DEPENDS ${_rt_font_out})
