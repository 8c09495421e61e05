# The QML module "Vu": top-level shell files, screens/ and views/ (hud/, controls/, course/,
# pictures/, family/, help/; icons/ is shared by all of them).
file(GLOB VU_UI_QML CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qml"
    "${CMAKE_CURRENT_SOURCE_DIR}/screens/*.qml"
    "${CMAKE_CURRENT_SOURCE_DIR}/views/*/*.qml")
file(GLOB VU_UI_CPP CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/screens/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/screens/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/views/*/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/views/*/*.h")
file(GLOB VU_UI_ICONS CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/views/icons/*.svg")
# QML singletons are named here.
set(VU_UI_SINGLETONS I18n.qml)
set_source_files_properties(${VU_UI_SINGLETONS} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

qt_add_library(vu_ui STATIC)
vu_precompile(vu_ui)
qt_add_qml_module(vu_ui
    URI Vu
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/qml/Vu"
    NO_PLUGIN_OPTIONAL
    # QtQuick: the module's C++ items are QQuickItems, which qmllint finds through the qmldir.
    DEPENDENCIES QtQuick Vu.Core
    QML_FILES ${VU_UI_QML}
    SOURCES ${VU_UI_CPP}
    RESOURCES ${VU_UI_ICONS}
)
# The generated QML type registrations include the headers by their bare names.
target_include_directories(vu_ui PRIVATE screens views/hud views/pictures views/course views/reminders)
target_link_libraries(vu_ui PUBLIC vu_core vu_coreplugin Qt6::Quick Qt6::QuickControls2 Qt6::Svg)

# Shaders of the views, baked to .qsb at build time.
find_package(Qt6 REQUIRED COMPONENTS ShaderTools)
qt_add_shaders(vu_ui "vu_ui_shaders"
    PREFIX "/qt/qml/Vu"
    FILES views/pictures/shaders/rounded_picture.frag)
