# The library's resource folder _rc (fonts, translations), compiled into the
# library as Qt resources under ":/varnel/_rc", so the same paths work from the
# build tree and from an installed copy.

set(VARNEL_RC_STAGE ${CMAKE_CURRENT_BINARY_DIR}/rc)

# Fonts: JetBrains Mono heads every monospace list, so its TTFs ship with the
# library. They are taken from the system's package, not kept in the repository.
set(VARNEL_JETBRAINS_MONO_DIR /usr/share/fonts/truetype/jetbrains-mono
  CACHE PATH "Folder holding the JetBrains Mono TTF files")
file(GLOB VARNEL_FONT_SOURCES ${VARNEL_JETBRAINS_MONO_DIR}/*.ttf)
if(NOT VARNEL_FONT_SOURCES)
  message(FATAL_ERROR
    "No JetBrains Mono TTF files in ${VARNEL_JETBRAINS_MONO_DIR}. Install the Debian "
    "package fonts-jetbrains-mono (bash scripts/setup.sh does), or point "
    "VARNEL_JETBRAINS_MONO_DIR at a folder holding the files.")
endif()
set(VARNEL_FONT_FILES)
foreach(font IN LISTS VARNEL_FONT_SOURCES)
  get_filename_component(name ${font} NAME)
  configure_file(${font} ${VARNEL_RC_STAGE}/_rc/fonts/${name} COPYONLY)
  list(APPEND VARNEL_FONT_FILES ${VARNEL_RC_STAGE}/_rc/fonts/${name})
endforeach()

# Translations: .ts sources compiled by lrelease at build time.
find_program(VARNEL_LRELEASE NAMES lrelease lrelease-qt6
  HINTS /usr/lib/qt6/bin /usr/lib/qt6/libexec ${QT6_INSTALL_PREFIX}/bin)
if(NOT VARNEL_LRELEASE)
  message(FATAL_ERROR
    "lrelease not found. Install the Debian package qt6-l10n-tools (bash scripts/setup.sh "
    "does), or set VARNEL_LRELEASE to its path.")
endif()
file(GLOB VARNEL_TS_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/varnel/_rc/translations/*.ts)
set(VARNEL_QM_FILES)
foreach(ts IN LISTS VARNEL_TS_FILES)
  get_filename_component(name ${ts} NAME_WE)
  set(qm ${VARNEL_RC_STAGE}/_rc/translations/${name}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNEL_RC_STAGE}/_rc/translations
    COMMAND ${VARNEL_LRELEASE} -silent ${ts} -qm ${qm}
    DEPENDS ${ts}
    COMMENT "Compiling translation ${name}"
    VERBATIM)
  list(APPEND VARNEL_QM_FILES ${qm})
endforeach()

qt_add_resources(varnel varnel_rc
  PREFIX /varnel
  BASE ${VARNEL_RC_STAGE}
  FILES ${VARNEL_FONT_FILES} ${VARNEL_QM_FILES})

# Arrows of the base style sheet (tree branches, combo and spin boxes), drawn for the
# library in a grey that reads on light and dark backgrounds.
file(GLOB VARNEL_STYLE_SHEET_IMAGES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/varnel/_rc/stylesheet/*.svg)
qt_add_resources(varnel varnel_stylesheet
  PREFIX /varnel
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/varnel
  FILES ${VARNEL_STYLE_SHEET_IMAGES})
