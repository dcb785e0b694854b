# tree-sitter and its Python grammar for the highlighter.
#
# Both come from npm, pinned in package.json and package-lock.json and installed by
# scripts/setup.sh with npm ci --ignore-scripts: the core's C sources from the
# package tree-sitter (its vendor/tree-sitter/lib), the grammar's C sources and
# highlight query from tree-sitter-python. Each builds as a static C target of its
# own with hidden symbols, so the shared library exports nothing of either. The
# grammar's bundled tree_sitter/parser.h is a private include of its target alone.

set(VARNEL_TREE_SITTER_DIR ${PROJECT_SOURCE_DIR}/node_modules/tree-sitter/vendor/tree-sitter/lib
  CACHE PATH "Folder of the tree-sitter C library inside the installed npm package tree-sitter")
set(VARNEL_PYTHON_GRAMMAR_DIR ${PROJECT_SOURCE_DIR}/node_modules/tree-sitter-python
  CACHE PATH "Folder of the installed npm package tree-sitter-python")
set(_varnel_grammar_files
  ${VARNEL_TREE_SITTER_DIR}/src/lib.c
  ${VARNEL_TREE_SITTER_DIR}/include/tree_sitter/api.h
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

enable_language(C)

# The core, one translation unit. Tests and benchmarks that call its C API link
# this target too and so hold a copy of their own.
add_library(varnel_tree_sitter_runtime STATIC ${VARNEL_TREE_SITTER_DIR}/src/lib.c)
target_include_directories(varnel_tree_sitter_runtime
  PRIVATE ${VARNEL_TREE_SITTER_DIR}/src
  PUBLIC ${VARNEL_TREE_SITTER_DIR}/include)
# api.h and alloc.h export their declarations unless told otherwise.
target_compile_definitions(varnel_tree_sitter_runtime
  PUBLIC TREE_SITTER_HIDE_SYMBOLS
  PRIVATE TREE_SITTER_HIDDEN_SYMBOLS _POSIX_C_SOURCE=200112L _DEFAULT_SOURCE)
set_target_properties(varnel_tree_sitter_runtime PROPERTIES
  C_STANDARD 11
  POSITION_INDEPENDENT_CODE ON
  C_VISIBILITY_PRESET hidden)
if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
  # Foreign sources: their warnings are not ours to mend.
  target_compile_options(varnel_tree_sitter_runtime PRIVATE -w)
endif()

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
