# The web pages' build (make web, an Emscripten build tree of its own): the same libraries
# as the native build, compiled to WebAssembly, and one program for both pages. The font
# and the sample bases come from the native build named by ZORVO_HOST_BUILD, whose tools
# made them; no library here needs zlib or libpng (the page saves screenshots itself).
set(ZORVO_HOST_BUILD "" CACHE PATH "The native build that made the font and the sample bases")
set(host_font ${ZORVO_HOST_BUILD}/screen/font_data.cpp)
set(host_bases ${ZORVO_HOST_BUILD}/data/base1.qzb ${ZORVO_HOST_BUILD}/data/base2.qzb
  ${ZORVO_HOST_BUILD}/data/base3.qzb)
foreach(made ${host_font} ${host_bases})
  if(NOT EXISTS ${made})
    message(FATAL_ERROR "${made} is missing: build the native targets first (make web does)")
  endif()
endforeach()

# Exceptions cross the waits (a back end may throw after a resumed wait); -fwasm-exceptions
# does not go with ASYNCIFY, so they are Emscripten's JavaScript ones.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The same sources as the native libraries, by folder: the screen library without the font
# tool (a host program) and the PNG writer (libpng; the page saves its canvas itself).
file(GLOB screen_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/screen/*.cpp)
list(REMOVE_ITEM screen_sources ${PROJECT_SOURCE_DIR}/screen/font_embed.cpp ${PROJECT_SOURCE_DIR}/screen/png.cpp)
zorvo_library(screen ${screen_sources} screen/web/web_backend.cpp ${host_font})
file(GLOB bases_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bases/*.cpp)
zorvo_library(bases ${bases_sources})

file(GLOB game_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.cpp)
list(REMOVE_ITEM game_sources ${PROJECT_SOURCE_DIR}/game/main.cpp)
zorvo_library(game ${game_sources})
target_link_libraries(game PUBLIC screen bases)

file(GLOB editor_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/editor/*.cpp)
list(REMOVE_ITEM editor_sources ${PROJECT_SOURCE_DIR}/editor/main.cpp)
zorvo_library(editor ${editor_sources})
target_link_libraries(editor PUBLIC screen bases game)

file(GLOB qzb_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/qzb/*.cpp)
list(REMOVE_ITEM qzb_sources ${PROJECT_SOURCE_DIR}/tools/qzb/main.cpp)
zorvo_library(qzb_core ${qzb_sources})
target_link_libraries(qzb_core PUBLIC bases screen)
target_compile_definitions(qzb_core PRIVATE QZB_VERSION="${PROJECT_VERSION}")

# One program a page: zorvo-web.js/.wasm (the game) and basedit-web.js/.wasm (the editor),
# each with the sample bases inside; and qzb-web.js/.wasm, the base tool's checks, which a
# page loads only when a file is loaded.
set(web_library ${PROJECT_SOURCE_DIR}/screen/web/web_page.js)
set(web_waits zorvo_web_wait,zorvo_web_sleep,zorvo_web_save_bases)
set(web_embedded)
foreach(round 1 2 3)
  # SHELL: keeps CMake from merging the repeated option.
  list(APPEND web_embedded "SHELL:--embed-file ${ZORVO_HOST_BUILD}/data/base${round}.qzb@/samples/base${round}.qzb")
endforeach()
set(web_outputs)
foreach(program zorvo basedit)
  add_executable(${program}-web frontend/web_main.cpp)
  if(program STREQUAL basedit)
    target_link_libraries(${program}-web PRIVATE editor)
    target_compile_definitions(${program}-web PRIVATE ZORVO_WEB_EDITOR=1)
  else()
    target_link_libraries(${program}-web PRIVATE game)
  endif()
  zorvo_flags(${program}-web)
  target_link_options(${program}-web PRIVATE
    -sASYNCIFY -sASYNCIFY_IMPORTS=[${web_waits}] -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE -sEXPORT_NAME=createZorvo -sENVIRONMENT=web -sINVOKE_RUN=0
    -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM
    -sEXPORTED_FUNCTIONS=[_main,_zorvo_web_cp866_of] -sEXPORTED_RUNTIME_METHODS=[FS,callMain]
    "SHELL:--js-library ${web_library}" ${web_embedded})
  set_target_properties(${program}-web PROPERTIES SUFFIX .js LINK_DEPENDS "${web_library};${host_bases}"
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/wasm)
  list(APPEND web_outputs ${program}-web)
endforeach()

add_executable(qzb-web frontend/web_qzb.cpp)
target_link_libraries(qzb-web PRIVATE qzb_core)
zorvo_flags(qzb-web)
target_link_options(qzb-web PRIVATE --no-entry
  -sMODULARIZE -sEXPORT_NAME=createZorvoQzb -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM
  -sEXPORTED_FUNCTIONS=[_zorvo_qzb,_zorvo_qzb_output,_zorvo_qzb_errors,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,stringToUTF8,lengthBytesUTF8])
set_target_properties(qzb-web PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/wasm)
list(APPEND web_outputs qzb-web)

# wasm32 has a 32-bit size_t: the 64-bit file offsets that index bytes already held in
# memory (a std::string of the whole base) always fit, which -Wconversion reports one by one.
foreach(target screen bases game editor qzb_core ${web_outputs})
  target_compile_options(${target} PRIVATE -Wno-shorten-64-to-32)
endforeach()

# The pages: zorvo.html, basedit.html and index.html beside the program, and one
# self-contained file per program in single/.
set(page_sources ${PROJECT_SOURCE_DIR}/frontend/web/page.html ${PROJECT_SOURCE_DIR}/frontend/web/page.js
  ${PROJECT_SOURCE_DIR}/frontend/web/page.css ${PROJECT_SOURCE_DIR}/frontend/web/index.html
  ${PROJECT_SOURCE_DIR}/frontend/web/make_pages.py)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/zorvo.html ${PROJECT_BINARY_DIR}/basedit.html ${PROJECT_BINARY_DIR}/index.html
    ${PROJECT_BINARY_DIR}/single/zorvo.html ${PROJECT_BINARY_DIR}/single/basedit.html
  COMMAND python3 ${PROJECT_SOURCE_DIR}/frontend/web/make_pages.py ${PROJECT_SOURCE_DIR}/frontend/web
    ${PROJECT_BINARY_DIR}/wasm ${PROJECT_BINARY_DIR}
  DEPENDS ${web_outputs} ${page_sources}
  COMMENT "Making the pages"
  VERBATIM)
add_custom_target(pages ALL DEPENDS ${PROJECT_BINARY_DIR}/zorvo.html)
