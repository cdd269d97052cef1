# The translation catalogues: resources/languages/*.ts compiled to .qm at build time and
# embedded in `orvel` under ":/languages/". Included from the directory that defines
# `orvel`, so the generating commands belong to that target.
file(GLOB ORVEL_TS_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/languages/*.ts)
set(ORVEL_QM_DIR ${CMAKE_BINARY_DIR}/languages)
set_source_files_properties(${ORVEL_TS_FILES} PROPERTIES OUTPUT_LOCATION ${ORVEL_QM_DIR})
qt5_add_translation(ORVEL_QM_FILES ${ORVEL_TS_FILES})

set(ORVEL_LANGUAGES_QRC ${ORVEL_QM_DIR}/languages.qrc)
set(_orvel_qrc "<RCC>\n    <qresource prefix=\"/languages\">\n")
foreach(_qm ${ORVEL_QM_FILES})
    get_filename_component(_qm_name ${_qm} NAME)
    string(APPEND _orvel_qrc "        <file alias=\"${_qm_name}\">${_qm}</file>\n")
endforeach()
string(APPEND _orvel_qrc "    </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${ORVEL_LANGUAGES_QRC} CONTENT "${_orvel_qrc}")
# rcc runs after lrelease: qt5_add_resources makes the .qm files dependencies of the resource.
set_source_files_properties(${ORVEL_LANGUAGES_QRC} PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(ORVEL_LANGUAGES_SOURCES ${ORVEL_LANGUAGES_QRC})
target_sources(orvel PRIVATE ${ORVEL_LANGUAGES_SOURCES})

# The uninstaller's catalogues: resources/uninstaller/<code>.ts compiled to
# <build>/Resources/<code>.qm, where the uninstaller looks for them beside its program.
file(GLOB ORVEL_UNINSTALLER_TS_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/uninstaller/*.ts)
set_source_files_properties(${ORVEL_UNINSTALLER_TS_FILES} PROPERTIES OUTPUT_LOCATION ${CMAKE_BINARY_DIR}/Resources)
qt5_add_translation(ORVEL_UNINSTALLER_QM_FILES ${ORVEL_UNINSTALLER_TS_FILES})
add_custom_target(orvel_uninstaller_catalogues ALL DEPENDS ${ORVEL_UNINSTALLER_QM_FILES})
