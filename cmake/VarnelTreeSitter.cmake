# tree-sitter and its Python grammar for the highlighter.
#
# The runtime comes from the system (libtree-sitter-dev); the grammar's C sources
# and highlight query come from npm (node_modules/tree-sitter-python, pinned in
# package.json). The grammar builds as a static C target of its own: its bundled
# tree_sitter/parser.h belongs to a newer runtime and must stay off every C++
# include path, so it is a private include of that target alone.

find_path(VARNEL_TREE_SITTER_INCLUDE_DIR tree_sitter/api.h)
find_library(VARNEL_TREE_SITTER_LIBRARY NAMES tree-sitter)
if(NOT VARNEL_TREE_SITTER_INCLUDE_DIR OR NOT VARNEL_TREE_SITTER_LIBRARY)
  message(FATAL_ERROR
    "tree-sitter not found. Install the Debian package libtree-sitter-dev "
    "(bash scripts/setup.sh does).")
endif()

set(VARNEL_PYTHON_GRAMMAR_DIR ${PROJECT_SOURCE_DIR}/node_modules/tree-sitter-python
  CACHE PATH "Folder of the installed npm package tree-sitter-python")
set(_varnel_grammar_files
  ${VARNEL_PYTHON_GRAMMAR_DIR}/src/parser.c
  ${VARNEL_PYTHON_GRAMMAR_DIR}/src/scanner.c
  ${VARNEL_PYTHON_GRAMMAR_DIR}/queries/highlights.scm)
foreach(file IN LISTS _varnel_grammar_files)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR
      "${file} is missing. Install the pinned npm build inputs with "
      "bash scripts/setup.sh (it runs npm ci --ignore-scripts).")
  endif()
endforeach()

add_library(varnel_tree_sitter_runtime INTERFACE IMPORTED GLOBAL)
set_target_properties(varnel_tree_sitter_runtime PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VARNEL_TREE_SITTER_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES ${VARNEL_TREE_SITTER_LIBRARY})

enable_language(C)
add_library(varnel_tree_sitter_python STATIC
  ${VARNEL_PYTHON_GRAMMAR_DIR}/src/parser.c
  ${VARNEL_PYTHON_GRAMMAR_DIR}/src/scanner.c)
target_include_directories(varnel_tree_sitter_python PRIVATE ${VARNEL_PYTHON_GRAMMAR_DIR}/src)
# Nothing of the grammar is exported from the shared library.
target_compile_definitions(varnel_tree_sitter_python PRIVATE TREE_SITTER_HIDE_SYMBOLS)
set_target_properties(varnel_tree_sitter_python PROPERTIES
  C_STANDARD 11
  POSITION_INDEPENDENT_CODE ON
  C_VISIBILITY_PRESET hidden)

# The grammar's highlight query, embedded byte for byte as a generated header.
set(_varnel_generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(_varnel_highlights_header ${_varnel_generated}/varnel_python_highlights.h)
add_custom_command(
  OUTPUT ${_varnel_highlights_header}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${VARNEL_PYTHON_GRAMMAR_DIR}/queries/highlights.scm
    -DOUTPUT=${_varnel_highlights_header} -DNAME=kPythonHighlightsQuery
    -P ${PROJECT_SOURCE_DIR}/cmake/VarnelEmbedFile.cmake
  DEPENDS ${VARNEL_PYTHON_GRAMMAR_DIR}/queries/highlights.scm ${PROJECT_SOURCE_DIR}/cmake/VarnelEmbedFile.cmake
  COMMENT "Embedding the Python highlight query"
  VERBATIM)
target_sources(varnel PRIVATE ${_varnel_highlights_header})
target_include_directories(varnel PRIVATE ${_varnel_generated})
target_link_libraries(varnel PRIVATE varnel_tree_sitter_python varnel_tree_sitter_runtime)
