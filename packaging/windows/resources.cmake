# The Windows game's resources: its icon, drawn from the scalable icon at build time (nothing
# generated is kept in the tree), its version information and its manifest, compiled into the .exe
# by the resource compiler (windres in the cross build, rc under MSVC).
enable_language(RC)

set(QUILLOMAR_PRODUCT_NAME "Quillomar 2048")
set(QUILLOMAR_EXE_BASE quillomar-2048)
set(QUILLOMAR_VERSION_QUAD
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")

# The sizes Explorer and the taskbar ask for at the usual scales, up to the large-icon view. The
# largest is kept as PNG inside the icon, as Windows expects of a 256-pixel image.
set(QUILLOMAR_ICON_SIZES 16 24 32 48)
set(QUILLOMAR_ICON_PNG_SIZE 256)
find_program(QUILLOMAR_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(QUILLOMAR_ICOTOOL icotool REQUIRED)
set(svg ${CMAKE_CURRENT_LIST_DIR}/../quillomar-2048.svg)
set(icon_dir ${CMAKE_BINARY_DIR}/icon)
set(QUILLOMAR_ICON_FILE ${icon_dir}/quillomar-2048.ico)
set(draw_commands)
set(icotool_inputs)
foreach(size ${QUILLOMAR_ICON_SIZES} ${QUILLOMAR_ICON_PNG_SIZE})
    list(APPEND draw_commands COMMAND ${QUILLOMAR_RSVG_CONVERT} --width=${size} --height=${size}
         --output=${icon_dir}/${size}.png ${svg})
    if(size EQUAL QUILLOMAR_ICON_PNG_SIZE)
        list(APPEND icotool_inputs --raw=${icon_dir}/${size}.png)
    else()
        list(APPEND icotool_inputs ${icon_dir}/${size}.png)
    endif()
endforeach()
add_custom_command(OUTPUT ${QUILLOMAR_ICON_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    ${draw_commands}
    COMMAND ${QUILLOMAR_ICOTOOL} --create --output=${QUILLOMAR_ICON_FILE} ${icotool_inputs}
    DEPENDS ${svg}
    COMMENT "Drawing the Windows icon from quillomar-2048.svg"
    VERBATIM)

set(QUILLOMAR_MANIFEST_FILE ${CMAKE_BINARY_DIR}/quillomar-2048.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quillomar-2048.manifest.in ${QUILLOMAR_MANIFEST_FILE}
               @ONLY)
set(resource_script ${CMAKE_BINARY_DIR}/quillomar-2048.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quillomar-2048.rc.in ${resource_script} @ONLY)
# The resource compiler reads the icon and the manifest by name; CMake does not see those reads.
set_source_files_properties(${resource_script} PROPERTIES
    OBJECT_DEPENDS "${QUILLOMAR_ICON_FILE};${QUILLOMAR_MANIFEST_FILE}")
target_sources(quillomar-2048 PRIVATE ${resource_script})
if(MSVC)
    # The manifest is the game's own resource; the linker must not add a second one.
    target_link_options(quillomar-2048 PRIVATE /MANIFEST:NO)
endif()
