# Build-time pieces every program carries: its version block and its splash and about pictures.

# suite_version_block(<target> PRODUCT_NAME <text> LEGAL_COPYRIGHT <text> [FLAGS <n>] [VERSION <a.b.c.d>])
#
# Generates the program's version block (translation 0419/04E3, product and file version from the
# project's VERSION unless given, the text values) with tools/versionblock into a source that places it
# in the ELF section ".suite_version", and adds that source to the target. FLAGS are the file flags
# (1 debug, 2 prerelease, 8 private, 0x20 special build).
function(suite_version_block target)
    cmake_parse_arguments(V "" "PRODUCT_NAME;LEGAL_COPYRIGHT;FLAGS;VERSION" "" ${ARGN})
    if(NOT V_PRODUCT_NAME OR NOT V_LEGAL_COPYRIGHT)
        message(FATAL_ERROR "suite_version_block(${target}): PRODUCT_NAME and LEGAL_COPYRIGHT are required")
    endif()
    if(NOT V_VERSION)
        set(V_VERSION "${CMAKE_PROJECT_VERSION}")
    endif()
    if(NOT V_FLAGS)
        set(V_FLAGS 0)
    endif()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp")
    add_custom_command(OUTPUT "${out}"
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:versionblock>
            --output "${out}" --product-name "${V_PRODUCT_NAME}" --legal-copyright "${V_LEGAL_COPYRIGHT}"
            --version "${V_VERSION}" --flags "${V_FLAGS}" --internal-name "${target}"
        DEPENDS versionblock
        COMMENT "Version block of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE "${out}")
endfunction()

# suite_shell_artwork(<target> TITLE <text> [BANNER])
#
# Draws the program's splash picture (500 x 270) and the about box's left picture (75 x 270) with its
# title, and compiles them into the target as the resources ":/shell/splash.png" and ":/shell/about.png".
# BANNER adds a banner for the top of a main window (560 x 70) as ":/shell/banner.png".
function(suite_shell_artwork target)
    cmake_parse_arguments(A "BANNER" "TITLE" "" ${ARGN})
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_artwork")
    set(pictures "${dir}/splash.png" "${dir}/about.png")
    set(bannerArguments)
    if(A_BANNER)
        list(APPEND pictures "${dir}/banner.png")
        set(bannerArguments --banner "${dir}/banner.png")
    endif()
    add_custom_command(OUTPUT ${pictures}
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        COMMAND ${CMAKE_COMMAND} -E env ${SUITE_BUILD_TOOL_ENV} $<TARGET_FILE:shellart>
            --title "${A_TITLE}" --splash "${dir}/splash.png" --about "${dir}/about.png" ${bannerArguments}
        DEPENDS shellart
        COMMENT "Artwork of ${target}"
        VERBATIM)
    qt_add_resources(${target} "${target}_artwork" PREFIX "/shell" BASE "${dir}" FILES ${pictures})
endfunction()
