# The web pages' programs (make web, an Emscripten build tree of its own): the libraries are
# the same as the native build's, declared once in their folders; this adds the programs and
# the pages. The font and the sample bases come from the native build named by
# ZORVO_HOST_BUILD, whose tools made them.
foreach(made ${host_bases})
  if(NOT EXISTS ${made})
    message(FATAL_ERROR "${made} is missing: build the native targets first (make web does)")
  endif()
endforeach()

# One program a page: zorvo-web.js/.wasm (the game) and basedit-web.js/.wasm (the editor);
# and qzb-web.js/.wasm, the base tool's checks, which a page loads only when a file is
# loaded. The sample bases are not inside the programs: they are files of their own beside
# them (make_pages.py), which the page fetches and writes into the program's folder, so the
# editor's first screen, which reads no base, does not wait for them.
set(web_library ${PROJECT_SOURCE_DIR}/backends/web/web_page.js)
set(web_waits zorvo_web_wait,zorvo_web_sleep,zorvo_web_save_bases)
# Code that runs once a screen or a key, not once a pixel, is compiled for size; the
# drawing (the screen's text and the back end's picture) keeps the release build's speed.
foreach(library text bases board game editor qzb_core)
  target_compile_options(${library} PRIVATE -Oz)
endforeach()
set(web_outputs)
foreach(program zorvo basedit)
  add_executable(${program}-web web_main.cpp)
  if(program STREQUAL basedit)
    target_link_libraries(${program}-web PRIVATE editor backend_web)
    target_compile_definitions(${program}-web PRIVATE ZORVO_WEB_EDITOR=1)
  else()
    target_link_libraries(${program}-web PRIVATE game backend_web)
  endif()
  zorvo_flags(${program}-web)
  target_link_options(${program}-web PRIVATE
    -sASYNCIFY -sASYNCIFY_IMPORTS=[${web_waits}] -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE -sEXPORT_NAME=createZorvo -sENVIRONMENT=web -sINVOKE_RUN=0
    -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM
    -sEXPORTED_FUNCTIONS=[_main,_zorvo_web_cp866_of] -sEXPORTED_RUNTIME_METHODS=[FS,callMain]
    "SHELL:--js-library ${web_library}")
  set_target_properties(${program}-web PROPERTIES SUFFIX .js LINK_DEPENDS ${web_library}
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/wasm)
  list(APPEND web_outputs ${program}-web)
endforeach()

# qzb's messages are Russian on the pages, as the pages are: the catalogue is inside.
add_executable(qzb-web web_qzb.cpp web_catalogue.cpp)
target_link_libraries(qzb-web PRIVATE qzb_core)
zorvo_flags(qzb-web)
add_dependencies(qzb-web catalogues)
set(russian ${PROJECT_BINARY_DIR}/locale/ru/LC_MESSAGES/zorvo.mo)
target_link_options(qzb-web PRIVATE "SHELL:--embed-file ${russian}@/locale/ru/LC_MESSAGES/zorvo.mo" --no-entry
  -sMODULARIZE -sEXPORT_NAME=createZorvoQzb -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM
  -sEXPORTED_FUNCTIONS=[_zorvo_qzb,_zorvo_qzb_output,_zorvo_qzb_errors,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,stringToUTF8,lengthBytesUTF8])
set_target_properties(qzb-web PROPERTIES SUFFIX .js LINK_DEPENDS ${russian}
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/wasm)
list(APPEND web_outputs qzb-web)

# The pages: zorvo.html, basedit.html and index.html beside the program and the sample
# bases (samples/), and one self-contained file per program in single/.
set(page_sources ${CMAKE_CURRENT_SOURCE_DIR}/web/page.html ${CMAKE_CURRENT_SOURCE_DIR}/web/page.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page.css ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
  ${CMAKE_CURRENT_SOURCE_DIR}/web/players.js ${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/manifest.webmanifest ${PROJECT_SOURCE_DIR}/packaging/zorvo.svg
  ${CMAKE_CURRENT_SOURCE_DIR}/web/make_pages.py ${CMAKE_CURRENT_SOURCE_DIR}/web/minify.js)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/zorvo.html ${PROJECT_BINARY_DIR}/basedit.html ${PROJECT_BINARY_DIR}/index.html
    ${PROJECT_BINARY_DIR}/single/zorvo.html ${PROJECT_BINARY_DIR}/single/basedit.html
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/make_pages.py ${CMAKE_CURRENT_SOURCE_DIR}/web
    ${PROJECT_BINARY_DIR}/wasm ${PROJECT_BINARY_DIR} ${ZORVO_HOST_BUILD}/data
  DEPENDS ${web_outputs} ${page_sources} ${host_bases}
  COMMENT "Making the pages"
  VERBATIM)
add_custom_target(pages ALL DEPENDS ${PROJECT_BINARY_DIR}/zorvo.html)
