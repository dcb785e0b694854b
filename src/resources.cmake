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

# Theme icons: the SVGs of the pinned npm icon set (package.json) that the library
# names, staged under our own names so the theme needs no table of its own, with the
# set's licence beside them. Nothing of the set is kept in the repository.
set(VARNEL_ICON_SET_DIR ${PROJECT_SOURCE_DIR}/node_modules/lucide-static)
set(VARNEL_ICON_SET_VERSION 0.468.0)
if(NOT EXISTS ${VARNEL_ICON_SET_DIR}/package.json)
  message(FATAL_ERROR
    "The icon set lucide-static is missing from ${PROJECT_SOURCE_DIR}/node_modules. "
    "Run bash scripts/setup.sh (it installs the npm packages pinned in package.json).")
endif()
file(READ ${VARNEL_ICON_SET_DIR}/package.json VARNEL_ICON_SET_MANIFEST)
string(JSON VARNEL_ICON_SET_FOUND GET ${VARNEL_ICON_SET_MANIFEST} version)
if(NOT VARNEL_ICON_SET_FOUND STREQUAL VARNEL_ICON_SET_VERSION)
  message(FATAL_ERROR
    "node_modules holds lucide-static ${VARNEL_ICON_SET_FOUND}, the build expects "
    "${VARNEL_ICON_SET_VERSION}. Run bash scripts/setup.sh to install the pinned version.")
endif()

# The one table of theme icons: our name, then the set's file name (without .svg).
set(VARNEL_THEME_ICONS
  checked                 check
  chevronDown             chevron-down
  chevronLeft             chevron-left
  chevronRight            chevron-right
  undo                    undo-2
  redo                    redo-2
  cut                     scissors
  copy                    copy
  paste                   clipboard-paste
  history                 history
  close                   x
  closeSmall              x
  closeSmallHovered       square-x
  questionDialog          circle-help
  informationDialog       info
  warningDialog           triangle-alert
  errorDialog             circle-x
  up                      arrow-up
  down                    arrow-down
  matchCase               case-sensitive
  matchWords              whole-word
  regex                   regex
  replace                 replace
  replaceAll              replace-all
  collapseall             chevrons-down-up
  synchronizeScrolling    link
  applyNotConflictsLeft   arrow-left
)
set(VARNEL_ICON_FILES)
list(LENGTH VARNEL_THEME_ICONS VARNEL_ICON_COUNT)
math(EXPR VARNEL_ICON_LAST "${VARNEL_ICON_COUNT} - 1")
foreach(i RANGE 0 ${VARNEL_ICON_LAST} 2)
  math(EXPR j "${i} + 1")
  list(GET VARNEL_THEME_ICONS ${i} name)
  list(GET VARNEL_THEME_ICONS ${j} file)
  set(svg ${VARNEL_ICON_SET_DIR}/icons/${file}.svg)
  if(NOT EXISTS ${svg})
    message(FATAL_ERROR "Theme icon ${name}: ${svg} does not exist in lucide-static ${VARNEL_ICON_SET_VERSION}.")
  endif()
  configure_file(${svg} ${VARNEL_RC_STAGE}/_rc/icons/${name}.svg COPYONLY)
  list(APPEND VARNEL_ICON_FILES ${VARNEL_RC_STAGE}/_rc/icons/${name}.svg)
endforeach()
configure_file(${VARNEL_ICON_SET_DIR}/LICENSE ${VARNEL_RC_STAGE}/_rc/icons/LICENSE COPYONLY)
list(APPEND VARNEL_ICON_FILES ${VARNEL_RC_STAGE}/_rc/icons/LICENSE)
install(FILES ${VARNEL_ICON_SET_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/varnel/icons RENAME LICENSE.lucide-static)

qt_add_resources(varnel varnel_icons
  PREFIX /varnel
  BASE ${VARNEL_RC_STAGE}
  FILES ${VARNEL_ICON_FILES})

# Images of the base style sheet (check marks, radio dots, the arrows of tree
# branches, combo and spin boxes), drawn for the library in a grey that reads on light
# and dark backgrounds. They are kept as SVG and shipped as PNG, at 1x, 2x and 3x:
# Qt reads a style sheet's SVG images only through its SVG image plugin, which is not
# part of QtSvg's library package everywhere (Debian 13 ships it apart), and the
# sheet's images would be missing without a word.
add_executable(varnel_rasterize ${PROJECT_SOURCE_DIR}/cmake/rasterize/rasterize.cpp)
target_link_libraries(varnel_rasterize PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(varnel_rasterize PROPERTIES AUTOMOC OFF)
file(GLOB VARNEL_STYLE_SHEET_SVGS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/varnel/_rc/stylesheet/*.svg)
set(VARNEL_STYLE_SHEET_SCALES 1 2 3)
set(VARNEL_STYLE_SHEET_IMAGES)
foreach(svg IN LISTS VARNEL_STYLE_SHEET_SVGS)
  get_filename_component(name ${svg} NAME_WE)
  foreach(scale IN LISTS VARNEL_STYLE_SHEET_SCALES)
    if(scale EQUAL 1)
      list(APPEND VARNEL_STYLE_SHEET_IMAGES ${VARNEL_RC_STAGE}/_rc/stylesheet/${name}.png)
    else()
      list(APPEND VARNEL_STYLE_SHEET_IMAGES ${VARNEL_RC_STAGE}/_rc/stylesheet/${name}@${scale}x.png)
    endif()
  endforeach()
endforeach()
list(JOIN VARNEL_STYLE_SHEET_SCALES "," scales)
add_custom_command(OUTPUT ${VARNEL_STYLE_SHEET_IMAGES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNEL_RC_STAGE}/_rc/stylesheet
  # A sanitized build instruments the tool too; what it leaks at exit is no fault of the images.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:varnel_rasterize> ${VARNEL_RC_STAGE}/_rc/stylesheet ${scales} ${VARNEL_STYLE_SHEET_SVGS}
  DEPENDS varnel_rasterize ${VARNEL_STYLE_SHEET_SVGS}
  COMMENT "Rendering the style sheet's images"
  VERBATIM)
qt_add_resources(varnel varnel_stylesheet
  PREFIX /varnel
  BASE ${VARNEL_RC_STAGE}
  FILES ${VARNEL_STYLE_SHEET_IMAGES})
